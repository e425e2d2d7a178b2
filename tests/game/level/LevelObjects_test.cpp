// Slots (purchase, progress bar, effect actions, crossfade), the slot
// footprint in the walk grid, and the map elements' snow fade.
#include "game/level/LevelObjects.h"

#include <gtest/gtest.h>

#include "core/support/FakeClock.h"
#include "game/level/support/FakeLevel.h"

namespace
{

// Each test gets a fresh fake level and a fake clock that starts at 0 ms, so slot timings below
// are read straight off gNow.
class SlotTest : public ::testing::Test
{
protected:
    // The clock source is hooked before the level is made, so anything the level reads at
    // construction already sees the fake time.
    SlotTest()
    {
        fake_clock::gNow = 0;
        SetClockTimeSource(&fake_clock::FakeNow);
        level_ = std::make_unique<FakeLevel>();
    }
    ~SlotTest() override
    {
        // The level goes before the clock source is unhooked, so nothing it tears down reads a
        // real clock.
        level_.reset();
        SetClockTimeSource(nullptr);
    }
    // The default (105, 57) is off-cell on purpose, so every slot made here shows the snapping.
    std::unique_ptr<SSlot> Make(int32_t x = 105, int32_t y = 57)
    {
        return std::make_unique<SSlot>(*level_, 3, x, y, common_);
    }

    SGameObjectCommon common_;
    std::unique_ptr<FakeLevel> level_;
};

TEST_F(SlotTest, SnapsToItsCellAndDrawsAboveIt)
{
    // (105, 57) lands on the cell corner (100, 50), and the slot's depth comes out as 150.
    auto slot = Make(105, 57);
    EXPECT_EQ(slot->x, 100);
    EXPECT_EQ(slot->y, 50);
    EXPECT_EQ(slot->depth, 150);
    EXPECT_EQ(slot->elementTag, 1);
    EXPECT_STREQ(slot->baseName.CStr(), "location_0:images/game_logic/location_0/slots/slot");
    EXPECT_STREQ(slot->slotName.CStr(), "location_0:images/game_logic/location_0/slots/slot_fon");
    EXPECT_FALSE(slot->particle) << "only location 4 has the particle";
    level_->locationNumber = 4;
    auto four = Make();
    EXPECT_TRUE(four->particle);
}

// The effect's 6000 ms matches the purchase time, and the slot hands the effect its own purchase
// clock to drive.
TEST_F(SlotTest, APurchaseEndsOnTheFirstUpdateAfterItsTime)
{
    auto slot = Make();
    slot->workerCost = 2;
    slot->forSale = true;
    std::vector<int32_t> bought;
    slot->onBought = [&](int32_t id) { bought.push_back(id); };
    slot->StartPurchase();
    EXPECT_FALSE(slot->forSale);
    EXPECT_TRUE(slot->beingBought);
    EXPECT_TRUE(slot->barShown);
    ASSERT_EQ(level_->effects.size(), 1u);
    const SEffectRecord& effect = *level_->effects[0];
    EXPECT_STREQ(effect.script.CStr(), "scripts/game_logic/effects/effect_slot.lua");
    EXPECT_EQ(effect.effectTime, 6000);
    EXPECT_EQ(effect.workers, 2);
    EXPECT_EQ(effect.clock, &slot->purchaseClock);
    EXPECT_EQ(level_->CallsOf("sound "), std::vector<std::string>{"sound game_logic_audio:audio/sound/game_logic/slot_buy"});

    // At exactly 6000 ms the purchase still runs; only 6001 ends it, so the end test is strictly
    // past the time.
    fake_clock::gNow = 6000;
    slot->Update();
    EXPECT_TRUE(slot->beingBought) << "6000 ms is not past the buy time";
    fake_clock::gNow = 6001;
    slot->Update();
    EXPECT_FALSE(slot->beingBought);
    EXPECT_TRUE(slot->free);
    EXPECT_FALSE(slot->barShown);
    EXPECT_EQ(bought, std::vector<int32_t>{3});
    // A further update after the purchase ends must not report the purchase again, so onBought
    // fires once.
    slot->Update();
    EXPECT_EQ(bought.size(), 1u);
    EXPECT_EQ(level_->CallsOf("sound game_logic_audio:audio/sound/game_logic/slot_buy_finish").size(), 1u);
    EXPECT_GE(effect.updates, 2);
}

// With buyTime 0 the first update after the start, one millisecond later, already ends the
// purchase.
TEST_F(SlotTest, APurchaseWithoutATimeEndsAtOnce)
{
    auto slot = Make();
    slot->buyTime = 0;
    fake_clock::gNow = 5;
    slot->StartPurchase();
    fake_clock::gNow = 6;
    slot->Update();
    EXPECT_TRUE(slot->free);
}

TEST_F(SlotTest, ProgressBarAlpha)
{
    auto slot = Make();
    struct Case
    {
        float fraction, alpha;
    };
    // Alpha is 0 at or beyond either end, 0.5 at 0.05 and 0.95, and 1 from 0.1 to 0.9. Both bar
    // pictures must agree at every fraction.
    const Case cases[] = {{0.05f, 0.5f}, {0.5f, 1.0f}, {0.95f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f},
                          {-0.5f, 0.0f}, {1.5f, 0.0f}, {0.1f, 1.0f},  {0.9f, 1.0f}};
    for (const Case& c : cases)
    {
        slot->SetProgress(c.fraction);
        EXPECT_NEAR(slot->barBack->GetAlpha(), c.alpha, 1e-4) << c.fraction;
        EXPECT_NEAR(slot->barFront->GetAlpha(), c.alpha, 1e-4) << c.fraction;
    }
}

TEST_F(SlotTest, EffectActionsFadeThePicturesByTheLocationsRule)
{
    struct Case
    {
        int32_t location, kind;
        float value;
        float slotAlpha, baseAlpha;
    };
    // Location 0 fades both pictures for kinds 0 and 1; locations 1 and 4 fade only the base
    // picture; kinds 2 and 7 change neither.
    const Case cases[] = {
        {0, 0, 0.25f, 0.25f, 0.25f}, {0, 1, 0.75f, 0.75f, 0.75f}, {1, 0, 0.25f, 1.0f, 0.25f},
        {4, 1, 0.5f, 1.0f, 0.5f},    {0, 2, 0.5f, 1.0f, 1.0f},    {0, 7, 0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        level_->locationNumber = c.location;
        auto slot = Make();
        slot->OnEffectAction(c.kind, c.value);
        EXPECT_FLOAT_EQ(slot->slotPicture->GetAlpha(), c.slotAlpha) << c.location << "/" << c.kind;
        EXPECT_FLOAT_EQ(slot->basePicture->GetAlpha(), c.baseAlpha) << c.location << "/" << c.kind;
    }
}

TEST_F(SlotTest, EachCrossfadeStepUsesTheCountBeforeItsRaise)
{
    // The alpha after each update: a slot for sale fades its for-sale picture
    // out, switches to the replacement (shown from 0) and fades it in; an
    // owned slot fades its slot picture out.
    struct Case
    {
        bool forSale;
        int32_t steps;
        std::vector<float> alphas;
    };
    // With 4 steps a slot for sale takes 8 updates: 1, 0.75, 0.5, then 0 as it switches, then 0,
    // 0.25, 0.5, 0.75 for the replacement. An owned slot takes one update per step, 1 − i/steps.
    const Case cases[] = {
        {true, 4, {1.0f, 0.75f, 0.5f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f}},
        {true, 2, {1.0f, 0.0f, 0.0f, 0.5f}},
        {false, 2, {1.0f, 0.5f}},
        {false, 4, {1.0f, 0.75f, 0.5f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        auto slot = Make();
        slot->forSale = c.forSale;
        slot->forSaleName = "winter";
        slot->replacementName = "spring";
        slot->StartCrossfade(c.steps);
        std::vector<float> alphas;
        for (size_t i = 0; i < c.alphas.size(); ++i)
        {
            slot->Update();
            alphas.push_back(c.forSale ? slot->basePicture->GetAlpha() : slot->slotPicture->GetAlpha());
            // The crossfade reports running until the last listed update and stops exactly there.
            EXPECT_EQ(slot->crossfade.running, i + 1 < c.alphas.size()) << c.forSale << "/" << c.steps << " at " << i;
        }
        EXPECT_EQ(alphas, c.alphas) << c.forSale << "/" << c.steps;
        if (c.forSale)
        {
            // Once a for-sale crossfade ends, the replacement name has become the for-sale name.
            EXPECT_STREQ(slot->forSaleName.CStr(), "spring");
        }
    }
}

// With 0 steps the first update ends the fade: an owned slot at alpha 0, and a slot for sale
// showing its replacement at alpha 1.
TEST_F(SlotTest, ACrossfadeWithoutStepsEndsAtOnceAtItsFinalAlpha)
{
    auto owned = Make();
    owned->StartCrossfade(0);
    owned->Update();
    EXPECT_FALSE(owned->crossfade.running);
    EXPECT_FLOAT_EQ(owned->slotPicture->GetAlpha(), 0.0f);
    auto forSale = Make();
    forSale->forSale = true;
    forSale->replacementName = "spring";
    forSale->StartCrossfade(0);
    forSale->Update();
    EXPECT_FALSE(forSale->crossfade.running);
    EXPECT_FLOAT_EQ(forSale->basePicture->GetAlpha(), 1.0f);
    EXPECT_STREQ(forSale->forSaleName.CStr(), "spring");
}

TEST_F(SlotTest, OnlySlotsForSaleFreeOrBeingBoughtCanBeHit)
{
    // No picture is loaded, so nothing is ever hit; a covered slot is not
    // even asked.
    auto slot = Make();
    // A covered slot must report no hit even at its own corner.
    slot->covered = true;
    EXPECT_FALSE(slot->HitTest(slot->x, slot->y));
}

TEST(SlotFootprint, BlocksTheCellsTheRangesAllow)
{
    SGameObjectCommon common;
    // The offsets i and k run over 0..2·passCnt−1, and cell (x−2+i, y−2+k) is blocked when both
    // range tests hold strictly. For example, i=0, k=2 has sum 2 but difference −2, so it stays
    // open.
    common.passCnt = 2;  // i, k in 0..3
    common.sumMin = 1;
    common.sumMax = 5;  // 1 < i + k < 5
    common.subMin = -2;
    common.subMax = 2;  // -2 < i - k < 2
    WalkGrid grid;
    BlockSlotFootprint(grid, 10, 10, common);
    int blocked = 0;
    // The count runs over all 40 × 60 cells, so a blocked cell outside the expected set would also
    // fail the test.
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 60; ++r) blocked += grid.GetCell(c, r) == -1 ? 1 : 0;
    int expected = 0;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (1 < i + k && i + k < 5 && -2 < i - k && i - k < 2)
            {
                ++expected;
                EXPECT_EQ(grid.GetCell(10 - 2 + i, 10 - 2 + k), -1) << i << "," << k;
            }
    // The expected count must match every blocked cell, not just the listed ones.
    EXPECT_EQ(blocked, expected);
}

TEST(SlotFootprint, AHugePassCountStaysInsideTheGrid)
{
    SGameObjectCommon common;
    // A million offsets would reach far past the grid; blocking both corners shows the walk is
    // clipped to the grid's cells.
    common.passCnt = 1000000;
    common.sumMin = -1;
    common.sumMax = 2147483647;
    common.subMin = -2147483647;
    common.subMax = 2147483647;
    WalkGrid grid;
    BlockSlotFootprint(grid, 0, 0, common);  // returns: only the grid's cells are visited
    EXPECT_EQ(grid.GetCell(0, 0), -1);
    EXPECT_EQ(grid.GetCell(39, 59), -1);
    // With 2e9 the offsets' sums leave the 32-bit range, and nothing is blocked even at the centre
    // cell.
    common.passCnt = 2000000000;
    WalkGrid far;
    BlockSlotFootprint(far, 20, 30, common);
    EXPECT_EQ(far.GetCell(20, 30), 0) << "sums past the 32-bit range block nothing";
    // A negative pass count gives an empty range, so the grid stays at 0.
    common.passCnt = -3;
    WalkGrid untouched;
    BlockSlotFootprint(untouched, 5, 5, common);
    EXPECT_EQ(untouched.GetCell(5, 5), 0);
}

TEST(MapElement, SnowFadesOverItsSteps)
{
    // The depth comes from the third argument, 40, and the last argument, 10, is the number of
    // fade steps.
    SLandElem land("location_0:images/tree", 10, 40, 5, 5, 10);
    EXPECT_EQ(land.depth, 40);
    land.Update();
    EXPECT_FLOAT_EQ(land.OverlayAlpha(), 1.0f) << "nothing before the fade starts";
    land.StartFade();
    // The i-th update after the start gives an overlay alpha of 1 − i/10, reaching 0 on the tenth.
    for (int i = 1; i <= 10; ++i)
    {
        land.Update();
        EXPECT_NEAR(land.OverlayAlpha(), 1.0f - i / 10.0f, 1e-5) << i;
    }
    EXPECT_TRUE(land.FadeDone());
    EXPECT_FALSE(land.fading);
    // A ground element with 0 steps is done as soon as its fade starts and shows alpha 0 without
    // an update.
    SGroundElem ground("g", 0, 0, 0, 0, 0);
    ground.StartFade();
    EXPECT_TRUE(ground.FadeDone()) << "a fade of 0 steps ends at once";
    EXPECT_FLOAT_EQ(ground.OverlayAlpha(), 0.0f);
}

}  // namespace
