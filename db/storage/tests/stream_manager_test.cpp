// The stream manager: block placement, best fit, the free list's order, merging, the end of
// data, the append block, the trailer in both byte orders, damaged trailers, and failures.
#include <string.h>

#include <filesystem>
#include <set>

#include "stream_manager.h"
#include "support.h"

namespace storage_test {
namespace {

using Entries = std::vector<FreeBlockEntry>;

// Allocates a block, releases its window, and gives its address.
uint32_t Allocate(IStreamManager* m, uint32_t size, bool crc = false) {
    uint32_t address = 0xDEAD;
    IWriteStream* w = nullptr;
    DBRESULT r = crc ? m->CreateCRCStream(size, &address, &w) : m->CreateStream(size, &address, &w);
    EXPECT_EQ(r, DB_OK) << "allocating " << size;
    if (w) {
        EXPECT_EQ(w->Release(), DB_OK);
    }
    return address;
}

Entries Snapshot(IStreamManager* m) {
    IMemoryManager* mm = nullptr;
    EXPECT_EQ(m->GetMemoryManager(&mm), DB_OK);
    FreeBlockSnapshot s;
    EXPECT_EQ(mm->GetFreeBlocks(&s), DB_OK);
    Entries out;
    for (uint32_t i = 0; i < s.GetCount(); ++i) {
        FreeBlockEntry e{};
        EXPECT_EQ(s.GetAt(i, &e), DB_OK);
        out.push_back(e);
    }
    FreeBlockEntry e{};
    EXPECT_EQ(s.GetAt(s.GetCount(), &e), DBE_LIMIT_EXCEEDED);
    return out;
}

class StreamManagerTest : public ManagerTest {};

TEST_F(StreamManagerTest, FactoryArguments) {
    IStreamManager* m = nullptr;
    EXPECT_EQ(CreateStreamManager(storage_, u"x.db", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(CreateStreamManager(nullptr, u"x.db", &m), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(ReleaseStreamManager(nullptr), DB_OK);
    ASSERT_EQ(CreateStreamManager(storage_, nullptr, &m), DB_OK);
    EXPECT_EQ(m->OpenForRead(), DBE_INVALID_ARGUMENT) << "no name to open";
    EXPECT_EQ(m->OpenForWrite(), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(ReleaseStreamManager(m), DB_OK);

    std::u16string name = u"named.db";
    m = Make(name);
    IDBStorage* s = nullptr;
    const char16_t* n = nullptr;
    EXPECT_EQ(m->GetStorage(&s, &n), DB_OK);
    EXPECT_EQ(s, storage_);
    EXPECT_EQ(std::u16string(n), name);
    EXPECT_NE(n, name.c_str()) << "the manager's own copy";
    EXPECT_EQ(m->GetStorage(nullptr, nullptr), DB_OK);
    EXPECT_EQ(m->GetMemoryManager(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(Snapshot(m), Entries{}) << "never opened for writing";
    EXPECT_EQ(m->OpenForRead(), 2u) << "no file yet";
    EXPECT_FALSE(FileExists(Path(name)));
}

// A new file: blocks from address 0, sizes rounded to 4, CRC blocks with 8 more bytes.
TEST_F(StreamManagerTest, BlocksOfANewFile) {
    IStreamManager* m = Make(u"new.db");
    EXPECT_EQ(Allocate(m, 5), 0u) << "the first block is at 0";
    EXPECT_EQ(Allocate(m, 5), 8u) << "5 reserves 8";
    EXPECT_EQ(Allocate(m, 5, true), 16u) << "CRC 5 reserves 16";
    EXPECT_EQ(Allocate(m, 4), 32u);
    EXPECT_EQ(Impl(m)->EndOfData(), 36u);
    ASSERT_EQ(m->Close(), DB_OK);
    TrailerInfo t = Trailer(u"new.db");
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.end, 36u);
    EXPECT_EQ(t.entries, Entries{});
    EXPECT_EQ(Raw(u"new.db").size(), 48u);
    EXPECT_EQ(Impl(m)->EndOfData(), 36u) << "Close keeps the end of data";
}

// Best fit, in both byte orders: the smallest entry that fits, the last of equal ones; a
// shrunk entry moves back to keep the list in descending order of size.
TEST_F(StreamManagerTest, BestFitAndListOrder) {
    struct Case {
        const char* what;
        uint32_t dataSize;
        Entries before;
        uint32_t request;
        bool crc;
        uint32_t address;
        Entries after;
        uint32_t end;
    };
    const Case cases[] = {
        {"shrinks the smallest fit",
         400,
         {{100, 40}, {300, 16}},
         12,
         false,
         300,
         {{100, 40}, {312, 4}},
         400},
        {"exact fit removes",
         500,
         {{100, 40}, {300, 24}, {400, 20}},
         24,
         false,
         300,
         {{100, 40}, {400, 20}},
         500},
        {"shrunk entry moves back",
         500,
         {{100, 40}, {300, 24}, {400, 20}},
         28,
         false,
         100,
         {{300, 24}, {400, 20}, {128, 12}},
         500},
        {"none fits: at the end",
         501,
         {{100, 40}, {300, 24}},
         44,
         false,
         504,
         {{100, 40}, {300, 24}},
         548},
        {"last of equal entries", 400, {{100, 16}, {200, 16}}, 16, false, 200, {{100, 16}}, 400},
        {"rounded request", 400, {{100, 16}, {200, 8}}, 5, false, 200, {{100, 16}}, 400},
        {"CRC block adds 8", 400, {{100, 40}, {300, 16}}, 5, true, 300, {{100, 40}}, 400},
    };
    for (uint32_t flags : {STREAM_ORDER_NATIVE, STREAM_ORDER_SWAPPED}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.what << (flags == STREAM_ORDER_SWAPPED ? ", swapped" : ""));
            Prepare(u"fit.db", MakeDatabaseFile(c.dataSize, c.before, BigEndianFor(flags)));
            IStreamManager* m = Make(u"fit.db", flags);
            ASSERT_EQ(m->OpenForWrite(), DB_OK);
            EXPECT_EQ(Snapshot(m), c.before);
            EXPECT_EQ(Allocate(m, c.request, c.crc), c.address);
            EXPECT_EQ(Snapshot(m), c.after);
            ASSERT_EQ(Release(m), DB_OK);
            TrailerInfo t = Trailer(u"fit.db", flags);
            ASSERT_TRUE(t.ok) << t.error;
            EXPECT_EQ(t.entries, c.after);
            EXPECT_EQ(t.end, c.end);
        }
    }
}

// Freeing: touching and overlapping runs merge into one entry, the list stays in descending
// order, a last block moves the end of data back.
TEST_F(StreamManagerTest, FreeingAndMerging) {
    struct Free {
        uint32_t address, size;
        DBRESULT result;
    };
    struct Case {
        const char* what;
        Entries before;
        std::vector<Free> frees;
        Entries after;
        uint32_t end;
    };
    const Case cases[] = {
        {"after a free run", {{100, 16}}, {{116, 8, DB_OK}}, {{100, 24}}, 400},
        {"before a free run", {{100, 16}}, {{92, 8, DB_OK}}, {{92, 24}}, 400},
        {"between two runs", {{100, 16}, {132, 8}}, {{116, 16, DB_OK}}, {{100, 40}}, 400},
        {"size rounded up", {}, {{200, 5, DB_OK}}, {{200, 8}}, 400},
        {"descending order",
         {},
         {{100, 8, DB_OK}, {200, 32, DB_OK}, {300, 16, DB_OK}},
         {{200, 32}, {300, 16}, {100, 8}},
         400},
        {"merged entry moves forward",
         {{300, 16}, {100, 8}},
         {{108, 12, DB_OK}},
         {{100, 20}, {300, 16}},
         400},
        {"inside a free run (double free)", {{100, 40}}, {{108, 8, DB_OK}}, {{100, 40}}, 400},
        {"over a free run's end", {{100, 16}}, {{108, 16, DB_OK}}, {{100, 24}}, 400},
        {"around a free run", {{104, 8}}, {{100, 16, DB_OK}}, {{100, 16}}, 400},
        {"last block", {{100, 16}}, {{392, 8, DB_OK}}, {{100, 16}}, 392},
        {"last block after a free run", {{380, 12}}, {{392, 8, DB_OK}}, {{380, 12}}, 392},
        {"last block over a free run", {{380, 16}}, {{392, 8, DB_OK}}, {{380, 12}}, 392},
        {"size 0", {{100, 16}}, {{200, 0, DB_OK}}, {{100, 16}}, 400},
        {"at the end of data", {}, {{400, 8, DBE_INVALID_ARGUMENT}}, {}, 400},
        {"beyond the end of data", {}, {{600, 4, DBE_INVALID_ARGUMENT}}, {}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(u"free.db", MakeDatabaseFile(400, c.before, BigEndianFor(STREAM_ORDER_NATIVE)));
        IStreamManager* m = Make(u"free.db");
        for (const Free& f : c.frees)
            EXPECT_EQ(m->FreeBlock(f.address, f.size), f.result);
        EXPECT_EQ(Snapshot(m), c.after);
        EXPECT_EQ(Impl(m)->EndOfData(), c.end);
        ASSERT_EQ(Release(m), DB_OK);
        TrailerInfo t = Trailer(u"free.db");
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.entries, c.after);
        EXPECT_EQ(t.end, c.end);
    }
}

// A double free inside a free run must not let the run be handed out twice.
TEST_F(StreamManagerTest, DoubleFreeIsNotHandedOutTwice) {
    IStreamManager* m = Make(u"twice.db");
    uint32_t a = Allocate(m, 40);
    uint32_t b = Allocate(m, 8);
    ASSERT_EQ(m->FreeBlock(a, 40), DB_OK);
    ASSERT_EQ(m->FreeBlock(a + 8, 8), DB_OK) << "a free inside the free run";
    EXPECT_EQ(Snapshot(m), (Entries{{a, 40}}));
    uint32_t first = Allocate(m, 16);
    uint32_t second = Allocate(m, 16);
    uint32_t third = Allocate(m, 16);
    EXPECT_EQ(std::set<uint32_t>({first, second}).size(), 2u);
    EXPECT_TRUE(first + 16 <= second || second + 16 <= first) << "no overlap";
    EXPECT_GE(third, b + 8) << "only 40 bytes were free";
}

// An append block commits its exact length; freeing it again as the last block moves the
// end of data back to its address, not past the data.
TEST_F(StreamManagerTest, LastBlockWithAnUnalignedEnd) {
    IStreamManager* m = Make(u"tail.db");
    Allocate(m, 100);
    uint32_t address = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    EXPECT_EQ(address, 100u);
    ASSERT_EQ(w->Write("12345", 5), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(Impl(m)->EndOfData(), 105u);
    ASSERT_EQ(m->FreeBlock(100, 5), DB_OK);
    EXPECT_EQ(Impl(m)->EndOfData(), 100u);
    EXPECT_EQ(Snapshot(m), Entries{});
    ASSERT_EQ(m->Close(), DB_OK);
    TrailerInfo t = Trailer(u"tail.db");
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.end, 100u);
    EXPECT_EQ(t.entries, Entries{});
    // The next blocks go where the freed one was, and the trailer lands behind them.
    EXPECT_EQ(Allocate(m, 8), 100u);
    EXPECT_EQ(Allocate(m, 8), 108u);
}

TEST_F(StreamManagerTest, AppendBlocks) {
    Prepare(u"app.db", MakeDatabaseFile(100, {{20, 16}}, BigEndianFor(STREAM_ORDER_NATIVE)));
    IStreamManager* m = Make(u"app.db");
    uint32_t address = 0;
    IWriteStream* w = nullptr;
    IWriteStream* other = nullptr;
    EXPECT_EQ(Impl(m)->CommitAppend(4), DBE_WRONG_STATE) << "no append open";
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    EXPECT_EQ(address, 100u);
    EXPECT_EQ(m->CreateStream(0, &address, &other), DBE_APPEND_BUSY);
    EXPECT_EQ(m->CreateCRCStream(0, &address, &other), DBE_APPEND_BUSY);
    // Nothing may land on the append block while it is written.
    EXPECT_EQ(m->CreateStream(40, &address, &other), DBE_APPEND_BUSY);
    EXPECT_EQ(m->FreeBlock(96, 4), DBE_APPEND_BUSY);
    EXPECT_EQ(m->Close(), DBE_APPEND_BUSY);
    EXPECT_EQ(m->DeleteFile(), DBE_APPEND_BUSY);
    EXPECT_EQ(Allocate(m, 16), 20u) << "the free list still serves";
    ASSERT_EQ(w->Write("abcde", 5), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(Impl(m)->EndOfData(), 105u);
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    EXPECT_EQ(address, 108u);
    ASSERT_EQ(w->Write("12345678", 8), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(Impl(m)->EndOfData(), 116u);
    // An append window sought past what it wrote commits that extent.
    IRandomAccessWriteStream* rw = nullptr;
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    ASSERT_EQ(w->QueryInterface(STREAM_RANDOM_WRITE, reinterpret_cast<void**>(&rw)), DB_OK);
    ASSERT_EQ(rw->Seek(10, STREAM_SEEK_ABSOLUTE), DB_OK);
    ASSERT_EQ(rw->Release(), DB_OK);
    EXPECT_EQ(Impl(m)->EndOfData(), 126u);
    ASSERT_EQ(m->Close(), DB_OK);
    Bytes b = Raw(u"app.db");
    EXPECT_EQ(std::string(b.begin() + 100, b.begin() + 105), "abcde");
    EXPECT_EQ(std::string(b.begin() + 108, b.begin() + 116), "12345678");
    EXPECT_EQ(Trailer(u"app.db").end, 126u);
}

// A manager released while its append window is still open keeps what the window wrote
// and cuts the window loose.
TEST_F(StreamManagerTest, ReleaseWithAnOpenAppendWindow) {
    IStreamManager* m = Make(u"loose.db");
    Allocate(m, 8);
    uint32_t address = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    ASSERT_EQ(w->Write("xyz", 3), DB_OK);
    EXPECT_EQ(Release(m), DB_OK);
    EXPECT_EQ(w->Write("more", 4), DBE_NO_FILE);
    EXPECT_EQ(w->GetFlags(), 0u);
    EXPECT_EQ(w->Release(), DB_OK);
    TrailerInfo t = Trailer(u"loose.db");
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.end, 11u);
}

TEST_F(StreamManagerTest, IntegersInBothByteOrders) {
    for (uint32_t flags : {STREAM_ORDER_NATIVE, STREAM_ORDER_SWAPPED}) {
        SCOPED_TRACE(flags);
        IStreamManager* m = Make(u"order.db", flags);
        uint32_t a = Allocate(m, 8);
        ASSERT_EQ(m->WriteU32(a, 0x11223344u), DB_OK);
        ASSERT_EQ(m->WriteU16(a + 4, 0x5566), DB_OK);
        uint32_t v32 = 0;
        uint16_t v16 = 0;
        ASSERT_EQ(m->ReadU32(a, &v32), DB_OK);
        ASSERT_EQ(m->ReadU16(a + 4, &v16), DB_OK);
        EXPECT_EQ(v32, 0x11223344u);
        EXPECT_EQ(v16, 0x5566);
        uint8_t bytes[6];
        ASSERT_EQ(m->ReadBytes(a, 6, bytes), DB_OK);
        bool big = BigEndianFor(flags);
        const uint8_t big32[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
        const uint8_t little32[] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55};
        EXPECT_EQ(memcmp(bytes, big ? big32 : little32, 6), 0);
        ASSERT_EQ(m->FreeBlock(a, 8), DB_OK); // the last block: the end moves back
        Allocate(m, 4);
        uint32_t mid = Allocate(m, 4);
        Allocate(m, 4);
        ASSERT_EQ(m->FreeBlock(mid, 4), DB_OK);
        ASSERT_EQ(Release(m), DB_OK);
        TrailerInfo t = Trailer(u"order.db", flags);
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.entries, (Entries{{mid, 4}}));
        EXPECT_EQ(t.end, 12u);
        // The trailer reads back in the same order.
        m = Make(u"order.db", flags);
        EXPECT_EQ(Allocate(m, 4), mid);
        ASSERT_EQ(Release(m), DB_OK);
        ASSERT_TRUE(std::filesystem::remove(FsPath(Path(u"order.db"))));
    }
}

TEST_F(StreamManagerTest, ReadingLeavesTheFileUnchanged) {
    Bytes cases[] = {
        MakeDatabaseFile(1000, {{100, 40}, {500, 8}}, BigEndianFor(STREAM_ORDER_NATIVE)),
        Bytes(10, 0x33), // no trailer
    };
    for (const Bytes& original : cases) {
        Prepare(u"ro.db", original);
        IStreamManager* m = Make(u"ro.db");
        if (original.size() == 10)
            LeavesDamaged(u"ro.db");
        uint32_t v = 0;
        ASSERT_EQ(m->ReadU32(4, &v), DB_OK);
        IReadStream* r = nullptr;
        ASSERT_EQ(m->OpenRead(0, DB_LENGTH_TO_END, &r), DB_OK);
        EXPECT_EQ(r->GetRemaining(), original.size()) << "reaches the end of the file's data";
        EXPECT_EQ(r->Release(), DB_OK);
        EXPECT_EQ(m->OpenRead(static_cast<uint32_t>(original.size()), DB_LENGTH_TO_END, &r),
                  DBE_END_OF_DATA);
        uint8_t buf[16];
        EXPECT_EQ(m->ReadBytes(static_cast<uint32_t>(original.size()) - 4, 16, buf),
                  DBE_END_OF_DATA);
        EXPECT_EQ(Snapshot(m), Entries{}) << "a reading manager knows no free blocks";
        ASSERT_EQ(m->Close(), DB_OK);
        EXPECT_EQ(Raw(u"ro.db"), original);
        ASSERT_EQ(Release(m), DB_OK);
        EXPECT_EQ(Raw(u"ro.db"), original);
    }
    // Opened for writing, the file gets its trailer rewritten, the same when nothing changed.
    Bytes original =
        MakeDatabaseFile(1000, {{100, 40}, {500, 8}}, BigEndianFor(STREAM_ORDER_NATIVE));
    Prepare(u"rw.db", original);
    IStreamManager* m = Make(u"rw.db");
    ASSERT_EQ(m->OpenForWrite(), DB_OK);
    ASSERT_EQ(Release(m), DB_OK);
    EXPECT_EQ(Raw(u"rw.db"), original);
    EXPECT_EQ(original.size(), 1028u);
}

TEST_F(StreamManagerTest, FileWithoutTrailer) {
    Prepare(u"plain.db", Bytes(10, 0x11));
    IStreamManager* m = Make(u"plain.db");
    EXPECT_EQ(Allocate(m, 4), 12u);
    ASSERT_EQ(Release(m), DB_OK);
    Bytes b = Raw(u"plain.db");
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 10), Bytes(10, 0x11));
    EXPECT_EQ(Trailer(u"plain.db").end, 16u);
}

// A trailer is believed only when it fills the end of the file exactly and its entries are
// sound; otherwise the file is all data and nothing of it is handed out again.
TEST_F(StreamManagerTest, DamagedTrailersAreIgnored) {
    const bool big = BigEndianFor(STREAM_ORDER_NATIVE);
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        Bytes b(200, 0x20);
        memcpy(b.data() + 40, "MMMM", 4);
        PutU32(&b, 196, 40, big);
        cases.push_back({"last four bytes point at an MMMM inside the data", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {}, big);
        PutU32(&b, b.size() - 4, 104, big);
        cases.push_back({"offset past size - 12", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {{8, 8}}, big);
        PutU32(&b, 104, 2, big);
        cases.push_back({"count too large for the file", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {{8, 8}, {20, 4}}, big);
        PutU32(&b, 104, 1, big);
        cases.push_back({"count too small for the file", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {}, big);
        PutU32(&b, 104, 0x20000000u, big);
        cases.push_back({"huge count", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {}, big);
        b[100] = 'N';
        cases.push_back({"wrong magic", b});
    }
    {
        Bytes b = MakeDatabaseFile(100, {{8, 8}}, big);
        b.insert(b.end() - 4, {0, 0, 0, 0});
        cases.push_back({"four stray bytes before the last word", b});
    }
    cases.push_back({"empty entry", MakeDatabaseFile(100, {{8, 0}}, big)});
    cases.push_back({"unaligned offset", MakeDatabaseFile(100, {{10, 8}}, big)});
    cases.push_back({"unaligned size", MakeDatabaseFile(100, {{8, 6}}, big)});
    cases.push_back({"entry past the data", MakeDatabaseFile(100, {{96, 8}}, big)});
    cases.push_back({"entry wrapping 32 bits", MakeDatabaseFile(100, {{0xFFFFFFF0u, 0x20}}, big)});
    cases.push_back({"overlapping entries", MakeDatabaseFile(100, {{8, 16}, {16, 8}}, big)});
    cases.push_back({"shorter than a trailer", Bytes{'M', 'M', 'M', 'M', 0, 0, 0, 0, 0, 0, 0}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(u"bad.db", c.file);
        IStreamManager* m = Make(u"bad.db");
        ASSERT_EQ(m->OpenForWrite(), DB_OK);
        EXPECT_EQ(Snapshot(m), Entries{});
        uint32_t size = static_cast<uint32_t>(c.file.size());
        EXPECT_EQ(Impl(m)->EndOfData(), size);
        EXPECT_EQ(Allocate(m, 4), (size + 3) & ~3u) << "placed behind all of the file";
        ASSERT_EQ(Release(m), DB_OK);
        Bytes b = Raw(u"bad.db");
        ASSERT_GE(b.size(), c.file.size());
        EXPECT_EQ(Bytes(b.begin(), b.begin() + size), c.file) << "no byte of the old file changed";
        TrailerInfo t = Trailer(u"bad.db");
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.end, ((size + 3) & ~3u) + 4);
    }

    // The control: a sound trailer is used.
    Prepare(u"good.db", MakeDatabaseFile(100, {{8, 16}, {40, 8}}, big));
    IStreamManager* m = Make(u"good.db");
    EXPECT_EQ(Allocate(m, 8), 40u);
}

// Sums that would pass 32 bits are refused instead of wrapping onto the start of the file.
TEST_F(StreamManagerTest, WrappingSumsAreRefused) {
    IStreamManager* m = Make(u"wrap.db");
    uint32_t head = Allocate(m, 16);
    ASSERT_EQ(m->WriteBytes(head, 16, "HEADER-HEADER-16"), DB_OK);
    uint32_t address = 0;
    IWriteStream* w = nullptr;
    IReadStream* r = nullptr;
    EXPECT_EQ(m->CreateStream(0xFFFFFFFEu, &address, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m->CreateCRCStream(0xFFFFFFF9u, &address, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m->CreateStream(0xFFFFFFF0u, &address, &w), DBE_INVALID_ARGUMENT) << "end + size";
    EXPECT_EQ(m->FreeBlock(0xFFFFFFF0u, 0x20), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m->OpenRead(0xFFFFFFF0u, 0x20, &r), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m->OpenWrite(0xFFFFFFF0u, 0x20, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(w, nullptr);

    // An open-ended window sought near 4 GiB must not wrap around to the header.
    ASSERT_EQ(m->CreateStream(0, &address, &w), DB_OK);
    EXPECT_EQ(address, 16u);
    IRandomAccessWriteStream* rw = nullptr;
    ASSERT_EQ(w->QueryInterface(STREAM_RANDOM_WRITE, reinterpret_cast<void**>(&rw)), DB_OK);
    ASSERT_EQ(rw->Seek(0xFFFFFFF0u, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(rw->Write("0123456789ABCDEFGHIJ", 20), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(rw->PutByte('x'), DBE_INVALID_ARGUMENT);
    // Its extent does not fit either: the commit is refused and the end of data stays.
    ASSERT_EQ(rw->Release(), DB_OK);
    EXPECT_FALSE(Impl(m)->AppendOpen());
    EXPECT_EQ(Impl(m)->EndOfData(), 16u);

    // A read window at the top of the range.
    EXPECT_EQ(m->OpenRead(0xFFFFFFF0u, 0x10, &r), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(m->OpenRead(0xFFFFFFF0u, 0x0F, &r), DB_OK);
    uint8_t b[4];
    EXPECT_EQ(r->Read(b, 4), DBE_END_OF_DATA) << "beyond the file's data";
    EXPECT_EQ(r->Release(), DB_OK);

    char back[17] = {};
    ASSERT_EQ(m->ReadBytes(head, 16, back), DB_OK);
    EXPECT_STREQ(back, "HEADER-HEADER-16");
    ASSERT_EQ(Release(m), DB_OK);
    EXPECT_EQ(Trailer(u"wrap.db").end, 16u);
}

// A trailer that cannot be written or a file that cannot be cut loses the free list: Close
// says so, after closing.
TEST_F(StreamManagerTest, CloseReportsALostTrailer) {
    {
        IStreamManager* m = Make(u"full.db");
        Allocate(m, 504);
        uint32_t a = Allocate(m, 4);
        Allocate(m, 4); // the data fills the file's 512 bytes: the trailer needs growth
        ASSERT_EQ(m->FreeBlock(a, 4), DB_OK);
        ScopedFault full(qos::Op::kResize, qos::kErrDiskFull);
        EXPECT_EQ(m->Close(), qos::kErrDiskFull);
    }
    {
        IStreamManager* m = Make(u"cut.db");
        Allocate(m, 100);
        ScopedFault full(qos::Op::kResize, qos::kErrDiskFull);
        EXPECT_EQ(Release(m), qos::kErrDiskFull);
    }
    // Both files were closed and open again as files without a valid trailer.
    for (const char16_t* name : {u"full.db", u"cut.db"}) {
        IStreamManager* m = Make(name);
        ASSERT_EQ(m->OpenForWrite(), DB_OK) << "the file was closed";
        EXPECT_EQ(Impl(m)->EndOfData(), FileSize(Path(name)));
        EXPECT_EQ(Snapshot(m), Entries{});
    }
}

TEST_F(StreamManagerTest, FailuresLeaveTheHeapAsItWas) {
    IStreamManager* m = Make(u"fail.db");
    Allocate(m, 500);
    uint32_t address = 0;
    IWriteStream* w = nullptr;
    {
        ScopedFault full(qos::Op::kResize, qos::kErrDiskFull);
        EXPECT_EQ(m->CreateStream(64, &address, &w), qos::kErrDiskFull);
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(Impl(m)->EndOfData(), 500u);
        EXPECT_EQ(m->CreateCRCStream(64, &address, &w), qos::kErrDiskFull);
        EXPECT_EQ(Impl(m)->EndOfData(), 500u);
        EXPECT_EQ(m->WriteU32(600, 1), qos::kErrDiskFull);
    }
    EXPECT_EQ(Allocate(m, 64), 500u);
    {
        ScopedFault fail(qos::Op::kOpen, qos::kErrAccessDenied);
        IStreamManager* other = Make(u"other.db");
        EXPECT_EQ(other->OpenForRead(), 5u);
        EXPECT_EQ(other->CreateStream(4, &address, &w), 5u);
        EXPECT_EQ(other->WriteU32(0, 1), 5u);
    }
    EXPECT_EQ(m->DeleteFile(), DB_OK);
    EXPECT_FALSE(FileExists(Path(u"fail.db")));
}

// A manager that read first and then writes reopens the file for writing; windows made
// before keep working.
TEST_F(StreamManagerTest, ReadThenWrite) {
    Prepare(u"rtw.db", MakeDatabaseFile(64, {{8, 8}}, BigEndianFor(STREAM_ORDER_NATIVE)));
    IStreamManager* m = Make(u"rtw.db");
    IReadStream* r = nullptr;
    ASSERT_EQ(m->OpenRead(0, 8, &r), DB_OK);
    IStreamManager* reader = Make(u"rtw.db");
    ASSERT_EQ(reader->OpenForRead(), DB_OK) << "readers share";
    EXPECT_EQ(m->OpenForWrite(), 32u) << "a reader keeps the writer out";
    ASSERT_EQ(reader->Close(), DB_OK);
    ASSERT_EQ(m->OpenForWrite(), DB_OK);
    EXPECT_EQ(reader->OpenForRead(), 32u) << "a writer shares nothing";
    uint8_t b[8];
    EXPECT_EQ(r->Read(b, 8), DB_OK);
    EXPECT_EQ(b[1], 8);
    EXPECT_EQ(r->Release(), DB_OK);
    EXPECT_EQ(Allocate(m, 8), 8u) << "the trailer was loaded on reopening";
}

} // namespace
} // namespace storage_test
