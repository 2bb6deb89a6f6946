#include "dbtest/bytes.h"

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace dbtest {

bool HostIsLittleEndian() {
    const uint32_t probe = 1;
    uint8_t first = 0;
    memcpy(&first, &probe, 1);
    return first == 1;
}

uint16_t Get16(const Bytes& b, uint32_t offset, bool big) {
    if (static_cast<size_t>(offset) + 2 > b.size()) {
        ADD_FAILURE() << "16-bit read at " << offset << " past " << b.size();
        return 0;
    }
    return big ? static_cast<uint16_t>(b[offset] << 8 | b[offset + 1])
               : static_cast<uint16_t>(b[offset] | b[offset + 1] << 8);
}

uint32_t Get32(const Bytes& b, uint32_t offset, bool big) {
    if (static_cast<size_t>(offset) + 4 > b.size()) {
        ADD_FAILURE() << "32-bit read at " << offset << " past " << b.size();
        return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | b[offset + (big ? i : 3 - i)];
    return v;
}

void Put16(Bytes* b, uint32_t offset, uint16_t v, bool big) {
    if (static_cast<size_t>(offset) + 2 > b->size())
        b->resize(static_cast<size_t>(offset) + 2);
    (*b)[offset + (big ? 1 : 0)] = static_cast<uint8_t>(v);
    (*b)[offset + (big ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes* b, uint32_t offset, uint32_t v, bool big) {
    if (static_cast<size_t>(offset) + 4 > b->size())
        b->resize(static_cast<size_t>(offset) + 4);
    for (int i = 0; i < 4; ++i)
        (*b)[offset + (big ? 3 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Append32(Bytes* b, uint32_t v, bool big) {
    Put32(b, static_cast<uint32_t>(b->size()), v, big);
}

bool IsBigEndianFile(const Bytes& file) {
    return file.size() >= 2 && file[0] == 0x51 && file[1] == 0x4E;
}

uint32_t ReferenceCrc(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

bool ReadFile(const fs::path& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

Bytes ReadFile(const fs::path& path) {
    Bytes b;
    ReadFile(path, &b);
    return b;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path.string();
}

uint64_t FileSize(const fs::path& path) {
    std::error_code ec;
    uint64_t n = fs::file_size(path, ec);
    return ec ? UINT64_MAX : n;
}

TempFolder::TempFolder(const char* prefix) {
    static std::atomic<uint32_t> counter{0};
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = base / (std::string(prefix) + "-" + std::to_string(random()) + "-" +
                             std::to_string(stamp % 1000000) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    ADD_FAILURE() << "cannot create a temporary folder";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

std::u16string TempFolder::File(const std::u16string& name) const {
    return (path_ / fs::path(name)).u16string();
}

std::u16string TempFolder::WithSeparator() const {
    std::u16string s = path_.u16string();
    s.push_back(static_cast<char16_t>(fs::path::preferred_separator));
    return s;
}

} // namespace dbtest
