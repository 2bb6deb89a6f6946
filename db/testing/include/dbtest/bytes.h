// Raw bytes of database files for tests: integers in either byte order, files on disk, the
// reference CRC, and temporary folders.
#ifndef DBTEST_BYTES_H
#define DBTEST_BYTES_H

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dbtest {

using Bytes = std::vector<uint8_t>;

// True when this machine stores integers least significant byte first.
bool HostIsLittleEndian();

// Integers in a buffer, most significant byte first when big. A read past the end is a test
// failure and gives 0; a write past the end grows the buffer.
uint16_t Get16(const Bytes& b, uint32_t offset, bool big);
uint32_t Get32(const Bytes& b, uint32_t offset, bool big);
void Put16(Bytes* b, uint32_t offset, uint16_t v, bool big);
void Put32(Bytes* b, uint32_t offset, uint32_t v, bool big);
void Append32(Bytes* b, uint32_t v, bool big);

// True when the database header's magic says the file was written most significant byte
// first ("QN"; "NQ" is the other order).
bool IsBigEndianFile(const Bytes& file);

// The CRC that the library stores for data, computed bit by bit: the reflected CRC-32 of
// 0xEDB88320 from 0xFFFFFFFF, with no final inversion.
uint32_t ReferenceCrc(const void* data, size_t n);

// Whole files; a file that cannot be read gives an empty buffer (false from the second form).
Bytes ReadFile(const std::filesystem::path& path);
bool ReadFile(const std::filesystem::path& path, Bytes* out);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// The size on disk; UINT64_MAX when there is no such file.
uint64_t FileSize(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "pq-db");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path PathOf(const std::u16string& name) const { return path_ / name; }
    // The full path of a name in the folder, as UTF-16.
    std::u16string File(const std::u16string& name) const;
    // The folder with a trailing separator, as UTF-16.
    std::u16string WithSeparator() const;

private:
    std::filesystem::path path_;
};

} // namespace dbtest

#endif // DBTEST_BYTES_H
