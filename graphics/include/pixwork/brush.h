// Pixwork: the affine transform matrix and the brushes (solid, texture, linear gradient with
// its 1024-entry colour table).
#pragma once

#include "pixwork/image.h"
#include "pixwork/types.h"

#include <agg_array.h>
#include <agg_color_rgba.h>
#include <agg_gamma_lut.h>
#include <agg_trans_affine.h>

#include <vector>

namespace Pixwork {

constexpr int32_t MATRIX_ORDER_PREPEND = 0; // the new operation runs before the current one
constexpr int32_t MATRIX_ORDER_APPEND = 1;  // after it; any value other than 0 appends

// A 2D affine transform. Elements m11, m12, m21, m22, dx, dy are AGG's sx, shy, shx, sy,
// tx, ty: (x, y) goes to (x m11 + y m21 + dx, x m12 + y m22 + dy). Every operation
// succeeds and returns 0.
class AffineMatrix {
public:
    AffineMatrix() : LastStatus(0), Affine() {}

    PixStatus Reset();
    PixStatus SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    PixStatus GetElements(float out[6]) const;
    PixStatus Translate(float dx, float dy, int32_t order);
    PixStatus Scale(float sx, float sy, int32_t order);
    PixStatus Rotate(float degrees, int32_t order);
    // Takes the other's elements through GetElements and SetElements (float precision).
    AffineMatrix* CopyFrom(const AffineMatrix* other);
    PixStatus SetStatus(PixStatus status);
    PixStatus GetLastStatus() const { return LastStatus; }
    agg::trans_affine GetAffine() const { return Affine; }

private:
    void Combine(const agg::trans_affine& operation, int32_t order);

    PixStatus LastStatus;
    agg::trans_affine Affine;
};

constexpr int32_t BRUSH_KIND_SOLID = 0;
constexpr int32_t BRUSH_KIND_TEXTURE = 2;
constexpr int32_t BRUSH_KIND_LINEAR_GRADIENT = 4;

class Brush : public Base {
public:
    Brush(int32_t kind, PixStatus status) : BrushKind(kind), LastStatus(status) {}
    // Clones are deleted through this pointer.
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    // A new brush of the same class, owned by the caller.
    virtual Brush* Clone() const = 0;
    PixStatus SetStatus(PixStatus status);
    PixStatus GetLastStatus() const { return LastStatus; }
    int32_t GetBrushKind() const { return BrushKind; }

protected:
    int32_t BrushKind;
    PixStatus LastStatus;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const ArgbValue& colour) : Brush(BRUSH_KIND_SOLID, 0), Color(colour) {}
    Brush* Clone() const override;
    ArgbValue GetColor() const { return Color; }

private:
    ArgbValue Color;
};

class TextureBrush : public Brush {
public:
    // Holds its own clone of the image (a null image gives a brush without one and
    // LastStatus 2); the clone is freed with the brush.
    TextureBrush(const Pixwork::Image* image, int32_t option);
    ~TextureBrush() override;
    PixStatus SetTransform(const AffineMatrix* matrix);
    Brush* Clone() const override;

    const Pixwork::Image* GetImage() const { return Image; }
    int32_t GetTextureOption() const { return TextureOption; }
    const AffineMatrix& GetTransform() const { return Transform; }

private:
    Pixwork::Image* Image;
    int32_t TextureOption;
    AffineMatrix Transform;
};

using GradientMode = int32_t;
constexpr GradientMode GRADIENT_HORIZONTAL = 0;
constexpr GradientMode GRADIENT_VERTICAL = 1;
constexpr GradientMode GRADIENT_DIAGONAL_UP = 2;   // bottom-left to top-right
constexpr GradientMode GRADIENT_DIAGONAL_DOWN = 3; // top-left to bottom-right

// Colour lookup of 1024 8-bit RGBA entries built from colour points (offsets clamped to
// 0..1, NaN to 0), interpolated or stepped.
class GradientColorTable {
public:
    enum { kSize = 1024 };
    struct ColorPoint {
        ColorPoint() {}
        ColorPoint(double offset, const agg::rgba8& colour);
        double Offset;
        agg::rgba8 Colour;
    };

    // No points, 1024 entries (transparent black until a table is built), not stepped.
    GradientColorTable();
    GradientColorTable(const GradientColorTable&) = delete;
    GradientColorTable& operator=(const GradientColorTable&) = delete;

    void RemoveAll();
    void AddColor(double offset, const agg::rgba8& colour);
    // Stores the flag and builds the stepped or the interpolated table. With fewer than two
    // distinct offsets the entries keep their contents.
    void Build(bool stepped);
    void BuildInterpolated();
    void BuildStepped();

    bool IsStepped() const { return Stepped; }
    unsigned PointCount() const { return ColorPoints.size(); }
    const agg::rgba8& operator[](unsigned i) const { return TableEntries[i]; }

private:
    template <class Interpolator> void BuildWith();

    agg::pod_bvector<ColorPoint, 4> ColorPoints;
    agg::pod_array<agg::rgba8> TableEntries;
    bool Stepped;
};

// -1 for a negative value, else 1.
float SignOf(float value);
// dx = (x1 - x2) sx, dy = (y1 - y2) sy; angle = atan2(dy, dx) (radians), or
// SignOf(dy) pi / 2 when dx is 0; length = sqrt(dx^2 + dy^2); float arithmetic.
void AngleAndLength(float* angle, float* length, float x1, float y1, float x2, float y2, float sx,
                    float sy);

class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const FloatRect* rect, const ArgbValue* colour1, const ArgbValue* colour2,
                        GradientMode mode);

    // Derives length, angle and transform from the rectangle and mode, sets the two stops
    // and builds the table. Returns 0.
    PixStatus Setup(const FloatRect* rect, const ArgbValue* colour1, const ArgbValue* colour2,
                    GradientMode mode);
    // Gamma 0.5 on the stop colours (alpha unchanged), then the stepped table when Stepped
    // is 1, the interpolated one otherwise. Returns 0.
    PixStatus BuildColorTable();
    PixStatus SetTransform(const AffineMatrix* matrix);
    PixStatus SetBrushOption(int32_t option);
    PixStatus SetSecondOption(int32_t option);
    // Stores the flag and rebuilds the table.
    PixStatus SetStepped(int32_t stepped);
    // Null when there are no stops.
    Brush* Clone() const override;

    int32_t GetBrushOption() const { return BrushOption; }
    const AffineMatrix& GetTransform() const { return Transform; }
    const std::vector<GradientStop>& GetStops() const { return Stops; }
    const FloatRect& GetGradientRect() const { return GradientRect; }
    float GetGradientLength() const { return GradientLength; }
    GradientMode GetMode() const { return Mode; }
    int32_t GetSecondOption() const { return SecondOption; }
    int32_t GetStepped() const { return Stepped; }
    const agg::gamma_lut<>& GetGamma() const { return Gamma; }
    const GradientColorTable& GetColorTable() const { return ColorTable; }

private:
    int32_t BrushOption;
    AffineMatrix Transform;
    std::vector<GradientStop> Stops;
    std::vector<GradientStop>::const_iterator StopCursor;
    FloatRect GradientRect;
    float GradientLength;
    GradientMode Mode;
    int32_t SecondOption;
    int32_t Stepped;
    agg::gamma_lut<> Gamma;
    GradientColorTable ColorTable;
};

// The 8-bit RGBA colour of an ArgbValue.
agg::rgba8 ArgbToRgba8(const ArgbValue& colour);

} // namespace Pixwork
