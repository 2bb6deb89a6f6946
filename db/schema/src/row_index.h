// Row indexes: positions (0 = first record) and record ids of a table turned into record
// block addresses. A table holds at most one index, made on first demand by
// CTableDescriptor::GetRowIndex and shared by every record set on the table.
//
// CMemoryRowIndex caches the addresses of a prefix of the table's list, filled lazily along
// the list, and finds ids by interpolation search. CSlowRowIndex caches nothing but two
// remembered positions and walks the list; it serves when the cache cannot be reserved.
// Walks never take more steps than the file could hold records, so a damaged list that runs
// in a circle ends.
#ifndef QUARNEL_ROW_INDEX_H
#define QUARNEL_ROW_INDEX_H

#include <stdint.h>

#include "quarnel/storage.h"
#include "quarnel/descriptors.h"

// Upper bound of the number of records the file can hold: its data size over the size of a
// record block.
uint32_t MaxRecordsInFile(IStreamManager* manager);

// Largest cache that a memory index may reserve, in entries; 0 (the default) sets no limit
// beyond the file's size. Lets tests make the reservation fail.
void SetRowIndexReservationLimit(uint32_t entries);

class CMemoryRowIndex final : public CRowIndex, public ReallocableArray<uint32_t, 32> {
    using Cache = ReallocableArray<uint32_t, 32>;

public:
    CMemoryRowIndex(IStreamManager* streamManager, CTableDescriptor* table);

    DBRESULT Append(uint32_t address) override;
    DBRESULT RemoveAt(int32_t position) override;
    uint32_t GetFirst() override;
    uint32_t GetLast() override;
    uint32_t GetAt(int32_t position) override;
    int32_t FindById(uint32_t id) override;
    void Release() override;

    // Reserves room for the table's rows (no more than the file can hold).
    DBRESULT Init();
    int32_t CachedCount() const { return Cache::GetCount(); }

private:
    ~CMemoryRowIndex() = default;
    void Extend(int32_t position);

    CTableDescriptor* table;
    IStreamManager* streamManager;
    uint32_t walkLimit = 0;
};

class CSlowRowIndex final : public CRowIndex {
public:
    CSlowRowIndex(IStreamManager* streamManager, CTableDescriptor* table);

    DBRESULT Append(uint32_t address) override;
    DBRESULT RemoveAt(int32_t position) override;
    uint32_t GetFirst() override;
    uint32_t GetLast() override;
    uint32_t GetAt(int32_t position) override;
    int32_t FindById(uint32_t id) override;
    void Release() override;

    int32_t FurthestPosition() const { return furthestPosition; }
    int32_t LastPosition() const { return lastPosition; }

private:
    ~CSlowRowIndex() = default;
    void Remember(int32_t position, uint32_t address);
    bool StepAllowed(uint32_t* steps);

    CTableDescriptor* table;
    IStreamManager* streamManager;
    int32_t furthestPosition = -1;
    uint32_t furthestAddress = 0;
    int32_t lastPosition = -1;
    uint32_t lastAddress = 0;
    uint32_t walkLimit = 0;
};

#endif // QUARNEL_ROW_INDEX_H
