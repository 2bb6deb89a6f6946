// Names of the temporary page files: "bhp<n>.html" in the temporary folder, n from 0 to
// 99999 written without leading zeros.
#pragma once

#include <cstddef>
#include <cstdint>

// How many numbers the names can carry.
constexpr uint32_t kTempPageNumbers = 100000;

// Longest name, "bhp99999.html", without terminator.
constexpr size_t kTempPageNameMax = 13;

// The first number tried for a tick count in milliseconds: tenths of a second.
constexpr uint32_t FirstTempPageNumber(uint32_t tickCount) {
    return tickCount / 100;
}

// Writes folder followed by the name for n mod 100000 into dst (dstCount characters,
// terminator included). Returns false, leaving dst empty when dstCount allows, when the
// path does not fit.
bool MakeTempPagePath(wchar_t* dst, size_t dstCount, const wchar_t* folder, uint32_t n);
