// Typed values, value blocks in both byte orders, names, arrays and ids.
#include <string.h>

#include <string>
#include <type_traits>

#include "schema_testing.h"
#include "schema_internal.h"

namespace {

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

// ---------------------------------------------------------------------------------------
// CValue in memory
// ---------------------------------------------------------------------------------------

static_assert(!std::is_convertible<int32_t, CValue>::value, "the integer constructor is explicit");
static_assert(!std::is_copy_constructible<CValue>::value, "values are copied with Copy");
static_assert(!std::is_copy_assignable<CValue>::value, "values are copied with Copy");

TEST(Value, InitAsTypeGivesTheEmptyValueOfEachType) {
    struct Case {
        uint16_t type;
        DBRESULT result;
        uint16_t resultType;
        uint16_t flags;
    } cases[] = {
        {VALUE_INT32, DB_OK, VALUE_INT32, 0},
        {VALUE_STRING, DB_OK, VALUE_STRING, VALUE_FLAG_BORROWED},
        {VALUE_WSTRING, DB_OK, VALUE_WSTRING, VALUE_FLAG_BORROWED},
        {VALUE_BINARY16, DB_OK, VALUE_BINARY16, VALUE_FLAG_BORROWED},
        {VALUE_EMPTY, DBE_UNSUPPORTED, VALUE_EMPTY, 0},
        {VALUE_BLOB, DBE_UNSUPPORTED, VALUE_EMPTY, 0},
        {7, DBE_UNSUPPORTED, VALUE_EMPTY, 0},
    };
    for (const Case& c : cases) {
        CValue v(int32_t{5});
        EXPECT_EQ(v.InitAsType(c.type), c.result) << c.type;
        EXPECT_EQ(v.GetType(), c.resultType) << c.type;
        EXPECT_EQ(v.GetFlags(), c.flags) << c.type;
    }
    CValue s, w, b;
    s.InitAsType(VALUE_STRING);
    w.InitAsType(VALUE_WSTRING);
    b.InitAsType(VALUE_BINARY16);
    EXPECT_STREQ(s.GetString(), "");
    EXPECT_EQ(w.GetWideString()[0], 0);
    // The shared empty string serves both widths.
    EXPECT_EQ(static_cast<const void*>(s.GetString()), static_cast<const void*>(w.GetWideString()));
    const uint8_t zeros[16] = {};
    EXPECT_EQ(memcmp(b.GetBinary16(), zeros, 16), 0);
}

TEST(Value, ConstructorsAndCopies) {
    const char16_t text[] = u"Kiel";
    CValue borrowed(text);
    EXPECT_EQ(borrowed.GetType(), VALUE_WSTRING);
    EXPECT_EQ(borrowed.GetFlags(), VALUE_FLAG_BORROWED);
    EXPECT_EQ(borrowed.GetWideString(), text);

    CValue copy;
    ASSERT_EQ(borrowed.Copy(&copy), DB_OK);
    EXPECT_EQ(copy.GetFlags(), VALUE_FLAG_OWNED);
    EXPECT_NE(copy.GetWideString(), text);
    EXPECT_EQ(std::u16string(copy.GetWideString()), u"Kiel");

    CValue number(int32_t{-7}), numberCopy;
    ASSERT_EQ(number.Copy(&numberCopy), DB_OK);
    EXPECT_EQ(numberCopy.GetType(), VALUE_INT32);
    EXPECT_EQ(numberCopy.GetFlags(), 0);
    EXPECT_EQ(numberCopy.GetInt32(), -7);

    CValue blob, blobCopy;
    blob.SetBlobAddress(1234);
    ASSERT_EQ(blob.Copy(&blobCopy), DB_OK);
    EXPECT_EQ(blobCopy.GetType(), VALUE_BLOB);
    EXPECT_EQ(blobCopy.GetFlags(), VALUE_FLAG_BITWISE_COPY);
    EXPECT_EQ(blobCopy.GetBlobAddress(), 1234u);

    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i * 11);
    CValue binary, binaryCopy;
    binary.SetBinary16(bytes);
    ASSERT_EQ(binary.Copy(&binaryCopy), DB_OK);
    EXPECT_EQ(binaryCopy.GetFlags(), VALUE_FLAG_BORROWED);
    EXPECT_EQ(memcmp(binaryCopy.GetBinary16(), bytes, 16), 0);

    CValue empty, target(int32_t{3});
    EXPECT_EQ(empty.Copy(&target), DBE_UNSUPPORTED);
    EXPECT_EQ(target.GetType(), VALUE_EMPTY);

    CValue emptyString, emptyCopy;
    emptyString.InitAsType(VALUE_STRING);
    ASSERT_EQ(emptyString.Copy(&emptyCopy), DB_OK);
    EXPECT_EQ(emptyCopy.GetFlags(), VALUE_FLAG_BORROWED);
    EXPECT_EQ(emptyCopy.GetString(), emptyString.GetString());
}

TEST(Value, CopyOntoItselfKeepsTheValue) {
    CValue owned;
    ASSERT_EQ(owned.SetWideString(u"Lübeck", VALUE_TEXT_OWN_LENGTH), DB_OK);
    EXPECT_EQ(owned.Copy(&owned), DB_OK);
    ASSERT_EQ(owned.GetType(), VALUE_WSTRING);
    EXPECT_EQ(owned.GetFlags(), VALUE_FLAG_OWNED);
    EXPECT_EQ(std::u16string(owned.GetWideString()), u"Lübeck");

    CValue narrow;
    ASSERT_EQ(narrow.SetString("Eutin", VALUE_TEXT_OWN_LENGTH), DB_OK);
    EXPECT_EQ(narrow.Copy(&narrow), DB_OK);
    EXPECT_STREQ(narrow.GetString(), "Eutin");

    CValue empty;
    EXPECT_EQ(empty.Copy(&empty), DBE_UNSUPPORTED);
    EXPECT_EQ(empty.Copy(nullptr), DBE_INVALID_ARGUMENT);
}

TEST(Value, SetStringLengths) {
    CValue v;
    ASSERT_EQ(v.SetWideString(u"abcdef", 3), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()), u"abc");
    ASSERT_EQ(v.SetString("abcdef", 4), DB_OK);
    EXPECT_STREQ(v.GetString(), "abcd");
    ASSERT_EQ(v.SetWideString(nullptr, 9), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_BORROWED);
    ASSERT_EQ(v.SetString("", VALUE_TEXT_OWN_LENGTH), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_BORROWED);

    const std::u16string longest = Repeat(u'x', 65535);
    ASSERT_EQ(v.SetWideString(longest.c_str(), VALUE_TEXT_OWN_LENGTH), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()).size(), 65535u);
    // Longer text does not fit the 16-bit length of a value block.
    const std::u16string tooLong = Repeat(u'x', 65536);
    EXPECT_EQ(v.SetWideString(tooLong.c_str(), VALUE_TEXT_OWN_LENGTH), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(v.GetType(), VALUE_EMPTY);
    const std::string tooLongNarrow(70000, 'y');
    EXPECT_EQ(v.SetString(tooLongNarrow.c_str(), VALUE_TEXT_OWN_LENGTH), DBE_INVALID_ARGUMENT);
}

TEST(Value, HelpersCompareSwapAndIdentify) {
    EXPECT_TRUE(WideStringEquals(u"route", u"route"));
    EXPECT_FALSE(WideStringEquals(u"route", u"Route"));
    EXPECT_FALSE(WideStringEquals(u"route", u"routes"));
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);

    EXPECT_EQ(GenerateDataBaseId(nullptr), nullptr);
    uint8_t a[16], b[16];
    EXPECT_EQ(GenerateDataBaseId(a), a);
    EXPECT_EQ(GenerateDataBaseId(b), b);
    EXPECT_NE(memcmp(a, b, 16), 0);

    const uint32_t now = CurrentTime();
    EXPECT_GT(now, 1600000000u);
}

// ---------------------------------------------------------------------------------------
// ReallocableArray
// ---------------------------------------------------------------------------------------

TEST(Array, GrowsByStepsAndRemovesInRange) {
    ReallocableArray<uint32_t, 10> a;
    for (uint32_t i = 0; i < 10; ++i)
        *a.AddSlot() = i;
    EXPECT_EQ(a.GetCapacity(), 10);
    uint32_t* slot = a.AddSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0u);
    EXPECT_EQ(a.GetCapacity(), 20);
    EXPECT_EQ(a.GetCount(), 11);
    a.RemoveAt(a.GetCount());
    a.RemoveAt(-1);
    EXPECT_EQ(a.GetCount(), 11);
    a.RemoveAt(0);
    EXPECT_EQ(a.GetCount(), 10);
    EXPECT_EQ(a.GetAt(0), 1u);
    a.DropLast();
    EXPECT_EQ(a.GetCount(), 9);
    EXPECT_TRUE(a.Grow(5));
    EXPECT_EQ(a.GetCapacity(), 30);
}

TEST(Array, RefusesSizesThatOverflow) {
    ReallocableArray<uint32_t, 32> a;
    // A count of 0 succeeds without a buffer, and the array still grows afterwards.
    EXPECT_TRUE(a.Allocate(0));
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 0);
    ASSERT_NE(a.AddSlot(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 32);

    // Counts as they come from a file: 2^31 and more read as negative, and byte sizes
    // beyond 32 bits.
    const int32_t bad[] = {-1, INT32_MIN, static_cast<int32_t>(0x80000010u), 0x40000000,
                           0x7FFFFFFF};
    for (int32_t n : bad) {
        ReallocableArray<uint32_t, 32> b;
        EXPECT_FALSE(b.Allocate(n)) << n;
        EXPECT_EQ(b.GetCapacity(), 0) << n;
        EXPECT_EQ(b.GetData(), nullptr) << n;
        EXPECT_FALSE(b.Grow(n)) << n;
    }
    ReallocableArray<uint32_t, 32> c;
    ASSERT_TRUE(c.Allocate(4));
    EXPECT_FALSE(c.Grow(0x7FFFFFF0));
    EXPECT_EQ(c.GetCapacity(), 4);
}

TEST(Array, ItemPointerArrayDeletesItsItems) {
    static int alive = 0;
    struct Counted : Quarnel_Item {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
        DBRESULT FreeStorage(IStreamManager*) override { return DB_OK; }
        DBRESULT Load(IStreamManager*, uint32_t*) override { return DB_OK; }
        DBRESULT Save(IStreamManager*, uint32_t*) override { return DB_OK; }
    };
    {
        ItemPointerArray items;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(items.Append(new Counted()));
        EXPECT_EQ(alive, 12);
        items.Clear();
        EXPECT_EQ(alive, 0);
        ASSERT_TRUE(items.Append(new Counted()));
    }
    EXPECT_EQ(alive, 0);
}

TEST(Array, FreeBlockSnapshotReadOut) {
    FreeBlockSnapshot s;
    FreeBlockEntry e{};
    EXPECT_EQ(s.GetAt(0, &e), DBE_LIMIT_EXCEEDED);
    ASSERT_EQ(s.Init(2), DB_OK);
    ASSERT_EQ(s.Set(1, {100, 40}), DB_OK);
    ASSERT_EQ(s.GetAt(1, &e), DB_OK);
    EXPECT_EQ(e.offset, 100u);
    EXPECT_EQ(s.Free(), DB_OK);
    EXPECT_EQ(s.GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// Value blocks in a database file, in both byte orders
// ---------------------------------------------------------------------------------------

class ValueBlocks : public SchemaTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SchemaTest::SetUp();
        ASSERT_EQ(CreateRouteFile(kFile), DB_OK);
        if (Swapped())
            WriteBytes(kFile, SwapDatabaseFile(ReadBytes(kFile)));
    }
    bool Swapped() const { return GetParam(); }
    // The file is big-endian when it is swapped on a little-endian machine.
    bool BigEndian() const { return Swapped() == HostIsLittleEndian(); }
    IStreamManager* Open() { return OpenDataBase(kFile, &descriptor_, nullptr); }

    static constexpr const char16_t* kFile = u"values.kroute";
    CDataBaseDescriptor descriptor_;
};

TEST_P(ValueBlocks, EachTypeStoresAndLoads) {
    IStreamManager* m = Open();
    ASSERT_NE(m, nullptr);

    uint8_t binaryBytes[16];
    for (int i = 0; i < 16; ++i)
        binaryBytes[i] = static_cast<uint8_t>(0xA0 + i);
    const std::u16string longest = Repeat(u'\x4E2D', 65535);

    CValue wide(u"abc"), narrow, emptyNarrow, emptyWide, binary, number(int32_t{-123456}), blob,
        longWide(longest.c_str());
    ASSERT_EQ(narrow.SetString("hello", VALUE_TEXT_OWN_LENGTH), DB_OK);
    emptyNarrow.InitAsType(VALUE_STRING);
    emptyWide.InitAsType(VALUE_WSTRING);
    binary.SetBinary16(binaryBytes);
    blob.SetBlobAddress(0x01020304u);

    uint32_t wWord = 0, nWord = 0, enWord = 0, ewWord = 0, bWord = 0, iWord = 0, blobWord = 0,
             longWord = 0;
    ASSERT_EQ(wide.Store(m, &wWord), DB_OK);
    ASSERT_EQ(narrow.Store(m, &nWord), DB_OK);
    ASSERT_EQ(emptyNarrow.Store(m, &enWord), DB_OK);
    ASSERT_EQ(emptyWide.Store(m, &ewWord), DB_OK);
    ASSERT_EQ(binary.Store(m, &bWord), DB_OK);
    const uint32_t endBefore = ReachableData(m, 0);
    ASSERT_EQ(number.Store(m, &iWord), DB_OK);
    ASSERT_EQ(blob.Store(m, &blobWord), DB_OK);
    EXPECT_EQ(ReachableData(m, 0), endBefore) << "integers and BLOB addresses need no block";
    ASSERT_EQ(longWide.Store(m, &longWord), DB_OK);
    EXPECT_EQ(iWord, static_cast<uint32_t>(-123456));
    EXPECT_EQ(blobWord, 0x01020304u);

    // Blocks follow each other, rounded up to 4 bytes.
    EXPECT_EQ(wWord, 408u);
    EXPECT_EQ(nWord, wWord + 8);
    EXPECT_EQ(enWord, nWord + 8);
    EXPECT_EQ(ewWord, enWord + 4);
    EXPECT_EQ(bWord, ewWord + 4);
    EXPECT_EQ(longWord, bWord + 16);
    ASSERT_EQ(CloseManager(m), DB_OK);

    const Bytes f = ReadBytes(kFile);
    const bool s = Swapped();
    EXPECT_EQ(Get16(f, wWord, s), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get16(f, wWord + 2 + 2 * i, s), u'a' + i);
    if (BigEndian()) {
        const uint8_t expected[8] = {0, 3, 0, 'a', 0, 'b', 0, 'c'};
        EXPECT_EQ(memcmp(f.data() + wWord, expected, 8), 0);
    }
    EXPECT_EQ(Get16(f, nWord, s), 5);
    EXPECT_EQ(memcmp(f.data() + nWord + 2, "hello", 5), 0);
    EXPECT_EQ(Get16(f, enWord, s), 0);
    EXPECT_EQ(Get16(f, ewWord, s), 0);
    EXPECT_EQ(memcmp(f.data() + bWord, binaryBytes, 16), 0) << "16-byte values are never swapped";
    EXPECT_EQ(Get16(f, longWord, s), 65535);
    EXPECT_EQ(Get16(f, longWord + 2 + 2 * 65534, s), 0x4E2D);
    const Trailer trailer = ParseTrailer(f, s);
    ASSERT_TRUE(trailer.valid);
    EXPECT_EQ(trailer.end, longWord + 2 * 65535 + 2);

    // Read back through a new manager.
    CDataBaseDescriptor again;
    m = OpenDataBase(kFile, &again, nullptr);
    ASSERT_NE(m, nullptr);
    CValue v;
    ASSERT_EQ(v.Load(m, wWord, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_OWNED);
    EXPECT_EQ(std::u16string(v.GetWideString()), u"abc");
    ASSERT_EQ(v.Load(m, nWord, VALUE_STRING), DB_OK);
    EXPECT_STREQ(v.GetString(), "hello");
    ASSERT_EQ(v.Load(m, enWord, VALUE_STRING), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_BORROWED);
    EXPECT_STREQ(v.GetString(), "");
    ASSERT_EQ(v.Load(m, ewWord, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_BORROWED);
    EXPECT_EQ(v.GetWideString()[0], 0);
    ASSERT_EQ(v.Load(m, bWord, VALUE_BINARY16), DB_OK);
    EXPECT_EQ(memcmp(v.GetBinary16(), binaryBytes, 16), 0);
    ASSERT_EQ(v.Load(m, iWord, VALUE_INT32), DB_OK);
    EXPECT_EQ(v.GetInt32(), -123456);
    ASSERT_EQ(v.Load(m, blobWord, VALUE_BLOB), DB_OK);
    EXPECT_EQ(v.GetFlags(), VALUE_FLAG_BITWISE_COPY);
    EXPECT_EQ(v.GetBlobAddress(), 0x01020304u);
    ASSERT_EQ(v.Load(m, longWord, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()), longest);
    EXPECT_EQ(v.Load(m, wWord, 7), DBE_UNSUPPORTED);
    EXPECT_EQ(v.GetType(), VALUE_EMPTY);
}

TEST_P(ValueBlocks, StoredWordZeroOfABlockTypeLoadsEmpty) {
    IStreamManager* m = Open();
    ASSERT_NE(m, nullptr);
    // Address 0 is the header, never a value block.
    for (uint16_t type : {VALUE_STRING, VALUE_WSTRING, VALUE_BINARY16, VALUE_BLOB}) {
        CValue v(int32_t{9});
        EXPECT_EQ(v.Load(m, 0, type), DB_OK) << type;
        EXPECT_EQ(v.GetType(), VALUE_EMPTY) << type;
        EXPECT_EQ(FreeValueStorage(m, 0, type), DB_OK) << type;
    }
    CValue zero;
    ASSERT_EQ(zero.Load(m, 0, VALUE_INT32), DB_OK);
    EXPECT_EQ(zero.GetType(), VALUE_INT32);
}

TEST_P(ValueBlocks, FreeValueStorageFreesWholeBlocks) {
    IStreamManager* m = Open();
    ASSERT_NE(m, nullptr);
    uint32_t blobAddress = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateCRCStream(8, &blobAddress, &w), DB_OK);
    ASSERT_EQ(w->Write("12345678", 8), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    CValue emptyWide;
    emptyWide.InitAsType(VALUE_WSTRING);
    uint32_t wideAddress = 0;
    ASSERT_EQ(emptyWide.Store(m, &wideAddress), DB_OK);
    CValue keep(u"keep");
    uint32_t keepAddress = 0;
    ASSERT_EQ(keep.Store(m, &keepAddress), DB_OK);

    ASSERT_EQ(FreeValueStorage(m, blobAddress, VALUE_BLOB), DB_OK);
    ASSERT_EQ(FreeValueStorage(m, wideAddress, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(FreeValueStorage(m, 1, 7), DBE_UNSUPPORTED);
    EXPECT_EQ(FreeValueStorage(m, 12345, VALUE_INT32), DB_OK);

    IMemoryManager* memory = nullptr;
    ASSERT_EQ(m->GetMemoryManager(&memory), DB_OK);
    FreeBlockSnapshot snapshot;
    ASSERT_EQ(memory->GetFreeBlocks(&snapshot), DB_OK);
    // The 16 bytes of the BLOB and the 4 of the wide string, merged into one free run.
    ASSERT_EQ(snapshot.GetCount(), 1u);
    FreeBlockEntry e{};
    ASSERT_EQ(snapshot.GetAt(0, &e), DB_OK);
    EXPECT_EQ(e.offset, blobAddress);
    EXPECT_EQ(e.size, 20u);
    CValue v;
    ASSERT_EQ(v.Load(m, keepAddress, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()), u"keep");
}

TEST_P(ValueBlocks, DamagedBlobLengthIsNotFreed) {
    IStreamManager* m = Open();
    ASSERT_NE(m, nullptr);
    uint32_t blobAddress = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateCRCStream(8, &blobAddress, &w), DB_OK);
    ASSERT_EQ(w->Write("abcdefgh", 8), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    CValue live(u"live data");
    uint32_t liveAddress = 0;
    ASSERT_EQ(live.Store(m, &liveAddress), DB_OK);

    for (uint32_t length : {0x1000u, 0xFFFFFFFFu, 0xFFFFFFF8u}) {
        ASSERT_EQ(m->WriteU32(blobAddress, length), DB_OK);
        EXPECT_NE(FreeValueStorage(m, blobAddress, VALUE_BLOB), DB_OK) << length;
    }
    ASSERT_EQ(m->WriteU16(liveAddress, 0xFFFF), DB_OK);
    EXPECT_NE(FreeValueStorage(m, liveAddress, VALUE_WSTRING), DB_OK);
    ASSERT_EQ(m->WriteU16(liveAddress, 9), DB_OK);

    IMemoryManager* memory = nullptr;
    ASSERT_EQ(m->GetMemoryManager(&memory), DB_OK);
    FreeBlockSnapshot snapshot;
    ASSERT_EQ(memory->GetFreeBlocks(&snapshot), DB_OK);
    EXPECT_EQ(snapshot.GetCount(), 0u);
    // A new block does not land on the live one.
    CValue next(u"next");
    uint32_t nextAddress = 0;
    ASSERT_EQ(next.Store(m, &nextAddress), DB_OK);
    EXPECT_GE(nextAddress, liveAddress + 20);
    CValue v;
    ASSERT_EQ(v.Load(m, liveAddress, VALUE_WSTRING), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()), u"live data");
}

TEST_P(ValueBlocks, ReadWideCharsStaysWithinItsCount) {
    IStreamManager* m = Open();
    ASSERT_NE(m, nullptr);
    // Three units without a zero among them.
    CValue text(u"xyz");
    uint32_t address = 0;
    ASSERT_EQ(text.Store(m, &address), DB_OK);

    StreamHolder holder;
    ASSERT_EQ(m->OpenRead(address + 2, 6, holder.ReadTarget()), DB_OK);
    EXPECT_EQ(holder.IsSwapped(), Swapped());
    char16_t buffer[6] = {0, 0, 0, 0x1234, 0x1234, 0};
    ASSERT_EQ(holder.ReadWideChars(buffer, 3), DB_OK);
    EXPECT_EQ(std::u16string(buffer, 3), u"xyz");
    EXPECT_EQ(buffer[3], 0x1234);
    EXPECT_EQ(buffer[4], 0x1234);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ValueBlocks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Swapped") : std::string("Native");
                         });

// ---------------------------------------------------------------------------------------
// Fixed-length names
// ---------------------------------------------------------------------------------------

class Names : public SchemaTest {};

TEST_F(Names, CutPaddedAndReadBack) {
    ASSERT_EQ(CreateRouteFile(u"names.kroute"), DB_OK);
    CDataBaseDescriptor d;
    IStreamManager* m = OpenDataBase(u"names.kroute", &d);
    ASSERT_NE(m, nullptr);

    const std::u16string forty = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    struct Case {
        std::u16string name;
        Bytes expected;
    } cases[] = {
        {u"route", Bytes{'r', 'o', 'u', 't', 'e'}},
        {forty, Bytes(forty.begin(), forty.begin() + 32)},
        // Only the low 8 bits of a character are kept: U+0100 becomes a zero byte.
        {u"ab\x0100"
         u"cd",
         Bytes{'a', 'b', 0, 'c', 'd'}},
        {u"\x00E9t\x00E9", Bytes{0xE9, 't', 0xE9}},
        {u"", Bytes{}},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        StreamHolder w;
        ASSERT_EQ(m->CreateStream(32, &address, w.WriteTarget()), DB_OK);
        ASSERT_EQ(w.WriteName(c.name.c_str(), 32), DB_OK);
        w.Release();

        Bytes expected = c.expected;
        expected.resize(32, 0);
        Bytes raw(32);
        ASSERT_EQ(m->ReadBytes(address, 32, raw.data()), DB_OK);
        EXPECT_EQ(raw, expected);

        StreamHolder r;
        ASSERT_EQ(m->OpenRead(address, 32, r.ReadTarget()), DB_OK);
        char16_t buffer[33];
        ASSERT_EQ(r.ReadName(buffer, 32), DB_OK);
        buffer[32] = 0;
        std::u16string readBack(buffer);
        std::u16string wanted;
        for (uint8_t b : c.expected) {
            if (b == 0)
                break;
            wanted.push_back(b);
        }
        EXPECT_EQ(readBack, wanted);
    }

    // A window that ends before the field does.
    StreamHolder shortWindow;
    ASSERT_EQ(m->OpenRead(100, 10, shortWindow.ReadTarget()), DB_OK);
    char16_t buffer[33];
    EXPECT_EQ(shortWindow.ReadName(buffer, 32), DBE_END_OF_DATA);
}

} // namespace
