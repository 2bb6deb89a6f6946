// Damaged files: valid databases in both byte orders (the route schema with rows, every
// value type, attributes, BLOBs, a free list) swept with deterministic damage: every byte
// inverted, set to 0 and to 0xFF, every aligned word set to large counts, and truncation at
// every length. Each damaged file is opened and walked through, then changed and copied;
// the library must answer with result codes, no other file may change, and no change may
// grow the damaged file by more than the few records and attributes that the walk adds
// (a write through an address from the file never grows it).
//
// PQ_DAMAGE_STRIDE=n visits every n-th offset only (a quicker sweep).
#include <stdlib.h>

#include <algorithm>

#include "damaged_walk.h"
#include "dbtest/bytes.h"
#include "dbtest/fault_injector.h"
#include "records_support.h"

namespace records_test {
namespace {

class DamagedSweepTest : public RecordsTest {
protected:
    void MakeRoute(const std::u16string& name, bool swapped) {
        Create(name, {RouteTable()});
        if (swapped)
            Write(name, SwapSchemaFile(Read(name)));
        IDataBase* db = Open(name);
        IRecordSet* set = Set(db);
        for (const RoutePointData& p : ThreeRoutePoints())
            AddRoutePoint(set, p);
        ReleaseSet(set);
        ASSERT_EQ(Close(db), DB_OK);
    }
    void MakeRich(const std::u16string& name, bool swapped) {
        Create(name, {AllTypesTable(), {u"second", {{u"n", VALUE_INT32}, {u"blob", VALUE_BLOB}}}},
               u"damaged");
        if (swapped)
            Write(name, SwapSchemaFile(Read(name)));
        IDataBase* db = Open(name);
        IRecordSet* all = Set(db, 0);
        int32_t i = 12345;
        const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8}, none;
        uint8_t x[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
        AddAllTypes(all, &i, "text", u"wide", &eight, x);
        AddAllTypes(all, nullptr, nullptr, nullptr, nullptr, nullptr);
        AddAllTypes(all, &i, "", u"", &none, nullptr);
        AddAllTypes(all, nullptr, "gone", u"gone", &eight, x);
        AddAllTypes(all, nullptr, nullptr, u"last", nullptr, nullptr);
        EXPECT_EQ(all->MoveToId(4), DB_OK);
        EXPECT_EQ(all->Delete(), DB_OK); // leaves free blocks in the trailer
        IRecordSet* second = Set(db, 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(second->AddNew(nullptr), DB_OK);
            CValue n(k);
            EXPECT_EQ(second->SetValueByIndex(0, &n), DB_OK);
            IWriteStream* w = nullptr;
            EXPECT_EQ(second->CreateBlobWriteByIndex(1, 12, &w), DB_OK);
            if (w) {
                w->Write(x, 12);
                w->Release();
            }
            EXPECT_EQ(second->Update(), DB_OK);
        }
        IAttributesCollection* attributes = nullptr;
        EXPECT_EQ(db->GetAttributes(&attributes), DB_OK);
        CValue a(7), b(u"wide attribute"), c, d;
        c.SetString("attribute", VALUE_TEXT_OWN_LENGTH);
        d.SetBinary16(x);
        EXPECT_EQ(attributes->SetValue(u"a", &a), DB_OK);
        EXPECT_EQ(attributes->SetValue(u"b", &b), DB_OK);
        EXPECT_EQ(attributes->SetValue(u"c", &c), DB_OK);
        EXPECT_EQ(attributes->SetValue(u"d", &d), DB_OK);
        ReleaseSet(all);
        ReleaseSet(second);
        ASSERT_EQ(Close(db), DB_OK);
    }
    // The four undamaged files, in seeds: the route and the rich file in both byte orders.
    void MakeSeeds() {
        MakeRoute(seeds[0], false);
        MakeRoute(seeds[1], true);
        MakeRich(seeds[2], false);
        MakeRich(seeds[3], true);
    }
    // Every n-th offset only with PQ_DAMAGE_STRIDE=n.
    static size_t Stride() {
        const char* s = getenv("PQ_DAMAGE_STRIDE");
        return s && atoi(s) > 0 ? static_cast<size_t>(atoi(s)) : 1;
    }

    const std::u16string seeds[4] = {u"route-le", u"route-be", u"rich-le", u"rich-be"};
};

TEST_F(DamagedSweepTest, EveryDamageGivesResultCodes) {
    MakeSeeds();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(IsBigEndianFile(Read(u"route-be")));
    ASSERT_TRUE(IsBigEndianFile(Read(u"rich-be")));
    ASSERT_FALSE(IsBigEndianFile(Read(u"rich-le")));

    const size_t stride = Stride();
    const std::u16string damaged = NameOf(u"damaged"), copy = NameOf(u"copy");
    std::vector<Bytes> originals;
    for (const std::u16string& seed : seeds)
        originals.push_back(Read(seed));

    DamagedWalkStats stats;
    uint32_t variants = 0;
    // What the walk's own changes may add, with the file layer's growth in steps on top.
    uint64_t limit = 0, largest = 0;
    uint32_t oversized = 0;
    const auto checkSize = [&]() {
        const uint64_t size = dbtest::FileSize(PathOf(u"damaged"));
        if (size == UINT64_MAX)
            return;
        largest = std::max(largest, size);
        if (size > limit && oversized++ < 5)
            ADD_FAILURE() << "the damaged file grew to " << size << " bytes (limit " << limit
                          << ")";
    };
    for (size_t s = 0; s < originals.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "seed " << static_cast<int>(s));
        const Bytes& good = originals[s];
        const uint32_t size = static_cast<uint32_t>(good.size());
        limit = 2ull * size + 65536;
        // The undamaged file walks completely.
        Write(u"damaged", good);
        DamagedWalkStats clean;
        WalkDamagedDataBase(storage_, damaged.c_str(), true, copy.c_str(), &clean, checkSize);
        EXPECT_EQ(clean.opened, 2u);
        EXPECT_GT(clean.records, 3u);
        auto visit = [&](const Bytes& file) {
            if (file == good)
                return;
            Write(u"damaged", file);
            WalkDamagedDataBase(storage_, damaged.c_str(), true, copy.c_str(), &stats, checkSize);
            ++variants;
        };
        for (size_t o = 0; o < size; o += stride) {
            for (uint8_t value :
                 {static_cast<uint8_t>(good[o] ^ 0xFF), uint8_t{0}, uint8_t{0xFF}}) {
                Bytes file = good;
                file[o] = value;
                visit(file);
            }
        }
        const uint32_t counts[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x3FFFFFFFu,
                                   0x0000FFFFu, size,        size - 4,    size / 2};
        for (uint32_t o = 0; o + 4 <= size; o += 4 * static_cast<uint32_t>(stride)) {
            for (uint32_t value : counts) {
                for (bool big : {false, true}) {
                    Bytes file = good;
                    Put32(&file, o, value, big);
                    visit(file);
                }
            }
        }
        for (uint32_t length = 0; length < size; length += static_cast<uint32_t>(stride))
            visit(Bytes(good.begin(), good.begin() + length));
        // Nothing but the damaged file and its copy was ever written.
        for (size_t k = 0; k < originals.size(); ++k)
            EXPECT_EQ(Read(seeds[k]), originals[k]);
    }
    EXPECT_FALSE(Exists(u"copy"));
    EXPECT_FALSE(Exists(u"damaged.qni"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, originals.size() + 1);
    EXPECT_GT(stats.opened, variants / 4);
    EXPECT_GT(stats.records, variants);
    EXPECT_EQ(oversized, 0u);
    printf("damaged files: %u, opened: %u, records reached: %u, BLOB bytes read: %u, "
           "largest file: %llu bytes\n",
           variants, stats.opened, stats.records, stats.blobBytes,
           static_cast<unsigned long long>(largest));
}

// The library reads its own manager's mapping directly where it can, and goes through the
// manager's calls otherwise (a wrapper, bytes the mapping does not hold). Both must give the
// same answers: every damaged file is read once as it is and once behind a manager that
// only forwards, and the two walks must read the same results and values.
TEST_F(DamagedSweepTest, DirectReadsAnswerAsTheManagerCalls) {
    MakeSeeds();
    ASSERT_FALSE(HasFailure());
    const size_t stride = Stride();
    const std::u16string damaged = NameOf(u"damaged");
    uint32_t variants = 0, differ = 0, opened = 0;
    const auto compare = [&](const Bytes& file) {
        Write(u"damaged", file);
        DamagedWalkStats direct, forwarded;
        WalkDamagedDataBase(storage_, damaged.c_str(), false, nullptr, &direct);
        {
            dbtest::FaultInjector forwarder; // no plan: every call goes through
            WalkDamagedDataBase(storage_, damaged.c_str(), false, nullptr, &forwarded);
            if (direct.opened && forwarder.Count(dbtest::ManagerOp::kOpenForRead) == 0)
                ADD_FAILURE() << "the walk did not go through the forwarder";
        }
        ++variants;
        opened += direct.opened;
        if ((direct.digest != forwarded.digest || direct.records != forwarded.records ||
             direct.opened != forwarded.opened) &&
            differ++ < 5)
            ADD_FAILURE() << "variant " << variants << ": the walks read different answers ("
                          << direct.records << " and " << forwarded.records << " records)";
    };
    for (size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(testing::Message() << "seed " << static_cast<int>(s));
        const Bytes good = Read(seeds[s]);
        const uint32_t size = static_cast<uint32_t>(good.size());
        compare(good);
        for (size_t o = 0; o < size; o += stride) {
            Bytes file = good;
            file[o] ^= 0xFF;
            compare(file);
        }
        for (uint32_t o = 0; o + 4 <= size; o += 4 * static_cast<uint32_t>(stride)) {
            for (uint32_t value : {0xFFFFFFFFu, size - 4, size / 2}) {
                for (bool big : {false, true}) {
                    Bytes file = good;
                    Put32(&file, o, value, big);
                    compare(file);
                }
            }
        }
        for (uint32_t length = 0; length < size; length += 4 * static_cast<uint32_t>(stride))
            compare(Bytes(good.begin(), good.begin() + length));
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(opened, variants / 2);
    printf("damaged files read both ways: %u, opened: %u\n", variants, opened);
}

} // namespace
} // namespace records_test
