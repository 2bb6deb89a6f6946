#include "pixwork/brush.h"

namespace Pixwork {

namespace {

// `first` followed by `second`: the six-element product, composed here because AGG's own
// product lives in its compiled library, which no tree links.
agg::trans_affine Then(const agg::trans_affine& first, const agg::trans_affine& second) {
    agg::trans_affine out;
    out.sx = first.sx * second.sx + first.shy * second.shx;
    out.shx = first.shx * second.sx + first.sy * second.shx;
    out.tx = first.tx * second.sx + first.ty * second.shx + second.tx;
    out.shy = first.sx * second.shy + first.shy * second.sy;
    out.sy = first.shx * second.shy + first.sy * second.sy;
    out.ty = first.tx * second.shy + first.ty * second.sy + second.ty;
    return out;
}

} // namespace

// --------------------------------------------------------------------------- AffineMatrix

void AffineMatrix::Combine(const agg::trans_affine& operation, int32_t order) {
    Affine = order == MATRIX_ORDER_PREPEND ? Then(operation, Affine) : Then(Affine, operation);
}

PixStatus AffineMatrix::SetStatus(PixStatus status) {
    if (status != PIXWORK_OK)
        LastStatus = status;
    return status;
}

PixStatus AffineMatrix::Reset() {
    Affine = agg::trans_affine();
    return SetStatus(PIXWORK_OK);
}

PixStatus AffineMatrix::SetElements(float m11, float m12, float m21, float m22, float dx,
                                    float dy) {
    Affine = agg::trans_affine(m11, m12, m21, m22, dx, dy);
    return SetStatus(PIXWORK_OK);
}

PixStatus AffineMatrix::GetElements(float out[6]) const {
    out[0] = static_cast<float>(Affine.sx);
    out[1] = static_cast<float>(Affine.shy);
    out[2] = static_cast<float>(Affine.shx);
    out[3] = static_cast<float>(Affine.sy);
    out[4] = static_cast<float>(Affine.tx);
    out[5] = static_cast<float>(Affine.ty);
    return PIXWORK_OK;
}

PixStatus AffineMatrix::Translate(float dx, float dy, int32_t order) {
    Combine(agg::trans_affine_translation(dx, dy), order);
    return SetStatus(PIXWORK_OK);
}

PixStatus AffineMatrix::Scale(float sx, float sy, int32_t order) {
    Combine(agg::trans_affine_scaling(sx, sy), order);
    return SetStatus(PIXWORK_OK);
}

PixStatus AffineMatrix::Rotate(float degrees, int32_t order) {
    Combine(agg::trans_affine_rotation(degrees * 3.141592653589793 / 180.0), order);
    return SetStatus(PIXWORK_OK);
}

AffineMatrix* AffineMatrix::CopyFrom(const AffineMatrix* other) {
    if (other != nullptr && other != this) {
        float e[6];
        other->GetElements(e);
        // The floats go through memory: x86-64 mingw-w64 GCC 12 vectorizes the inlined
        // GetElements/SetElements pair and drops the narrowing of dx and dy.
        volatile float narrowed[6] = {e[0], e[1], e[2], e[3], e[4], e[5]};
        SetElements(narrowed[0], narrowed[1], narrowed[2], narrowed[3], narrowed[4], narrowed[5]);
    }
    return this;
}

// --------------------------------------------------------------------------------- Brushes

Brush::~Brush() = default;

PixStatus Brush::SetStatus(PixStatus status) {
    if (status != PIXWORK_OK)
        LastStatus = status;
    return status;
}

Brush* SolidBrush::Clone() const {
    return new SolidBrush(Color);
}

TextureBrush::TextureBrush(const Pixwork::Image* image, int32_t option)
    : Brush(BRUSH_KIND_TEXTURE, PIXWORK_OK), Image(image != nullptr ? image->Clone() : nullptr),
      TextureOption(option), Transform() {
    if (image == nullptr)
        SetStatus(PIXWORK_INVALID_ARGUMENT);
}

TextureBrush::~TextureBrush() {
    delete Image;
}

PixStatus TextureBrush::SetTransform(const AffineMatrix* matrix) {
    if (matrix == nullptr)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    Transform.CopyFrom(matrix);
    return SetStatus(PIXWORK_OK);
}

Brush* TextureBrush::Clone() const {
    TextureBrush* clone = new TextureBrush(Image, TextureOption);
    clone->SetTransform(&Transform);
    return clone;
}

} // namespace Pixwork
