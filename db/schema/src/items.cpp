// Schema items in linked blocks: item lists, attributes and the attribute collection.
#include <string.h>

#include <new>

#include "quarnel/items.h"
#include "schema_internal.h"

void ItemPointerArray::Clear() {
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete GetAt(i);
    FreeAll();
}

bool ItemPointerArray::Append(Quarnel_Item* item) {
    Quarnel_Item** slot = AddSlot();
    if (!slot)
        return false;
    *slot = item;
    return true;
}

DBRESULT SaveItemList(ItemPointerArray* items, IStreamManager* manager, uint32_t* first) {
    if (!first)
        return DBE_INVALID_ARGUMENT;
    *first = 0;
    if (!items || !manager)
        return DBE_INVALID_ARGUMENT;
    if (items->GetCount() == 0)
        return DB_OK;
    uint32_t previous = 0;
    DBRESULT r = items->GetAt(0)->Save(manager, &previous);
    if (r)
        return r;
    *first = previous;
    for (int32_t i = 1; i < items->GetCount(); ++i) {
        uint32_t next = 0;
        r = items->GetAt(i)->Save(manager, &next);
        if (r)
            return r;
        r = manager->WriteU32(previous, next);
        if (r)
            return r;
        previous = next;
    }
    return DB_OK;
}

// ---------------------------------------------------------------------------------------
// CAttribute
// ---------------------------------------------------------------------------------------

CAttribute::CAttribute() : value_(0), type_(VALUE_EMPTY) {
    name_[0] = 0;
}

bool CAttribute::IsAttributeType(uint16_t type) {
    return type == VALUE_INT32 || type == VALUE_STRING || type == VALUE_WSTRING ||
           type == VALUE_BINARY16;
}

DBRESULT CAttribute::FreeStorage(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    FreeValueStorage(manager, value_, type_);
    if (blockAddress_ == 0)
        return DB_OK;
    return manager->FreeBlock(blockAddress_, kBlockSize);
}

DBRESULT Quarnel_Item::LoadHead(IStreamManager* manager, uint32_t* address, uint32_t blockSize,
                                char16_t* name, uint16_t nameLength, StreamHolder* holder) {
    if (!manager || !address)
        return DBE_INVALID_ARGUMENT;
    blockAddress_ = *address;
    *address = 0;
    DBRESULT r = manager->OpenRead(blockAddress_, blockSize, holder->ReadTarget());
    if (r)
        return r;
    uint32_t next = 0;
    r = holder->ReadU32(&next);
    if (r)
        return r;
    *address = next;
    r = holder->ReadName(name, nameLength);
    name[nameLength] = 0;
    return r;
}

DBRESULT CAttribute::Load(IStreamManager* manager, uint32_t* address) {
    StreamHolder holder;
    DBRESULT r = LoadHead(manager, address, kBlockSize, name_, kNameLength, &holder);
    if (r)
        return r;
    r = holder.ReadU16(&type_);
    if (r)
        return r;
    return holder.ReadU32(&value_);
}

DBRESULT CAttribute::Save(IStreamManager* manager, uint32_t* address) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder holder;
    uint32_t block = 0;
    DBRESULT r = manager->CreateStream(kBlockSize, &block, holder.WriteTarget());
    if (r)
        return r;
    blockAddress_ = block;
    if (address)
        *address = block;
    r = holder.WriteU32(0);
    if (!r)
        r = holder.WriteName(name_, kNameLength);
    if (!r)
        r = holder.WriteU16(type_);
    if (!r)
        r = holder.WriteU32(value_);
    return r;
}

DBRESULT CAttribute::GetValue(IStreamManager* manager, CValue* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    out->Clear();
    if (value_ == 0 && type_ != VALUE_INT32)
        return DB_OK;
    return out->Load(manager, value_, type_);
}

DBRESULT CAttribute::Create(IStreamManager* manager, const char16_t* name, const CValue* v) {
    if (!manager || !name || !v)
        return DBE_INVALID_ARGUMENT;
    CopyName(name_, name, kNameLength);
    if (!IsAttributeType(v->GetType()))
        return DBE_UNSUPPORTED;
    type_ = v->GetType();
    const uint32_t valueSize = v->StoredBlockSize();
    uint32_t word = 0;
    DBRESULT r = v->Store(manager, &word);
    if (r) {
        if (word != 0 && valueSize != 0)
            manager->FreeBlock(word, valueSize);
        return r;
    }
    value_ = word;
    r = Save(manager, nullptr);
    if (r) {
        // Latest block first, so that the end of the data moves back over both.
        if (blockAddress_ != 0)
            manager->FreeBlock(blockAddress_, kBlockSize);
        if (word != 0 && valueSize != 0)
            manager->FreeBlock(word, valueSize);
        blockAddress_ = 0;
        value_ = 0;
    }
    return r;
}

DBRESULT CAttribute::CheckStoredBlocks(IStreamManager* manager) const {
    DBRESULT r = CheckStoredBlock(manager, blockAddress_, kBlockSize);
    // The value block's own length is checked when it is freed.
    if (!r && value_ != 0 && type_ != VALUE_INT32 && value_ < kFirstBlockAddress)
        r = DBE_NOT_FOUND;
    return r;
}

DBRESULT CAttribute::SetValue(IStreamManager* manager, const CValue* v) {
    if (!manager || !v)
        return DBE_INVALID_ARGUMENT;
    const uint16_t newType = v->GetType();
    if (!IsAttributeType(newType))
        return DBE_UNSUPPORTED;
    if (blockAddress_ == 0)
        return DBE_WRONG_STATE;
    DBRESULT r = CheckStoredBlocks(manager);
    if (r)
        return r;

    const uint32_t valueSize = v->StoredBlockSize();
    uint32_t word = 0;
    r = v->Store(manager, &word);
    if (r == DB_OK) {
        if (newType == type_) {
            r = manager->WriteU32(blockAddress_ + 40, word);
        } else {
            // The type and the word change together, in one write, so they always agree.
            StreamHolder holder;
            r = manager->OpenWrite(blockAddress_ + 38, 6, holder.WriteTarget());
            if (r == DB_OK) {
                const bool swapped = holder.IsSwapped();
                const uint16_t t = swapped ? SwapBytes16(newType) : newType;
                const uint32_t w = swapped ? SwapBytes32(word) : word;
                uint8_t bytes[6];
                memcpy(bytes, &t, 2);
                memcpy(bytes + 2, &w, 4);
                r = holder.Write(bytes, sizeof(bytes));
            }
        }
    }
    if (r) {
        if (word != 0 && valueSize != 0)
            manager->FreeBlock(word, valueSize);
        return r;
    }
    const uint32_t oldWord = value_;
    const uint16_t oldType = type_;
    value_ = word;
    type_ = newType;
    // The new value is in place; a failure to free the old block cannot undo that.
    if (oldWord != 0)
        FreeValueStorage(manager, oldWord, oldType);
    return DB_OK;
}

// ---------------------------------------------------------------------------------------
// Quarnel_DynamicItemsCollection
// ---------------------------------------------------------------------------------------

template <class Item> int32_t Quarnel_DynamicItemsCollection<Item>::GetCount() {
    Load();
    return items_.GetCount();
}

template <class Item> void Quarnel_DynamicItemsCollection<Item>::Reset() {
    items_.Clear();
    loaded_ = false;
}

template <class Item>
void Quarnel_DynamicItemsCollection<Item>::Bind(IStreamManager* manager, uint32_t root) {
    Reset();
    manager_ = manager;
    root_ = root;
}

template <class Item> DBRESULT Quarnel_DynamicItemsCollection<Item>::Load() {
    if (loaded_)
        return DB_OK;
    if (!manager_)
        return DBE_WRONG_STATE;
    uint32_t address = 0;
    DBRESULT r = manager_->ReadU32(root_, &address);
    if (r)
        return r;
    // No list can hold more blocks than the file's data has room for: a longer one loops.
    const uint32_t limit = address ? ReachableData(manager_, 0) / Item::kBlockSize : 0;
    uint32_t count = 0;
    while (address != 0) {
        if (count >= limit) {
            r = DBE_LIMIT_EXCEEDED;
            break;
        }
        Item* item = new (std::nothrow) Item();
        if (!item) {
            r = DBE_OUT_OF_MEMORY;
            break;
        }
        r = item->Load(manager_, &address);
        if (r) {
            delete item;
            break;
        }
        if (!items_.Append(item)) {
            delete item;
            r = DBE_OUT_OF_MEMORY;
            break;
        }
        ++count;
    }
    if (r) {
        // Not loaded: the next use reads the list again rather than trust a part of it.
        items_.Clear();
        return r;
    }
    loaded_ = true;
    return DB_OK;
}

template <class Item>
DBRESULT Quarnel_DynamicItemsCollection<Item>::AppendLinked(Item* item, uint32_t address) {
    if (!manager_)
        return DBE_WRONG_STATE;
    if (!item)
        return DBE_INVALID_ARGUMENT;
    // The last item's block comes from the file: its next word must lie in the data.
    const int32_t n = items_.GetCount();
    DBRESULT r = n == 0 ? DB_OK
                        : CheckStoredBlock(manager_, items_.GetAt(n - 1)->GetBlockAddress(),
                                           Item::kBlockSize);
    if (r)
        return r;
    if (!items_.Append(item))
        return DBE_OUT_OF_MEMORY;
    const uint32_t word = n == 0 ? root_ : items_.GetAt(n - 1)->GetBlockAddress();
    r = manager_->WriteU32(word, address);
    if (r)
        items_.DropLast();
    return r;
}

template <class Item> DBRESULT Quarnel_DynamicItemsCollection<Item>::RemoveAt(int32_t index) {
    DBRESULT r = Load();
    if (r)
        return r;
    const int32_t n = items_.GetCount();
    if (index < 0 || index >= n)
        return DBE_INVALID_ARGUMENT;
    const uint32_t word = index == 0 ? root_ : items_.GetAt(index - 1)->GetBlockAddress();
    const uint32_t next = index + 1 < n ? items_.GetAt(index + 1)->GetBlockAddress() : 0;
    // The previous item's block and the removed one (freed) come from the file.
    if (index > 0)
        r = CheckStoredBlock(manager_, word, Item::kBlockSize);
    if (!r)
        r = static_cast<Item*>(items_.GetAt(index))->CheckStoredBlocks(manager_);
    if (r)
        return r;
    r = manager_->WriteU32(word, next);
    if (r)
        return r;
    Quarnel_Item* item = items_.GetAt(index);
    item->FreeStorage(manager_);
    delete item;
    items_.RemoveAt(index);
    return DB_OK;
}

template class Quarnel_DynamicItemsCollection<CAttribute>;

// ---------------------------------------------------------------------------------------
// CAttributesCollection
// ---------------------------------------------------------------------------------------

int32_t CAttributesCollection::Find(const char16_t* name) const {
    for (int32_t i = 0; i < items_.GetCount(); ++i) {
        if (WideStringEquals(ItemAt(i)->GetName(), name))
            return i;
    }
    return -1;
}

int32_t CAttributesCollection::GetCount() {
    return Quarnel_DynamicItemsCollection<CAttribute>::GetCount();
}

const char16_t* CAttributesCollection::GetName(uint32_t index) {
    if (Load() != DB_OK)
        return nullptr;
    if (index >= static_cast<uint32_t>(items_.GetCount()))
        return nullptr;
    return ItemAt(static_cast<int32_t>(index))->GetName();
}

DBRESULT CAttributesCollection::GetValue(const char16_t* name, CValue* out) {
    if (!name || !out)
        return DBE_INVALID_ARGUMENT;
    out->Clear();
    DBRESULT r = Load();
    if (r)
        return r;
    const int32_t i = Find(name);
    if (i < 0)
        return DBE_NOT_FOUND;
    return ItemAt(i)->GetValue(manager_, out);
}

DBRESULT CAttributesCollection::GetValueByIndex(uint32_t index, CValue* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    out->Clear();
    DBRESULT r = Load();
    if (r)
        return r;
    if (index >= static_cast<uint32_t>(items_.GetCount()))
        return DBE_NOT_FOUND;
    return ItemAt(static_cast<int32_t>(index))->GetValue(manager_, out);
}

DBRESULT CAttributesCollection::SetValue(const char16_t* name, const CValue* v) {
    if (!name || !v)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = Load();
    if (r)
        return r;
    const int32_t i = Find(name);
    if (i >= 0)
        return ItemAt(i)->SetValue(manager_, v);

    CAttribute* attribute = new (std::nothrow) CAttribute();
    if (!attribute)
        return DBE_OUT_OF_MEMORY;
    r = attribute->Create(manager_, name, v);
    if (r == DB_OK) {
        r = AppendLinked(attribute, attribute->GetBlockAddress());
        if (r) {
            manager_->FreeBlock(attribute->GetBlockAddress(), CAttribute::kBlockSize);
            const uint32_t valueSize = v->StoredBlockSize();
            if (valueSize != 0 && attribute->GetStoredWord() != 0) {
                manager_->FreeBlock(attribute->GetStoredWord(), valueSize);
            }
        }
    }
    if (r)
        delete attribute;
    return r;
}

DBRESULT CAttributesCollection::Remove(const char16_t* name) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = Load();
    if (r)
        return r;
    const int32_t i = Find(name);
    if (i < 0)
        return DBE_NOT_FOUND;
    return RemoveAt(i);
}
