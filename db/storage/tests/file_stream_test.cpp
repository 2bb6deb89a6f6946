// The memory-mapped file stream: growth and truncation, reads at the end, seek bounds,
// interface queries, and its failure paths.
#include <string.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "file_stream.h"
#include "support.h"

namespace storage_test {
namespace {

class FileStreamTest : public ::testing::Test {
protected:
    // Opens name in mode; the stream or null (with the result in *result).
    CFileStreamImplementation* Open(const std::u16string& name, int32_t mode,
                                    DBRESULT* result = nullptr) {
        CFileStreamImplementation* s = new CFileStreamImplementation;
        DBRESULT r = s->Open(dir_.File(name).c_str(), mode);
        if (result)
            *result = r;
        if (r) {
            s->Release();
            return nullptr;
        }
        return s;
    }
    void Create(const std::u16string& name, uint32_t size) {
        Bytes b(size);
        for (uint32_t i = 0; i < size; ++i)
            b[i] = static_cast<uint8_t>(i);
        WriteFileBytes(dir_.File(name), b);
    }
    uint64_t SizeOf(const std::u16string& name) { return FileSize(dir_.File(name)); }

    TempDir dir_;
};

// The growth and truncation policy: physical size in 512-byte steps, logical size where the
// data ends, the file cut to the logical size at close.
struct GrowthCase {
    const char* what;
    uint32_t initial; // file size before the open
    int32_t mode;
    std::function<void(CFileStreamImplementation*)> act;
    uint32_t physical; // after act
    uint32_t logical;
    uint64_t closed; // file size after Release
};

TEST_F(FileStreamTest, GrowthAndTruncationPolicy) {
    const uint8_t byte = 0xAB;
    const std::vector<GrowthCase> cases = {
        {"empty file, mode 2", 0, 2, [](CFileStreamImplementation*) {}, 512, 0, 0},
        {"empty file, mode 3", 0, 3, [](CFileStreamImplementation*) {}, 512, 0, 0},
        {"one byte at 512 of 512", 512, 3,
         [&](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(512, STREAM_SEEK_ABSOLUTE), DB_OK);
             ASSERT_EQ(s->Write(&byte, 1), DB_OK);
         },
         1024, 513, 513},
        {"write seek to 5000 in 512", 512, 2,
         [](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(5000, STREAM_SEEK_ABSOLUTE), DB_OK);
         },
         5120, 5000, 5000},
        {"truncate at 100 of 400", 400, 3,
         [](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(100, STREAM_SEEK_ABSOLUTE), DB_OK);
             ASSERT_EQ(s->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE)), DB_OK);
         },
         400, 100, 100},
        {"truncate past the end extends", 400, 3,
         [](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(400, STREAM_SEEK_ABSOLUTE), DB_OK);
             ASSERT_EQ(s->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE)), DB_OK);
         },
         400, 400, 400},
        {"700 needing one more byte", 700, 3,
         [&](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(700, STREAM_SEEK_ABSOLUTE), DB_OK);
             ASSERT_EQ(s->PutByte(byte), DB_OK);
         },
         1024, 701, 701},
        {"1024 needing one more byte", 1024, 3,
         [&](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(0, STREAM_SEEK_FROM_END), DB_OK);
             ASSERT_EQ(s->Write(&byte, 1), DB_OK);
         },
         1536, 1025, 1025},
        {"8192 needing one more byte: half the size more", 8192, 3,
         [&](CFileStreamImplementation* s) {
             ASSERT_EQ(s->WriteSeek(0, STREAM_SEEK_FROM_END), DB_OK);
             ASSERT_EQ(s->Write(&byte, 1), DB_OK);
         },
         12288, 8193, 8193},
        {"write pointer grows, logical stays", 512, 3,
         [](CFileStreamImplementation* s) {
             uint8_t* p = nullptr;
             ASSERT_EQ(s->WriteSeek(500, STREAM_SEEK_ABSOLUTE), DB_OK);
             ASSERT_EQ(s->GetPointer(&p, 100), DB_OK);
             p[99] = 1;
             EXPECT_EQ(s->WritePosition(), 500u);
         },
         1024, 512, 512},
        {"SetSize below logical, close restores", 2000, 3,
         [](CFileStreamImplementation* s) { ASSERT_EQ(s->SetSize(512), DB_OK); }, 512, 2000, 2000},
        {"read-only stream never resized", 700, 1, [](CFileStreamImplementation*) {}, 700, 700,
         700},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.what);
        Create(u"g.bin", c.initial);
        CFileStreamImplementation* s = Open(u"g.bin", c.mode);
        ASSERT_NE(s, nullptr);
        c.act(s);
        EXPECT_EQ(s->PhysicalSize(), c.physical);
        EXPECT_EQ(s->LogicalSize(), c.logical);
        EXPECT_EQ(SizeOf(u"g.bin"), c.physical) << "size on disk while open";
        EXPECT_EQ(s->Release(), DB_OK);
        EXPECT_EQ(SizeOf(u"g.bin"), c.closed);
    }
}

TEST_F(FileStreamTest, WrittenBytesReachTheFile) {
    CFileStreamImplementation* s = Open(u"w.bin", 3);
    ASSERT_NE(s, nullptr);
    const char text[] = "hello, mapped world";
    ASSERT_EQ(s->Write(text, sizeof text), DB_OK);
    ASSERT_EQ(s->PutByte(0x1FF), DB_OK); // only the low 8 bits
    EXPECT_EQ(s->GetRemaining(), sizeof text + 1);
    char back[sizeof text];
    ASSERT_EQ(s->Read(back, sizeof back), DB_OK);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(s->GetByte(), 0xFF) << "a byte of 255 is not -1";
    EXPECT_EQ(s->GetByte(), -1);
    ASSERT_EQ(s->Release(), DB_OK);
    Bytes b;
    ASSERT_TRUE(ReadFileBytes(dir_.File(u"w.bin"), &b));
    ASSERT_EQ(b.size(), sizeof text + 1);
    EXPECT_EQ(memcmp(b.data(), text, sizeof text), 0);
    EXPECT_EQ(b.back(), 0xFF);
}

TEST_F(FileStreamTest, ShortReadsAndTheEnd) {
    Create(u"r.bin", 10);
    CFileStreamImplementation* s = Open(u"r.bin", 1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ReadSeek(6, STREAM_SEEK_ABSOLUTE), DB_OK);
    uint8_t buf[10] = {};
    EXPECT_EQ(s->Read(buf, 10), DBE_END_OF_DATA);
    EXPECT_EQ(buf[0], 6);
    EXPECT_EQ(buf[3], 9);
    EXPECT_EQ(buf[4], 0) << "nothing copied past the end";
    EXPECT_EQ(s->ReadPosition(), 10u);
    EXPECT_EQ(s->GetRemaining(), 0u);
    EXPECT_EQ(s->GetByte(), -1);
    EXPECT_EQ(s->ReadPosition(), 10u) << "GetByte at the end does not move";
    EXPECT_EQ(s->ReadSeek(10, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
    EXPECT_EQ(s->ReadSeek(1, STREAM_SEEK_FROM_END), DB_OK);
    EXPECT_EQ(s->ReadPosition(), 9u);
    const uint8_t* p = nullptr;
    EXPECT_EQ(s->GetPointer(&p, 2), DBE_END_OF_DATA);
    EXPECT_EQ(s->GetPointer(&p, 1), DB_OK);
    EXPECT_EQ(*p, 9);
    EXPECT_EQ(s->ReadPosition(), 9u) << "GetPointer does not move";
    EXPECT_EQ(s->Read(nullptr, 1), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->GetPointer(static_cast<const uint8_t**>(nullptr), 1), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->Write(buf, 1), DBE_ACCESS_DENIED);
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(SizeOf(u"r.bin"), 10u);
}

TEST_F(FileStreamTest, SeekOriginsAndBounds) {
    Create(u"s.bin", 100);
    CFileStreamImplementation* s = Open(u"s.bin", 3);
    ASSERT_NE(s, nullptr);
    struct Case {
        uint32_t from, n, origin;
        DBRESULT result;
        uint32_t to;
    };
    const Case read[] = {
        {10, 10, STREAM_SEEK_BACKWARD, DB_OK, 0},
        {10, 11, STREAM_SEEK_BACKWARD, DBE_INVALID_ARGUMENT, 10},
        {10, 0, 4, DBE_INVALID_ARGUMENT, 10},
        {10, 5, 7, DBE_INVALID_ARGUMENT, 10},
        {10, 101, STREAM_SEEK_FROM_END, DBE_INVALID_ARGUMENT, 10},
        {10, 100, STREAM_SEEK_FROM_END, DB_OK, 0},
        {10, 0, STREAM_SEEK_FROM_END, DBE_END_OF_DATA, 10},
        {10, 89, STREAM_SEEK_FORWARD, DB_OK, 99},
        {10, 90, STREAM_SEEK_FORWARD, DBE_END_OF_DATA, 10},
        {10, 0xFFFFFFFFu, STREAM_SEEK_FORWARD, DBE_INVALID_ARGUMENT, 10},
    };
    for (const Case& c : read) {
        SCOPED_TRACE(testing::Message() << "read n " << c.n << " origin " << c.origin);
        ASSERT_EQ(s->ReadSeek(c.from, STREAM_SEEK_ABSOLUTE), DB_OK);
        EXPECT_EQ(s->ReadSeek(c.n, c.origin), c.result);
        EXPECT_EQ(s->ReadPosition(), c.to);
    }
    const Case write[] = {
        {10, 10, STREAM_SEEK_BACKWARD, DB_OK, 0},
        {10, 11, STREAM_SEEK_BACKWARD, DBE_INVALID_ARGUMENT, 10},
        {10, 0, 4, DBE_INVALID_ARGUMENT, 10},
        {10, 0, STREAM_SEEK_FROM_END, DB_OK, 100},
        {10, 101, STREAM_SEEK_FROM_END, DBE_INVALID_ARGUMENT, 10},
        {10, 0xFFFFFFF6u, STREAM_SEEK_FORWARD, DBE_INVALID_ARGUMENT, 10},
        {10, 0xFFFFFFFFu, STREAM_SEEK_ABSOLUTE, DBE_INVALID_ARGUMENT, 10},
    };
    for (const Case& c : write) {
        SCOPED_TRACE(testing::Message() << "write n " << c.n << " origin " << c.origin);
        ASSERT_EQ(s->WriteSeek(c.from, STREAM_SEEK_ABSOLUTE), DB_OK);
        EXPECT_EQ(s->WriteSeek(c.n, c.origin), c.result);
        EXPECT_EQ(s->WritePosition(), c.to);
    }
    EXPECT_EQ(s->LogicalSize(), 100u);
    EXPECT_EQ(s->PhysicalSize(), 100u) << "a refused seek grows nothing";
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(SizeOf(u"s.bin"), 100u);
}

TEST_F(FileStreamTest, AlignAndSkip) {
    Create(u"a.bin", 64);
    CFileStreamImplementation* s = Open(u"a.bin", 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->SkipRead(5), DB_OK);
    EXPECT_EQ(s->AlignRead(4), DB_OK);
    EXPECT_EQ(s->ReadPosition(), 8u);
    EXPECT_EQ(s->AlignRead(4), DB_OK);
    EXPECT_EQ(s->ReadPosition(), 8u);
    EXPECT_EQ(s->AlignRead(0), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(s->SkipWrite(5), DB_OK);
    EXPECT_EQ(s->AlignWrite(4), DB_OK);
    EXPECT_EQ(s->WritePosition(), 8u);
    EXPECT_EQ(s->AlignWrite(4), DB_OK);
    EXPECT_EQ(s->WritePosition(), 8u);
    EXPECT_EQ(s->AlignWrite(0), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->Reserved(1, 2), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(s->Release(), DB_OK);
}

TEST_F(FileStreamTest, InterfaceQueriesAndFlags) {
    Create(u"q.bin", 16);
    struct Case {
        int32_t mode;
        uint32_t id;
        DBRESULT result;
    };
    const Case cases[] = {
        {1, STREAM_READ, DB_OK},
        {1, STREAM_RANDOM_READ, DB_OK},
        {1, STREAM_DIRECT_READ, DB_OK},
        {1, STREAM_WRITE, DBE_ACCESS_DENIED},
        {1, STREAM_DIRECT_WRITE, DBE_ACCESS_DENIED},
        {2, STREAM_READ, DBE_ACCESS_DENIED},
        {2, STREAM_RANDOM_WRITE, DB_OK},
        {3, STREAM_READ, DB_OK},
        {3, STREAM_DIRECT_WRITE, DB_OK},
        {3, STREAM_READ | STREAM_RANDOM_READ, DBE_UNSUPPORTED},
        {3, 0, DBE_UNSUPPORTED},
        {3, 0x4000, DBE_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " id " << c.id);
        CFileStreamImplementation* s = Open(u"q.bin", c.mode);
        ASSERT_NE(s, nullptr);
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(s->QueryInterface(c.id, &p), c.result);
        if (c.result) {
            EXPECT_EQ(p, nullptr);
        }
        EXPECT_EQ(s->QueryInterface(c.id, nullptr), DBE_INVALID_ARGUMENT);
        EXPECT_EQ(s->Release(), DB_OK);
    }

    const uint32_t flags[] = {0, STREAM_ORDER_NATIVE | STREAM_READ_IDS,
                              STREAM_ORDER_NATIVE | STREAM_WRITE_IDS,
                              STREAM_ORDER_NATIVE | STREAM_READ_IDS | STREAM_WRITE_IDS};
    for (int32_t mode = 1; mode <= 3; ++mode) {
        CFileStreamImplementation* s = Open(u"q.bin", mode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetFlags(), flags[mode]);
        EXPECT_EQ(s->SetFlags(STREAM_ORDER_SWAPPED | 0xFFF0), DB_OK);
        EXPECT_EQ(s->GetFlags(), (flags[mode] & ~3u) | STREAM_ORDER_SWAPPED)
            << "only the order bits change";
        // Every part answers for the whole object.
        void* p = nullptr;
        uint32_t id = mode == 1 ? STREAM_READ : STREAM_WRITE;
        ASSERT_EQ(s->QueryInterface(id, &p), DB_OK);
        IDBStream* part = mode == 1 ? static_cast<IDBStream*>(static_cast<IReadStream*>(p))
                                    : static_cast<IDBStream*>(static_cast<IWriteStream*>(p));
        EXPECT_EQ(part->GetFlags(), s->GetFlags());
        EXPECT_EQ(part->Release(), DB_OK) << "released once, through a part";
    }
}

TEST_F(FileStreamTest, PartsKeepTheirOwnPositions) {
    Create(u"p.bin", 32);
    CFileStreamImplementation* s = Open(u"p.bin", 3);
    ASSERT_NE(s, nullptr);
    void* r = nullptr;
    void* w = nullptr;
    ASSERT_EQ(s->QueryInterface(STREAM_RANDOM_READ, &r), DB_OK);
    ASSERT_EQ(s->QueryInterface(STREAM_RANDOM_WRITE, &w), DB_OK);
    IRandomAccessReadStream* rs = static_cast<IRandomAccessReadStream*>(r);
    IRandomAccessWriteStream* ws = static_cast<IRandomAccessWriteStream*>(w);
    ASSERT_EQ(rs->Seek(3, STREAM_SEEK_ABSOLUTE), DB_OK);
    ASSERT_EQ(ws->Seek(20, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(rs->GetPosition(), 3u);
    EXPECT_EQ(ws->GetPosition(), 20u);
    ASSERT_EQ(ws->PutByte(0x77), DB_OK);
    EXPECT_EQ(rs->GetByte(), 3);
    ASSERT_EQ(rs->Seek(20, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(rs->GetByte(), 0x77);
    EXPECT_EQ(ws->GetPosition(), 21u);
    EXPECT_EQ(s->Release(), DB_OK);
}

TEST_F(FileStreamTest, OpenResults) {
    DBRESULT r = 0;
    EXPECT_EQ(Open(u"missing.bin", 1, &r), nullptr);
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(Open(u"nodir/x.bin", 1, &r), nullptr);
    EXPECT_EQ(r, 3u);
    for (int32_t mode : {0, 4, -1}) {
        EXPECT_EQ(Open(u"q.bin", mode, &r), nullptr);
        EXPECT_EQ(r, 87u) << "mode " << mode;
    }
    EXPECT_FALSE(FileExists(dir_.File(u"q.bin")));
    Create(u"empty.bin", 0);
    EXPECT_EQ(Open(u"empty.bin", 1, &r), nullptr);
    EXPECT_EQ(r, 1006u) << "a zero-length file cannot be mapped";
    for (int32_t mode : {2, 3}) {
        CFileStreamImplementation* s = Open(u"new.bin", mode, &r);
        ASSERT_NE(s, nullptr) << "mode " << mode << " creates the file";
        EXPECT_EQ(s->Release(), DB_OK);
        EXPECT_EQ(SizeOf(u"new.bin"), 0u);
    }
    CFileStreamImplementation fresh;
    EXPECT_EQ(fresh.Open(nullptr, 1), DBE_INVALID_ARGUMENT);
    uint8_t b = 0;
    EXPECT_EQ(fresh.Read(&b, 1), DBE_WRONG_STATE);
    EXPECT_EQ(fresh.Write(&b, 1), DBE_WRONG_STATE);
    EXPECT_EQ(fresh.GetByte(), -1);
    EXPECT_EQ(fresh.SetSize(10), DBE_WRONG_STATE);
}

// A failed resize (a full disk) leaves the stream as it was: same sizes, same mapping, data
// intact, the error returned.
TEST_F(FileStreamTest, FailedResizeKeepsTheOldMapping) {
    Create(u"f.bin", 512);
    CFileStreamImplementation* s = Open(u"f.bin", 3);
    ASSERT_NE(s, nullptr);
    uint8_t data[600];
    memset(data, 0x5A, sizeof data);
    {
        ScopedFault full(qos::Op::kResize, qos::kErrDiskFull);
        EXPECT_EQ(s->Write(data, sizeof data), qos::kErrDiskFull);
        EXPECT_EQ(s->WriteSeek(4000, STREAM_SEEK_ABSOLUTE), qos::kErrDiskFull);
        uint8_t* p = nullptr;
        EXPECT_EQ(s->GetPointer(&p, 1000), qos::kErrDiskFull);
        ASSERT_EQ(s->WriteSeek(512, STREAM_SEEK_ABSOLUTE), DB_OK);
        EXPECT_EQ(s->PutByte(1), qos::kErrDiskFull);
        EXPECT_EQ(s->SetSize(100), qos::kErrDiskFull);
    }
    EXPECT_TRUE(s->IsMapped());
    EXPECT_EQ(s->PhysicalSize(), 512u);
    EXPECT_EQ(s->LogicalSize(), 512u);
    EXPECT_EQ(s->WritePosition(), 512u);
    EXPECT_EQ(SizeOf(u"f.bin"), 512u);
    ASSERT_EQ(s->ReadSeek(511, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(s->GetByte(), 511 & 0xFF);
    ASSERT_EQ(s->Write(data, sizeof data), DB_OK) << "works again once there is room";
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(SizeOf(u"f.bin"), 1112u);
}

// Closing a writable file unmaps, truncates and closes once: no mapping of a zero-length
// file, and the result of a failed truncation is reported after the handle is closed.
TEST_F(FileStreamTest, CloseTruncatesWithoutRemapping) {
    {
        CFileStreamImplementation* s = Open(u"e.bin", 3);
        ASSERT_NE(s, nullptr);
        ScopedCallCounter count;
        EXPECT_EQ(s->Release(), DB_OK);
        EXPECT_EQ(count.Calls(qos::Op::kMap), 0);
        EXPECT_EQ(count.Calls(qos::Op::kResize), 1);
    }
    EXPECT_EQ(SizeOf(u"e.bin"), 0u);

    CFileStreamImplementation* s = Open(u"t.bin", 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Write("abc", 3), DB_OK);
    {
        ScopedFault full(qos::Op::kResize, qos::kErrDiskFull);
        EXPECT_EQ(s->Release(), qos::kErrDiskFull);
    }
    EXPECT_EQ(SizeOf(u"t.bin"), 512u) << "the file could not be cut";
    s = Open(u"t.bin", 3);
    ASSERT_NE(s, nullptr) << "the handle was closed";
    EXPECT_EQ(s->Release(), DB_OK);
}

// A mapping that fails after a resize closes the stream; the data written so far stays.
TEST_F(FileStreamTest, FailedMappingClosesTheStream) {
    CFileStreamImplementation* s = Open(u"m.bin", 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Write("0123456789", 10), DB_OK);
    {
        ScopedFault fail(qos::Op::kMap, qos::kErrNotEnoughMemory);
        EXPECT_EQ(s->WriteSeek(2000, STREAM_SEEK_ABSOLUTE), qos::kErrNotEnoughMemory);
    }
    EXPECT_FALSE(s->IsMapped());
    uint8_t b[4];
    EXPECT_EQ(s->Read(b, 1), DBE_WRONG_STATE);
    EXPECT_EQ(s->Write(b, 1), DBE_WRONG_STATE);
    EXPECT_EQ(s->GetByte(), -1);
    EXPECT_EQ(s->SetSize(4096), DBE_WRONG_STATE);
    EXPECT_EQ(s->Release(), DB_OK);
    Bytes bytes;
    ASSERT_TRUE(ReadFileBytes(dir_.File(u"m.bin"), &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

    DBRESULT r = 0;
    ScopedFault fail(qos::Op::kMap, qos::kErrNotEnoughMemory);
    EXPECT_EQ(Open(u"m.bin", 1, &r), nullptr);
    EXPECT_EQ(r, qos::kErrNotEnoughMemory);
}

// Reads stay inside the mapping when the file was made smaller than its data, and a read
// position left past a truncation reads as the end.
TEST_F(FileStreamTest, ReadsAreBoundedByTheMapping) {
    CFileStreamImplementation* s = Open(u"b.bin", 3);
    ASSERT_NE(s, nullptr);
    Bytes data(2000, 0x42);
    ASSERT_EQ(s->Write(data.data(), 2000), DB_OK);
    ASSERT_EQ(s->SetSize(512), DB_OK);
    EXPECT_EQ(s->LogicalSize(), 2000u);
    Bytes back(2000, 0);
    EXPECT_EQ(s->GetRemaining(), 512u);
    EXPECT_EQ(s->Read(back.data(), 2000), DBE_END_OF_DATA);
    EXPECT_EQ(s->ReadPosition(), 512u);
    EXPECT_EQ(s->GetByte(), -1);
    EXPECT_EQ(s->ReadSeek(600, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
    ASSERT_EQ(s->ReadSeek(0, STREAM_SEEK_ABSOLUTE), DB_OK);
    const uint8_t* p = nullptr;
    EXPECT_EQ(s->GetPointer(&p, 1000), DBE_END_OF_DATA);
    EXPECT_EQ(s->GetPointer(&p, 512), DB_OK);

    // Truncation below the read position.
    ASSERT_EQ(s->ReadSeek(300, STREAM_SEEK_ABSOLUTE), DB_OK);
    ASSERT_EQ(s->WriteSeek(100, STREAM_SEEK_ABSOLUTE), DB_OK);
    ASSERT_EQ(s->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE)), DB_OK);
    EXPECT_EQ(s->GetRemaining(), 0u);
    EXPECT_EQ(s->Read(back.data(), 1), DBE_END_OF_DATA);
    EXPECT_EQ(s->GetByte(), -1);
    EXPECT_EQ(s->GetPointer(&p, 0), DBE_END_OF_DATA);
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(SizeOf(u"b.bin"), 100u);
}

// Sums that would pass 32 bits are refused before anything grows or is copied.
TEST_F(FileStreamTest, WrappingSumsAreRefused) {
    Create(u"o.bin", 64);
    CFileStreamImplementation* s = Open(u"o.bin", 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->WriteSeek(16, STREAM_SEEK_ABSOLUTE), DB_OK);
    uint8_t b[8] = {};
    EXPECT_EQ(s->Write(b, 0xFFFFFFF8u), DBE_INVALID_ARGUMENT);
    uint8_t* p = nullptr;
    EXPECT_EQ(s->GetPointer(&p, 0xFFFFFFF8u), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->WriteSeek(0xFFFFFFF0u, STREAM_SEEK_FORWARD), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->WriteSeek(0xFFFFFFFFu, STREAM_SEEK_ABSOLUTE), DBE_INVALID_ARGUMENT)
        << "physical size + growth would wrap";
    ASSERT_EQ(s->ReadSeek(1, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(s->SkipRead(0xFFFFFFFFu), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(s->WritePosition(), 16u);
    EXPECT_EQ(s->PhysicalSize(), 64u);
    EXPECT_EQ(s->LogicalSize(), 64u);
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(SizeOf(u"o.bin"), 64u);
}

// A file of 4 GiB or more does not fit the stream's 32-bit sizes: refused at Open, untouched.
TEST_F(FileStreamTest, FilesOf4GiBAreRefused) {
    for (uint64_t size : {0x100000000ull, 0x100000200ull}) {
        std::error_code ec;
        { std::ofstream create(FsPath(dir_.File(u"big.bin")), std::ios::binary); }
        std::filesystem::resize_file(FsPath(dir_.File(u"big.bin")), size, ec);
        if (ec)
            GTEST_SKIP() << "no room for a sparse file of 4 GiB here";
        for (int32_t mode : {1, 2, 3}) {
            DBRESULT r = 0;
            EXPECT_EQ(Open(u"big.bin", mode, &r), nullptr);
            EXPECT_EQ(r, qos::kErrFileTooLarge) << "mode " << mode;
            EXPECT_EQ(SizeOf(u"big.bin"), size);
        }
    }
}

} // namespace
} // namespace storage_test
