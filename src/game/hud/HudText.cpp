/*
 * Wraps one HUD text graphic together with its layout box. Create turns the centre-and-size box
 * into a rectangle, builds the graphic and measures it. After that, the setters re-render the
 * text, size or colour and refresh the measured bounds. Every setter does nothing until Create has
 * made the graphic, and Draw renders at the rectangle's top-left.
 */
#include "game/hud/HudText.h"

#include <algorithm>

#include "core/Saturate.h"
#include "graphics/TextGraphic.h"

HudText::HudText() = default;
HudText::~HudText() = default;

void HudText::Create()
{
    // Halves in 64 bits and clamps to int32: centre 100 with width 41 gives left 80 and right 121.
    const int32_t left = ClampToInt32(int64_t{centreX} - width / 2);
    const int32_t top = ClampToInt32(int64_t{centreY} - height / 2);
    rect = TRect(left, top, ClampToInt32(int64_t{left} + width), ClampToInt32(int64_t{top} + height));
    graphic = TTextGraphic::Create(text, width, height, flags, font, fontSize, color);
    bounds = graphic->GetTextBounds(1.0f);
    shownColour = color;
    visible = true;
}

void HudText::SetText(const TString& newText)
{
    if (!graphic) return;
    graphic->SetText(newText);
    bounds = graphic->GetTextBounds(1.0f);
}

void HudText::SetFittedText(const TString& newText)
{
    if (!graphic) return;
    graphic->SetText(newText);
    // Goes back to the layout size first, so each text shrinks from that size rather than from an
    // earlier, smaller one.
    if (graphic->GetFontSize() != fontSize) graphic->SetFontSize(fontSize);
    // A box the layout gives no width is no bound.
    if (width > 0) graphic->ShrinkToOneLine(std::min(fontSize, kSmallestFittedSize));
    bounds = graphic->GetTextBounds(1.0f);
}

bool HudText::SetTextAtSize(const TString& newText, int32_t size)
{
    if (!graphic) return true;
    graphic->SetText(newText);
    if (graphic->GetFontSize() != size) graphic->SetFontSize(size);
    bounds = graphic->GetTextBounds(1.0f);
    // A caller can step the size down until this holds: width 50 with text measuring 52 returns
    // false. A width of zero or less always returns true.
    return width <= 0 || (graphic->GetLineCount() <= 1 && MeasuredWidth() <= width);
}

int32_t HudText::ShownFontSize() const
{
    return graphic ? graphic->GetFontSize() : fontSize;
}

void HudText::MoveY(int64_t dy)
{
    // The sum is taken in 64 bits, so it cannot overflow before the clamp.
    centreY = ClampToInt32(centreY + dy);
    rect.top = ClampToInt32(rect.top + dy);
    rect.bottom = ClampToInt32(rect.bottom + dy);
}

void HudText::MoveLeftTo(int64_t x)
{
    // The width comes from the current rectangle rather than the layout width.
    const int64_t w = int64_t{rect.right} - rect.left;
    rect.left = ClampToInt32(x);
    rect.right = ClampToInt32(x + w);
    centreX = ClampToInt32(x + w / 2);
}

void HudText::UseColour(bool alternative)
{
    SetColour(alternative ? color2 : color);
}

void HudText::SetColour(const TFloatVector4& colour)
{
    if (!graphic) return;
    graphic->SetColor(colour);
    shownColour = colour;
}

void HudText::SetFontSize(int32_t size)
{
    if (!graphic) return;
    graphic->SetFontSize(size);
    bounds = graphic->GetTextBounds(1.0f);
}

void HudText::Draw(float alpha) const
{
    if (!graphic || !visible) return;
    graphic->Draw(TFloatPoint(static_cast<float>(rect.left), static_cast<float>(rect.top)), rect.bottom - rect.top,
                  1.0f, 0.0f, alpha);
}
