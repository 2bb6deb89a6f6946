// An independent reader of database files for tests: it knows the file format from its
// raw bytes and uses nothing of the library. It checks the free-block trailer, walks every
// block (header, attributes with their values, tables, fields with their defaults, records
// with their values blocks, value blocks and BLOB CRC blocks), and from that can tell
// whether every byte of the data belongs to exactly one block or free entry, and convert a
// whole file to the other byte order.
#ifndef DBTEST_FILE_LAYOUT_H
#define DBTEST_FILE_LAYOUT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "dbtest/bytes.h"
#include "quarnel/storage.h"

namespace dbtest {

// The free-block trailer, checked from the raw bytes: the last four bytes give T, "MMMM" at
// T, n entries, size = T + 12 + 8n, entries non-empty, 4-aligned, inside the data and not
// overlapping.
struct TrailerCheck {
    bool ok = false;
    std::string error;
    uint32_t end = 0; // T, the end of data
    std::vector<FreeBlockEntry> entries;
};
TrailerCheck CheckTrailer(const Bytes& file, bool big);

// A block of the file: its address, its size as written (the extent is rounded up to 4)
// and what it holds ("header", "table", "record", ...).
struct Block {
    uint32_t address;
    uint32_t size;
    std::string what;
};

struct FileLayout {
    bool ok = false;
    std::string error;
    bool big = false;
    TrailerCheck trailer;
    std::vector<Block> blocks;
    // Offsets of every 16- and 32-bit integer of the file, trailer included.
    std::vector<uint32_t> integers16;
    std::vector<uint32_t> integers32;
    uint32_t records = 0;
    uint32_t blobs = 0;
};

// Walks the whole file. Every list must end (no block is visited twice), every block must
// lie inside the data and every BLOB's stored CRC must match its data.
FileLayout ReadLayout(const Bytes& file);

// "" when the file's layout reads and every byte below the end of data lies in exactly one
// block (its extent rounded up to 4) or free entry; otherwise what is wrong.
std::string CheckBlocksAndFreeList(const Bytes& file);

// The same file as a machine of the other byte order would have written it: every integer
// reversed (header, attributes, tables, fields, records, values, value blocks, BLOB
// headers, trailer); names, strings, 16-byte values, ids and BLOB data stay as they are.
// A file whose layout does not read is a test failure and comes back unchanged.
Bytes ConvertByteOrder(const Bytes& file);

} // namespace dbtest

#endif // DBTEST_FILE_LAYOUT_H
