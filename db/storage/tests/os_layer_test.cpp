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
    void SetUp() override {
        ASSERT_EQ(CreateFileStorage(dir_.Path().u16string().c_str(), &storage_), DB_OK);
    }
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
    IDBStream* r1 = Open(u"s.db", 1, 1006); // empty again after the close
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
    while (qos::FindNext(h, &data) == 0)
        names.insert(data.name);
    EXPECT_EQ(qos::FindNext(h, &data), qos::kErrNoMoreFiles);
    EXPECT_EQ(qos::FindClose(h), 0u);
    // "*.*" matches every name, the folder's own entries included.
    EXPECT_EQ(names, (std::set<std::u16string>{u".", u"..", u"x.q", u"y.q", u"z.r"}));
    uint32_t t0 = qos::TickCount();
    EXPECT_LE(qos::TickCount() - t0, 1000u);
}

// A writable mapping takes its file's growth where the system allows it: the view keeps its
// address, the new bytes read as zeros, and what is written through the view reaches the
// file. A read mapping, or a system that maps anew (Windows), says so before anything grows.
TEST_F(OsLayerTest, GrowthUnderAWritableMapping) {
    std::u16string path = dir_.File(u"g.db");
    qos::Handle file;
    ASSERT_EQ(qos::OpenFile(path.c_str(), qos::Access::kReadWrite, &file), 0u);
    ASSERT_EQ(qos::Resize(file, 512), 0u);
    qos::Handle mapping;
    uint8_t* view;
    ASSERT_EQ(qos::Map(file, 3, 512, &mapping, &view), 0u);
    view[0] = 'a';
    bool inPlace = qos::CanExtend(mapping, 3 * 65536 + 512);
#ifdef _WIN32
    EXPECT_FALSE(inPlace);
#else
    EXPECT_TRUE(inPlace);
#endif
    if (inPlace) {
        ASSERT_EQ(qos::Resize(file, 3 * 65536 + 512), 0u);
        ASSERT_EQ(qos::Extend(mapping, 3 * 65536 + 512), 0u);
        uint64_t size = 0;
        ASSERT_EQ(qos::GetFileSize(file, &size), 0u);
        EXPECT_EQ(size, 3u * 65536 + 512);
        bool zeros = true;
        for (uint32_t i = 1; i < 3 * 65536 + 512; ++i)
            zeros = zeros && view[i] == 0;
        EXPECT_TRUE(zeros);
        EXPECT_EQ(view[0], 'a');
        view[3 * 65536 + 511] = 'z';
        {
            ScopedFault f(qos::Op::kMap, qos::kErrNotEnoughMemory);
            EXPECT_EQ(qos::Extend(mapping, 3 * 65536 + 512), qos::kErrNotEnoughMemory);
        }
    }
    qos::Unmap(mapping, view, 512);
    if (inPlace) {
        {
            ScopedFault f(qos::Op::kResize, qos::kErrDiskFull);
            EXPECT_EQ(qos::Resize(file, 1 << 20), qos::kErrDiskFull);
        }
        uint64_t size = 0;
        ASSERT_EQ(qos::GetFileSize(file, &size), 0u);
        EXPECT_EQ(size, 3u * 65536 + 512) << "a failed growth leaves the size";
    }
    qos::CloseFile(file);
    ASSERT_EQ(qos::OpenFile(path.c_str(), qos::Access::kRead, &file), 0u);
    ASSERT_EQ(qos::Map(file, 1, 512, &mapping, &view), 0u);
    EXPECT_FALSE(qos::CanExtend(mapping, 1024)) << "a read mapping never grows";
    EXPECT_EQ(view[0], 'a');
    qos::Unmap(mapping, view, 512);
    qos::CloseFile(file);
    if (inPlace) {
        Bytes bytes;
        ASSERT_TRUE(ReadFileBytes(path, &bytes));
        ASSERT_EQ(bytes.size(), 3u * 65536 + 512);
        EXPECT_EQ(bytes.back(), 'z');
    }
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

} // namespace
} // namespace storage_test
