// The operating-system layer as callers see it: share modes, deleting open files, searches,
// and injected failures reaching the caller as result codes.
#include <filesystem>
#include <fstream>
#include <set>

#include "support.h"

namespace storage_test {
namespace {

class OsLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateFileStorage(dir_.Path().u16string().c_str(), &storage_), DB_OK); }
  void TearDown() override { EXPECT_EQ(ReleaseStorage(storage_), DB_OK); }
  IDBStream* Open(const char16_t* name, int32_t mode, DBRESULT expected = DB_OK) {
    IDBStream* s = nullptr;
    EXPECT_EQ(storage_->OpenFile(name, mode, &s), expected) << "mode " << mode;
    return s;
  }

  TempDir dir_;
  IFileStorage* storage_ = nullptr;
};

TEST_F(OsLayerTest, ShareModes) {
  IDBStream* writer = Open(u"s.db", 3);
  ASSERT_NE(writer, nullptr);
  // A writer shares nothing.
  EXPECT_EQ(Open(u"s.db", 3, 32), nullptr);
  EXPECT_EQ(Open(u"s.db", 2, 32), nullptr);
  EXPECT_EQ(Open(u"s.db", 1, 32), nullptr);
  EXPECT_EQ(writer->Release(), DB_OK);

  // Readers share reading, and keep writers out.
  IDBStream* r1 = Open(u"s.db", 1, 1006);  // empty again after the close
  EXPECT_EQ(r1, nullptr);
  writer = Open(u"s.db", 2);
  void* w = nullptr;
  ASSERT_EQ(writer->QueryInterface(STREAM_WRITE, &w), DB_OK);
  ASSERT_EQ(static_cast<IWriteStream*>(w)->Write("abc", 3), DB_OK);
  EXPECT_EQ(writer->Release(), DB_OK);
  r1 = Open(u"s.db", 1);
  IDBStream* r2 = Open(u"s.db", 1);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(Open(u"s.db", 3, 32), nullptr);
  EXPECT_EQ(r1->Release(), DB_OK);
  EXPECT_EQ(Open(u"s.db", 3, 32), nullptr) << "one reader is still there";
  EXPECT_EQ(r2->Release(), DB_OK);
  writer = Open(u"s.db", 3);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->Release(), DB_OK);
  EXPECT_EQ(FileSize(dir_.File(u"s.db")), 3u);
}

TEST_F(OsLayerTest, DeletingAnOpenFileIsRefused) {
  for (int32_t mode : {3, 1}) {
    IDBStream* w = Open(u"d.db", 3);
    ASSERT_NE(w, nullptr);
    void* p = nullptr;
    ASSERT_EQ(w->QueryInterface(STREAM_WRITE, &p), DB_OK);
    ASSERT_EQ(static_cast<IWriteStream*>(p)->Write("abcd", 4), DB_OK);
    if (mode == 1) {
      EXPECT_EQ(w->Release(), DB_OK);
      w = Open(u"d.db", 1);
      ASSERT_NE(w, nullptr);
    }
    EXPECT_EQ(storage_->DeleteFile(u"d.db"), 32u) << "open in mode " << mode;
    EXPECT_TRUE(FileExists(dir_.File(u"d.db")));
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(storage_->DeleteFile(u"d.db"), DB_OK);
    EXPECT_FALSE(FileExists(dir_.File(u"d.db")));
  }
}

TEST_F(OsLayerTest, SearchDirectly) {
  std::filesystem::create_directory(dir_.Path() / "d");
  for (const char* n : {"x.q", "y.q", "z.r"}) {
    std::ofstream(dir_.Path() / "d" / n) << n;
  }
  std::u16string pattern = (dir_.Path() / "d" / "*.*").u16string();
  qos::FindData data;
  qos::Handle h;
  ASSERT_EQ(qos::FindFirst(pattern.c_str(), &data, &h), 0u);
  std::set<std::u16string> names{data.name};
  while (qos::FindNext(h, &data) == 0) names.insert(data.name);
  EXPECT_EQ(qos::FindNext(h, &data), qos::kErrNoMoreFiles);
  EXPECT_EQ(qos::FindClose(h), 0u);
  // "*.*" matches every name, the folder's own entries included.
  EXPECT_EQ(names, (std::set<std::u16string>{u".", u"..", u"x.q", u"y.q", u"z.r"}));
  uint32_t t0 = qos::TickCount();
  EXPECT_LE(qos::TickCount() - t0, 1000u);
}

// Every injected failure reaches the caller as its error number, with nothing left open.
TEST_F(OsLayerTest, InjectedFailuresBecomeResultCodes) {
  {
    ScopedFault f(qos::Op::kOpen, qos::kErrAccessDenied);
    EXPECT_EQ(Open(u"i.db", 3, 5), nullptr);
    EXPECT_EQ(storage_->Exists(u"i.db"), DBE_NOT_FOUND);
  }
  EXPECT_FALSE(FileExists(dir_.File(u"i.db")));
  {
    ScopedFault f(qos::Op::kResize, qos::kErrDiskFull);
    EXPECT_EQ(Open(u"i.db", 3, 112), nullptr) << "an empty file grows before it is mapped";
  }
  {
    ScopedFault f(qos::Op::kMap, 1455);
    EXPECT_EQ(Open(u"i.db", 3, 1455), nullptr);
  }
  IDBStream* s = Open(u"i.db", 3);
  ASSERT_NE(s, nullptr) << "nothing was left open by the failures";
  EXPECT_EQ(s->Release(), DB_OK);
  {
    ScopedFault f(qos::Op::kDelete, qos::kErrSharingViolation);
    EXPECT_EQ(storage_->DeleteFile(u"i.db"), 32u);
  }
  {
    ScopedFault f(qos::Op::kFindFirst, qos::kErrNoMoreFiles);
    EXPECT_EQ(storage_->FindFirst(u"*.db", nullptr, 0, nullptr, nullptr), DBE_NOT_FOUND);
  }
  {
    ScopedFault f(qos::Op::kFindNext, qos::kErrNotEnoughMemory);
    DBFindHandle h = nullptr;
    ASSERT_EQ(storage_->FindFirst(u"*.db", nullptr, 0, nullptr, &h), DB_OK);
    EXPECT_EQ(storage_->FindNext(h, nullptr, 0, nullptr), 8u);
    EXPECT_EQ(storage_->FindClose(h), DB_OK);
  }
  EXPECT_EQ(storage_->DeleteFile(u"i.db"), DB_OK);
}

}  // namespace
}  // namespace storage_test
