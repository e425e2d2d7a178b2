// The layout checks of every shipped level: what a player sees of it as
// the game starts it (the game's own factory, HUD and helper, its Tasks
// panel as it opens, level 1's tutorial). Three checks on each level,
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
// coordinates; read once per texture.
inline SBox OpaqueBox(const TTextureRef& texture, int w, int h)
{
    static std::map<const TTexture*, SBox> known;
    if (!texture) return {};
    const auto found = known.find(texture.get());
    if (found != known.end()) return found->second;
    SBox box;
    const TLockedPixels pixels(texture);
    if (pixels)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (int(pixels.Row(y)[x] >> 24) >= kVisibleAlpha) box.Add({x, y, x + 1, y + 1});
    known.emplace(texture.get(), box);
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

    // The three checks on level n.
    void CheckLayout(int n);
    void CheckBubbles(int n);
    void CheckBadges(int n);
    void CheckClearOfHud(int n);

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
inline void TLevelsLayoutTest::CheckClearOfHud(int n)
{
    std::vector<SPanel> panels = Panels();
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

// The three checks on level n (the bubbles and the badges on the story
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
    ASSERT_TRUE(Start(n)) << level << "the start for the HUD check";
    SCOPED_TRACE(level + "slots, stalls and entries clear the HUD");
    CloseIntro();
    CheckClearOfHud(n);
}

}  // namespace levelstest
