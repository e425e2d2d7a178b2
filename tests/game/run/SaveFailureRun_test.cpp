// Whole-game runs whose profile cannot be saved, headless and in-process: a
// data folder that cannot be made (XDG_DATA_HOME naming a file), a profile
// that is read but whose every save fails, a save that fails when a level
// in progress is stored for the quit question (a full disk), one that
// fails while a level is played, and a damaged profile that cannot be
// written (both notices at the start). The player is told once, over whatever is
// shown, and plays on; the quit question says what quitting loses; the game
// ends with a non-zero code.
//
// With ORVELLE_RUN_SHOTS naming a folder, the runs leave pictures of the
// notice and the question there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/FileNames.h"
#include "core/Prefs.h"
#include "game/app/GameMain.h"
#include "game/app/Player.h"
#include "game/app/screens/ProfileScreen.h"
#include "game/level/GameLogic.h"
#include "game/level/GameLogicScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::Level;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TGameRun;
using gametest::TopModalText;

namespace
{

const char kUnsavedQuestion[] =
    "Your progress could not be saved and will be lost. Do you really want to quit?";
const char kNotice[] =
    "Your progress cannot be saved: the game's folder cannot be written. You can play on, but "
    "nothing will be kept.";

// Every save fails, as in a folder that cannot be written or on a full disk.
bool SaveFailureRunRefuse(const char*)
{
    return false;
}

// Modals of that name on the stack.
int SaveFailureRunModals(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    int n = 0;
    for (int d = 0; wm != nullptr && d < wm->GetModalCount(); ++d)
        if (wm->GetModal(d)->GetName() == TString(name)) ++n;
    return n;
}

int SaveFailureRunNotices()
{
    return SaveFailureRunModals("save_failed");
}

// The notice up and drawn: checked, pictured, closed with its button.
void SaveFailureRunReadTheNotice(const char* shot)
{
    EXPECT_EQ(TopModalText("notice"), kNotice);
    EXPECT_EQ(SaveFailureRunNotices(), 1);
    Shot(shot);
    EXPECT_TRUE(TGameRun::Click("ok"));
}

// The level screen's dialogs the run does not look at: one button each.
const char kSaveFailureRunIntro[] =
    "MakeDialog{ name = 'intro', Button{ name = 'close', x = 350, y = 280, w = 100, h = 40,"
    " command = function() PopModal('intro') end } }";

TGameLogicScreen* SaveFailureRunScreen()
{
    return static_cast<TGameLogicScreen*>(TGameRun::FindWindowOfClass(TGameLogicScreen::ClassId()));
}

// No data folder can be made: the first start asks for a name as always,
// the notice comes over it once, the named player plays on, and the quit
// question says that the progress is lost.
TEST(SaveFailureRun, AFolderThatCannotBeMadeIsToldOnceAndTheGameGoesOn)
{
    TGameRun run;
    // Under a file no folder can be made, whoever runs the test.
    const std::filesystem::path file = run.UserData().parent_path().parent_path() / "a-file";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a folder";
    setenv("XDG_DATA_HOME", (file / "data").c_str(), 1);
    run.Step("the notice over the first player's name", [] { return TGameRun::IsTop("save_failed"); })
        .Idle(5)
        .Do("the notice read",
            [] {
                EXPECT_EQ(SaveFailureRunModals("profile_name"), 1);
                EXPECT_TRUE(TPlayer::GetIfMade()->IsSaveFailing());
                SaveFailureRunReadTheNotice("save_failed_first_start.png");
            })
        .MakeFirstPlayer()
        .Step("the named player on the menu", [] { return TGameRun::IsTop("main_menu"); },
              [] { EXPECT_STREQ(TPlayer::GetIfMade()->GetName().CStr(), "Ann"); })
        .Idle(20)
        .Do("told once", [] {
            EXPECT_EQ(SaveFailureRunNotices(), 0);
            TGameRun::CloseWindow();
        })
        .Await("the question", [] { return TGameRun::IsTop("quit"); })
        .Idle(5)
        .Do("the question read", [] {
            EXPECT_EQ(TopModalText("question"), kUnsavedQuestion);
            Shot("save_failed_quit.png");
            EXPECT_TRUE(TGameRun::Click("yes"));
        });
    EXPECT_EQ(run.Run(), kExitProfileNotSaved);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
}

// A profile that is read but can no longer be written: the player is the
// one stored (no first-start question), told once over the menu.
TEST(SaveFailureRun, AProfileThatCannotBeWrittenIsReadAndToldOnce)
{
    TGameRun run;
    StartFromKeptOpening(run).Await("the closed menu", ClosedMenu, [] { TGameRun::TerminateFromOutside(); });
    ASSERT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    TPrefs::SetSaveHookForTest(&SaveFailureRunRefuse);
    run.Step("the notice over the menu", [] { return TGameRun::IsTop("save_failed"); })
        .Idle(5)
        .Do("the notice read",
            [] {
                EXPECT_EQ(SaveFailureRunModals("main_menu"), 1);
                EXPECT_STREQ(TPlayer::GetIfMade()->GetName().CStr(), "Ann");
                SaveFailureRunReadTheNotice("save_failed_menu.png");
            })
        .Step("the menu", [] { return TGameRun::IsTop("main_menu"); })
        .Idle(20)
        .Do("no first-start question, no second notice", [] {
            EXPECT_EQ(TGameRun::FindWindowOfClass(TProfileScreen::ClassId()), nullptr);
            EXPECT_EQ(SaveFailureRunNotices(), 0);
            TGameRun::TerminateFromOutside();
        });
    EXPECT_EQ(run.Run(), kExitProfileNotSaved);
    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("TPlayer: the profile cannot be saved"), std::string::npos) << log;
    EXPECT_EQ(log.find("TPlayer: the profile cannot be saved"),
              log.rfind("TPlayer: the profile cannot be saved"))
        << log;
}

// The disk fills during a level: the close request's save of the level
// fails, the question says so before the game ends, and the log does not
// call the level saved.
TEST(SaveFailureRun, ALevelThatCannotBeStoredAtTheCloseIsToldBeforeTheGameEnds)
{
    TGameRun run;
    StartFromKeptOpening(run, [] {
           RegisterMemoryFileByName("scripts/core/screen/intro.lua", kSaveFailureRunIntro,
                                    sizeof(kSaveFailureRunIntro) - 1);
       })
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  TPlayer::GetIfMade()->SetLevelToPlay(1);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(),
                                                     "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Await("the level under its intro",
               [] { return SaveFailureRunScreen() != nullptr && TGameRun::IsTop("intro"); },
              [] {
                  ASSERT_TRUE(TGameRun::Click("close"));
                  Level()->OnIntroClosed();
                  Level()->Pause(false, false);
                  // From here the disk is full.
                  TPrefs::SetSaveHookForTest(&SaveFailureRunRefuse);
                  TGameRun::CloseWindow();
              },
              120000)
        .Await("the question", [] { return TGameRun::IsTop("quit"); },
              [] {
                  EXPECT_EQ(TopModalText("question"), kUnsavedQuestion);
                  EXPECT_EQ(SaveFailureRunNotices(), 0);
                  EXPECT_NE(StoredInt("is_save_level"), 1);
                  EXPECT_TRUE(TGameRun::Click("yes"));
              });
    EXPECT_EQ(run.Run(), kExitProfileNotSaved);
    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("SaveLevelState: level 1, NOT saved"), std::string::npos) << log;
    EXPECT_EQ(log.find("SaveLevelState: level 1, saved"), std::string::npos) << log;
}

// The disk fills while a level is played: the first save that fails puts
// the notice over the running level at once, the level holds under it and
// goes on when it is closed.
TEST(SaveFailureRun, ASaveThatFailsDuringALevelIsToldAtOnceOverIt)
{
    TGameRun run;
    StartFromKeptOpening(run, [] {
           RegisterMemoryFileByName("scripts/core/screen/intro.lua", kSaveFailureRunIntro,
                                    sizeof(kSaveFailureRunIntro) - 1);
       })
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  TPlayer::GetIfMade()->SetLevelToPlay(1);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(),
                                                     "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Await("the level under its intro",
               [] { return SaveFailureRunScreen() != nullptr && TGameRun::IsTop("intro"); },
              [] {
                  ASSERT_TRUE(TGameRun::Click("close"));
                  Level()->OnIntroClosed();
                  Level()->Pause(false, false);
              },
              120000)
        .Step("the level in play", [] { return TGameRun::IsTop("game_logic") && !Level()->IsPaused(); },
              [] {
                  // From here the disk is full.
                  TPrefs::SetSaveHookForTest(&SaveFailureRunRefuse);
                  Level()->SaveLevelState();
                  EXPECT_TRUE(TGameRun::IsTop("save_failed"));
                  EXPECT_TRUE(Level()->IsPaused());
              })
        .Idle(5)
        .Do("the notice read over the level",
            [] {
                EXPECT_EQ(SaveFailureRunModals("game_logic"), 1);
                SaveFailureRunReadTheNotice("save_failed_level.png");
            })
        .Step("the level goes on", [] { return TGameRun::IsTop("game_logic") && !Level()->IsPaused(); },
              [] {
                  Level()->SaveLevelState();
                  EXPECT_EQ(SaveFailureRunNotices(), 0);
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), kExitProfileNotSaved);
    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

// A damaged profile that can no longer be written: both notices come at the
// start, the damage over the save notice (read first), each closed with
// its own button, and the menu is left working.
TEST(SaveFailureRun, ADamagedProfileThatCannotBeSavedIsToldOverTheSaveNotice)
{
    TGameRun run;
    StartFromKeptOpening(run).Step("the closed menu", ClosedMenu, [] { TGameRun::TerminateFromOutside(); });
    ASSERT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    {
        // A bit of the install's key flipped: the file's check finds it and
        // keeps the player.
        const std::filesystem::path file = run.UserData() / "users" / "prefs.dat";
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t key = bytes.rfind("IKEY");
        ASSERT_NE(key, std::string::npos);
        ASSERT_LT(key + 8, bytes.size());
        bytes[key + 8] = static_cast<char>(bytes[key + 8] ^ 1);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    TPrefs::SetSaveHookForTest(&SaveFailureRunRefuse);
    run.Step("the damage notice over the save notice", [] { return TGameRun::IsTop("profile_damaged"); })
        .Idle(5)
        .Do("the damage read",
            []
            {
                EXPECT_EQ(SaveFailureRunModals("profile_damaged"), 1);
                EXPECT_EQ(SaveFailureRunNotices(), 1);
                TWindow* under = GetWindowManager()->GetModal(1);
                ASSERT_NE(under, nullptr);
                EXPECT_STREQ(under->GetName().CStr(), "save_failed");
                EXPECT_TRUE(TGameRun::Click("ok"));
            })
        .Step("the save notice", [] { return TGameRun::IsTop("save_failed"); })
        .Idle(5)
        .Do("the save notice read", [] { SaveFailureRunReadTheNotice("save_failed_damaged.png"); })
        .Step("the menu", [] { return TGameRun::IsTop("main_menu") && ClosedMenu(); })
        .Idle(20)
        .Do("nothing more", [] {
            EXPECT_EQ(SaveFailureRunModals("profile_damaged"), 0);
            EXPECT_EQ(SaveFailureRunNotices(), 0);
            TGameRun::TerminateFromOutside();
        });
    EXPECT_EQ(run.Run(), kExitProfileNotSaved);
    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
