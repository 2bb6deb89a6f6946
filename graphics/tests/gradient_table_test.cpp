// The gradient colour table against AGG's own gradient lookup built from the same colours.
// This file instantiates AGG's colour interpolator (see CMakeLists.txt).
#include "pixwork/brush.h"

#include <agg_gradient_lut.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Pixwork {
namespace {

// AGG's own 1024-entry lookup from the same points.
using AggLut = agg::gradient_lut<agg::color_interpolator<agg::rgba8>, 1024>;

void ExpectTableEquals(const GradientColorTable& table, const AggLut& lut) {
    int wrong = 0;
    for (unsigned i = 0; i < 1024 && wrong < 5; ++i) {
        const agg::rgba8 a = table[i], b = lut[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) {
            ++wrong;
            ADD_FAILURE() << "entry " << i << ": " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                          << "," << int(a.a) << " against AGG's " << int(b.r) << "," << int(b.g)
                          << "," << int(b.b) << "," << int(b.a);
        }
    }
}

bool Same(const agg::rgba8& a, const agg::rgba8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(GraphicsGradient, StopColoursAreGammaCorrected) {
    struct Case {
        uint8_t in, out;
    } cases[] = {{64, 128}, {1, 16}, {0, 0}, {255, 255}, {128, 181}};
    for (const Case& c : cases) {
        const ArgbValue colour((0x37u << 24) | (c.in << 16) | (c.in << 8) | c.in);
        const ArgbValue other(0xFF000000);
        const FloatRect rect(0, 0, 10, 10);
        LinearGradientBrush brush(&rect, &colour, &other, GRADIENT_HORIZONTAL);
        const agg::rgba8 first = brush.GetColorTable()[0];
        EXPECT_EQ(first.r, c.out) << int(c.in);
        EXPECT_EQ(first.g, c.out) << int(c.in);
        EXPECT_EQ(first.b, c.out) << int(c.in);
        EXPECT_EQ(first.a, 0x37) << int(c.in);
        EXPECT_EQ(brush.GetGamma().gamma(), 0.5);
        EXPECT_EQ(brush.GetGamma().dir(c.in), c.out);
    }
}

TEST(GraphicsGradient, InterpolatedAndSteppedTables) {
    const FloatRect rect(0, 0, 100, 1);
    const ArgbValue black(0xFF000000), white(0xFFFFFFFF);
    LinearGradientBrush brush(&rect, &black, &white, GRADIENT_HORIZONTAL);
    EXPECT_EQ(brush.GetBrushKind(), BRUSH_KIND_LINEAR_GRADIENT);
    EXPECT_EQ(brush.GetBrushOption(), 4);
    EXPECT_EQ(brush.GetSecondOption(), 2);
    EXPECT_EQ(brush.GetStepped(), 0);
    ASSERT_EQ(brush.GetStops().size(), 2u);
    EXPECT_EQ(brush.GetStops()[1].Position, 1.0f);

    const GradientColorTable& table = brush.GetColorTable();
    EXPECT_FALSE(table.IsStepped());
    EXPECT_TRUE(Same(table[0], agg::rgba8(0, 0, 0, 255)));
    for (unsigned i = 1; i < 1024; ++i) {
        EXPECT_GE(table[i].r, table[i - 1].r) << i;
        EXPECT_EQ(table[i].a, 255) << i;
    }
    EXPECT_LT(table[1023].r, 255);
    EXPECT_GE(table[1023].r, 250);
    AggLut lut;
    lut.add_color(0.0, agg::rgba8(0, 0, 0, 255));
    lut.add_color(1.0, agg::rgba8(255, 255, 255, 255));
    lut.build_lut();
    ExpectTableEquals(table, lut);

    EXPECT_EQ(brush.SetStepped(1), PIXWORK_OK);
    EXPECT_TRUE(table.IsStepped());
    for (unsigned i = 0; i < 1024; ++i)
        EXPECT_TRUE(Same(table[i], agg::rgba8(0, 0, 0, 255))) << i;

    EXPECT_EQ(brush.SetStepped(2), PIXWORK_OK); // only 1 selects the stepped table
    EXPECT_FALSE(table.IsStepped());
    ExpectTableEquals(table, lut);
}

TEST(GraphicsGradient, DescendingGradient) {
    // Channels that fall from stop to stop: AGG's interpolator steps by negative amounts.
    const FloatRect rect(0, 0, 50, 50);
    const ArgbValue from(0xFFFF8040), to(0x10000000 | 0x2010FF);
    LinearGradientBrush brush(&rect, &from, &to, GRADIENT_VERTICAL);
    AggLut lut;
    lut.add_color(0.0,
                  agg::rgba8(255, brush.GetGamma().dir(0x80), brush.GetGamma().dir(0x40), 255));
    lut.add_color(1.0,
                  agg::rgba8(brush.GetGamma().dir(0x20), brush.GetGamma().dir(0x10), 255, 0x10));
    lut.build_lut();
    ExpectTableEquals(brush.GetColorTable(), lut);
    const GradientColorTable& table = brush.GetColorTable();
    EXPECT_TRUE(Same(table[0], agg::rgba8(255, 181, 128, 255)));
    for (unsigned i = 1; i < 1024; ++i) {
        EXPECT_LE(table[i].r, table[i - 1].r) << i;
        EXPECT_LE(table[i].a, table[i - 1].a) << i;
    }
    EXPECT_GE(table[1023].a, 0x10); // AGG's steps round down: the end colour comes early
}

TEST(GraphicsGradient, TableFromManyPoints) {
    struct Point {
        double offset;
        agg::rgba8 colour;
    } points[] = {
        {0.75, agg::rgba8(0, 255, 0, 255)}, {-0.5, agg::rgba8(9, 9, 9, 9)},
        {0.25, agg::rgba8(255, 0, 0, 128)}, {0.25, agg::rgba8(1, 2, 3, 4)},
        {1.5, agg::rgba8(0, 0, 255, 0)},
    };
    GradientColorTable table;
    AggLut lut;
    for (const Point& p : points) {
        table.AddColor(p.offset, p.colour);
        lut.add_color(p.offset, p.colour);
    }
    table.Build(false);
    lut.build_lut();
    ExpectTableEquals(table, lut);
    EXPECT_EQ(table.PointCount(), 4u); // the clamped and sorted points, duplicates dropped

    // Stepped: every span has its left point's colour.
    table.Build(true);
    for (unsigned i = 0; i < 1024; ++i) {
        const agg::rgba8 expected = i < 256   ? agg::rgba8(9, 9, 9, 9)
                                    : i < 768 ? table[256]
                                              : agg::rgba8(0, 255, 0, 255);
        EXPECT_TRUE(Same(table[i], expected)) << i;
    }
    EXPECT_TRUE(Same(table[1023], agg::rgba8(0, 255, 0, 255)));

    // Offsets outside 0..1 and NaN clamp into the table.
    GradientColorTable clamped;
    AggLut clampedLut;
    clamped.AddColor(std::nan(""), agg::rgba8(10, 20, 30, 40));
    clampedLut.add_color(0.0, agg::rgba8(10, 20, 30, 40));
    clamped.AddColor(1e300, agg::rgba8(50, 60, 70, 80));
    clampedLut.add_color(1.0, agg::rgba8(50, 60, 70, 80));
    clamped.Build(false);
    clampedLut.build_lut();
    ExpectTableEquals(clamped, clampedLut);

    // With fewer than two points the entries keep their contents.
    const agg::rgba8 kept = table[300];
    table.RemoveAll();
    table.AddColor(0.5, agg::rgba8(1, 1, 1, 1));
    table.Build(false);
    EXPECT_TRUE(Same(table[300], kept));
    GradientColorTable fresh;
    fresh.Build(false);
    EXPECT_TRUE(Same(fresh[0], agg::rgba8(0, 0, 0, 0)));
}

} // namespace
} // namespace Pixwork
