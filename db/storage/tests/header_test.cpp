// The public header stands on its own, also after <windows.h>, whose CreateFile and
// DeleteFile macros rename those members consistently in a translation unit.
#ifdef _WIN32
#include <windows.h>
#endif
#include "quarnel/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

TEST(PublicHeader, UsableAfterThePlatformHeader) {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / ("pq-storage-header-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(dir));
    IFileStorage* storage = nullptr;
    ASSERT_EQ(CreateFileStorage(dir.u16string().c_str(), &storage), DB_OK);
    IDBStream* s = nullptr;
    ASSERT_EQ(storage->CreateFile(u"h.db", &s), DB_OK);
    EXPECT_EQ(s->Release(), DB_OK);
    EXPECT_EQ(storage->Exists(u"h.db"), DB_OK);
    IStreamManager* m = nullptr;
    ASSERT_EQ(CreateStreamManager(storage, u"h.db", &m), DB_OK);
    uint32_t address = 1;
    IWriteStream* w = nullptr;
    ASSERT_EQ(m->CreateStream(4, &address, &w), DB_OK);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(w->Release(), DB_OK);
    EXPECT_EQ(m->DeleteFile(), DB_OK);
    EXPECT_EQ(ReleaseStreamManager(m), DB_OK);
    EXPECT_EQ(storage->Exists(u"h.db"), DBE_NOT_FOUND);
    EXPECT_EQ(storage->DeleteFile(u"h.db"), 2u);
    EXPECT_EQ(ReleaseStorage(storage), DB_OK);
    fs::remove_all(dir);
}

static_assert(DBE_LIMIT_EXCEEDED == 0x80008012u && DB_TRUNCATE_HERE == 0x80008000u, "codes");
static_assert((STREAM_READ_IDS | STREAM_WRITE_IDS) == 0x3330u, "ids");

} // namespace
