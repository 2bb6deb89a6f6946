// Opens a database file that may be damaged or hostile and uses all of it: header,
// attributes, every table, field, record, value and BLOB, moves by position and id, and
// optionally changes (add, edit, delete, copy). Every result code is accepted; what matters
// is that nothing crashes, hangs or grows without bound. Shared by the damaged-file sweep
// and the fuzz target.
#ifndef QUARNEL_DAMAGED_WALK_H
#define QUARNEL_DAMAGED_WALK_H

#include <stdint.h>

#include <functional>

#include "quarnel/database.h"

struct DamagedWalkStats {
    uint32_t opened = 0;  // files that opened, copies included
    uint32_t records = 0; // records reached
    uint32_t blobBytes = 0;
    // Every result and every value the walk read, folded together: two walks of one file
    // that got the same answers have the same digest.
    uint64_t digest = 0xcbf29ce484222325ull;
    void Fold(uint64_t v) { digest = (digest ^ v) * 0x100000001b3ull; }
};

// Walks the file name of storage. With change set, also adds, edits and deletes records,
// sets, adds and removes attributes and copies the database to copyName (when not null) in
// the same storage, then walks the copy. afterChange (when given) runs after every change
// made to the file name.
void WalkDamagedDataBase(IDBStorage* storage, const char16_t* name, bool change,
                         const char16_t* copyName, DamagedWalkStats* stats,
                         const std::function<void()>& afterChange = nullptr);

#endif // QUARNEL_DAMAGED_WALK_H
