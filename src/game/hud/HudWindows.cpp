/*
 * Places and draws the HUD's pop-up bubbles: an information window with a title and label/value
 * lines, a middle window with one text, a small hover window over a list of items, and a task
 * hint, plus the two lines of the lucky bar. Each bubble's SetPosition builds a HudBubbleAsk with
 * AskForBubbleAt. PlaceBubble then chooses above or below and a horizontal place, and the sprites
 * and text rectangles follow that result. The bubble windows draw only while shown, a flag
 * HudDelayedShow::Step sets once its delay has passed and Hide clears. HudInfoWindow buffers text
 * changes between BeginFill and EndFill.
 */
#include "game/hud/HudWindows.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "core/Saturate.h"
#include "graphics/TextGraphic.h"

namespace
{

const char* const kInfoBubble = "hud:images/game_logic/hud/window_info/babl";
const char* const kInfoArrow = "hud:images/game_logic/hud/window_info/arrow_2";
const char* const kSmallBubble = "hud:images/game_logic/hud/window_info/babl_small_3";
// Takes the width class that BubbleFor chooses in Select.
const char* const kSmallBubbleN = "hud:images/game_logic/hud/window_info/babl_small_%d";
const char* const kLittleArrow = "hud:images/game_logic/hud/window_info/arrow";
const char* const kTaskBubble = "hud:images/game_logic/hud/window_info/babl_task";
const char* const kTaskArrow = "hud:images/game_logic/hud/window_info/arrow_3";
const char* const kLuckyLine1 = "hud:images/game_logic/hud/lucky_bar/line1";
const char* const kLuckyLine2 = "hud:images/game_logic/hud/lucky_bar/line2";

// Flags passed to TTextGraphic::Create: the title flags also serve the single-text windows, and
// the left and right flags serve the label and value lines.
constexpr int kFlagsTitle = 5;
constexpr int kFlagsLeft = 4;
constexpr int kFlagsRight = 6;

// Draws at the rectangle's top-left, using its height; a missing graphic draws nothing.
void DrawAt(TTextGraphic* text, const TRect& r)
{
    if (text == nullptr) return;
    text->Draw(TFloatPoint(static_cast<float>(r.left), static_cast<float>(r.top)), r.bottom - r.top, 1.0f);
}

}  // namespace

// Restarts the clock from zero and hides the window until Step sees the delay pass; calling it
// again while pending restarts the wait.
void HudDelayedShow::StartShowDelay()
{
    shown = false;
    pending = true;
    delayClock.Reset();
    delayClock.Start();
}

// Called repeatedly, this returns true only on the call where the window becomes shown. With delay
// 500 and the clock at 520, it shows the window and stops the clock; later calls return false
// because pending is cleared.
bool HudDelayedShow::Step()
{
    if (!pending || delayClock.GetTime() < delay) return false;
    pending = false;
    shown = true;
    delayClock.Stop();
    return true;
}

// Clearing pending as well means a later Step cannot show the window.
void HudDelayedShow::Hide()
{
    shown = false;
    pending = false;
}

HudInfoWindow::HudInfoWindow(int32_t windowKind)
    : kind(windowKind),
      bubble(std::make_unique<TMySprite>(kInfoBubble, true)),
      arrow(std::make_unique<TMySprite>(kInfoArrow, true))
{
}

HudInfoWindow::~HudInfoWindow() = default;

void HudInfoWindow::Clear()
{
    Hide();
    stallId = -1;
}

void HudInfoWindow::CreateTexts()
{
    // Kind 1 titles take colors[0] and other kinds colors[1]; the text starts empty and is filled
    // through SetTitle.
    title = TTextGraphic::Create(TString(), titleSize.x, titleSize.y, kFlagsTitle, font, fontBigSize,
                                 kind == 1 ? colors[0] : colors[1]);
    for (int i = 0; i < kLineCount; ++i)
    {
        lines[i] = TTextGraphic::Create(TString(), lineSize.x, lineSize.y, LineFlags(i), font, fontSize,
                                        LineColour(i));
        // Keeps each line's colour so that GetLineColour and BeginFill can read it back without
        // asking the graphic.
        lineColours[i] = LineColour(i);
    }
    // One empty rectangle per line until SetPosition places them.
    lineRects.assign(static_cast<size_t>(kLineCount), TRect());
}

// Line 1 is the heading; then pairs of a label (left) and its value (right).
int HudInfoWindow::LineFlags(int i)
{
    // Without this check, index 0 would fall under the even case and get right flags; indices 1,
    // 3, … are labels and 2, 4, … are values.
    if (i == 0) return kFlagsLeft;
    return i % 2 == 1 ? kFlagsLeft : kFlagsRight;
}

const TFloatVector4& HudInfoWindow::LineColour(int i) const
{
    if (i == 0) return colors[0];
    return i % 2 == 1 ? colors[2] : colors[3];
}

// From here on, setters and getters use the buffers instead of the graphics, so a half-done refill
// is not drawn before EndFill.
void HudInfoWindow::BeginFill()
{
    for (int i = 0; i < kLineCount; ++i)
    {
        // GetLine runs before filling_ is set, so it reads the live graphics.
        pendingLines_[i] = GetLine(i + 1);
        pendingColours_[i] = lineColours[i];
    }
    pendingTitle_ = GetTitle();
    filling_ = true;
}

void HudInfoWindow::EndFill()
{
    // Does nothing without a matching BeginFill.
    if (!filling_) return;
    // Cleared before applying, so SetLine writes to the graphics instead of back into the buffers.
    filling_ = false;
    for (int i = 0; i < kLineCount; ++i) SetLine(i + 1, pendingLines_[i], pendingColours_[i]);
    SetTitle(pendingTitle_);
}

void HudInfoWindow::ClearTexts()
{
    // While filling, only the buffers go back to empty texts and the default colours.
    if (filling_)
    {
        for (int i = 0; i < kLineCount; ++i)
        {
            pendingLines_[i] = TString();
            pendingColours_[i] = LineColour(i);
        }
        pendingTitle_ = TString();
        return;
    }
    for (int i = 0; i < kLineCount; ++i)
    {
        if (!lines[i]) continue;
        lines[i]->SetText(TString());
        SetLineColour(i + 1, LineColour(i));
    }
    if (title) title->SetText(TString());
}

void HudInfoWindow::SetLine(int32_t n, const TString& text)
{
    // Lines are numbered from 1. A line whose graphic was never created is ignored, even while
    // filling.
    if (n < 1 || n > kLineCount || !lines[n - 1]) return;
    if (filling_)
        pendingLines_[n - 1] = text;
    else
        lines[n - 1]->SetText(text);
}

void HudInfoWindow::SetLine(int32_t n, const TString& text, const TFloatVector4& colour)
{
    SetLine(n, text);
    SetLineColour(n, colour);
}

void HudInfoWindow::SetLineColour(int32_t n, const TFloatVector4& colour)
{
    if (n < 1 || n > kLineCount || !lines[n - 1]) return;
    if (filling_)
    {
        pendingColours_[n - 1] = colour;
        return;
    }
    lines[n - 1]->SetColor(colour);
    lineColours[n - 1] = colour;
}

TFloatVector4 HudInfoWindow::GetLineColour(int32_t n) const
{
    // Out of range gives a default-constructed vector.
    if (n < 1 || n > kLineCount) return TFloatVector4();
    return filling_ ? pendingColours_[n - 1] : lineColours[n - 1];
}

TString HudInfoWindow::GetLine(int32_t n) const
{
    if (n < 1 || n > kLineCount || !lines[n - 1]) return TString();
    return filling_ ? pendingLines_[n - 1] : lines[n - 1]->GetText();
}

void HudInfoWindow::SetTitle(const TString& text)
{
    if (filling_)
        pendingTitle_ = text;
    else if (title)
        title->SetText(text);
}

TString HudInfoWindow::GetTitle() const
{
    if (filling_) return pendingTitle_;
    return title ? title->GetText() : TString();
}

// Copies layout values and colours but not kind, texts or graphics. Graphics that already exist
// keep their old sizes, font and colours until CreateTexts runs again.
void HudInfoWindow::CopyLayout(const HudInfoWindow& from)
{
    delay = from.delay;
    bubbleOffset = from.bubbleOffset;
    arrowOffset = from.arrowOffset;
    kindOffset = from.kindOffset;
    lineSize = from.lineSize;
    titleSize = from.titleSize;
    fontSize = from.fontSize;
    fontBigSize = from.fontBigSize;
    font = from.font;
    lineOffsets = from.lineOffsets;
    // The colours too: a window laid out by another has no colours of its own.
    for (int i = 0; i < 5; ++i) colors[i] = from.colors[i];
}

namespace
{

// Bounds used to keep bubbles, arrows and texts inside the window.
constexpr int64_t kScreenWidth = 800;
constexpr int64_t kScreenHeight = 600;
// How far in from the bubble's side its arrow stands at the nearest: clear
// of the bubble's round corner.
constexpr int64_t kArrowInset = 8;

// A picture of size (w, h) centred on (cx, cy) meets the box; an empty box
// meets nothing.
bool MeetsBox(const TRect& box, int64_t cx, int64_t cy, int64_t w, int64_t h)
{
    if (box.left >= box.right || box.top >= box.bottom) return false;
    // Edges that only touch do not meet: a picture from 8 to 13 does not meet a box whose left is
    // 13.
    const int64_t left = cx - w / 2;
    const int64_t top = cy - h / 2;
    return left < box.right && left + w > box.left && top < box.bottom && top + h > box.top;
}

// Clamps into int32 range before converting to float.
float F(int64_t v)
{
    return static_cast<float>(ClampToInt32(v));
}

// The arrow at its place, turned up under a bubble below the thing.
void PlaceArrow(TMySprite& arrow, const HudBubblePlace& place)
{
    arrow.SetFlip(false, place.below);
    arrow.SetPosition(F(place.arrow.x), F(place.arrow.y));
    arrow.UpdateTransform();
}

// What PlaceBubble is asked for a bubble that names the point (x, y): the
// arrow's tip at the point moved by shift and the arrow's offset, or as far
// under the point when the bubble goes below it.
HudBubbleAsk AskForBubbleAt(int32_t x, int32_t y, TPoint shift, TPoint arrowOffset, TPoint bubbleOffset,
                            TMySprite* bubble, TMySprite* arrow, const TRect& clearOf)
{
    // A missing sprite leaves that size at its default.
    HudBubbleAsk ask;
    if (bubble) bubble->GetSize(&ask.bubbleSize.x, &ask.bubbleSize.y);
    if (arrow) arrow->GetSize(&ask.arrowSize.x, &ask.arrowSize.y);
    const int64_t tipX = int64_t{x} + shift.x + arrowOffset.x;
    // For example, y 300, shift 0, arrow offset -40 and an arrow 20 high give a tip at 300 − 40 +
    // 10 = 270.
    const int64_t tipY = int64_t{y} + shift.y + arrowOffset.y + ask.arrowSize.y / 2;
    ask.tipAbove = TPoint(ClampToInt32(tipX), ClampToInt32(tipY));
    // Mirrors the tip about y: tipY 270 with y 300 gives 330 below.
    ask.tipBelow = TPoint(ask.tipAbove.x, ClampToInt32(2 * int64_t{y} - tipY));
    // PlaceBubble adds this offset from arrow to bubble when the bubble is above and subtracts its
    // y when the bubble is below.
    ask.bubbleFromArrow = TPoint(ClampToInt32(int64_t{bubbleOffset.x} - arrowOffset.x),
                                 ClampToInt32(int64_t{bubbleOffset.y} - arrowOffset.y));
    ask.clearOf = clearOf;
    return ask;
}

}  // namespace

// Tries above the thing first, then below. It keeps the first try that is on screen and clear of
// clearOf, else the first that is on screen, else the above try moved down onto the screen. The
// bubble's x stays on screen and close enough to the arrow to keep the arrow under it.
HudBubblePlace PlaceBubble(const HudBubbleAsk& ask)
{
    const int64_t bw = ask.bubbleSize.x;
    const int64_t bh = ask.bubbleSize.y;
    const int64_t aw = ask.arrowSize.x;
    const int64_t ah = ask.arrowSize.y;
    // The arrow over the thing, on the screen.
    const int64_t ax = std::clamp<int64_t>(ask.tipAbove.x, aw / 2, std::max<int64_t>(aw / 2, kScreenWidth - (aw - aw / 2)));
    // The bubble's centre on the screen, and near enough the arrow for the
    // arrow to stay under its edge.
    const int64_t screenLo = bw / 2;
    // aw − aw/2 and bw − bw/2 are the right-hand halves, so odd widths still fit: bw 101 gives a
    // centre range of 50 to 749.
    const int64_t screenHi = std::max(screenLo, kScreenWidth - (bw - bw / 2));
    // With bw 200 and aw 20, the bubble's centre may sit up to 100 − 8 − 10 = 82 from the arrow.
    const int64_t reach = std::max<int64_t>(0, bw / 2 - kArrowInset - aw / 2);
    int64_t lo = std::max(screenLo, ax - reach);
    int64_t hi = std::min(screenHi, ax + reach);
    // A thing at the screen's very edge: the arrow moves in as little as the
    // bubble's edge asks.
    if (lo > hi) lo = hi = std::clamp(ax, screenLo, screenHi);
    struct STry
    {
        bool below;
        int64_t arrowY;
        int64_t bubbleY;
        int64_t bubbleX = 0;
        bool onScreen = false;
        bool clear = false;
    };
    // Above: the arrow's centre is half an arrow above the tip and the bubble is bubbleFromArrow.y
    // from it. Below is the same, mirrored.
    STry tries[2] = {{false, int64_t{ask.tipAbove.y} - ah / 2, int64_t{ask.tipAbove.y} - ah / 2 + ask.bubbleFromArrow.y},
                     {true, int64_t{ask.tipBelow.y} + ah / 2, int64_t{ask.tipBelow.y} + ah / 2 - ask.bubbleFromArrow.y}};
    for (STry& t : tries)
    {
        // The try counts as on screen only if the whole span of bubble and arrow lies within 0 to
        // kScreenHeight.
        const int64_t top = std::min(t.bubbleY - bh / 2, t.arrowY - ah / 2);
        const int64_t bottom = std::max(t.bubbleY - bh / 2 + bh, t.arrowY - ah / 2 + ah);
        t.onScreen = top >= 0 && bottom <= kScreenHeight;
        // Starts from the arrow plus the layout's horizontal offset, kept within lo to hi.
        const int64_t preferred = std::clamp(ax + ask.bubbleFromArrow.x, lo, hi);
        t.bubbleX = preferred;
        if (!MeetsBox(ask.clearOf, preferred, t.bubbleY, bw, bh))
        {
            t.clear = true;
            continue;
        }
        // Past the box's right side or its left, whichever is nearer and
        // keeps the arrow under the bubble.
        for (const int64_t x : {int64_t{ask.clearOf.right} + bw / 2, int64_t{ask.clearOf.left} - (bw - bw / 2)})
        {
            // A side that falls outside lo to hi, or still meets the box, is skipped.
            if (x < lo || x > hi || MeetsBox(ask.clearOf, x, t.bubbleY, bw, bh)) continue;
            // The first side that fits is taken; the second replaces it only when nearer to the
            // preferred x.
            if (!t.clear || std::abs(x - preferred) < std::abs(t.bubbleX - preferred)) t.bubbleX = x;
            t.clear = true;
        }
    }
    const STry* chosen = nullptr;
    // tries[0] is above, so above wins when both qualify; the second pass ignores clearOf.
    for (const STry& t : tries)
        if (chosen == nullptr && t.onScreen && t.clear) chosen = &t;
    for (const STry& t : tries)
        if (chosen == nullptr && t.onScreen) chosen = &t;
    STry kept = tries[0];
    if (chosen == nullptr)
    {
        // No room above or below (a bubble taller than the screen allows):
        // above, moved onto the screen.
        const int64_t shift = std::max<int64_t>(0, bh / 2 - kept.bubbleY);
        kept.bubbleY += shift;
        kept.arrowY += shift;
        chosen = &kept;
    }
    HudBubblePlace place;
    place.below = chosen->below;
    place.bubble = TPoint(ClampToInt32(chosen->bubbleX), ClampToInt32(chosen->bubbleY));
    const int64_t left = chosen->bubbleX - bw / 2;
    // The arrow keeps kArrowInset inside the bubble's sides, so it moves off ax when the bubble
    // has been pushed aside. The max keeps the range valid for a bubble narrower than the arrow
    // plus both insets.
    const int64_t arrowX = std::clamp(ax, left + kArrowInset + aw / 2,
                                      std::max(left + kArrowInset + aw / 2, left + bw - kArrowInset - (aw - aw / 2)));
    place.arrow = TPoint(ClampToInt32(arrowX), ClampToInt32(chosen->arrowY));
    return place;
}

void HudInfoWindow::SetPosition(int32_t x, int32_t y, const TRect& clearOf)
{
    placedFor = TPoint(x, y);
    // Only kinds other than 0 are shifted by kindOffset.
    const TPoint d = kind != 0 ? kindOffset : TPoint();
    const HudBubblePlace place =
        PlaceBubble(AskForBubbleAt(x, y, d, arrowOffset, bubbleOffset, bubble.get(), arrow.get(), clearOf));
    bubble->SetPosition(F(place.bubble.x), F(place.bubble.y));
    bubble->UpdateTransform();
    PlaceArrow(*arrow, place);
    // The lines go with the bubble.
    auto rectAt = [&](const TPoint& offset, const TPoint& size) {
        const int64_t left = int64_t{offset.x} + d.x + place.bubble.x;
        // Left is the line's offset plus d.x from the bubble's centre. A line whose y offset
        // equals bubbleOffset.y gets its top at the bubble's centre.
        const int64_t top = int64_t{offset.y} + place.bubble.y - bubbleOffset.y;
        return TRect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + size.x), ClampToInt32(top + size.y));
    };
    // Refilled from scratch, so lines without an offset keep empty rectangles.
    lineRects.assign(static_cast<size_t>(kLineCount), TRect());
    for (size_t i = 0; i < lineRects.size() && i < lineOffsets.size(); ++i) lineRects[i] = rectAt(lineOffsets[i], lineSize);
    // The title uses the second offset with its own size.
    if (lineOffsets.size() > 1) titleRect = rectAt(lineOffsets[1], titleSize);
}

void HudInfoWindow::Draw()
{
    if (!shown) return;
    bubble->Draw();
    arrow->Draw();
    // Lines are drawn only where SetPosition has made a rectangle.
    for (size_t i = 0; i < lineRects.size() && i < static_cast<size_t>(kLineCount); ++i)
        DrawAt(lines[i].get(), lineRects[i]);
    DrawAt(title.get(), titleRect);
}

HudMiddleInfoWindow::HudMiddleInfoWindow() = default;
HudMiddleInfoWindow::~HudMiddleInfoWindow() = default;

void HudMiddleInfoWindow::Reset()
{
    Hide();
    kind = -1;
    id = -1;
}

// The text graphic takes the font, size and colour when it is created, so these must be set before
// this runs.
void HudMiddleInfoWindow::CreateSprites()
{
    frame = std::make_unique<TMySprite>(kSmallBubble, true);
    arrow = std::make_unique<TMySprite>(kInfoArrow, true);
    text = TTextGraphic::Create(TString(), textSize.x, textSize.y, kFlagsTitle, font, fontSize, colors[0]);
}

// Only records what to show. It neither shows the window nor starts a delay, and the offset takes
// effect at the next SetPosition.
void HudMiddleInfoWindow::Show(int32_t k, int32_t objectId, const TString& label, const TFloatVector4& colour,
                               TPoint offset)
{
    kind = k;
    id = objectId;
    shownOffset = offset;
    if (text)
    {
        text->SetText(label);
        text->SetColor(colour);
    }
}

void HudMiddleInfoWindow::SetPosition(int32_t x, int32_t y, const TRect& clearOf)
{
    // Uses the offset given to Show instead of a per-kind offset.
    const TPoint d = shownOffset;
    const HudBubblePlace place =
        PlaceBubble(AskForBubbleAt(x, y, d, arrowOffset, frameOffset, frame.get(), arrow.get(), clearOf));
    if (frame)
    {
        frame->SetPosition(F(place.bubble.x), F(place.bubble.y));
        frame->UpdateTransform();
    }
    if (arrow) PlaceArrow(*arrow, place);
    const int64_t left = int64_t{d.x} + textOffset.x + place.bubble.x;
    const int64_t top = int64_t{textOffset.y} + place.bubble.y - frameOffset.y;
    textRect = TRect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + textSize.x), ClampToInt32(top + textSize.y));
}

void HudMiddleInfoWindow::Draw()
{
    if (!shown) return;
    if (frame) frame->Draw();
    if (arrow) arrow->Draw();
    DrawAt(text.get(), textRect);
}

HudLittleInfoWindow::HudLittleInfoWindow() = default;
HudLittleInfoWindow::~HudLittleInfoWindow() = default;

void HudLittleInfoWindow::CreateSprites()
{
    bubble = std::make_unique<TMySprite>(kSmallBubble, true);
    arrow = std::make_unique<TMySprite>(kLittleArrow, true);
    arrow->SetOriginEnabled(true);
    text = TTextGraphic::Create(TString(), textSize.x, textSize.y, kFlagsTitle, font, fontSize, color);
}

void HudLittleInfoWindow::UpdateHover(int32_t x, int32_t y, bool clockRunning)
{
    // While the window is shown or pending, staying on the selected item returns early, so Select
    // does not restart the delay on every move.
    if ((shown || pending) && selected >= 0 && static_cast<size_t>(selected) < items.size() &&
        items[static_cast<size_t>(selected)].click.Contains(x, y))
        return;
    // Item 0 is hoverable only while the clock runs.
    for (size_t i = clockRunning ? 0 : 1; i < items.size(); ++i)
    {
        if (!items[i].click.Contains(x, y)) continue;
        Select(static_cast<int32_t>(i));
        return;
    }
    // Over no item: the window hides and the selection is dropped.
    Hide();
    selected = -1;
}

// Returns the 1-based class of the first width in list order that is at least width. Widths {60,
// 100, 140} give 2 for 90 and 3 for 200. An empty list gives 0, which makes Select keep the
// current picture.
int32_t HudLittleInfoWindow::BubbleFor(int32_t width) const
{
    if (bubbleWidths.empty()) return 0;
    for (size_t i = 0; i < bubbleWidths.size(); ++i)
        if (bubbleWidths[i] >= width) return static_cast<int32_t>(i) + 1;
    // Wider than every class: the widest there is.
    const auto widest = std::max_element(bubbleWidths.begin(), bubbleWidths.end());
    return static_cast<int32_t>(widest - bubbleWidths.begin()) + 1;
}

void HudLittleInfoWindow::Select(int32_t item)
{
    // An index outside the list is ignored.
    if (item < 0 || static_cast<size_t>(item) >= items.size()) return;
    const SItem& it = items[static_cast<size_t>(item)];
    selected = item;
    if (arrow)
    {
        arrow->SetPosition(static_cast<float>(it.arrow.x), static_cast<float>(it.arrow.y));
        // Converts the angle from degrees to radians.
        arrow->SetRotation(static_cast<float>(it.angle) * std::numbers::pi_v<float> / 180.0f);
        arrow->UpdateTransform();
    }
    // The text's own width, on one line: measured in a box as wide as the
    // screen, so that a long text is not first wrapped inside the layout's.
    int64_t textWidth = 0;
    if (text)
    {
        text->SetSize(static_cast<int>(kScreenWidth), textSize.y);
        text->SetText(it.text);
        const TRect b = text->GetTextBounds(1.0f);
        // A reversed bounds rectangle counts as width 0.
        textWidth = std::max(0, b.right - b.left);
    }
    // The text keeps clear of the bubble's outline and round corners.
    constexpr int32_t kTextMargin = 10;
    const int64_t wanted = textWidth + 2 * kTextMargin;
    const int32_t n = BubbleFor(ClampToInt32(wanted));
    if (n > 0 && bubble) bubble->Load(FormatDataText(kSmallBubbleN, {n}), true);
    int32_t w = 0;
    int32_t h = 0;
    if (bubble) bubble->GetSize(&w, &h);
    // A text wider than the widest bubble stretches it: the words stay on
    // the bubble, never past its sides.
    int64_t bubbleWidth = w;
    if (bubble)
    {
        // Stretches only when the text needs more than the picture: picture 140 and wanted 200
        // give a scale of 200/140. The stretched width is capped at the screen width.
        const bool stretched = w > 0 && wanted > w;
        bubbleWidth = stretched ? std::min<int64_t>(wanted, kScreenWidth) : w;
        bubble->SetScale(stretched ? static_cast<float>(bubbleWidth) / static_cast<float>(w) : 1.0f, 1.0f);
    }
    // Bubble and text stand inside the window, however near its side the
    // thing they name is.
    const int64_t bx = std::clamp<int64_t>(it.point.x, bubbleWidth / 2,
                                           std::max<int64_t>(bubbleWidth / 2, kScreenWidth - (bubbleWidth - bubbleWidth / 2)));
    if (bubble)
    {
        bubble->SetPosition(static_cast<float>(bx), static_cast<float>(it.point.y));
        bubble->UpdateTransform();
    }
    // The layout's box, widened about its middle to the text's width.
    const int64_t boxWidth = std::min<int64_t>(std::max<int64_t>(textSize.x, textWidth), kScreenWidth);
    if (text) text->SetSize(static_cast<int>(boxWidth), textSize.y);
    const int64_t left = std::clamp<int64_t>(bx + textOffset.x - (boxWidth - textSize.x) / 2, 0, kScreenWidth - boxWidth);
    const int64_t top = int64_t{it.point.y} + textOffset.y;
    textRect = TRect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + boxWidth), ClampToInt32(top + textSize.y));
    // Shows only after the delay; UpdateHover avoids restarting it while the item stays hovered.
    StartShowDelay();
}

void HudLittleInfoWindow::Draw()
{
    if (!shown) return;
    if (bubble) bubble->Draw();
    if (arrow) arrow->Draw();
    DrawAt(text.get(), textRect);
}

HudTaskHint::HudTaskHint() = default;
HudTaskHint::~HudTaskHint() = default;

void HudTaskHint::CreateSprites()
{
    bubble = std::make_unique<TMySprite>(kTaskBubble, true);
    arrow = std::make_unique<TMySprite>(kTaskArrow, true);
    text = TTextGraphic::Create(TString(), textSize.x, textSize.y, kFlagsLeft, font, fontSize, color);
}

void HudTaskHint::SetPosition(int32_t x, int32_t y)
{
    // The empty rectangle never meets anything in MeetsBox, so the first try that is on screen
    // wins.
    const HudBubblePlace place =
        PlaceBubble(AskForBubbleAt(x, y, TPoint(), arrowOffset, bubbleOffset, bubble.get(), arrow.get(), TRect()));
    if (bubble)
    {
        bubble->SetPosition(F(place.bubble.x), F(place.bubble.y));
        bubble->UpdateTransform();
    }
    if (arrow) PlaceArrow(*arrow, place);
    // The text is placed from the bubble's centre, back by bubbleOffset and out by textOffset, in
    // both axes.
    const int64_t left = int64_t{place.bubble.x} - bubbleOffset.x + textOffset.x;
    const int64_t top = int64_t{place.bubble.y} - bubbleOffset.y + textOffset.y;
    textRect = TRect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + textSize.x), ClampToInt32(top + textSize.y));
}

void HudTaskHint::Reset()
{
    Hide();
    conditionId = -1;
}

void HudTaskHint::Draw()
{
    if (!shown) return;
    if (bubble) bubble->Draw();
    if (arrow) arrow->Draw();
    DrawAt(text.get(), textRect);
}

LuckyBar::LuckyBar()
    : line1(std::make_unique<TMySprite>(kLuckyLine1, true)), line2(std::make_unique<TMySprite>(kLuckyLine2, true))
{
    // Both lines get the same origin and source-rectangle setup before any SetLuckyBar call.
    for (TMySprite* line : {line1.get(), line2.get()})
    {
        line->SetOriginEnabled(true);
        line->SetOrigin(0, 0);
        line->SetSourceRectEnabled(true);
        line->SetSourceRect(0, 0, 10, 10);
    }
}

LuckyBar::~LuckyBar() = default;

// Stores both end points and moves each line to its own point; the source rectangles are left as
// they are.
void LuckyBar::SetLuckyBar(int32_t px1, int32_t py1, int32_t px2, int32_t py2)
{
    x1 = px1;
    y1 = py1;
    x2 = px2;
    y2 = py2;
    line1->SetPosition(static_cast<float>(x1), static_cast<float>(y1));
    line1->UpdateTransform();
    line2->SetPosition(static_cast<float>(x2), static_cast<float>(y2));
    line2->UpdateTransform();
}
