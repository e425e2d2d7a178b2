// The image window.
#include "ui/Image.h"

#include <algorithm>

#include "graphics/DrawContext.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

// Used by MakeDrawParams as the matrix rotation when rotate_ is set; the same flag makes
// SizeToTexture swap width and height.
const float kQuarterTurn = 1.5707964f;


}  // namespace

ORVELLE_WINDOW_RECORD(TImage)

TImage::TImage(bool screenLayer)
{
    // The screen-layer role is added only when asked for; every image starts opaque, and Init or
    // SetAlpha may clear that later.
    if (screenLayer) AddRoleFlags(kWindowScreenLayer);
    SetOpaque(true);
}

void TImage::SetOpaque(bool opaque)
{
    SetFlags(opaque ? (GetFlags() | kWindowOpaque) : (GetFlags() & ~uint32_t(kWindowOpaque)));
}

void TImage::Init(TWindowStyle& style)
{
    const TString image = style.GetString("image");
    const TString mask = style.GetString("mask");
    float scale = static_cast<float>(style.GetNumber("scale", 1.0));
    const bool alpha = style.GetBool("alpha", false);
    const bool mipmap = style.GetBool("mipmap", false);
    int32_t flip = 0;
    if (style.GetBool("hflip", false)) flip |= TDrawParams::kMirrorX;
    if (style.GetBool("vflip", false)) flip |= TDrawParams::kMirrorY;
    // Set before SetTexture below, so its sizing already swaps width and height for a rotated
    // image.
    rotate_ = style.GetBool("rotate", false);
    flip_ = flip;

    uint32_t options = 0;
    if (alpha)
    {
        options = TTexture::kOptionAlpha;
        SetOpaque(false);
    }
    if (mipmap) options |= TTexture::kOptionMipmap;

    // An image with a mask loads the masked texture, an image alone the plain one; with no image
    // the reference stays empty, so SizeToTexture keeps the size and Draw draws nothing.
    TTextureRef texture;
    if (!image.IsEmpty() && !mask.IsEmpty())
        texture = TTexture::GetWithMask(image, mask, options);
    else if (!image.IsEmpty())
        texture = TTexture::Get(image, options);

    // Only with a texture and a scale of exactly 1. The height ratio wins when it enlarges: a
    // 960x540 texture on a 1920x1080 display gives sy 2, so scale 2; a 1920x2160 one gives sy 0.5,
    // so the width ratio, 1.
    if (texture && scale == 1.0f && style.GetBool("autoscale", false))
    {
        int displayWidth = 0, displayHeight = 0;
        GetWindowAppLink().GetDisplaySize(displayWidth, displayHeight);
        const int tw = texture->GetWidth(), th = texture->GetHeight();
        const float sx = tw != 0 ? float(displayWidth) / float(tw) : 1.0f;
        const float sy = th != 0 ? float(displayHeight) / float(th) : 1.0f;
        scale = sy > 1.0f ? sy : sx;
    }
    SetTexture(texture, scale);
    TWindow::Init(style);
}

void TImage::SizeToTexture()
{
    if (!texture_) return;
    // Rounded to nearest by adding 0.5 before truncating: width 101 at scale 0.5 gives 50.5 + 0.5,
    // so 51.
    int32_t w = static_cast<int32_t>(float(texture_->GetWidth()) * scale_ + 0.5f);
    int32_t h = static_cast<int32_t>(float(texture_->GetHeight()) * scale_ + 0.5f);
    if (rotate_) std::swap(w, h);
    SetSize(w, h);
}

void TImage::SetTexture(const TTextureRef& texture, float scale)
{
    texture_ = texture;
    scale_ = scale;
    SizeToTexture();
    InvalidateWindows();
}

void TImage::SetFlip(int32_t bits)
{
    flip_ = bits;
    InvalidateWindows();
}

void TImage::SetRotate(bool rotate)
{
    // An unchanged setting returns early, sparing the resize and the redraw.
    if (rotate == rotate_) return;
    rotate_ = rotate;
    SizeToTexture();
    InvalidateWindows();
}

void TImage::SetAlpha(float alpha)
{
    alpha_ = alpha;
    // Opaque only at full alpha with a texture that has no alpha channel of its own; this
    // overrides the opacity Init chose.
    SetOpaque(alpha == 1.0f && texture_ && !texture_->HasAlpha());
    InvalidateWindows();
}

TDrawParams TImage::MakeDrawParams() const
{
    TDrawParams params(TFloatPoint(0.0f, 0.0f), alpha_, scale_,
                       static_cast<uint32_t>(flip_) | TDrawParams::kUseOrigin);
    if (rotate_ && texture_)
    {
        params.matrix.Rotate(kQuarterTurn);
        // Turned about the top-left corner the picture leaves the window on
        // one side; shift it back so it fills the window's rectangle.
        const float w = float(texture_->GetWidth()), h = float(texture_->GetHeight());
        const TFloatPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        // The translation row is cleared so the corners are measured under the rotation alone; the
        // negated minima then become the translation, moving the rotated box's top-left corner to
        // the window origin. Starting the minima at 0 keeps the shift from being negative.
        params.matrix.m2 = TFloatVector3(0.0f, 0.0f, 1.0f);
        float minX = 0, minY = 0;
        for (const TFloatPoint& c : corners)
        {
            TFloatPoint p = TransformFloatPoint(params.matrix, c);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        params.matrix.m2 = TFloatVector3(-minX, -minY, 1.0f);
    }
    return params;
}

void TImage::Draw()
{
    if (!texture_) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // began records whether this call started 2D mode; a context already in 2D is drawn into as it
    // is.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    texture_->Draw(MakeDrawParams());
}
