// The layout checks of every shipped level: what a player sees of it as
// the game starts it (the game's own factory, HUD and helper, its Tasks
// panel as it opens, level 1's tutorial). Five checks on each level,
// which start it again after whatever the test started before (the level's
// pictures, decoded for the test's first start, are kept: decoding them is
// most of a level's start):
//
// - The bubbles (the story levels): the bubble of a stall on any of the
//   level's slots, and of the slot itself, lies wholly inside the 800 x 600
//   window, and its arrow hangs from the bubble's edge with its tip at the
//   stall (or slot): just over it, or just under it when there is no room
//   above, never over an empty plot or the next stall.
// - The badges (the story levels): a stall's badge (a ride's customer
//   count, a charm stall's luck) stands over its own stall and leaves every
//   other slot's stall sign in sight.
// - Clear of the HUD: nothing a player has to see or click lies under the
//   HUD. The visible part of every HUD panel (the tray, the tabs, the task
//   window with as many lines as the level's longest task, the menu and
//   help buttons, the bars, the clock and the HUD's fixed texts) is measured
//   through the HUD's own sprites and layout. Each building slot's
//   pictures, the pictures of every stall the level offers standing on that
//   slot, and each customer and monster entry's walk-grid cell must stay
//   clear of all of them, and of the helper's tutorial panel in a level that
//   opens with one.
// - Overlapping stalls: a click on a broken ride drawn over the trade stall
//   behind it (neighbouring plots) selects the ride.
// - The button rows: every tab's buttons stand between the tray's side
//   wells, clear of the read-outs and their icons.
//
// The badges only read the level, so the bubbles follow them on the same
// start; the HUD check fills the task window, which the bubbles keep clear
// of, so it has a start of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/AssetIndex.h"
#include "core/AssetManager.h"
#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "core/support/FakeClock.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelObjects.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"
#include "game/level/WalkGrid.h"
#include "game/wiring/GameWiring.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/FontRegistry.h"
#include "graphics/VecDraw.h"
#include "graphics/support/ImageFixtures.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageDisplay.h"
#include "game/levels/support/EveryLevel.h"
#include "ui/WindowAppLink.h"

namespace levelstest
{

// What counts as drawn: any pixel a player can make out.
constexpr int kVisibleAlpha = 16;

// How far the arrow's tip may stand from the thing's middle, across.
constexpr int kBubblesTipSlack = 3;
// How far over (or under) the thing's drawn edge the tip stands at most.
constexpr int kBubblesTipGap = 30;

// The story levels, 1 to this, have their bubbles and badges checked.
constexpr int kBubblesLastStoryLevel = 50;

// A picture's box, placed by its centre (the bubbles set no origin).
inline TRect BubblesBox(TMySprite& sprite)
{
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    const TFloatPoint at = sprite.GetPosition();
    const int32_t left = static_cast<int32_t>(at.x) - w / 2;
    const int32_t top = static_cast<int32_t>(at.y) - h / 2;
    return TRect(left, top, left + w, top + h);
}

inline std::string BubblesText(const TRect& r)
{
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return out.str();
}

// The arrow's tip: its narrow end, at the bottom, or at the top when it is
// turned up under a bubble below its thing.
inline TPoint BubblesTip(TMySprite& arrow)
{
    const TRect box = BubblesBox(arrow);
    return TPoint((box.left + box.right) / 2, arrow.GetFlipY() ? box.top : box.bottom);
}

// The bubble and its arrow inside the window, the arrow under the bubble's
// edge and its tip at (x, thing's top or bottom) within the slack.
inline void BubblesCheck(TMySprite& bubble, TMySprite& arrow, int32_t x, const TRect& thing)
{
    const TRect b = BubblesBox(bubble);
    const TRect a = BubblesBox(arrow);
    const TPoint tip = BubblesTip(arrow);
    SCOPED_TRACE("bubble " + BubblesText(b) + ", arrow " + BubblesText(a) + (arrow.GetFlipY() ? " turned up" : "") +
                 ", thing " + BubblesText(thing));
    EXPECT_GE(b.left, 0);
    EXPECT_GE(b.top, 0);
    EXPECT_LE(b.right, 800);
    EXPECT_LE(b.bottom, 600);
    EXPECT_GE(a.top, 0);
    EXPECT_LE(a.bottom, 600);
    // The arrow hangs from the bubble's edge.
    EXPECT_GE(a.left, b.left);
    EXPECT_LE(a.right, b.right);
    if (arrow.GetFlipY())
        EXPECT_LE(std::abs(a.bottom - b.top), 6) << "the arrow turned up touches the bubble's top";
    else
        EXPECT_LE(std::abs(a.top - b.bottom), 6) << "the arrow touches the bubble's bottom";
    // Its tip at the thing.
    EXPECT_LE(std::abs(tip.x - x), kBubblesTipSlack) << "tip at " << tip.x << "," << tip.y;
    if (arrow.GetFlipY())
    {
        EXPECT_GE(tip.y, thing.bottom) << "the tip under the thing";
        EXPECT_LE(tip.y - thing.bottom, kBubblesTipGap);
    }
    else
    {
        EXPECT_LE(tip.y, thing.top) << "the tip over the thing";
        EXPECT_LE(thing.top - tip.y, kBubblesTipGap);
    }
    // The bubble leaves its thing in sight.
    EXPECT_FALSE(b.left < thing.right && thing.left < b.right && b.top < thing.bottom && thing.top < b.bottom)
        << "the bubble covers its own thing";
}

struct SBox
{
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Overlaps(const SBox& o) const
    {
        return !Empty() && !o.Empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    void Add(const SBox& o)
    {
        if (o.Empty()) return;
        if (Empty())
        {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    SBox Moved(int dx, int dy) const { return Empty() ? *this : SBox{left + dx, top + dy, right + dx, bottom + dy}; }
    std::string Text() const
    {
        std::ostringstream out;
        out << "(" << left << ", " << top << ")-(" << right << ", " << bottom << ")";
        return out.str();
    }
};

// The box of the picture's pixels a player can make out, in its own
// coordinates; read once per texture. A texture made after another was
// freed may stand at the freed one's address: an entry counts only while
// its texture is still the one asked about (it had measured a later
// level's stall with an earlier level's picture).
inline SBox OpaqueBox(const TTextureRef& texture, int w, int h)
{
    static std::map<const TTexture*, std::pair<std::weak_ptr<TTexture>, SBox>> known;
    if (!texture) return {};
    const auto found = known.find(texture.get());
    if (found != known.end())
    {
        if (found->second.first.lock() == texture) return found->second.second;
        known.erase(found);
    }
    SBox box;
    const TLockedPixels pixels(texture);
    if (pixels)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (int(pixels.Row(y)[x] >> 24) >= kVisibleAlpha) box.Add({x, y, x + 1, y + 1});
    known.emplace(texture.get(), std::make_pair(std::weak_ptr<TTexture>(texture), box));
    return box;
}

// Where the sprite draws what a player can see: its picture's visible box
// placed by its origin (the centre unless one is set); turned, the box of
// the turned corners; swept, every place a turning picture reaches.
inline SBox DrawnBox(TMySprite& sprite, bool swept = false)
{
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    const SBox local = OpaqueBox(sprite.GetTexture(), w, h);
    if (local.Empty()) return {};
    const TFloatPoint at = sprite.GetPosition();
    const TPoint origin = sprite.IsOriginEnabled() ? sprite.GetOrigin() : TPoint(w / 2, h / 2);
    const float turn = sprite.GetRotation();
    if (turn == 0.0f && !swept)
        return local.Moved(static_cast<int>(at.x) - origin.x, static_cast<int>(at.y) - origin.y);
    SBox box;
    double reach = 0.0;
    for (const TPoint corner : {TPoint(local.left, local.top), TPoint(local.right, local.top),
                                TPoint(local.left, local.bottom), TPoint(local.right, local.bottom)})
    {
        const double dx = corner.x - origin.x;
        const double dy = corner.y - origin.y;
        reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
        const double x = at.x + dx * std::cos(turn) - dy * std::sin(turn);
        const double y = at.y + dx * std::sin(turn) + dy * std::cos(turn);
        box.Add({static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), static_cast<int>(std::ceil(x)) + 1,
                 static_cast<int>(std::ceil(y)) + 1});
    }
    if (!swept) return box;
    const int r = static_cast<int>(std::ceil(reach));
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    return {x - r, y - r, x + r + 1, y + r + 1};
}

// An animation's whole frame placed by its centre.
inline SBox FrameBox(TMySpritePattern& sprite)
{
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    const TFloatPoint at = sprite.GetPosition();
    const int x = static_cast<int>(at.x) - w / 2;
    const int y = static_cast<int>(at.y) - h / 2;
    return w > 0 && h > 0 ? SBox{x, y, x + w, y + h} : SBox{};
}

struct SPanel
{
    std::string name;
    SBox box;
};

// The fatal failures reported so far in the running test.
inline int LayoutFatalFailures()
{
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    int fatal = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        if (result.GetTestPartResult(i).fatally_failed()) ++fatal;
    return fatal;
}

class TLevelsLayoutTest : public TEveryLevelTest
{
protected:
    // Level n started (afresh, after the first) as the level screen starts
    // it, its intro still open; false when the start failed. A check that
    // fails fatally ends itself, not the checks after it.
    bool Start(int n)
    {
        const int before = LayoutFatalFailures();
        StartShippedLevel(n, 77u);
        return LayoutFatalFailures() == before;
    }

    // The intro closed as the level screen closes it.
    void CloseIntro()
    {
        level_->OnIntroClosed();
        level_->Update();
    }

    // The four checks on level n.
    void CheckLayout(int n);
    void CheckBubbles(int n);
    void CheckBadges(int n);
    // Both against the HUD's panels (Panels, which fills the task window).
    void CheckClearOfHud(int n, std::vector<SPanel> panels);
    void CheckButtonRows(int n, const std::vector<SPanel>& panels);
    void CheckOverlappingStalls(int n);

    // The HUD's panels as drawn, the task window at its largest: a task of
    // as many conditions as the level's longest task (a line each), shown
    // first.
    std::vector<SPanel> Panels()
    {
        HUD& hud = *hud_;
        size_t longest = 0;
        for (const HUD::STaskGroup& g : hud.GetTaskGroups()) longest = std::max(longest, g.conditions.size());
        EXPECT_LE(longest, hud.GetTaskTextGroups().size()) << "a task with more conditions than the window has lines";
        const int lines = static_cast<int>(std::min(longest, hud.GetTaskTextGroups().size()));
        for (int i = 0; i < lines; ++i)
            hud.AddTaskCondition(0, 1000000, TString::Format("0-%d", i), -1, -1, -1);
        hud.SortTasks();
        std::vector<SPanel> panels;
        const auto add = [&](const std::string& name, const SBox& box) {
            if (!box.Empty()) panels.push_back({name, box});
        };
        const auto addSprite = [&](const std::string& name, TMySprite* sprite) {
            if (sprite != nullptr) add(name, DrawnBox(*sprite));
        };
        EXPECT_EQ(hud.GetTaskLines().size(), static_cast<size_t>(lines));
        SBox tasks;
        if (TMySprite* window = hud.GetTaskWindow()) tasks.Add(DrawnBox(*window));
        for (const HUD::STaskLine& line : hud.GetTaskLines())
        {
            if (line.icon) tasks.Add(DrawnBox(*line.icon));
            for (const auto& text : line.texts) tasks.Add({text->rect.left, text->rect.top, text->rect.right, text->rect.bottom});
        }
        add("the task window with " + std::to_string(lines) + " lines", tasks);
        addSprite("the menu button", &hud.GetMenuButton().Frame());
        addSprite("the help button", &hud.GetHelpButton().Frame());
        addSprite("the time bar", &hud.GetTimeBar(0));
        addSprite("the time bar's expert mark", &hud.GetTimeBar(1));
        addSprite("the profit bar", &hud.GetProfitBar(0));
        SBox clock;
        if (TMySprite* face = hud.GetClockFace()) clock.Add(DrawnBox(*face));
        // The hands turn with the time.
        for (TMySprite* hand : {hud.GetHand(), hud.GetExpertHand()})
            if (hand != nullptr) clock.Add(DrawnBox(*hand, true));
        for (const auto& pea : hud.GetPeas()) clock.Add(DrawnBox(*pea));
        add("the clock", clock);
        addSprite("the tray", hud.GetPanel());
        // An open tab rises by the layout's raise: each tab measured at its
        // place and raised.
        const int raise = hud.GetLayout().tabRaise;
        for (uint32_t t = 0; t < HUD::kTabCount; ++t)
        {
            SBox tab = DrawnBox(*hud.GetTabSprite(t));
            tab.Add(tab.Moved(0, -raise));
            add("tab " + std::to_string(t), tab);
        }
        for (const auto& icon : hud.GetBackdrops()) addSprite("a read-out's icon", icon.get());
        for (int which = 0; which < HUD::kReadOutCount; ++which)
        {
            // The time read-out and the task counters are kept but not drawn.
            if (which == HUD::kTime || which == HUD::kTask || which == HUD::kTask2) continue;
            const TRect& r = hud.GetReadOut(which).rect;
            add("read-out " + std::to_string(which), {r.left, r.top, r.right, r.bottom});
        }
        for (const auto& text : hud.GetTabStaticTexts())
            add("the HUD text \"" + std::string(text->text.CStr()) + "\"",
                {text->rect.left, text->rect.top, text->rect.right, text->rect.bottom});
        for (const auto& text : hud.GetDefStaticTexts())
            add("the HUD text \"" + std::string(text->text.CStr()) + "\"",
                {text->rect.left, text->rect.top, text->rect.right, text->rect.bottom});
        return panels;
    }

    // The box of a picture from the loaded groups placed at (x, y) by its
    // origin (or centred), measured once per name and origin.
    SBox PictureBox(const TString& name, int x, int y, const TPoint* origin)
    {
        if (name.IsEmpty()) return {};
        const std::string key = std::string(name.CStr()) + (origin ? "@" + std::to_string(origin->x) + "," +
                                                                     std::to_string(origin->y)
                                                               : std::string());
        auto found = boxes_.find(key);
        if (found == boxes_.end())
        {
            TMySprite sprite(name, true);
            if (origin != nullptr)
            {
                sprite.SetOriginEnabled(true);
                sprite.SetOrigin(origin->x, origin->y);
            }
            sprite.MoveTo(400.0f, 300.0f);
            EXPECT_TRUE(sprite.GetTexture()) << "no picture " << name.CStr();
            found = boxes_.emplace(key, DrawnBox(sprite).Moved(-400, -300)).first;
        }
        return found->second.Moved(x, y);
    }

    // What a slot draws in any of its states.
    SBox SlotBox(SSlot& slot)
    {
        SBox box;
        for (const TString* name : {&slot.baseName, &slot.slotName, &slot.forSaleName, &slot.replacementName})
            box.Add(PictureBox(*name, slot.x, slot.y, nullptr));
        for (TMySprite* s : {slot.hitSprite.get(), slot.selectPicture.get(), slot.barBack.get()})
            if (s != nullptr) box.Add(DrawnBox(*s));
        return box;
    }

    // What a stall of the description draws standing on a slot at (x, y):
    // its ground, its layers and its click mask.
    SBox StallBox(const SStallDesc& desc, int x, int y)
    {
        SBox box;
        for (const SStallDesc::SGround& g : desc.ground) box.Add(PictureBox(g.name, x, y, &g.at));
        for (const SStallDesc::SLayer& l : desc.images) box.Add(PictureBox(l.name, x, y, &l.at));
        for (const SStallDesc::SLayer& l : desc.anims)
        {
            TMyAnimSprite sprite(l.name, true);
            sprite.MoveTo(static_cast<float>(x + l.at.x), static_cast<float>(y + l.at.y));
            box.Add(FrameBox(sprite));
        }
        box.Add(PictureBox(desc.clickMask, x, y, nullptr));
        return box;
    }

    std::map<std::string, SBox> boxes_;
};

// The bubble of a stall on each of the level's slots, and of the plot, on
// the started level with its intro closed.
inline void TLevelsLayoutTest::CheckBubbles(int n)
{
    HUD& hud = *hud_;
    const SStallDesc* desc = nullptr;
    for (int32_t kind = 0; kind < 3 && desc == nullptr; ++kind)
        if (!level_->GetDescriptions(kind).empty()) desc = level_->GetDescriptions(kind).front().get();
    ASSERT_NE(desc, nullptr) << "the level offers a stall";
    // What a stall draws on its slot: its body, centred there as its click
    // mask is.
    TMySprite mask(desc->clickMask, true);
    int32_t mw = 0;
    int32_t mh = 0;
    mask.GetSize(&mw, &mh);
    ASSERT_GT(mw, 0) << desc->clickMask.CStr();
    auto made = std::make_unique<FakeStall>(9000, desc->kind);
    made->description = desc;
    FakeStall& stall = *made;
    level_->AddGameObject(std::move(made), -1, false);
    HudInfoWindow& w = hud.GetStallInfo();
    HudMiddleInfoWindow& m = hud.GetMiddleInfo();
    ASSERT_GT(level_->GetSlotCount(), 0);
    for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
    {
        SSlot& slot = *level_->GetSlot(i);
        SCOPED_TRACE("level " + std::to_string(n) + ", slot " + std::to_string(i + 1) + " at (" +
                     std::to_string(slot.x) + ", " + std::to_string(slot.y) + ")");
        const TRect body(slot.x - mw / 2, slot.y - mh / 2, slot.x - mw / 2 + mw, slot.y - mh / 2 + mh);
        {
            SCOPED_TRACE("a stall's bubble");
            stall.SetPosition(slot.x, slot.y);
            hud.ClearStallInfo();
            hud.ResetMiddleInfo();
            hud.ShowStallInfo(stall.id, slot.x, slot.y);
            fake_clock::gNow += 1000;
            hud.Update();
            ASSERT_TRUE(w.shown);
            ASSERT_EQ(hud.ArrangeBubbles(), HUD::Bubble::kStall);
            BubblesCheck(*w.bubble, *w.arrow, slot.x, body);
            // The lines inside the bubble.
            const TRect b = BubblesBox(*w.bubble);
            for (const TRect& r : w.lineRects)
            {
                EXPECT_GE(r.top, b.top);
                EXPECT_LE(r.bottom, b.bottom);
            }
        }
        {
            SCOPED_TRACE("the plot's bubble");
            hud.ClearStallInfo();
            const bool wasFree = slot.free;
            slot.free = true;
            hud.ShowSlotInfo(i, slot.x, slot.y);
            fake_clock::gNow += 1000;
            hud.Update();
            ASSERT_TRUE(m.shown);
            ASSERT_EQ(hud.ArrangeBubbles(), HUD::Bubble::kMiddle);
            // The plot: its picture, centred on the slot's place.
            TMySprite plot(slot.slotName, true);
            int32_t pw = 0;
            int32_t ph = 0;
            plot.GetSize(&pw, &ph);
            ASSERT_GT(pw, 0) << slot.slotName.CStr();
            BubblesCheck(*m.frame, *m.arrow, slot.x,
                         TRect(slot.x - pw / 2, slot.y - ph / 2, slot.x - pw / 2 + pw, slot.y - ph / 2 + ph));
            EXPECT_GE(m.textRect.top, BubblesBox(*m.frame).top);
            slot.free = wasFree;
            hud.ResetMiddleInfo();
        }
    }
}

// On the started level, its intro still open: a stall's badge (a ride's
// customer count, a charm stall's luck) stands over its own stall and
// leaves every other slot's stall sign in sight. A sign is the top 40 pixels of a stall's picture (the awning, the roof, the
// round sign), whose 6 outer columns on each side are clear. The badge sat
// on the stall's right shoulder and covered the sign of level 1's stall up
// and to the right of the lower middle plot.
inline void TLevelsLayoutTest::CheckBadges(int n)
{
    const SStallDesc* desc = nullptr;
    for (int32_t kind = 0; kind < 3 && desc == nullptr; ++kind)
        if (!level_->GetDescriptions(kind).empty()) desc = level_->GetDescriptions(kind).front().get();
    ASSERT_NE(desc, nullptr) << "the level offers a stall";
    TMySprite mask(desc->clickMask, true);
    int32_t mw = 0;
    int32_t mh = 0;
    mask.GetSize(&mw, &mh);
    ASSERT_GT(mw, 0) << desc->clickMask.CStr();
    TMySprite badge("game_logic_common:images/game_logic/lucky_bubble/green", true);
    int32_t bw = 0;
    int32_t bh = 0;
    badge.GetSize(&bw, &bh);
    ASSERT_GT(bw, 0);
    const SGameObjectCommon::SLuckyBubble& b = level_->GetCommon().luckyBubble;
    for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
    {
        const SSlot& own = *level_->GetSlot(i);
        const TRect box(own.x + b.bubble.x - bw / 2, own.y + b.bubble.y - bh / 2, own.x + b.bubble.x - bw / 2 + bw,
                        own.y + b.bubble.y - bh / 2 + bh);
        // The count is centred on the badge.
        EXPECT_NEAR(b.text.x + b.textW / 2.0, b.bubble.x, 1.0);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, 800);
        for (int32_t j = 0; j < level_->GetSlotCount(); ++j)
        {
            if (j == i) continue;
            const SSlot& other = *level_->GetSlot(j);
            const TRect sign(other.x - mw / 2 + 6, other.y - mh / 2, other.x - mw / 2 + mw - 6, other.y - mh / 2 + 40);
            EXPECT_FALSE(box.left < sign.right && sign.left < box.right && box.top < sign.bottom &&
                         sign.top < box.bottom)
                << "level " << n << ": the badge over slot " << i + 1 << " " << BubblesText(box) << " covers slot "
                << j + 1 << "'s sign " << BubblesText(sign);
        }
    }
}

// On the started level with its intro closed.
inline void TLevelsLayoutTest::CheckClearOfHud(int n, std::vector<SPanel> panels)
{
    ASSERT_FALSE(panels.empty());
    // A tutorial's panel stands over the level while its steps wait for the
    // player, who must see the slots and stalls it speaks of.
    const Helper* helper = Helper::GetIfMade();
    if (helper != nullptr && helper->IsTutorialShown())
    {
        SBox tutorial = DrawnBox(helper->GetBackground());
        tutorial.Add(DrawnBox(helper->GetFace()));
        panels.push_back({"the tutorial panel", tutorial});
    }
    if (n == 1)
    {
        EXPECT_EQ(panels.back().name, "the tutorial panel") << "level 1 opens with its tutorial";
    }
    std::vector<std::string> faults;
    const auto check = [&](const std::string& what, const SBox& box) {
        for (const SPanel& p : panels)
            if (box.Overlaps(p.box))
                faults.push_back(what + " " + box.Text() + " lies under " + p.name + " " + p.box.Text());
    };
    ASSERT_GT(level_->GetSlotCount(), 0);
    for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
    {
        SSlot* slot = level_->GetSlot(i);
        ASSERT_NE(slot, nullptr);
        const std::string name = "slot " + std::to_string(i + 1) + " at (" + std::to_string(slot->x) + ", " +
                                 std::to_string(slot->y) + ")";
        check(name, SlotBox(*slot));
        // Any stall the level offers may come to stand on it.
        SBox stalls;
        for (int32_t kind = 0; kind < 3; ++kind)
            for (const auto& desc : level_->GetDescriptions(kind)) stalls.Add(StallBox(*desc, slot->x, slot->y));
        check("a stall on " + name, stalls);
    }
    ASSERT_FALSE(level_->GetCustomerEntries().empty());
    for (const auto* entries : {&level_->GetCustomerEntries(), &level_->GetMonsterEntries()})
        for (const TPoint& p : *entries)
        {
            const TGridCell cell = WalkGrid::PixelToCell(p.x, p.y);
            const TGridPixel corner = WalkGrid::CellToPixel(cell.column, cell.row, false);
            check(std::string(entries == &level_->GetCustomerEntries() ? "the customer" : "the monster") +
                      " entry at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")",
                  {corner.x, corner.y, corner.x + WalkGrid::kCellWidth, corner.y + WalkGrid::kCellHeight});
        }
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "level " << n << ":" << all;
    // For a person to look at: the level with its largest task window
    // drawn into level_<n>.png in the folder ORVELLE_LEVEL_SHOTS names.
    const char* shots = std::getenv("ORVELLE_LEVEL_SHOTS");
    if (shots != nullptr && *shots != '\0')
    {
        TQvMiniVecDraw vectors;
        vectors.CalibrateRendering();
        SetVecDraw(&vectors);
        ASSERT_TRUE(display_.DrawFrame([&] { level_->Draw(); }));
        std::vector<uint32_t> argb = display_.Frame();
        for (uint32_t& p : argb) p |= 0xFF000000u;
        const std::string png = imagefx::PngFromArgb(800, 600, argb);
        std::ofstream(std::string(shots) + "/level_" + std::to_string(n) + ".png", std::ios::binary)
            .write(png.data(), static_cast<std::streamsize>(png.size()));
        level_.reset();
        SetVecDraw(nullptr);
        GetFontRegistry().Clear();
    }
}

// The tray's side wells end at x 150 and start at 650 (their outlines in
// the tray's picture); the money, mana and workers read-outs and their
// icons stand in the right one, goods and luck in the left.
constexpr int kRowsWellLeftEnd = 150;
constexpr int kRowsWellRightStart = 650;

// On the started level with its intro closed: every tab's row of buttons,
// as the level's own lists make it (the shops, the three build lists; the
// services, the buy panel and the sale panel of a stall of each kind the
// level offers; the land button of a plot), stands between the tray's side
// wells, below the tabs, clear of every read-out, icon and text of the HUD,
// and no button's costs run into its neighbour's. Rows of seven buttons (the
// later story levels, Sandbox and Defender) ran 38 pixels into both wells,
// over the money, mana and workers icons.
inline void TLevelsLayoutTest::CheckButtonRows(int n, const std::vector<SPanel>& allPanels)
{
    HUD& hud = *hud_;
    // The buttons stand on the tray.
    std::vector<SPanel> panels;
    for (const SPanel& p : allPanels)
        if (p.name != "the tray") panels.push_back(p);
    std::vector<std::string> faults;
    const auto box = [](const TRect& r) { return SBox{r.left, r.top, r.right, r.bottom}; };
    const auto checkRow = [&](const std::string& tab) {
        const auto& buttons = hud.GetButtons();
        if (buttons.empty())
        {
            faults.push_back(tab + ": no buttons");
            return;
        }
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const HudButton& b = *buttons[i];
            const SBox drawn = box(b.GetDrawnRect());
            const std::string what = tab + ", button " + std::to_string(i + 1) + " of " +
                                     std::to_string(buttons.size()) + " " + drawn.Text();
            if (drawn.left < kRowsWellLeftEnd || drawn.right > kRowsWellRightStart)
                faults.push_back(what + " runs into a side well");
            if (drawn.bottom > 600) faults.push_back(what + " runs off the screen");
            for (const SPanel& p : panels)
                if (drawn.Overlaps(p.box)) faults.push_back(what + " lies over " + p.name + " " + p.box.Text());
            if (i == 0) continue;
            const HudButton& before = *buttons[i - 1];
            const SBox costs = box(b.GetCostRowRect());
            if (costs.Overlaps(box(before.GetDrawnRect())))
                faults.push_back(what + ": its costs " + costs.Text() + " run into the button before");
            if (box(before.GetCostRowRect()).Overlaps(box(b.GetDrawnRect())))
                faults.push_back(what + ": the costs of the button before run into it");
            // Neighbours may share their outline, never more of their faces.
            int32_t w = 0;
            int32_t h = 0;
            b.GetSize(&w, &h);
            const int shared = (before.GetPosition().x + w / 2) - (b.GetPosition().x - w / 2);
            if (shared > 2) faults.push_back(what + " covers " + std::to_string(shared) + " pixels of the button before");
        }
    };
    const char* const names[] = {"the mana shop", "the worker shop", "the rides", "the shops", "the charms"};
    for (uint32_t tab = kTabMana; tab <= kTabBuildBonus; ++tab)
    {
        // A kind the level does not offer has an empty row.
        if (tab >= kTabBuildAttraction && level_->GetDescriptions(static_cast<int32_t>(tab - kTabBuildAttraction)).empty())
            continue;
        hud.SelectTab(static_cast<int32_t>(tab), true);
        level_->Update();
        checkRow(names[tab]);
    }
    // A plot's land button.
    ASSERT_GT(level_->GetSlotCount(), 0);
    level_->SelectSlot(0);
    hud.SelectTab(kTabLand, true);
    level_->Update();
    checkRow("the land button");
    level_->TakeSelectedSlot();
    // A stall of the first description of each kind the level offers, with
    // room for goods: its services; locked on offer: the buy panel; up for
    // sale: the sale panel.
    int32_t id = 9100;
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        if (level_->GetDescriptions(kind).empty()) continue;
        const SStallDesc& desc = *level_->GetDescriptions(kind).front();
        struct SPanelCase
        {
            const char* what;
            bool active;
            int32_t state;
            uint32_t tab;
        };
        for (const SPanelCase& c : {SPanelCase{"services", true, kStateWorking, kTabServices},
                                    SPanelCase{"buy panel", false, kStateWorking, kTabBuyPanel},
                                    SPanelCase{"sale panel", true, kStateFindBuyer, kTabStallPanel}})
        {
            auto made = std::make_unique<FakeStall>(++id, kind, 300, 300);
            made->description = &desc;
            made->descriptionId = 0;
            made->active = c.active;
            made->offerOn = !c.active;
            made->state = c.state;
            made->goodsLimit = 40;
            made->goods = 10;
            made->buyCost = 2000;
            level_->AddGameObject(std::move(made), -1, false);
            level_->SelectGameObject(level_->GetStallCount() - 1);
            level_->Update();
            const std::string what = std::string("the ") + (kind == 0 ? "ride's " : kind == 1 ? "shop's " : "charm's ") +
                                     c.what;
            if (hud.GetOpenTab() != c.tab)
                faults.push_back(what + ": tab " + std::to_string(hud.GetOpenTab()) + " opened");
            else
                checkRow(what);
            level_->ClearSelectedStall();
            hud.SelectTab(kTabMana, true);
        }
    }
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "level " << n << ":" << all;
}

// On the started level with its intro closed: a trade stall and a broken
// ride (the first of each the level offers) on each pair of neighbouring
// plots, the ride in front, the trade stall built first and its info open.
// Every point where the ride is drawn over the trade stall (the frame drawn
// with the ride and without it differ clearly) is the ride's: a click there
// selects it. With the Lemonade Stand's info open on level 10, a click on
// the broken Ring Toss's lightning drawn over it selected the Lemonade
// Stand, which was built first.
inline void TLevelsLayoutTest::CheckOverlappingStalls(int n)
{
    const auto& trades = level_->GetDescriptions(kStallTrade);
    const auto& rides = level_->GetDescriptions(kStallAttraction);
    if (trades.empty() || rides.empty()) return;
    if (GetLevelHelper().IsTutorialRunning()) return;  // the tutorial takes the clicks
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    TLevelFactory factory;
    int32_t nextId = 9500;
    std::vector<std::string> faults;
    const int32_t slots = level_->GetSlotCount();
    const auto make = [&](int32_t kind, const SStallDesc& d, int32_t slot) {
        std::unique_ptr<TLevelStall> made = factory.MakeStall(*level_, kind, d);
        made->kind = kind;
        made->description = &d;
        made->descriptionId = 0;
        made->CreateSprites(++nextId, level_->GetSlot(slot)->x, level_->GetSlot(slot)->y);
        level_->AddGameObject(std::move(made), slot, false);
        TLevelStall* s = level_->GetStallAt(level_->GetStallCount() - 1);
        s->Work(true);
        return s;
    };
    for (int32_t a = 0; a < slots; ++a)
        for (int32_t b = 0; b < slots; ++b)
        {
            SSlot& back = *level_->GetSlot(a);
            SSlot& front = *level_->GetSlot(b);
            // Neighbours, the ride's plot further down.
            if (a == b || !back.free || !front.free || front.y <= back.y) continue;
            if (std::abs(back.x - front.x) > 120 || front.y - back.y > 120) continue;
            const int before = level_->GetStallCount();
            TLevelStall* shop = make(kStallTrade, *trades.front(), a);
            TLevelStall* ride = make(kStallAttraction, *rides.front(), b);
            ride->Break(true, false);
            fake_clock::gNow += 3000;
            level_->Update();
            level_->OnMouseMove(shop->x, shop->y);
            fake_clock::gNow += 1500;
            level_->Update();
            std::vector<uint32_t> with;
            std::vector<uint32_t> without;
            ASSERT_TRUE(display_.DrawFrame([&] { level_->Draw(); }));
            with = display_.Frame();
            ride->visible = false;
            ASSERT_TRUE(display_.DrawFrame([&] { level_->Draw(); }));
            without = display_.Frame();
            ride->visible = true;
            const auto differ = [](uint32_t p, uint32_t q) {
                int d = 0;
                for (int shift : {0, 8, 16}) d += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                return d > 60;
            };
            // Where the ride is drawn, within reach of the shop.
            for (int y = std::max(0, shop->y - 80); y < std::min(500, shop->y + 80); y += 2)
                for (int x = std::max(0, shop->x - 80); x < std::min(800, shop->x + 80); x += 2)
                {
                    const size_t i = size_t(y) * 800 + size_t(x);
                    if (!differ(with[i], without[i])) continue;
                    level_->ClearSelectedStall();
                    level_->OnMouseMove(shop->x, shop->y);
                    level_->OnMouseMove(x, y);
                    level_->OnMouseDown(x, y);
                    if (level_->GetSelectedStallId() == shop->id && faults.size() < 10)
                        faults.push_back("the shop on slot " + std::to_string(a + 1) + " took a click at (" +
                                         std::to_string(x) + ", " + std::to_string(y) +
                                         ") on the broken ride drawn over it from slot " + std::to_string(b + 1));
                }
            level_->ClearSelectedStall();
            hud_->ClearStallInfo();
            shop->removeMe = true;
            ride->removeMe = true;
            level_->Update();
            level_->Update();
            ASSERT_EQ(level_->GetStallCount(), before);
            back.free = true;
            front.free = true;
        }
    hud_->SelectTab(kTabMana, true);
    SetVecDraw(nullptr);
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "level " << n << ":" << all;
}

// The five checks on level n (the bubbles and the badges on the story
// levels), each saying which level and which check failed.
inline void TLevelsLayoutTest::CheckLayout(int n)
{
    const std::string level = "level " + std::to_string(n) + ": ";
    if (n <= kBubblesLastStoryLevel)
    {
        ASSERT_TRUE(Start(n)) << level << "the start for the badges and the bubbles";
        {
            SCOPED_TRACE(level + "no stall's badge covers another stall's sign");
            CheckBadges(n);
        }
        {
            SCOPED_TRACE(level + "every stall's and slot's bubble points at it inside the window");
            CloseIntro();
            CheckBubbles(n);
        }
    }
    ASSERT_TRUE(Start(n)) << level << "the start for the HUD checks";
    CloseIntro();
    const std::vector<SPanel> panels = Panels();
    {
        SCOPED_TRACE(level + "a click on overlapping stalls lands on the one in front");
        CheckOverlappingStalls(n);
    }
    {
        SCOPED_TRACE(level + "every tab's buttons fit their bar");
        CheckButtonRows(n, panels);
    }
    SCOPED_TRACE(level + "slots, stalls and entries clear the HUD");
    CheckClearOfHud(n, panels);
}

}  // namespace levelstest
