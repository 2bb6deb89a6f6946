// CFileStorageImplementation: a directory of the file system; a name is appended to the
// base path.
#ifndef QUARNEL_STORAGE_FILE_STORAGE_H
#define QUARNEL_STORAGE_FILE_STORAGE_H

#include "quarnel/storage.h"

class CFileStorageImplementation final : public IFileStorage {
public:
    static constexpr uint32_t kMaxPath = 260;

    CFileStorageImplementation();
    // Sets the base path (null or empty: none); Win32 error 206 when it leaves no room.
    DBRESULT Init(const char16_t* path);

    DBRESULT CreateFile(const char16_t* name, IDBStream** out) override;
    DBRESULT OpenFile(const char16_t* name, int32_t mode, IDBStream** out) override;
    DBRESULT DeleteFile(const char16_t* name) override;
    DBRESULT Reserved1(const char16_t* name) override;
    DBRESULT Reserved2(const char16_t* name) override;
    DBRESULT Exists(const char16_t* name) override;
    DBRESULT FindFirst(const char16_t* pattern, char16_t* buffer, uint32_t length, int32_t* kind,
                       DBFindHandle* handle) override;
    DBRESULT FindNext(DBFindHandle handle, char16_t* buffer, uint32_t length,
                      int32_t* kind) override;
    DBRESULT FindClose(DBFindHandle handle) override;
    DBRESULT Reserved3(const char16_t* a, const char16_t* b) override;
    DBRESULT OpenSubStorage(const char16_t* name, IDBStorage** out) override;
    DBRESULT CreateSubStorage(const char16_t* name, IDBStorage** out) override;
    DBRESULT Reserved4(const char16_t* name) override;

    const char16_t* GetPath() override;

    virtual ~CFileStorageImplementation();
    // Frees memory with the library's object deallocation; 0.
    virtual DBRESULT FreeMemory(void* p);

private:
    // The full name of name: the name itself without a base path, else base + name in the
    // working path after checking that the name stays inside the base and fits.
    DBRESULT Join(const char16_t* name, const char16_t** full);

    char16_t workingPath_[kMaxPath];
    char16_t basePath_[kMaxPath];
    uint16_t baseLength_;
};

#endif // QUARNEL_STORAGE_FILE_STORAGE_H
