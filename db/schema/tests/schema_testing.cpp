#include "schema_testing.h"
#include "schema_internal.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Raw integers
// ---------------------------------------------------------------------------------------

uint16_t Get16(const Bytes& b, uint32_t offset, bool swapped) {
  uint16_t v = 0;
  if (static_cast<size_t>(offset) + 2 > b.size()) {
    ADD_FAILURE() << "16-bit read at " << offset << " past " << b.size();
    return 0;
  }
  memcpy(&v, b.data() + offset, 2);
  return swapped ? SwapBytes16(v) : v;
}

uint32_t Get32(const Bytes& b, uint32_t offset, bool swapped) {
  uint32_t v = 0;
  if (static_cast<size_t>(offset) + 4 > b.size()) {
    ADD_FAILURE() << "32-bit read at " << offset << " past " << b.size();
    return 0;
  }
  memcpy(&v, b.data() + offset, 4);
  return swapped ? SwapBytes32(v) : v;
}

void Put16(Bytes* b, uint32_t offset, uint16_t v, bool swapped) {
  if (static_cast<size_t>(offset) + 2 > b->size()) b->resize(offset + 2);
  if (swapped) v = SwapBytes16(v);
  memcpy(b->data() + offset, &v, 2);
}

void Put32(Bytes* b, uint32_t offset, uint32_t v, bool swapped) {
  if (static_cast<size_t>(offset) + 4 > b->size()) b->resize(offset + 4);
  if (swapped) v = SwapBytes32(v);
  memcpy(b->data() + offset, &v, 4);
}

// ---------------------------------------------------------------------------------------
// Byte-order conversion
// ---------------------------------------------------------------------------------------

namespace {

struct Swapper {
  const Bytes& in;
  Bytes out;
  explicit Swapper(const Bytes& file) : in(file), out(file) {}
  void S16(uint32_t at) { Put16(&out, at, Get16(in, at), true); }
  void S32(uint32_t at) { Put32(&out, at, Get32(in, at), true); }
  void ValueBlock(uint16_t type, uint32_t word) {
    if (word == 0) return;
    if (type == VALUE_STRING) {
      S16(word);
    } else if (type == VALUE_WSTRING) {
      const uint16_t n = Get16(in, word);
      for (uint32_t i = 0; i <= n; ++i) S16(word + 2 * i);
    } else if (type == VALUE_BLOB) {
      S32(word);
      S32(word + 4);
    }
  }
};

}  // namespace

Bytes SwapDatabaseFile(const Bytes& file) {
  Swapper s(file);
  s.S16(0);
  s.S16(2);
  for (uint32_t at = 84; at < 100; at += 4) s.S32(at);
  int guard = 0;
  for (uint32_t a = Get32(file, 92); a != 0 && ++guard < 10000; a = Get32(file, a)) {
    s.ValueBlock(Get16(file, a + 38), Get32(file, a + 40));
    s.S32(a);
    s.S16(a + 38);
    s.S32(a + 40);
  }
  for (uint32_t t = Get32(file, 96); t != 0 && ++guard < 10000; t = Get32(file, t)) {
    s.S32(t);
    for (uint32_t at = t + 36; at <= t + 60; at += 4) s.S32(at);
    for (uint32_t f = Get32(file, t + 60); f != 0 && ++guard < 10000; f = Get32(file, f)) {
      s.ValueBlock(Get16(file, f + 36), Get32(file, f + 44));
      s.S32(f);
      s.S16(f + 36);
      s.S16(f + 38);
      s.S32(f + 40);
      s.S32(f + 44);
    }
  }
  const uint32_t size = static_cast<uint32_t>(file.size());
  const uint32_t t = Get32(file, size - 4);
  const uint32_t n = Get32(file, t + 4);
  s.S32(t + 4);
  for (uint32_t i = 0; i < 2 * n; ++i) s.S32(t + 8 + 4 * i);
  s.S32(size - 4);
  return s.out;
}

Trailer ParseTrailer(const Bytes& file, bool swapped) {
  Trailer trailer;
  if (file.size() < 12) return trailer;
  const uint32_t size = static_cast<uint32_t>(file.size());
  trailer.end = Get32(file, size - 4, swapped);
  if (trailer.end > size - 12 || Get32(file, trailer.end) != 0x4D4D4D4Du) return trailer;
  const uint32_t n = Get32(file, trailer.end + 4, swapped);
  if (static_cast<uint64_t>(trailer.end) + 12 + 8ull * n != size) return trailer;
  for (uint32_t i = 0; i < n; ++i) {
    trailer.entries.push_back({Get32(file, trailer.end + 8 + 8 * i, swapped),
                               Get32(file, trailer.end + 12 + 8 * i, swapped)});
  }
  trailer.valid = true;
  return trailer;
}

// ---------------------------------------------------------------------------------------
// Fault injection
// ---------------------------------------------------------------------------------------

namespace {

bool Touches(uint32_t position, uint32_t n, uint32_t from, uint32_t to) {
  const uint64_t end = static_cast<uint64_t>(position) + (n ? n : 1);
  return from < to && position < to && end > from;
}

// A file stream whose reads and writes pass through the fault plan.
class FaultyFile {
 public:
  FaultyFile(IDBStream* real, FaultPlan* plan) : real_(real), plan_(plan) {
    void* p = nullptr;
    if (real->QueryInterface(STREAM_DIRECT_READ, &p) == DB_OK) {
      realRead_ = static_cast<IDirectAccessReadStream*>(p);
    }
    if (real->QueryInterface(STREAM_DIRECT_WRITE, &p) == DB_OK) {
      realWrite_ = static_cast<IDirectAccessWriteStream*>(p);
    }
    read_.owner = this;
    write_.owner = this;
  }
  IDBStream* ReadPart() { return &read_; }
  IDBStream* WritePart() { return &write_; }

 private:
  DBRESULT QueryInterface(uint32_t ids, void** out) {
    void* p = nullptr;
    DBRESULT r = real_->QueryInterface(ids, &p);
    if (r) {
      if (out) *out = nullptr;
      return r;
    }
    if (ids & STREAM_READ_IDS) {
      *out = static_cast<IDirectAccessReadStream*>(&read_);
    } else {
      *out = static_cast<IDirectAccessWriteStream*>(&write_);
    }
    return DB_OK;
  }
  DBRESULT Release() {
    DBRESULT r = real_->Release();
    delete this;
    return r;
  }

  struct ReadSide : IDirectAccessReadStream {
    FaultyFile* owner = nullptr;
    IDirectAccessReadStream* real() { return owner->realRead_; }
    FaultPlan* plan() { return owner->plan_; }
    DBRESULT QueryInterface(uint32_t ids, void** out) override {
      return owner->QueryInterface(ids, out);
    }
    DBRESULT Release() override { return owner->Release(); }
    uint32_t GetFlags() override { return owner->real_->GetFlags(); }
    DBRESULT SetFlags(uint32_t flags) override { return owner->real_->SetFlags(flags); }
    uint32_t GetRemaining() override { return real()->GetRemaining(); }
    DBRESULT Read(void* buffer, uint32_t n) override {
      if (plan()->ReadHits(real()->GetPosition(), n)) return plan()->readError;
      return real()->Read(buffer, n);
    }
    int32_t GetByte() override {
      if (plan()->ReadHits(real()->GetPosition(), 1)) return -1;
      return real()->GetByte();
    }
    uint32_t GetPosition() override { return real()->GetPosition(); }
    DBRESULT Seek(uint32_t n, uint32_t origin) override { return real()->Seek(n, origin); }
    DBRESULT GetPointer(const uint8_t** out, uint32_t n) override {
      if (plan()->ReadHits(real()->GetPosition(), n)) return plan()->readError;
      return real()->GetPointer(out, n);
    }
    DBRESULT ReleasePointer(uint32_t a, uint32_t b) override {
      return real()->ReleasePointer(a, b);
    }
  };

  struct WriteSide : IDirectAccessWriteStream {
    FaultyFile* owner = nullptr;
    IDirectAccessWriteStream* real() { return owner->realWrite_; }
    FaultPlan* plan() { return owner->plan_; }
    DBRESULT QueryInterface(uint32_t ids, void** out) override {
      return owner->QueryInterface(ids, out);
    }
    DBRESULT Release() override { return owner->Release(); }
    uint32_t GetFlags() override { return owner->real_->GetFlags(); }
    DBRESULT SetFlags(uint32_t flags) override { return owner->real_->SetFlags(flags); }
    DBRESULT Write(const void* buffer, uint32_t n) override {
      if (plan()->WriteHits(real()->GetPosition(), n)) return plan()->writeError;
      return real()->Write(buffer, n);
    }
    DBRESULT PutByte(int32_t value) override {
      if (plan()->WriteHits(real()->GetPosition(), 1)) return plan()->writeError;
      return real()->PutByte(value);
    }
    uint32_t GetPosition() override { return real()->GetPosition(); }
    DBRESULT Seek(uint32_t n, uint32_t origin) override { return real()->Seek(n, origin); }
    DBRESULT GetPointer(uint8_t** out, uint32_t n) override {
      if (plan()->WriteHits(real()->GetPosition(), n)) return plan()->writeError;
      return real()->GetPointer(out, n);
    }
    DBRESULT Flush(const void* base, uint32_t bytes) override {
      return real()->Flush(base, bytes);
    }
  };

  IDBStream* real_;
  FaultPlan* plan_;
  IDirectAccessReadStream* realRead_ = nullptr;
  IDirectAccessWriteStream* realWrite_ = nullptr;
  ReadSide read_;
  WriteSide write_;
};

}  // namespace

bool FaultPlan::WriteHits(uint32_t position, uint32_t n) const {
  return Touches(position, n, writeFrom, writeTo);
}

bool FaultPlan::ReadHits(uint32_t position, uint32_t n) {
  if (readFailures == 0 || !Touches(position, n, readFrom, readTo)) return false;
  if (readFailures > 0) --readFailures;
  return true;
}

DBRESULT FaultyStorage::CreateFile(const char16_t* name, IDBStream** out) {
  return OpenFile(name, DB_OPEN_WRITE, out);
}

DBRESULT FaultyStorage::OpenFile(const char16_t* name, int32_t mode, IDBStream** out) {
  if (!out) return DBE_INVALID_ARGUMENT;
  IDBStream* real = nullptr;
  DBRESULT r = inner_->OpenFile(name, mode, &real);
  *out = nullptr;
  if (r) return r;
  FaultyFile* file = new FaultyFile(real, plan_);
  *out = (mode & DB_OPEN_WRITE) ? file->WritePart() : file->ReadPart();
  return DB_OK;
}

DBRESULT FaultyStorage::DeleteFile(const char16_t* name) {
  if (plan_->deleteResult) return plan_->deleteResult;
  return inner_->DeleteFile(name);
}

// ---------------------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------------------

void SchemaTest::SetUp() {
  static std::atomic<uint32_t> counter{0};
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  dir_ = fs::temp_directory_path() /
         ("pq-schema-" + std::to_string(random()) + "-" + std::to_string(stamp % 1000000) +
          "-" + std::to_string(counter++));
  fs::create_directories(dir_);
  const std::u16string path = dir_.u16string();
  ASSERT_EQ(CreateFileStorage(path.c_str(), &storage_), DB_OK);
  faulty_.SetInner(storage_);
}

void SchemaTest::TearDown() {
  for (IStreamManager* m : managers_) ReleaseStreamManager(m);
  managers_.clear();
  ReleaseStorage(storage_);
  storage_ = nullptr;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

fs::path SchemaTest::PathOf(const char16_t* name) const { return dir_ / std::u16string(name); }

Bytes SchemaTest::ReadBytes(const char16_t* name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SchemaTest::WriteBytes(const char16_t* name, const Bytes& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool SchemaTest::FileExists(const char16_t* name) const { return fs::exists(PathOf(name)); }

IStreamManager* SchemaTest::OpenManager(const char16_t* name, IDBStorage* storage) {
  IStreamManager* manager = nullptr;
  EXPECT_EQ(CreateStreamManager(storage ? storage : storage_, name, &manager), DB_OK);
  if (manager) managers_.push_back(manager);
  return manager;
}

DBRESULT SchemaTest::CloseManager(IStreamManager* manager) {
  auto it = std::find(managers_.begin(), managers_.end(), manager);
  if (it != managers_.end()) managers_.erase(it);
  return ReleaseStreamManager(manager);
}

IDataBaseConstructor* SchemaTest::MakeRouteSchema() {
  IDataBaseConstructor* db = nullptr;
  EXPECT_EQ(CreateDataBaseDescriptor(u"", nullptr, &db), DB_OK);
  if (!db) return nullptr;
  ITableConstructor* table = nullptr;
  EXPECT_EQ(db->AddTable(u"route", &table), DB_OK);
  EXPECT_EQ(table->AddField(u"name", VALUE_WSTRING, nullptr), DB_OK);
  EXPECT_EQ(table->AddField(u"time", VALUE_INT32, nullptr), DB_OK);
  EXPECT_EQ(table->AddField(u"lat", VALUE_BLOB, nullptr), DB_OK);
  EXPECT_EQ(table->AddField(u"lon", VALUE_BLOB, nullptr), DB_OK);
  EXPECT_EQ(table->AddField(u"alt", VALUE_INT32, nullptr), DB_OK);
  return db;
}

DBRESULT SchemaTest::CreateRouteFile(const char16_t* name, IDBStorage* storage) {
  IDataBaseConstructor* db = MakeRouteSchema();
  if (!db) return DBE_OUT_OF_MEMORY;
  DBRESULT r = db->CreateDataBaseFile(storage ? storage : storage_, name, 1);
  db->Release();
  return r;
}

IStreamManager* SchemaTest::OpenDataBase(const char16_t* name, CDataBaseDescriptor* descriptor,
                                         IDBStorage* storage) {
  IStreamManager* manager = OpenManager(name, storage);
  if (!manager) return nullptr;
  EXPECT_EQ(descriptor->LoadDataBaseHeader(manager, 0), DB_OK);
  return manager;
}
