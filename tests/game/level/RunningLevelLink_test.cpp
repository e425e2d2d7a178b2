// TRunningLevelLink: the do-nothing answers while there is no level logic
// (before it is made and after the singletons end), the level logic made by
// the first ask for the main clock, and the calls reaching it.
#include "game/level/RunningLevelLink.h"

#include <gtest/gtest.h>

#include "game/app/Singleton.h"
#include "game/level/GameLogic.h"

namespace
{

TEST(RunningLevelLink, AnswersNothingWithoutALevelLogic)
{
    for (int round = 0; round < 2; ++round)
    {
        TRunningLevelLink link;
        EXPECT_EQ(TGameLogic::GetIfMade(), nullptr) << round;
        EXPECT_FALSE(link.IsRunning());
        link.ClearRunningFlags();
        link.Pause(true, false);
        link.RequestPause();
        link.SaveLevelState();
        EXPECT_EQ(TGameLogic::GetIfMade(), nullptr) << "only the main clock makes it";

        TClock* clock = link.GetMainClock();
        ASSERT_NE(clock, nullptr);
        TGameLogic* level = TGameLogic::GetIfMade();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(clock, &level->GetMainClock());
        EXPECT_EQ(link.GetMainClock(), clock) << "one level logic";

        level->BeginLevel(1, 0);
        EXPECT_TRUE(link.IsRunning());
        link.Pause(true, true);
        EXPECT_TRUE(level->GetMainClock().IsPaused());
        EXPECT_TRUE(level->IsPaused());
        link.Pause(false, true);
        EXPECT_FALSE(level->GetMainClock().IsPaused());
        int requests = 0;
        level->onPauseRequest = [&] { ++requests; };
        link.RequestPause();
        EXPECT_EQ(requests, 1);
        // The close request's store reaches the level: without a profile it
        // stores nothing and asks nothing more of it.
        link.SaveLevelState();
        EXPECT_TRUE(link.IsRunning());
        level->FinishLevel(true);
        link.ClearRunningFlags();
        EXPECT_FALSE(link.IsRunning());
        EXPECT_FALSE(level->IsWinSequenceRunning()) << "the win flag goes with the running flag";

        // The singletons end: the link answers as before it was made.
        DestroySingletons();
        EXPECT_EQ(TGameLogic::GetIfMade(), nullptr);
        EXPECT_FALSE(link.IsRunning());
        link.Pause(false, false);
    }
}

// A HUD with task rows and row thresholds that notes the intro's close.
class TaskHud : public TNoLevelHud
{
public:
    explicit TaskHud(int* introClosed) : introClosed_(introClosed) {}
    std::vector<TTaskRow> GetTaskSummary() const override
    {
        return {{"Earn 500", "coins", "", 2}, {"Build", "3 rides", "soon", 0}};
    }
    int32_t GetResultRowLow() const override { return 3; }
    int32_t GetResultRowHigh() const override { return 5; }
    TString GetIntroTextLabel() const override { return "intro_text_resumed"; }
    void OnIntroClosed() override { ++*introClosed_; }

private:
    int* introClosed_;
};

TEST(RunningLevelLink, AnswersTheDialogsThroughTheLevelAndItsHud)
{
    TRunningLevelLink link;
    EXPECT_EQ(link.GetLevelNumber(), 0);
    EXPECT_EQ(link.RequestStartLevel(4), -1);
    EXPECT_TRUE(link.GetIntroTasks().empty());
    EXPECT_EQ(link.GetIntroTextLabel(), TString("intro_text"));
    EXPECT_EQ(link.GetResultRowLevels().lucky, 0);
    link.ClearLevel();
    link.OnIntroClosed();
    EXPECT_EQ(TGameLogic::GetIfMade(), nullptr) << "none of them makes the level logic";

    int introClosed = 0;
    SetLevelHudMaker([&](TGameLogic&) { return std::make_unique<TaskHud>(&introClosed); });
    ASSERT_NE(link.GetMainClock(), nullptr);
    TGameLogic* level = TGameLogic::GetIfMade();
    level->BeginLevel(7, 0);
    EXPECT_EQ(link.GetLevelNumber(), 7);
    const std::vector<SIntroTask> tasks = link.GetIntroTasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].first, TString("Earn 500"));
    EXPECT_EQ(tasks[0].second, TString("coins"));
    EXPECT_EQ(tasks[0].stars, 2);
    EXPECT_EQ(tasks[1].third, TString("soon"));
    EXPECT_EQ(link.GetIntroTextLabel(), TString("intro_text_resumed"));
    EXPECT_EQ(link.GetResultRowLevels().lucky, 3);
    EXPECT_EQ(link.GetResultRowLevels().goods, 5);
    link.OnIntroClosed();
    EXPECT_EQ(introClosed, 1);
    std::vector<int32_t> asked;
    level->onStartLevel = [&](int32_t n)
    {
        asked.push_back(n);
        return n;
    };
    EXPECT_EQ(link.RequestStartLevel(8), 8);
    EXPECT_EQ(asked, (std::vector<int32_t>{8}));
    EXPECT_EQ(link.GetStoryTexts().start, level->GetStory().startText);
    link.ClearLevel();
    EXPECT_FALSE(link.IsRunning());
    SetLevelHudMaker(nullptr);
    DestroySingletons();
}

}  // namespace
