// The level's dialogs in a whole-game run on the shipped content: level 1
// opens under its intro card with its clock stopped (each of the card's
// texts drawn once into its texture, and again after a display change that
// took the pictures), Enter closes the card
// and the clock runs; Escape opens the in-game menu, which stops it, its
// options open over it with their card hiding the menu's whole, and its
// resume runs it again; a close request over the menu answered "No", and a
// lost and regained focus, leave the level paused under it; the HUD's help opens the help, whose close resumes the
// level; the menu's map button saves the level and shows the map; a won
// level shows its result, whose rows reveal their digits (a click completes
// them) with the result in the profile, and Enter leads on to level 2.
//
// With ORVELLE_RUN_SHOTS naming a folder, the run leaves pictures of the
// intro card, the in-game menu and the won result there (run it under an X
// server with ORVELLE_RUN_VIDEODRIVER=x11 to see it as a player does).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/AssetManager.h"
#include "core/FileNames.h"
#include "game/app/Player.h"
#include "game/app/screens/GameOverScreen.h"
#include "game/app/screens/IntroScreen.h"
#include "game/level/GameLogic.h"
#include "game/level/GameLogicScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "graphics/TextGraphic.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::Clock;
using gametest::Level;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TGameRun;

namespace
{

// Until the career map ships: a "map" modal whose play button starts the
// profile's level.
const char kMap[] =
    "MakeDialog{ name = 'map', Button{ name = 'play', x = 350, y = 280, w = 100, h = 40,"
    " command = function() SwapToModal('scripts/core/screen/game_logic.lua') end } }";

TIntroScreen* Intro()
{
    return static_cast<TIntroScreen*>(TGameRun::FindWindowOfClass(TIntroScreen::ClassId()));
}

// The texts the card shows, each drawn into its texture and holding that
// picture still; how many.
int TextsWithTheirPictures()
{
    const TIntroScreen* intro = Intro();
    if (intro == nullptr) return -1;
    int shown = 0;
    for (const TIntroScreen::SIntroText& text : intro->GetTexts())
    {
        if (text.hidden || text.graphic->GetText().IsEmpty()) continue;
        EXPECT_NE(text.texture, nullptr) << text.graphic->GetText().CStr();
        if (text.texture == nullptr) continue;
        const TDxTextureData* data = text.texture->GetDxData();
        if (data->GetSurface() == nullptr || data->GetSurfaceSerial() != text.surface) return 0;
        ++shown;
    }
    return shown;
}

bool ClockStands()
{
    TGameLogic* level = Level();
    return level != nullptr && level->GetMainClock().IsPaused();
}

TGameOverScreen* Result()
{
    return static_cast<TGameOverScreen*>(TGameRun::FindWindowOfClass(TGameOverScreen::ClassId()));
}

bool AllCellsShown()
{
    TGameOverScreen* result = Result();
    if (result == nullptr || result->GetCells().empty()) return false;
    for (const auto& row : result->GetCells())
        for (const auto& cell : row)
            if (!cell.visible) return false;
    return true;
}

// How long of the game's time a held clock is watched standing.
constexpr uint32_t kStillFor = 300;

TEST(LevelDialogsRun, IntroMenuHelpSaveAndResultOverLevelOne)
{
    if (!FileExists("scripts/core/screen/map.lua"))
        RegisterMemoryFileByName("scripts/core/screen/map.lua", kMap, sizeof(kMap) - 1);
    TGameRun run;
    int32_t mark = 0;
    TRect menuCard;
    auto runsOn = [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; };
    auto startLevelOne = []
    {
        TPlayer::GetIfMade()->SetLevelToPlay(1);
        TWindowManager* wm = GetWindowManager();
        ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(), "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
    };
    StartFromKeptOpening(run)
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); }, startLevelOne)
        .Step("the intro card over level 1", [] { return TGameRun::IsTop("intro") && Level() != nullptr; },
              [&] { mark = Clock(); })
        .GameTimePasses(kStillFor)
        .Do("its clock stands under the card",
            [&]
            {
                EXPECT_TRUE(ClockStands());
                EXPECT_EQ(Clock(), mark);
                EXPECT_EQ(Level()->GetLevelNumber(), 1);
                // Every text the card shows was drawn once into its texture.
                EXPECT_GE(TextsWithTheirPictures(), 5);
                // A display change takes the textures' pictures.
                GetGlobalAssetManager()->ReleaseAll();
                GetGlobalAssetManager()->RestoreAll();
                EXPECT_EQ(TextsWithTheirPictures(), 0);
            })
        .Step("the card drew its texts again", [] { return TextsWithTheirPictures() >= 5; },
            []
            {
                Shot("intro.png");
                TGameRun::PressKey(platform::kVkReturn);
            })
        .Step("the card closes and the level runs", runsOn, [] { TGameRun::ClickAt(512, 386); })
        .Step("the tutorial's close button asks", [] { return TGameRun::IsTop("close_tutorial"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); })
        .Step("the tutorial closed",
              [] { return TGameRun::IsTop("game_logic") && !GetLevelHelper().IsTutorialRunning(); },
              [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("Escape opens the menu", [] { return TGameRun::IsTop("in_game"); }, [&] { mark = Clock(); })
        .GameTimePasses(kStillFor)
        .Do("the menu holds the clock",
            [&]
            {
                EXPECT_TRUE(ClockStands());
                EXPECT_EQ(Clock(), mark);
                Shot("in_game.png");
                TWindow* card = TGameRun::FindBelowTop("panel");
                ASSERT_NE(card, nullptr);
                menuCard = card->GetScreenRect();
                ASSERT_TRUE(TGameRun::Click("options_button"));
            })
        .Step("the options over the menu", [] { return TGameRun::IsTop("options"); },
              [&]
              {
                  // Its card hides the menu's card whole: nothing of "Paused"
                  // shows behind it.
                  TWindow* card = TGameRun::FindBelowTop("panel");
                  ASSERT_NE(card, nullptr);
                  const TRect options = card->GetScreenRect();
                  EXPECT_TRUE(options.left <= menuCard.left && options.top <= menuCard.top &&
                              options.right >= menuCard.right && options.bottom >= menuCard.bottom)
                      << "options " << options.left << "," << options.top << ".." << options.right << ","
                      << options.bottom << "; menu " << menuCard.left << "," << menuCard.top << ".."
                      << menuCard.right << "," << menuCard.bottom;
                  Shot("in_game_options.png");
                  ASSERT_TRUE(TGameRun::Click("ok_button"));
              })
        .Step("back to the menu", [] { return TGameRun::IsTop("in_game"); },
              [] { ASSERT_TRUE(TGameRun::Click("resume_button")); })
        .Step("resume runs it", runsOn, [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the menu again", [] { return TGameRun::IsTop("in_game"); }, [] { TGameRun::CloseWindow(); })
        .Step("the quit question over the menu", [] { return TGameRun::IsTop("quit"); },
              [] { ASSERT_TRUE(TGameRun::Click("no")); })
        .Step("\"No\" goes back to the menu", [] { return TGameRun::IsTop("in_game"); }, [&] { mark = Clock(); })
        .GameTimePasses(kStillFor)
        .Do("the level stays paused under it",
            [&]
            {
                EXPECT_TRUE(ClockStands());
                EXPECT_EQ(Clock(), mark);
                ASSERT_TRUE(TGameRun::Click("resume_button"));
            })
        .Step("running", runsOn, [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the menu, then the focus lost", [] { return TGameRun::IsTop("in_game"); },
              [] { TGameRun::SetFocus(false); })
        .Step("the pause over the menu", [] { return TGameRun::IsTop("pause"); },
              [] { TGameRun::SetFocus(true); })
        .Step("the focus back: the menu again", [] { return TGameRun::IsTop("in_game"); }, [&] { mark = Clock(); })
        .GameTimePasses(kStillFor)
        .Do("the level still held by the menu",
            [&]
            {
                EXPECT_TRUE(ClockStands());
                EXPECT_EQ(Clock(), mark);
                ASSERT_TRUE(TGameRun::Click("resume_button"));
            })
        .Step("running again", runsOn, [] { TGameRun::CloseWindow(); })
        .Step("the quit question over the level", [] { return TGameRun::IsTop("quit"); },
              [&] { ASSERT_TRUE(TGameRun::Click("no")); })
        .Step("\"No\" lets it run", [&] { return TGameRun::IsTop("game_logic") && !ClockStands(); },
              [] { TGameRun::ClickAt(130, 24); })
        .Step("the HUD's help button opens the help", [] { return TGameRun::IsTop("help"); },
              [&]
              {
                  EXPECT_TRUE(ClockStands());
                  ASSERT_TRUE(TGameRun::Click("ok_button"));
                  mark = Clock();
              })
        .Step("closing the help runs the level", runsOn, [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the menu once more", [] { return TGameRun::IsTop("in_game"); },
              [] { ASSERT_TRUE(TGameRun::Click("map_button")); })
        .Step("the map, the level saved", [] { return TGameRun::FindBelowTop("map_screen") != nullptr; },
              [&]
              {
                  EXPECT_EQ(StoredInt("is_save_level"), 1);
                  EXPECT_EQ(StoredInt("save_level_num"), 1);
                  EXPECT_EQ(TGameRun::FindWindowOfClass(TGameLogicScreen::ClassId()), nullptr);
                  startLevelOne();
              })
        .Step("level 1 again under its card", [] { return TGameRun::IsTop("intro"); },
              [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("Escape closes the card too", runsOn,
              [] {
                  Level()->GetGameInfo().gofTime = 500;
                  // The HUD's call when every task is done.
                  Level()->FinishLevel(true);
              })
        .Step("the result", [] { return TGameRun::IsTop("game_over") && Result() != nullptr; },
              [] {
                  EXPECT_TRUE(Result()->IsWon());
                  EXPECT_EQ(StoredInt("cnt_complete_level"), 1);
                  EXPECT_NE(StoredInt("0_state"), -100);
                  EXPECT_NE(StoredInt("0_money"), -100);
              })
        .Step("its rows start revealing their digits",
              [] {
                  TGameOverScreen* result = Result();
                  return result != nullptr && result->IsCounting() && !result->GetCells().empty() &&
                         result->GetCells()[0][0].visible;
              },
              [] {
                  EXPECT_FALSE(AllCellsShown());
                  // A click on the card, away from its buttons.
                  TGameRun::ClickAt(400, 40);
              })
        .Step("a click completes them", [] { return AllCellsShown() && !Result()->IsCounting(); })
        .Idle(10)
        .Do("Enter leads on", [] {
            Shot("game_over.png");
            TGameRun::PressKey(platform::kVkReturn);
        })
        .Step("to level 2, under its card",
              [] { return TGameRun::IsTop("intro") && Level() != nullptr && Level()->GetLevelNumber() == 2; },
              [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
