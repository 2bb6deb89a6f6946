#include "support.h"

#include <string.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace storage_test {

fs::path FsPath(const std::u16string& path) {
    return fs::path(path);
}

bool ReadFileBytes(const std::u16string& path, Bytes* out) {
    return dbtest::ReadFile(FsPath(path), out);
}

void WriteFileBytes(const std::u16string& path, const Bytes& bytes) {
    dbtest::WriteFile(FsPath(path), bytes);
}

uint64_t FileSize(const std::u16string& path) {
    return dbtest::FileSize(FsPath(path));
}

bool FileExists(const std::u16string& path) {
    std::error_code ec;
    return fs::exists(FsPath(path), ec);
}

bool HostIsLittleEndian() {
    return dbtest::HostIsLittleEndian();
}

bool BigEndianFor(uint32_t flags) {
    bool swapped = (flags & STREAM_ORDER_SWAPPED) != 0;
    return HostIsLittleEndian() ? swapped : !swapped;
}

void PutU32(Bytes* b, size_t at, uint32_t v, bool bigEndian) {
    dbtest::Put32(b, static_cast<uint32_t>(at), v, bigEndian);
}

uint32_t GetU32(const Bytes& b, size_t at, bool bigEndian) {
    return dbtest::Get32(b, static_cast<uint32_t>(at), bigEndian);
}

void AppendU32(Bytes* b, uint32_t v, bool bigEndian) {
    dbtest::Append32(b, v, bigEndian);
}

Bytes MakeDatabaseFile(uint32_t dataSize, const std::vector<FreeBlockEntry>& entries,
                       bool bigEndian) {
    Bytes b(dataSize);
    for (uint32_t i = 0; i < dataSize; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    b.push_back('M');
    b.push_back('M');
    b.push_back('M');
    b.push_back('M');
    AppendU32(&b, static_cast<uint32_t>(entries.size()), bigEndian);
    for (const FreeBlockEntry& e : entries) {
        AppendU32(&b, e.offset, bigEndian);
        AppendU32(&b, e.size, bigEndian);
    }
    AppendU32(&b, dataSize, bigEndian);
    return b;
}

void ExpectCrcBlock(const Bytes& file, uint32_t address, const Bytes& data, bool bigEndian) {
    ASSERT_LE(uint64_t(address) + 8 + data.size(), file.size()) << "CRC block past the file";
    EXPECT_EQ(GetU32(file, address, bigEndian), data.size()) << "CRC block length at " << address;
    EXPECT_EQ(GetU32(file, address + 4, bigEndian), BitwiseBlockCrc(data.data(), data.size()))
        << "CRC block crc at " << address;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + address + 8))
        << "CRC block data at " << address;
}

void ManagerTest::SetUp() {
    ASSERT_EQ(CreateFileStorage(dir_.Path().u16string().c_str(), &storage_), DB_OK);
}

void ManagerTest::TearDown() {
    for (IStreamManager* m : live_)
        EXPECT_EQ(ReleaseStreamManager(m), DB_OK);
    live_.clear();
    EXPECT_EQ(ReleaseStorage(storage_), DB_OK);
    for (const Used& u : used_) {
        if (!u.check || !FileExists(dir_.File(u.name)))
            continue;
        TrailerInfo t = Trailer(u.name, u.flags);
        EXPECT_TRUE(t.ok) << "file " << FsPath(u.name).string() << ": " << t.error;
    }
}

IStreamManager* ManagerTest::Make(const std::u16string& name, uint32_t flags) {
    IStreamManager* m = nullptr;
    EXPECT_EQ(CreateStreamManager(storage_, name.c_str(), &m), DB_OK);
    if (!m)
        return nullptr;
    EXPECT_EQ(m->SetFlags(flags), DB_OK);
    live_.push_back(m);
    bool known = false;
    for (Used& u : used_) {
        if (u.name == name) {
            u.flags = flags;
            known = true;
        }
    }
    if (!known)
        used_.push_back(Used{name, flags, true});
    return m;
}

DBRESULT ManagerTest::Release(IStreamManager* m) {
    live_.erase(std::remove(live_.begin(), live_.end(), m), live_.end());
    return ReleaseStreamManager(m);
}

Bytes ManagerTest::Raw(const std::u16string& name) {
    Bytes b;
    EXPECT_TRUE(ReadFileBytes(dir_.File(name), &b)) << FsPath(name).string();
    return b;
}

TrailerInfo ManagerTest::Trailer(const std::u16string& name, uint32_t flags) {
    return CheckTrailer(Raw(name), BigEndianFor(flags));
}

void ManagerTest::Prepare(const std::u16string& name, const Bytes& bytes) {
    WriteFileBytes(dir_.File(name), bytes);
}

void ManagerTest::LeavesDamaged(const std::u16string& name) {
    for (Used& u : used_)
        if (u.name == name)
            u.check = false;
}

ScopedFault::ScopedFault(qos::Op op, uint32_t error, int skip, int times)
    : op_(op), error_(error), skip_(skip), times_(times) {
    qos::SetFaultHook(&ScopedFault::Hook, this);
}

ScopedFault::~ScopedFault() {
    qos::SetFaultHook(nullptr, nullptr);
}

uint32_t ScopedFault::Hook(qos::Op op, void* context) {
    ScopedFault* f = static_cast<ScopedFault*>(context);
    if (op != f->op_)
        return 0;
    int call = f->calls_++;
    if (call < f->skip_)
        return 0;
    if (f->times_ && f->failures_ >= f->times_)
        return 0;
    ++f->failures_;
    return f->error_;
}

ScopedCallCounter::ScopedCallCounter() {
    qos::SetFaultHook(&ScopedCallCounter::Hook, this);
}

ScopedCallCounter::~ScopedCallCounter() {
    qos::SetFaultHook(nullptr, nullptr);
}

uint32_t ScopedCallCounter::Hook(qos::Op op, void* context) {
    ++static_cast<ScopedCallCounter*>(context)->calls_[static_cast<int>(op)];
    return 0;
}

} // namespace storage_test
