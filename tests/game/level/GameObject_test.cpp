// The stall base: each timed state's entry and finish (reports, sounds, the
// bar, the action effect), the break timer, the locked stall's sleep and
// offer cycle, levels taken away, the questions and the price draws.
#include "game/level/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"
#include "game/app/MySprite.h"
#include "game/level/support/StallFixture.h"

namespace
{

using Strings = std::vector<std::string>;

// Adds nothing to StallFixture; every test below works through the fixture's level_, trade_,
// reports_ and its Make, Working, Step, Clear and Sounds helpers.
class GameObjectTest : public StallFixture
{
};

// One row per timed state: how to reach it, what entering it must report, play and start, and what
// passing its timer must leave behind.
struct StateCase
{
    // Passed to SCOPED_TRACE, so a failed expectation names its row.
    const char* name;
    // Brings the stall to where the entry starts from (it is working).
    std::function<void(GameObject&)> before;
    // The call under test; every row passes true to it.
    std::function<void(GameObject&)> enter;
    // The state right after entry; in each row it is also the number after '>' in the entry report
    // and before '>' in the finish reports, e.g. upgrade 3 with "7:1>3" and "7:3>1".
    int32_t state;
    // Both the timer target after entry and the effect's time; the loop steps exactly this much,
    // then one more, to cross it.
    uint32_t duration;
    // Compared whole with the fixture's reports, so order and count both matter.
    Strings entryReports;
    Strings entrySounds;
    const char* script;  // "" for no action effect
    // Checked only for rows with a script; the three rows without one leave it 0.
    int32_t workers;
    // Sell finishes with two reports, "7:9>0" then "7:9>1", so a row may hold several.
    Strings finishReports;
    Strings finishSounds;
    // Not always the working state: crash stays at 6 though it reports "7:6>-1", and find buyer
    // ends in 0.
    int32_t finalState;
};

// Shared prefix of the game object sounds; the purchase finish sound lies outside it and is
// written out in full.
const std::string kGo = "game_logic_audio:audio/sound/game_logic/game_object/";

// Drives every row of the table through the same entry checks and the same finish checks.
TEST_F(GameObjectTest, EveryTimedStateEntersAndFinishesByTheSamePattern)
{
    // For rows that enter straight from the working stall Working returns.
    const auto nothing = [](GameObject&) {};
    // The before steps give the entry reports their first number: build starts idle ("7:0>2"),
    // repair starts broken ("7:4>5"), purchase starts locked; the others start from state 1.
    const std::vector<StateCase> cases = {
        {"build", [](GameObject& s) { s.SetIdle(true); }, [](GameObject& s) { s.Build(true); }, 2, 1000,
         {"7:0>2"}, {"sound " + kGo + "go_build"}, "scripts/game_logic/effects/effect_build.lua", 1, {"7:2>1"},
         {"sound " + kGo + "finish_build"}, 1},
        {"upgrade", nothing, [](GameObject& s) { s.Upgrade(true); }, 3, 2000, {"7:1>3"},
         {"sound " + kGo + "go_upgrade"}, "scripts/game_logic/effects/effect_upgrade.lua", 2, {"7:3>1"},
         {"sound " + kGo + "finish_upgrade"}, 1},
        {"repair", [](GameObject& s) { s.Break(true, false); }, [](GameObject& s) { s.Repair(true); }, 5, 3000,
         {"7:4>5"}, {"sound " + kGo + "go_repair"}, "scripts/game_logic/effects/effect_repair.lua", 2, {"7:5>1"},
         {"sound " + kGo + "finish_repair"}, 1},
        {"crash", nothing, [](GameObject& s) { s.Crash(true); }, 6, 4000, {"7:1>6"}, {"sound " + kGo + "go_crash"},
         "scripts/game_logic/effects/effect_sell.lua", 3, {"7:6>-1"}, {"sound " + kGo + "finish_crash"}, 6},
        {"purchase", [](GameObject& s) { s.SetActive(false, true); }, [](GameObject& s) { s.Purchase(true); }, 7,
         500, {"7:1>7"}, {}, "", 0, {"7:7>1"},
         {"sound game_logic_audio:audio/sound/game_logic/hud_buy_normal_finish"}, 1},
        {"find buyer", nothing, [](GameObject& s) { s.FindBuyer(true); }, 8, 600, {"7:1>8"},
         {"sound " + kGo + "go_sell_find"}, "", 0, {"7:8>0"}, {"sound " + kGo + "go_sell_find_finish"}, 0},
        {"sell", nothing, [](GameObject& s) { s.Sell(true); }, 9, 700, {"7:1>9"}, {"sound " + kGo + "go_sell"}, "",
         0, {"7:9>0", "7:9>1"}, {"sound " + kGo + "go_sell_finish"}, 1},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied per row so Working makes a fresh stall and effects.back() can only be this row's
        // effect.
        stalls_.clear();
        level_->effects.clear();
        GameObject& s = Working<TradeStall>(trade_);
        c.before(s);
        // Drops what the before step reported or played, e.g. the break of the repair row, so only
        // the entry's own output is compared.
        Clear();
        // Counted after the setup, so the check sees exactly the one effect the entry adds, or
        // none.
        const size_t effectsBefore = level_->effects.size();
        c.enter(s);
        EXPECT_EQ(reports_, c.entryReports);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(Sounds(), c.entrySounds);
        EXPECT_TRUE(s.IsBarShown());
        EXPECT_EQ(s.GetTimerTarget(), static_cast<int32_t>(c.duration));
        // The empty string marks the rows without an action effect.
        if (*c.script != '\0')
        {
            ASSERT_EQ(level_->effects.size(), effectsBefore + 1);
            const SEffectRecord& e = *level_->effects.back();
            EXPECT_EQ(std::string(e.script.CStr()), c.script);
            EXPECT_EQ(e.workers, c.workers);
            // The effect runs on the stall's own clock through a pointer and lasts as long as the
            // stall's timer, so both end on the same step.
            EXPECT_EQ(e.effectTime, static_cast<int32_t>(c.duration));
            EXPECT_EQ(e.clock, &s.clock);
            // 400, 300 is where the fixture's stall stands; the protecting area and the star
            // fallback in later tests use the same point.
            EXPECT_EQ(e.x, 400);
            EXPECT_EQ(e.y, 300);
        }
        else
        {
            EXPECT_EQ(level_->effects.size(), effectsBefore);
        }

        // Drops the entry's output so the finish reports stand alone.
        Clear();
        // The timer is passed only once the clock exceeds it.
        Step(s, c.duration);
        // At exactly the duration the state has not changed: for build, 1000 steps keep state 2
        // and the next single step gives "7:2>1".
        EXPECT_EQ(s.state, c.state);
        EXPECT_TRUE(reports_.empty());
        Step(s, 1);
        EXPECT_EQ(reports_, c.finishReports);
        EXPECT_EQ(s.state, c.finalState);
        Strings finish = Sounds();
        EXPECT_EQ(finish, c.finishSounds);
        // The bar shown on entry is hidden again once the timer is passed.
        EXPECT_FALSE(s.IsBarShown());
        if (*c.script != '\0')
        {
            // The record stays in the level's list, marked dead, which is why back() can still be
            // read here.
            EXPECT_FALSE(level_->effects.back()->alive) << "the effect is deleted";
        }
    }
}

// Takes one stall through upgrade, repair, buyer search, sale and crash in turn and checks what
// each finish leaves on it.
TEST_F(GameObjectTest, FinishingStatesLeaveTheirMarks)
{
    TradeStall& s = Working<TradeStall>(trade_);
    // The level and the star are added as the upgrade begins, before its 2000 timer runs out.
    s.Upgrade(true);
    EXPECT_EQ(s.level, 1) << "the level rises on entry";
    ASSERT_EQ(s.GetStars().size(), 1u);
    EXPECT_FALSE(s.GetStars()[0]->visible) << "the effect shows the star";
    ASSERT_EQ(level_->effects.back()->points.size(), 1u);
    // The effect carries the point where the new star will appear; the star stays hidden until the
    // effect shows it.
    EXPECT_EQ(level_->effects.back()->points[0], TPoint(380, 260)) << "the new star's point";
    // 2001 crosses upgrade's 2000 as in the table test; 3001, 601, 701 and 4001 below cross the
    // other durations the same way.
    Step(s, 2001);

    s.Break(true, false);
    s.Repair(true);
    Step(s, 3001);
    EXPECT_EQ(s.GetRepairCount(), 1);

    // The one draw the buyer search takes for its offer.
    level_->randomDraws = {5};
    s.FindBuyer(true);
    EXPECT_FALSE(s.buyerWaiting);
    Step(s, 601);
    EXPECT_TRUE(s.buyerWaiting);
    // Draw 5 gives 15 - 5 = 10 tenths of 2000, each tenth 2000 / 10 = 200, so 2000, already a
    // whole number of hundreds.
    EXPECT_EQ(s.offer, (15 - 5) * (2000 / 10) / 100 * 100) << "drawn from Money.sell at the stall's level";
    s.Sell(true);
    Step(s, 701);
    // A finished sale leaves the stall locked with no buyer waiting.
    EXPECT_FALSE(s.active);
    EXPECT_FALSE(s.buyerWaiting);

    // Emptied so the free-slot calls counted below are the crash's alone.
    Clear();
    s.Crash(true);
    Step(s, 4001);
    // A finished crash marks the stall for removal and hands slot 0 back to the level.
    EXPECT_TRUE(s.removeMe);
    EXPECT_EQ(level_->CallsOf("free-slot"), Strings{"free-slot 0"});
}

// The break timer is the description's break time plus a drawn number of whole seconds; a covering
// protective bonus stall replaces it with kNever.
TEST_F(GameObjectTest, ActiveStallBreaksAfterItsTimerUnlessProtected)
{
    trade_.time.breakTime = 5000;
    trade_.time.breakRand = 4000;
    level_->randomDraws = {6};
    TradeStall& s = Working<TradeStall>(trade_);
    // breakRand 4000 gives 4 whole seconds to draw from; draw 6 gives 6 % 4 = 2, so 2 * 1000 +
    // 5000 = 7000.
    EXPECT_EQ(s.GetTimerTarget(), (6 % 4) * 1000 + 5000);
    // At 7000 the stall still works; the next single step passes the timer.
    Step(s, 7000);
    EXPECT_EQ(s.state, kStateWorking);
    Step(s, 1);
    EXPECT_EQ(reports_, Strings{"7:1>4"});
    EXPECT_EQ(s.state, kStateBroken);
    EXPECT_EQ(Sounds(), Strings{Short("go_break")});
    EXPECT_TRUE(s.infoChanged);

    // A protecting bonus stall covering the stall: the timer never ends.
    FakeStall& guard = level_->AddStall(90, kStallBonus, 0, 0);
    // Local description: guard points at it, so it is valid only within this test.
    SBonusStallDesc protect;
    protect.bonusType = 3;
    protect.bonus = {1};
    guard.description = &protect;
    // The guard's area holds the stall's point 400, 300.
    guard.area = {{400, 300}};
    // Re-entering work computes the timer again, now with the guard in place.
    s.Work(true);
    EXPECT_EQ(s.GetTimerTarget(), GameObject::kNever);
    // 100,000,000 steps would pass any drawn break time.
    Step(s, 100000000);
    EXPECT_EQ(s.state, kStateWorking);
}

// A breakRand under 1000 holds no whole second, and 1000 holds exactly one, where any draw mod 1
// is 0.
TEST_F(GameObjectTest, BreakRangesBelowASecondHaveNoRandomPart)
{
    for (int32_t range : {0, 1, 999, 1000})
    {
        SCOPED_TRACE(range);
        // With draw 7: 999 / 1000 is 0 seconds; 1000 / 1000 is 1 and 7 % 1 = 0; so no range adds
        // time.
        trade_.time.breakRand = range;
        level_->randomDraws = {7};
        TradeStall& s = Working<TradeStall>(trade_);
        // The expected 100000 is therefore the fixture's break time alone.
        EXPECT_EQ(s.GetTimerTarget(), 100000) << "rand mod 1 or no random part at all";
    }
}

// Breaking with a twentieth of the level's time left plays no sound.
TEST_F(GameObjectTest, NoBreakSoundInTheLevelsLastMoments)
{
    TradeStall& s = Working<TradeStall>(trade_);
    level_->timeLeftFraction = 0.05f;
    s.Break(true, false);
    EXPECT_TRUE(Sounds().empty());
}

// Follows a locked stall from its first sleep through one offer and back to sleep.
TEST_F(GameObjectTest, LockedStallSleepsThenOffersItself)
{
    TradeStall& s = Working<TradeStall>(trade_);
    // Locking switches the lock picture; the expectation below fixes it as not gold afterwards.
    s.SetActive(false, true);
    EXPECT_FALSE(s.IsLockGold()) << "a lock switch flips the picture";
    // First sleep 0: the offer starts on the first step after entering.
    trade_.time.offer = 3000;
    trade_.time.offerRand = 2500;
    level_->randomDraws = {1};
    // Work on a locked stall starts a sleep; the first one here lasts 0 and counts as round 1.
    s.Work(true);
    EXPECT_EQ(s.GetTimerTarget(), 0);
    EXPECT_EQ(s.GetSleepRounds(), 1);
    EXPECT_FALSE(s.offerOn);
    // The first step passes the 0 target and starts the offer, its sound and the lock's fade to
    // gold.
    Step(s, 1);
    EXPECT_TRUE(s.offerOn);
    EXPECT_EQ(s.GetTimerTarget(), 1 * 1000 + 0) << "offerTime is copied at creation";
    EXPECT_EQ(Sounds(), Strings{Short("go_buy_start")});
    EXPECT_TRUE(s.IsLockFading());
    EXPECT_TRUE(s.IsLockGold());
    // 200 steps end the fade while the offer goes on.
    Step(s, 200);
    EXPECT_FALSE(s.IsLockFading());

    // The offer ends: locked again, sleeping rand mod (sleepRand / 1000) s.
    Step(s, 1000);
    EXPECT_FALSE(s.offerOn);
    EXPECT_EQ(s.GetTimerTarget(), (1 % 5) * 1000);
    EXPECT_FALSE(s.active);
}

// With a sleep time set, the first sleep is 4000 + 20000 % 15000 = 4000 + 5000 = 9000.
TEST_F(GameObjectTest, FirstSleepWithASleepTimeAddsUpToFifteenSeconds)
{
    trade_.time.sleep = 4000;
    level_->randomDraws = {20000};
    // Made but never set working, unlike the other lock tests.
    TradeStall& s = Make<TradeStall>(trade_);
    s.SetActive(false, true);
    s.Work(true);
    EXPECT_EQ(s.GetTimerTarget(), 4000 + 20000 % 15000);
    // Later sleeps draw from the sleep range only.
    s.Work(true);
    // The second sleep draws from the range alone: 20000 % 5 = 0 whole seconds, a target of 0.
    EXPECT_EQ(s.GetTimerTarget(), (20000 % 5) * 1000);
    EXPECT_EQ(s.GetSleepRounds(), 2);
}

TEST_F(GameObjectTest, TheSelectedLockedStallKeepsItsOffer)
{
    // Set before Working makes the stall, so this offer time of 1000 is the one the stall copies;
    // a range of 0 adds nothing.
    trade_.time.offer = 1000;
    trade_.time.offerRand = 0;
    TradeStall& s = Working<TradeStall>(trade_);
    s.SetActive(false, true);
    s.Work(true);
    Step(s, 1);
    ASSERT_TRUE(s.offerOn);
    s.SetSelected(true);
    // Three steps of 1001 each pass the 1000 target three times over.
    for (int i = 0; i < 3; ++i) Step(s, 1001);
    EXPECT_TRUE(s.offerOn) << "kept past its time while selected";
    s.SetSelected(false);
    // Once deselected, one step of 1001 ends the offer.
    Step(s, 1001);
    EXPECT_FALSE(s.offerOn);
}

// Three upgrades take the level from 0 to 3; action 3 is allowed at 2 and refused at 3.
TEST_F(GameObjectTest, UpgradesStopAtTheHighestLevel)
{
    TradeStall& s = Working<TradeStall>(trade_);
    for (int i = 0; i < 2; ++i)
    {
        s.Upgrade(true);
        Step(s, 2001);
    }
    EXPECT_EQ(s.level, 2);
    EXPECT_TRUE(s.CanDoAction(3));
    s.Upgrade(true);
    Step(s, 2001);
    EXPECT_EQ(s.level, 3);
    EXPECT_FALSE(s.CanDoAction(3));
}

// A removal at level 0 does nothing; from level 2 it drops to 1 and reports a pair of transitions
// through -100.
TEST_F(GameObjectTest, TakingALevelAwayReportsThePseudoStates)
{
    TradeStall& s = Working<TradeStall>(trade_);
    s.RemoveUpgradeLevel();
    EXPECT_TRUE(reports_.empty()) << "level 0 has nothing to take";
    EXPECT_EQ(s.level, 0);
    s.AddUpgradeLevel();
    s.AddUpgradeLevel();
    s.SetSelected(true);
    s.RemoveUpgradeLevel();
    // The stall goes from 10 to -100 and back to 10, numbers outside the timed states of the table
    // test.
    EXPECT_EQ(reports_, (Strings{"7:10>-100", "7:-100>10"}));
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.GetStars().size(), 1u);
    EXPECT_TRUE(s.IsLevelDownRunning());
    // The stall was selected before the removal; the HUD records "tab 5 force".
    EXPECT_EQ(level_->CallsOf("tab"), Strings{"tab 5 force"});
}

// A build of length 0 keeps its state through Update with the bar full and ends on the first step.
TEST_F(GameObjectTest, ZeroDurationsShowAFullBarAndEndOnTheNextStep)
{
    trade_.time.build = 0;
    TradeStall& s = Make<TradeStall>(trade_);
    s.Build(true);
    s.Update();
    EXPECT_EQ(s.state, kStateBuilding);
    // Alpha 0 on the bar's front stands for a full bar, per the message.
    EXPECT_FLOAT_EQ(s.GetBarFront()->GetAlpha(), 0.0f) << "fraction 1";
    Step(s, 1);
    EXPECT_EQ(s.state, kStateWorking);
}

// Lists shorter than the stall's level read as 0 where they are used: build workers, goods limit
// and price; with no star places the star stands at the stall's point.
TEST_F(GameObjectTest, ShortListsReadZero)
{
    STradeStallDesc shortDesc = trade_;
    shortDesc.name = "short lists";
    shortDesc.workers.build = {};
    shortDesc.goodStore = {5};
    shortDesc.money.pay = {};
    TradeStall& s = Make<TradeStall>(shortDesc);
    s.Build(true);
    EXPECT_EQ(level_->effects.back()->workers, 0);
    s.AddUpgradeLevel();
    // goodStore holds one entry; after AddUpgradeLevel the stall is at level 1, past it, so the
    // limit reads 0.
    EXPECT_EQ(s.GetGoodsLimit(), 0);
    s.UpdatePrice(false);
    EXPECT_EQ(s.price, 0);
    // With no star places the new star stands at the stall's own point 400, 300.
    level_->common.starPlaces.clear();
    s.AddUpgradeLevel();
    EXPECT_FLOAT_EQ(s.GetStars().back()->GetPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(s.GetStars().back()->GetPosition().y, 300.0f);
}

// Three stalls of one description with an empty Worker.build give one log line, not three.
TEST_F(GameObjectTest, AShortListIsLoggedOncePerDescription)
{
    // The temporary tree captures the log that tree.Log() returns.
    filetest::TempTree tree;
    // Forgets which descriptions were already logged, so a line from an earlier test cannot hide
    // this one.
    ResetStallLogs();
    STradeStallDesc shortDesc = trade_;
    shortDesc.name = "short workers";
    shortDesc.workers.build = {};
    for (int i = 0; i < 3; ++i) Make<TradeStall>(shortDesc).Build(true);
    const std::string log = tree.Log();
    // Counts every occurrence, searching on from one past each find.
    size_t count = 0;
    for (size_t at = log.find("no Worker.build value"); at != std::string::npos;
         at = log.find("no Worker.build value", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
}

// Prices and offers are drawn in tenths of the base, from half to one and a
// half times it, in steps that suit the base: hundreds from 1,000, tens
// below (a Ring Toss's sale value of 50 was rounded to hundreds, so its low
// draws offered 0 and no buyer ever came), ones for the smallest bases.
TEST_F(GameObjectTest, PricesAreDrawnFromHalfToOneAndAHalfTimesTheBaseNeverZero)
{
    // One stall serves every base; only its price functions are called.
    TradeStall& s = Make<TradeStall>(trade_);
    // A base and the set of every value its draws give; a base of 1 gives only 1, and 0 or a
    // negative base gives only 0.
    struct Case
    {
        int32_t base;
        std::set<int32_t> drawn;
    } const cases[] = {
        {1000, {500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500}},
        {1500, {800, 900, 1000, 1200, 1300, 1500, 1600, 1800, 1900, 2100, 2200}},
        {150, {80, 90, 100, 120, 130, 150, 160, 180, 190, 210, 220}},
        {50, {30, 40, 50, 60, 70}},
        {20, {10, 20, 30}},
        {5, {3, 4, 5, 6, 7}},
        {1, {1}},
        {0, {0}},
        {-40, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.base);
        std::set<int32_t> drawn;
        // Draws run to twice kPriceDraws, so draws past the count must also land in the set.
        for (int32_t draw = 0; draw < 2 * GameObject::kPriceDraws; ++draw)
        {
            level_->randomDraws = {draw};
            // Reset before each call so the price and the offer take the same draw.
            level_->nextDraw = 0;
            drawn.insert(s.RandomizePrice(c.base));
            level_->nextDraw = 0;
            // An offer for a draw equals the price PriceFromDraw gives for that draw and base.
            EXPECT_EQ(s.RandomizeOffer(c.base), s.PriceFromDraw(c.base, draw));
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

// Each row sets state, lock and level directly and lists which of actions 0 to 9 are allowed.
TEST_F(GameObjectTest, CanDoActionByStateAndLock)
{
    struct Case
    {
        int32_t state;
        bool active;
        int32_t level;
        std::vector<bool> allowed;  // actions 0 to 9
    };
    // Rows: working at level 0; level 3, where action 3 closes; state 4, broken, where 5 opens and
    // 3, 6 and 8 close; state 2, building, keeping 1, 2 and 4; and a locked stall, which allows
    // none.
    const std::vector<Case> cases = {
        {1, true, 0, {false, true, true, true, true, false, true, false, true, false}},
        {1, true, 3, {false, true, true, false, true, false, true, false, true, false}},
        {4, true, 0, {false, true, true, false, true, true, false, false, false, false}},
        {2, true, 0, {false, true, true, false, true, false, false, false, false, false}},
        {1, false, 0, {false, false, false, false, false, false, false, false, false, false}},
    };
    TradeStall& s = Make<TradeStall>(trade_);
    for (const Case& c : cases)
    {
        // Fields are set straight on one stall, with no entry calls and so no reports or timers.
        s.state = c.state;
        s.active = c.active;
        s.level = c.level;
        for (int32_t a = 0; a < 10; ++a)
            EXPECT_EQ(s.CanDoAction(a), c.allowed[static_cast<size_t>(a)])
                << "state " << c.state << " active " << c.active << " level " << c.level << " action " << a;
    }
}

// Each row changes one condition from a serving stall: kind against need, level, state, lock or
// outOfService.
TEST_F(GameObjectTest, ServiceableByKindNeedAndState)
{
    struct Case
    {
        const char* name;
        // 1 makes a trade stall and any other value an attraction.
        int32_t kind;
        int32_t need;
        int32_t level;
        int32_t state;
        bool active;
        // Nonzero only in the "under attack" row, which is refused.
        int32_t outOfService;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"trade, any need", 1, 1, 0, 1, true, 0, true},
        {"trade, goods", 1, 0, 0, 1, true, 0, true},
        {"attraction, goods", 0, 0, 0, 1, true, 0, false},
        {"attraction, fun", 0, 1, 0, 1, true, 0, true},
        {"level needed, level 0", 0, 2, 0, 1, true, 0, false},
        {"level needed, level 1", 0, 2, 1, 1, true, 0, true},
        {"broken", 0, 1, 0, 4, true, 0, false},
        {"locked", 0, 1, 0, 1, false, 0, false},
        {"under attack", 1, 1, 0, 1, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stall per row, so no row's settings reach the next.
        GameObject& s = c.kind == 1 ? static_cast<GameObject&>(Make<TradeStall>(trade_))
                                    : static_cast<GameObject&>(Make<AttrStall>(attr_));
        s.level = c.level;
        s.state = c.state;
        s.active = c.active;
        s.outOfService = c.outOfService;
        EXPECT_EQ(s.IsServiceable(c.need), c.expected);
    }
}

// Every cost kind, type and level is asked of an attraction, a trade and a bonus stall, which must
// all give the same numbers.
TEST_F(GameObjectTest, CostTablesOfTheThreeKinds)
{
    struct Case
    {
        int32_t costKind;
        int32_t type;
        int32_t atLevel;
        int32_t expected;
    };
    // Cost kind 5 and type 3 read 0; with atLevel -1 the current level 2 is used, so kind 0 type 0
    // gives 300 where level 1 gave 200, and kind 4 type 0 gives 3000 where level 3 gave 4000.
    const std::vector<Case> cases = {
        {0, 0, 1, 200}, {0, 1, 1, 2}, {0, 2, 1, 50},    {1, 0, 2, 13},  {1, 1, 2, 3}, {1, 2, 2, 6},
        {2, 0, 1, 0},   {2, 1, 1, 3}, {2, 2, 1, 9},     {3, 0, 0, 1500}, {3, 1, 0, 0}, {3, 2, 0, 0},
        {4, 0, 3, 4000}, {4, 1, 3, 0}, {4, 2, 3, 0},    {5, 0, 0, 0},   {0, 3, 0, 0},
        // -1: the current level (2).
        {0, 0, -1, 300}, {4, 0, -1, 3000},
    };
    std::vector<GameObject*> kinds = {&Make<AttrStall>(attr_), &Make<TradeStall>(trade_),
                                      &Make<BonusStall>(bonus_)};
    for (GameObject* s : kinds)
    {
        // Level 2 is what atLevel -1 resolves to.
        s->level = 2;
        for (const Case& c : cases)
            EXPECT_EQ(s->GetCost(c.costKind, c.type, c.atLevel), c.expected)
                << "kind " << s->kind << " cost " << c.costKind << " type " << c.type << " level " << c.atLevel;
    }
}

// Service places come from the paths of the stall's side and set, moved by its place offset;
// customers take and free them by index.
TEST_F(GameObjectTest, ServicePlacesFollowTheSideAndTheAnchorCell)
{
    using C = SGameObjectCommon;
    // Two paths on the right house side, so two places; the left side has one.
    level_->common.paths[C::kRightHouseIn] = {{{1, 0}, {2, 0}}, {{0, 1}}};
    level_->common.paths[C::kRightHouseOut] = {{{2, 0}, {1, 0}}, {{0, 1}}};
    level_->common.paths[C::kLeftHouseIn] = {{{-1, 0}}};
    level_->common.paths[C::kLeftHouseOut] = {{{-1, 0}}};
    level_->common.paths[C::kRightStallIn] = {{{5, 5}}};
    // The stall set's way out has no paths.
    level_->common.paths[C::kRightStallOut] = {};
    trade_.rightSide = true;
    TradeStall& s = Make<TradeStall>(trade_);
    s.placeOffsetX = 10;
    s.placeOffsetY = 20;
    // Rebuilt so the offset 10, 20 applies: in path {1,0},{2,0} becomes {11,20},{12,20} and place
    // 1's out path {0,1} becomes {10,21}.
    s.BuildServicePlaces();
    ASSERT_EQ(s.GetPlaces().size(), 2u);
    EXPECT_EQ(s.GetPlacePathIn(0), (std::vector<TPoint>{{11, 20}, {12, 20}}));
    EXPECT_EQ(s.GetPlacePathOut(1), (std::vector<TPoint>{{10, 21}}));
    // There is no place 2, so its path is empty.
    EXPECT_TRUE(s.GetPlacePathIn(2).empty());

    // FindFreePlace gives the lowest free index, or -1 when every place is taken.
    s.OccupyPlace(31, 0);
    EXPECT_EQ(s.FindFreePlace(), 1);
    s.OccupyPlace(32, 1);
    EXPECT_EQ(s.FindFreePlace(), -1);
    // Place 1 is free again after this call.
    s.FreePlace(99, 1);
    EXPECT_EQ(s.FindFreePlace(), 1);
    // Only customer 31 is removed, as place 1 was already freed; every place is then free.
    s.ReleaseAllPlaces();
    EXPECT_EQ(level_->CallsOf("remove-customer"), Strings{"remove-customer 31"});
    EXPECT_EQ(s.FindFreePlace(), 0);

    // A trade type other than 0 takes the second set, whose way out is
    // missing: the place has an empty way out.
    STradeStallDesc second = trade_;
    // With tradeType 1 the right-side stall takes the stall paths: in {5,5}, with no offset, and
    // an empty way out.
    second.tradeType = 1;
    TradeStall& t = Make<TradeStall>(second);
    ASSERT_EQ(t.GetPlaces().size(), 1u);
    EXPECT_EQ(t.GetPlacePathIn(0), (std::vector<TPoint>{{5, 5}}));
    EXPECT_TRUE(t.GetPlacePathOut(0).empty());

    STradeStallDesc left = trade_;
    // The left house side has one path and so one place.
    left.rightSide = false;
    TradeStall& l = Make<TradeStall>(left);
    EXPECT_EQ(l.GetPlaces().size(), 1u);
}

// IsKind and IsKindLevel match kind, id and level on a working active stall, and answer false once
// it is broken.
TEST_F(GameObjectTest, KindQuestionsAskForAWorkingActiveStall)
{
    TradeStall& s = Working<TradeStall>(trade_);
    EXPECT_TRUE(s.IsKind(kStallTrade, 0));
    EXPECT_FALSE(s.IsKind(kStallTrade, 1));
    EXPECT_FALSE(s.IsKind(kStallAttraction, 0));
    // Level 1 is asked while the stall is still at 0.
    EXPECT_FALSE(s.IsKindLevel(kStallTrade, 0, 1));
    s.AddUpgradeLevel();
    EXPECT_TRUE(s.IsKindLevel(kStallTrade, 0, 1));
    // SetTimerNever puts the timer target at kNever directly.
    s.SetTimerNever();
    EXPECT_EQ(s.GetTimerTarget(), GameObject::kNever);
    s.Break(true, false);
    EXPECT_FALSE(s.IsKind(kStallTrade, 0));
    EXPECT_FALSE(s.IsWorking());
}

// Reset gives courier and slot index -1 and sets the stall working, active and on the right side.
TEST_F(GameObjectTest, TheCourierIsKeptByIdAndResetClearsIt)
{
    TradeStall& s = Make<TradeStall>(trade_);
    // A courier id set before Reset, so its clearing can be seen.
    s.courierId = 12;
    s.Reset();
    EXPECT_EQ(s.courierId, -1);
    EXPECT_EQ(s.slotIndex, -1);
    EXPECT_EQ(s.state, kStateWorking);
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.rightSide);
}

}  // namespace
