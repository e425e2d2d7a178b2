// The game's wiring: what WireGame hands the framework, and a whole-game
// run started with nothing of its own runs with the same objects.
#include <gtest/gtest.h>

#include "game/app/GameMain.h"
#include "game/app/RunningLevel.h"
#include "game/app/WindowTypes.h"
#include "game/hud/HelperLink.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/level/RunningLevelLink.h"
#include "game/run/support/GameRun.h"
#include "game/wiring/GameWiring.h"

using gametest::TGameRun;

TEST(GameWiring, HandsTheLevelLinkAndTheWindowRows)
{
    TGameSetup setup;
    WireGame(setup);
    EXPECT_NE(dynamic_cast<TRunningLevelLink*>(setup.level), nullptr);
    // The app's rows, then the level's screen and the editor's four.
    ASSERT_EQ(setup.windowTypes.size(), GetAppWindowTypes().size() + 5);
    const size_t first = GetAppWindowTypes().size();
    EXPECT_STREQ(setup.windowTypes[first].typeName, "GameLogicScreen");
    const char* const editor[] = {"EditorScreen", "EditorOptionsScreen", "EditorOptionsLEScreen",
                                  "EditorOptionsSScreen"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(setup.windowTypes[first + 1 + i].typeName, editor[i]);
        EXPECT_NE(setup.windowTypes[first + 1 + i].classId, nullptr);
    }
    EXPECT_NE(dynamic_cast<THelperLink*>(setup.helper), nullptr);
    EXPECT_EQ(&GetLevelHelper(), dynamic_cast<ILevelHelper*>(setup.helper)) << "the same link answers the level";

    // One link for every wiring: the program hands out the same object.
    TGameSetup again;
    WireGame(again);
    EXPECT_EQ(again.level, setup.level);
}

TEST(GameWiring, InstallsTheHudMaker)
{
    TGameLogic level(nullptr, 1);
    EXPECT_EQ(dynamic_cast<HUD*>(MakeLevelHud(level).get()), nullptr) << "the stand-in before the wiring";
    TGameSetup setup;
    WireGame(setup);
    EXPECT_NE(dynamic_cast<HUD*>(MakeLevelHud(level).get()), nullptr);
    level.BeginLevel(1, 0);
    EXPECT_NE(dynamic_cast<HUD*>(&level.GetHud()), nullptr);
    EXPECT_EQ(level.GetHud().GetCurrentTab(), 0) << "built: the mana shop is open";
    level.ClearLevel();
}

TEST(GameWiring, AnEmptySetupRunsWithTheLevelLink)
{
    TGameRun run;
    bool sawLink = false;
    run.Do("the level the game runs with",
           [&sawLink]
           {
               sawLink = dynamic_cast<TRunningLevelLink*>(&GetRunningLevel()) != nullptr;
               // Nothing has started a level: the link answers for none.
               EXPECT_FALSE(GetRunningLevel().IsRunning());
               TGameRun::TerminateFromOutside();
           });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_TRUE(sawLink);
}
