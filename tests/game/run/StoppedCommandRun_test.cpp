// A command of a screen that is up (a button's, or a function put on
// "gCommandQueue") that the runaway guard stops, in a whole-game run on the
// shipped content: the stop ended the window script's coroutine, and the
// player is on the menu under a notice that names the screen, whose button
// closes it; the same command given again is refused at once (no second
// budget) under the same notice; the menu works on (Play opens the map), and
// closing the window asks whether to quit, whose "Yes" ends the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/TestDeadline.h"
#include "core/AssetIndex.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "script/Script.h"
#include "script/RunawayGuard.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::MapShown;
using gametest::MenuOpen;
using gametest::ReplaceScript;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::TopModalText;
using gametest::TopModalWordsFit;

namespace
{

const char kStoppedCommandRunMenu[] = "scripts/core/screen/main_menu.lua";

// Where the log stood when the row in hand acted (its lines come after).
size_t gStoppedCommandRunLogFrom = 0;

std::string StoppedCommandRunRead(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Has the run read the shipped screen script (a path under assets/) with a
// line after it that puts an endless loop on the command queue; gives the
// shipped script.
std::string StoppedCommandRunQueueALoopAsRead(TGameRun& run, const char* script)
{
    std::filesystem::create_directories(run.UserData());
    const std::string shipped = StoppedCommandRunRead(std::filesystem::path("assets") / script);
    const std::string loop =
        "table.insert(gCommandQueue, function() local n = 0 while true do n = n + 1 end end)\n";
    ReplaceScript(script, run.UserData() / std::filesystem::path(script).filename(),
                  shipped + "\n" + loop);
    return shipped;
}

// Runs the game to its end, expecting a clean one, and puts back the script
// budget and the shipped script.
void StoppedCommandRunEndAndRestore(TGameRun& run, const char* script)
{
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    SetSetting(kSettingScriptTimeBudget, "");
    ReplaceScript(script, {}, "");
}

// Puts a function of body (from its line 2) on the menu's command queue and
// has the queue served.
void StoppedCommandRunQueue(const std::string& body)
{
    TScript* script = GetWindowManagerScript();
    ASSERT_NE(script, nullptr);
    script->DoLuaString(("table.insert(gCommandQueue, function()\n  " + body + "\nend)").c_str());
    // A message with no command of its own: the queue is served.
    EXPECT_TRUE(TGameRun::Click("shell"));
}

TEST(StoppedCommandRun, AStoppedCommandLeavesAMenuThatWorksAndQuits)
{
    const std::string shipped =
        StoppedCommandRunRead(std::filesystem::path("assets") / kStoppedCommandRunMenu);
    const std::string optionsCommand = "DoModal(\"scripts/core/screen/options.lua\")";
    ASSERT_NE(shipped.find(optionsCommand), std::string::npos);
    std::string loopingOptions = shipped;
    loopingOptions.replace(loopingOptions.find(optionsCommand), optionsCommand.size(),
                           "local n = 0 while true do n = n + 1 end");
    struct Case
    {
        const char* what;
        std::string menu;           // the menu's script ("": as shipped)
        std::function<void()> act;  // on the open menu
        const char* logged;
    } const cases[] = {
        {"the Options button's command loops", loopingOptions,
         [] { EXPECT_TRUE(TGameRun::Click("options")); }, "script ran longer than 0.3 s"},
        {"a function on gCommandQueue loops", "",
         [] { StoppedCommandRunQueue("local q = 0 while true do q = q + 1 end"); },
         "]:2: script ran longer than 0.3 s"},
        // One heavy native call after another: the compiler and the
        // collector look at the clock from inside.
        {"a function on gCommandQueue compiles a 4 MB text over and over", "",
         []
         {
             StoppedCommandRunQueue(
                 "local s = string.rep(\"x = 1 \", 700000) while true do loadstring(s) end");
         },
         "]:2: script ran longer than 0.3 s"},
        // A host function whose every call copies long texts: each call's
        // bytes reach the clock.
        {"a function on gCommandQueue formats a text from long ones over and over", "",
         []
         {
             StoppedCommandRunQueue(
                 "local s = string.rep(\"x\", 3000000) "
                 "while true do _GetString(\"menu_play\", s, s, s, s, s) end");
         },
         "]:2: script ran longer than 0.3 s"},
        {"a function on gCommandQueue collects a large heap over and over", "",
         []
         {
             TScript* script = GetWindowManagerScript();
             ASSERT_NE(script, nullptr);
             SetSetting(kSettingScriptTimeBudget, "");
             EXPECT_EQ(
                 script->DoLuaString("heldTables = {} for i = 1, 300000 do heldTables[i] = {} end"),
                 0);
             SetSetting(kSettingScriptTimeBudget, "0.3");
             // Fewer calls than the guard's steps between two looks at the
             // clock: looked at only between them, they all ran.
             StoppedCommandRunQueue("for i = 1, 500 do collectgarbage() end");
         },
         "]:2: script ran longer than 0.3 s"},
    };
    // The rows that keep the shipped menu share one game: each row's stop
    // and refusal on the menu, then the next row's on the same menu (a
    // command stopped is refused until the screen changes, another command
    // still runs, with a budget of its own); Play and the quit once the last
    // row is told. A row with a menu of its own has a game of its own.
    std::vector<std::vector<const Case*>> games;
    for (const Case& c : cases)
    {
        if (!c.menu.empty() || games.empty() || !games.back().front()->menu.empty())
            games.push_back({});
        games.back().push_back(&c);
    }
    for (const std::vector<const Case*>& rows : games)
    {
        const std::string menu = rows.front()->menu;
        // A command the guard does not stop holds the game for good.
        const testdeadline::TTestDeadline deadline(
            static_cast<int>(150 * rows.size()), std::string(rows.front()->what) + " and on: not stopped");
        TGameRun run;
        StartFromKeptOpening(run);
        if (!menu.empty())
        {
            std::filesystem::create_directories(run.UserData());
            ReplaceScript(kStoppedCommandRunMenu, run.UserData() / "main_menu.lua", menu);
        }
        // Each notice over the menu: it names the menu, the log the stop.
        auto noticeOverTheMenu = [&run](const char* logged)
        {
            SetSetting(kSettingScriptTimeBudget, "");
            GetWindowManagerScript()->DoLuaString("heldTables = nil");
            const std::string text = TopModalText("notice");
            EXPECT_NE(text.find("main_menu.lua"), std::string::npos) << text;
            EXPECT_NE(text.find("The log names the file and line."), std::string::npos) << text;
            // The words stay within their box on the panel, however long
            // the places they name (a refusal names two).
            EXPECT_TRUE(TopModalWordsFit("notice")) << text;
            TWindow* under = GetWindowManager()->GetModal(1);
            ASSERT_NE(under, nullptr);
            EXPECT_EQ(under->GetName(), TString("main_menu"));
            // Only what the log gained since the row's act: the rows before
            // it logged their own stops.
            const std::string log = run.Log();
            EXPECT_NE(log.find(logged, gStoppedCommandRunLogFrom), std::string::npos) << log;
            EXPECT_EQ(log.find("cannot resume dead coroutine"), std::string::npos) << log;
            EXPECT_TRUE(TGameRun::Click("ok"));
        };
        int stops = 0;
        run.Await(
            "the closed menu", [] { return ClosedMenu(); }, [] { TGameRun::PressKey('A'); });
        for (const Case* row : rows)
        {
            const Case& c = *row;
            run.Await(
                   std::string(c.what) + ": the open menu",
                   [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                   [&]
                   {
                       SCOPED_TRACE(c.what);
                       SetSetting(kSettingScriptTimeBudget, "0.3");
                       stops = GetRunawayStopCount();
                       gStoppedCommandRunLogFrom = run.Log().size();
                       c.act();
                   })
                .Await(
                    std::string(c.what) + ": the notice over the menu",
                    [] { return TGameRun::IsTop("screen_failed"); },
                    [&]
                    {
                        SCOPED_TRACE(c.what);
                        EXPECT_EQ(GetRunawayStopCount(), stops + 1);
                        noticeOverTheMenu(c.logged);
                    },
                    30000)
                .Await(
                    std::string(c.what) + ": back on the menu",
                    [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                    [&]
                    {
                        SCOPED_TRACE(c.what);
                        // A whole budget again would show as a second stop
                        // for running too long.
                        SetSetting(kSettingScriptTimeBudget, "0.3");
                        gStoppedCommandRunLogFrom = run.Log().size();
                        c.act();
                    })
                .Await(
                    std::string(c.what) + ": the command refused at once",
                    [] { return TGameRun::IsTop("screen_failed"); },
                    [&]
                    {
                        SCOPED_TRACE(c.what);
                        EXPECT_EQ(GetRunawayStopCount(), stops + 1);
                        noticeOverTheMenu("script stopped at once: ");
                    },
                    30000);
        }
        run.Await(
               "back on the menu after the last row",
               [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
               []
               {
                   // Straight to the map: a new player's first comics would
                   // play for some 20 s before it, and says nothing of the menu.
                   TPlayer::GetIfMade()->NoteComicsSeen(0);
                   EXPECT_TRUE(TGameRun::Click("play_button"));
               })
            .Await(
                "Play opens the map", [] { return MapShown(); }, [] { TGameRun::CloseWindow(); })
            .Await(
                "the quit question", [] { return TGameRun::IsTop("quit"); },
                [] { EXPECT_TRUE(TGameRun::Click("yes")); });
        StoppedCommandRunEndAndRestore(run, kStoppedCommandRunMenu);
    }
}

// The screen the log says stopped ("the screen <script> stopped: ") is the
// one the notice on top names ("The screen <file> stopped").
void StoppedCommandRunLogNamesTheNoticesScreen(const std::string& log)
{
    const std::string text = TopModalText("notice");
    const std::string said = "The screen ";
    const size_t from = text.find(said);
    ASSERT_NE(from, std::string::npos) << text;
    const size_t end = text.find(" stopped", from);
    ASSERT_NE(end, std::string::npos) << text;
    const std::string shown = text.substr(from + said.size(), end - from - said.size());
    const std::string logged = "ERROR: the screen ";
    const size_t at = log.find(logged);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t stop = log.find(" stopped: ", at);
    ASSERT_NE(stop, std::string::npos) << log;
    const std::string script = log.substr(at + logged.size(), stop - at - logged.size());
    EXPECT_EQ(script, "scripts/core/screen/" + shown) << log;
}

// A command the menu's script queues as it is read runs while the loading
// screen is still on top: the notice names the menu, whose script ran long,
// not the loading screen that only showed it, and so does the log.
TEST(StoppedCommandRun, ACommandQueuedAsTheMenuIsReadIsToldAsTheMenus)
{
    const testdeadline::TTestDeadline deadline(150, "the queued loop was not told");
    TGameRun run;
    const std::string shipped = StoppedCommandRunQueueALoopAsRead(run, kStoppedCommandRunMenu);
    int loopLine = 2;
    for (char c : shipped) loopLine += c == '\n' ? 1 : 0;
    SetSetting(kSettingScriptTimeBudget, "3");
    run.Await(
        "the notice", [] { return TGameRun::IsTop("screen_failed"); },
        [&]
        {
            const std::string place =
                "assets/scripts/core/screen/main_menu.lua:" + std::to_string(loopLine);
            EXPECT_NE(run.Log().find("runaway guard: " + place + ": script ran longer"),
                      std::string::npos)
                << run.Log();
            const std::string text = TopModalText("notice");
            EXPECT_NE(
                text.find("The screen main_menu.lua stopped: its script ran too long at " + place),
                std::string::npos)
                << text;
            StoppedCommandRunLogNamesTheNoticesScreen(run.Log());
            TGameRun::TerminateFromOutside();
        },
        60000);
    StoppedCommandRunEndAndRestore(run, kStoppedCommandRunMenu);
}

// A command the map's script queues as it is read: the notice names the map,
// and so does the log.
TEST(StoppedCommandRun, ACommandQueuedAsTheMapIsReadIsLoggedAsTheMaps)
{
    const char kMapScript[] = "scripts/core/screen/map.lua";
    const testdeadline::TTestDeadline deadline(150, "the queued loop was not told");
    TGameRun run;
    StoppedCommandRunQueueALoopAsRead(run, kMapScript);
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); })
        .Await(
            "the open menu", [] { return MenuOpen(); },
            []
            {
                SetSetting(kSettingScriptTimeBudget, "1");
                TPlayer::GetIfMade()->NoteComicsSeen(0);
                EXPECT_TRUE(TGameRun::Click("play_button"));
            })
        .Await(
            "the notice", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                const std::string text = TopModalText("notice");
                EXPECT_NE(text.find("The screen map.lua stopped: its script ran too long at "
                                    "assets/scripts/core/screen/map.lua:"),
                          std::string::npos)
                    << text;
                StoppedCommandRunLogNamesTheNoticesScreen(run.Log());
                TGameRun::TerminateFromOutside();
            },
            60000);
    StoppedCommandRunEndAndRestore(run, kMapScript);
}

// A function the menu's script puts on "gCommandQueue" that leaves handlers
// on the window script's globals that loop on every read of a missing global
// and every write of a new one: the write after the function is stopped,
// and the notice of it comes over the menu, naming the file and line that
// ran long; the menu's Quit asks (the program asks itself when the script's
// question is refused), and "Yes" ends the game.
TEST(StoppedCommandRun, LoopingGlobalsHandlersLeaveAMenuThatTellsAndQuits)
{
    const std::string poison =
        "function StoppedCommandRunPoison()\n"
        "  table.insert(gCommandQueue, function()\n"
        "    setmetatable(_G, { __index = function(t, k) while true do end end,\n"
        "                       __newindex = function(t, k, v) while true do end end })\n"
        "  end)\n"
        "end\n";
    TGameRun run;
    std::filesystem::create_directories(run.UserData());
    ReplaceScript(
        kStoppedCommandRunMenu, run.UserData() / "main_menu.lua",
        poison + StoppedCommandRunRead(std::filesystem::path("assets") / kStoppedCommandRunMenu));
    int stops = 0;
    StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); })
        .Await(
            "the open menu", [] { return MenuOpen(); },
            [&]
            {
                SetSetting(kSettingScriptTimeBudget, "0.3");
                stops = GetRunawayStopCount();
                StoppedCommandRunQueue("StoppedCommandRunPoison()");
            })
        .Await(
            "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
            [&]
            {
                EXPECT_EQ(GetRunawayStopCount(), stops + 1);
                // The place the guard logged, in the notice's words.
                const std::string log = run.Log();
                const std::string logged = "runaway guard: ";
                const size_t at = log.find(logged);
                ASSERT_NE(at, std::string::npos) << log;
                const size_t from = at + logged.size();
                const std::string place =
                    log.substr(from, log.find(": script ran longer", from) - from);
                EXPECT_TRUE(place == "assets/scripts/core/screen/main_menu.lua:3" ||
                            place == "assets/scripts/core/screen/main_menu.lua:4")
                    << place;
                const std::string text = TopModalText("notice");
                EXPECT_NE(
                    text.find("The screen main_menu.lua stopped: its script ran too long at " +
                              place + " and was stopped."),
                    std::string::npos)
                    << text;
                EXPECT_TRUE(TopModalWordsFit("notice")) << text;
                EXPECT_TRUE(TGameRun::Click("ok"));
            },
            30000)
        .Await(
            "back on the menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
            [] { EXPECT_TRUE(TGameRun::Click("quit")); })
        .Await(
            "the quit question", [] { return TGameRun::IsTop("quit"); },
            []
            {
                EXPECT_EQ(TopModalText("question"), "Do you really want to quit?");
                EXPECT_TRUE(TGameRun::Click("yes"));
            },
            30000);
    StoppedCommandRunEndAndRestore(run, kStoppedCommandRunMenu);
}

}  // namespace
