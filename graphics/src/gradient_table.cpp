// The gradient colour table, built with AGG's colour interpolator, which shifts negative
// differences left; this file's build flags exempt it from UBSan's shift-base check (see
// CMakeLists.txt).
#include "pixwork/brush.h"

#include <agg_gradient_lut.h>

namespace Pixwork {

namespace {

bool OffsetLess(const GradientColorTable::ColorPoint& a, const GradientColorTable::ColorPoint& b) {
    return a.Offset < b.Offset;
}

bool OffsetEqual(const GradientColorTable::ColorPoint& a, const GradientColorTable::ColorPoint& b) {
    return a.Offset == b.Offset;
}

// AGG's 8-bit RGBA interpolator run from the left colour to itself: a constant span.
struct StepColorInterpolator : agg::color_interpolator<agg::rgba8> {
    StepColorInterpolator(const agg::rgba8& left, const agg::rgba8&, unsigned length)
        : agg::color_interpolator<agg::rgba8>(left, left, length) {}
};

} // namespace

// -------------------------------------------------------------------- GradientColorTable

// NaN clamps to 0 like a negative offset: it would otherwise index far outside the table.
GradientColorTable::ColorPoint::ColorPoint(double offset, const agg::rgba8& colour)
    : Offset(!(offset > 0.0) ? 0.0 : (offset > 1.0 ? 1.0 : offset)), Colour(colour) {}

GradientColorTable::GradientColorTable() : ColorPoints(), TableEntries(kSize), Stepped(false) {
    for (unsigned i = 0; i < kSize; ++i)
        TableEntries[i] = agg::rgba8(0, 0, 0, 0);
}

void GradientColorTable::RemoveAll() {
    ColorPoints.remove_all();
}

void GradientColorTable::AddColor(double offset, const agg::rgba8& colour) {
    ColorPoints.add(ColorPoint(offset, colour));
}

void GradientColorTable::Build(bool stepped) {
    Stepped = stepped;
    if (stepped)
        BuildStepped();
    else
        BuildInterpolated();
}

void GradientColorTable::BuildInterpolated() {
    BuildWith<agg::color_interpolator<agg::rgba8>>();
}

void GradientColorTable::BuildStepped() {
    BuildWith<StepColorInterpolator>();
}

template <class Interpolator> void GradientColorTable::BuildWith() {
    agg::quick_sort(ColorPoints, OffsetLess);
    ColorPoints.cut_at(agg::remove_duplicates(ColorPoints, OffsetEqual));
    if (ColorPoints.size() < 2)
        return;
    unsigned start = agg::uround(ColorPoints[0].Offset * kSize);
    for (unsigned i = 0; i < start; ++i)
        TableEntries[i] = ColorPoints[0].Colour;
    unsigned end = start;
    for (unsigned i = 1; i < ColorPoints.size(); ++i) {
        end = agg::uround(ColorPoints[i].Offset * kSize);
        Interpolator colours(ColorPoints[i - 1].Colour, ColorPoints[i].Colour, end - start + 1);
        for (; start < end; ++start) {
            TableEntries[start] = colours.color();
            ++colours;
        }
    }
    for (; end < kSize; ++end)
        TableEntries[end] = ColorPoints.last().Colour;
}

} // namespace Pixwork
