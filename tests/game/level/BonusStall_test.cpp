// Bonus stalls: the area's rings on the slots around, the values written into
// the description on locking and activation, the badge's lucky amount,
// breaking while the economy finds the coverage need unmet and the repair in
// the frame it is met, wear only where something brings the stall back, and
// the lightning scan.
#include "game/level/BonusStall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "game/level/Economic.h"
#include "script/LuaTable.h"
#include "script/Script.h"
#include "game/level/support/StallFixture.h"
#include "graphics/TextGraphic.h"

namespace
{

using Strings = std::vector<std::string>;
using Points = std::vector<TPoint>;

class BonusStallTest : public StallFixture
{
protected:
    BonusStallTest()
    {
        bonus_.local = true;
        bonus_.bonus = {5, 6, 7, 8};
    }
    // The economy's coverage: one attraction of the fixture's description
    // (2 at level 0) counted as a source, or none.
    void Cover(bool on)
    {
        Economic& e = level_->GetEconomic();
        if (!on)
        {
            e.RemoveCoverageSource(kCoverer);
            return;
        }
        if (level_->FindStall(kCoverer) == nullptr) level_->AddStall(kCoverer, kStallAttraction).description = &attr_;
        e.AddCoverageSource(kCoverer);
    }
    static constexpr int32_t kCoverer = 99;
};

TEST_F(BonusStallTest, TheAreaTakesOnlyTheSlotsAroundRingByRing)
{
    // A stall at the map's edge: of ring 0 only two points have slots, of
    // ring 1 one.
    level_->AddSlot(500, 250);
    level_->AddSlot(300, 350);
    level_->AddSlot(400, 400);
    level_->AddSlot(700, 250);  // a ring-3 point
    BonusStall& s = Working<BonusStall>(bonus_, 400, 300);
    EXPECT_EQ(s.GetAreaPoints(), (Points{{500, 250}, {300, 350}}));
    ASSERT_EQ(s.GetAreaRects().size(), 2u);
    EXPECT_EQ(s.GetAreaRects()[0].left, 410);
    EXPECT_EQ(s.GetAreaRects()[0].bottom, 295);
    EXPECT_TRUE(s.IsInArea(300, 350));
    EXPECT_FALSE(s.IsInArea(400, 400));

    s.Upgrade(true);
    Step(s, 2001);
    EXPECT_EQ(s.GetAreaPoints(), (Points{{500, 250}, {300, 350}, {400, 400}}));
    s.AddUpgradeLevel();
    s.AddUpgradeLevel();
    s.RebuildArea();
    EXPECT_EQ(s.GetAreaPoints().size(), 4u);
    s.RemoveUpgradeLevel();
    EXPECT_EQ(s.GetAreaPoints().size(), 3u);

    s.SetActive(false, true);
    EXPECT_FALSE(s.IsInArea(300, 350)) << "a locked stall covers nothing";

    SBonusStallDesc plain = bonus_;
    plain.local = false;
    BonusStall& none = Working<BonusStall>(plain, 400, 300);
    EXPECT_TRUE(none.GetAreaPoints().empty()) << "no area without local";
    BonusStall& alone = Working<BonusStall>(bonus_, 2000, 2000);
    EXPECT_TRUE(alone.GetAreaPoints().empty());
}

TEST_F(BonusStallTest, LockingWritesZerosAndActivationTheValues)
{
    BonusStall& s = Working<BonusStall>(bonus_);
    s.SetActive(false, true);
    EXPECT_EQ(bonus_.bonus, (std::vector<int32_t>{0, 0, 0, 0}));
    s.SetActive(true, false);
    EXPECT_EQ(bonus_.bonus, (std::vector<int32_t>{5, 6, 7, 8}));
}

TEST_F(BonusStallTest, UnmetCoverageBreaksItAndItWorksAgainInTheFrameTheNeedIsMet)
{
    bonus_.lucky = {10, 20, 30, 40};
    BonusStall& s = Make<BonusStall>(bonus_);
    s.InitLucky();
    EXPECT_EQ(s.GetBonusValue(), 10);
    EXPECT_EQ(level_->GetEconomic().GetLuckyAmount(s.id), 10);
    level_->GetEconomic().SetCoverageNeed(s.id, 2);
    Clear();
    s.Work(true);
    EXPECT_EQ(reports_, (Strings{"7:0>1", "7:1>4"}));
    EXPECT_EQ(s.state, kStateBroken);
    EXPECT_EQ(level_->CallsOf("hint"), Strings{"hint 1"});
    Step(s, 16);
    EXPECT_EQ(s.state, kStateBroken);

    // The stall asks the economy, nothing copied in between.
    Clear();
    Cover(true);
    ASSERT_TRUE(level_->GetEconomic().IsNeedSatisfied(s.id));
    Step(s, 16);
    EXPECT_EQ(s.state, kStateWorking);
    EXPECT_EQ(reports_, Strings{"7:4>1"}) << "no repair state";
    EXPECT_TRUE(s.infoChanged);
    Step(s, 16);
    EXPECT_EQ(s.state, kStateWorking);

    // The coverage gone, the working stall breaks on its next frame.
    Clear();
    Cover(false);
    Step(s, 16);
    EXPECT_EQ(s.state, kStateBroken);
    EXPECT_EQ(reports_, Strings{"7:1>4"});

    // Its need gone (the stall crashed), nothing keeps it working.
    Cover(true);
    Step(s, 16);
    ASSERT_EQ(s.state, kStateWorking);
    level_->GetEconomic().RemoveCoverageNeed(s.id);
    Step(s, 16);
    EXPECT_EQ(s.state, kStateBroken);
}

TEST_F(BonusStallTest, AStallWithoutACoverageNeedDoesNotWearOut)
{
    // Nothing mends a charm without a lucky list (no repair by hand, no
    // coverage to bring it back): past its break time, built, upgraded or
    // unlocked again, it keeps working.
    BonusStall& s = Working<BonusStall>(bonus_);
    Step(s, 100001);
    EXPECT_EQ(s.state, kStateWorking);
    Step(s, 10000000);
    EXPECT_EQ(s.state, kStateWorking);
    s.Upgrade(true);
    Step(s, 2001);
    ASSERT_EQ(s.state, kStateWorking);
    Step(s, 100001);
    EXPECT_EQ(s.state, kStateWorking);
    s.SetActive(false, true);
    s.Purchase(true);
    Step(s, 501);
    ASSERT_TRUE(s.active);
    ASSERT_EQ(s.state, kStateWorking);
    Clear();
    Step(s, 100001);
    EXPECT_EQ(s.state, kStateWorking);
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(level_->CallsOf("hint").empty());
}

// The words about a broken charm, as the fake level keeps them.
std::vector<std::string> BonusStallWords(const std::vector<TDataArg>& words)
{
    std::vector<std::string> out;
    for (const TDataArg& w : words) out.push_back(w.isText ? w.text.CStr() : std::to_string(w.number));
    return out;
}

TEST_F(BonusStallTest, EveryShippedCharmBrokenByAMonsterComesBackOrSaysWhatItWaitsFor)
{
    // Each charm the game ships, broken as a monster breaks it: one that
    // needs no luck, or whose need the Rides meet, works again at once and
    // says nothing; one short of luck stays broken and its hint names it,
    // its need, the Rides' luck now and what all charms need.
    namespace fs = std::filesystem;
    int charms = 0;
    // The stalls keep their descriptions.
    std::list<SBonusStallDesc> descs;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVELLE_SOURCE_DIR) / "assets/scripts/game_logic/bonus"))
    {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TScript script;
        ASSERT_EQ(script.DoLuaString(TString(text.c_str())), 0) << entry.path();
        const auto main = script.GetGlobalTable("Main");
        ASSERT_TRUE(main) << entry.path();
        const std::string name = main->GetString("name").CStr();
        std::vector<int32_t> lucky;
        if (const auto table = script.GetGlobalTable("Lucky"))
            if (const auto build = table->GetTable("build"))
                for (int i = 1; i <= build->GetCount(); ++i) lucky.push_back(static_cast<int32_t>(build->GetNumberAt(i)));
        ++charms;
        for (bool enough : {false, true})
        {
            const std::string what = name + (enough ? ", luck enough" : ", luck short");
            SBonusStallDesc& desc = descs.emplace_back(bonus_);
            desc.name = name.c_str();
            desc.lucky = lucky;
            BonusStall& s = Make<BonusStall>(desc);
            Cover(true);  // the Rides give 2
            if (!lucky.empty())
            {
                level_->GetEconomic().SetCoverageNeed(s.id, 2);
                s.coverageNeed = 2;
            }
            s.Work(true);
            ASSERT_EQ(s.state, kStateWorking) << what;
            // Short: the Rides' luck falls below the need as the monster
            // strikes.
            const int32_t need = lucky.empty() ? 0 : (enough ? 2 : std::max(lucky[0], 3));
            if (!lucky.empty() && !enough)
            {
                level_->GetEconomic().SetCoverageNeed(s.id, need - 2);
                s.coverageNeed = need;
            }
            Clear();
            level_->hintWords.clear();
            s.Break(true, false);
            const bool back = lucky.empty() || enough;
            Step(s, 16);
            EXPECT_EQ(s.state, back ? kStateWorking : kStateBroken) << what;
            if (back)
            {
                EXPECT_TRUE(level_->CallsOf("hint").empty()) << what;
            }
            else
            {
                EXPECT_EQ(level_->CallsOf("hint"), Strings{"hint 1"}) << what;
                EXPECT_EQ(BonusStallWords(level_->hintWords),
                          (Strings{name, std::to_string(need), "2", std::to_string(need)}))
                    << what;
            }
            // The next charm meets a level with no need and one Ride.
            level_->GetEconomic().RemoveCoverageNeed(s.id);
            Cover(false);
        }
    }
    EXPECT_GE(charms, 7);
}

TEST_F(BonusStallTest, ACoverageStallStillWearsOutAndComesBackWhileCovered)
{
    bonus_.lucky = {10, 20, 30, 40};
    BonusStall& s = Make<BonusStall>(bonus_);
    level_->GetEconomic().SetCoverageNeed(s.id, 2);
    Cover(true);
    s.Work(true);
    Clear();
    Step(s, 100001);
    EXPECT_EQ(reports_, (Strings{"7:1>4", "7:4>1"}));
    EXPECT_EQ(s.state, kStateWorking);
}

TEST_F(BonusStallTest, TheBadgeShowsTheLuckyAmountOfTheLevelItWorksAt)
{
    // Built and upgraded while the level runs, not only set up at its start.
    bonus_.lucky = {10, 20, 30, 40};
    BonusStall& s = Make<BonusStall>(bonus_);
    level_->GetEconomic().SetCoverageNeed(s.id, 1);
    Cover(true);
    s.Build(true);
    Step(s, 1001);
    ASSERT_EQ(s.state, kStateWorking);
    Step(s, 16);
    EXPECT_EQ(s.GetBonusValue(), 10);
    ASSERT_NE(s.GetValueText(), nullptr);
    EXPECT_STREQ(s.GetValueText()->GetText().CStr(), "10");
    EXPECT_EQ(level_->GetEconomic().GetLuckyAmount(s.id), 10);

    s.Upgrade(true);
    Step(s, 2001);
    ASSERT_EQ(s.state, kStateWorking);
    Step(s, 16);
    EXPECT_EQ(s.GetBonusValue(), 20);
    EXPECT_STREQ(s.GetValueText()->GetText().CStr(), "20");
    EXPECT_EQ(level_->GetEconomic().GetLuckyAmount(s.id), 20);
}

TEST_F(BonusStallTest, ADestroyedStallStaysBrokenWhileItFades)
{
    bonus_.lucky = {10};
    BonusStall& s = Make<BonusStall>(bonus_);
    level_->GetEconomic().SetCoverageNeed(s.id, 2);
    Cover(true);
    s.Work(true);
    Clear();
    s.Destroy();
    EXPECT_EQ(s.state, kStateBroken);
    EXPECT_EQ(reports_, Strings{"7:1>4"});
}

TEST_F(BonusStallTest, RefundAndPrice)
{
    bonus_.good = {100, 300};
    BonusStall& s = Working<BonusStall>(bonus_);
    s.AddUpgradeLevel();
    s.UpdateRefund();
    EXPECT_EQ(s.refund, 150);
    s.UpdatePrice(false);
    EXPECT_EQ(s.price, 2500);
    bonus_.lucky = {1, 2};
    BonusStall& lucky = Working<BonusStall>(bonus_);
    lucky.UpdateRefund();
    EXPECT_EQ(lucky.refund, 0);
    EXPECT_FALSE(lucky.IsWorking()) << "bonus stalls serve nobody";
}

class LightningTest : public BonusStallTest
{
protected:
    LightningTest()
    {
        bonus_.bonusType = 10;
        level_->AddSlot(500, 250);
    }
    FakeWalker& AddMonster(int32_t id, float x, float y)
    {
        FakeWalker& m = level_->AddWalker(id, kWalkerMonster);
        m.position = {x, y};
        return m;
    }
    // A second passes on the level's main clock, then one frame.
    void Second(BonusStall& s) { Step(s, 1000); }
};

TEST_F(LightningTest, AMonsterInTheAreaIsStruckOnceUntilItLeaves)
{
    BonusStall& s = Working<BonusStall>(bonus_, 400, 300);
    FakeWalker& m = AddMonster(31, 500.0f, 250.0f);
    Step(s, 999);
    EXPECT_TRUE(level_->CallsOf("strike").empty()) << "a scan a second";
    Step(s, 1);
    EXPECT_EQ(level_->CallsOf("strike"), Strings{"strike 7 31"});
    EXPECT_TRUE(m.struck);
    Second(s);
    EXPECT_EQ(level_->CallsOf("strike").size(), 1u);
    m.position = {100.0f, 100.0f};
    Second(s);
    EXPECT_FALSE(m.struck);
    m.position = {589.0f, 294.0f};  // the rectangle's last pixel
    Second(s);
    EXPECT_EQ(level_->CallsOf("strike").size(), 2u);
    m.struck = false;
    m.position = {590.0f, 250.0f};  // right edge: outside
    Second(s);
    EXPECT_EQ(level_->CallsOf("strike").size(), 2u);
}

TEST_F(LightningTest, OneMonsterAScanAndShieldsAreLeftAlone)
{
    BonusStall& s = Working<BonusStall>(bonus_, 400, 300);
    FakeWalker& shielded = AddMonster(30, 500.0f, 250.0f);
    shielded.shieldOn = true;
    AddMonster(31, 500.0f, 250.0f);
    AddMonster(32, 510.0f, 260.0f);
    Second(s);
    EXPECT_EQ(level_->CallsOf("strike"), Strings{"strike 7 31"});
    Second(s);
    EXPECT_EQ(level_->CallsOf("strike"), (Strings{"strike 7 31", "strike 7 32"}));
    EXPECT_FALSE(shielded.struck);
}

TEST_F(LightningTest, OnlyAWorkingActiveStallStrikes)
{
    BonusStall& s = Working<BonusStall>(bonus_, 400, 300);
    AddMonster(31, 500.0f, 250.0f);
    // Broken and kept so: a charm with a luck need the Rides do not meet
    // (one that needs none works again at once).
    bonus_.lucky = {10, 20, 30, 40};
    s.Break(true, true);
    ASSERT_EQ(s.state, kStateBroken);
    Second(s);
    s.SetActive(false, true);
    s.Work(true);
    Second(s);
    EXPECT_TRUE(level_->CallsOf("strike").empty());
    bonus_.lucky.clear();
    BonusStall& empty = Working<BonusStall>(bonus_, 2000, 2000);
    Second(empty);
    EXPECT_TRUE(level_->CallsOf("strike").empty()) << "an area with no slot strikes nothing";
}

}  // namespace
