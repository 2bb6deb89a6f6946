// The stream windows and CRC blocks, and the CRC-32 routines.
#include <string.h>

#include "stream_manager.h"
#include "support.h"

namespace storage_test {
namespace {

// The running CRC from 0xFFFFFFFF over a string.
uint32_t Crc(const char* s) {
    return UpdateCRC32(s, static_cast<uint32_t>(strlen(s)), 0xFFFFFFFFu);
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc("abc"), 0xCADBBE3Du);
    EXPECT_EQ(~Crc("abc"), 0x352441C2u) << "the complement of the standard CRC-32";
    EXPECT_EQ(Crc("123456789"), ~0xCBF43926u);
    EXPECT_EQ(Crc(""), 0xFFFFFFFFu);
    EXPECT_EQ(UpdateCRC32(nullptr, 0, 0x1234u), 0x1234u);
    uint32_t byByte = 0xFFFFFFFFu;
    for (const char* p = "123456789"; *p; ++p)
        byByte = UpdateCRC32Byte(static_cast<uint8_t>(*p), byByte);
    EXPECT_EQ(byByte, Crc("123456789"));
    uint8_t all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(255 - i);
    EXPECT_EQ(UpdateCRC32(all, 256, 0xFFFFFFFFu), BitwiseBlockCrc(all, 256));
    EXPECT_EQ(UpdateCRC32(all, 256, 0), UpdateCRC32(all + 100, 156, UpdateCRC32(all, 100, 0)));
}

// Runs of every length up to a few words, from every alignment, as byte by byte.
TEST(Crc32, EveryLengthAndAlignment) {
    uint8_t data[64];
    for (int i = 0; i < 64; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (uint32_t start = 0; start < 8; ++start) {
        for (uint32_t n = 0; n + start <= 64; ++n) {
            uint32_t byByte = 0x12345678u;
            for (uint32_t i = 0; i < n; ++i)
                byByte = UpdateCRC32Byte(data[start + i], byByte);
            EXPECT_EQ(UpdateCRC32(data + start, n, 0x12345678u), byByte) << start << " " << n;
        }
    }
}

class WindowsTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        m_ = Make(u"w.db");
        // Block 0: 16 bytes 0..15; block 16: 16 bytes.
        uint32_t a = Alloc(16);
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>(i);
        ASSERT_EQ(m_->WriteBytes(a, 16, bytes), DB_OK);
        Alloc(16);
    }
    uint32_t Alloc(uint32_t size) {
        uint32_t address = 0;
        IWriteStream* w = nullptr;
        EXPECT_EQ(m_->CreateStream(size, &address, &w), DB_OK);
        EXPECT_EQ(w->Release(), DB_OK);
        return address;
    }
    uint32_t U32(uint32_t address) {
        uint32_t v = 0;
        EXPECT_EQ(m_->ReadU32(address, &v), DB_OK);
        return v;
    }
    template <class T> T* As(IDBStream* s, uint32_t id) {
        void* p = nullptr;
        EXPECT_EQ(s->QueryInterface(id, &p), DB_OK);
        return static_cast<T*>(p);
    }

    IStreamManager* m_ = nullptr;
};

TEST_F(WindowsTest, ReadWindow) {
    IReadStream* r = nullptr;
    EXPECT_EQ(m_->OpenRead(0, 0, &r), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(m_->OpenRead(0, 10, nullptr), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(m_->OpenRead(2, 10, &r), DB_OK);
    auto* d = As<IDirectAccessReadStream>(r, STREAM_READ | STREAM_RANDOM_READ);
    EXPECT_EQ(static_cast<void*>(d), static_cast<void*>(r))
        << "several ids at once give the window";
    void* p = nullptr;
    EXPECT_EQ(r->QueryInterface(STREAM_WRITE, &p), DBE_UNSUPPORTED);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(r->QueryInterface(STREAM_READ, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(r->GetFlags(), STREAM_ORDER_NATIVE | STREAM_READ_IDS);
    EXPECT_EQ(r->SetFlags(STREAM_ORDER_SWAPPED), DBE_ACCESS_DENIED);

    uint8_t b[4] = {};
    ASSERT_EQ(d->Seek(8, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(d->Read(b, 4), DBE_END_OF_DATA);
    EXPECT_EQ(d->GetPosition(), 8u) << "nothing read";
    EXPECT_EQ(d->GetRemaining(), 2u);
    EXPECT_EQ(d->Read(b, 2), DB_OK);
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[1], 11);
    EXPECT_EQ(d->GetByte(), -1) << "at the end";
    EXPECT_EQ(d->GetPosition(), 10u);

    ASSERT_EQ(d->Seek(4, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(d->Seek(3, STREAM_SEEK_FORWARD), DB_OK);
    EXPECT_EQ(d->GetPosition(), 7u);
    EXPECT_EQ(d->Seek(0, STREAM_SEEK_FROM_END), DBE_END_OF_DATA);
    EXPECT_EQ(d->Seek(1, STREAM_SEEK_FROM_END), DB_OK);
    EXPECT_EQ(d->GetPosition(), 9u);
    EXPECT_EQ(d->Seek(10, STREAM_SEEK_BACKWARD), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(d->Seek(9, STREAM_SEEK_BACKWARD), DB_OK);
    EXPECT_EQ(d->Seek(0, 4), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(d->GetByte(), 2);

    const uint8_t* ptr = nullptr;
    EXPECT_EQ(d->GetPointer(&ptr, 10), DBE_END_OF_DATA);
    ASSERT_EQ(d->GetPointer(&ptr, 9), DB_OK);
    EXPECT_EQ(ptr[0], 3);
    EXPECT_EQ(ptr[8], 11);
    EXPECT_EQ(d->GetPosition(), 1u);
    EXPECT_EQ(d->ReleasePointer(0, 0), DB_OK);
    EXPECT_EQ(d->Release(), DB_OK);
}

TEST_F(WindowsTest, WriteWindowLimits) {
    IWriteStream* w = nullptr;
    EXPECT_EQ(m_->OpenWrite(0, 16, &w), DBE_INVALID_ARGUMENT) << "address 0";
    EXPECT_EQ(m_->OpenWrite(16, 0, &w), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(m_->OpenWrite(16, 16, &w), DB_OK);
    auto* d =
        As<IDirectAccessWriteStream>(w, STREAM_WRITE | STREAM_RANDOM_WRITE | STREAM_DIRECT_WRITE);
    EXPECT_EQ(d->GetFlags(), STREAM_ORDER_NATIVE | STREAM_WRITE_IDS);
    EXPECT_EQ(d->SetFlags(STREAM_ORDER_NATIVE), DBE_UNSUPPORTED);
    void* p = nullptr;
    EXPECT_EQ(d->QueryInterface(STREAM_READ, &p), DBE_UNSUPPORTED);

    ASSERT_EQ(d->Seek(8, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(d->Write("0123456789", 10), DBE_END_OF_DATA);
    EXPECT_EQ(d->GetPosition(), 8u);
    EXPECT_EQ(d->Write("01234567", 8), DB_OK);
    EXPECT_EQ(d->PutByte('x'), DBE_END_OF_DATA);
    EXPECT_EQ(d->Seek(16, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(d->Seek(17, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
    EXPECT_EQ(d->Seek(0, STREAM_SEEK_FROM_END), DB_OK) << "a fixed window ends at its size";
    EXPECT_EQ(d->GetPosition(), 16u);
    ASSERT_EQ(d->Seek(0, STREAM_SEEK_ABSOLUTE), DB_OK);
    uint8_t* ptr = nullptr;
    EXPECT_EQ(d->GetPointer(&ptr, 17), DBE_END_OF_DATA);
    ASSERT_EQ(d->GetPointer(&ptr, 4), DB_OK);
    memcpy(ptr, "PTR!", 4);
    EXPECT_EQ(d->GetPosition(), 4u) << "bytes given through the pointer count as written";
    EXPECT_EQ(d->Flush(ptr, 4), DB_OK);
    ASSERT_EQ(d->PutByte('5'), DB_OK);
    EXPECT_EQ(d->Release(), DB_OK);
    char back[17] = {};
    ASSERT_EQ(m_->ReadBytes(16, 16, back), DB_OK);
    EXPECT_EQ(std::string(back, 16).substr(0, 5), "PTR!5");
    EXPECT_EQ(std::string(back, 16).substr(8), "01234567");
}

// A window never ends the file's data: DB_TRUNCATE_HERE is refused.
TEST_F(WindowsTest, WindowsRefuseTruncation) {
    uint32_t crcBlock = 0;
    IWriteStream* crc = nullptr;
    ASSERT_EQ(m_->CreateCRCStream(4, &crcBlock, &crc), DB_OK);
    IWriteStream* w = nullptr;
    ASSERT_EQ(m_->OpenWrite(4, 4, &w), DB_OK);
    EXPECT_EQ(w->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE)), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(crc->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE)), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(crc->Write("data", 4), DB_OK);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(crc->Release(), DB_OK);
    uint8_t b[16];
    EXPECT_EQ(m_->ReadBytes(16, 16, b), DB_OK) << "the data after the window is still there";
    EXPECT_EQ(U32(crcBlock), 4u);
    EXPECT_EQ(U32(crcBlock + 4), Crc("data"));
    ASSERT_EQ(Release(m_), DB_OK);
    ExpectCrcBlock(Raw(u"w.db"), crcBlock, Bytes{'d', 'a', 't', 'a'},
                   BigEndianFor(STREAM_ORDER_NATIVE));
}

TEST_F(WindowsTest, OpenEndedCrcBlocks) {
    uint32_t end = Impl(m_)->EndOfData();
    uint32_t a = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m_->CreateCRCStream(0, &a, &w), DB_OK);
    EXPECT_EQ(a, end);
    EXPECT_EQ(w->GetFlags(), STREAM_ORDER_NATIVE | STREAM_WRITE_IDS) << "shows all write ids";
    void* p = nullptr;
    EXPECT_EQ(w->QueryInterface(STREAM_RANDOM_WRITE, &p), DBE_UNSUPPORTED);
    EXPECT_EQ(w->QueryInterface(STREAM_WRITE | STREAM_DIRECT_WRITE, &p), DBE_UNSUPPORTED);
    ASSERT_EQ(w->QueryInterface(STREAM_WRITE, &p), DB_OK);
    EXPECT_EQ(p, static_cast<void*>(w));
    // While open the header holds {0, 0xFFFFFFFF}.
    EXPECT_EQ(U32(a), 0u);
    EXPECT_EQ(U32(a + 4), 0xFFFFFFFFu);
    ASSERT_EQ(w->Write("ab", 2), DB_OK);
    ASSERT_EQ(w->PutByte('c'), DB_OK);
    EXPECT_EQ(U32(a), 0u);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(U32(a), 3u);
    EXPECT_EQ(U32(a + 4), 0xCADBBE3Du);
    EXPECT_EQ(Impl(m_)->EndOfData(), a + 11) << "header and data committed";

    uint32_t b = 0;
    ASSERT_EQ(m_->CreateCRCStream(0, &b, &w), DB_OK);
    EXPECT_EQ(b, a + 12);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(Impl(m_)->EndOfData(), b + 8);
    EXPECT_EQ(U32(b), 0u);
    EXPECT_EQ(U32(b + 4), 0xFFFFFFFFu);
    ASSERT_EQ(Release(m_), DB_OK);
    Bytes raw = Raw(u"w.db");
    bool big = BigEndianFor(STREAM_ORDER_NATIVE);
    ExpectCrcBlock(raw, a, Bytes{'a', 'b', 'c'}, big);
    ExpectCrcBlock(raw, b, Bytes{}, big);
    EXPECT_EQ(CheckTrailer(raw, big).end, b + 8);
}

TEST_F(WindowsTest, FixedCrcBlocks) {
    uint32_t a = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m_->CreateCRCStream(5, &a, &w), DB_OK);
    EXPECT_EQ(Impl(m_)->EndOfData(), a + 16) << "8 of header and 8 of data";
    ASSERT_EQ(w->Write("12345", 5), DB_OK);
    // The block holds 8 data bytes: the limit bounds the writes.
    ASSERT_EQ(w->Write("67", 2), DB_OK);
    EXPECT_EQ(w->Write("89", 2), DBE_END_OF_DATA);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(U32(a), 7u) << "the length counts what was written";
    EXPECT_EQ(U32(a + 4), Crc("1234567"));

    // Bytes given through a pointer are not in the CRC.
    uint32_t b = 0;
    ASSERT_EQ(m_->CreateCRCStream(8, &b, &w), DB_OK);
    EXPECT_EQ(b, a + 16);
    ASSERT_EQ(w->Write("xy", 2), DB_OK);
    uint8_t* ptr = nullptr;
    ASSERT_EQ(static_cast<IDirectAccessWriteStream*>(w)->GetPointer(&ptr, 2), DB_OK);
    memcpy(ptr, "zz", 2);
    ASSERT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(U32(b), 4u) << "the pointer's bytes count as written";
    EXPECT_EQ(U32(b + 4), Crc("xy")) << "but are not in the CRC";

    // A CRC window released after its manager closed the file writes nothing.
    uint32_t c = 0;
    ASSERT_EQ(m_->CreateCRCStream(4, &c, &w), DB_OK);
    ASSERT_EQ(w->Write("late", 4), DB_OK);
    ASSERT_EQ(m_->Close(), DB_OK);
    EXPECT_EQ(w->Write("more", 4), DBE_NO_FILE);
    EXPECT_EQ(w->Release(), DBE_NO_FILE);
    EXPECT_EQ(U32(c), 0u);
    EXPECT_EQ(U32(c + 4), 0xFFFFFFFFu);

    ASSERT_EQ(Release(m_), DB_OK);
    Bytes raw = Raw(u"w.db");
    bool big = BigEndianFor(STREAM_ORDER_NATIVE);
    ExpectCrcBlock(raw, a, Bytes{'1', '2', '3', '4', '5', '6', '7'}, big);
}

TEST_F(WindowsTest, CrcBlocksInTheOtherByteOrder) {
    ASSERT_EQ(Release(m_), DB_OK);
    IStreamManager* m = Make(u"swapped.db", STREAM_ORDER_SWAPPED);
    uint32_t a = 0;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateCRCStream(0, &a, &w), DB_OK);
    EXPECT_EQ(w->GetFlags(), STREAM_ORDER_SWAPPED | STREAM_WRITE_IDS);
    ASSERT_EQ(w->Write("abc", 3), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    uint32_t v = 0;
    ASSERT_EQ(m->ReadU32(a + 4, &v), DB_OK);
    EXPECT_EQ(v, 0xCADBBE3Du);
    ASSERT_EQ(Release(m), DB_OK);
    Bytes raw = Raw(u"swapped.db");
    bool big = BigEndianFor(STREAM_ORDER_SWAPPED);
    ExpectCrcBlock(raw, a, Bytes{'a', 'b', 'c'}, big);
    EXPECT_EQ(GetU32(raw, a + 4, !big), 0x3DBEDBCAu) << "reversed in the native order";
}

TEST_F(WindowsTest, WindowsFollowTheFile) {
    IReadStream* r = nullptr;
    ASSERT_EQ(m_->OpenRead(0, 16, &r), DB_OK);
    IWriteStream* w = nullptr;
    ASSERT_EQ(m_->OpenWrite(16, 16, &w), DB_OK);
    ASSERT_EQ(m_->Close(), DB_OK);
    uint8_t b[4];
    EXPECT_EQ(r->Read(b, 4), DBE_NO_FILE);
    EXPECT_EQ(r->GetByte(), -1);
    EXPECT_EQ(r->GetFlags(), 0u);
    const uint8_t* cp = nullptr;
    EXPECT_EQ(static_cast<IDirectAccessReadStream*>(r)->GetPointer(&cp, 1), DBE_NO_FILE);
    EXPECT_EQ(static_cast<IDirectAccessReadStream*>(r)->ReleasePointer(0, 0), DBE_NO_FILE);
    EXPECT_EQ(w->Write("x", 1), DBE_NO_FILE);
    EXPECT_EQ(w->PutByte('x'), DBE_NO_FILE);
    uint8_t* p = nullptr;
    EXPECT_EQ(static_cast<IDirectAccessWriteStream*>(w)->GetPointer(&p, 1), DBE_NO_FILE);
    EXPECT_EQ(static_cast<IDirectAccessWriteStream*>(w)->Flush(nullptr, 0), DBE_NO_FILE);
    EXPECT_EQ(w->GetFlags(), 0u);
    // Reading opens the file for reading: the read window works, the write window does not.
    ASSERT_EQ(m_->OpenForRead(), DB_OK);
    EXPECT_EQ(r->Read(b, 4), DB_OK);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(w->Write("x", 1), DBE_NO_FILE);
    ASSERT_EQ(m_->OpenForWrite(), DB_OK);
    EXPECT_EQ(w->Write("x", 1), DB_OK);
    EXPECT_EQ(r->GetByte(), 4);
    EXPECT_EQ(r->Release(), DB_OK);
    EXPECT_EQ(w->Release(), DB_OK);
}

// Helper free functions on streams.
TEST_F(WindowsTest, ReadHelpers) {
    IReadStream* r = nullptr;
    ASSERT_EQ(m_->OpenRead(0, 16, &r), DB_OK);
    uint8_t b[4];
    EXPECT_EQ(ReadStreamAt(As<IRandomAccessReadStream>(r, STREAM_RANDOM_READ), 12, b, 4), DB_OK);
    EXPECT_EQ(b[0], 12);
    EXPECT_EQ(ReadStreamAt(As<IRandomAccessReadStream>(r, STREAM_RANDOM_READ), 16, b, 1),
              DBE_END_OF_DATA);
    ASSERT_EQ(static_cast<IRandomAccessReadStream*>(r)->Seek(2, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(ReadStreamBytes(r, b, 2), DB_OK);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(r->Release(), DB_OK);
}

// More windows at once than the manager keeps memory for, released in another order than
// opened, and opened again: each reads and writes its own block.
TEST_F(WindowsTest, ManyWindowsAtOnce) {
    constexpr int kCount = 9;
    uint32_t blocks[kCount];
    IWriteStream* writers[kCount] = {};
    for (int k = 0; k < kCount; ++k) {
        ASSERT_EQ(k % 2 ? m_->CreateCRCStream(4, &blocks[k], &writers[k])
                        : m_->CreateStream(4, &blocks[k], &writers[k]),
                  DB_OK);
    }
    for (int k = 0; k < kCount; ++k) {
        uint32_t v = 0xA0 + k;
        ASSERT_EQ(writers[k]->Write(&v, 4), DB_OK);
    }
    for (int k : {4, 0, 8, 2, 6, 1, 3, 5, 7})
        ASSERT_EQ(writers[k]->Release(), DB_OK);
    for (int round = 0; round < 2; ++round) {
        IReadStream* readers[kCount] = {};
        for (int k = 0; k < kCount; ++k) {
            uint32_t data = blocks[k] + (k % 2 ? 8 : 0);
            ASSERT_EQ(m_->OpenRead(data, 4, &readers[k]), DB_OK);
        }
        for (int k = kCount - 1; k >= 0; --k) {
            uint32_t v = 0;
            ASSERT_EQ(readers[k]->Read(&v, 4), DB_OK);
            EXPECT_EQ(v, 0xA0u + k);
            EXPECT_EQ(readers[k]->Read(&v, 1), DBE_END_OF_DATA);
        }
        for (int k : {1, 5, 0, 8, 3, 2, 7, 4, 6})
            ASSERT_EQ(readers[k]->Release(), DB_OK);
    }
    ASSERT_EQ(m_->Close(), DB_OK);
    Bytes f = Raw(u"w.db");
    for (int k = 1; k < kCount; k += 2)
        ExpectCrcBlock(f, blocks[k], {Bytes{uint8_t(0xA0 + k), 0, 0, 0}}, false);
}

// A window released after its manager (which callers must not do) only frees itself.
TEST_F(WindowsTest, WindowsReleasedAfterTheirManager) {
    IReadStream* r = nullptr;
    ASSERT_EQ(m_->OpenRead(0, 16, &r), DB_OK);
    IWriteStream* w = nullptr;
    ASSERT_EQ(m_->OpenWrite(16, 16, &w), DB_OK);
    uint32_t address = 0;
    IWriteStream* crc = nullptr;
    ASSERT_EQ(m_->CreateCRCStream(4, &address, &crc), DB_OK);
    ASSERT_EQ(crc->Write("abcd", 4), DB_OK);
    uint32_t appendAddress = 0;
    IWriteStream* append = nullptr;
    ASSERT_EQ(m_->CreateCRCStream(0, &appendAddress, &append), DB_OK);
    ASSERT_EQ(append->Write("xyz", 3), DB_OK);
    ASSERT_EQ(Release(m_), DB_OK);
    m_ = nullptr;
    EXPECT_EQ(r->Release(), DB_OK);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(crc->Release(), DB_OK);
    EXPECT_EQ(append->Release(), DB_OK);
    LeavesDamaged(u"w.db"); // the CRC block's header was never finished
}

// Integers and bytes at every kind of place: inside the data, past its end within the
// file's room, and past the file's size (it grows), in both byte orders; a read that runs
// past the end of the data fails as before.
TEST_F(WindowsTest, IntegersAndBytesEverywhere) {
    for (uint32_t flags : {STREAM_ORDER_NATIVE, STREAM_ORDER_SWAPPED}) {
        SCOPED_TRACE(flags);
        const std::u16string name = flags == STREAM_ORDER_NATIVE ? u"n.db" : u"s.db";
        IStreamManager* m = Make(name, flags);
        const bool big = BigEndianFor(flags);
        uint32_t a = 0;
        IWriteStream* w = nullptr;
        ASSERT_EQ(m->CreateStream(64, &a, &w), DB_OK);
        ASSERT_EQ(w->Release(), DB_OK);
        struct Place {
            uint32_t address;
            const char* what;
        } places[] = {{a + 4, "inside the data"},
                      {a + 70, "past the data, in the file's room"},
                      {a + 20000, "past the file's size"}};
        for (const Place& p : places) {
            SCOPED_TRACE(p.what);
            ASSERT_EQ(m->WriteU32(p.address, 0x11223344u), DB_OK);
            ASSERT_EQ(m->WriteU16(p.address + 4, 0x5566), DB_OK);
            ASSERT_EQ(m->WriteBytes(p.address + 6, 2, "\x77\x88"), DB_OK);
            uint32_t v32 = 0;
            uint16_t v16 = 0;
            uint8_t bytes[2] = {};
            ASSERT_EQ(m->ReadU32(p.address, &v32), DB_OK);
            ASSERT_EQ(m->ReadU16(p.address + 4, &v16), DB_OK);
            ASSERT_EQ(m->ReadBytes(p.address + 6, 2, bytes), DB_OK);
            EXPECT_EQ(v32, 0x11223344u);
            EXPECT_EQ(v16, 0x5566);
            EXPECT_EQ(bytes[1], 0x88);
            uint8_t raw[4];
            ASSERT_EQ(m->ReadBytes(p.address, 4, raw), DB_OK);
            EXPECT_EQ(raw[0], big ? 0x11 : 0x44);
        }
        // The data reaches a + 20008 now: a read that runs past it fails, one at its end too.
        uint32_t v = 0;
        EXPECT_EQ(m->ReadU32(a + 20006, &v), DBE_END_OF_DATA);
        EXPECT_EQ(m->ReadU32(a + 20008, &v), DBE_END_OF_DATA);
        uint16_t h = 0;
        EXPECT_EQ(m->ReadU16(a + 20006, &h), DB_OK);
        IReadStream* r = nullptr;
        ASSERT_EQ(m->OpenRead(a + 20000, DB_LENGTH_TO_END, &r), DB_OK);
        EXPECT_EQ(r->GetRemaining(), 8u);
        EXPECT_EQ(r->Release(), DB_OK);
        EXPECT_EQ(m->OpenRead(a + 20008, DB_LENGTH_TO_END, &r), DBE_END_OF_DATA);
        ASSERT_EQ(m->Close(), DB_OK);
        // Read back from a manager that opens the file for reading only (the trailer now lies
        // over what was written past the end of the data).
        IStreamManager* again = Make(name, flags);
        ASSERT_EQ(again->ReadU32(a + 4, &v), DB_OK);
        EXPECT_EQ(v, 0x11223344u);
        ASSERT_EQ(again->ReadU16(a + 8, &h), DB_OK);
        EXPECT_EQ(h, 0x5566);
        EXPECT_EQ(again->ReadU32(a + 64, &v), DB_OK);
        EXPECT_EQ(v, 0x4D4D4D4Du) << "the trailer's magic";
        ASSERT_EQ(Release(again), DB_OK);
        ASSERT_EQ(Release(m), DB_OK);
    }
}

} // namespace
} // namespace storage_test
