// POSIX back end of the operating-system layer. Share modes are emulated with flock
// (readers shared, writers exclusive, never waiting); errors are Win32 error numbers.
#include "os.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace qos {
namespace {

constexpr uint32_t kErrInvalidHandle = 6;

struct PosixFile {
    int fd;
};

struct PosixMapping {
    void* address;
    size_t length;   // bytes of address space mapped to the file
    bool extendable; // writable: the file may grow into [its size, length)
};

// The address space a writable mapping takes ahead of its file, so that growth needs no
// remap: every size a file can have where addresses are 64-bit, else 256 MiB.
constexpr uint64_t kWriteReach = sizeof(void*) >= 8 ? 0x100000000ull : 0x10000000ull;

struct PosixSearch {
    std::vector<FindData> entries;
    size_t next = 0;
    PosixSearch* link = nullptr; // list of live searches, to recognise stale handles
};

PosixSearch* g_searches = nullptr;

// UTF-16 to UTF-8, with '\\' taken as a separator. False on an unpaired surrogate.
bool ToNative(const char16_t* path, std::string* out) {
    out->clear();
    for (size_t i = 0; path[i]; ++i) {
        uint32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            uint32_t d = path[i + 1];
            if (d < 0xDC00 || d > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c == '\\')
            c = '/';
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (c >> 6)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (c >> 12)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (c >> 18)));
            out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// UTF-8 to UTF-16; false on malformed input or more than max units.
bool FromNative(const char* s, std::u16string* out, size_t max) {
    out->clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07, extra = 3;
        } else {
            return false;
        }
        ++p;
        for (int k = 0; k < extra; ++k, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (*p & 0x3F);
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(c));
        }
        if (out->size() > max)
            return false;
    }
    return true;
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// errno to a Win32 error number; a missing file is told from a missing directory.
uint32_t FromErrno(int e, const std::string& path) {
    switch (e) {
    case ENOENT:
        return IsDirectory(ParentOf(path)) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return kErrAccessDenied;
    case EWOULDBLOCK:
        return kErrSharingViolation;
    case EEXIST:
        return kErrFileExists;
    case EMFILE:
    case ENFILE:
        return kErrTooManyOpenFiles;
    case ENOMEM:
        return kErrNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
        return kErrDiskFull;
    case EFBIG:
        return kErrFileTooLarge;
    case ENAMETOOLONG:
        return kErrFilenameTooLong;
    case EINVAL:
        return kErrInvalidParameter;
    default:
        return kErrGenFailure;
    }
}

int FdOf(Handle file) {
    return static_cast<PosixFile*>(file)->fd;
}

char16_t Fold(char16_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
}

// Wildcard match as the system does it: '*' any run, '?' one character, ASCII letters
// without regard to case; "*.*" matches every name.
bool Matches(const char16_t* p, const char16_t* n) {
    const char16_t* star = nullptr;
    const char16_t* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = ++p;
            resume = n;
        } else if (*p && (*p == '?' || Fold(*p) == Fold(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}

} // namespace

uint32_t OpenFile(const char16_t* path, Access access, Handle* file) {
    *file = InvalidHandle();
    if (uint32_t e = InjectedFault(Op::kOpen))
        return e;
    std::string native;
    if (!ToNative(path, &native))
        return kErrInvalidName;
    if (native.empty())
        return kErrPathNotFound;
    bool write = access == Access::kReadWrite;
    int fd = open(native.c_str(), (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0)
        return FromErrno(errno, native);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return kErrAccessDenied;
    }
    if (flock(fd, (write ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int e = errno;
        close(fd);
        return e == EWOULDBLOCK ? kErrSharingViolation : FromErrno(e, native);
    }
    PosixFile* f = new (std::nothrow) PosixFile{fd};
    if (!f) {
        close(fd);
        return kErrNotEnoughMemory;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    *file = f;
    return 0;
}

uint32_t OpenProbe(const char16_t* path) {
    if (uint32_t e = InjectedFault(Op::kOpen))
        return e;
    std::string native;
    if (!ToNative(path, &native))
        return kErrInvalidName;
    if (native.empty())
        return kErrPathNotFound;
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return FromErrno(errno, native);
    if (S_ISDIR(st.st_mode))
        return kErrAccessDenied;
    return 0;
}

uint32_t GetFileSize(Handle file, uint64_t* size) {
    struct stat st;
    if (fstat(FdOf(file), &st) != 0)
        return FromErrno(errno, std::string());
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
}

uint32_t Resize(Handle file, uint32_t n) {
    if (uint32_t e = InjectedFault(Op::kResize))
        return e;
    int fd = FdOf(file);
    struct stat st;
    if (fstat(fd, &st) != 0)
        return FromErrno(errno, std::string());
    uint64_t current = static_cast<uint64_t>(st.st_size);
    if (n > current) {
        // The new bytes are written as zeros, so that the system takes the space now and a full
        // disk is reported here rather than as a fault when the mapping is written. Written
        // pages keep their blocks unassigned until they go to disk, so a file deleted soon after
        // is given back at once, where space allocated ahead would be freed block by block.
        static const char kZeros[65536] = {};
        uint64_t at = current;
        while (at < n) {
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(sizeof kZeros, n - at));
            ssize_t done = pwrite(fd, kZeros, chunk, static_cast<off_t>(at));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                uint32_t e = done < 0 ? FromErrno(errno, std::string()) : kErrDiskFull;
                if (ftruncate(fd, static_cast<off_t>(current)) != 0) {
                    // The size stays where the failed write left it; the caller sees the error.
                }
                return e;
            }
            at += static_cast<uint64_t>(done);
        }
        return 0;
    }
    if (ftruncate(fd, static_cast<off_t>(n)) != 0)
        return FromErrno(errno, std::string());
    return 0;
}

void CloseFile(Handle file) {
    if (file == InvalidHandle() || !file)
        return;
    PosixFile* f = static_cast<PosixFile*>(file);
    close(f->fd);
    delete f;
}

uint32_t Map(Handle file, int32_t mode, uint32_t size, Handle* mapping, uint8_t** view) {
    *mapping = nullptr;
    *view = nullptr;
    if (uint32_t e = InjectedFault(Op::kMap))
        return e;
    if (size == 0)
        return kErrFileInvalid;
    bool write = mode != 1;
    int prot = write ? PROT_READ | PROT_WRITE : PROT_READ;
    // A writable file is mapped beyond its end, as far as the reach allows: the pages past the
    // end are never touched until the file has grown over them, and then the view holds them
    // without a new mapping. Where the address space is short, just the file is mapped.
    size_t length = size;
    void* v = MAP_FAILED;
    if (write && size < kWriteReach) {
        length = static_cast<size_t>(kWriteReach);
        v = mmap(nullptr, length, prot, MAP_SHARED, FdOf(file), 0);
    }
    if (v == MAP_FAILED) {
        length = size;
        v = mmap(nullptr, length, prot, MAP_SHARED, FdOf(file), 0);
    }
    if (v == MAP_FAILED)
        return FromErrno(errno, std::string());
    PosixMapping* m = new (std::nothrow) PosixMapping{v, length, write};
    if (!m) {
        munmap(v, length);
        return kErrNotEnoughMemory;
    }
    *mapping = m;
    *view = static_cast<uint8_t*>(v);
    return 0;
}

void Unmap(Handle mapping, uint8_t* view, uint32_t size) {
    (void)view;
    (void)size;
    if (!mapping)
        return;
    PosixMapping* m = static_cast<PosixMapping*>(mapping);
    munmap(m->address, m->length);
    delete m;
}

bool CanExtend(Handle mapping, uint32_t size) {
    PosixMapping* m = static_cast<PosixMapping*>(mapping);
    return m && m->extendable && size <= m->length;
}

uint32_t Extend(Handle mapping, uint32_t size) {
    (void)mapping;
    (void)size;
    // The view already reaches past the new end; the system fills the pages on first touch.
    return InjectedFault(Op::kMap);
}

uint32_t Flush(const void* base, uint32_t bytes) {
    if (uint32_t e = InjectedFault(Op::kFlush))
        return e;
    uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = reinterpret_cast<uintptr_t>(base) & ~(page - 1);
    size_t length = reinterpret_cast<uintptr_t>(base) - start + bytes;
    if (msync(reinterpret_cast<void*>(start), length, MS_SYNC) != 0)
        return FromErrno(errno, std::string());
    return 0;
}

uint32_t Delete(const char16_t* path) {
    if (uint32_t e = InjectedFault(Op::kDelete))
        return e;
    std::string native;
    if (!ToNative(path, &native))
        return kErrInvalidName;
    if (native.empty())
        return kErrPathNotFound;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return FromErrno(errno, native);
    if (S_ISDIR(st.st_mode))
        return kErrAccessDenied;
    // A file open anywhere holds a lock; the system refuses to delete such a file.
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            close(fd);
            return e == EWOULDBLOCK ? kErrSharingViolation : FromErrno(e, native);
        }
    }
    uint32_t result = unlink(native.c_str()) == 0 ? 0 : FromErrno(errno, native);
    if (fd >= 0)
        close(fd);
    return result;
}

uint32_t FindFirst(const char16_t* pattern, FindData* data, Handle* search) {
    *search = InvalidHandle();
    if (uint32_t e = InjectedFault(Op::kFindFirst))
        return e;
    std::string native;
    if (!ToNative(pattern, &native))
        return kErrInvalidName;
    size_t slash = native.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    std::u16string namePattern;
    if (!FromNative(slash == std::string::npos ? native.c_str() : native.c_str() + slash + 1,
                    &namePattern, 259))
        return kErrInvalidName;
    if (namePattern.empty())
        return kErrFileNotFound;
    const char16_t* match = namePattern == u"*.*" ? u"*" : namePattern.c_str();

    PosixSearch* s = new (std::nothrow) PosixSearch;
    if (!s)
        return kErrNotEnoughMemory;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        int e = errno;
        delete s;
        return e == ENOENT ? kErrPathNotFound : FromErrno(e, dir);
    }
    try {
        std::u16string name;
        while (struct dirent* de = readdir(d)) {
            if (!FromNative(de->d_name, &name, 259))
                continue;
            if (!Matches(match, name.c_str()))
                continue;
            FindData fd;
            std::copy(name.begin(), name.end(), fd.name);
            fd.name[name.size()] = 0;
            fd.directory = IsDirectory(dir + "/" + de->d_name);
            s->entries.push_back(fd);
        }
    } catch (const std::bad_alloc&) {
        closedir(d);
        delete s;
        return kErrNotEnoughMemory;
    }
    closedir(d);
    if (s->entries.empty()) {
        delete s;
        return kErrFileNotFound;
    }
    std::sort(s->entries.begin(), s->entries.end(), [](const FindData& a, const FindData& b) {
        return std::u16string(a.name) < std::u16string(b.name);
    });
    *data = s->entries[0];
    s->next = 1;
    s->link = g_searches;
    g_searches = s;
    *search = s;
    return 0;
}

namespace {

PosixSearch* LiveSearch(Handle search) {
    for (PosixSearch* s = g_searches; s; s = s->link)
        if (s == search)
            return s;
    return nullptr;
}

} // namespace

uint32_t FindNext(Handle search, FindData* data) {
    if (uint32_t e = InjectedFault(Op::kFindNext))
        return e;
    PosixSearch* s = LiveSearch(search);
    if (!s)
        return kErrInvalidHandle;
    if (s->next >= s->entries.size())
        return kErrNoMoreFiles;
    *data = s->entries[s->next++];
    return 0;
}

uint32_t FindClose(Handle search) {
    for (PosixSearch** p = &g_searches; *p; p = &(*p)->link) {
        if (*p == search) {
            PosixSearch* s = *p;
            *p = s->link;
            delete s;
            return 0;
        }
    }
    return kErrInvalidHandle;
}

uint32_t TickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

} // namespace qos
