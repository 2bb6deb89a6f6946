// Binary field helpers: byte order, fixed-length names, time, database ids and the stream
// holder through which blocks are read and written.
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <chrono>

#include "quarnel/value.h"
#include "schema_internal.h"

bool HostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    memcpy(&first, &probe, 1);
    return first == 1;
}

bool WideStringEquals(const char16_t* a, const char16_t* b) {
    if (!a || !b)
        return a == b;
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

void CopyName(char16_t* out, const char16_t* text, uint32_t n) {
    uint32_t i = 0;
    if (text) {
        for (; i < n && text[i] != 0; ++i)
            out[i] = text[i];
    }
    out[i] = 0;
}

uint32_t CurrentTime() {
    return static_cast<uint32_t>(static_cast<uint64_t>(time(nullptr)));
}

namespace {

// Process-wide, started from the clock at the first id.
uint32_t g_idCounter = 0;
bool g_idCounterStarted = false;

} // namespace

void* GenerateDataBaseId(void* out) {
    if (!out)
        return nullptr;
    if (!g_idCounterStarted) {
        g_idCounter = CurrentTime();
        g_idCounterStarted = true;
    }
    const uint32_t t = CurrentTime() + g_idCounter;
    ++g_idCounter;
    const uint32_t k = QuarnelTickCount();
    const uint32_t a[4] = {t, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out)), k,
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&GenerateDataBaseId))};
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t mixed = ((0x7FFFFD47u << (i % 3)) ^ (t * k)) * a[i % 4];
        bytes[i] = static_cast<uint8_t>(mixed >> 2);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// StreamHolder
// ---------------------------------------------------------------------------------------

StreamHolder::StreamHolder(IReadStream* stream, bool notOwned)
    : reader_(stream), notOwned_(notOwned) {}

StreamHolder::StreamHolder(IWriteStream* stream, bool notOwned)
    : writer_(stream), notOwned_(notOwned) {}

void StreamHolder::Release() {
    if (!notOwned_) {
        if (reader_)
            reader_->Release();
        if (writer_)
            writer_->Release();
    }
    reader_ = nullptr;
    writer_ = nullptr;
    notOwned_ = false;
}

IReadStream** StreamHolder::ReadTarget() {
    Release();
    return &reader_;
}

IWriteStream** StreamHolder::WriteTarget() {
    Release();
    return &writer_;
}

bool StreamHolder::IsSwapped() const {
    uint32_t flags = 0;
    if (reader_) {
        flags = reader_->GetFlags();
    } else if (writer_) {
        flags = writer_->GetFlags();
    }
    return (flags & STREAM_ORDER_SWAPPED) != 0;
}

DBRESULT StreamHolder::Read(void* buffer, uint32_t n) {
    if (!reader_)
        return DBE_WRONG_STATE;
    if (n == 0)
        return DB_OK;
    return reader_->Read(buffer, n);
}

DBRESULT StreamHolder::ReadU16(uint16_t* v) {
    if (!reader_)
        return DBE_WRONG_STATE;
    if (!v)
        return DBE_INVALID_ARGUMENT;
    uint16_t raw = 0;
    DBRESULT r = reader_->Read(&raw, 2);
    if (r)
        return r;
    *v = IsSwapped() ? SwapBytes16(raw) : raw;
    return DB_OK;
}

DBRESULT StreamHolder::ReadU32(uint32_t* v) {
    if (!reader_)
        return DBE_WRONG_STATE;
    if (!v)
        return DBE_INVALID_ARGUMENT;
    uint32_t raw = 0;
    DBRESULT r = reader_->Read(&raw, 4);
    if (r)
        return r;
    *v = IsSwapped() ? SwapBytes32(raw) : raw;
    return DB_OK;
}

DBRESULT StreamHolder::ReadName(char16_t* buffer, uint16_t n) {
    if (!reader_)
        return DBE_WRONG_STATE;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t byte = reader_->GetByte();
        if (byte < 0)
            return DBE_END_OF_DATA;
        buffer[i] = static_cast<char16_t>(byte);
    }
    return DB_OK;
}

DBRESULT StreamHolder::ReadWideChars(char16_t* buffer, uint16_t n) {
    if (!reader_)
        return DBE_WRONG_STATE;
    if (n == 0)
        return DB_OK;
    DBRESULT r = reader_->Read(buffer, 2u * n);
    if (r)
        return r;
    if (IsSwapped()) {
        for (uint32_t i = 0; i < n; ++i) {
            buffer[i] = static_cast<char16_t>(SwapBytes16(static_cast<uint16_t>(buffer[i])));
            if (buffer[i] == 0)
                break;
        }
    }
    return DB_OK;
}

DBRESULT StreamHolder::Write(const void* buffer, uint32_t n) {
    if (!writer_)
        return DBE_WRONG_STATE;
    if (n == 0)
        return DB_OK;
    return writer_->Write(buffer, n);
}

DBRESULT StreamHolder::WriteU16(uint16_t v) {
    if (!writer_)
        return DBE_WRONG_STATE;
    if (IsSwapped())
        v = SwapBytes16(v);
    return writer_->Write(&v, 2);
}

DBRESULT StreamHolder::WriteU32(uint32_t v) {
    if (!writer_)
        return DBE_WRONG_STATE;
    if (IsSwapped())
        v = SwapBytes32(v);
    return writer_->Write(&v, 4);
}

DBRESULT StreamHolder::WriteName(const char16_t* text, uint16_t n) {
    if (!writer_)
        return DBE_WRONG_STATE;
    // Written in chunks; the bytes are those of one PutByte per character.
    uint8_t chunk[64];
    uint32_t done = 0;
    bool ended = !text;
    while (done < n) {
        const uint32_t count = (n - done < sizeof(chunk)) ? n - done : sizeof(chunk);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ended && text[done + i] == 0)
                ended = true;
            chunk[i] = ended ? 0 : static_cast<uint8_t>(text[done + i] & 0xFF);
        }
        DBRESULT r = writer_->Write(chunk, count);
        if (r)
            return r;
        done += count;
    }
    return DB_OK;
}

DBRESULT StreamHolder::WriteWideChars(const char16_t* text, uint16_t n) {
    if (!writer_)
        return DBE_WRONG_STATE;
    const bool swapped = IsSwapped();
    // Written in chunks; the bytes are those of one WriteU16 per unit.
    uint16_t chunk[256];
    uint32_t done = 0;
    bool ended = !text;
    while (done < n) {
        const uint32_t count = (n - done < 256u) ? n - done : 256u;
        for (uint32_t i = 0; i < count; ++i) {
            if (!ended && text[done + i] == 0)
                ended = true;
            const uint16_t unit = ended ? 0 : static_cast<uint16_t>(text[done + i]);
            chunk[i] = swapped ? SwapBytes16(unit) : unit;
        }
        DBRESULT r = writer_->Write(chunk, 2 * count);
        if (r)
            return r;
        done += count;
    }
    return DB_OK;
}

uint32_t ReachableData(IStreamManager* manager, uint32_t address) {
    if (!manager)
        return 0;
    StreamHolder holder;
    if (manager->OpenRead(address, DB_LENGTH_TO_END, holder.ReadTarget()) != DB_OK)
        return 0;
    return holder.Reader() ? holder.Reader()->GetRemaining() : 0;
}

DBRESULT CheckStoredBlock(IStreamManager* manager, uint32_t address, uint32_t size) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (address < kFirstBlockAddress || size > ReachableData(manager, address))
        return DBE_NOT_FOUND;
    return DB_OK;
}
