#include "file_storage.h"

#include <new>

#include "file_stream.h"
#include "os.h"

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// A component that names a parent: "..", and as the system trims trailing dots and spaces,
// any component of only dots and spaces with at least two dots ("...", ".. ").
bool IsParentComponent(const char16_t* begin, const char16_t* end) {
    int dots = 0;
    for (const char16_t* p = begin; p < end; ++p) {
        if (*p == u'.')
            ++dots;
        else if (*p != u' ')
            return false;
    }
    return dots >= 2;
}

// True when name would leave the folder it is joined to: absolute, with a drive or stream
// colon, or with a parent component.
bool LeavesFolder(const char16_t* name) {
    if (IsSeparator(name[0]))
        return true;
    const char16_t* component = name;
    for (const char16_t* p = name;; ++p) {
        if (*p == u':')
            return true;
        if (*p == 0 || IsSeparator(*p)) {
            if (IsParentComponent(component, p))
                return true;
            if (*p == 0)
                return false;
            component = p + 1;
        }
    }
}

// Reports a found entry: its name into buffer (length characters and a terminator) and its
// kind.
DBRESULT ReportEntry(const qos::FindData& data, char16_t* buffer, uint32_t length, int32_t* kind) {
    if (buffer) {
        uint32_t n = 0;
        while (data.name[n])
            ++n;
        if (n > length)
            return DBE_BUFFER_TOO_SMALL;
        for (uint32_t i = 0; i < n; ++i)
            buffer[i] = data.name[i];
        buffer[n] = 0;
    }
    if (kind)
        *kind = data.directory ? DB_FIND_DIRECTORY : DB_FIND_FILE;
    return DB_OK;
}

DBRESULT FromFindError(uint32_t e) {
    return e == qos::kErrNoMoreFiles ? DBE_NOT_FOUND : e;
}

} // namespace

CFileStorageImplementation::CFileStorageImplementation() : baseLength_(0) {
    workingPath_[0] = 0;
    basePath_[0] = 0;
}

CFileStorageImplementation::~CFileStorageImplementation() = default;

DBRESULT CFileStorageImplementation::Init(const char16_t* path) {
    baseLength_ = 0;
    basePath_[0] = workingPath_[0] = 0;
    if (!path || !path[0])
        return DB_OK;
    uint32_t n = 0;
    while (path[n]) {
        if (n + 1 >= kMaxPath)
            return qos::kErrFilenameTooLong;
        ++n;
    }
    bool separated = IsSeparator(path[n - 1]);
    uint32_t length = separated ? n : n + 1;
    if (length + 1 >= kMaxPath)
        return qos::kErrFilenameTooLong; // no room for a name
    for (uint32_t i = 0; i < n; ++i)
        basePath_[i] = path[i];
    if (!separated)
        basePath_[n] = qos::kPathSeparator;
    basePath_[length] = 0;
    for (uint32_t i = 0; i <= length; ++i)
        workingPath_[i] = basePath_[i];
    baseLength_ = static_cast<uint16_t>(length);
    return DB_OK;
}

DBRESULT CFileStorageImplementation::Join(const char16_t* name, const char16_t** full) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    if (baseLength_ == 0) {
        *full = name;
        return DB_OK;
    }
    if (LeavesFolder(name))
        return DBE_INVALID_ARGUMENT;
    uint32_t n = 0;
    while (name[n]) {
        if (baseLength_ + n + 1 >= kMaxPath)
            return qos::kErrFilenameTooLong;
        ++n;
    }
    for (uint32_t i = 0; i <= n; ++i)
        workingPath_[baseLength_ + i] = name[i];
    *full = workingPath_;
    return DB_OK;
}

DBRESULT CFileStorageImplementation::CreateFile(const char16_t* name, IDBStream** out) {
    return OpenFile(name, DB_OPEN_WRITE, out);
}

DBRESULT CFileStorageImplementation::OpenFile(const char16_t* name, int32_t mode, IDBStream** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    const char16_t* full;
    DBRESULT r = Join(name, &full);
    if (r)
        return r;
    CFileStreamImplementation* stream = new (std::nothrow) CFileStreamImplementation;
    if (!stream)
        return DBE_OUT_OF_MEMORY;
    r = stream->Open(full, mode);
    void* part = nullptr;
    bool writable = (mode & DB_OPEN_WRITE) != 0;
    if (!r)
        r = stream->QueryInterface(writable ? STREAM_DIRECT_WRITE : STREAM_DIRECT_READ, &part);
    if (r) {
        stream->Release();
        return r;
    }
    if (writable)
        *out = static_cast<IDirectAccessWriteStream*>(part);
    else
        *out = static_cast<IDirectAccessReadStream*>(part);
    return DB_OK;
}

DBRESULT CFileStorageImplementation::DeleteFile(const char16_t* name) {
    const char16_t* full;
    DBRESULT r = Join(name, &full);
    if (r)
        return r;
    return qos::Delete(full);
}

DBRESULT CFileStorageImplementation::Reserved1(const char16_t*) {
    return DBE_NOT_IMPLEMENTED;
}
DBRESULT CFileStorageImplementation::Reserved2(const char16_t*) {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CFileStorageImplementation::Exists(const char16_t* name) {
    const char16_t* full;
    DBRESULT r = Join(name, &full);
    if (r)
        return r;
    return qos::OpenProbe(full) ? DBE_NOT_FOUND : DB_OK;
}

DBRESULT CFileStorageImplementation::FindFirst(const char16_t* pattern, char16_t* buffer,
                                               uint32_t length, int32_t* kind,
                                               DBFindHandle* handle) {
    if (handle)
        *handle = DB_INVALID_FIND_HANDLE;
    const char16_t* full;
    DBRESULT r = Join(pattern, &full);
    if (r)
        return r;
    qos::FindData data;
    qos::Handle search;
    uint32_t e = qos::FindFirst(full, &data, &search);
    if (handle)
        *handle = search;
    if (e)
        return FromFindError(e);
    return ReportEntry(data, buffer, length, kind);
}

DBRESULT CFileStorageImplementation::FindNext(DBFindHandle handle, char16_t* buffer,
                                              uint32_t length, int32_t* kind) {
    qos::FindData data;
    uint32_t e = qos::FindNext(handle, &data);
    if (e)
        return FromFindError(e);
    return ReportEntry(data, buffer, length, kind);
}

DBRESULT CFileStorageImplementation::FindClose(DBFindHandle handle) {
    if (handle == DB_INVALID_FIND_HANDLE)
        return DB_OK;
    return qos::FindClose(handle);
}

DBRESULT CFileStorageImplementation::Reserved3(const char16_t*, const char16_t*) {
    return DBE_NOT_IMPLEMENTED;
}
DBRESULT CFileStorageImplementation::OpenSubStorage(const char16_t*, IDBStorage**) {
    return DBE_NOT_IMPLEMENTED;
}
DBRESULT CFileStorageImplementation::CreateSubStorage(const char16_t*, IDBStorage**) {
    return DBE_NOT_IMPLEMENTED;
}
DBRESULT CFileStorageImplementation::Reserved4(const char16_t*) {
    return DBE_NOT_IMPLEMENTED;
}

const char16_t* CFileStorageImplementation::GetPath() {
    return basePath_;
}

DBRESULT CFileStorageImplementation::FreeMemory(void* p) {
    ::operator delete(p);
    return DB_OK;
}

DBRESULT CreateFileStorage(const char16_t* path, IFileStorage** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    CFileStorageImplementation* storage = new (std::nothrow) CFileStorageImplementation;
    if (!storage)
        return DBE_OUT_OF_MEMORY;
    DBRESULT r = storage->Init(path);
    if (r) {
        delete storage;
        return r;
    }
    *out = storage;
    return DB_OK;
}

DBRESULT ReleaseStorage(IDBStorage* storage) {
    delete static_cast<CFileStorageImplementation*>(storage);
    return DB_OK;
}
