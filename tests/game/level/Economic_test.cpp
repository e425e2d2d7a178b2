// Economic: income sources and bonus, payouts on the main clock (pause, win,
// interval), coverage areas and needs, lucky entries.
#include "game/level/Economic.h"

#include <gtest/gtest.h>

#include "core/support/FakeClock.h"
#include "game/level/support/FakeLevel.h"

namespace
{

// Each test starts the fake clock at 0 and points the clock's time source at it, so Advance moves
// every clock the level reads. The destructor hands the source back so later tests read no fake
// time.
class EconomicTest : public ::testing::Test
{
protected:
    EconomicTest()
    {
        fake_clock::gNow = 0;
        SetClockTimeSource(&fake_clock::FakeNow);
        level_ = std::make_unique<FakeLevel>();
    }
    ~EconomicTest() override { SetClockTimeSource(nullptr); }

    void Advance(uint32_t ms) { fake_clock::gNow += ms; }
    Economic& Eco() { return level_->GetEconomic(); }
    // One profit sound is recorded per payout, so counting those calls on the fake level counts
    // payouts.
    size_t Payouts() const { return level_->CallsOf("sound game_logic_audio:audio/sound/game_logic/profit").size(); }

    std::unique_ptr<FakeLevel> level_;
};

TEST_F(EconomicTest, IncomeSourcesCountEachKeyOnce)
{
    Economic& e = Eco();
    e.AddIncomeSource(50, 7);
    e.AddIncomeSource(50, 7);
    EXPECT_EQ(e.GetIncome(), 50);
    e.RemoveIncomeSource(50, 7);
    EXPECT_EQ(e.GetIncome(), 50) << "the other add still counts it";
    e.RemoveIncomeSource(50, 7);
    EXPECT_EQ(e.GetIncome(), 0);
    // A spent key stays at 0: the next add brings the income back.
    e.RemoveIncomeSource(50, 7);
    EXPECT_EQ(e.GetIncomeSourceCount(7), 0);
    e.AddIncomeSource(50, 7);
    EXPECT_EQ(e.GetIncome(), 50);
    // An unknown key changes nothing.
    e.RemoveIncomeSource(30, 99);
    EXPECT_EQ(e.GetIncome(), 50);
}

// Cases traced: 90 at 25% is 112.5 and 3 at 50% is 4.5, both cut to the whole number below, while
// -90 gives -112, so the result rounds toward zero. The target is raised by the same bonus and
// must match the income.
TEST_F(EconomicTest, BonusAppliesToTheWholeAmount)
{
    struct Case
    {
        int32_t income, bonus, expected;
    };
    const Case cases[] = {
        {90, 25, 112}, {90, 0, 90}, {100, -50, 50}, {3, 50, 4}, {0, 25, 0}, {-90, 25, -112},
    };
    for (const Case& c : cases)
    {
        FakeLevel level;
        Economic& e = level.GetEconomic();
        e.AddIncomeSource(c.income, 1);
        e.AddIncomeTarget(c.income);
        e.AddIncomeBonus(c.bonus);
        EXPECT_EQ(e.GetIncome(), c.expected) << c.income << " at " << c.bonus << "%";
        EXPECT_EQ(e.GetIncomeTarget(), c.expected) << c.income << " at " << c.bonus << "%";
    }
}

// The bar is complete once income reaches the target; 40 against a target of 40 already counts as
// met.
TEST_F(EconomicTest, ProfitBarTellsWhetherIncomeMeetsTheTarget)
{
    Economic& e = Eco();
    e.AddIncomeTarget(40);
    EXPECT_FALSE(level_->profitBarComplete);
    e.AddIncomeSource(40, 1);
    EXPECT_TRUE(level_->profitBarComplete);
    e.AddIncomeTarget(10);
    EXPECT_FALSE(level_->profitBarComplete);
    e.SubIncomeTarget(10);
    EXPECT_TRUE(level_->profitBarComplete);
}

// An income of 90 with a 25% bonus pays 112 each time. At 999 ms the interval is one short, and
// the payout comes at exactly 1000.
TEST_F(EconomicTest, PaysEachIntervalOfRunningTime)
{
    Economic& e = Eco();
    int notified = 0;
    e.SetPayoutNotification([&] { ++notified; });
    e.SetPayoutInterval(1000);
    e.AddIncomeSource(90, 1);
    e.AddIncomeBonus(25);

    Advance(999);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 0);
    Advance(1);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 112);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Payouts(), 1u);

    // Ten seconds paused: nothing, and the next payout a whole running
    // interval after the last one.
    level_->mainClock.Stop();
    // Ten ticks pass with the main clock stopped; they must neither pay nor count towards the next
    // interval.
    for (int i = 0; i < 10; ++i)
    {
        Advance(1000);
        e.PayIncome();
    }
    EXPECT_EQ(e.GetMoney(), 112);
    level_->mainClock.Start();
    Advance(999);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 112);
    Advance(1);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 224);
    EXPECT_EQ(notified, 2);
}

// Five full intervals pass while the win runs. Afterwards 999 ms still pays nothing, so the
// interval is measured from the last winning frame.
TEST_F(EconomicTest, NoPayoutDuringTheWinAndTheIntervalCountsFromItsLastFrame)
{
    Economic& e = Eco();
    e.SetPayoutInterval(1000);
    e.AddIncomeSource(10, 1);
    level_->winRunning = true;
    for (int i = 0; i < 5; ++i)
    {
        Advance(1000);
        e.PayIncome();
    }
    EXPECT_EQ(e.GetMoney(), 0);
    level_->winRunning = false;
    Advance(999);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 0);
    Advance(1);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 10);
}

// At 5000 ms there is no income and nothing is paid, yet that frame still restarts the interval.
// The payout comes 1000 ms after it, not at the first frame with income.
TEST_F(EconomicTest, NoIncomeMovesTheNextPayoutAway)
{
    Economic& e = Eco();
    e.SetPayoutInterval(1000);
    Advance(5000);
    e.PayIncome();
    e.AddIncomeSource(10, 1);
    Advance(500);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 0) << "the interval counts from the frame without income";
    Advance(500);
    e.PayIncome();
    EXPECT_EQ(e.GetMoney(), 10);
}

// Each interval gets its own level while the fixture's clock keeps advancing; three 16 ms ticks
// must pay nothing.
TEST_F(EconomicTest, AnIntervalOfZeroOrLessPaysNothing)
{
    for (int32_t interval : {0, -5})
    {
        FakeLevel level;
        Economic& e = level.GetEconomic();
        e.SetPayoutInterval(interval);
        e.AddIncomeSource(10, 1);
        for (int i = 0; i < 3; ++i)
        {
            Advance(16);
            e.PayIncome();
        }
        EXPECT_EQ(e.GetMoney(), 0) << interval;
    }
}

// Traced: 5 are set with the flag, and taking 3 from the free ones leaves 2. Adding 1 without the
// flag raises free to 3 but leaves the total at 5; adding 2 with it raises both, to 5 and 7. The
// base count keeps the first set's 5.
TEST_F(EconomicTest, WorkersMoneyAndMana)
{
    Economic& e = Eco();
    e.SetWorkers(5, true);
    e.SubFreeWorkers(3);
    e.AddWorkers(1, false);
    EXPECT_EQ(e.GetFreeWorkers(), 3);
    EXPECT_EQ(e.GetWorkers(), 5);
    e.AddWorkers(2, true);
    EXPECT_EQ(e.GetFreeWorkers(), 5);
    EXPECT_EQ(e.GetWorkers(), 7);
    EXPECT_EQ(e.GetBaseWorkers(), 5);
    e.SetWorkers(2, false);
    EXPECT_EQ(e.GetBaseWorkers(), 5);
    // Nothing is clamped.
    e.SubMoney(10);
    e.SubMana(3);
    EXPECT_EQ(e.GetMoney(), -10);
    EXPECT_EQ(e.GetMana(), -3);
}

// Attraction customer counts 10, 20 and 30 and area bonuses of 50% and 100% are picked by the
// stall's level. Every stall of a kind shares one description.
class CoverageTest : public EconomicTest
{
protected:
    CoverageTest()
    {
        attr_.customerCount = {10, 20, 30};
        area_.bonus = {50, 100};
        area_.bonusType = 8;
    }
    FakeStall& Attraction(int32_t id, int32_t x, int32_t y, int32_t level = 0)
    {
        FakeStall& s = level_->AddStall(id, kStallAttraction, x, y);
        s.description = &attr_;
        s.level = level;
        return s;
    }
    // Bonus areas sit at 0,0; what they cover is given by their list of points, which the tests
    // make equal to stall positions.
    FakeStall& Area(int32_t id, std::vector<TPoint> points, int32_t level = 0)
    {
        FakeStall& s = level_->AddStall(id, kStallBonus, 0, 0);
        s.description = &area_;
        s.area = std::move(points);
        s.level = level;
        return s;
    }

    SAttrStallDesc attr_;
    SBonusStallDesc area_;
};

// By level, stall 1 brings 10 customers, stall 2 brings 30 and stall 3 brings 20. Area 10 (level
// 0, 50%) covers the first two stalls' points; area 11 (level 1, 100%) covers only stall 2. Once
// stall 2 goes, area 10 holds 10 × 1.5 = 15 and area 11 holds nothing.
TEST_F(CoverageTest, SourcesInsideAreasCountWithTheBonusOthersPlain)
{
    Economic& e = Eco();
    Attraction(1, 100, 100);
    Attraction(2, 200, 200, 2);
    Attraction(3, 300, 300, 1);
    Area(10, {{100, 100}, {200, 200}});  // 50%
    Area(11, {{200, 200}}, 1);           // 100%
    for (int32_t id : {1, 2, 3}) e.AddCoverageSource(id);
    EXPECT_EQ(e.GetCoverage(), 10 + 20 + 30) << "no areas yet";
    e.AddCoverageTarget(10);
    // Area 10: (10 + 30) x 1.5 = 60; stall 3 alone: 20.
    EXPECT_EQ(e.GetCoverage(), 60 + 20);
    e.AddCoverageTarget(11);
    // Stall 2 counts once in each area, not alone.
    EXPECT_EQ(e.GetCoverage(), 60 + 60 + 20);
    e.RemoveCoverageSource(2);
    EXPECT_EQ(e.GetCoverage(), 15 + 0 + 20);
    e.RemoveCoverageTarget(10);
    EXPECT_EQ(e.GetCoverage(), 10 + 20);
}

// Ids 42 and 43 name no stall, so neither the area nor the source adds coverage.
TEST_F(CoverageTest, AGoneStallCountsNothing)
{
    Economic& e = Eco();
    Attraction(1, 100, 100);
    e.AddCoverageSource(1);
    e.AddCoverageTarget(42);
    e.AddCoverageSource(43);
    EXPECT_EQ(e.GetCoverage(), 10);
}

// All needs draw on one coverage. Needs of 4 and 4 total 8, which fits in 10, so both are met.
// Raising key 6 by 3 makes the total 11, over 10, and then neither key is met.
TEST_F(CoverageTest, NeedsAreSatisfiedTogetherOrNotAtAll)
{
    Economic& e = Eco();
    Attraction(1, 100, 100);
    e.AddCoverageSource(1);  // coverage 10
    e.SetCoverageNeed(5, 4);
    e.SetCoverageNeed(6, 4);
    EXPECT_EQ(e.GetNeedTotal(), 8);
    EXPECT_EQ(e.GetCoverageUsed(), 8);
    EXPECT_TRUE(e.IsNeedSatisfied(5));
    EXPECT_TRUE(e.IsNeedSatisfied(6));
    e.SetCoverageNeed(6, 3);  // adds
    EXPECT_EQ(e.GetNeedTotal(), 11);
    EXPECT_FALSE(e.IsNeedSatisfied(5));
    EXPECT_FALSE(e.IsNeedSatisfied(6));
    // A step of 0 keeps the key.
    e.SetCoverageNeed(6, 0);
    EXPECT_EQ(e.GetNeedTotal(), 11);
    e.RemoveCoverageNeed(6);
    EXPECT_EQ(e.GetNeedTotal(), 4);
    EXPECT_TRUE(e.IsNeedSatisfied(5));
    EXPECT_FALSE(e.IsNeedSatisfied(6)) << "unknown keys are not satisfied";
    // Coverage falling below the need clears the flag.
    e.RemoveCoverageSource(1);
    EXPECT_FALSE(e.IsNeedSatisfied(5));
}

// A key never set reads 0, and setting 0 leaves it readable as 0.
TEST_F(EconomicTest, LuckyAmounts)
{
    Economic& e = Eco();
    EXPECT_EQ(e.GetLuckyAmount(3), 0);
    e.SetLuckyAmount(3, 0);
    e.SetLuckyAmount(3, 40);
    EXPECT_EQ(e.GetLuckyAmount(3), 40);
    EXPECT_EQ(e.GetLuckyAmount(4), 0);
    // An amount is no need: the key is not satisfied by it.
    EXPECT_FALSE(e.IsNeedSatisfied(3));
}

}  // namespace
