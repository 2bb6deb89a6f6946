// The linear gradient brush: geometry, stops and the transform.
#include "pixwork/brush.h"

#include <cmath>

namespace Pixwork {

// ---------------------------------------------------------------------------- Geometry

float SignOf(float value) {
    return value < 0.0f ? -1.0f : 1.0f;
}

void AngleAndLength(float* angle, float* length, float x1, float y1, float x2, float y2, float sx,
                    float sy) {
    const float dx = (x1 - x2) * sx;
    const float dy = (y1 - y2) * sy;
    *angle = dx != 0.0f ? std::atan2(dy, dx) : SignOf(dy) * kHalfPi;
    *length = std::sqrt(dx * dx + dy * dy);
}

agg::rgba8 ArgbToRgba8(const ArgbValue& colour) {
    return agg::rgba8(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
}

// ------------------------------------------------------------------- LinearGradientBrush

LinearGradientBrush::LinearGradientBrush(const FloatRect* rect, const ArgbValue* colour1,
                                         const ArgbValue* colour2, GradientMode mode)
    : Brush(BRUSH_KIND_LINEAR_GRADIENT, PIXWORK_OK), BrushOption(4), Transform(), Stops(),
      StopCursor(), GradientRect(rect != nullptr ? *rect : FloatRect()), GradientLength(0.0f),
      Mode(mode), SecondOption(2), Stepped(0), Gamma(), ColorTable() {
    Setup(rect, colour1, colour2, mode);
}

PixStatus LinearGradientBrush::Setup(const FloatRect* rect, const ArgbValue* colour1,
                                     const ArgbValue* colour2, GradientMode mode) {
    if (rect == nullptr || colour1 == nullptr || colour2 == nullptr)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    Mode = mode;
    GradientRect = *rect;
    float angle = 0.0f;
    float startX = rect->X, startY = rect->Y;
    float endX = rect->Right(), endY = rect->Bottom();
    switch (mode) {
    case GRADIENT_VERTICAL:
        GradientLength = rect->Height;
        angle = rect->Height < 0.0f ? 270.0f : 90.0f;
        break;
    case GRADIENT_DIAGONAL_UP:
        startY = rect->Bottom();
        endY = rect->Y;
        [[fallthrough]];
    case GRADIENT_DIAGONAL_DOWN:
        AngleAndLength(&angle, &GradientLength, endX, endY, startX, startY, 1.0f, 1.0f);
        angle = static_cast<float>(angle * 180.0 / 3.141592653589793);
        break;
    default:
        GradientLength = rect->Width;
        angle = rect->Width < 0.0f ? 180.0f : 0.0f;
        break;
    }

    Stops.resize(2);
    if (!Stops.empty()) {
        Stops[0] = GradientStop(*colour1, 0.0f);
        Stops[1] = GradientStop(*colour2, 1.0f);
    }
    BuildColorTable();

    Transform.Reset();
    Transform.Translate(startX, startY, MATRIX_ORDER_PREPEND);
    Transform.Rotate(angle, MATRIX_ORDER_PREPEND);
    return PIXWORK_OK;
}

PixStatus LinearGradientBrush::BuildColorTable() {
    ColorTable.RemoveAll();
    Gamma.gamma(0.5);
    for (StopCursor = Stops.begin(); StopCursor != Stops.end(); ++StopCursor) {
        agg::rgba8 colour = ArgbToRgba8(StopCursor->Colour);
        colour.r = Gamma.dir(colour.r);
        colour.g = Gamma.dir(colour.g);
        colour.b = Gamma.dir(colour.b);
        ColorTable.AddColor(StopCursor->Position, colour);
    }
    ColorTable.Build(Stepped == 1);
    return PIXWORK_OK;
}

PixStatus LinearGradientBrush::SetTransform(const AffineMatrix* matrix) {
    if (matrix == nullptr)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    Transform.CopyFrom(matrix);
    return SetStatus(PIXWORK_OK);
}

PixStatus LinearGradientBrush::SetBrushOption(int32_t option) {
    BrushOption = option;
    return PIXWORK_OK;
}

PixStatus LinearGradientBrush::SetSecondOption(int32_t option) {
    SecondOption = option;
    return PIXWORK_OK;
}

PixStatus LinearGradientBrush::SetStepped(int32_t stepped) {
    Stepped = stepped;
    return BuildColorTable();
}

Brush* LinearGradientBrush::Clone() const {
    if (Stops.empty())
        return nullptr;
    const ArgbValue first = Stops.front().Colour;
    const ArgbValue last = Stops.back().Colour;
    LinearGradientBrush* clone = new LinearGradientBrush(&GradientRect, &first, &last, Mode);
    clone->SetTransform(&Transform);
    clone->SetSecondOption(SecondOption);
    clone->SetStepped(Stepped);
    clone->SetBrushOption(BrushOption);
    return clone;
}

} // namespace Pixwork
