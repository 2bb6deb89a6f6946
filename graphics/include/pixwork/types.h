// Pixwork: status numbers, pixel-format codes, the row stride rule, the pixel-buffer record
// and the small value types shared by the whole graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pixwork {

// Every call that can fail returns one of these; objects with a LastStatus keep the last
// non-zero one.
using PixStatus = int32_t;
constexpr PixStatus PIXWORK_OK = 0;
constexpr PixStatus PIXWORK_FAILED = 1;           // destination format the converter does not know
constexpr PixStatus PIXWORK_INVALID_ARGUMENT = 2; // bad record, area, mode, lock state or pair
constexpr PixStatus PIXWORK_OUT_OF_MEMORY = 3;    // buffer cannot be allocated or addressed
constexpr PixStatus PIXWORK_BUFFER_FAILED = 5;    // a rotation cannot allocate its new buffer
constexpr PixStatus PIXWORK_NOT_SUPPORTED = 6;    // indexed lock, unsupported pixel size or layout
constexpr PixStatus PIXWORK_RELEASED = 8;         // recorded whenever an image releases its pixels

// Pixel-format code: bits 0-7 index, bits 8-15 bits per pixel, bit 16 indexed.
using PixelFormat = uint32_t;
constexpr PixelFormat PIXFMT_INDEXED1 = 0x30101;
constexpr PixelFormat PIXFMT_INDEXED4 = 0x30402;
constexpr PixelFormat PIXFMT_INDEXED8 = 0x30803;
constexpr PixelFormat PIXFMT_GRAY8 = 0x100804;
constexpr PixelFormat PIXFMT_GRAY16 = 0x101005;
constexpr PixelFormat PIXFMT_RGB555 = 0x21006;
constexpr PixelFormat PIXFMT_RGB565 = 0x21007;
constexpr PixelFormat PIXFMT_ARGB1555 = 0x61008;
constexpr PixelFormat PIXFMT_RGB24 = 0x21809;
constexpr PixelFormat PIXFMT_R11G11B10 = 0x2200a;
constexpr PixelFormat PIXFMT_ARGB32 = 0x26200b;
constexpr PixelFormat PIXFMT_RGB48 = 0x10300d;
constexpr PixelFormat PIXFMT_ARGB64 = 0x34400e;
constexpr PixelFormat PIXFMT_BGR24 = 0x201810;
constexpr PixelFormat PIXFMT_R10G10B10 = 0x101e11;
constexpr PixelFormat PIXFMT_B10G10R10 = 0x101e12;
constexpr PixelFormat PIXFMT_B10G11R11 = 0x102013;
constexpr PixelFormat PIXFMT_RGBA32 = 0x242014;
constexpr PixelFormat PIXFMT_BGRA32 = 0x242015;
constexpr PixelFormat PIXFMT_ABGR32 = 0x242016;
constexpr PixelFormat PIXFMT_BGR48 = 0x103017;
constexpr PixelFormat PIXFMT_RGBA64 = 0x344018;
constexpr PixelFormat PIXFMT_ABGR64 = 0x344019;
constexpr PixelFormat PIXFMT_BGRA64 = 0x34401a;

// The 24 codes the library knows, in index order.
extern const PixelFormat kPixelFormats[24];

// (code >> 8) & 0xFF.
uint32_t PixelFormatBits(PixelFormat format);
// (code >> 16) & 1.
uint32_t IsIndexedFormat(PixelFormat format);
// Bytes of one row of `width` pixels, rounded up to a multiple of 4, in unsigned 32-bit
// arithmetic; 0 for a bit count outside 1, 4, 8, 16, 24, 32, 48 and 64 (30 included).
uint32_t RowStride(uint32_t width, uint32_t bitsPerPixel);
// True when RowStride knows the bit count: the only layouts the library can hold in a bitmap.
bool HasRowLayout(uint32_t bitsPerPixel);
// RowStride without the 32-bit wrap, for size checks.
uint64_t RowStride64(uint64_t width, uint32_t bitsPerPixel);

// One 32-bit colour: alpha bits 24-31, red 16-23, green 8-15, blue 0-7.
class ArgbValue {
public:
    ArgbValue() : Value(0xFF000000u) {}
    explicit ArgbValue(uint32_t value) : Value(value) {}
    uint8_t GetAlpha() const { return static_cast<uint8_t>(Value >> 24); }
    uint8_t GetRed() const { return static_cast<uint8_t>((Value >> 16) & 0xFF); }
    uint8_t GetGreen() const { return static_cast<uint8_t>((Value >> 8) & 0xFF); }
    uint8_t GetBlue() const { return static_cast<uint8_t>(Value & 0xFF); }
    uint32_t GetValue() const { return Value; }
    bool operator==(const ArgbValue& other) const { return Value == other.Value; }
    bool operator!=(const ArgbValue& other) const { return Value != other.Value; }

    uint32_t Value;
};

struct FloatRect {
    FloatRect() : X(0), Y(0), Width(0), Height(0) {}
    FloatRect(float x, float y, float width, float height)
        : X(x), Y(y), Width(width), Height(height) {}
    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }

    float X, Y, Width, Height;
};

struct IntRect {
    IntRect(int32_t x, int32_t y, int32_t width, int32_t height)
        : X(x), Y(y), Width(width), Height(height) {}
    IntRect(const IntRect& other) = default;
    IntRect& operator=(const IntRect& other) = default;
    // Truncates each value toward zero. A value that is NaN or outside the int32 range has
    // no truncation: it becomes 0 (check with FloatRectFitsInt first; callers refuse it).
    explicit IntRect(const FloatRect& rect);
    // X + Width and Y + Height, without int32 overflow.
    int64_t Right() const { return int64_t{X} + Width; }
    int64_t Bottom() const { return int64_t{Y} + Height; }

    int32_t X, Y, Width, Height;
};

// True when all four values truncate to int32 values (none NaN or out of range).
bool FloatRectFitsInt(const FloatRect& rect);

struct FloatPoint {
    FloatPoint(float x, float y) : X(x), Y(y) {}
    float X, Y;
};

struct GradientStop {
    GradientStop() : Colour(), Position(0.0f) {}
    GradientStop(ArgbValue colour, float position) : Colour(colour), Position(position) {}
    ArgbValue Colour;
    float Position;
};

constexpr uint32_t LOCKED_PIXELS_OWNS_BUFFER = 0x100; // Scan0 was allocated by the library
constexpr uint32_t LOCKED_PIXELS_WRITE_BACK = 0x200;  // unlocking converts back into the image
constexpr uint32_t LOCKED_PIXELS_LOCKED = 0x400;      // a lock is held

// Description of a pixel buffer. A record that owns its buffer frees it when destroyed.
// A copy describes the same pixels but never owns them (only the original frees the
// buffer); moving hands the ownership over.
struct LockedPixels {
    LockedPixels() { Clear(); }
    ~LockedPixels() { ReleaseBuffer(); }
    LockedPixels(const LockedPixels& other);
    LockedPixels& operator=(const LockedPixels& other);
    LockedPixels(LockedPixels&& other) noexcept;
    LockedPixels& operator=(LockedPixels&& other) noexcept;

    // All nine fields to 0 (an owned buffer is not freed: call ReleaseBuffer first).
    void Clear();
    // Frees Scan0 and nulls it when it is set and owned; Flags keeps its value.
    void ReleaseBuffer();

    uint32_t Width;
    uint32_t Height;
    int32_t Stride;
    uint32_t PixelFormat;
    uint8_t* Scan0;
    int32_t Reserved;
    uint32_t Flags;
    int32_t X;
    int32_t Y;
};

// Start-up constants: pi = 4 atan(1), 2 pi and pi / 2 (floats).
extern const float kPi;
extern const float kTwoPi;
extern const float kHalfPi;

} // namespace Pixwork
