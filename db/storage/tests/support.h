// Shared test support: temporary folders, raw file access, fault injection, and an
// independent checker of database files that reads their bytes without the library.
#ifndef QUARNEL_STORAGE_TESTS_SUPPORT_H
#define QUARNEL_STORAGE_TESTS_SUPPORT_H

#include <gtest/gtest.h>

#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbtest/bytes.h"
#include "dbtest/file_layout.h"
#include "os.h"
#include "quarnel/storage.h"
#include "stream_manager.h"

#include <ostream>

inline bool operator==(const FreeBlockEntry& a, const FreeBlockEntry& b) {
    return a.offset == b.offset && a.size == b.size;
}
inline void PrintTo(const FreeBlockEntry& e, std::ostream* os) {
    *os << "{" << e.offset << ", " << e.size << "}";
}

namespace storage_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it.
using TempDir = dbtest::TempFolder;

std::filesystem::path FsPath(const std::u16string& path);
bool ReadFileBytes(const std::u16string& path, Bytes* out);
void WriteFileBytes(const std::u16string& path, const Bytes& bytes);
uint64_t FileSize(const std::u16string& path);
bool FileExists(const std::u16string& path);

// True when this machine stores integers least significant byte first.
bool HostIsLittleEndian();

// Little- or big-endian 32-bit integers in and out of byte buffers.
void PutU32(Bytes* b, size_t at, uint32_t v, bool bigEndian);
uint32_t GetU32(const Bytes& b, size_t at, bool bigEndian);
void AppendU32(Bytes* b, uint32_t v, bool bigEndian);
// The byte order of a file written with the given manager flags on this machine.
bool BigEndianFor(uint32_t flags);

// Builds a database file body: size bytes of data (a byte pattern) and a trailer holding
// entries, integers in the given byte order.
Bytes MakeDatabaseFile(uint32_t dataSize, const std::vector<FreeBlockEntry>& entries,
                       bool bigEndian);

// What the independent checker found in a file's trailer (ok, error, end, entries).
using TrailerInfo = dbtest::TrailerCheck;
// Parses and checks a file's trailer from its raw bytes: the last four bytes give T, "MMMM"
// at T, n entries, size = T + 12 + 8n, entries non-empty, 4-aligned, inside the data and
// not overlapping.
inline TrailerInfo CheckTrailer(const Bytes& file, bool bigEndian) {
    return dbtest::CheckTrailer(file, bigEndian);
}
// The CRC of the library's CRC blocks, computed bit by bit (complement of the standard
// CRC-32, no final inversion).
inline uint32_t BitwiseBlockCrc(const uint8_t* data, size_t n) {
    return dbtest::ReferenceCrc(data, n);
}
// Checks a CRC block at address against its raw bytes: header length = data.size(), header
// CRC = CRC of data, and the data bytes; reports into gtest.
void ExpectCrcBlock(const Bytes& file, uint32_t address, const Bytes& data, bool bigEndian);

inline CStreamManagerImplementation* Impl(IStreamManager* m) {
    return static_cast<CStreamManagerImplementation*>(m);
}

// A stream manager fixture: managers on files in a temporary folder. Every file that a
// manager of the fixture used is checked with CheckTrailer at the end of the test (after all
// managers are released), unless the test says it leaves the file damaged.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A manager on name with the given byte-order flags; released at the end of the test
    // unless released before (Release).
    IStreamManager* Make(const std::u16string& name, uint32_t flags = STREAM_ORDER_NATIVE);
    DBRESULT Release(IStreamManager* m);
    // The file's bytes and its checked trailer (in the byte order of the flags).
    Bytes Raw(const std::u16string& name);
    TrailerInfo Trailer(const std::u16string& name, uint32_t flags = STREAM_ORDER_NATIVE);
    void Prepare(const std::u16string& name, const Bytes& bytes);
    // Not checked at the end of the test.
    void LeavesDamaged(const std::u16string& name);
    std::u16string Path(const std::u16string& name) const { return dir_.File(name); }

    TempDir dir_;
    IFileStorage* storage_ = nullptr;

private:
    struct Used {
        std::u16string name;
        uint32_t flags;
        bool check;
    };
    std::vector<Used> used_;
    std::vector<IStreamManager*> live_;
};

// Fault injection through the operating-system layer's hook: the op fails with error
// from its (skip + 1)-th call on, `times` times (0: always).
class ScopedFault {
public:
    ScopedFault(qos::Op op, uint32_t error, int skip = 0, int times = 0);
    ~ScopedFault();
    int Calls() const { return calls_; }
    int Failures() const { return failures_; }

private:
    static uint32_t Hook(qos::Op op, void* context);
    qos::Op op_;
    uint32_t error_;
    int skip_;
    int times_;
    int calls_ = 0;
    int failures_ = 0;
};

// Counts the calls of every operation without failing any.
class ScopedCallCounter {
public:
    ScopedCallCounter();
    ~ScopedCallCounter();
    int Calls(qos::Op op) const { return calls_[static_cast<int>(op)]; }

private:
    static uint32_t Hook(qos::Op op, void* context);
    int calls_[16] = {};
};

} // namespace storage_test

#endif // QUARNEL_STORAGE_TESTS_SUPPORT_H
