#include "dbtest/file_layout.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <set>

namespace dbtest {

namespace {

// The file format, as the tests know it.
constexpr uint32_t kHeaderSize = 100;
constexpr uint32_t kHeaderAttributes = 92;
constexpr uint32_t kHeaderTables = 96;
constexpr uint32_t kAttributeSize = 44;
constexpr uint32_t kTableSize = 64;
constexpr uint32_t kFieldSize = 48;
constexpr uint32_t kRecordSize = 20;
constexpr uint16_t kInt32 = 1;
constexpr uint16_t kString = 16;
constexpr uint16_t kWideString = 32;
constexpr uint16_t kBlob = 256;
constexpr uint16_t kBinary16 = 512;

std::string At(uint32_t address) {
    return " at " + std::to_string(address);
}

class Walker {
public:
    explicit Walker(const Bytes& file) : file_(file) {}

    FileLayout Run() {
        out_.big = IsBigEndianFile(file_);
        if (!out_.big && !(file_.size() >= 2 && file_[0] == 0x4E && file_[1] == 0x51))
            return Fail("no database magic");
        out_.trailer = CheckTrailer(file_, out_.big);
        if (!out_.trailer.ok)
            return Fail("trailer: " + out_.trailer.error);
        end_ = out_.trailer.end;
        if (!Take(0, kHeaderSize, "header"))
            return out_;
        Int16(0);
        Int16(2);
        for (uint32_t o = 84; o < kHeaderSize; o += 4)
            Int32(o);
        Attributes();
        Tables();
        const uint32_t size = static_cast<uint32_t>(file_.size());
        for (uint32_t o = end_ + 4; o < size; o += 4)
            Int32(o);
        if (out_.error.empty())
            out_.ok = true;
        return out_;
    }

private:
    FileLayout Fail(const std::string& error) {
        if (out_.error.empty())
            out_.error = error;
        out_.ok = false;
        return out_;
    }
    bool Failed() const { return !out_.error.empty(); }
    uint16_t U16(uint32_t o) { return Get16(file_, o, out_.big); }
    uint32_t U32(uint32_t o) { return Get32(file_, o, out_.big); }
    void Int16(uint32_t o) { out_.integers16.push_back(o); }
    void Int32(uint32_t o) { out_.integers32.push_back(o); }

    // Records a block; false (and the error) when it does not lie in the data or was seen.
    bool Take(uint32_t address, uint64_t size, const char* what) {
        if (Failed())
            return false;
        if (address + size > end_) {
            Fail(std::string(what) + At(address) + " runs past the end of data");
            return false;
        }
        if (!seen_.insert(address).second) {
            Fail(std::string(what) + At(address) + " is reached twice");
            return false;
        }
        out_.blocks.push_back({address, static_cast<uint32_t>(size), what});
        return true;
    }

    void Value(uint16_t type, uint32_t word) {
        if (type == kInt32 || word == 0)
            return;
        if (word + 2ull > end_) {
            Fail("value" + At(word) + " past the end of data");
            return;
        }
        if (type == kString) {
            if (Take(word, U16(word) + 2ull, "string"))
                Int16(word);
        } else if (type == kWideString) {
            const uint32_t n = U16(word);
            if (Take(word, 2ull * n + 2, "wide string"))
                for (uint32_t k = 0; k <= n; ++k)
                    Int16(word + 2 * k);
        } else if (type == kBinary16) {
            Take(word, 16, "16 bytes");
        } else if (type == kBlob) {
            if (word + 8ull > end_) {
                Fail("BLOB" + At(word) + " past the end of data");
                return;
            }
            const uint32_t length = U32(word);
            if (!Take(word, 8ull + length, "BLOB"))
                return;
            Int32(word);
            Int32(word + 4);
            ++out_.blobs;
            if (U32(word + 4) != ReferenceCrc(file_.data() + word + 8, length))
                Fail("BLOB" + At(word) + ": stored CRC does not match its data");
        } else {
            Fail("unknown value type " + std::to_string(type) + At(word));
        }
    }

    void Attributes() {
        for (uint32_t a = U32(kHeaderAttributes); a != 0 && !Failed(); a = U32(a)) {
            if (!Take(a, kAttributeSize, "attribute"))
                return;
            Int32(a);
            Int16(a + 38);
            Int32(a + 40);
            Value(U16(a + 38), U32(a + 40));
        }
    }

    void Tables() {
        for (uint32_t t = U32(kHeaderTables); t != 0 && !Failed(); t = U32(t)) {
            if (!Take(t, kTableSize, "table"))
                return;
            Int32(t);
            for (uint32_t o = 36; o < kTableSize; o += 4)
                Int32(t + o);
            std::vector<uint16_t> types;
            for (uint32_t f = U32(t + 60); f != 0 && !Failed(); f = U32(f)) {
                if (!Take(f, kFieldSize, "field"))
                    return;
                Int32(f);
                Int16(f + 36);
                Int16(f + 38);
                Int32(f + 40);
                Int32(f + 44);
                types.push_back(U16(f + 36));
                Value(U16(f + 36), U32(f + 44));
            }
            Records(U32(t + 52), types);
        }
    }

    void Records(uint32_t first, const std::vector<uint16_t>& types) {
        for (uint32_t r = first; r != 0 && !Failed(); r = U32(r)) {
            if (!Take(r, kRecordSize, "record"))
                return;
            for (uint32_t o = 0; o < kRecordSize; o += 4)
                Int32(r + o);
            ++out_.records;
            const uint32_t values = U32(r + 12), mask = U32(r + 16);
            if (mask == 0)
                continue;
            uint32_t n = 0;
            for (uint32_t m = mask; m; m &= m - 1)
                ++n;
            if (!Take(values, 4ull * n, "values"))
                return;
            uint32_t entry = values;
            for (uint32_t i = 0; i < 32; ++i) {
                if (!(mask & (1u << i)))
                    continue;
                if (i >= types.size()) {
                    Fail("record" + At(r) + " stores a field the table does not have");
                    return;
                }
                Int32(entry);
                Value(types[i], U32(entry));
                entry += 4;
            }
        }
    }

    const Bytes& file_;
    FileLayout out_;
    uint32_t end_ = 0;
    std::set<uint32_t> seen_;
};

} // namespace

TrailerCheck CheckTrailer(const Bytes& file, bool big) {
    TrailerCheck info;
    const uint64_t size = file.size();
    if (size < 12) {
        info.error = "file shorter than a trailer";
        return info;
    }
    const uint32_t t = Get32(file, static_cast<uint32_t>(size - 4), big);
    if (t > size - 12) {
        info.error = "trailer offset " + std::to_string(t) + " beyond the file";
        return info;
    }
    if (memcmp(file.data() + t, "MMMM", 4) != 0) {
        info.error = "no MMMM at " + std::to_string(t);
        return info;
    }
    const uint32_t n = Get32(file, t + 4, big);
    if (static_cast<uint64_t>(t) + 12 + 8ull * n != size) {
        info.error =
            "size " + std::to_string(size) + " is not T + 12 + 8n with n " + std::to_string(n);
        return info;
    }
    for (uint32_t i = 0; i < n; ++i) {
        FreeBlockEntry e{Get32(file, t + 8 + 8 * i, big), Get32(file, t + 12 + 8 * i, big)};
        if (e.size == 0 || e.offset % 4 || e.size % 4 || uint64_t(e.offset) + e.size > t) {
            info.error =
                "bad entry {" + std::to_string(e.offset) + ", " + std::to_string(e.size) + "}";
            return info;
        }
        for (const FreeBlockEntry& o : info.entries) {
            if (e.offset < uint64_t(o.offset) + o.size && o.offset < uint64_t(e.offset) + e.size) {
                info.error = "overlapping entries";
                return info;
            }
        }
        info.entries.push_back(e);
    }
    info.end = t;
    info.ok = true;
    return info;
}

FileLayout ReadLayout(const Bytes& file) {
    return Walker(file).Run();
}

std::string CheckBlocksAndFreeList(const Bytes& file) {
    const FileLayout layout = ReadLayout(file);
    if (!layout.ok)
        return layout.error;
    struct Run {
        uint64_t from, to;
        std::string what;
    };
    const uint64_t end = layout.trailer.end;
    std::vector<Run> runs;
    for (const Block& b : layout.blocks)
        runs.push_back({b.address,
                        std::min<uint64_t>((uint64_t(b.address) + b.size + 3) & ~3ull, end),
                        b.what});
    for (const FreeBlockEntry& e : layout.trailer.entries)
        runs.push_back({e.offset, uint64_t(e.offset) + e.size, "free entry"});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
    uint64_t covered = 0;
    std::string last = "the start";
    for (const Run& r : runs) {
        if (r.from < covered)
            return r.what + At(static_cast<uint32_t>(r.from)) + " overlaps " + last;
        if (r.from > covered)
            return "bytes " + std::to_string(covered) + " to " + std::to_string(r.from - 1) +
                   " belong to neither a block nor a free entry";
        covered = r.to;
        last = r.what + At(static_cast<uint32_t>(r.from));
    }
    if (covered < end)
        return "bytes " + std::to_string(covered) + " to " + std::to_string(end - 1) +
               " belong to neither a block nor a free entry";
    return "";
}

Bytes ConvertByteOrder(const Bytes& file) {
    const FileLayout layout = ReadLayout(file);
    if (!layout.ok) {
        ADD_FAILURE() << "cannot convert: " << layout.error;
        return file;
    }
    Bytes out = file;
    for (uint32_t o : layout.integers16)
        Put16(&out, o, Get16(file, o, layout.big), !layout.big);
    for (uint32_t o : layout.integers32)
        Put32(&out, o, Get32(file, o, layout.big), !layout.big);
    return out;
}

} // namespace dbtest
