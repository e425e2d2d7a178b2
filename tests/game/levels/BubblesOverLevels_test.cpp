// The bubbles over every story level, as the game starts it (its HUD, its
// Tasks panel as it opens, level 1's tutorial): the bubble of a stall on any
// of the level's slots, and of the slot itself, lies wholly inside the
// 800 x 600 window, and its arrow hangs from the bubble's edge with its tip
// at the stall (or slot): just over it, or just under it when there is no
// room above, never over an empty plot or the next stall.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/FakeClock.h"
#include "game/app/MySprite.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelObjects.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"
#include "game/levels/support/EveryLevel.h"

namespace
{

// How far the arrow's tip may stand from the thing's middle, across.
constexpr int kBubblesTipSlack = 3;
// How far over (or under) the thing's drawn edge the tip stands at most.
constexpr int kBubblesTipGap = 30;

std::vector<int> BubblesStoryLevels()
{
    std::vector<int> levels;
    for (int n = 1; n <= 50; ++n) levels.push_back(n);
    return levels;
}

// A picture's box, placed by its centre (the bubbles set no origin).
TRect BubblesBox(TMySprite& sprite)
{
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    const TFloatPoint at = sprite.GetPosition();
    const int32_t left = static_cast<int32_t>(at.x) - w / 2;
    const int32_t top = static_cast<int32_t>(at.y) - h / 2;
    return TRect(left, top, left + w, top + h);
}

std::string BubblesText(const TRect& r)
{
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return out.str();
}

// The arrow's tip: its narrow end, at the bottom, or at the top when it is
// turned up under a bubble below its thing.
TPoint BubblesTip(TMySprite& arrow)
{
    const TRect box = BubblesBox(arrow);
    return TPoint((box.left + box.right) / 2, arrow.GetFlipY() ? box.top : box.bottom);
}

// The bubble and its arrow inside the window, the arrow under the bubble's
// edge and its tip at (x, thing's top or bottom) within the slack.
void BubblesCheck(TMySprite& bubble, TMySprite& arrow, int32_t x, const TRect& thing)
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

class BubblesOverLevelsTest : public levelstest::TEveryLevelTest
{
};

TEST_P(BubblesOverLevelsTest, EveryStallsAndSlotsBubblePointsAtItInsideTheWindow)
{
    const int n = GetParam();
    StartShippedLevel(n, 77u);
    ASSERT_FALSE(HasFatalFailure());
    level_->OnIntroClosed();
    level_->Update();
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

// A stall's badge (a ride's customer count, a charm stall's luck) stands
// over its own stall and leaves every other slot's stall sign in sight. A
// sign is the top 40 pixels of a stall's picture (the awning, the roof, the
// round sign), whose 6 outer columns on each side are clear. The badge sat
// on the stall's right shoulder and covered the sign of level 1's stall up
// and to the right of the lower middle plot.
TEST_P(BubblesOverLevelsTest, NoStallsBadgeCoversAnotherStallsSign)
{
    const int n = GetParam();
    StartShippedLevel(n, 77u);
    ASSERT_FALSE(HasFatalFailure());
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

INSTANTIATE_TEST_SUITE_P(Levels, BubblesOverLevelsTest, ::testing::ValuesIn(BubblesStoryLevels()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
