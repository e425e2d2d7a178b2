// The level's tasks on the HUD: grouping and ordering by key (and keys that
// say nothing), kind-6 conditions, what each kind counts, done and undone
// with one sound a frame, the next task and the level won once, a level
// without tasks, the task window's lines, stars and the intro card's rows,
// a resumed level's tasks as they stand, the task hint with its patterns,
// the kill tally and the drafts paid.
#include <gtest/gtest.h>

#include <string>

#include "game/app/MySprite.h"
#include "game/hud/support/HudTaskScene.h"
#include "game/level/Economic.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"
#include "graphics/TextGraphic.h"

namespace
{

const char* const kTaskComplete = "game_logic_audio:audio/sound/game_logic/task_complete";

bool Same(const TFloatVector4& a, const TFloatVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::string Shown(const HudText& t)
{
    return t.graphic ? t.graphic->GetText().CStr() : "<none>";
}

class HudTasksTest : public HudFixture
{
protected:
    HudTasksTest()
    {
        hudtasks::PutPictures(*this);
        PutLayout(hudtasks::Layout());
        PutStrings(hudtasks::Strings());
        loaded_ = LoadPictures();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    // A description of the kind named so; its index in its list.
    int32_t AddDesc(int32_t kind, const char* name, bool draft = false)
    {
        std::unique_ptr<SStallDesc> d;
        if (kind == kStallAttraction) d = std::make_unique<SAttrStallDesc>();
        if (kind == kStallTrade) d = std::make_unique<STradeStallDesc>();
        if (kind == kStallBonus) d = std::make_unique<SBonusStallDesc>();
        d->name = name;
        d->draft = draft;
        d->id = static_cast<int32_t>(level_->GetDescriptions(kind).size());
        level_->AddDescription(std::move(d));
        return static_cast<int32_t>(level_->GetDescriptions(kind).size()) - 1;
    }
    FakeStall& AddStall(int32_t id, int32_t kind, int32_t desc, int32_t state, int32_t upgrade = 0)
    {
        auto s = std::make_unique<FakeStall>(id, kind);
        FakeStall& ref = *s;
        s->descriptionId = desc;
        s->state = state;
        s->level = upgrade;
        level_->AddGameObject(std::move(s), -1, false);
        return ref;
    }
    void Frame()
    {
        Advance(16);
        level_->Update();
    }
    const HUD::STaskCondition& Cond(size_t group, size_t i) const
    {
        return hud_->GetTaskGroups()[group].conditions[i];
    }
    std::string LineText(size_t line, size_t text) const { return Shown(*hud_->GetTaskLines()[line].texts[text]); }

    bool loaded_ = false;
};

TEST_F(HudTasksTest, GroupsFollowTheTaskNumberAndConditionsTheirIndex)
{
    HUD& hud = Start(1);
    hud.AddTaskCondition(0, 100, "2-1", -1, -1, -1);
    hud.AddTaskCondition(1, 200, "1-2", -1, -1, -1);
    hud.AddTaskCondition(2, 3000, "1-1", -1, -1, -1);
    hud.SortTasks();
    ASSERT_EQ(hud.GetTaskCount(), 2);
    EXPECT_EQ(hud.GetTaskGroups()[0].number, 1);
    EXPECT_EQ(Cond(0, 0).kind, 2);
    EXPECT_EQ(Cond(0, 1).kind, 1);
    EXPECT_EQ(hud.GetTaskGroups()[1].number, 2);
    EXPECT_EQ(hud.GetShownTaskGroup(), 0);
    // The window shows task 1: label, target (thousands for kinds 0 to 2).
    ASSERT_EQ(hud.GetTaskLines().size(), 2u);
    EXPECT_EQ(LineText(0, 0), "t2");
    EXPECT_EQ(LineText(0, 3), "3,000");
    EXPECT_EQ(LineText(1, 0), "t1");
    EXPECT_EQ(LineText(1, 3), "200");
    EXPECT_TRUE(hud.IsTaskListOpen());

    // Keys that are short or not digits read task 0, condition 0: that task
    // comes first, its conditions in the order they came.
    HUD& other = Start(1);
    other.AddTaskCondition(0, 1, "1-1", -1, -1, -1);
    for (const char* key : {"", "7", "x-1", "1-x", "12"}) other.AddTaskCondition(3, 1, key, -1, -1, -1);
    other.AddTaskCondition(4, 1, "0-0", -1, -1, -1);
    other.SortTasks();
    ASSERT_EQ(other.GetTaskCount(), 2);
    EXPECT_EQ(other.GetTaskGroups()[0].number, 0);
    ASSERT_EQ(other.GetTaskGroups()[0].conditions.size(), 6u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Cond(0, i).kind, 3) << i;
    EXPECT_EQ(Cond(0, 5).kind, 4);
}

TEST_F(HudTasksTest, UpgradeConditionsTheirStarsAndTheIntroCardRows)
{
    HUD& hud = Start(1);
    const int32_t carousel = AddDesc(kStallAttraction, "Carousel");
    hud.AddTaskCondition(6, 3, "1-1", 0, carousel, -1);
    hud.AddTaskCondition(6, 3, "1-2", 0, carousel, 0);
    hud.AddTaskCondition(6, 1, "1-3", 0, carousel, 2);
    hud.AddTaskCondition(6, 1, "1-4", 0, carousel, 9);
    hud.AddTaskCondition(0, 5000, "1-5", -1, -1, -1);
    hud.SortTasks();
    EXPECT_EQ(Cond(0, 0).kind, 5) << "level -1: three working stalls of the description";
    EXPECT_EQ(Cond(0, 1).kind, 5);
    EXPECT_EQ(Cond(0, 2).kind, 6);
    EXPECT_EQ(Cond(0, 3).kind, 6);
    // Two stars, then three at most; each condition knows its first.
    ASSERT_EQ(hud.GetTaskStars().size(), 5u);
    EXPECT_EQ(Cond(0, 2).firstStar, 0);
    EXPECT_EQ(Cond(0, 3).firstStar, 2);
    EXPECT_EQ(Cond(0, 0).firstStar, -1);
    // Along the row under the label of line 3 (top 176, height 12; 16 wide).
    const TFloatPoint second = hud.GetTaskStars()[1]->GetPosition();
    EXPECT_FLOAT_EQ(second.x, 35.0f + 16.0f);
    EXPECT_FLOAT_EQ(second.y, 176.0f + 6.0f);
    // Four lines (the layout has four); the fifth condition still counts.
    EXPECT_EQ(hud.GetTaskLines().size(), 4u);
    EXPECT_EQ(LineText(0, 0), "Carousel");
    const auto rows = hud.GetTaskSummary();
    ASSERT_EQ(rows.size(), 4u) << "the intro card has four rows";
    EXPECT_EQ(std::string(rows[0].label.CStr()), "Carousel");
    EXPECT_EQ(std::string(rows[0].target.CStr()), "3");
    EXPECT_TRUE(rows[0].third.IsEmpty());
    EXPECT_EQ(rows[0].stars, 0);
    EXPECT_EQ(rows[2].stars, 2);
    EXPECT_EQ(rows[3].stars, 3);
}

TEST_F(HudTasksTest, WhatEachKindCounts)
{
    HUD& hud = Start(1);
    const int32_t carousel = AddDesc(kStallAttraction, "Carousel");
    const int32_t bakery = AddDesc(kStallTrade, "Bakery", true);
    AddStall(1, kStallAttraction, carousel, kStateWorking, 2);
    AddStall(2, kStallAttraction, carousel, kStateWorking, 0);
    AddStall(3, kStallAttraction, carousel, kStateBroken, 2);
    AddStall(4, kStallAttraction, carousel, kStateWorking, 2).active = false;
    Economic& eco = level_->GetEconomic();
    eco.SetMoney(1234);
    eco.SetWorkers(3, true);
    eco.AddWorkers(2, true);
    level_->SetGoodsSold(7);
    auto& records = const_cast<std::vector<SStallCounters>&>(level_->GetCounters(kStallTrade));
    records[static_cast<size_t>(bakery)][kCountRepaired] = 4;
    records[static_cast<size_t>(bakery)][kCountPurchased] = 5;
    records[static_cast<size_t>(bakery)][kCountSold] = 6;
    hud.AddMonsterKill(0);
    hud.AddMonsterKill(2);
    hud.AddMonsterKill(2);

    struct Case
    {
        int32_t kind, a, b, c, progress;
        const char* what;
    };
    const Case cases[] = {
        {0, -1, -1, -1, 1234, "money"},
        {2, -1, -1, -1, 7, "goods sold"},
        {3, -1, -1, -1, 2, "workers bought"},
        {4, -1, -1, -1, 0, "land bought"},
        {5, 0, carousel, -1, 2, "working stalls (not broken, not locked)"},
        {6, 0, carousel, 1, 1, "working stalls at level 1 or more"},
        {6, 0, carousel, 3, 0, "none at level 3"},
        {7, 1, bakery, -1, 4, "the repairs word"},
        {11, 1, bakery, -1, 5, "the purchases word"},
        {10, 1, bakery, -1, 6, "the sales word"},
        {8, 1, bakery, -1, 0, "still a draft"},
        {12, -1, -1, -1, 3, "the kill tally"},
        {13, -1, -1, -1, 0, "a kind the game lacks"},
        {5, 0, 9, -1, 0, "a description the level lacks"},
        {7, 5, 0, -1, 0, "a stall kind the level lacks"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        // One task each, far out of reach, so the first stays shown.
        hud.AddTaskCondition(c.kind, 1000000, ("1-" + std::to_string(i % 10)).c_str(), c.a, c.b, c.c);
    }
    hud.SortTasks();
    hud.Update();
    const auto& conds = hud.GetTaskGroups()[0].conditions;
    ASSERT_EQ(conds.size(), std::size(cases));
    // Sorting is stable: within an index they keep their order.
    for (const Case& c : cases)
    {
        const auto it = std::find_if(conds.begin(), conds.end(), [&](const HUD::STaskCondition& k) {
            return k.kind == c.kind && k.stallKind == c.a && k.description == c.b && k.level == c.c;
        });
        ASSERT_NE(it, conds.end()) << c.what;
        EXPECT_EQ(it->progress, c.progress) << c.what;
    }
    level_->GetDescriptions(kStallTrade)[static_cast<size_t>(bakery)]->draft = false;
    hud.Update();
    for (const auto& k : conds)
        if (k.kind == 8)
        {
            EXPECT_EQ(k.progress, 1) << "the draft is bought";
        }
    // A condition naming a description the level lacks has no name.
    HUD& other = Start(1);
    other.AddTaskCondition(5, 1, "1-1", 0, 9, -1);
    other.SortTasks();
    EXPECT_EQ(LineText(0, 0), "");
}

// Level 1 offers the Lemonade Stand, second in the game's offering order,
// alone: its conditions name it by that place (1) while the level's list
// holds it first. The task line and the intro card's row named nothing, and
// a bought plan of it never counted; they find it by its place in the order.
TEST_F(HudTasksTest, AConditionFindsItsDescriptionByItsPlaceInTheOfferingOrder)
{
    HUD& hud = Start(1);
    auto lemonade = std::make_unique<STradeStallDesc>();
    lemonade->name = "Lemonade Stand";
    lemonade->id = 1;
    level_->AddDescription(std::move(lemonade));
    ASSERT_EQ(level_->GetDescriptions(kStallTrade).size(), 1u);
    AddStall(4, kStallTrade, 1, kStateWorking);
    hud.AddTaskCondition(5, 2, "1-0", 1, 1, -1);
    hud.AddTaskCondition(8, 1, "1-1", 1, 1, -1);
    hud.AddTaskCondition(0, 1000000, "1-2", -1, -1, -1);
    hud.SortTasks();
    hud.Update();
    EXPECT_EQ(LineText(0, 0), "Lemonade Stand");
    const auto rows = hud.GetTaskSummary();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::string(rows[0].label.CStr()), "Lemonade Stand");
    EXPECT_EQ(Cond(0, 0).progress, 1) << "the stall at work";
    EXPECT_EQ(Cond(0, 1).progress, 1) << "its plan is the level's own";
}

TEST_F(HudTasksTest, DoneAndUndoneWithOneSoundAFrame)
{
    HUD& hud = Start(1);
    hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
    hud.AddTaskCondition(2, 5, "1-2", -1, -1, -1);
    hud.AddTaskCondition(4, 99, "1-3", -1, -1, -1);
    hud.SortTasks();
    Economic& eco = level_->GetEconomic();
    const TMySprite doneIcon("hud:images/game_logic/hud/ico/ico_task_1", true);
    const TMySprite undoneIcon("hud:images/game_logic/hud/ico/ico_task_0", true);
    auto lineDone = [&](size_t i) {
        const auto& line = hud.GetTaskLines()[i];
        const bool icon = line.icon->GetTexture() == doneIcon.GetTexture();
        const HudText& t = *line.texts[0];
        EXPECT_TRUE(Same(t.shownColour, icon ? t.color2 : t.color)) << "icon and colour agree";
        return icon;
    };
    Frame();
    EXPECT_FALSE(lineDone(0));
    EXPECT_EQ(hud.GetTaskLines()[0].icon->GetTexture(), undoneIcon.GetTexture());
    EXPECT_EQ(Sounds(kTaskComplete), 0u);
    eco.SetMoney(1000);
    Frame();
    EXPECT_TRUE(lineDone(0));
    EXPECT_EQ(hud.GetDoneConditionCount(), 1);
    EXPECT_EQ(Sounds(kTaskComplete), 1u);
    Frame();
    EXPECT_EQ(Sounds(kTaskComplete), 1u) << "staying met plays nothing";
    eco.SubMoney(1);
    Frame();
    EXPECT_FALSE(lineDone(0)) << "done is not for good";
    EXPECT_FALSE(Cond(0, 0).done);
    EXPECT_EQ(Sounds(kTaskComplete), 1u) << "falling back plays nothing";
    eco.AddMoney(1);
    level_->SetGoodsSold(5);
    Frame();
    EXPECT_TRUE(lineDone(0));
    EXPECT_TRUE(lineDone(1));
    EXPECT_EQ(Sounds(kTaskComplete), 2u) << "two met in one frame: one sound";
    EXPECT_EQ(hud.GetDoneConditionCount(), 2);
    EXPECT_EQ(LineText(0, 1), "1,000");
    EXPECT_EQ(LineText(1, 1), "5");
    EXPECT_EQ(hud.GetShownTaskGroup(), 0);
}

TEST_F(HudTasksTest, EachNewValueLaysItsRowOutAgain)
{
    // The label stays; the value starts at its right edge plus the spacing,
    // the separator 2 pixels nearer and the target 3 (measured edges).
    const auto left = [](const HudText& t) { return t.rect.left + t.bounds.left; };
    const auto right = [](const HudText& t) { return t.rect.left + t.bounds.right; };
    HUD& hud = Start(1);
    hud.AddTaskCondition(0, 90000, "1-1", -1, -1, -1);
    hud.AddTaskCondition(2, 5, "1-2", -1, -1, -1);
    hud.SortTasks();
    const auto& lines = hud.GetTaskLines();
    ASSERT_EQ(lines.size(), 2u);
    const int32_t labelLeft = lines[0].texts[0]->rect.left;
    for (const int32_t money : {7, 12345, 0})
    {
        level_->GetEconomic().SetMoney(money);
        Frame();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& t = lines[i].texts;
            EXPECT_EQ(left(*t[1]), right(*t[0]) + HUD::kTaskRowSpacing) << money << ", line " << i;
            EXPECT_EQ(left(*t[2]), right(*t[1]) + HUD::kTaskRowSpacing - 2) << money << ", line " << i;
            EXPECT_EQ(left(*t[3]), right(*t[2]) + HUD::kTaskRowSpacing - 3) << money << ", line " << i;
        }
        EXPECT_EQ(lines[0].texts[0]->rect.left, labelLeft);
    }
    EXPECT_EQ(LineText(0, 1), "0");
}

TEST_F(HudTasksTest, ARowWithoutAValueTextIsLeftAlone)
{
    // The first line's value has no text in this layout.
    std::string layout = hudtasks::Layout();
    const size_t at = layout.find("'%d' }");
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, 4, "''");
    PutLayout(layout);
    HUD& hud = Start(1);
    hud.AddTaskCondition(0, 90000, "1-1", -1, -1, -1);
    hud.SortTasks();
    const auto& t = hud.GetTaskLines()[0].texts;
    const TRect target = t[3]->rect;
    level_->GetEconomic().SetMoney(12345);
    Frame();
    EXPECT_EQ(LineText(0, 1), "");
    EXPECT_EQ(t[3]->rect.left, target.left) << "the row stays as the layout put it";
}

TEST_F(HudTasksTest, TheLastTaskWinsTheLevelOnce)
{
    HUD& hud = Start(1);
    int results = 0;
    level_->onResult = [&](const SCompleteLevel&) { ++results; };
    hud.AddTaskCondition(0, 100, "1-1", -1, -1, -1);
    hud.AddTaskCondition(2, 2, "2-1", -1, -1, -1);
    hud.AddTaskCondition(4, 0, "2-2", -1, -1, -1);
    hud.SortTasks();
    ASSERT_EQ(hud.GetTaskLines().size(), 1u);
    level_->GetEconomic().SetMoney(100);
    Frame();
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);
    EXPECT_EQ(hud.GetCompletedTaskCount(), 1);
    ASSERT_EQ(hud.GetTaskLines().size(), 2u) << "the next task's window";
    EXPECT_EQ(LineText(0, 0), "t2");
    EXPECT_FALSE(level_->IsWinSequenceRunning());
    level_->SetGoodsSold(2);
    Frame();
    EXPECT_TRUE(level_->IsWinSequenceRunning());
    EXPECT_EQ(hud.GetShownTaskGroup(), 1) << "the last task stays shown";
    EXPECT_EQ(hud.GetCompletedTaskCount(), hud.GetTaskCount());
    for (int i = 0; i < 500; ++i) Frame();
    EXPECT_FALSE(level_->IsWinSequenceRunning());
    EXPECT_EQ(results, 1);
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(results, 1) << "the level is won once";
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);
}

TEST_F(HudTasksTest, AResumedLevelsTasksAsTheyStand)
{
    // Task 1 met before the level was left; of task 2 the goods are sold,
    // the coins not yet earned; task 3 follows.
    HUD& hud = Start(1);
    int results = 0;
    level_->onResult = [&](const SCompleteLevel&) { ++results; };
    hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
    hud.AddTaskCondition(2, 50, "2-1", -1, -1, -1);
    hud.AddTaskCondition(0, 5000, "2-2", -1, -1, -1);
    hud.AddTaskCondition(2, 80, "3-1", -1, -1, -1);
    hud.SortTasks();
    EXPECT_STREQ(hud.GetIntroTextLabel().CStr(), "intro_text") << "a new level's first task";
    level_->GetEconomic().SetMoney(3000);
    level_->SetGoodsSold(60);
    sounds_.clear();
    hud.ResumeTasks(0);  // a save that did not keep its task
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);
    EXPECT_EQ(hud.GetCompletedTaskCount(), 1);
    EXPECT_EQ(Sounds(kTaskComplete), 0u) << "met before, heard before";
    // The window: the values as they stand, the goods done.
    ASSERT_EQ(hud.GetTaskLines().size(), 2u);
    EXPECT_EQ(LineText(0, 1), "60");
    EXPECT_EQ(LineText(1, 1), "3,000");
    EXPECT_TRUE(Cond(1, 0).done);
    EXPECT_FALSE(Cond(1, 1).done);
    EXPECT_EQ(hud.GetDoneConditionCount(), 1);
    // The card: task 2's rows, the goods marked done; a task follows.
    const auto rows = hud.GetTaskSummary();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].label.CStr(), "t2");
    EXPECT_STREQ(rows[0].third.CStr(), "Done!");
    EXPECT_TRUE(rows[1].third.IsEmpty());
    EXPECT_STREQ(hud.GetIntroTextLabel().CStr(), "intro_text_resumed");
    Frame();
    EXPECT_EQ(Sounds(kTaskComplete), 0u);
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);

    // Every task met when it was left: the last one is shown, and the
    // running level wins it, once.
    HUD& all = Start(1);
    all.AddTaskCondition(0, 100, "1-1", -1, -1, -1);
    all.AddTaskCondition(2, 2, "2-1", -1, -1, -1);
    all.SortTasks();
    level_->onResult = [&](const SCompleteLevel&) { ++results; };
    level_->GetEconomic().SetMoney(100);
    level_->SetGoodsSold(2);
    all.ResumeTasks(0);
    EXPECT_EQ(all.GetShownTaskGroup(), 1);
    EXPECT_FALSE(level_->IsWinSequenceRunning());
    EXPECT_STREQ(all.GetIntroTextLabel().CStr(), "intro_text_resumed_last");
    Frame();
    EXPECT_TRUE(level_->IsWinSequenceRunning());
    for (int i = 0; i < 500; ++i) Frame();
    EXPECT_EQ(results, 1);
}

// A level left at a later task goes on there even when the tasks before it
// no longer hold (coins spent; in play, a trade stall sold out): they were
// met. A task after it that holds now is passed over as before; a task the
// level does not have counts from the first.
TEST_F(HudTasksTest, AResumedLevelGoesOnAtTheTaskItWasLeftAt)
{
    struct Case
    {
        int32_t leftAt;
        int32_t goodsSold;
        int32_t shown;
        const char* intro;
        bool logged;
    } const cases[] = {
        {1, 10, 1, "intro_text_resumed", false},
        {2, 10, 2, "intro_text_resumed_last", false},
        {1, 60, 2, "intro_text_resumed_last", false},  // task 2 is met now
        {0, 10, 0, "intro_text_resumed", false},       // a save that did not keep its task
        {3, 10, 0, "intro_text_resumed", true},
        {-1, 10, 0, "intro_text_resumed", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.leftAt);
        SCOPED_TRACE(c.goodsSold);
        // 1: 1,000 coins; 2: 50 goods sold; 3: 80 goods sold. The coins are
        // spent down to 300.
        HUD& hud = Start(1);
        hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
        hud.AddTaskCondition(2, 50, "2-1", -1, -1, -1);
        hud.AddTaskCondition(2, 80, "3-1", -1, -1, -1);
        hud.SortTasks();
        level_->GetEconomic().SetMoney(300);
        level_->SetGoodsSold(c.goodsSold);
        sounds_.clear();
        const size_t logged = assets_.Log().size();
        hud.ResumeTasks(c.leftAt);
        EXPECT_EQ(hud.GetShownTaskGroup(), c.shown);
        EXPECT_EQ(hud.GetCompletedTaskCount(), c.shown);
        EXPECT_STREQ(hud.GetIntroTextLabel().CStr(), c.intro);
        EXPECT_EQ(assets_.Log().find("a saved level left at task", logged) != std::string::npos, c.logged);
        // The window and the card: the shown task's condition as it stands.
        const std::string target[] = {"1,000", "50", "80"};
        const std::string progress[] = {"300", std::to_string(c.goodsSold), std::to_string(c.goodsSold)};
        ASSERT_EQ(hud.GetTaskLines().size(), 1u);
        EXPECT_EQ(LineText(0, 3), target[c.shown]);
        EXPECT_EQ(LineText(0, 1), progress[c.shown]);
        const auto rows = hud.GetTaskSummary();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::string(rows[0].target.CStr()), target[c.shown]);
        EXPECT_TRUE(rows[0].third.IsEmpty());
        // In play: nothing heard, nothing passed, until the shown task is met.
        Frame();
        EXPECT_EQ(hud.GetShownTaskGroup(), c.shown);
        EXPECT_EQ(Sounds(kTaskComplete), 0u);
        if (c.shown == 0) level_->GetEconomic().SetMoney(1000);
        if (c.shown == 1) level_->SetGoodsSold(50);
        if (c.shown == 2) level_->SetGoodsSold(80);
        Frame();
        EXPECT_EQ(Sounds(kTaskComplete), 1u);
        if (c.shown < 2)
        {
            EXPECT_EQ(hud.GetShownTaskGroup(), c.shown + 1) << "the next task follows";
            EXPECT_EQ(hud.GetCompletedTaskCount(), c.shown + 1);
        }
        else
        {
            EXPECT_TRUE(level_->IsWinSequenceRunning()) << "the last task won";
        }
    }
}

TEST_F(HudTasksTest, ALevelWithoutTasksNeverFinishes)
{
    HUD& hud = Start(1);
    int results = 0;
    level_->onResult = [&](const SCompleteLevel&) { ++results; };
    hud.SortTasks();
    level_->GetEconomic().SetMoney(100000);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(results, 0);
    EXPECT_FALSE(level_->IsWinSequenceRunning());
    EXPECT_EQ(hud.GetTaskCount(), 0);
    EXPECT_EQ(hud.GetCompletedTaskCount(), 0);
    EXPECT_TRUE(hud.GetTaskSummary().empty());
    EXPECT_FALSE(hud.IsTaskListOpen());
    EXPECT_EQ(hud.GetTaskWindow(), nullptr);
    hud.UpdateInfoHover(110, 118);
    hud.Draw();
}

TEST_F(HudTasksTest, TheTaskHintNamesWhatIsLeft)
{
    HUD& hud = Start(1);
    const int32_t carousel = AddDesc(kStallAttraction, "Carousel");
    const int32_t bakery = AddDesc(kStallTrade, "Bakery", true);
    AddStall(1, kStallAttraction, carousel, kStateWorking, 2);
    hud.AddTaskCondition(6, 3, "1-1", 0, carousel, 2);
    hud.AddTaskCondition(0, 2000, "1-2", -1, -1, -1);
    hud.AddTaskCondition(8, 1, "1-3", 1, bakery, -1);
    hud.AddTaskCondition(12, 4, "1-4", -1, -1, -1);
    hud.SortTasks();
    level_->GetEconomic().SetMoney(500);
    Frame();
    HudTaskHint& hint = hud.GetTaskHint();
    auto hintText = [&] { return std::string(hint.text->GetText().CStr()); };
    // Over the label of line 1 (box 35..185 x 107..129).
    hud.UpdateInfoHover(40, 110);
    EXPECT_TRUE(hint.pending);
    EXPECT_EQ(hint.conditionId, 0);
    EXPECT_EQ(hintText(), "main6 3 Carousel 2 second rest 2") << "target, name, level, its name; what is left";
    Advance(200);
    hud.UpdateInfoHover(41, 111);
    Advance(100);
    hud.Update();
    EXPECT_TRUE(hint.shown) << "the same condition does not restart the delay";
    const HudText& label = *hud.GetTaskLines()[0].texts[0];
    const HudText& progress = *hud.GetTaskLines()[0].texts[1];
    EXPECT_TRUE(Same(label.shownColour, hint.selectColor));
    EXPECT_TRUE(Same(progress.shownColour, hint.selectColor2));
    hud.UpdateInfoHover(40, 140);
    EXPECT_EQ(hint.conditionId, 1);
    EXPECT_TRUE(Same(label.shownColour, label.color)) << "the line left goes back to its colour";
    EXPECT_EQ(hintText(), "main0 2,000 2,000 2,000 2,000 rest 1,500") << "money in thousands";
    hud.UpdateInfoHover(40, 166);
    EXPECT_EQ(hintText(), "main8 Bakery") << "a draft: its name, nothing left to count";
    hud.UpdateInfoHover(40, 192);
    EXPECT_EQ(hintText(), "main12 4   ") << "the name by the condition's index (4): none there, empty";
    hud.UpdateInfoHover(400, 300);
    EXPECT_FALSE(hint.shown || hint.pending);
    EXPECT_EQ(hint.conditionId, -1);
    // A condition met shows the complete text.
    level_->GetEconomic().SetMoney(2000);
    Frame();
    hud.UpdateInfoHover(40, 140);
    EXPECT_EQ(hintText(), "Done!");
}

TEST_F(HudTasksTest, HintPatternsWithStrayConversionsAreSafe)
{
    HUD& hud = Start(1);
    const int32_t carousel = AddDesc(kStallAttraction, "Carousel");
    hud.AddTaskCondition(6, 3, "1-1", 0, carousel, 5);
    hud.AddTaskCondition(3, 9, "1-2", -1, -1, -1);
    hud.AddTaskCondition(12, 9, "1-3", -1, -1, -1);
    hud.SortTasks();
    level_->GetEconomic().SetWorkers(0, true);
    level_->GetEconomic().AddWorkers(1, true);
    Frame();
    HudTaskHint& hint = hud.GetTaskHint();
    // Patterns from the layout may ask for anything.
    hint.patterns.assign(26, TString("%s%s%s%s%s%n%x %5d %% %d%d%d%d"));
    hint.patterns[3 * 2 + 1] = "%s%p%n";
    hint.patterns.resize(20);  // kind 12 has none
    struct Case
    {
        int32_t line;
        const char* text;
    };
    // A stall's name goes through the data formatter; a count is grouped into
    // every %d and %s, and nothing else of the pattern is read.
    for (const Case& c : {Case{0, "Carousel%n%x %5d % "}, Case{1, "99999%n%x %5d %% 9999 8%p%n"}, Case{2, ""}})
    {
        hud.UpdateInfoHover(40, 110 + 26 * c.line);
        EXPECT_EQ(std::string(hint.text->GetText().CStr()), c.text) << c.line;
    }
}

TEST_F(HudTasksTest, TheKillTallyAndTheDraftsPaid)
{
    HUD& hud = Start(1);
    hud.AddMonsterKill(0);
    hud.AddMonsterKill(2);
    hud.AddMonsterKill(2);
    hud.AddMonsterKill(3);
    hud.AddMonsterKill(-1);
    EXPECT_EQ(hud.GetMonsterKills(), (std::vector<int32_t>{1, 0, 2})) << "types beyond the list are not counted";
    hud.SetMonsterKills({5});
    EXPECT_EQ(hud.GetMonsterKills(), (std::vector<int32_t>{5, 0, 0}));
    hud.SetMonsterKills({1, 2, 3, 4});
    EXPECT_EQ(hud.GetMonsterKills(), (std::vector<int32_t>{1, 2, 3}));
    // A kill-12 condition sums them.
    hud.AddTaskCondition(12, 6, "1-1", -1, -1, -1);
    hud.AddTaskCondition(4, 99, "1-2", -1, -1, -1);
    hud.SortTasks();
    Frame();
    EXPECT_TRUE(Cond(0, 0).done);
    // Paying a draft is remembered for the saved level.
    AddDesc(kStallBonus, "Well", true);
    AddDesc(kStallBonus, "Tower", true);
    EXPECT_TRUE(hud.GetPayDrafts().empty());
    hud.Pay(HUD::kPurchaseDraft, 1, kStallBonus);
    ASSERT_EQ(hud.GetPayDrafts().size(), 1u);
    EXPECT_EQ(hud.GetPayDrafts()[0], (LevelSnapshot::PayDraft{kStallBonus, 1}));
    hud.SetPayDrafts({{0, 0}, {1, 1}});
    EXPECT_EQ(hud.GetPayDrafts().size(), 2u);
}

}  // namespace
