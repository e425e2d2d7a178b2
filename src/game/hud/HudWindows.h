// The HUD's bubbles: the button and stall info windows, the middle window
// (a slot's or monster's label), the little window (bubbles over HUD areas
// that open a tab) and the task hint; and the lucky bar. Each holds what the
// layout fills, its pictures and texts, and its delayed show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/String.h"
#include "core/ValueTypes.h"

class TMySprite;
class TTextGraphic;

// What a bubble is placed for: the thing its arrow points at, the sizes of
// its two pictures, where the layout puts the bubble from the arrow, and a
// box it keeps clear of where it can (an empty box: none).
struct HudBubbleAsk
{
    // Where the arrow's tip touches the thing from above, and from below.
    TPoint tipAbove;
    TPoint tipBelow;
    TPoint bubbleSize;
    TPoint arrowSize;
    // The bubble's centre less the arrow's, the bubble above the thing.
    TPoint bubbleFromArrow;
    TRect clearOf;
};

// Where a bubble and its arrow stand (their centres). The whole bubble is on
// the 800 x 600 screen and the arrow's tip at the thing: above it, or below
// it (the arrow turned up) when there is no room above or only there the box
// is kept clear; the bubble slides along so that the arrow stays under its
// edge, clear of its round corners.
struct HudBubblePlace
{
    TPoint bubble;
    TPoint arrow;
    bool below = false;
};
HudBubblePlace PlaceBubble(const HudBubbleAsk& ask);

// Shown after a delay: armed, then shown once the delay has passed.
struct HudDelayedShow
{
    bool shown = false;
    bool pending = false;
    TClock delayClock;
    int32_t delay = 4000;

    void StartShowDelay();
    // Pending and the delay passed: shown, the clock stopped. True when it
    // turned shown now.
    bool Step();
    void Hide();
    // Shown or pending.
    bool IsShown() const { return shown || pending; }
};

class HudInfoWindow : public HudDelayedShow
{
public:
    static constexpr int32_t kLineCount = 7;

    explicit HudInfoWindow(int32_t kind);
    ~HudInfoWindow();

    void Clear();
    // The title and the seven lines, empty, from the layout values.
    void CreateTexts();
    // The numeric layout values, the font and the line offsets.
    void CopyLayout(const HudInfoWindow& from);
    // Places the arrow, the bubble (PlaceBubble) and the line rectangles for
    // a point of interest at (x, y), keeping clear of the box clearOf where
    // it can; the point is kept for the next placing.
    void SetPosition(int32_t x, int32_t y, const TRect& clearOf = TRect());
    void Draw();
    // Empties the seven lines and the title; each line back to its colour.
    void ClearTexts();
    // Line n, 1 to 7 (others do nothing); with a colour, in that colour.
    void SetLine(int32_t n, const TString& text);
    void SetLine(int32_t n, const TString& text, const TFloatVector4& colour);
    TString GetLine(int32_t n) const;
    void SetLineColour(int32_t n, const TFloatVector4& colour);
    // The colour line n shows.
    TFloatVector4 GetLineColour(int32_t n) const;
    void SetTitle(const TString& text);
    TString GetTitle() const;
    // A fill that touches only what changed: between BeginFill and EndFill
    // the texts and colours set (ClearTexts included) are only noted, and
    // EndFill lays out those that differ from what is shown. A bubble
    // filled again every frame follows what it tells at no cost while
    // nothing changes.
    void BeginFill();
    void EndFill();
    // The colour of the value lines and of a price the player cannot pay.
    const TFloatVector4& MainColour() const { return colors[3]; }
    const TFloatVector4& ShortColour() const { return colors[4]; }
    static int LineFlags(int i);
    const TFloatVector4& LineColour(int i) const;

    int32_t shownId = -1;
    int32_t kind = 0;
    std::unique_ptr<TMySprite> bubble;
    std::unique_ptr<TMySprite> arrow;
    TPoint bubbleOffset;
    TPoint arrowOffset;
    TPoint kindOffset;
    TPoint lineSize{10, 10};
    TPoint titleSize{10, 10};
    // color_1, color_1_2, color_2, color_3, color_4.
    TFloatVector4 colors[5];
    TString font;
    int32_t fontSize = 0;
    int32_t fontBigSize = 0;
    std::unique_ptr<TTextGraphic> lines[kLineCount];
    std::unique_ptr<TTextGraphic> title;
    TFloatVector4 lineColours[kLineCount];
    std::vector<TPoint> lineOffsets;
    std::vector<TRect> lineRects;
    TRect titleRect;
    int32_t stallId = -1;
    // The point of interest last placed for.
    TPoint placedFor;

private:
    bool filling_ = false;
    TString pendingLines_[kLineCount];
    TFloatVector4 pendingColours_[kLineCount];
    TString pendingTitle_;
};

class HudMiddleInfoWindow : public HudDelayedShow
{
public:
    HudMiddleInfoWindow();
    ~HudMiddleInfoWindow();

    void Reset();
    bool IsShownFor(int32_t k, int32_t objectId) const { return (shown || pending) && kind == k && id == objectId; }
    void CreateSprites();
    void Draw();
    // What it shows: kind 0 a slot, 1 a monster (offset: its display
    // offsets), with the text in the colour.
    void Show(int32_t k, int32_t objectId, const TString& label, const TFloatVector4& colour, TPoint offset);
    // Frame, arrow and text for a point of interest at (x, y), placed as
    // PlaceBubble places them, keeping clear of the box clearOf where it can.
    void SetPosition(int32_t x, int32_t y, const TRect& clearOf = TRect());

    int32_t kind = -1;
    int32_t id = -1;
    std::unique_ptr<TMySprite> frame;
    std::unique_ptr<TMySprite> arrow;
    TPoint frameOffset;
    TPoint arrowOffset;
    TPoint slotOffset;
    TPoint monsterOffset;
    TPoint textSize{10, 10};
    TPoint textOffset{10, 10};
    TString font;
    int32_t fontSize = 0;
    TFloatVector4 colors[3];
    TString textSlotBreake;
    TString textSlotFree;
    std::unique_ptr<TTextGraphic> text;
    TRect textRect;
    // The offsets of what it shows.
    TPoint shownOffset;
};

class HudLittleInfoWindow : public HudDelayedShow
{
public:
    struct SItem
    {
        int32_t index = 0;
        TPoint point;
        TPoint arrow;
        int32_t angle = 0;
        TRect click;
        TString text;
        int32_t openTab = -1;
        bool locked = false;
    };

    HudLittleInfoWindow();
    ~HudLittleInfoWindow();

    void CreateSprites();
    void Draw();
    // Selects the item under the point (item 0 only while the level clock
    // runs); none hides the window.
    void UpdateHover(int32_t x, int32_t y, bool clockRunning);
    // Places the arrow, the text and a bubble wide enough for it with a
    // margin on either side, and arms
    // the show. An item it does not have does nothing.
    void Select(int32_t item);
    // The 1-based number of the bubble picture chosen for a text width: the
    // first class at least as wide, else the widest; 0 without classes.
    int32_t BubbleFor(int32_t width) const;

    int32_t selected = -1;
    std::unique_ptr<TMySprite> bubble;
    std::unique_ptr<TMySprite> arrow;
    std::unique_ptr<TTextGraphic> text;
    TPoint textOffset;
    TPoint textSize;
    TString font;
    int32_t fontSize = 0;
    TFloatVector4 color;
    TString lockText;
    std::vector<int32_t> bubbleWidths;
    std::vector<SItem> items;
    TRect textRect;
};

class HudTaskHint : public HudDelayedShow
{
public:
    HudTaskHint();
    ~HudTaskHint();

    void CreateSprites();
    void Draw();
    // Bubble, arrow and text for the condition's text centred at (x, y), as
    // PlaceBubble places them.
    void SetPosition(int32_t x, int32_t y);
    // Hidden, no condition.
    void Reset();

    int32_t conditionId = -1;
    std::unique_ptr<TMySprite> bubble;
    std::unique_ptr<TMySprite> arrow;
    TPoint bubbleOffset;
    TPoint arrowOffset;
    TPoint textSize{10, 10};
    TPoint textOffset{10, 10};
    TString font;
    int32_t fontSize = 0;
    TFloatVector4 color;
    TFloatVector4 selectColor;
    TFloatVector4 selectColor2;
    std::vector<TString> patterns;
    TString completePattern;
    std::unique_ptr<TTextGraphic> text;
    TRect textRect;
};

class LuckyBar
{
public:
    LuckyBar();
    ~LuckyBar();

    void SetLuckyBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    std::unique_ptr<TMySprite> line1;
    std::unique_ptr<TMySprite> line2;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};
