// Win32 back end of the operating-system layer.
#include "os.h"

#include <windows.h>

#include <string.h>

static_assert(sizeof(wchar_t) == 2, "UTF-16 paths are passed to the system as they are");

namespace qos {
namespace {

const wchar_t* Wide(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

void CopyFindData(const WIN32_FIND_DATAW& fd, FindData* data) {
    size_t n = 0;
    while (n < 259 && fd.cFileName[n]) {
        data->name[n] = static_cast<char16_t>(fd.cFileName[n]);
        ++n;
    }
    data->name[n] = 0;
    data->directory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

uint32_t OpenFile(const char16_t* path, Access access, Handle* file) {
    *file = InvalidHandle();
    if (uint32_t e = InjectedFault(Op::kOpen))
        return e;
    DWORD desired = GENERIC_READ, share = FILE_SHARE_READ, creation = OPEN_EXISTING;
    if (access == Access::kReadWrite) {
        desired = GENERIC_READ | GENERIC_WRITE;
        share = 0;
        creation = OPEN_ALWAYS;
    }
    HANDLE h = CreateFileW(Wide(path), desired, share, nullptr, creation, FILE_FLAG_RANDOM_ACCESS,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    *file = h;
    return 0;
}

uint32_t OpenProbe(const char16_t* path) {
    if (uint32_t e = InjectedFault(Op::kOpen))
        return e;
    HANDLE h = CreateFileW(Wide(path), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(h);
    return 0;
}

uint32_t GetFileSize(Handle file, uint64_t* size) {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(file, &li))
        return GetLastError();
    *size = static_cast<uint64_t>(li.QuadPart);
    return 0;
}

uint32_t Resize(Handle file, uint32_t n) {
    if (uint32_t e = InjectedFault(Op::kResize))
        return e;
    LARGE_INTEGER to;
    to.QuadPart = n;
    if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN))
        return GetLastError();
    if (!SetEndOfFile(file))
        return GetLastError();
    return 0;
}

void CloseFile(Handle file) {
    if (file != InvalidHandle() && file)
        CloseHandle(file);
}

uint32_t Map(Handle file, int32_t mode, uint32_t size, Handle* mapping, uint8_t** view) {
    *mapping = nullptr;
    *view = nullptr;
    (void)size;
    if (uint32_t e = InjectedFault(Op::kMap))
        return e;
    DWORD protect = mode == 1 ? PAGE_READONLY : PAGE_READWRITE;
    DWORD access = mode == 1 ? FILE_MAP_READ : mode == 2 ? FILE_MAP_WRITE : FILE_MAP_ALL_ACCESS;
    HANDLE m = CreateFileMappingW(file, nullptr, protect, 0, 0, nullptr);
    if (!m)
        return GetLastError();
    void* v = MapViewOfFile(m, access, 0, 0, 0);
    if (!v) {
        DWORD e = GetLastError();
        CloseHandle(m);
        return e;
    }
    *mapping = m;
    *view = static_cast<uint8_t*>(v);
    return 0;
}

void Unmap(Handle mapping, uint8_t* view, uint32_t size) {
    (void)size;
    if (view)
        UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
}

// A view covers the size of its section, fixed when the section is made: growth maps anew.
bool CanExtend(Handle, uint32_t) {
    return false;
}

uint32_t Extend(Handle, uint32_t) {
    return kErrInvalidParameter;
}

uint32_t Flush(const void* base, uint32_t bytes) {
    if (uint32_t e = InjectedFault(Op::kFlush))
        return e;
    if (!FlushViewOfFile(base, bytes))
        return GetLastError();
    return 0;
}

uint32_t Delete(const char16_t* path) {
    if (uint32_t e = InjectedFault(Op::kDelete))
        return e;
    if (!DeleteFileW(Wide(path)))
        return GetLastError();
    return 0;
}

uint32_t FindFirst(const char16_t* pattern, FindData* data, Handle* search) {
    *search = InvalidHandle();
    if (uint32_t e = InjectedFault(Op::kFindFirst))
        return e;
    WIN32_FIND_DATAW fd;
    memset(&fd, 0, sizeof fd);
    HANDLE h = FindFirstFileW(Wide(pattern), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    *search = h;
    CopyFindData(fd, data);
    return 0;
}

uint32_t FindNext(Handle search, FindData* data) {
    if (uint32_t e = InjectedFault(Op::kFindNext))
        return e;
    WIN32_FIND_DATAW fd;
    memset(&fd, 0, sizeof fd);
    if (!FindNextFileW(search, &fd))
        return GetLastError();
    CopyFindData(fd, data);
    return 0;
}

uint32_t FindClose(Handle search) {
    if (!::FindClose(search))
        return GetLastError();
    return 0;
}

uint32_t TickCount() {
    return GetTickCount();
}

} // namespace qos
