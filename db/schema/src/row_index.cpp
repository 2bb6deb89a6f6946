#include "row_index.h"
#include "schema_internal.h"

#include <new>

namespace {

constexpr uint32_t kRecordBlockSize = 20;
uint32_t g_reservationLimit = 0;

} // namespace

uint32_t MaxRecordsInFile(IStreamManager* manager) {
    IReadStream* window = nullptr;
    if (manager->OpenRead(0, DB_LENGTH_TO_END, &window))
        return 0;
    uint32_t size = window->GetRemaining();
    window->Release();
    return size / kRecordBlockSize;
}

void SetRowIndexReservationLimit(uint32_t entries) {
    g_reservationLimit = entries;
}

// ---------------------------------------------------------------------------------------
// CMemoryRowIndex
// ---------------------------------------------------------------------------------------

CMemoryRowIndex::CMemoryRowIndex(IStreamManager* streamManager_, CTableDescriptor* table_)
    : table(table_), streamManager(streamManager_) {}

DBRESULT CMemoryRowIndex::Init() {
    uint32_t rows = table->GetRowCount();
    if (rows == 0)
        return DB_OK;
    // A row count read from a damaged file may be anything: the file cannot hold more
    // records than its size over the size of a record block.
    walkLimit = MaxRecordsInFile(streamManager);
    uint32_t reserve = rows < walkLimit ? rows : walkLimit;
    if (g_reservationLimit != 0 && reserve > g_reservationLimit)
        return DBE_OUT_OF_MEMORY;
    if (reserve == 0)
        return DB_OK;
    if (!Cache::Allocate(static_cast<int32_t>(reserve)))
        return DBE_OUT_OF_MEMORY;
    return DB_OK;
}

void CMemoryRowIndex::Extend(int32_t position) {
    int32_t count = Cache::GetCount();
    uint32_t address;
    if (count == 0) {
        address = table->GetFirstRecord();
        if (address == 0)
            return;
        uint32_t* slot = Cache::AddSlot();
        if (!slot)
            return;
        *slot = address;
        count = 1;
    } else {
        address = Cache::GetAt(count - 1);
    }
    while (count - 1 < position) {
        if (static_cast<uint32_t>(count) >= walkLimit) {
            walkLimit = MaxRecordsInFile(streamManager);
            if (static_cast<uint32_t>(count) >= walkLimit)
                return;
        }
        uint32_t next = 0;
        if (streamManager->ReadU32(address, &next) || next == 0)
            return;
        uint32_t* slot = Cache::AddSlot();
        if (!slot)
            return;
        *slot = next;
        address = next;
        ++count;
    }
}

uint32_t CMemoryRowIndex::GetAt(int32_t position) {
    if (position < 0)
        return 0;
    if (position >= Cache::GetCount())
        Extend(position);
    return position < Cache::GetCount() ? Cache::GetAt(position) : 0;
}

DBRESULT CMemoryRowIndex::Append(uint32_t address) {
    if (static_cast<int64_t>(Cache::GetCount()) != static_cast<int64_t>(table->GetRowCount()) - 1)
        return DB_OK;
    uint32_t* slot = Cache::AddSlot();
    if (!slot)
        return DBE_OUT_OF_MEMORY;
    *slot = address;
    return DB_OK;
}

DBRESULT CMemoryRowIndex::RemoveAt(int32_t position) {
    Cache::RemoveAt(position);
    return DB_OK;
}

uint32_t CMemoryRowIndex::GetFirst() {
    return table->GetFirstRecord();
}

uint32_t CMemoryRowIndex::GetLast() {
    return table->GetLastRecord();
}

int32_t CMemoryRowIndex::FindById(uint32_t id) {
    uint32_t rows = table->GetRowCount();
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(rows > INT32_MAX ? INT32_MAX : rows) - 1;
    // The position the record would have if no earlier record had been deleted.
    int64_t probe = static_cast<int64_t>(id) - 1;
    while (lo <= hi) {
        if (probe < lo || probe > hi)
            probe = lo + (hi - lo) / 2;
        uint32_t address = GetAt(static_cast<int32_t>(probe));
        if (address == 0 || address > UINT32_MAX - 4)
            return -1;
        uint32_t found = 0;
        if (streamManager->ReadU32(address + 4, &found))
            return -1;
        if (found > id) {
            hi = probe - 1;
            probe -= static_cast<int64_t>(found - id);
        } else if (found < id) {
            lo = probe + 1;
            probe += static_cast<int64_t>(id - found);
        } else {
            return static_cast<int32_t>(probe);
        }
    }
    return -1;
}

void CMemoryRowIndex::Release() {
    delete this;
}

// ---------------------------------------------------------------------------------------
// CSlowRowIndex
// ---------------------------------------------------------------------------------------

CSlowRowIndex::CSlowRowIndex(IStreamManager* streamManager_, CTableDescriptor* table_)
    : table(table_), streamManager(streamManager_) {
    uint32_t first = table->GetFirstRecord();
    if (first != 0) {
        furthestPosition = lastPosition = 0;
        furthestAddress = lastAddress = first;
    }
    walkLimit = MaxRecordsInFile(streamManager);
}

bool CSlowRowIndex::StepAllowed(uint32_t* steps) {
    ++*steps;
    if (*steps <= walkLimit)
        return true;
    walkLimit = MaxRecordsInFile(streamManager);
    return *steps <= walkLimit;
}

void CSlowRowIndex::Remember(int32_t position, uint32_t address) {
    lastPosition = position;
    lastAddress = address;
    if (position > furthestPosition) {
        furthestPosition = position;
        furthestAddress = address;
    }
}

DBRESULT CSlowRowIndex::Append(uint32_t) {
    return DB_OK;
}

uint32_t CSlowRowIndex::GetAt(int32_t position) {
    if (position < 0)
        return 0;
    int32_t p;
    uint32_t address;
    if (furthestPosition >= 0 && position >= furthestPosition) {
        if (position == furthestPosition)
            return furthestAddress;
        p = furthestPosition;
        address = furthestAddress;
    } else if (lastPosition >= 0 && position >= lastPosition) {
        if (position == lastPosition)
            return lastAddress;
        p = lastPosition;
        address = lastAddress;
    } else {
        p = 0;
        address = table->GetFirstRecord();
    }
    uint32_t steps = 0;
    while (p < position && address != 0) {
        if (!StepAllowed(&steps))
            return 0;
        uint32_t next = 0;
        if (streamManager->ReadU32(address, &next))
            return 0;
        address = next;
        ++p;
    }
    if (address == 0)
        return 0;
    Remember(position, address);
    return address;
}

int32_t CSlowRowIndex::FindById(uint32_t id) {
    if (id == 0)
        return -1;
    int32_t position = -1;
    uint32_t address = 0;
    uint32_t found = 0;
    if (furthestPosition >= 0) {
        uint32_t r = 0;
        if (furthestAddress > UINT32_MAX - 4 || streamManager->ReadU32(furthestAddress + 4, &r))
            return -1;
        if (r == id)
            return furthestPosition;
        if (r < id) {
            position = furthestPosition;
            address = furthestAddress;
            found = r;
        }
    }
    if (lastPosition >= 0) {
        uint32_t r = 0;
        if (lastAddress > UINT32_MAX - 4 || streamManager->ReadU32(lastAddress + 4, &r))
            return -1;
        if (r == id)
            return lastPosition;
        if (r < id) {
            position = lastPosition;
            address = lastAddress;
            found = r;
        }
    }
    if (position < 0) {
        address = table->GetFirstRecord();
        if (address == 0 || address > UINT32_MAX - 4)
            return -1;
        if (streamManager->ReadU32(address + 4, &found))
            return -1;
        position = 0;
    }
    uint32_t steps = 0;
    while (found < id) {
        if (!StepAllowed(&steps) || position == INT32_MAX)
            return -1;
        uint32_t next = 0;
        if (streamManager->ReadU32(address, &next) || next == 0 || next > UINT32_MAX - 4)
            return -1;
        address = next;
        ++position;
        if (streamManager->ReadU32(address + 4, &found))
            return -1;
    }
    Remember(position, address);
    return found == id ? position : -1;
}

DBRESULT CSlowRowIndex::RemoveAt(int32_t position) {
    if (position < 0)
        return DB_OK;
    bool furthestRemoved = furthestPosition == position;
    if (furthestPosition > position)
        --furthestPosition;
    if (lastPosition > position) {
        --lastPosition;
    } else if (lastPosition == position) {
        lastPosition = -1;
        lastAddress = 0;
    }
    if (furthestRemoved) {
        furthestPosition = lastPosition;
        furthestAddress = lastAddress;
    }
    return DB_OK;
}

uint32_t CSlowRowIndex::GetFirst() {
    return table->GetFirstRecord();
}

uint32_t CSlowRowIndex::GetLast() {
    return table->GetLastRecord();
}

void CSlowRowIndex::Release() {
    delete this;
}

// ---------------------------------------------------------------------------------------
// The table's index
// ---------------------------------------------------------------------------------------

DBRESULT CTableDescriptor::GetRowIndex(IStreamManager* manager, CRowIndex** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (CRowIndex* existing = GetExistingRowIndex()) {
        *out = existing;
        return DB_OK;
    }
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    CRowIndex* index = nullptr;
    CMemoryRowIndex* memory = new (std::nothrow) CMemoryRowIndex(manager, this);
    if (memory) {
        if (memory->Init() == DB_OK)
            index = memory;
        else
            memory->Release();
    }
    if (!index)
        index = new (std::nothrow) CSlowRowIndex(manager, this);
    if (!index)
        return DBE_OUT_OF_MEMORY;
    SetRowIndex(index);
    *out = index;
    return DB_OK;
}
