// The transform matrix, the brushes and the gradient brush's geometry and clones.
#include "pixwork/brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Pixwork {
namespace {

void Apply(const AffineMatrix& m, double x, double y, double* outX, double* outY) {
    *outX = x;
    *outY = y;
    m.GetAffine().transform(outX, outY);
}

void ExpectPoint(const AffineMatrix& m, double x, double y, double ex, double ey) {
    double tx, ty;
    Apply(m, x, y, &tx, &ty);
    EXPECT_NEAR(tx, ex, 1e-9) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(ty, ey, 1e-9) << "(" << x << ", " << y << ")";
}

// ---------------------------------------------------------------------------- matrix

TEST(GraphicsMatrix, StartsAsIdentity) {
    AffineMatrix m;
    float e[6];
    EXPECT_EQ(m.GetElements(e), PIXWORK_OK);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(e, identity, sizeof e), 0);
    EXPECT_EQ(m.GetLastStatus(), PIXWORK_OK);
    m.SetElements(2, 3, 4, 5, 6, 7);
    m.GetElements(e);
    const float set[6] = {2, 3, 4, 5, 6, 7};
    EXPECT_EQ(std::memcmp(e, set, sizeof e), 0);
    ExpectPoint(m, 1, 10, 1 * 2 + 10 * 4 + 6, 1 * 3 + 10 * 5 + 7); // x m11 + y m21 + dx
    m.Reset();
    m.GetElements(e);
    EXPECT_EQ(std::memcmp(e, identity, sizeof e), 0);
}

TEST(GraphicsMatrix, PrependAndAppendOrder) {
    AffineMatrix rotated;
    EXPECT_EQ(rotated.Rotate(90, MATRIX_ORDER_APPEND), PIXWORK_OK);
    ExpectPoint(rotated, 1, 0, 0, 1);

    AffineMatrix scaledAfter;
    scaledAfter.Translate(1, 1, MATRIX_ORDER_APPEND);
    scaledAfter.Scale(2, 3, MATRIX_ORDER_APPEND);
    ExpectPoint(scaledAfter, 0, 0, 2, 3);

    AffineMatrix prepended; // rotation first, then the translation
    prepended.Translate(10, 0, MATRIX_ORDER_PREPEND);
    prepended.Rotate(90, MATRIX_ORDER_PREPEND);
    ExpectPoint(prepended, 1, 0, 10, 1);

    AffineMatrix appended; // translation first, then the rotation
    appended.Translate(10, 0, MATRIX_ORDER_APPEND);
    appended.Rotate(90, MATRIX_ORDER_APPEND);
    ExpectPoint(appended, 1, 0, 0, 11);

    AffineMatrix seven; // any order but 0 appends
    seven.Translate(10, 0, 7);
    seven.Rotate(90, 7);
    ExpectPoint(seven, 1, 0, 0, 11);

    AffineMatrix scaledBefore;
    scaledBefore.Translate(1, 1, MATRIX_ORDER_PREPEND);
    scaledBefore.Scale(2, 3, MATRIX_ORDER_PREPEND);
    ExpectPoint(scaledBefore, 1, 1, 3, 4);
}

TEST(GraphicsMatrix, CopyFromCarriesFloatPrecision) {
    AffineMatrix m;
    m.Translate(1, 0, MATRIX_ORDER_APPEND);
    m.Rotate(30, MATRIX_ORDER_APPEND); // dx = cos 30 degrees, a double no float holds
    const double held = m.GetAffine().tx;
    AffineMatrix copy;
    EXPECT_EQ(copy.CopyFrom(&m), &copy);
    EXPECT_EQ(copy.GetAffine().tx, static_cast<double>(static_cast<float>(held)));
    EXPECT_NE(copy.GetAffine().tx, held);
    AffineMatrix tenth;
    tenth.SetElements(1, 0, 0, 1, 0.1f, 0);
    copy.CopyFrom(&tenth);
    EXPECT_EQ(copy.GetAffine().tx, static_cast<double>(0.1f));
}

// --------------------------------------------------------------------------- brushes

TEST(GraphicsBrush, SolidBrushClone) {
    SolidBrush brush(ArgbValue(0x80112233));
    std::unique_ptr<Brush> clone(brush.Clone());
    auto* solid = dynamic_cast<SolidBrush*>(clone.get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetBrushKind(), BRUSH_KIND_SOLID);
    EXPECT_EQ(solid->GetLastStatus(), PIXWORK_OK);
    EXPECT_EQ(solid->GetColor().Value, 0x80112233u);
    EXPECT_EQ(brush.SetStatus(0), 0);
    EXPECT_EQ(brush.SetStatus(6), 6);
    EXPECT_EQ(brush.SetStatus(0), 0);
    EXPECT_EQ(brush.GetLastStatus(), 6);
}

TEST(GraphicsBrush, TextureBrushesNeverShareAnImage) {
    Bitmap bitmap(3, 2, PIXFMT_RGB24);
    bitmap.GetPixelRecord()->Scan0[4] = 0x44;
    TextureBrush brush(&bitmap, 17);
    EXPECT_EQ(brush.GetBrushKind(), BRUSH_KIND_TEXTURE);
    EXPECT_EQ(brush.GetLastStatus(), PIXWORK_OK);
    EXPECT_EQ(brush.GetTextureOption(), 17);
    AffineMatrix transform;
    transform.Rotate(30, MATRIX_ORDER_APPEND);
    EXPECT_EQ(brush.SetTransform(&transform), PIXWORK_OK);

    // Clones are deleted through Brush*: the destructor is virtual and frees the image
    // (ASan reports a mismatched delete and LeakSanitizer the image otherwise).
    std::unique_ptr<Brush> first(brush.Clone());
    std::unique_ptr<Brush> second(first->Clone());
    const Image* images[3] = {brush.GetImage(), static_cast<TextureBrush*>(first.get())->GetImage(),
                              static_cast<TextureBrush*>(second.get())->GetImage()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(images[i], nullptr);
        EXPECT_NE(images[i], &bitmap);
        EXPECT_EQ(dynamic_cast<const Bitmap*>(images[i]), nullptr); // a plain image copy
        EXPECT_EQ(images[i]->GetImageKind(), 1);
        EXPECT_EQ(images[i]->GetWidth(), 3u);
        EXPECT_EQ(images[i]->GetPixelRecord()->Scan0[4], 0x44);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(images[i]->GetPixelRecord()->Scan0, images[j]->GetPixelRecord()->Scan0);
    }
    auto* cloned = static_cast<TextureBrush*>(second.get());
    EXPECT_EQ(cloned->GetTextureOption(), 17);
    EXPECT_EQ(cloned->GetTransform().GetAffine().shy,
              static_cast<double>(static_cast<float>(transform.GetAffine().shy)));

    TextureBrush none(nullptr, 1);
    EXPECT_EQ(none.GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(none.GetImage(), nullptr);
    std::unique_ptr<Brush> noneClone(none.Clone());
    EXPECT_EQ(static_cast<TextureBrush*>(noneClone.get())->GetImage(), nullptr);
}

// ------------------------------------------------------------------ gradient geometry

double AngleOf(const AffineMatrix& m) {
    const agg::trans_affine a = m.GetAffine();
    double degrees = std::atan2(a.shy, a.sx) * 180.0 / 3.141592653589793;
    return degrees < -1e-3 ? degrees + 360.0 : degrees;
}

TEST(GraphicsGradient, AngleLengthAndTransformBySetup) {
    struct Case {
        FloatRect rect;
        GradientMode mode;
        double angle, length, startX, startY;
    } cases[] = {
        {FloatRect(0, 0, 100, 100), GRADIENT_DIAGONAL_DOWN, 45, 141.4213562, 0, 0},
        {FloatRect(0, 0, 100, 100), GRADIENT_DIAGONAL_UP, 315, 141.4213562, 0, 100},
        {FloatRect(5, 6, 10, -50), GRADIENT_VERTICAL, 270, -50, 5, 6},
        {FloatRect(5, 6, 10, 50), GRADIENT_VERTICAL, 90, 50, 5, 6},
        {FloatRect(1, 2, -10, 5), GRADIENT_HORIZONTAL, 180, -10, 1, 2},
        {FloatRect(1, 2, 10, 5), 9, 0, 10, 1, 2},
        {FloatRect(0, 0, 0, 50), GRADIENT_DIAGONAL_DOWN, 90, 50, 0, 0},
        {FloatRect(0, 0, 0, 0), GRADIENT_DIAGONAL_DOWN, 90, 0, 0, 0},
        {FloatRect(20, 30, 100, 10), GRADIENT_HORIZONTAL, 0, 100, 20, 30},
    };
    const ArgbValue a(0xFF000000), b(0xFFFFFFFF);
    for (const Case& c : cases) {
        LinearGradientBrush brush(&c.rect, &a, &b, c.mode);
        EXPECT_NEAR(AngleOf(brush.GetTransform()), c.angle, 1e-4) << c.mode;
        EXPECT_NEAR(brush.GetGradientLength(), c.length, 1e-4) << c.mode;
        // Gradient space: rotated by the angle first, then moved to the start point.
        const double r = c.angle * 3.141592653589793 / 180.0;
        double x, y;
        Apply(brush.GetTransform(), 0, 0, &x, &y);
        EXPECT_NEAR(x, c.startX, 1e-5);
        EXPECT_NEAR(y, c.startY, 1e-5);
        Apply(brush.GetTransform(), 2, 0, &x, &y);
        EXPECT_NEAR(x, c.startX + 2 * std::cos(r), 1e-5);
        EXPECT_NEAR(y, c.startY + 2 * std::sin(r), 1e-5);
        EXPECT_EQ(brush.GetMode(), c.mode);
        EXPECT_EQ(brush.GetGradientRect().Width, c.rect.Width);
    }
}

TEST(GraphicsGradient, SignAndAngle) {
    EXPECT_EQ(SignOf(-0.5f), -1.0f);
    EXPECT_EQ(SignOf(0.0f), 1.0f);
    EXPECT_EQ(SignOf(3.0f), 1.0f);
    float angle, length;
    AngleAndLength(&angle, &length, 3, 4, 0, 0, 2, 1);
    EXPECT_FLOAT_EQ(angle, std::atan2(4.0f, 6.0f));
    EXPECT_FLOAT_EQ(length, std::sqrt(52.0f));
    AngleAndLength(&angle, &length, 1, 0, 1, 5, 1, 1);
    EXPECT_FLOAT_EQ(angle, -kHalfPi);
    EXPECT_FLOAT_EQ(length, 5.0f);
}

// --------------------------------------------------------------------- colour table

TEST(GraphicsGradient, CloneIsIndependent) {
    const FloatRect rect(3, 4, 30, 40);
    const ArgbValue a(0xFF102030), b(0x80405060);
    auto brush = std::make_unique<LinearGradientBrush>(&rect, &a, &b, GRADIENT_DIAGONAL_UP);
    AffineMatrix transform;
    transform.Rotate(33, MATRIX_ORDER_APPEND);
    transform.Translate(0.3f, 7, MATRIX_ORDER_APPEND);
    EXPECT_EQ(brush->SetTransform(&transform), PIXWORK_OK);
    brush->SetBrushOption(11);
    brush->SetSecondOption(12);
    brush->SetStepped(1);

    std::unique_ptr<Brush> clone(brush->Clone());
    brush.reset(); // the clone shares nothing with it
    auto* gradient = dynamic_cast<LinearGradientBrush*>(clone.get());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetGradientRect().X, 3.0f);
    EXPECT_EQ(gradient->GetGradientRect().Height, 40.0f);
    EXPECT_EQ(gradient->GetMode(), GRADIENT_DIAGONAL_UP);
    EXPECT_EQ(gradient->GetStops().front().Colour.Value, 0xFF102030u);
    EXPECT_EQ(gradient->GetStops().back().Colour.Value, 0x80405060u);
    EXPECT_EQ(gradient->GetBrushOption(), 11);
    EXPECT_EQ(gradient->GetSecondOption(), 12);
    EXPECT_EQ(gradient->GetStepped(), 1);
    EXPECT_TRUE(gradient->GetColorTable().IsStepped());
    float e[6], expected[6];
    gradient->GetTransform().GetElements(e);
    transform.GetElements(expected);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e[i], expected[i]) << i;
    EXPECT_EQ(gradient->GetTransform().GetAffine().sx,
              static_cast<double>(static_cast<float>(transform.GetAffine().sx)));
}

} // namespace
} // namespace Pixwork
