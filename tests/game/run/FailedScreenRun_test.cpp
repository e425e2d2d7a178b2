// A screen after the first whose script fails as it opens, in a whole-game
// run on the shipped content with the options screen's script replaced: the
// player is back on the main menu under a notice that names the screen and
// says the log names the file and line, a runaway having cost one budget
// however often its code was reached; the notice's button closes it and the
// menu works on (its help opens and closes, Quit and Yes end the game).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/AssetIndex.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/app/screens/ProfileScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "platform/Keys.h"
#include "script/RunawayGuard.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::MenuOpen;
using gametest::ReplaceScript;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::TopModalText;
using gametest::TopModalWordsFit;

namespace
{

const char kOptionsScript[] = "scripts/core/screen/options.lua";

std::string FailedScreenRunShipped(const char* script)
{
    std::ifstream in(std::filesystem::path("assets") / script, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FailedScreenRun, AScreenWhoseScriptFailsSaysSoAndGoesBack)
{
    struct Case
    {
        const char* what;
        std::string script;
        const char* logged;
        int budgets;  // spent before the notice
    } const cases[] = {
        {"not compiling", "MakeDialog{\n  name = \n", "options.lua:3:", 0},
        {"stopped by the guard", "local n = 0\nwhile true do n = n + 1 end\n",
         "options.lua:2: script ran longer than 0.3 s", 1},
        // The handler runs for the screen's own reads and for every global
        // read the game makes after them, from script or native code: it
        // ran away once.
        {"a global read that loops, on top of the shipped screen",
         "setmetatable(_G, {__index = function(t, k) while true do end end})\n" +
             FailedScreenRunShipped(kOptionsScript),
         "options.lua:1: script ran longer than 0.3 s", 1},
    };
    // Each row's screen fails twice over the menu, and the menu's help works
    // after it. The rows share a game, one after another on the same menu,
    // up to the first whose screen runs away: from then on the menu's
    // Options command that ran away is refused at once until the screen
    // changes. A game's last row quits.
    for (size_t first = 0; first < std::size(cases);)
    {
        size_t end = first;
        while (cases[end].budgets == 0 && end + 1 < std::size(cases)) ++end;
        ++end;
        TGameRun run;
        int stops = 0;
        size_t logFrom = 0;
        StartFromKeptOpening(run).Await(
            "the closed menu", [] { return ClosedMenu(); }, [] { TGameRun::PressKey('A'); });
        for (size_t row = first; row < end; ++row)
        {
            const Case& c = cases[row];
            const bool last = row + 1 == end;
            // The notice over the menu names the screen, fits its panel, and came
            // after the case's budgets and no more; gives its words.
            auto noticeSaysOptionsFailed = [&c, &stops]
            {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(GetRunawayStopCount(), stops + c.budgets);
                const std::string text = TopModalText("notice");
                EXPECT_NE(text.find("The screen options.lua could not be opened: "),
                          std::string::npos)
                    << text;
                EXPECT_TRUE(TopModalWordsFit("notice")) << text;
                return text;
            };
            run.Await(
                   std::string(c.what) + ": the open menu",
                   [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                   [&]
                   {
                       SetSetting(kSettingScriptTimeBudget, "0.3");
                       stops = GetRunawayStopCount();
                       logFrom = run.Log().size();
                       ReplaceScript(kOptionsScript, run.UserData() / "options.lua", c.script);
                       EXPECT_TRUE(TGameRun::Click("options"));
                   })
                .Await(
                    std::string(c.what) + ": the notice over the menu",
                    [] { return TGameRun::IsTop("screen_failed"); },
                    [&, noticeSaysOptionsFailed]
                    {
                        SCOPED_TRACE(c.what);
                        const std::string text = noticeSaysOptionsFailed();
                        EXPECT_NE(text.find("The log names the file and line."), std::string::npos)
                            << text;
                        TWindow* under = GetWindowManager()->GetModal(1);
                        ASSERT_NE(under, nullptr);
                        EXPECT_EQ(under->GetName(), TString("main_menu"));
                        // Only what the log gained since the row began.
                        const std::string log = run.Log();
                        EXPECT_NE(
                            log.find(
                                "the screen scripts/core/screen/options.lua could not be opened",
                                logFrom),
                            std::string::npos)
                            << log;
                        EXPECT_NE(log.find(c.logged, logFrom), std::string::npos) << log;
                        EXPECT_EQ(TopModalText("ok_label"), "Back");
                        EXPECT_TRUE(TGameRun::Click("ok"));
                    })
                .Await(
                    std::string(c.what) + ": back on the menu",
                    [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                    [] { EXPECT_TRUE(TGameRun::Click("options")); })
                .Await(
                    // Refused at once, or failing again as it did: no second
                    // budget, and the longer words of a refusal (it names the
                    // place of the first stop too) still fit the panel.
                    std::string(c.what) + ": the notice again",
                    [] { return TGameRun::IsTop("screen_failed"); },
                    [noticeSaysOptionsFailed]
                    {
                        noticeSaysOptionsFailed();
                        EXPECT_TRUE(TGameRun::Click("ok"));
                    })
                .Await(
                    std::string(c.what) + ": back on the menu again",
                    [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                    [] { EXPECT_TRUE(TGameRun::Click("help")); })
                .Await(
                    std::string(c.what) + ": the menu works on",
                    [] { return TGameRun::IsTop("help"); },
                    [] { TGameRun::PressKey(platform::kVkEscape); })
                .Await(
                    std::string(c.what) + ": the help closes",
                    [] { return TGameRun::IsTop("main_menu"); },
                    [last]
                    {
                        if (last)
                        {
                            EXPECT_TRUE(TGameRun::Click("quit"));
                        }
                    });
        }
        run.Await(
            "the quit question", [] { return TGameRun::IsTop("quit"); },
            [] { EXPECT_TRUE(TGameRun::Click("yes")); });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        SetSetting(kSettingScriptTimeBudget, "");
        ReplaceScript(kOptionsScript, {}, "");
        first = end;
    }
}

// A screen that replaces a function every screen shares (the window
// library's MakeDialog) with one that loops: the notice that it failed comes
// over the menu at the cost of that one budget (it runs nothing of the
// window script) and names the file and line that ran long, also when
// Options is refused at once the second time; the menu's Quit, whose
// scripted question the same function stops, still reaches a question, and
// so does the window's close button: "No" goes on, "Yes" ends the game.
TEST(FailedScreenRun, AScreenThatBreaksASharedFunctionIsToldAndTheGameStillQuits)
{
    TGameRun run;
    int stops = 0;
    // The notice on top: its words name the screen and the looping line.
    auto noticeNamesTheLoop = [](const char* screen)
    {
        const std::string text = TopModalText("notice");
        EXPECT_NE(text.find(std::string("The screen ") + screen), std::string::npos) << text;
        EXPECT_NE(text.find("ran too long at assets/scripts/core/screen/options.lua:1 and was stopped."),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("main_menu.lua:"), std::string::npos) << text;
        EXPECT_TRUE(TopModalWordsFit("notice")) << text;
        EXPECT_EQ(TopModalText("ok_label"), "Back");
    };
    // The question on top, as the scripted one asks it.
    auto questionAsked = []
    {
        EXPECT_EQ(TopModalText("question"), "Do you really want to quit?");
        EXPECT_EQ(TopModalText("yes_label"), "Yes");
        EXPECT_EQ(TopModalText("no_label"), "No");
    };
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); })
        .Await(
            "the open menu", [] { return MenuOpen(); },
            [&]
            {
                SetSetting(kSettingScriptTimeBudget, "0.3");
                stops = GetRunawayStopCount();
                ReplaceScript(kOptionsScript, run.UserData() / "options.lua",
                              "MakeDialog = function(t) while true do end end\n" +
                                  FailedScreenRunShipped(kOptionsScript));
                EXPECT_TRUE(TGameRun::Click("options"));
            })
        .Await(
            "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                // One budget: the notice ran nothing of the broken function.
                EXPECT_EQ(GetRunawayStopCount(), stops + 1);
                noticeNamesTheLoop("options.lua could not be opened");
                const std::string log = run.Log();
                EXPECT_NE(log.find("runaway guard: assets/scripts/core/screen/options.lua:1: script ran longer than 0.3 s"),
                          std::string::npos)
                    << log;
                EXPECT_TRUE(TGameRun::Click("ok"));
            },
            30000)
        .Await(
            "back on the menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [] { EXPECT_TRUE(TGameRun::Click("options")); })
        .Await(
            "Options refused at once", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                EXPECT_EQ(GetRunawayStopCount(), stops + 1);
                noticeNamesTheLoop("options.lua could not be opened");
                EXPECT_TRUE(TGameRun::Click("ok"));
            },
            30000)
        .Await(
            "back on the menu again", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [] { EXPECT_TRUE(TGameRun::Click("quit")); })
        .Await(
            "Quit asks over the notice of the menu's stop", [] { return TGameRun::IsTop("quit"); },
            [&]
            {
                questionAsked();
                TWindow* under = GetWindowManager()->GetModal(1);
                ASSERT_NE(under, nullptr);
                EXPECT_EQ(under->GetName(), TString("screen_failed"));
                EXPECT_TRUE(TGameRun::Click("no"));
            },
            30000)
        .Await(
            "the notice under the question", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                noticeNamesTheLoop("main_menu.lua stopped");
                EXPECT_TRUE(TGameRun::Click("ok"));
            })
        .Await(
            "back on the menu once more", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [] { TGameRun::CloseWindow(); })
        .Await(
            "the close button asks", [] { return TGameRun::IsTop("quit"); },
            [&]
            {
                questionAsked();
                EXPECT_TRUE(TGameRun::Click("yes"));
            },
            30000);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    SetSetting(kSettingScriptTimeBudget, "");
    ReplaceScript(kOptionsScript, {}, "");
}

// The career map's script failing at its top (an error, or a loop the guard
// stops) as Play swaps it in for the menu: the notice comes over the menu the
// player was on, and Back leaves that menu working (its help opens and
// closes, a second Play is told again, Escape asks whether to quit and Yes
// ends the game); the same when the help was opened and closed before Play.
TEST(FailedScreenRun, AMapThatFailsAsItOpensLeavesTheMenuWorking)
{
    const char kMapScript[] = "scripts/core/screen/map.lua";
    struct Case
    {
        const char* what;
        std::string script;
        const char* logged;
        bool helpFirst;
    } const cases[] = {
        {"an error at its top", "error('the map is broken')\n" + FailedScreenRunShipped(kMapScript),
         "map.lua:1: the map is broken", false},
        {"a loop at its top, the help opened and closed first",
         "local n = 0\nwhile true do n = n + 1 end\n" + FailedScreenRunShipped(kMapScript),
         "map.lua:2: script ran longer than 1 s", true},
    };
    // The rows share one game, one after another on the same menu: the
    // question Escape asks is answered "No" until the last row's "Yes".
    TGameRun run;
    TScriptHandle menu{};
    int stops = 0;
    size_t logFrom = 0;
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); });
    for (const Case& c : cases)
    {
        const std::string what = c.what;
        const bool last = &c == &cases[std::size(cases) - 1];
        // The notice names the map and lies over the menu itself: nothing
        // closed, loading or rebuilt between them, and the game's screen
        // record holds the menu alone.
        auto noticeOverTheMenu = [&c, &run, &menu, &logFrom]
        {
            SCOPED_TRACE(c.what);
            const std::string text = TopModalText("notice");
            EXPECT_NE(text.find("The screen map.lua could not be opened: "), std::string::npos)
                << text;
            EXPECT_TRUE(TopModalWordsFit("notice")) << text;
            EXPECT_EQ(GetWindowManager()->GetModalCount(), 3);  // the root, the menu, the notice
            TWindow* under = GetWindowManager()->GetModal(1);
            ASSERT_NE(under, nullptr);
            EXPECT_EQ(under->GetName(), TString("main_menu"));
            // The menu the player was on, not one built again.
            ASSERT_NE(gametest::Menu(), nullptr);
            EXPECT_EQ(static_cast<TWindow*>(gametest::Menu()), TWindow::FromHandle(menu));
            TPlayer* player = TPlayer::GetIfMade();
            ASSERT_NE(player, nullptr);
            ASSERT_NE(player->TopScreen(), nullptr);
            EXPECT_EQ(player->TopScreen()->GetName(), TString("main_menu"));
            // Only what the log gained since the row began.
            const std::string log = run.Log();
            EXPECT_NE(
                log.find("the screen scripts/core/screen/map.lua could not be opened", logFrom),
                std::string::npos)
                << log;
            EXPECT_NE(log.find(c.logged, logFrom), std::string::npos) << log;
        };
        run.Await(
               what + ": the open menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
               [&]
               {
                   // Room for the help and the menu to run on a loaded machine.
                   SetSetting(kSettingScriptTimeBudget, "1");
                   menu = gametest::Menu()->GetScriptHandle();
                   logFrom = run.Log().size();
                   ReplaceScript(kMapScript, run.UserData() / "map.lua", c.script);
                   EXPECT_TRUE(TGameRun::Click(c.helpFirst ? "help" : "play_button"));
               })
            .Await(
                what + ": the help, when it comes first",
                [&c] { return !c.helpFirst || TGameRun::IsTop("help"); },
                [&c]
                {
                    if (c.helpFirst) TGameRun::PressKey(platform::kVkEscape);
                })
            .Await(
                what + ": Play, after the help",
                [&c] { return !c.helpFirst || (TGameRun::IsTop("main_menu") && MenuOpen()); },
                [&c]
                {
                    if (c.helpFirst)
                    {
                        EXPECT_TRUE(TGameRun::Click("play_button"));
                    }
                })
            .Await(
                what + ": the notice over the menu",
                [] { return TGameRun::IsTop("screen_failed"); },
                [&, noticeOverTheMenu]
                {
                    noticeOverTheMenu();
                    stops = GetRunawayStopCount();
                    EXPECT_TRUE(TGameRun::Click("ok"));
                },
                30000)
            .Await(
                what + ": back on the menu",
                [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("help")); })
            .Await(
                what + ": the menu's help opens", [] { return TGameRun::IsTop("help"); },
                [] { TGameRun::PressKey(platform::kVkEscape); })
            .Await(
                what + ": the help closes",
                [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("play_button")); })
            .Await(
                // At once: what ran away as the map opened is refused, not
                // given a budget again.
                what + ": Play is told again", [] { return TGameRun::IsTop("screen_failed"); },
                [&, noticeOverTheMenu]
                {
                    noticeOverTheMenu();
                    EXPECT_EQ(GetRunawayStopCount(), stops) << c.what;
                    TGameRun::PressKey(platform::kVkEscape);
                },
                30000)
            .Await(
                what + ": back on the menu again",
                [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { TGameRun::PressKey(platform::kVkEscape); })
            .Await(
                what + ": Escape asks", [] { return TGameRun::IsTop("quit"); },
                [last] { EXPECT_TRUE(TGameRun::Click(last ? "yes" : "no")); });
    }
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_EQ(run.Log().find("cannot start"), std::string::npos);
    SetSetting(kSettingScriptTimeBudget, "");
    ReplaceScript(kMapScript, {}, "");
}

// A screen that opens and closes as shipped but leaves the shared MakeDialog
// looping behind it: the next screen (the map, by Play) fails on it and is
// told over the menu, which is kept as it was (no script runs to build it
// again, neither the menu's nor the last screen's); Back leaves the menu
// working, and Quit and Yes end the game with 0: never as a game that cannot
// start.
TEST(FailedScreenRun, AScreenThatLeavesASharedFunctionBrokenLeavesAWorkingMenu)
{
    TGameRun run;
    TScriptHandle menu{};
    int stops = 0;
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); })
        .Await(
            "the open menu", [] { return MenuOpen(); },
            [&]
            {
                menu = gametest::Menu()->GetScriptHandle();
                ReplaceScript(kOptionsScript, run.UserData() / "options.lua",
                              FailedScreenRunShipped(kOptionsScript) +
                                  "\nMakeDialog = function(t) while true do end end\n");
                EXPECT_TRUE(TGameRun::Click("options"));
            })
        .Await(
            "the options", [] { return TGameRun::IsTop("options"); },
            [] { TGameRun::PressKey(platform::kVkEscape); })
        .Await(
            "the options close", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            []
            {
                // Room for the map's script to reach the loop on a loaded machine.
                SetSetting(kSettingScriptTimeBudget, "2");
                EXPECT_TRUE(TGameRun::Click("play_button"));
            })
        .Await(
            "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                const std::string text = TopModalText("notice");
                EXPECT_NE(text.find("The screen map.lua could not be opened: "), std::string::npos)
                    << text;
                EXPECT_NE(text.find("options.lua:"), std::string::npos) << text;
                EXPECT_EQ(GetWindowManager()->GetModalCount(), 3);
                TWindow* under = GetWindowManager()->GetModal(1);
                ASSERT_NE(under, nullptr);
                EXPECT_EQ(under->GetName(), TString("main_menu"));
                ASSERT_NE(gametest::Menu(), nullptr);
                EXPECT_EQ(static_cast<TWindow*>(gametest::Menu()), TWindow::FromHandle(menu));
                TGameRun::PressKey(platform::kVkEscape);
            },
            30000)
        .Await(
            "back on the menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [&]
            {
                stops = GetRunawayStopCount();
                EXPECT_TRUE(TGameRun::Click("play_button"));
            })
        .Await(
            "Play told again at once", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                EXPECT_EQ(GetRunawayStopCount(), stops);
                EXPECT_EQ(GetWindowManager()->GetModal(1)->GetName(), TString("main_menu"));
                TGameRun::PressKey(platform::kVkEscape);
            },
            30000)
        .Await(
            "back on the menu again", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [] { EXPECT_TRUE(TGameRun::Click("quit")); })
        .Await(
            "the quit question", [] { return TGameRun::IsTop("quit"); },
            [] { EXPECT_TRUE(TGameRun::Click("yes")); }, 30000);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_EQ(run.Log().find("cannot start"), std::string::npos) << run.Log();
    SetSetting(kSettingScriptTimeBudget, "");
    ReplaceScript(kOptionsScript, {}, "");
}



// The names the profile list shows, one after another.
std::string FailedScreenRunListed()
{
    const auto* list = static_cast<const TProfileScreen*>(TGameRun::FindWindowOfClass(TProfileScreen::ClassId()));
    std::string names;
    for (int32_t i = 0; list != nullptr && i < list->GetRowCount(); ++i)
        names += std::string(i ? " " : "") + list->GetRowName(i).CStr();
    return names;
}

// The loading screen's script failing as the game starts with a profile of
// two players (after its screen was made, or before): the notice comes over
// the menu, Back leaves the menu built with what it loaded and working, and
// its "Change player" lists both players; the list closes and the game quits
// as ever. Never "cannot start", and the script that failed is not run a
// second time.
TEST(FailedScreenRun, AFailedLoadingScreenLeavesTheMenuWithEveryPlayer)
{
    const char kLoadScript[] = "scripts/core/screen/load.lua";
    const std::string shipped = FailedScreenRunShipped(kLoadScript);
    struct Case
    {
        const char* what;
        std::string script;
        const char* logged;
    } const cases[] = {
        {"an error after its screen was made", shipped + "\nerror('the loading screen is broken')\n",
         "the loading screen is broken"},
        {"a loop after its screen was made", shipped + "\nlocal n = 0 while true do n = n + 1 end\n",
         "script ran longer than 1 s"},
        {"a loop at its top", "local n = 0\nwhile true do n = n + 1 end\n" + shipped,
         "load.lua:2: script ran longer than 1 s"},
    };
    TGameRun run;
    // A second player beside the opening's Ann, kept in the profile.
    StartFromKeptOpening(run,
                         []
                         {
                             TPlayer::GetIfMade()->CreateNewUser("Bob");
                             TGameRun::TerminateFromOutside();
                         });
    ASSERT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSetting(kSettingScriptTimeBudget, "1");
        ReplaceScript(kLoadScript, run.UserData() / "load.lua", c.script);
        run.Await(
               "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
               [&]
               {
                   const std::string text = TopModalText("notice");
                   EXPECT_NE(text.find("The screen load.lua could not be opened: "), std::string::npos)
                       << text;
                   TWindow* under = GetWindowManager()->GetModal(1);
                   ASSERT_NE(under, nullptr);
                   EXPECT_EQ(under->GetName(), TString("main_menu"));
                   EXPECT_TRUE(TGameRun::Click("ok"));
               },
               30000)
            .Await("the closed menu, built", [] { return TGameRun::IsTop("main_menu") && ClosedMenu(); },
                  [] { TGameRun::PressKey('A'); })
            .Await(
                // The profile button slid in to its place.
                "the open menu", []
                {
                    TWindow* button = TGameRun::FindBelowTop("profile_button");
                    return MenuOpen() && button != nullptr && button->GetRect().left == 20;
                },
                [] { EXPECT_TRUE(TGameRun::Click("profile_button")); })
            .Await(
                "the list of players", [] { return TGameRun::IsTop("profile"); },
                []
                {
                    EXPECT_EQ(FailedScreenRunListed(), "Ann Bob");
                    TGameRun::PressKey(platform::kVkEscape);
                })
            .Await("the list closes", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                  [] { EXPECT_TRUE(TGameRun::Click("quit")); })
            .Await("the quit question", [] { return TGameRun::IsTop("quit"); },
                  [] { EXPECT_TRUE(TGameRun::Click("yes")); }, 30000);
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        const std::string log = run.Log();
        EXPECT_NE(log.find("the screen scripts/core/screen/load.lua could not be opened"), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("cannot start"), std::string::npos) << log;
        // Run once: one run of it ended with the failure.
        int failures = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            failures += line.find(c.logged) != std::string::npos &&
                        (line.find("lua_resume") != std::string::npos || line.find("Lua error") != std::string::npos);
        EXPECT_EQ(failures, 1) << log;
        EXPECT_EQ(log.find("stopped at once"), std::string::npos) << log;
        SetSetting(kSettingScriptTimeBudget, "");
        ReplaceScript(kLoadScript, {}, "");
    }
}



// A screen whose script breaks what the game's own wait for the screens is
// made of (the wait for a close, the message queue, the function that gives
// the wait back after a failure): never the end of a game that "cannot
// start". A wait the script cannot reach goes on; one it broke is told, and
// the main menu is built again under the notice when the screens still open
// cannot be waited for. Back leaves a working menu; Quit and Yes end the
// game with 0.
TEST(FailedScreenRun, AScreenThatBreaksTheWaitForScreensLeavesAWorkingMenu)
{
    struct Case
    {
        const char* what;
        const char* top;  // put before the shipped options screen
        bool told;        // a notice, else the options screen as ever
    } const cases[] = {
        {"the wait for a close taken away", "WaitForCloseMessage = nil\n", false},
        {"the message queue broken",
         "gMessageQueue = setmetatable({}, {__index = function() error('the queue is broken') end})\n", true},
        {"the way back after a failure taken away, then an error",
         "ResumeAfterFailedScreen = nil\nerror('options broken')\n", true},
    };
    // The rows share one game, one after another on the same menu (the
    // one built again, when a row's notice needed it); the last row's menu
    // quits.
    TGameRun run;
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); });
    for (const Case& c : cases)
    {
        const std::string what = c.what;
        const bool last = &c == &cases[std::size(cases) - 1];
        run.Await(
               what + ": the open menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
               [&run, &c]
               {
                   ReplaceScript(kOptionsScript, run.UserData() / "options.lua",
                                 c.top + FailedScreenRunShipped(kOptionsScript));
                   EXPECT_TRUE(TGameRun::Click("options"));
               })
            .Await(
                what + ": told, or the options",
                [&c] { return TGameRun::IsTop(c.told ? "screen_failed" : "options"); },
                [&c]
                {
                    SCOPED_TRACE(c.what);
                    if (c.told)
                    {
                        const std::string text = TopModalText("notice");
                        EXPECT_NE(text.find("The screen options.lua"), std::string::npos) << text;
                        TWindow* under = GetWindowManager()->GetModal(1);
                        ASSERT_NE(under, nullptr);
                        EXPECT_EQ(under->GetName(), TString("main_menu"));
                        EXPECT_TRUE(TGameRun::Click("ok"));
                    }
                    else
                    {
                        TGameRun::PressKey(platform::kVkEscape);
                    }
                },
                30000)
            .Await(
                what + ": back on the menu",
                [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("help")); })
            .Await(
                what + ": the menu works on", [] { return TGameRun::IsTop("help"); },
                [] { TGameRun::PressKey(platform::kVkEscape); })
            .Await(
                what + ": the help closes",
                [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [last]
                {
                    // The shipped options screen for the next row's menu.
                    ReplaceScript(kOptionsScript, {}, "");
                    if (last)
                    {
                        EXPECT_TRUE(TGameRun::Click("quit"));
                    }
                });
    }
    run.Await(
        "the quit question", [] { return TGameRun::IsTop("quit"); },
        [] { EXPECT_TRUE(TGameRun::Click("yes")); }, 30000);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_EQ(run.Log().find("cannot start"), std::string::npos) << run.Log();
    ReplaceScript(kOptionsScript, {}, "");
}

}  // namespace
