// The database object: an open database file with its schema, record sets on its tables,
// its attributes, a copy into a new file, and Close.
//
// A database file is made beforehand with CreateDataBaseDescriptor and CreateDataBaseFile.
// OpenDataBase reads its header and schema; every later change is written when it is made,
// and Close writes only the free-block trailer (nothing at all after only reading).
// Record sets and the attributes interface belong to the object's lifetime: release the
// record sets before Close, and use neither afterwards.
#ifndef QUARNEL_DATABASE_H
#define QUARNEL_DATABASE_H

#include <stdint.h>

#include "quarnel/items.h"
#include "quarnel/record_set.h"
#include "quarnel/storage.h"

// Access a caller intends for a record set (every record set can read and write).
constexpr uint32_t DB_RECORDSET_READ = 1;
constexpr uint32_t DB_RECORDSET_WRITE = 2;
constexpr uint32_t DB_RECORDSET_READ_WRITE = 3;

struct IDataBase {
    // The name, cut to 64 characters, in memory and in the header.
    virtual DBRESULT SetName(const char16_t* name) = 0;
    // The 16-byte id, in memory and in the header.
    virtual DBRESULT SetId(const uint8_t* id) = 0;
    // A time other than 0 becomes the modification time, in memory and in the header;
    // 0 changes nothing.
    virtual DBRESULT SetModificationTime(uint32_t time) = 0;
    // Copies the name with its terminator into a buffer of 65 characters.
    virtual DBRESULT GetName(char16_t* buffer) = 0;
    // Copies the 16-byte id.
    virtual DBRESULT GetId(uint8_t* id) = 0;
    // The modification time held in memory; out may be null.
    virtual DBRESULT GetModificationTime(uint32_t* out) = 0;
    // A record set on table index table (mode 1, 2 or 3; not used). *out is null on failure;
    // a table not below the table count is DBE_INVALID_ARGUMENT.
    virtual DBRESULT OpenRecordSet(uint32_t table, uint32_t mode, IRecordSet** out) = 0;
    // As OpenRecordSet on the first table whose name equals name when ASCII letters are
    // taken without case; DBE_NOT_FOUND for none.
    virtual DBRESULT OpenRecordSetByName(const char16_t* name, uint32_t mode, IRecordSet** out) = 0;
    virtual DBRESULT GetTableCount(uint32_t* out) = 0;
    // Copies the table's name with its terminator into a buffer of 33 characters.
    virtual DBRESULT GetTableName(uint32_t table, char16_t* buffer) = 0;
    virtual DBRESULT GetTableId(uint32_t table, uint32_t* id) = 0;
    // The database's attributes; they belong to the database (not released by the caller).
    virtual DBRESULT GetAttributes(IAttributesCollection** out) = 0;
    // DBE_NOT_IMPLEMENTED.
    virtual DBRESULT GetFreeBlocks() = 0;
    // Writes a new database file newFileName, in directory (or, when it is null, beside this
    // one through this database's storage), with the same name, id, tables, fields,
    // attributes and records (ids renumbered from 1, non-BLOB values stored explicitly).
    // A copy onto this database's own file is DBE_INVALID_ARGUMENT; a schema that cannot be
    // copied creates no file; any read failure of this database fails the copy, and a copy
    // that fails leaves no new file.
    virtual DBRESULT CopyDataBase(const char16_t* directory, const char16_t* newFileName) = 0;
    // Closes the files and deletes the object, also when the file layer reports a failure
    // writing the trailer, which is then returned. While a BLOB write stream of one of its
    // record sets is still open, nothing is closed: DBE_APPEND_BUSY, and the database stays
    // open and usable (release the stream, then Close again).
    virtual DBRESULT Close() = 0;
    // The storage and the file name given at opening; either out may be null.
    virtual DBRESULT GetStorage(IDBStorage** storage, const char16_t** fileName) = 0;
    // DBE_NOT_IMPLEMENTED.
    virtual DBRESULT Reserved() = 0;

protected:
    ~IDataBase() = default;
};

// Opens the database file fileName of storage. With a companion storage, a stream manager is
// also made for the companion name (everything from the last "." replaced by ".qni", or
// ".qni" appended), which nothing reads, writes or creates. On success *out holds the object,
// ended with Close; on failure *out is left as it was. Null storage, name or out is
// DBE_INVALID_ARGUMENT; a missing file gives the file layer's error.
DBRESULT OpenDataBase(IDBStorage* storage, const char16_t* fileName, IDBStorage* companionStorage,
                      IDataBase** out);

#endif // QUARNEL_DATABASE_H
