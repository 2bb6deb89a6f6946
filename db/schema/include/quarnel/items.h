// Schema items kept in linked blocks, the database's attributes and their collection.
//
// Every item block begins with a u32 next word (0 after the last block); a list starts at a
// root word elsewhere in the file. Attribute block (44 bytes):
//   +0 u32 next, +4 name (34 bytes, one byte per character), +38 u16 value type,
//   +40 u32 stored word of the value.
#ifndef QUARNEL_ITEMS_H
#define QUARNEL_ITEMS_H

#include <stdint.h>

#include "quarnel/array.h"
#include "quarnel/storage.h"
#include "quarnel/value.h"

// One stream window for one block operation (inside the library).
class StreamHolder;

// Base of the schema items (attribute, field, table).
class Quarnel_Item {
public:
    Quarnel_Item() = default;
    virtual ~Quarnel_Item() = default;
    Quarnel_Item(const Quarnel_Item&) = delete;
    Quarnel_Item& operator=(const Quarnel_Item&) = delete;

    // Frees the item's blocks in the file.
    virtual DBRESULT FreeStorage(IStreamManager* manager) = 0;
    // Reads the item from the block at *address, keeps that address, and replaces *address
    // with the block's next word (0 when the read fails before it).
    virtual DBRESULT Load(IStreamManager* manager, uint32_t* address) = 0;
    // Writes the item into a new block with next word 0 and keeps its address; gives it in
    // *address when address is not null.
    virtual DBRESULT Save(IStreamManager* manager, uint32_t* address) = 0;

    uint32_t GetBlockAddress() const { return blockAddress_; }

protected:
    // The head every item block starts with: keeps *address as the item's block, opens
    // blockSize bytes there in holder, reads the next word into *address (0 until it is read)
    // and the name of nameLength bytes into name (nameLength + 1 units, terminated).
    DBRESULT LoadHead(IStreamManager* manager, uint32_t* address, uint32_t blockSize,
                      char16_t* name, uint16_t nameLength, StreamHolder* holder);

    uint32_t blockAddress_ = 0;
};

// Item pointers, owned: Clear and the destructor delete the items, last first.
class ItemPointerArray : public ReallocableArray<Quarnel_Item*, 10> {
public:
    ItemPointerArray() = default;
    ~ItemPointerArray() { Clear(); }
    void Clear();
    // Appends item; false (item not taken) when the array cannot grow.
    bool Append(Quarnel_Item* item);
};

// Saves every item as a new block, linked in array order; *first receives the first block
// (0 for an empty array). Stops at the first failure.
DBRESULT SaveItemList(ItemPointerArray* items, IStreamManager* manager, uint32_t* first);

// A named typed value of the database.
class CAttribute : public Quarnel_Item {
public:
    static constexpr uint32_t kBlockSize = 44;
    static constexpr uint16_t kNameLength = 34;

    CAttribute();

    DBRESULT FreeStorage(IStreamManager* manager) override;
    DBRESULT Load(IStreamManager* manager, uint32_t* address) override;
    DBRESULT Save(IStreamManager* manager, uint32_t* address) override;
    // The attribute's block and its value block, read from the file, lie past the header and
    // (the block) inside the data; DBE_NOT_FOUND (a damaged file) otherwise.
    DBRESULT CheckStoredBlocks(IStreamManager* manager) const;

    // The attribute's value; an empty stored word of a block type gives an empty value.
    DBRESULT GetValue(IStreamManager* manager, CValue* out);
    // Names a new attribute and writes its value block and attribute block. Types other than
    // VALUE_INT32, VALUE_STRING, VALUE_WSTRING and VALUE_BINARY16 are DBE_UNSUPPORTED. On
    // failure the blocks it made are freed and nothing else in the file changes.
    DBRESULT Create(IStreamManager* manager, const char16_t* name, const CValue* v);
    // Replaces the value: a new value block, then the new word (and the type, when it changes)
    // written into the attribute block, then the old block freed. On failure the attribute and
    // its old value stay and the new block is freed.
    DBRESULT SetValue(IStreamManager* manager, const CValue* v);

    const char16_t* GetName() const { return name_; }
    uint16_t GetType() const { return type_; }
    uint32_t GetStoredWord() const { return value_; }

    // The types an attribute can hold.
    static bool IsAttributeType(uint16_t type);

private:
    uint32_t value_;
    uint16_t type_;
    char16_t name_[kNameLength + 1];
};

// A list of items read lazily from a bound file and mirrored from then on.
template <class Item> class Quarnel_DynamicItemsCollection {
public:
    Quarnel_DynamicItemsCollection() = default;
    virtual ~Quarnel_DynamicItemsCollection() = default;
    Quarnel_DynamicItemsCollection(const Quarnel_DynamicItemsCollection&) = delete;
    Quarnel_DynamicItemsCollection& operator=(const Quarnel_DynamicItemsCollection&) = delete;

    // Loads the list if needed (a failure is not reported here); the number of items held.
    virtual int32_t GetCount();

    // Deletes the items held; the list is read again at the next use.
    void Reset();
    // Reset, then keeps the manager (not owned) and the address of the list's root word.
    void Bind(IStreamManager* manager, uint32_t root);
    // Reads the list once. DBE_WRONG_STATE when never bound; a list longer than the file's
    // data can hold is DBE_LIMIT_EXCEEDED. A failed load leaves the collection not loaded.
    DBRESULT Load();
    // Appends an item whose block exists and links the block at the end of the list.
    DBRESULT AppendLinked(Item* item, uint32_t address);
    // Unlinks item index in the file, frees its blocks and deletes it.
    DBRESULT RemoveAt(int32_t index);

    bool IsLoaded() const { return loaded_; }
    IStreamManager* GetManager() const { return manager_; }
    Item* ItemAt(int32_t index) const { return static_cast<Item*>(items_.GetAt(index)); }

protected:
    ItemPointerArray items_;
    IStreamManager* manager_ = nullptr;
    uint32_t root_ = 0;
    bool loaded_ = false;
};

extern template class Quarnel_DynamicItemsCollection<CAttribute>;

// The database's attributes as callers see them. Each operation loads the list first and
// returns a load failure; names are compared exactly.
struct IAttributesCollection {
    virtual int32_t GetCount() = 0;
    // Points into the collection; null for an index out of range or a failed load.
    virtual const char16_t* GetName(uint32_t index) = 0;
    // DBE_NOT_FOUND when no attribute has the name.
    virtual DBRESULT GetValue(const char16_t* name, CValue* out) = 0;
    // DBE_NOT_FOUND for an index out of range.
    virtual DBRESULT GetValueByIndex(uint32_t index, CValue* out) = 0;
    // Replaces the value of the attribute of that name or adds one at the end of the list.
    virtual DBRESULT SetValue(const char16_t* name, const CValue* v) = 0;
    // DBE_NOT_FOUND when no attribute has the name.
    virtual DBRESULT Remove(const char16_t* name) = 0;

protected:
    ~IAttributesCollection() = default;
};

class CAttributesCollection : public Quarnel_DynamicItemsCollection<CAttribute>,
                              public IAttributesCollection {
public:
    CAttributesCollection() = default;

    int32_t GetCount() override;
    const char16_t* GetName(uint32_t index) override;
    DBRESULT GetValue(const char16_t* name, CValue* out) override;
    DBRESULT GetValueByIndex(uint32_t index, CValue* out) override;
    DBRESULT SetValue(const char16_t* name, const CValue* v) override;
    DBRESULT Remove(const char16_t* name) override;

private:
    int32_t Find(const char16_t* name) const;
};

#endif // QUARNEL_ITEMS_H
