// Monsters: a walker's life to its portal, a flyer's aim and entry, the
// action table with its hints, spawns it cannot use, damage and death,
// shields, lightning during an attack, and the retreat.
#include "game/level/Monster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/MyAnimSprite.h"
#include "game/level/support/WalkerFixture.h"

namespace
{

// Builds the Lua text of the monster_0 script, with the move type, action id, shield type and
// speed put in as numbers; the times, sounds, images and bubble place are the same for every test,
// so a case changes only these four values.
std::string MonsterScript(int moveType, int actionId, int shieldType, int speed = 100)
{
    return "Main = { image_pattern = 'monster_0:images/game_logic/humans/monster_0/%s%d',\n"
           "  image_action = 'monster_0:images/game_logic/humans/monster_0/action_%s%d',\n"
           "  shield_image = 'monster_0:images/game_logic/humans/monster_0/shield_%s%d',\n"
           "  move_type = " + std::to_string(moveType) + ", speed = " + std::to_string(speed) +
           ", action_id = " + std::to_string(actionId) + ", shield_type = " + std::to_string(shieldType) +
           ", shield_time = 3000, shield_disp_place = 2, action_time = 500, post_action_time = 300,\n"
           "  sound_attack = 'a:attack', sound_kill = 'a:kill', sound_shot = 'a:shot' }\n"
           "BubbleInfo = { place_x = 4, place_y = -60, name = 'monster_name_0' }\n";
}

// Each test starts with one monster entry at the centre of cell (2, 2) and a walker script whose
// action is 1 and whose shield type is -1.
class MonsterTest : public WalkerFixture
{
protected:
    MonsterTest()
    {
        level_->monsterEntries = {Centre(2, 2)};
        UseScript(0, 1, -1);
    }
    // Rewrites the script asset in place; the tests call it before Spawn for the case to take
    // effect, and a later call replaces the earlier text.
    void UseScript(int moveType, int actionId, int shieldType, int speed = 100)
    {
        PutAsset("scripts/game_logic/monsters/monster_0.lua", MonsterScript(moveType, actionId, shieldType, speed));
    }
    // Places the stall at pixel (column x 20, row x 10) and gives it the same column and row as
    // its place offset, so Stall(4, 20, 30) stands at (400, 300).
    FakeStall& Stall(int32_t stallId, int column, int row, int32_t kind = kStallTrade)
    {
        FakeStall& s = level_->AddStall(stallId, kind, column * 20, row * 10);
        s.placeOffsetX = column;
        s.placeOffsetY = row;
        return s;
    }
    // Makes monster 0, gives it the health and damage, and spawns it at once; value is passed on
    // to Spawn, and the flyer and attack cases pass 500.
    std::unique_ptr<Monster> Spawn(float health = 10.0f, float damage = 4.0f, int32_t value = 0)
    {
        auto m = std::make_unique<Monster>(*level_, 0);
        m->SetSpawnParameters(0, 25, health, damage);
        m->Spawn(1, -1, -1, value);
        return m;
    }
    // Calls Update once a frame for at most the given number of frames, stopping early when until
    // returns true, and returns what Frames reports.
    int Run(Monster& m, int frames, const std::function<bool()>& until = nullptr)
    {
        return Frames(frames, [&] { m.Update(); }, until);
    }
};

// The whole life of a walker with action 1: hidden at the portal, then visible, then an attack
// that breaks the stall, then a walk back until done, with no kill and no mana counted.
TEST_F(MonsterTest, AWalkerAttacksGoesHomeAndLeavesWithoutMana)
{
    FakeStall& stall = Stall(4, 10, 8);
    auto m = Spawn();
    EXPECT_TRUE(m->IsHidden());
    EXPECT_TRUE(m->IsAtPortal());
    EXPECT_EQ(m->GetTargetStallId(), 4);
    EXPECT_STREQ(m->GetDisplayName().CStr(), "monster_name_0");
    EXPECT_EQ(m->GetBubblePlace(), TPoint(4, -60));
    // The monster stays hidden until the clock has reached at least 2000, and the portal sound
    // plays once as it appears.
    Run(*m, 200, [&] { return !m->IsHidden(); });
    EXPECT_GE(fake_clock::gNow, 2000u);
    EXPECT_EQ(level_->CallsOf("sound game_logic_audio:audio/sound/game_logic/monster/portal_open").size(), 1u);
    Run(*m, 2000, [&] { return m->IsInAction(); });
    // During the attack the stall is held out of service; the break then clears that hold, and
    // hint 5 is the one hint shown.
    EXPECT_EQ(stall.outOfService, 1);
    EXPECT_EQ(level_->CallsOf("sound a:attack").size(), 1u);
    Run(*m, 2000, [&] { return !stall.reports.empty(); });
    EXPECT_EQ(stall.state, kStateBroken);
    EXPECT_EQ(stall.outOfService, 0);
    EXPECT_EQ(level_->CallsOf("hint "), std::vector<std::string>{"hint 5"});
    Run(*m, 4000, [&] { return m->done; });
    EXPECT_TRUE(m->done);
    EXPECT_TRUE(level_->CallsOf("kill ").empty());
    EXPECT_TRUE(level_->CallsOf("mana ").empty());
}

// Each case is missing one thing a spawn needs, either a stall it can attack or an entry point,
// and Spawn ends the monster at once without any kill.
TEST_F(MonsterTest, NoServiceableStallOrNoEntryIsDoneAtOnce)
{
    struct Case
    {
        const char* name;
        bool serviceable;
        int entries;
    } cases[] = {{"no stall to attack", false, 1}, {"no entry", true, 0}};
    for (const Case& k : cases)
    {
        level_->stalls.clear();
        Stall(4, 10, 8).serviceable = k.serviceable;
        // Zero entries leaves monsterEntries empty; one entry puts back the single entry at (2,
        // 2).
        level_->monsterEntries.assign(static_cast<size_t>(k.entries), Centre(2, 2));
        auto m = Spawn();
        EXPECT_TRUE(m->done) << k.name;
        EXPECT_TRUE(m->IsHidden()) << k.name;
        EXPECT_TRUE(level_->CallsOf("kill ").empty());
    }
}

// Each row is an action id and a stall kind and level, followed by the expected hint, state,
// level, goods, destroyed flag and slot calls; for example, action 2 lowers a level 2 stall to 1
// with hint 4 but leaves a level 0 stall as it is, and action 3 breaks a level 0 stall with hint
// 5.
TEST_F(MonsterTest, ActionTableWithHints)
{
    struct Case
    {
        int32_t action;
        int32_t kind;
        int32_t level;
        const char* hint;
        int32_t state;
        int32_t levelAfter;
        int32_t goodsAfter;
        bool destroyed;
        std::vector<std::string> slotCalls;
    } cases[] = {
        {0, kStallTrade, 0, "hint 3", kStateWorking, 0, 0, false, {}},
        {0, kStallAttraction, 0, nullptr, kStateWorking, 0, 9, false, {}},
        {1, kStallTrade, 0, "hint 5", kStateBroken, 0, 9, false, {}},
        {2, kStallTrade, 2, "hint 4", kStateWorking, 1, 9, false, {}},
        {2, kStallTrade, 0, nullptr, kStateWorking, 0, 9, false, {}},
        {3, kStallTrade, 1, "hint 4", kStateWorking, 0, 9, false, {}},
        {3, kStallTrade, 0, "hint 5", kStateBroken, 0, 9, false, {}},
        // Gone, it has no Repair button to be sent to: its plot is free.
        {4, kStallTrade, 0, "hint 6", kStateWorking, 0, 9, true, {"free-slot 3"}},
        {5, kStallTrade, 0, nullptr, kStateWorking, 0, 9, true, {"free-slot 3", "reset-slot 3"}},
    };
    for (const Case& k : cases)
    {
        UseScript(0, k.action, -1);
        level_->stalls.clear();
        level_->calls.clear();
        FakeStall& s = Stall(4, 10, 8, k.kind);
        s.level = k.level;
        s.goods = 9;
        s.slotIndex = 3;
        // The stall starts out of service so each row can check that ApplyAction lifts the hold,
        // whatever the action did.
        s.outOfService = 1;
        auto m = Spawn();
        // Cleared after Spawn so that only the calls made by ApplyAction are counted.
        level_->calls.clear();
        m->ApplyAction(4);
        const std::string what = "action " + std::to_string(k.action) + " kind " + std::to_string(k.kind);
        EXPECT_EQ(s.outOfService, 0) << what;
        EXPECT_EQ(level_->CallsOf("hint "), k.hint ? std::vector<std::string>{k.hint} : std::vector<std::string>{})
            << what;
        EXPECT_EQ(s.state, k.state) << what;
        EXPECT_EQ(s.level, k.levelAfter) << what;
        EXPECT_EQ(s.goods, k.goodsAfter) << what;
        EXPECT_EQ(s.destroyed, k.destroyed) << what;
        std::vector<std::string> slotCalls = level_->CallsOf("free-slot ");
        // Reset calls are appended after free calls, so an expected list names free-slot first
        // whatever order the two were made in.
        for (const std::string& r : level_->CallsOf("reset-slot ")) slotCalls.push_back(r);
        EXPECT_EQ(slotCalls, k.slotCalls) << what;
    }
    // A stall gone by then is not touched.
    auto m = Spawn();
    level_->calls.clear();
    // No stall has id 77, so the action finds nothing and makes no call at all.
    m->ApplyAction(77);
    EXPECT_TRUE(level_->calls.empty());
}

// Uses action 4, whose effect shows as hint 6 and a free-slot call, so any action that wrongly
// lands on the removed stall would be seen.
TEST_F(MonsterTest, AStallRemovedDuringTheAttackIsLeftAlone)
{
    struct Case
    {
        const char* name;
        int moveType;
        bool forgotten;  // the level tells the monster before deleting the stall
        bool struck;     // lightning cuts the attack short afterwards
    } const cases[] = {
        {"walker, told", 0, true, false},
        {"walker, not told", 0, false, false},
        {"walker, struck after", 0, false, true},
        {"flyer, told", 1, true, false},
        {"flyer, not told", 1, false, true},
    };
    for (const Case& k : cases)
    {
        UseScript(k.moveType, 4, -1);
        level_->stalls.clear();
        // The draw is reset in every case so that each flyer picks the same side and the first
        // stall.
        level_->randomDraws = {0};
        level_->nextDraw = 0;
        Stall(4, 20, 30);
        auto m = Spawn(10.0f, 4.0f, 500);
        Run(*m, 2000, [&] { return m->IsInAction(); });
        ASSERT_TRUE(m->IsInAction()) << k.name;
        if (k.forgotten) m->ForgetTargetStall();
        // The stall goes after the optional ForgetTargetStall, so the not-told cases see it vanish
        // in the middle of the attack.
        level_->stalls.clear();
        level_->calls.clear();
        if (k.struck) m->Hit(true, false);
        Run(*m, 300);
        // Nothing was applied to a stall that is gone, and the monster goes on.
        EXPECT_TRUE(level_->CallsOf("hint ").empty()) << k.name;
        EXPECT_TRUE(level_->CallsOf("free-slot ").empty()) << k.name;
        // After 300 frames the monster is no longer running an attack on stall 4.
        EXPECT_FALSE(m->IsInAction() && m->IsActionRunning() && m->GetTargetStallId() == 4) << k.name;
        // Only walkers are followed to the end, where they leave without a kill.
        if (k.moveType == 0)
        {
            Run(*m, 6000, [&] { return m->done; });
            EXPECT_TRUE(m->done) << k.name;
            EXPECT_TRUE(level_->CallsOf("kill ").empty()) << k.name;
        }
    }
}

// With health 10 and damage 4, two clicks leave 6 and then 2, each with a shot sound and a lower
// click stage (1, then 0); the third goes below zero and kills it, with one kill, one mana and the
// kill sound.
TEST_F(MonsterTest, ClicksCostHealthAndTheThirdKills)
{
    Stall(4, 10, 8);
    auto m = Spawn(10.0f, 4.0f);
    Run(*m, 200, [&] { return !m->IsHidden(); });
    level_->calls.clear();
    m->Hit(false, false);
    m->Hit(false, false);
    EXPECT_EQ(level_->CallsOf("click "), (std::vector<std::string>{"click 0,0 1", "click 0,0 0"}));
    EXPECT_FALSE(m->IsDying());
    m->Hit(false, false);
    EXPECT_TRUE(m->IsDying());
    EXPECT_EQ(level_->CallsOf("kill "), std::vector<std::string>{"kill 0"});
    EXPECT_EQ(level_->CallsOf("mana ").size(), 1u);
    EXPECT_EQ(level_->CallsOf("sound a:kill").size(), 1u);
    EXPECT_EQ(level_->CallsOf("sound a:shot").size(), 2u);
    // A dying monster does not take a click.
    EXPECT_FALSE(m->OnClick(0, 0));
    Run(*m, 100, [&] { return m->done; });
    EXPECT_TRUE(m->done);
    // A second death counts nothing more.
    m->Die(false);
    EXPECT_EQ(level_->CallsOf("kill ").size(), 1u);
}

// The stage is checked only when the click leaves health above zero: {10, 0} gives stage 2 and
// {10, 4} gives 1; whatever the input, including zero or negative health, ClickStage stays in
// 0..2.
TEST_F(MonsterTest, ClickStageStaysWithinTheShippedParticles)
{
    struct Case
    {
        float health, damage;
        int32_t stage;
    } cases[] = {{10, 0, 2}, {0, 0, 0}, {-5, 1, 0}, {10, 4, 1}};
    for (const Case& k : cases)
    {
        level_->stalls.clear();
        Stall(4, 10, 8);
        auto m = Spawn(k.health, k.damage);
        level_->calls.clear();
        m->Hit(false, true);
        const std::vector<std::string> clicks = level_->CallsOf("click ");
        if (k.health - k.damage > 0)
        {
            ASSERT_EQ(clicks.size(), 1u);
            // The stage is the last character of the click call, read as a digit.
            EXPECT_EQ(clicks[0].back() - '0', k.stage) << k.health << " " << k.damage;
        }
        EXPECT_LE(m->ClickStage(), 2);
        EXPECT_GE(m->ClickStage(), 0);
    }
}

// Type -1 has no shield; types 0 to 2 switch to the shield images; type 3 keeps the plain images
// but halves the speed; every type still loses the 4 damage from the hit.
TEST_F(MonsterTest, ShieldsByType)
{
    struct Case
    {
        int32_t type;
        bool on;
        const char* pattern;
    } cases[] = {
        {-1, false, "monster_0:images/game_logic/humans/monster_0/%s%d"},
        {0, true, "monster_0:images/game_logic/humans/monster_0/shield_%s%d"},
        {1, true, "monster_0:images/game_logic/humans/monster_0/shield_%s%d"},
        {2, true, "monster_0:images/game_logic/humans/monster_0/shield_%s%d"},
        {3, true, "monster_0:images/game_logic/humans/monster_0/%s%d"},
    };
    for (const Case& k : cases)
    {
        UseScript(0, 1, k.type);
        level_->stalls.clear();
        Stall(4, 20, 30);
        auto m = Spawn(100.0f, 4.0f);
        Run(*m, 200, [&] { return !m->IsHidden(); });
        // A few frames after it appears, so the hit lands while it is out and moving.
        Run(*m, 10);
        const float health = m->GetHealth();
        m->Hit(false, false);
        EXPECT_EQ(m->IsShieldOn(), k.on) << k.type;
        EXPECT_STREQ(m->GetImagePattern().CStr(), k.pattern) << k.type;
        EXPECT_FLOAT_EQ(m->GetHealth(), health - 4.0f);
        if (k.type == 1 || k.type == 2)
        {
            EXPECT_FALSE(m->IsWalking()) << k.type;
        }
        if (k.type == 3)
        {
            EXPECT_EQ(m->GetSpeed(), 50);  // 100 - 0.5 x 100
            EXPECT_TRUE(m->IsAtPortal());
        }
        if (k.type >= 0 && k.type <= 2)
        {
            // For types 0 to 2 the shield is still on 100 frames later.
            Run(*m, 100);
            EXPECT_TRUE(m->IsShieldOn()) << k.type;
        }
        // It ends at the shield time.
        Run(*m, 400, [&] { return !m->IsShieldOn(); });
        EXPECT_FALSE(m->IsShieldOn()) << k.type;
        if (k.type == 3)
        {
            EXPECT_EQ(m->GetSpeed(), 100);
        }
        if (k.type >= 0 && k.type <= 2)
        {
            EXPECT_STREQ(m->GetImagePattern().CStr(), "monster_0:images/game_logic/humans/monster_0/%s%d");
        }
    }
}

// During an attack, a click on the monster alone does nothing, while lightning costs the 4 damage
// (10 to 6), ends the action, lifts the stall's hold and starts the retreat.
TEST_F(MonsterTest, AnAttackIsNotDamagedByClicksButLightningEndsIt)
{
    FakeStall& stall = Stall(4, 10, 8);
    auto m = Spawn(10.0f, 4.0f);
    Run(*m, 2000, [&] { return m->IsInAction(); });
    ASSERT_TRUE(m->IsInAction());
    // Without a click mask nothing hits it: the click is not its own, in
    // its attack as at any time (a click on it: MonsterClicks_test.cpp).
    EXPECT_FALSE(m->OnClick(100, 100));
    EXPECT_FLOAT_EQ(m->GetHealth(), 10.0f);
    EXPECT_EQ(stall.outOfService, 1);
    m->Hit(true, false);
    EXPECT_EQ(stall.outOfService, 0);
    EXPECT_FLOAT_EQ(m->GetHealth(), 6.0f);
    EXPECT_FALSE(m->IsActionRunning());
    EXPECT_TRUE(m->IsRetreating());
    // The stall was not harmed.
    Run(*m, 1);
    EXPECT_TRUE(stall.reports.empty());
}

// The stall at (40, 200) gives a long walk; after ten visited cells, lightning makes the fourth
// visited cell the end of the retreat path.
TEST_F(MonsterTest, LightningSendsAWalkerBackToItsFourthVisitedCell)
{
    Stall(4, 2, 20);
    auto m = Spawn(10.0f, 1.0f);
    Run(*m, 200, [&] { return !m->IsHidden(); });
    Run(*m, 2000, [&] { return m->GetVisited().size() >= 10; });
    ASSERT_EQ(m->GetVisited().size(), 10u);
    const TGridCell fourth = m->GetVisited()[3];
    m->Hit(true, false);
    EXPECT_TRUE(m->IsRetreating());
    ASSERT_FALSE(m->GetPath().empty());
    EXPECT_EQ(m->GetPath().back(), fourth);
    // When the retreat ends, the monster stands on that cell, its struck flag is cleared and it
    // still targets stall 4.
    Run(*m, 2000, [&] { return !m->IsRetreating(); });
    EXPECT_EQ(m->GetCell(), fourth);
    EXPECT_FALSE(m->struck);
    EXPECT_EQ(m->GetTargetStallId(), 4);
}

TEST_F(MonsterTest, AFlyerAimsAtAStallAndComesFromBeyondTheEdge)
{
    UseScript(1, 1, -1, 100);
    FakeStall& stall = Stall(4, 20, 30);  // at (400, 300)
    level_->randomDraws = {0};            // even: flies in from the right; the first stall
    auto m = Spawn(10.0f, 4.0f, 500);
    EXPECT_EQ(m->GetMoveType(), 1);
    Run(*m, 200, [&] { return !m->IsHidden(); });
    // Aim: s = 20 for a flight step of -20: (400 - 20 x 11 - 10, 300 + 20 - 135).
    const TPoint aim(170, 185);
    const TGridCell aimCell = WalkGrid::PixelToCell(aim.x, aim.y);
    // A flyer has no grid path, and its last visited cell is the aim cell.
    ASSERT_EQ(m->GetPath().size(), 0u);
    EXPECT_EQ(m->GetVisited().back(), aimCell);
    // From the aim, steps of (-20, -10) leave the screen after 9 steps.
    EXPECT_EQ(m->GetBaseSpeed(), 100 * 9);
    EXPECT_EQ(m->GetTargetStallId(), 4);
    Run(*m, 2000, [&] { return m->IsInAction(); });
    EXPECT_EQ(stall.outOfService, 1);
    // An action 1 flyer breaks the stall just as a walker does, and then lifts the hold.
    Run(*m, 400, [&] { return stall.state == kStateBroken; });
    EXPECT_EQ(stall.state, kStateBroken);
    EXPECT_EQ(stall.outOfService, 0);
}

// What a level left during an attack keeps: the stall the attack will break,
// from its start until it lands or is cut short.
TEST_F(MonsterTest, TheStallAnAttackWillBreakIsKnownUntilItLands)
{
    // GetStallBeingBroken names the stall only while a running attack will leave it broken:
    // kBreak, or kDowngradeOrBreak on a level 0 stall; a level 1 downgrade, a sell-off, a destroy
    // or a break cut short by lightning give -1.
    struct Case
    {
        const char* name;
        int moveType;
        int32_t action;
        int32_t stallLevel;
        bool cutShort;  // lightning ends the attack
        int32_t breaking;
    } const cases[] = {
        {"walker, break", 0, Monster::kBreak, 0, false, 4},
        {"walker, downgrade or break at level 0", 0, Monster::kDowngradeOrBreak, 0, false, 4},
        {"walker, downgrade or break at level 1", 0, Monster::kDowngradeOrBreak, 1, false, -1},
        {"walker, sell off", 0, Monster::kSellOff, 0, false, -1},
        {"walker, destroy", 0, Monster::kDestroy, 0, false, -1},
        {"walker, break cut short", 0, Monster::kBreak, 0, true, -1},
        {"flyer, break", 1, Monster::kBreak, 0, false, 4},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        UseScript(k.moveType, k.action, -1);
        level_->stalls.clear();
        level_->randomDraws = {0};
        level_->nextDraw = 0;
        FakeStall& stall = Stall(4, 20, 30);
        stall.level = k.stallLevel;
        auto m = Spawn(10.0f, 4.0f, 500);
        EXPECT_EQ(m->GetStallBeingBroken(), -1) << "not yet attacking";
        Run(*m, 2000, [&] { return m->IsInAction(); });
        ASSERT_TRUE(m->IsInAction());
        if (k.cutShort) m->Hit(true, false);
        EXPECT_EQ(m->GetStallBeingBroken(), k.breaking);
        // Waits until the hold is lifted and the action is over, after which no stall is named,
        // and the stall is broken only in the rows that named it.
        Run(*m, 2000, [&] { return stall.outOfService == 0 && !m->IsInAction(); });
        EXPECT_EQ(m->GetStallBeingBroken(), -1) << "landed";
        EXPECT_EQ(stall.state == kStateBroken, k.breaking != -1);
    }
}

}  // namespace
