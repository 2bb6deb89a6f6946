// Pixwork: pixel-format conversion between two pixel buffers.
//
// The window is as wide as the narrower record and as high as the lower one; in each record
// it starts at column X, row Y. Every call checks both records before anything is written
// and leaves the destination untouched when it fails.
#pragma once

#include "pixwork/types.h"

namespace Pixwork {

// Converts the window from the source's format into the destination's.
//   2: a record is null, the window does not lie inside both buffers (or a non-empty window
//      has no buffer, or bytes that cannot be addressed from Scan0), or the destination
//      does not accept the source format;
//   6: indexed or ARGB1555 destination, or a same-format pixel size not 1, 2, 3, 4, 6, 8;
//   1: any other destination the converter does not know (the packed 10/11-bit ones too).
// A window of width or height 0 converts nothing and returns 0. Windows of any size and
// buffers at any address and stride convert whole.
PixStatus ConvertPixels(const LockedPixels* source, const LockedPixels* destination);

// The same-format branch: a byte copy of each window row.
PixStatus CopySameFormat(const LockedPixels* source, const LockedPixels* destination);

// One converter per destination format; each checks the records as ConvertPixels does,
// returns 2 for a source its destination does not accept and 1 when the destination
// record's format is not its own.
PixStatus ConvertToGray8(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToGray16(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToRgb555(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToRgb565(const LockedPixels* source, const LockedPixels* destination);
// Destinations PIXFMT_RGB24 and PIXFMT_BGR24 (one list of sources for both).
PixStatus ConvertTo24(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToArgb32(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToRgba32(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToBgra32(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToAbgr32(const LockedPixels* source, const LockedPixels* destination);
// Destinations PIXFMT_RGB48 and PIXFMT_BGR48.
PixStatus ConvertTo48(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToArgb64(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToRgba64(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToAbgr64(const LockedPixels* source, const LockedPixels* destination);
PixStatus ConvertToBgra64(const LockedPixels* source, const LockedPixels* destination);

// Bytes from one pixel to the next in a buffer of this format: bits / 8, except for the
// two 30-bit formats, whose pixels are 32-bit words (4).
uint32_t PixelBytes(PixelFormat format);

} // namespace Pixwork
