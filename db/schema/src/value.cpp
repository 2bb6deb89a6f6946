// Typed values: construction, copies, and their value blocks in a database file.
#include <stdlib.h>
#include <string.h>

#include "quarnel/value.h"
#include "schema_internal.h"

namespace {

// Four zero bytes: an empty 8-bit string and an empty UTF-16 string at once.
alignas(4) const uint8_t kSharedEmpty[4] = {0, 0, 0, 0};

char* SharedEmptyString() {
    return reinterpret_cast<char*>(const_cast<uint8_t*>(kSharedEmpty));
}
char16_t* SharedEmptyWideString() {
    return reinterpret_cast<char16_t*>(const_cast<uint8_t*>(kSharedEmpty));
}

// Length of a zero-terminated text, counted no further than limit + 1.
template <typename C> uint32_t BoundedLength(const C* text, uint32_t limit) {
    uint32_t n = 0;
    if (!text)
        return 0;
    while (n <= limit && text[n] != 0)
        ++n;
    return n;
}

// Owned copy of exactly n units, terminated; null when out of memory.
template <typename C> C* CopyText(const C* text, uint32_t n) {
    C* copy = static_cast<C*>(malloc((static_cast<size_t>(n) + 1) * sizeof(C)));
    if (!copy)
        return nullptr;
    if (n)
        memcpy(copy, text, static_cast<size_t>(n) * sizeof(C));
    copy[n] = 0;
    return copy;
}

bool IsBlockType(uint16_t type) {
    return type == VALUE_STRING || type == VALUE_WSTRING || type == VALUE_BINARY16 ||
           type == VALUE_BLOB;
}

} // namespace

bool IsValueType(uint16_t type) {
    switch (type) {
    case VALUE_EMPTY:
    case VALUE_INT32:
    case VALUE_STRING:
    case VALUE_WSTRING:
    case VALUE_BLOB:
    case VALUE_BINARY16:
        return true;
    default:
        return false;
    }
}

CValue::CValue() : type_(VALUE_EMPTY), flags_(0) {
    memset(&data_, 0, sizeof(data_));
}

CValue::CValue(int32_t value) : CValue() {
    type_ = VALUE_INT32;
    data_.i = value;
}

CValue::CValue(const char16_t* text) : CValue() {
    type_ = VALUE_WSTRING;
    flags_ = VALUE_FLAG_BORROWED;
    data_.w = const_cast<char16_t*>(text);
}

CValue::~CValue() {
    Clear();
}

void CValue::Clear() {
    if ((flags_ & VALUE_FLAG_OWNED) && (type_ == VALUE_STRING || type_ == VALUE_WSTRING) &&
        data_.s) {
        free(data_.s);
    }
    type_ = VALUE_EMPTY;
    flags_ = 0;
    memset(&data_, 0, sizeof(data_));
}

DBRESULT CValue::InitAsType(uint16_t type) {
    Clear();
    switch (type) {
    case VALUE_INT32:
        type_ = VALUE_INT32;
        return DB_OK;
    case VALUE_STRING:
        type_ = VALUE_STRING;
        flags_ = VALUE_FLAG_BORROWED;
        data_.s = SharedEmptyString();
        return DB_OK;
    case VALUE_WSTRING:
        type_ = VALUE_WSTRING;
        flags_ = VALUE_FLAG_BORROWED;
        data_.w = SharedEmptyWideString();
        return DB_OK;
    case VALUE_BINARY16:
        type_ = VALUE_BINARY16;
        flags_ = VALUE_FLAG_BORROWED;
        return DB_OK;
    default:
        return DBE_UNSUPPORTED;
    }
}

DBRESULT CValue::SetWideString(const char16_t* text, uint16_t length) {
    Clear();
    if (!text || text[0] == 0)
        return InitAsType(VALUE_WSTRING);
    uint32_t n = length;
    if (length == VALUE_TEXT_OWN_LENGTH) {
        n = BoundedLength(text, VALUE_MAX_TEXT_LENGTH);
        if (n > VALUE_MAX_TEXT_LENGTH)
            return DBE_INVALID_ARGUMENT;
    }
    char16_t* copy = CopyText(text, n);
    if (!copy)
        return DBE_OUT_OF_MEMORY;
    type_ = VALUE_WSTRING;
    flags_ = VALUE_FLAG_OWNED;
    data_.w = copy;
    return DB_OK;
}

DBRESULT CValue::SetString(const char* text, uint16_t length) {
    Clear();
    if (!text || text[0] == 0)
        return InitAsType(VALUE_STRING);
    uint32_t n = length;
    if (length == VALUE_TEXT_OWN_LENGTH) {
        n = BoundedLength(text, VALUE_MAX_TEXT_LENGTH);
        if (n > VALUE_MAX_TEXT_LENGTH)
            return DBE_INVALID_ARGUMENT;
    }
    char* copy = CopyText(text, n);
    if (!copy)
        return DBE_OUT_OF_MEMORY;
    type_ = VALUE_STRING;
    flags_ = VALUE_FLAG_OWNED;
    data_.s = copy;
    return DB_OK;
}

DBRESULT CValue::Copy(CValue* out) const {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (out == this) {
        // Clearing the target would free the source.
        return type_ == VALUE_EMPTY ? DBE_UNSUPPORTED : DB_OK;
    }
    out->Clear();
    if (flags_ & VALUE_FLAG_BITWISE_COPY) {
        out->type_ = type_;
        out->flags_ = flags_;
        out->data_ = data_;
        return DB_OK;
    }
    switch (type_) {
    case VALUE_INT32:
        out->type_ = VALUE_INT32;
        out->data_.i = data_.i;
        return DB_OK;
    case VALUE_BINARY16:
        out->type_ = VALUE_BINARY16;
        out->flags_ = VALUE_FLAG_BORROWED;
        memcpy(out->data_.bytes, data_.bytes, sizeof(data_.bytes));
        return DB_OK;
    case VALUE_STRING:
        return out->SetString(data_.s, VALUE_TEXT_OWN_LENGTH);
    case VALUE_WSTRING:
        return out->SetWideString(data_.w, VALUE_TEXT_OWN_LENGTH);
    default:
        return DBE_UNSUPPORTED;
    }
}

void CValue::SetInt32(int32_t value) {
    Clear();
    type_ = VALUE_INT32;
    data_.i = value;
}

void CValue::SetBlobAddress(uint32_t address) {
    Clear();
    type_ = VALUE_BLOB;
    flags_ = VALUE_FLAG_BITWISE_COPY;
    data_.u = address;
}

void CValue::SetBinary16(const void* bytes) {
    Clear();
    type_ = VALUE_BINARY16;
    flags_ = VALUE_FLAG_BORROWED;
    if (bytes)
        memcpy(data_.bytes, bytes, sizeof(data_.bytes));
}

int32_t CValue::GetInt32() const {
    return type_ == VALUE_INT32 ? data_.i : 0;
}
uint32_t CValue::GetBlobAddress() const {
    return type_ == VALUE_BLOB ? data_.u : 0;
}
const char* CValue::GetString() const {
    return type_ == VALUE_STRING ? data_.s : nullptr;
}
const char16_t* CValue::GetWideString() const {
    return type_ == VALUE_WSTRING ? data_.w : nullptr;
}
const uint8_t* CValue::GetBinary16() const {
    return type_ == VALUE_BINARY16 ? data_.bytes : nullptr;
}

DBRESULT CValue::Load(IStreamManager* manager, uint32_t stored, uint16_t type) {
    Clear();
    switch (type) {
    case VALUE_EMPTY:
        return DB_OK;
    case VALUE_INT32:
        type_ = VALUE_INT32;
        data_.u = stored;
        return DB_OK;
    case VALUE_BLOB:
    case VALUE_STRING:
    case VALUE_WSTRING:
    case VALUE_BINARY16:
        break;
    default:
        return DBE_UNSUPPORTED;
    }
    // Address 0 is the database header, never a value block: no value is stored.
    if (stored == 0)
        return DB_OK;
    if (type == VALUE_BLOB) {
        type_ = VALUE_BLOB;
        flags_ = VALUE_FLAG_BITWISE_COPY;
        data_.u = stored;
        return DB_OK;
    }
    if (!manager)
        return DBE_INVALID_ARGUMENT;

    // Texts straight from the manager, without a window, where their length word tells the
    // file's byte order (a length that reads the same both ways does not).
    uint16_t rawLength = 0;
    if (type == VALUE_STRING || type == VALUE_WSTRING) {
        DBRESULT r = manager->ReadBytes(stored, 2, &rawLength);
        if (r)
            return r;
    }
    if ((type == VALUE_STRING || type == VALUE_WSTRING) && SwapBytes16(rawLength) != rawLength) {
        uint16_t n = 0;
        DBRESULT r = manager->ReadU16(stored, &n);
        if (r)
            return r;
        const bool swapped = n != rawLength;
        void* text = malloc((static_cast<size_t>(n) + 1) * (type == VALUE_STRING ? 1 : 2));
        if (!text)
            return DBE_OUT_OF_MEMORY;
        type_ = type;
        flags_ = VALUE_FLAG_OWNED;
        data_.s = static_cast<char*>(text);
        r = manager->ReadBytes(stored + 2, type == VALUE_STRING ? n : 2u * n, text);
        if (r) {
            Clear();
            return r;
        }
        if (type == VALUE_STRING) {
            data_.s[n] = 0;
            return DB_OK;
        }
        if (swapped) {
            for (uint32_t i = 0; i < n; ++i) {
                data_.w[i] = static_cast<char16_t>(SwapBytes16(static_cast<uint16_t>(data_.w[i])));
                if (data_.w[i] == 0)
                    break;
            }
        }
        data_.w[n] = 0;
        return DB_OK;
    }

    StreamHolder holder;
    DBRESULT r = manager->OpenRead(stored, DB_LENGTH_TO_END, holder.ReadTarget());
    if (r)
        return r;

    if (type == VALUE_BINARY16) {
        type_ = VALUE_BINARY16;
        flags_ = VALUE_FLAG_BORROWED;
        r = holder.Read(data_.bytes, sizeof(data_.bytes));
        if (r)
            Clear();
        return r;
    }

    uint16_t n = 0;
    r = holder.ReadU16(&n);
    if (r)
        return r;
    if (n == 0)
        return InitAsType(type);

    if (type == VALUE_STRING) {
        char* text = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
        if (!text)
            return DBE_OUT_OF_MEMORY;
        type_ = VALUE_STRING;
        flags_ = VALUE_FLAG_OWNED;
        data_.s = text;
        r = holder.Read(text, n);
        if (r) {
            Clear();
            return r;
        }
        text[n] = 0;
        return DB_OK;
    }

    char16_t* text =
        static_cast<char16_t*>(malloc((static_cast<size_t>(n) + 1) * sizeof(char16_t)));
    if (!text)
        return DBE_OUT_OF_MEMORY;
    type_ = VALUE_WSTRING;
    flags_ = VALUE_FLAG_OWNED;
    data_.w = text;
    r = holder.ReadWideChars(text, n);
    if (r) {
        Clear();
        return r;
    }
    text[n] = 0;
    return DB_OK;
}

uint32_t CValue::StoredBlockSize() const {
    switch (type_) {
    case VALUE_BINARY16:
        return 16;
    case VALUE_STRING: {
        const uint32_t n = BoundedLength(data_.s, VALUE_MAX_TEXT_LENGTH);
        return n > VALUE_MAX_TEXT_LENGTH ? 0 : n + 2;
    }
    case VALUE_WSTRING: {
        const uint32_t n = BoundedLength(data_.w, VALUE_MAX_TEXT_LENGTH);
        return n > VALUE_MAX_TEXT_LENGTH ? 0 : 2 * n + 2;
    }
    default:
        return 0;
    }
}

DBRESULT CValue::Store(IStreamManager* manager, uint32_t* stored) const {
    if (!stored)
        return DBE_INVALID_ARGUMENT;
    *stored = 0;
    switch (type_) {
    case VALUE_EMPTY:
        return DB_OK;
    case VALUE_INT32:
    case VALUE_BLOB:
        *stored = data_.u;
        return DB_OK;
    case VALUE_BINARY16:
    case VALUE_STRING:
    case VALUE_WSTRING:
        break;
    default:
        return DBE_UNSUPPORTED;
    }
    if (!manager)
        return DBE_INVALID_ARGUMENT;

    StreamHolder holder;
    if (type_ == VALUE_BINARY16) {
        DBRESULT r = manager->CreateStream(16, stored, holder.WriteTarget());
        if (r)
            return r;
        return holder.Write(data_.bytes, sizeof(data_.bytes));
    }

    if (type_ == VALUE_STRING) {
        const uint32_t n = BoundedLength(data_.s, VALUE_MAX_TEXT_LENGTH);
        if (n > VALUE_MAX_TEXT_LENGTH)
            return DBE_INVALID_ARGUMENT;
        DBRESULT r = manager->CreateStream(n + 2, stored, holder.WriteTarget());
        if (r)
            return r;
        r = holder.WriteU16(static_cast<uint16_t>(n));
        if (r || n == 0)
            return r;
        return holder.Write(data_.s, n);
    }

    const uint32_t n = BoundedLength(data_.w, VALUE_MAX_TEXT_LENGTH);
    if (n > VALUE_MAX_TEXT_LENGTH)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = manager->CreateStream(2 * n + 2, stored, holder.WriteTarget());
    if (r)
        return r;
    r = holder.WriteU16(static_cast<uint16_t>(n));
    if (r || n == 0)
        return r;
    return holder.WriteWideChars(data_.w, static_cast<uint16_t>(n));
}

DBRESULT FreeValueStorage(IStreamManager* manager, uint32_t stored, uint16_t type) {
    if (type == VALUE_EMPTY || type == VALUE_INT32)
        return DB_OK;
    if (!IsBlockType(type))
        return DBE_UNSUPPORTED;
    if (stored == 0)
        return DB_OK;
    if (!manager)
        return DBE_INVALID_ARGUMENT;

    uint32_t size = 0;
    {
        StreamHolder holder;
        DBRESULT r = manager->OpenRead(stored, DB_LENGTH_TO_END, holder.ReadTarget());
        if (r)
            return r;
        // The block may reach no further than the window, which ends with the file's data.
        const uint32_t reachable = holder.Reader()->GetRemaining();
        uint64_t wanted = 0;
        if (type == VALUE_BINARY16) {
            wanted = 16;
        } else if (type == VALUE_BLOB) {
            uint32_t length = 0;
            r = holder.ReadU32(&length);
            if (r)
                return r;
            wanted = static_cast<uint64_t>(length) + 8;
        } else {
            uint16_t n = 0;
            r = holder.ReadU16(&n);
            if (r)
                return r;
            wanted = (type == VALUE_STRING ? n : 2u * n) + 2u;
        }
        if (wanted > reachable)
            return DBE_END_OF_DATA;
        size = static_cast<uint32_t>(wanted);
    }
    return manager->FreeBlock(stored, size);
}
