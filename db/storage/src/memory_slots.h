// Memory kept from use to use for a few short-lived objects (stream windows and the streams
// that wrap them), so that making one needs no heap call. A slot lends its memory to one
// object at a time; the object gives it back when it ends, or frees it itself when the pool
// went away first (the pool then orphans it).
#ifndef QUARNEL_STORAGE_MEMORY_SLOTS_H
#define QUARNEL_STORAGE_MEMORY_SLOTS_H

#include <stddef.h>
#include <stdlib.h>

namespace quarnel_storage {

// An object that may live in lent memory: told when its pool goes away first.
struct SlotUser {
    virtual void Orphan() = 0;

protected:
    ~SlotUser() = default;
};

struct MemorySlot {
    void* memory = nullptr;
    SlotUser* user = nullptr; // the object living in the memory, while lent
    bool busy = false;
};

// What an object made in lent memory keeps of it: nothing for one made on the heap.
struct SlotLease {
    MemorySlot* slot = nullptr; // null once the pool has gone
    void* memory = nullptr;

    bool InSlot() const { return memory != nullptr; }
    // After the object has been destroyed: the memory back to its slot, or freed.
    void GiveBack() const {
        if (slot) {
            slot->busy = false;
            slot->user = nullptr;
        } else {
            free(memory);
        }
    }
};

template <int N> class MemorySlots {
public:
    MemorySlots() = default;
    MemorySlots(const MemorySlots&) = delete;
    MemorySlots& operator=(const MemorySlots&) = delete;

    // The memory of the first free slot (made of bytes on its first use; every lend of a pool
    // asks the same size), now busy; an empty lease when every slot is busy or the memory
    // cannot be had. The object made in it is then given to Hold.
    SlotLease Lend(size_t bytes) {
        for (MemorySlot& s : slots_) {
            if (s.busy)
                continue;
            if (!s.memory)
                s.memory = malloc(bytes);
            if (!s.memory)
                return SlotLease();
            s.busy = true;
            return SlotLease{&s, s.memory};
        }
        return SlotLease();
    }
    static void Hold(const SlotLease& lease, SlotUser* user) { lease.slot->user = user; }
    // Whether Lend would find memory already made.
    bool AtHand() const {
        for (const MemorySlot& s : slots_)
            if (!s.busy)
                return s.memory != nullptr;
        return false;
    }
    // Frees the memory of the free slots and orphans the objects still out, which then free
    // theirs themselves.
    void FreeAll() {
        for (MemorySlot& s : slots_) {
            if (!s.busy)
                free(s.memory);
            else if (s.user)
                s.user->Orphan();
            s = MemorySlot();
        }
    }

private:
    MemorySlot slots_[N];
};

} // namespace quarnel_storage

#endif // QUARNEL_STORAGE_MEMORY_SLOTS_H
