// The level clock against the main clock: the limit, the time left and the
// grade, the peas fading as the hand passes, the expert hand and red peas,
// the slide-out, the read-out, a limit of 0; and the profit bar.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "game/app/MySprite.h"
#include "game/hud/support/HudFixture.h"
#include "graphics/TextGraphic.h"

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

class HudClockTest : public HudFixture
{
protected:
    HudClockTest()
    {
        // Each clock picture is 10 by 10; only the paths matter for these tests, not the sizes.
        for (const char* p : {"clock/pea_green", "clock/pea_red", "clock/fon", "clock/strelca", "clock/nakladka"})
            PutPicture(std::string("images/game_logic/hud/") + p, 10, 10, TRect(0, 0, 10, 10));
        // The profit bar's two pictures are 200 and 100 wide, and the profit test's widths scale
        // with them; the time bar's fill is 300 wide and its mark is 4 wide.
        PutPicture("images/game_logic/hud/profit_bar/layer_1", 200, 10, TRect(0, 0, 200, 10));
        PutPicture("images/game_logic/hud/profit_bar/layer_1_dop", 100, 10, TRect(0, 0, 100, 10));
        PutPicture("images/game_logic/hud/time_bar/layer_1", 300, 8, TRect(0, 0, 300, 8));
        PutPicture("images/game_logic/hud/time_bar/layer_3", 4, 8, TRect(0, 0, 4, 8));
        // The tests rely on this layout: 24 peas, a dial at (700, 60), a slide-out of 500 ms, the
        // read-out pattern 'Time %s', the time bar's fill at x 100 and its mark at y 9.
        PutLayout("gClock = { x = 700, y = 60, pea_cnt = 24, move_time = 500 }\n"
                  "gDefInfo = { time_pattern = 'Time %s', time_bar_line_x = 100, time_bar_fon_y = 9 }\n");
        loaded_ = LoadPictures();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    bool loaded_ = false;
};

TEST_F(HudClockTest, LimitTimeLeftAndGrade)
{
    // The limit is (minutes × 60 + seconds) × 1000 ms, and the time left is the limit less the
    // elapsed time. The grade is 1 while the time left is at least the expert time, 0 when it is
    // below that but not negative, and 2 once it is negative.
    struct Case
    {
        int32_t minutes, seconds, expertMin, expertSec;
        uint32_t elapsed;
        int32_t limit, left, grade;
    };
    const Case cases[] = {
        {1, 30, 0, 0, 0, 90000, 90000, 1},        // 1:30 is 90000 ms
        {1, 30, 1, 0, 30000, 90000, 60000, 1},    // exactly the expert time left
        {1, 30, 1, 0, 30001, 90000, 59999, 0},    // less than the expert time left
        {1, 0, 0, 0, 60000, 60000, 0, 1},         // no time left, no expert time
        {1, 0, 0, 10, 60000, 60000, 0, 0},        // no time left, an expert time
        {1, 0, 0, 10, 60001, 60000, -1, 2},       // run out
        {0, 5, 0, 0, 9000, 5000, -4000, 2},
    };
    for (const Case& c : cases)
    {
        HUD& hud = Start(1);
        hud.StartClock(c.minutes, c.seconds);
        hud.SetExpertTime(c.expertMin, c.expertSec);
        // Advance moves the fake clock by the case's elapsed time; gNow is then put back to 0 so
        // the next case starts from 0.
        Advance(c.elapsed);
        hud.StepClock();
        const std::string what = std::to_string(c.minutes) + ":" + std::to_string(c.seconds) + " after " +
                                 std::to_string(c.elapsed);
        EXPECT_EQ(hud.GetTimeLimit(), c.limit) << what;
        EXPECT_EQ(hud.GetTimeLeft(), c.left) << what;
        EXPECT_EQ(hud.GetTimeGrade(), c.grade) << what;
        // The fraction is not clamped: the last row expects -4000 / 5000 = -0.8.
        EXPECT_NEAR(hud.GetTimeLeftFraction(), static_cast<float>(c.left) / static_cast<float>(c.limit), 1e-6) << what;
        fake_clock::gNow = 0;
    }
}

TEST_F(HudClockTest, PeasFadeInTheFirstTwoThirdsOfTheHandsPassage)
{
    HUD& hud = Start(1);
    ASSERT_EQ(hud.GetPeas().size(), 24u);
    // 24 peas split the turn into steps of 2π / 24 = π / 12, and pea 0 sits half a step in, at π /
    // 24.
    EXPECT_FLOAT_EQ(hud.PeaStep(), kPi / 12.0f);
    EXPECT_FLOAT_EQ(hud.GetPeas()[0]->GetRotation(), kPi / 24.0f);
    // 72000 / 24 = 3000 ms per pea, so pea i's step runs from 3000 × i to 3000 × (i + 1).
    hud.StartClock(1, 12);  // 72000 ms: one pea's step is 3000 ms
    struct Case
    {
        uint32_t at;
        size_t pea;
        float alpha;
    };
    // Pea 3's step runs from 9000 to 12000 ms.
    for (const Case& c : {Case{9000, 3, 1.0f}, Case{10000, 3, 0.5f}, Case{10500, 3, 0.25f}, Case{11000, 3, 0.0f},
                          Case{11900, 3, 0.0f}, Case{12000, 4, 1.0f}})
    {
        fake_clock::gNow = c.at;
        hud.StepClock();
        // The fade takes the first 2000 ms of pea 3's 3000 ms step: at 10000, 1000 ms in, the
        // alpha is 1 - 1000 / 2000 = 0.5; at 10500 it is 0.25; from 11000 it stays 0 until the
        // step ends at 12000, where pea 4 starts at full alpha.
        EXPECT_NEAR(hud.GetPeas()[c.pea]->GetAlpha(), c.alpha, 1e-3) << c.at;
        // The hand's angle is elapsed / limit × 2π, so at 9000 ms it is π / 4.
        EXPECT_NEAR(hud.GetHand()->GetRotation(), static_cast<float>(c.at) / 72000.0f * 2.0f * kPi, 1e-4) << c.at;
    }
    EXPECT_FLOAT_EQ(hud.GetPeas()[3]->GetAlpha(), 0.0f) << "a passed pea stays out";
    EXPECT_FLOAT_EQ(hud.GetPeas()[5]->GetAlpha(), 1.0f);
    // The time bar's fill shows the elapsed part.
    EXPECT_EQ(hud.GetTimeBar(2).GetSourceRect().right - hud.GetTimeBar(2).GetSourceRect().left, 50);
}

TEST_F(HudClockTest, TheRecomputeClearsThePassedPeas)
{
    HUD& hud = Start(1);
    hud.StartClock(1, 12);
    fake_clock::gNow = 10000;
    hud.UpdateClock();
    // A single UpdateClock at 10000 ms sets every earlier pea fully out and sets pea 3 to its
    // mid-fade alpha, without stepping through the times in between.
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(hud.GetPeas()[i]->GetAlpha(), 0.0f) << i;
    EXPECT_NEAR(hud.GetPeas()[3]->GetAlpha(), 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(hud.GetPeas()[4]->GetAlpha(), 1.0f);
    EXPECT_TRUE(hud.IsClockRunning());
    fake_clock::gNow = 72000;
    hud.UpdateClock();
    // At 72000 ms the time left reaches 0, and that alone stops the clock.
    EXPECT_FALSE(hud.IsClockRunning()) << "no time left: the clock stops";
}

TEST_F(HudClockTest, TheExpertTimePaintsThePeasAfterItRed)
{
    struct Case
    {
        int32_t expertSec;
        float angle;
        size_t firstRed;
    };
    // Limit 72 s; the expert hand stands at (1 - expert / limit) turns.
    for (const Case& c : {Case{72, 0.0f, 1}, Case{36, kPi, 13}, Case{54, 0.5f * kPi, 7}})
    {
        HUD& hud = Start(1);
        // Pea 0's picture is taken before StartClock as the green reference; no row expects pea 0
        // to turn red.
        const TTextureRef green = hud.GetPeas()[0]->GetTexture();
        hud.StartClock(1, 12);
        hud.SetExpertTime(0, c.expertSec);
        EXPECT_NEAR(hud.GetExpertHand()->GetRotation(), c.angle, 1e-5) << c.expertSec;
        for (size_t i = 0; i < hud.GetPeas().size(); ++i)
            EXPECT_EQ(hud.GetPeas()[i]->GetTexture() != green, i >= c.firstRed) << c.expertSec << " pea " << i;
        // The expert mark on the time bar: the fill's x plus its share of the width.
        EXPECT_FLOAT_EQ(hud.GetTimeBar(1).GetPosition().x, 100.0f + static_cast<float>(300 * c.expertSec / 72))
            << c.expertSec;
        // For 36 s, the mark's x checked above is 100 + 300 × 36 / 72 = 250; its y is the layout's
        // time_bar_fon_y.
        EXPECT_FLOAT_EQ(hud.GetTimeBar(1).GetPosition().y, 9.0f) << c.expertSec;
    }
}

TEST_F(HudClockTest, OutOfTimeTheClockSlidesOffTheTop)
{
    HUD& hud = Start(1);
    hud.StartClock(0, 10);
    struct Case
    {
        uint32_t at;
        bool running;
        bool sliding;
        float y;
    };
    // The slide starts when the time runs out at 10000 ms and covers 120 px in 500 ms: at 10250
    // the y is 60 - 60 = 0, at 10375 it is -30, and at 10500 it reaches -60 and the clock stops
    // running, while x stays 700.
    for (const Case& c : {Case{5000, true, false, 60.0f}, Case{9999, true, false, 60.0f},
                          Case{10000, true, true, 60.0f}, Case{10250, true, true, 0.0f},
                          Case{10375, true, true, -30.0f}, Case{10500, false, true, -60.0f},
                          Case{11000, false, true, -60.0f}})
    {
        fake_clock::gNow = c.at;
        hud.StepClock();
        EXPECT_EQ(hud.IsClockRunning(), c.running) << c.at;
        EXPECT_EQ(hud.IsSlidingOut(), c.sliding) << c.at;
        EXPECT_FLOAT_EQ(hud.GetClockFace()->GetPosition().y, c.y) << c.at;
        EXPECT_FLOAT_EQ(hud.GetHand()->GetPosition().y, c.y) << c.at;
        EXPECT_FLOAT_EQ(hud.GetPeas()[7]->GetPosition().y, c.y) << c.at;
        EXPECT_FLOAT_EQ(hud.GetClockFace()->GetPosition().x, 700.0f) << c.at;
    }
    // At 11000 ms against a 10000 ms limit, the time left is -1000: it keeps counting after the
    // clock stops.
    EXPECT_EQ(hud.GetTimeLeft(), -1000) << "the time left keeps counting";
}

TEST_F(HudClockTest, TheReadOutShowsMinutesAndSecondsUnpadded)
{
    HUD& hud = Start(1);
    fake_clock::gNow = 65000;
    hud.StartClock(2, 0);
    ASSERT_NE(hud.GetClockText(), nullptr);
    // The text follows the fake main clock, not the time left: gNow of 65000 ms is 1 min 5 s and
    // shows as "1:5", and 607000 ms later shows as "10:7", with seconds never zero-padded.
    EXPECT_STREQ(hud.GetClockText()->GetText().CStr(), "1:5");
    hud.StepClock();
    // The read-out is filled in by StepClock, through the pattern 'Time %s' from the layout.
    ASSERT_NE(hud.GetReadOut(HUD::kTime).graphic, nullptr);
    EXPECT_STREQ(hud.GetReadOut(HUD::kTime).graphic->GetText().CStr(), "Time 1:5");
    fake_clock::gNow = 600000 + 7000;
    hud.StepClock();
    EXPECT_STREQ(hud.GetReadOut(HUD::kTime).graphic->GetText().CStr(), "Time 10:7");
}

TEST_F(HudClockTest, ALimitOfZeroIsOutOfTimeAtOnce)
{
    HUD& hud = Start(1);
    hud.StartClock(0, 0);
    hud.SetExpertTime(0, 0);
    EXPECT_FALSE(hud.IsClockRunning());
    // A zero limit gives a fraction of 0 rather than 0 / 0.
    EXPECT_FLOAT_EQ(hud.GetTimeLeftFraction(), 0.0f);
    Advance(16);
    hud.StepClock();
    hud.UpdateClock();
    EXPECT_FALSE(hud.IsClockRunning());
    EXPECT_FLOAT_EQ(hud.GetTimeLeftFraction(), 0.0f);
    EXPECT_FLOAT_EQ(hud.GetElapsedFraction(), 1.0f);
    // Grade 2 is the run-out grade from the first table.
    EXPECT_EQ(hud.GetTimeGrade(), 2);
}

TEST_F(HudClockTest, TheProfitBarGrowsToThePayoutAndStaysInItsPicture)
{
    HUD& hud = Start(1);
    Economic& eco = level_->GetEconomic();
    struct Case
    {
        int32_t interval;
        uint32_t at;
        int32_t width;
    };
    // The complete bar's picture is 200 wide.
    hud.SetProfitBarComplete(true);
    // The width is the complete picture's 200 × at / interval, truncated: 250 / 1000 gives 50, and
    // 999 / 1000 gives 199.8, which becomes 199. An interval of 0 or below gives 0, and 5000 / 100
    // is held at the full 200.
    for (const Case& c : {Case{1000, 0, 0}, Case{1000, 250, 50}, Case{1000, 999, 199}, Case{0, 500, 0},
                          Case{-5, 500, 0}, Case{100, 5000, 200}})
    {
        eco.SetPayoutInterval(c.interval);
        fake_clock::gNow = c.at;
        hud.StepProfitBar();
        const TRect& r = hud.GetProfitBar(1).GetSourceRect();
        EXPECT_EQ(r.right - r.left, c.width) << c.interval << " at " << c.at;
    }
    hud.SetProfitBarComplete(false);
    eco.SetPayoutInterval(1000);
    fake_clock::gNow = 500;
    hud.StepProfitBar();
    // With the 100-wide picture, 500 / 1000 × 100 gives 50; a right edge of 50 means the left edge
    // is 0.
    EXPECT_EQ(hud.GetProfitBar(1).GetSourceRect().right, 50) << "the other picture is 100 wide";
}

}  // namespace
