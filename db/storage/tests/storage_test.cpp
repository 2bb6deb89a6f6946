// The directory storage: base paths, joining and its checks, opening, existence, deletion
// and searches.
#include <filesystem>
#include <fstream>
#include <set>

#include "support.h"

namespace storage_test {
namespace {

namespace fs = std::filesystem;

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateFileStorage(dir_.Path().u16string().c_str(), &storage_), DB_OK);
    }
    void TearDown() override { EXPECT_EQ(ReleaseStorage(storage_), DB_OK); }
    void Touch(const std::u16string& name, const std::string& text = "x") {
        std::ofstream o(FsPath(dir_.File(name)), std::ios::binary);
        o << text;
    }

    TempDir dir_;
    IFileStorage* storage_ = nullptr;
};

std::u16string Sep() {
    return std::u16string(1, static_cast<char16_t>(fs::path::preferred_separator));
}

TEST(StorageFactory, BasePaths) {
    struct Case {
        const char16_t* path;
        std::u16string base;
    };
    const Case cases[] = {
        {nullptr, u""},
        {u"", u""},
        {u"C:\\data", u"C:\\data" + Sep()},
        {u"C:\\data\\", u"C:\\data\\"},
        {u"C:/data/", u"C:/data/"},
        {u"/tmp/x", u"/tmp/x" + Sep()},
    };
    for (const Case& c : cases) {
        IFileStorage* s = nullptr;
        ASSERT_EQ(CreateFileStorage(c.path, &s), DB_OK);
        EXPECT_EQ(std::u16string(s->GetPath()), c.base);
        EXPECT_EQ(ReleaseStorage(s), DB_OK);
    }
    EXPECT_EQ(CreateFileStorage(u"x", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(ReleaseStorage(nullptr), DB_OK);

    // A base path must leave room for a name in the 260-character working path.
    IFileStorage* s = nullptr;
    EXPECT_EQ(CreateFileStorage(std::u16string(258, u'a').c_str(), &s), 206u);
    EXPECT_EQ(CreateFileStorage(std::u16string(300, u'a').c_str(), &s), 206u);
    ASSERT_EQ(CreateFileStorage(std::u16string(257, u'a').c_str(), &s), DB_OK);
    EXPECT_EQ(std::u16string(s->GetPath()).size(), 258u);
    EXPECT_EQ(ReleaseStorage(s), DB_OK);
}

TEST_F(StorageTest, OpenModesAndParts) {
    IDBStream* out = reinterpret_cast<IDBStream*>(1);
    EXPECT_EQ(storage_->OpenFile(u"missing.db", 1, &out), 2u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(storage_->OpenFile(u"x.db", 5, &out), 87u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(storage_->OpenFile(u"x.db", 1, nullptr), DBE_INVALID_ARGUMENT);

    // Mode 3 gives the write part; the read part is one query away.
    ASSERT_EQ(storage_->OpenFile(u"x.db", 3, &out), DB_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetFlags(), STREAM_ORDER_NATIVE | STREAM_READ_IDS | STREAM_WRITE_IDS);
    IWriteStream* w =
        static_cast<IWriteStream*>(static_cast<IDirectAccessWriteStream*>(static_cast<void*>(out)));
    ASSERT_EQ(w->Write("data", 4), DB_OK);
    void* p = nullptr;
    ASSERT_EQ(out->QueryInterface(STREAM_READ, &p), DB_OK);
    EXPECT_EQ(static_cast<IReadStream*>(p)->GetRemaining(), 4u);
    EXPECT_EQ(out->Release(), DB_OK);

    // CreateFile keeps an existing file's contents; mode 1 gives the read part.
    ASSERT_EQ(storage_->CreateFile(u"x.db", &out), DB_OK);
    EXPECT_EQ(out->GetFlags(), STREAM_ORDER_NATIVE | STREAM_WRITE_IDS);
    EXPECT_EQ(out->Release(), DB_OK);
    ASSERT_EQ(storage_->OpenFile(u"x.db", 1, &out), DB_OK);
    IReadStream* r =
        static_cast<IReadStream*>(static_cast<IDirectAccessReadStream*>(static_cast<void*>(out)));
    EXPECT_EQ(r->GetRemaining(), 4u);
    EXPECT_EQ(out->QueryInterface(STREAM_WRITE, &p), DBE_ACCESS_DENIED);
    EXPECT_EQ(out->Release(), DB_OK);
}

TEST_F(StorageTest, ExistsAndDelete) {
    Touch(u"here.db");
    fs::create_directory(dir_.Path() / "sub");
    EXPECT_EQ(storage_->Exists(u"here.db"), DB_OK);
    EXPECT_EQ(storage_->Exists(u"gone.db"), DBE_NOT_FOUND);
    EXPECT_EQ(storage_->Exists(u"sub"), DBE_NOT_FOUND) << "a directory is not a file";
    EXPECT_EQ(storage_->DeleteFile(u"gone.db"), 2u);
    EXPECT_EQ(storage_->DeleteFile(u"nodir/gone.db"), 3u);
    EXPECT_EQ(storage_->DeleteFile(u"sub"), 5u);
    EXPECT_EQ(storage_->DeleteFile(u"here.db"), DB_OK);
    EXPECT_FALSE(FileExists(dir_.File(u"here.db")));
}

TEST_F(StorageTest, NotImplementedOperations) {
    IDBStorage* sub = nullptr;
    EXPECT_EQ(storage_->Reserved1(u"a"), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(storage_->Reserved2(u"a"), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(storage_->Reserved3(u"a", u"b"), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(storage_->OpenSubStorage(u"a", &sub), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(storage_->CreateSubStorage(u"a", &sub), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(storage_->Reserved4(u"a"), DBE_NOT_IMPLEMENTED);
}

TEST_F(StorageTest, SearchesWithWildcards) {
    Touch(u"a1.db");
    Touch(u"a2.db");
    Touch(u"b.txt");
    Touch(u"abcd");
    fs::create_directory(dir_.Path() / "sub.db");

    struct Case {
        const char16_t* pattern;
        std::set<std::u16string> names;
    };
    const Case cases[] = {
        {u"*.db", {u"a1.db", u"a2.db", u"sub.db"}},
        {u"a?.db", {u"a1.db", u"a2.db"}},
        {u"*.TXT", {u"b.txt"}},
        {u"abcd", {u"abcd"}},
        {u"*b*", {u"b.txt", u"abcd", u"sub.db", u"a1.db", u"a2.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << fs::path(c.pattern).string());
        std::set<std::u16string> found;
        char16_t name[64];
        int32_t kind = 0;
        DBFindHandle h = nullptr;
        DBRESULT r = storage_->FindFirst(c.pattern, name, 63, &kind, &h);
        ASSERT_EQ(r, DB_OK);
        ASSERT_NE(h, DB_INVALID_FIND_HANDLE);
        while (r == DB_OK) {
            found.insert(name);
            EXPECT_EQ(kind, std::u16string(name) == u"sub.db" ? DB_FIND_DIRECTORY : DB_FIND_FILE);
            r = storage_->FindNext(h, name, 63, &kind);
        }
        EXPECT_EQ(r, DBE_NOT_FOUND) << "after the last entry";
        EXPECT_EQ(storage_->FindNext(h, nullptr, 0, nullptr), DBE_NOT_FOUND);
        EXPECT_EQ(storage_->FindClose(h), DB_OK);
        EXPECT_EQ(found, c.names);
    }

    DBFindHandle h = nullptr;
    EXPECT_EQ(storage_->FindFirst(u"zz*", nullptr, 0, nullptr, &h), 2u);
    EXPECT_EQ(h, DB_INVALID_FIND_HANDLE);
    EXPECT_EQ(storage_->FindFirst(u"nodir/*", nullptr, 0, nullptr, &h), 3u);
    EXPECT_EQ(storage_->FindClose(DB_INVALID_FIND_HANDLE), DB_OK);
    EXPECT_EQ(storage_->FindFirst(nullptr, nullptr, 0, nullptr, &h), DBE_INVALID_ARGUMENT);
}

TEST_F(StorageTest, SearchNameBuffer) {
    Touch(u"abcd");
    char16_t name[8];
    for (char16_t& c : name)
        c = u'#';
    int32_t kind = 0;
    DBFindHandle h = nullptr;
    EXPECT_EQ(storage_->FindFirst(u"abcd", name, 3, &kind, &h), DBE_BUFFER_TOO_SMALL);
    EXPECT_NE(h, DB_INVALID_FIND_HANDLE) << "the search is handed out all the same";
    EXPECT_EQ(kind, 0) << "kind not set";
    EXPECT_EQ(storage_->FindClose(h), DB_OK);
    ASSERT_EQ(storage_->FindFirst(u"abcd", name, 4, &kind, &h), DB_OK);
    EXPECT_EQ(std::u16string(name, 5), std::u16string(u"abcd\0", 5));
    EXPECT_EQ(name[5], u'#');
    EXPECT_EQ(kind, DB_FIND_FILE);
    EXPECT_EQ(storage_->FindClose(h), DB_OK);
    ASSERT_EQ(storage_->FindFirst(u"abcd", nullptr, 0, nullptr, nullptr), DB_OK)
        << "all outs optional";
}

// A storage with a base keeps names inside its folder and inside its 260-character path.
TEST_F(StorageTest, NamesStayInsideTheFolder) {
    fs::create_directory(dir_.Path() / "inner");
    IFileStorage* inner = nullptr;
    ASSERT_EQ(CreateFileStorage((dir_.Path() / "inner").u16string().c_str(), &inner), DB_OK);
    Touch(u"outside.db");
    const char16_t* refused[] = {u"../outside.db",
                                 u"..\\outside.db",
                                 u"..",
                                 u"a/../../outside.db",
                                 u"a\\..",
                                 u"/etc/passwd",
                                 u"\\outside.db",
                                 u"C:outside.db",
                                 u"C:\\outside.db",
                                 u"x.db:stream",
                                 u"...",
                                 u".. ",
                                 u"a/.../outside.db",
                                 u"a\\. .\\x"};
    for (const char16_t* name : refused) {
        SCOPED_TRACE(testing::Message() << fs::path(name).string());
        IDBStream* out = nullptr;
        EXPECT_EQ(inner->OpenFile(name, 3, &out), DBE_INVALID_ARGUMENT);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(inner->CreateFile(name, &out), DBE_INVALID_ARGUMENT);
        EXPECT_EQ(inner->DeleteFile(name), DBE_INVALID_ARGUMENT);
        EXPECT_EQ(inner->Exists(name), DBE_INVALID_ARGUMENT);
        DBFindHandle h = nullptr;
        EXPECT_EQ(inner->FindFirst(name, nullptr, 0, nullptr, &h), DBE_INVALID_ARGUMENT);
        EXPECT_EQ(h, DB_INVALID_FIND_HANDLE);
    }
    EXPECT_TRUE(FileExists(dir_.File(u"outside.db")));
    // Dots that are not a ".." component are ordinary names.
    for (const char16_t* name : {u"a..b", u"./x.db", u"..x", u".x"}) {
        IDBStream* out = nullptr;
        EXPECT_EQ(inner->OpenFile(name, 3, &out), DB_OK) << fs::path(name).string();
        if (out) {
            EXPECT_EQ(out->Release(), DB_OK);
        }
    }
    // Null names and patterns.
    IDBStream* out = nullptr;
    EXPECT_EQ(inner->OpenFile(nullptr, 1, &out), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(inner->CreateFile(nullptr, &out), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(inner->DeleteFile(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(inner->Exists(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(ReleaseStorage(inner), DB_OK);

    // The storage without a base takes full paths as they are, ".." included.
    IFileStorage* plain = nullptr;
    ASSERT_EQ(CreateFileStorage(nullptr, &plain), DB_OK);
    std::u16string full = (dir_.Path() / "inner" / ".." / "outside.db").u16string();
    EXPECT_EQ(plain->Exists(full.c_str()), DB_OK);
    ASSERT_EQ(plain->OpenFile(full.c_str(), 1, &out), DB_OK);
    EXPECT_EQ(out->Release(), DB_OK);
    EXPECT_EQ(plain->OpenFile(nullptr, 1, &out), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(plain->Exists(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(ReleaseStorage(plain), DB_OK);
}

TEST(StoragePaths, JoinedPathsFitTheWorkingPath) {
    // Base "b/" (2 characters): names of up to 257 characters fit 260 with the terminator.
    IFileStorage* s = nullptr;
    ASSERT_EQ(CreateFileStorage(u"b", &s), DB_OK);
    std::u16string fits;
    while (fits.size() < 257)
        fits += u"c/";
    fits.resize(257);
    EXPECT_EQ(s->Exists(fits.c_str()), DBE_NOT_FOUND) << "joined and looked up";
    std::u16string longer = fits + u"d";
    EXPECT_EQ(s->Exists(longer.c_str()), 206u);
    IDBStream* out = nullptr;
    EXPECT_EQ(s->OpenFile(longer.c_str(), 3, &out), 206u);
    EXPECT_EQ(s->DeleteFile(longer.c_str()), 206u);
    EXPECT_EQ(s->FindFirst(longer.c_str(), nullptr, 0, nullptr, nullptr), 206u);
    EXPECT_EQ(ReleaseStorage(s), DB_OK);
}

} // namespace
} // namespace storage_test
