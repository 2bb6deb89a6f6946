#include "support.h"

#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace storage_test {

TempDir::TempDir() {
  std::random_device rd;
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / ("pq-storage-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::u16string TempDir::File(const std::u16string& name) const {
  return (path_ / fs::path(name)).u16string();
}

std::u16string TempDir::WithSeparator() const {
  std::u16string s = path_.u16string();
  s.push_back(static_cast<char16_t>(fs::path::preferred_separator));
  return s;
}

fs::path FsPath(const std::u16string& path) { return fs::path(path); }

bool ReadFileBytes(const std::u16string& path, Bytes* out) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void WriteFileBytes(const std::u16string& path, const Bytes& bytes) {
  std::ofstream o(FsPath(path), std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(o.good());
}

uint64_t FileSize(const std::u16string& path) {
  std::error_code ec;
  uint64_t n = fs::file_size(FsPath(path), ec);
  return ec ? UINT64_MAX : n;
}

bool FileExists(const std::u16string& path) {
  std::error_code ec;
  return fs::exists(FsPath(path), ec);
}

bool HostIsLittleEndian() {
  const uint32_t probe = 1;
  uint8_t first;
  memcpy(&first, &probe, 1);
  return first == 1;
}

bool BigEndianFor(uint32_t flags) {
  bool swapped = (flags & STREAM_ORDER_SWAPPED) != 0;
  return HostIsLittleEndian() ? swapped : !swapped;
}

void PutU32(Bytes* b, size_t at, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    (*b)[at + i] = static_cast<uint8_t>(v >> shift);
  }
}

uint32_t GetU32(const Bytes& b, size_t at, bool bigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    v |= static_cast<uint32_t>(b[at + i]) << shift;
  }
  return v;
}

void AppendU32(Bytes* b, uint32_t v, bool bigEndian) {
  b->resize(b->size() + 4);
  PutU32(b, b->size() - 4, v, bigEndian);
}

Bytes MakeDatabaseFile(uint32_t dataSize, const std::vector<FreeBlockEntry>& entries,
                       bool bigEndian) {
  Bytes b(dataSize);
  for (uint32_t i = 0; i < dataSize; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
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

TrailerInfo CheckTrailer(const Bytes& file, bool bigEndian) {
  TrailerInfo info;
  uint64_t size = file.size();
  if (size < 12) {
    info.error = "file shorter than a trailer";
    return info;
  }
  uint32_t t = GetU32(file, size - 4, bigEndian);
  if (t > size - 12) {
    info.error = "trailer offset " + std::to_string(t) + " beyond the file";
    return info;
  }
  if (memcmp(file.data() + t, "MMMM", 4) != 0) {
    info.error = "no MMMM at " + std::to_string(t);
    return info;
  }
  uint32_t n = GetU32(file, t + 4, bigEndian);
  if (static_cast<uint64_t>(t) + 12 + 8ull * n != size) {
    info.error = "size " + std::to_string(size) + " is not T + 12 + 8n with n " + std::to_string(n);
    return info;
  }
  for (uint32_t i = 0; i < n; ++i) {
    FreeBlockEntry e{GetU32(file, t + 8 + 8 * i, bigEndian), GetU32(file, t + 12 + 8 * i, bigEndian)};
    if (e.size == 0 || e.offset % 4 || e.size % 4 || uint64_t(e.offset) + e.size > t) {
      info.error = "bad entry {" + std::to_string(e.offset) + ", " + std::to_string(e.size) + "}";
      return info;
    }
    for (const FreeBlockEntry& o : info.entries) {
      if (e.offset < uint64_t(o.offset) + o.size && o.offset < uint64_t(e.offset) + e.size) {
        info.error = "overlapping entries";
        return info;
      }
    }
    info.entries.push_back(e);
  }
  info.end = t;
  info.ok = true;
  return info;
}

uint32_t BitwiseBlockCrc(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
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
  for (IStreamManager* m : live_) EXPECT_EQ(ReleaseStreamManager(m), DB_OK);
  live_.clear();
  EXPECT_EQ(ReleaseStorage(storage_), DB_OK);
  for (const Used& u : used_) {
    if (!u.check || !FileExists(dir_.File(u.name))) continue;
    TrailerInfo t = Trailer(u.name, u.flags);
    EXPECT_TRUE(t.ok) << "file " << FsPath(u.name).string() << ": " << t.error;
  }
}

IStreamManager* ManagerTest::Make(const std::u16string& name, uint32_t flags) {
  IStreamManager* m = nullptr;
  EXPECT_EQ(CreateStreamManager(storage_, name.c_str(), &m), DB_OK);
  if (!m) return nullptr;
  EXPECT_EQ(m->SetFlags(flags), DB_OK);
  live_.push_back(m);
  bool known = false;
  for (Used& u : used_) {
    if (u.name == name) {
      u.flags = flags;
      known = true;
    }
  }
  if (!known) used_.push_back(Used{name, flags, true});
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
    if (u.name == name) u.check = false;
}

ScopedFault::ScopedFault(qos::Op op, uint32_t error, int skip, int times)
    : op_(op), error_(error), skip_(skip), times_(times) {
  qos::SetFaultHook(&ScopedFault::Hook, this);
}

ScopedFault::~ScopedFault() { qos::SetFaultHook(nullptr, nullptr); }

uint32_t ScopedFault::Hook(qos::Op op, void* context) {
  ScopedFault* f = static_cast<ScopedFault*>(context);
  if (op != f->op_) return 0;
  int call = f->calls_++;
  if (call < f->skip_) return 0;
  if (f->times_ && f->failures_ >= f->times_) return 0;
  ++f->failures_;
  return f->error_;
}

ScopedCallCounter::ScopedCallCounter() { qos::SetFaultHook(&ScopedCallCounter::Hook, this); }

ScopedCallCounter::~ScopedCallCounter() { qos::SetFaultHook(nullptr, nullptr); }

uint32_t ScopedCallCounter::Hook(qos::Op op, void* context) {
  ++static_cast<ScopedCallCounter*>(context)->calls_[static_cast<int>(op)];
  return 0;
}

}  // namespace storage_test
