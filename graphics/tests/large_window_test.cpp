// Windows past 4 GiB, converted for real: one row and a run of rows without gaps whose bytes
// pass AGG's 32-bit counts. Both move the pixels of one buffer by one pixel onto a later
// address (a same-format copy, memmove's bytes), so that one allocation of a little over
// 4 GiB serves both. Skipped where the process or the machine lacks the memory.
#include "pixwork/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Pixwork {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

// MemAvailable of /proc/meminfo in bytes, or 0 where it cannot be read.
uint64_t AvailableMemory() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, file) != nullptr)
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    std::fclose(file);
    return kib * 1024;
}

struct Marker {
    uint64_t offset;
    uint8_t value;
};

// Moves a window of `width` x `height` ARGB64 pixels (rows without gaps) one pixel on within
// the buffer and checks bytes at the start, around each 2^31 and 2^32 and at the end.
void MoveByOnePixel(uint8_t* buffer, uint32_t width, uint32_t height) {
    const uint64_t run = uint64_t{width} * height * 8;
    std::vector<Marker> markers;
    for (uint64_t at : {uint64_t{0}, (uint64_t{1} << 31) - 8, uint64_t{1} << 31,
                        (uint64_t{1} << 32) - 8, uint64_t{1} << 32, run - 8})
        for (uint64_t k = 0; k < 8 && at + k < run; ++k)
            if (markers.empty() || at + k > markers.back().offset)
                markers.push_back({at + k, static_cast<uint8_t>(0x31 + markers.size() * 7)});
    std::memset(buffer, 0, run + 8);
    for (const Marker& m : markers)
        buffer[m.offset] = m.value;

    LockedPixels source, destination;
    source.PixelFormat = destination.PixelFormat = PIXFMT_ARGB64;
    source.Width = destination.Width = width;
    source.Height = destination.Height = height;
    source.Stride = destination.Stride = static_cast<int32_t>(uint64_t{width} * 8);
    source.Scan0 = buffer;
    destination.Scan0 = buffer + 8;
    ASSERT_EQ(ConvertPixels(&source, &destination), PIXWORK_OK);
    for (const Marker& m : markers)
        ASSERT_EQ(buffer[m.offset + 8], m.value) << width << " x " << height << " at " << m.offset;
}

TEST(GraphicsLargeWindow, CopiesPast4GiBMoveEveryByte) {
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "a 32-bit process cannot hold a window past 4 GiB";
    // One row of 2^29 + 1 pixels (4 GiB + 8 bytes), and three rows of 2^31 / 12 + 1 pixels
    // each without gaps (4 GiB + 24 bytes).
    const uint32_t rowWidth = (1u << 29) + 1;
    const uint32_t runWidth = (1u << 31) / 12 + 1;
    const uint64_t bytes = std::max(uint64_t{rowWidth} * 8, uint64_t{runWidth} * 3 * 8) + 64;
    const uint64_t available = AvailableMemory();
    if (available < bytes + 2 * kGiB)
        GTEST_SKIP() << "needs " << (bytes + 2 * kGiB) / kGiB << " GiB of available memory, has "
                     << available / kGiB << " GiB";
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(bytes));
    if (buffer == nullptr)
        GTEST_SKIP() << "cannot allocate " << bytes << " bytes";
    MoveByOnePixel(buffer, rowWidth, 1);
    MoveByOnePixel(buffer, runWidth, 3);
    std::free(buffer);
}

} // namespace
} // namespace Pixwork
