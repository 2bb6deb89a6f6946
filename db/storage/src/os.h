// The storage layer's operating-system layer: files with share modes, size, resize, map,
// flush, delete, existence, directory search and tick count. One back end per platform
// (os_win32.cpp, os_posix.cpp); both report Win32 error numbers, so results are the same on
// every target. Paths are UTF-16; on POSIX both '/' and '\\' separate components.
//
// Tests reach failures the system rarely gives through a fault hook: it is asked before each
// operation and a non-zero answer makes the operation fail with that error number, changing
// nothing.
#ifndef QUARNEL_STORAGE_OS_H
#define QUARNEL_STORAGE_OS_H

#include <stdint.h>

namespace qos {

// Win32 error numbers used by the layer and its callers.
constexpr uint32_t kErrFileNotFound = 2;
constexpr uint32_t kErrPathNotFound = 3;
constexpr uint32_t kErrTooManyOpenFiles = 4;
constexpr uint32_t kErrAccessDenied = 5;
constexpr uint32_t kErrNotEnoughMemory = 8;
constexpr uint32_t kErrNoMoreFiles = 18;
constexpr uint32_t kErrGenFailure = 31;
constexpr uint32_t kErrSharingViolation = 32;
constexpr uint32_t kErrFileExists = 80;
constexpr uint32_t kErrInvalidParameter = 87;
constexpr uint32_t kErrDiskFull = 112;
constexpr uint32_t kErrInvalidName = 123;
constexpr uint32_t kErrFilenameTooLong = 206;
constexpr uint32_t kErrFileTooLarge = 223;
constexpr uint32_t kErrFileInvalid = 1006;

// The separator a storage puts between its base path and a name.
#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
#else
constexpr char16_t kPathSeparator = u'/';
#endif

// Handles are opaque; InvalidHandle() marks none (INVALID_HANDLE_VALUE on Windows).
typedef void* Handle;
inline Handle InvalidHandle() {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(-1));
}

// Operations a fault hook can make fail.
enum class Op {
    kOpen,      // OpenFile, OpenProbe
    kResize,    // Resize
    kMap,       // Map
    kFlush,     // Flush
    kDelete,    // Delete
    kFindFirst, // FindFirst
    kFindNext,  // FindNext
};
typedef uint32_t (*FaultHook)(Op op, void* context);
// Installs a hook (null removes it). Not thread-safe; meant for tests.
void SetFaultHook(FaultHook hook, void* context);
// The hook's answer for op, 0 when none is installed.
uint32_t InjectedFault(Op op);

// Access of an open file.
enum class Access {
    kRead,      // read; shared for reading; the file must exist
    kReadWrite, // read and write; not shared; created when missing
};

// Opens path; *file is InvalidHandle() on failure. Random access is hinted.
uint32_t OpenFile(const char16_t* path, Access access, Handle* file);
// Opens path with no access rights and no sharing and closes it again: 0 for an existing
// file, else the error (a directory does not open this way).
uint32_t OpenProbe(const char16_t* path);
// Size of the file in bytes, all 64 bits.
uint32_t GetFileSize(Handle file, uint64_t* size);
// Sets the file's size to exactly n bytes; on failure the size is unchanged.
uint32_t Resize(Handle file, uint32_t n);
// Closes a file handle; InvalidHandle() is ignored.
void CloseFile(Handle file);

// Maps the whole file (size bytes, the current size) for mode 1 (read), 2 (write) or
// 3 (read-write). A zero-length file cannot be mapped (kErrFileInvalid).
uint32_t Map(Handle file, int32_t mode, uint32_t size, Handle* mapping, uint8_t** view);
// Unmaps a view and closes its mapping; nulls are ignored.
void Unmap(Handle mapping, uint8_t* view, uint32_t size);
// Whether a writable mapping's view, where it stands, can take its file growing to size
// bytes: the caller then resizes the file and calls Extend in place of unmapping and mapping
// again. False where the system must map anew (a read mapping; Windows).
bool CanExtend(Handle mapping, uint32_t size);
// After the file of a mapping for which CanExtend(mapping, size) held grew to size bytes:
// makes the view, at the same address, cover them. Fails only as Map would, and then the
// caller unmaps.
uint32_t Extend(Handle mapping, uint32_t size);
// Writes a range of a mapped view to disk.
uint32_t Flush(const void* base, uint32_t bytes);

// Deletes a file; a file open anywhere is refused (kErrSharingViolation).
uint32_t Delete(const char16_t* path);

// One entry of a directory search.
struct FindData {
    char16_t name[260]; // file name without directory, zero-terminated
    bool directory;
};
// Starts a search on a pattern with the wildcards '*' and '?'. *search receives the search
// handle or InvalidHandle(). No match is kErrFileNotFound; a missing directory
// kErrPathNotFound.
uint32_t FindFirst(const char16_t* pattern, FindData* data, Handle* search);
// The next entry; kErrNoMoreFiles after the last.
uint32_t FindNext(Handle search, FindData* data);
uint32_t FindClose(Handle search);

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t TickCount();

} // namespace qos

#endif // QUARNEL_STORAGE_OS_H
