// The text object: layout on change, drawing through the vector drawer, and
// the measuring and hit tests that agree with the drawing.
#include "graphics/TextGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Saturate.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/DisplayHandler.h"
#include "graphics/DrawContext.h"
#include "graphics/FontRegistry.h"
#include "graphics/VecDraw.h"

// The sprite-render flag is read from settings once, at construction; it is on only when the
// setting's value parses to more than zero.
TTextGraphic::TTextGraphic()
{
    spriteRender_ = GetSetting(kSettingTextSpriteRender).ToFloat() > 0.0f;
}

TTextGraphic::~TTextGraphic() = default;

std::unique_ptr<TTextGraphic> TTextGraphic::Create(const TString& text, int width, int height,
                                                   int flags, const TString& fontName, int fontSize,
                                                   const TFloatVector4& color)
{
    // Fields are stored directly rather than through their setters, so construction lays out only
    // in SetFont and once more at the end, after the text is in place.
    auto t = std::make_unique<TTextGraphic>();
    t->flags_ = flags;
    t->SetFont(fontName);
    t->fontSize_ = fontSize;
    t->color_ = color;
    t->boxWidth_ = width;
    t->boxHeight_ = height;
    t->text_ = text;
    t->Layout();
    return t;
}

void TTextGraphic::SetText(const TString& text)
{
    // Texts are compared by their characters, so setting the same text again costs no layout.
    if (std::strcmp(text.CStr(), text_.CStr()) == 0) return;
    text_ = text;
    Layout();
}

void TTextGraphic::SetFont(const TString& name)
{
    // An empty name stands for "__DEFAULT", so clearing the font and naming "__DEFAULT" count as
    // the same font and do not lay out again.
    const TString use = name.IsEmpty() ? TString("__DEFAULT") : name;
    if (std::strcmp(use.CStr(), fontName_.CStr()) == 0) return;
    fontName_ = use;
    Layout();
}

void TTextGraphic::SetFontSize(int size)
{
    if (size == fontSize_) return;
    fontSize_ = size;
    Layout();
}

// Lowers the font size until the text is on one line no wider than the box, never going below
// minSize, and returns whether it fits at the size it ends on.
bool TTextGraphic::ShrinkToOneLine(int minSize)
{
    auto fits = [this]
    {
        const TRect bounds = GetTextBounds(1.0f);
        return GetLineCount() <= 1 && bounds.right - bounds.left <= boxWidth_;
    };
    // Nothing changes when the text already fits or the size is already at or below the minimum.
    if (fits() || fontSize_ <= minSize) return fits();
    const int start = fontSize_;
    // The width on one line goes with the size: the first size tried is the
    // one the lines' widths added up allow (a little more than the text's
    // own width, which breaks at spaces shorten), so a long text is laid out
    // a few times rather than once a size.
    int64_t total = 0;
    for (const TTextLineRef& l : lines_) total += std::max(l->width, 0);
    // The estimate is start times box width over the lines' total width, plus one. For example,
    // start 20, box 100 and total 250 give 9. The result is clamped to minSize..start-1; that
    // range is never empty, because the size is above minSize here.
    if (boxWidth_ > 0 && total > boxWidth_)
        SetFontSize(int(std::clamp<int64_t>(int64_t{start} * boxWidth_ / total + 1, minSize, start - 1)));
    // Taken before the downward steps, so the climb below runs only when the estimated size
    // already fitted.
    const bool firstTryFits = fits();
    while (!fits() && fontSize_ > minSize) SetFontSize(fontSize_ - 1);
    // Sizes the widths do not follow (a tag's own size) may leave a larger
    // size that fits above the first one tried.
    while (firstTryFits && fontSize_ < start - 1)
    {
        // Climbs one size at a time; the first size that fails is undone, leaving the largest
        // passing size under the starting size.
        SetFontSize(fontSize_ + 1);
        if (fits()) continue;
        SetFontSize(fontSize_ - 1);
        break;
    }
    return fits();
}

void TTextGraphic::SetFlags(int flags)
{
    if (flags == flags_) return;
    flags_ = flags;
    Layout();
}

void TTextGraphic::SetSize(int width, int height)
{
    if (width == boxWidth_ && height == boxHeight_) return;
    boxWidth_ = width;
    boxHeight_ = height;
    Layout();
}

void TTextGraphic::SetColor(const TFloatVector4& color)
{
    if (!ColorsDiffer(color, color_)) return;
    color_ = color;
    Layout();
}

void TTextGraphic::SetRotation(float degrees, int originX, int originY)
{
    // The angle in degrees is kept only as its cosine and sine.
    const double radians = double(degrees) * 3.14159265358979323846 / 180.0;
    rotCos_ = float(std::cos(radians));
    rotSin_ = float(std::sin(radians));
    // Angles that leave the text almost unturned, such as 360 degrees with a sine near zero, are
    // snapped to exactly 1 and 0. Draw then treats them as unrotated and skips the rotation maths.
    if (NearlyEqual(1.0f, rotCos_) && NearlyEqual(0.0f, rotSin_))
    {
        rotCos_ = 1.0f;
        rotSin_ = 0.0f;
    }
    rotOriginX_ = originX;
    rotOriginY_ = originY;
    Layout();
}

void TTextGraphic::Layout()
{
    // Counts layouts. The block's left edge is the smallest line offset, and its right edge is the
    // largest offset plus start plus width, saturated to int. An empty layout gives 0 for both.
    ++layouts_;
    TextAttributes base;
    base.face = fontName_;
    base.size = fontSize_;
    base.color = color_;
    TTextLayoutResult r;
    LayoutText(text_, boxWidth_, boxHeight_, base, flags_, GetFontRegistry(), tagState_, &r);
    lines_ = std::move(r.lines);
    top_ = r.blockTop;
    blockOffset_ = r.blockOffset;
    height_ = r.totalHeight;
    left_ = lines_.empty() ? 0 : lines_.front()->xOffset;
    right_ = 0;
    for (const TTextLineRef& l : lines_)
    {
        left_ = std::min(left_, l->xOffset);
        right_ = std::max(right_, ClampToInt32(int64_t{l->xOffset} + SaturateTo<int>(l->startOffset) + l->width));
    }
}

int TTextGraphic::FirstLineIndex() const
{
    return int(std::min(firstLine_, float(lines_.size())));
}

float TTextGraphic::FirstLineTop(float scale) const
{
    const int first = FirstLineIndex();
    float y = float(top_) + scale * blockOffset_;
    if (first < int(lines_.size()))
        y -= scale * (firstLine_ - float(first)) * float(lines_[size_t(first)]->height);
    return y;
}

int TTextGraphic::CountLinesFitting(float scale, float spacing) const
{
    float sum = 0.0f;
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
    {
        sum += scale * (spacing + float(lines_[size_t(i)]->height));
        if (sum > float(boxHeight_)) return i + 1;
    }
    return 0;
}

TString TTextGraphic::GetLinkAt(const TFloatPoint& point, float spacing, float scale) const
{
    const int first = FirstLineIndex();
    // Steps down the lines exactly as Draw does, so a hit matches what was drawn. The gaps between
    // lines and the space beside the runs both yield an empty link.
    float y = FirstLineTop(scale);
    for (size_t i = size_t(first); i < lines_.size(); ++i)
    {
        const TTextLine& line = *lines_[i];
        const float bottom = y + scale * float(line.height);
        if (point.y >= y && point.y < bottom)
        {
            for (const TTextRun& run : line.runs)
            {
                // Run positions are in quarter pixels, hence the division by 4.
                const float x0 = float(line.xOffset) + scale * (line.startOffset + run.x / 4.0f);
                const float x1 = float(line.xOffset) + scale * (line.startOffset + run.xEnd / 4.0f);
                if (point.x >= x0 && point.x < x1) return run.linkId;
            }
            return TString();
        }
        y = bottom + scale * spacing;
    }
    return TString();
}

bool TTextGraphic::UpdateHoverLink(const TFloatPoint& point, float spacing, float scale)
{
    const TString link = GetLinkAt(point, spacing, scale);
    // Returns true only when the hovered link changes, so the caller need redraw only then.
    if (std::strcmp(link.CStr(), hoverLink_.CStr()) == 0) return false;
    hoverLink_ = link;
    return true;
}

// The horizontal extent comes from the first run's start and the last run's end of each line from
// the first shown line on, skipping lines without runs. The vertical extent is the whole block,
// whatever the scroll.
TRect TTextGraphic::GetTextBounds(float scale) const
{
    bool any = false;
    float left = 0, right = 0;
    for (size_t i = size_t(FirstLineIndex()); i < lines_.size(); ++i)
    {
        const TTextLine& line = *lines_[i];
        if (line.runs.empty()) continue;
        const float l = float(line.xOffset) + scale * (line.startOffset + line.runs.front().x / 4.0f);
        const float r = float(line.xOffset) + scale * (line.startOffset + line.runs.back().xEnd / 4.0f);
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    const int top = SaturateTo<int>(float(top_) + scale * blockOffset_);
    return TRect(any ? SaturateTo<int>(left) : 0, top, SaturateTo<int>(right),
                 SaturateTo<int>(float(top) + scale * float(height_)));
}

void TTextGraphic::Draw(const TFloatPoint& position, int height, float scale, float lineSpacing,
                        float alpha, bool raw)
{
    // Refuses negative scales and NaN, since NaN never equals itself.
    if (scale < 0.0f || !(scale == scale)) return;
    TQvMiniVecDraw* d = GetVecDraw();
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (!d || !dc) return;
    TFloatPoint pos = position;
    // Unless raw, the position is relative to the viewport, and an embedded host's viewport scale
    // multiplies the scale.
    if (!raw)
    {
        const TRect v = dc->GetViewport();
        pos.x += float(v.left);
        pos.y += float(v.top);
        TDisplayHost* host = dc->GetDisplayHandler()->GetHost();
        if (host && host->IsEmbedded()) scale *= host->GetViewportScale();
    }
    const bool open = dc->IsDrawing() && !dc->Is2d() && !dc->Is3d();
    // Begin2d is attempted only while the context is drawing and in neither 2D nor 3D mode; its
    // result goes to the scoped guard.
    TScoped2d block(open && dc->Begin2d());
    d->targetMode = replaceMode_ ? kVecCopy : kVecBlendOver;
    d->BeginTarget(pos.x, pos.y, TTextureRef());
    const bool rotated = rotSin_ != 0.0f || rotCos_ != 1.0f;
    // Quarter pixels from the position of a point in box pixels at this scale.
    auto place = [&](float bx, float by, float* qx, float* qy)
    {
        float x = bx, y = by;
        if (rotated)
        {
            // Rotates about the origin in box pixels. For example, with origin (0,0) at 90
            // degrees, the point (10,0) becomes (0,10), placed at quarter pixels (0,40).
            const float ox = float(rotOriginX_), oy = float(rotOriginY_);
            x = ox + (bx - ox) * rotCos_ - (by - oy) * rotSin_;
            y = oy + (bx - ox) * rotSin_ + (by - oy) * rotCos_;
        }
        *qx = x * 4.0f;
        *qy = y * 4.0f;
    };

    const int first = FirstLineIndex();
    float y = FirstLineTop(scale);
    for (size_t li = size_t(first); li < lines_.size(); ++li)
    {
        const TTextLine& line = *lines_[li];
        // Drawing stops at the first line that starts at or below the box's height; a height of
        // zero or less draws every line.
        if (height > 0 && y >= float(height)) break;
        // Lines wholly above the box are passed over as those below it are:
        // a text far taller than its box (centred or bottom-aligned in it)
        // costs a frame what shows, not every line it has.
        if (height > 0 && y + scale * float(line.height) <= 0.0f)
        {
            y += scale * (float(line.height) + lineSpacing);
            continue;
        }
        const float lineX = float(line.xOffset) + scale * line.startOffset;
        for (const TTextRun& run : line.runs)
        {
            TVecFont* font = run.font;
            if (!font) continue;
            const bool hover = !hoverLink_.IsEmpty() && run.linkId == hoverLink_;
            const TFloatVector4& fill = hover ? run.linkColor : run.color;
            // Bold thickens the outline in proportion to the run's size, the scale and the font's
            // scale. For example, size 20 at scale 1 and font scale 1 gives 0.25.
            const float bold = (run.bold || font->IsFlagSet())
                                   ? float(run.size) * scale * 0.0125f * font->GetScale()
                                   : 0.0f;
            d->SetColor(1, fill, alpha);
            d->transform = TVecTransform();
            d->transform.italic = run.italic;
            d->transform.cos = rotCos_;
            d->transform.sin = rotSin_;
            // An outlined run puts the outline colour in slot 255 and the fill in slot 254. The
            // outer width covers the outline plus bold, and the inner width covers the bold. Bold
            // alone draws a fill-coloured outline.
            if (run.outlineSize > 0.0f)
            {
                d->SetColor(255, run.outlineColor, alpha);
                d->SetColor(254, fill, alpha);
                d->transform.outline[0] = run.outlineSize * scale + bold;
                d->transform.outline[1] = bold;
            }
            else if (bold > 0.0f)
            {
                d->SetColor(255, fill, alpha);
                d->transform.outline[0] = bold;
            }
            const float baseY = y + scale * run.baseline;
            for (const TTextGlyph& g : run.glyphs)
            {
                // Each glyph may carry its own scale on top of the run's.
                const float s = scale * run.scale * font->GetGlyphScale(g.index);
                d->transform.scaleX = d->transform.scaleY = s;
                float qx, qy;
                place(lineX + scale * g.x / 4.0f, baseY, &qx, &qy);
                d->Render(font->GetGlyphShape(g.index), font->GetImageEnd(), qx, qy);
            }
            // Font units are turned into pixels by the run's scale, and a quarter-pixel value is
            // rounded up after adding a half. For example, 38 quarter pixels at run scale 1 gives
            // 10.
            const float ascent = std::ceil(font->GetAscent() * run.scale / 4.0f + 0.5f);
            const float descent = std::ceil(font->GetDescent() * run.scale / 4.0f + 0.5f);
            if (run.cursor)
            {
                float qx, qy;
                place(lineX + scale * run.x / 4.0f, baseY - scale * ascent, &qx, &qy);
                // The cursor is 12 quarter pixels, that is 3 pixels, wide and spans ascent plus
                // descent.
                d->RenderRect(qx, qy, 12.0f, 4.0f * scale * (ascent + descent));
            }
            if (run.underline && !run.glyphs.empty())
            {
                // A bar a little under the baseline, thicker with the size.
                const float thick = std::max(1.0f, std::round(float(run.size) / 16.0f));
                float qx, qy;
                place(lineX + scale * run.x / 4.0f, baseY + scale * thick, &qx, &qy);
                // The bar spans the run from its start to its end, scaled.
                d->RenderRect(qx, qy, scale * (run.xEnd - run.x), 4.0f * scale * thick);
            }
        }
        y += scale * (float(line.height) + lineSpacing);
    }
    // All glyphs and rectangles are sent in one flush after the last line.
    d->FlushVertices();
}

void DrawTextGraphicAt(const std::shared_ptr<TTextGraphic>& text, const TRect& rect, float scale,
                       float alpha, float lineSpacing, const TFloatPoint& offset)
{
    // The local copy keeps the object alive while it draws. The rectangle's height limits the
    // lines drawn.
    std::shared_ptr<TTextGraphic> hold = text;
    if (!hold) return;
    hold->Draw(TFloatPoint(float(rect.left) + offset.x, float(rect.top) + offset.y),
               rect.bottom - rect.top, scale, lineSpacing, alpha, false);
}
