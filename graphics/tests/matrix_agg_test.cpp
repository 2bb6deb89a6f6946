// The matrix's own six-element product against AGG's compiled one (native tree only: no
// Windows build of AGG's library exists).
#include "pixwork/brush.h"

#include <gtest/gtest.h>

#include <random>

namespace Pixwork {
namespace {

TEST(GraphicsMatrixAgg, RandomSequencesMatchAggsProduct) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    for (int run = 0; run < 200; ++run) {
        AffineMatrix matrix;
        agg::trans_affine reference;
        for (int step = 0; step < 8; ++step) {
            const float a = value(random), b = value(random);
            const int32_t order = static_cast<int32_t>(random() % 3); // 0 prepend, 1 and 2 append
            agg::trans_affine operation;
            switch (random() % 3) {
            case 0:
                matrix.Translate(a, b, order);
                operation = agg::trans_affine_translation(a, b);
                break;
            case 1:
                matrix.Scale(a, b, order);
                operation = agg::trans_affine_scaling(a, b);
                break;
            default:
                matrix.Rotate(a * 40, order);
                operation = agg::trans_affine_rotation(a * 40 * 3.141592653589793 / 180.0);
                break;
            }
            if (order == MATRIX_ORDER_PREPEND)
                reference.premultiply(operation);
            else
                reference.multiply(operation);
        }
        const agg::trans_affine got = matrix.GetAffine();
        double m[6], r[6];
        got.store_to(m);
        reference.store_to(r);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(m[i], r[i], 1e-9 * (1 + std::abs(r[i]))) << run << " element " << i;
    }
}

} // namespace
} // namespace Pixwork
