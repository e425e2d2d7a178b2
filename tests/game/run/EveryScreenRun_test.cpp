// Every screen script the game can open, found where they are kept (the
// folders of the screen scripts under assets/, listed when the test runs),
// failing at its top with an error and with a loop the runaway guard stops,
// opened from where a player opens it: the notice that names it comes over
// the screen the player was on, Back leaves that screen working, no level
// starts without the map, and Quit and Yes end the game with 0. The scripts
// are tried in a few whole games, one for each place they are opened from,
// each script mended again before the next is broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/level/GameLogicScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::MapShown;
using gametest::MenuOpen;
using gametest::ReplaceScript;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::TopModalText;

namespace
{

namespace fs = std::filesystem;

// The folders under assets/ that hold the scripts of the game's screens and
// of what the game and its screens open over them.
const char* const kEveryScreenRunFolders[] = {"scripts", "scripts/core", "scripts/core/screen", "scripts/editor"};

// Every .lua file of those folders (not their subfolders), as the game names
// them ("scripts/core/screen/map.lua").
std::vector<std::string> EveryScreenRunListed()
{
    std::vector<std::string> listed;
    for (const char* folder : kEveryScreenRunFolders)
    {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path("assets") / folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".lua")
                listed.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

std::string EveryScreenRunShipped(const std::string& script)
{
    std::ifstream in(fs::path("assets") / script, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string EveryScreenRunFileName(const std::string& script)
{
    return fs::path(script).filename().string();
}

// No level runs: what failed on the way to a level must not start one
// without the map.
bool EveryScreenRunNoLevel()
{
    return TGameRun::FindWindowOfClass(TGameLogicScreen::ClassId()) == nullptr;
}

// A whole game in which the scripts opened from one place fail in turn.
enum class EveryScreenRunGame
{
    kFromMenu,   // the main menu, a new player's
    kFromMap,    // the career map, the first comic seen
    kFromLevel,  // level 1 running, its card and tutorial closed
};

// Where a player opens a script and what its failure must leave.
struct SEveryScreenRunRoute
{
    EveryScreenRunGame game;
    // From the game's place to where the player opens it (none: there).
    std::function<void()> reach;
    std::function<bool()> there;
    // What the player does there.
    std::function<void()> open;
    // The modal the notice comes over, and that screen working after Back.
    const char* under;
    std::function<bool()> working;
    // From there back to the game's place.
    std::function<void()> leave;
    std::function<bool()> back;
    // The program asks its own quit question in place of the notice (the
    // question's script failed; "No" goes back).
    bool ownQuestion = false;
    // The screen the notice names when not the script itself: the one whose
    // script runs it (the log names the file and line).
    const char* stoppedScreen = nullptr;
};

bool EveryScreenRunOnMenu()
{
    return TGameRun::IsTop("main_menu") && MenuOpen() && EveryScreenRunNoLevel();
}

bool EveryScreenRunOnMap()
{
    return MapShown() && EveryScreenRunNoLevel();
}

bool EveryScreenRunInLevel()
{
    // Running: a level left paused under no dialog can never go on.
    return TGameRun::IsTop("game_logic") && gametest::Level() != nullptr && !gametest::Level()->IsPaused();
}

// From the level, its card or its menu, one step towards the map at a
// time, each taken once the game has stood still after the last; true on
// the map.
bool EveryScreenRunToTheMap()
{
    if (EveryScreenRunOnMap()) return true;
    if (!TGameRun::Settled(300)) return false;
    if (TGameRun::IsTop("in_game"))
        EXPECT_TRUE(TGameRun::Click("map_button"));
    else if (TGameRun::IsTop("load_level"))
        EXPECT_TRUE(TGameRun::Click("no"));
    else if (TGameRun::IsTop("intro") || TGameRun::IsTop("game_logic"))
        TGameRun::PressKey(platform::kVkEscape);
    return false;
}

// From the map, one step at a time as above, into level 1 and its menu;
// true with the menu up.
bool EveryScreenRunToTheLevelMenu()
{
    if (TGameRun::IsTop("in_game")) return true;
    if (!TGameRun::Settled(300)) return false;
    if (EveryScreenRunOnMap())
        EXPECT_TRUE(TGameRun::Click("play_button"));
    else if (TGameRun::IsTop("load_level"))
        EXPECT_TRUE(TGameRun::Click("no"));
    else if (TGameRun::IsTop("intro") || TGameRun::IsTop("game_logic"))
        TGameRun::PressKey(platform::kVkEscape);
    return false;
}

// The scripts the game never opens as a screen of their own, each with the
// route that reads it (a screen's library, its data).
const std::map<std::string, std::string> kEveryScreenRunReadBy = {};

std::map<std::string, SEveryScreenRunRoute> EveryScreenRunRoutes()
{
    using G = EveryScreenRunGame;
    auto click = [](const char* name) { return [name] { EXPECT_TRUE(TGameRun::Click(name)); }; };
    auto key = [](int32_t k) { return [k] { TGameRun::PressKey(k); }; };
    auto nothing = [] {};
    const auto onMenu = &EveryScreenRunOnMenu;
    const auto onMap = &EveryScreenRunOnMap;
    const auto inLevel = &EveryScreenRunInLevel;
    auto onProfile = [] { return TGameRun::IsTop("profile"); };
    std::map<std::string, SEveryScreenRunRoute> routes;
    const std::string s = "scripts/core/screen/";
    // From the main menu.
    for (const char* button : {"options", "help", "story", "credits"})
        routes[s + button + ".lua"] = {G::kFromMenu, nothing, onMenu, click(button), "main_menu", onMenu, nothing, onMenu};
    routes[s + "map.lua"] = {G::kFromMenu, nothing, onMenu, click("play_button"), "main_menu", onMenu, nothing, onMenu};
    routes[s + "profile.lua"] = {G::kFromMenu, nothing, onMenu, click("profile_button"), "main_menu", onMenu, nothing, onMenu};
    routes[s + "profile_name.lua"] = {G::kFromMenu,  click("profile_button"), onProfile, click("new"),
                                      "profile", onProfile,               key(platform::kVkEscape), onMenu};
    routes[s + "profile_delete.lua"] = {G::kFromMenu,  click("profile_button"), onProfile, click("delete"),
                                        "profile", onProfile,               key(platform::kVkEscape), onMenu};
    // The menu's Quit whose question failed is asked by the program over
    // the notice of the menu's stop: "No" leaves the notice, Back the menu.
    auto noticeOnce = std::make_shared<bool>(false);
    routes["scripts/core/quitverify.lua"] = {G::kFromMenu,
                                             [noticeOnce] { *noticeOnce = false; },
                                             onMenu,
                                             click("quit"),
                                             "main_menu",
                                             [noticeOnce]
                                             {
                                                 if (TGameRun::IsTop("screen_failed") && !*noticeOnce)
                                                 {
                                                     *noticeOnce = true;
                                                     EXPECT_NE(TopModalText("notice").find("main_menu.lua"),
                                                               std::string::npos);
                                                     EXPECT_TRUE(TGameRun::Click("ok"));
                                                 }
                                                 return EveryScreenRunOnMenu();
                                             },
                                             nothing,
                                             onMenu,
                                             true};
    // The pause the game opens as its window loses the focus: the notice
    // over the menu, once; the focus comes back after Back.
    routes[s + "pause.lua"] = {G::kFromMenu, nothing, onMenu, [] { TGameRun::SetFocus(false); }, "main_menu", onMenu,
                               [] { TGameRun::SetFocus(true); }, onMenu};
    // A new player's first Play: the map loads its pictures behind the
    // loading screen, then hands over to the due comic.
    routes[s + "comics.lua"] = {G::kFromMenu, nothing, onMenu, click("play_button"), "map", onMap,
                                key(platform::kVkEscape), onMenu};
    // From the map.
    routes[s + "main_menu.lua"] = {G::kFromMap, nothing, onMap, click("main_menu_button"), "map", onMap, nothing, onMap};
    routes[s + "game_logic.lua"] = {G::kFromMap, nothing, onMap, click("play_button"), "map", onMap, nothing, onMap};
    // The loading screen the map's Play opens for the level's pictures (a
    // first Play from the menu loads nothing: the menu has loaded what the
    // map shows). The level gets its pictures at once and opens its card;
    // the notice comes over the card. From there, the level's menu leads back
    // to the map.
    routes[s + "load.lua"] = {G::kFromMap,
                              nothing,
                              onMap,
                              click("play_button"),
                              "intro",
                              [] { return TGameRun::IsTop("intro") || EveryScreenRunInLevel(); },
                              nothing,
                              EveryScreenRunToTheMap};
    // The map's question whether to go on with the level kept as the level's
    // menu went to the map: the map's script runs it, and the notice names
    // the map, over the map.
    routes["scripts/core/load_level.lua"] = {G::kFromMap, nothing, EveryScreenRunToTheLevelMenu, click("map_button"),
                                             "map", onMap, nothing, onMap, false, "map.lua"};
    // The level's card, opened as the map's Play starts level 1: the notice
    // over the level, which runs; its menu leads back to the map.
    routes[s + "intro.lua"] = {G::kFromMap, nothing, onMap, click("play_button"), "game_logic", inLevel, nothing,
                               EveryScreenRunToTheMap};
    // In a level.
    routes[s + "in_game.lua"] = {G::kFromLevel, nothing, inLevel, key(platform::kVkEscape), "game_logic", inLevel,
                                 nothing, inLevel};
    // The level's result: level 1 won (a level is won once; the second
    // failure comes with the level lost). The level stands under the
    // notice, its clock stopped.
    routes[s + "game_over.lua"] = {G::kFromLevel,
                                   nothing,
                                   inLevel,
                                   []
                                   {
                                       gametest::Level()->GetGameInfo().gofTime = 500;
                                       gametest::Level()->FinishLevel(!gametest::Level()->IsWon());
                                   },
                                   "game_logic",
                                   inLevel,
                                   nothing,
                                   inLevel};
    return routes;
}

// The scripts this test cannot open as a player does yet, each with why;
// every one of them is named in the test's output.
const std::map<std::string, std::string> kEveryScreenRunNotTried = {
    {"scripts/mainloop.lua", "the game's first screen: its failure ends the start (Startup tests)"},
    {"scripts/core/notice.lua",
     "read by every notice and question with ReadFile, which the broken copy this test puts in place does not reach yet"},
    {"scripts/core/screen/credits_list.lua", "the list the credits screen reads (no screen of its own)"},
    {"scripts/core/save_failed.lua", "needs a profile that cannot be saved"},
    {"scripts/core/profile_damaged.lua", "needs a damaged profile at the start"},
    {"scripts/editor/editor.lua", "the level editor"},
    {"scripts/editor/editor_common.lua", "the level editor"},
    {"scripts/editor/editor_options.lua", "the level editor"},
    {"scripts/editor/editor_options_le.lua", "the level editor"},
    {"scripts/editor/editor_options_s.lua", "the level editor"},
};

struct SEveryScreenRunKind
{
    const char* what;
    std::string top;  // put before the shipped script
};

const SEveryScreenRunKind kEveryScreenRunKinds[] = {
    {"an error at its top", "error('broken at its top')\n"},
    {"a loop at its top", "local n = 0\nwhile true do n = n + 1 end\n"},
};

// The steps that break script in the kind's way at the route's place, check
// the notice and the screen under it, mend it and go back.
void EveryScreenRunFail(TGameRun& run, const std::string& script, const SEveryScreenRunRoute& route,
                        const SEveryScreenRunKind& kind)
{
    const std::string name = route.stoppedScreen != nullptr ? route.stoppedScreen : EveryScreenRunFileName(script);
    const std::string what = script + ", " + kind.what;
    // The place given by a route's condition, or the game settled elsewhere:
    // either way the step is over, and its act tells which.
    auto orSettled = [](std::function<bool()> ready) { return [ready] { return ready() || TGameRun::Settled(); }; };
    run.Do("to where " + what + " opens", route.reach)
        .Step("where " + what + " opens", orSettled(route.there),
              [&run, script, kind, route, what]
              {
                  ASSERT_TRUE(route.there()) << what << ": the game settled on " << TGameRun::TopModalName().CStr();
                  SetSetting(kSettingScriptTimeBudget, "0.5");
                  ReplaceScript(script.c_str(), run.UserData() / "broken.lua",
                                kind.top + EveryScreenRunShipped(script));
                  route.open();
              })
        .Step("the notice for " + what,
              orSettled([route] { return TGameRun::IsTop(route.ownQuestion ? "quit" : "screen_failed"); }),
              [name, route, what]
              {
                  if (route.ownQuestion)
                  {
                      ASSERT_TRUE(TGameRun::IsTop("quit"))
                          << what << ": no question; the game settled on " << TGameRun::TopModalName().CStr();
                      EXPECT_EQ(TopModalText("question"), "Do you really want to quit?") << what;
                      EXPECT_TRUE(TGameRun::Click("no")) << what;
                      return;
                  }
                  ASSERT_TRUE(TGameRun::IsTop("screen_failed"))
                      << what << ": no notice; the game settled on " << TGameRun::TopModalName().CStr();
                  const std::string text = TopModalText("notice");
                  EXPECT_NE(text.find("The screen " + name), std::string::npos) << what << ": " << text;
                  TWindow* under = GetWindowManager()->GetModal(1);
                  ASSERT_NE(under, nullptr) << what;
                  EXPECT_EQ(std::string(under->GetName().CStr()), route.under) << what;
                  EXPECT_TRUE(TGameRun::Click("ok")) << what;
              },
              30000)
        .Step("the screen under the notice for " + what + " works", orSettled(route.working),
              [script, route, what]
              {
                  ASSERT_TRUE(route.working()) << what << ": the game settled on " << TGameRun::TopModalName().CStr();
                  ReplaceScript(script.c_str(), {}, "");
                  SetSetting(kSettingScriptTimeBudget, "");
                  route.leave();
              })
        .Step("back from " + what, orSettled(route.back),
              [route, what]
              { ASSERT_TRUE(route.back()) << what << ": the game settled on " << TGameRun::TopModalName().CStr(); });
}

// From wherever the last script left the player (the menu, the map, a
// level or its menu), the way a player goes to the main menu; there Quit and
// Yes end the game with 0.
void EveryScreenRunQuit(TGameRun& run)
{
    for (int hop = 0; hop < 3; ++hop)
        run.Step("towards the menu", [] { return TGameRun::Settled(1000); },
                 []
                 {
                     if (EveryScreenRunOnMenu()) return;
                     if (TGameRun::IsTop("in_game"))
                         EXPECT_TRUE(TGameRun::Click("main_menu_button"));
                     else if (TGameRun::IsTop("game_logic"))
                         TGameRun::PressKey(platform::kVkEscape);
                     else if (MapShown())
                         EXPECT_TRUE(TGameRun::Click("main_menu_button"));
                     else
                         ADD_FAILURE() << "settled on " << TGameRun::TopModalName().CStr();
                 });
    run.Step("the menu, to quit", [] { return EveryScreenRunOnMenu() || TGameRun::Settled(); },
             [] {
                 ASSERT_TRUE(EveryScreenRunOnMenu()) << TGameRun::TopModalName().CStr();
                 EXPECT_TRUE(TGameRun::Click("quit"));
             })
        .Step("the quit question", [] { return TGameRun::IsTop("quit") || TGameRun::Settled(); },
              [] {
                  ASSERT_TRUE(TGameRun::IsTop("quit"));
                  EXPECT_TRUE(TGameRun::Click("yes"));
              });
}

TEST(EveryScreenRun, EveryScreenScriptFailingAtItsTopLeavesAWorkingScreen)
{
    const std::map<std::string, SEveryScreenRunRoute> routes = EveryScreenRunRoutes();
    const std::vector<std::string> listed = EveryScreenRunListed();
    ASSERT_FALSE(listed.empty()) << "no screen scripts under assets/";
    std::map<EveryScreenRunGame, std::vector<std::string>> games;
    for (const std::string& script : listed)
    {
        if (routes.count(script) != 0)
        {
            std::vector<std::string>& game = games[routes.at(script).game];
            // What leaves the player elsewhere than where the game's scripts
            // open goes last.
            if (script.find("intro.lua") != std::string::npos || script.find("game_over.lua") != std::string::npos)
                game.push_back(script);
            else
                game.insert(std::find_if(game.begin(), game.end(),
                                         [](const std::string& s)
                                         {
                                             return s.find("intro.lua") != std::string::npos ||
                                                    s.find("game_over.lua") != std::string::npos;
                                         }),
                            script);
            continue;
        }
        if (kEveryScreenRunReadBy.count(script) != 0) continue;
        auto notTried = kEveryScreenRunNotTried.find(script);
        if (notTried != kEveryScreenRunNotTried.end())
        {
            std::printf("[ note ] %s is not opened here: %s\n", script.c_str(), notTried->second.c_str());
            continue;
        }
        ADD_FAILURE() << script << " has no place a player opens it from in this test";
    }
    // A script read by a screen fails as that screen does.
    for (const auto& [script, reader] : kEveryScreenRunReadBy)
        if (std::find(listed.begin(), listed.end(), script) != listed.end())
            games[routes.at(reader).game].push_back(script);

    for (auto& [game, scripts] : games)
    {
        // EVERY_SCREEN_ONLY=<game's number> plays that game alone (when
        // looking into one place).
        if (const char* only = std::getenv("EVERY_SCREEN_ONLY"); only && std::atoi(only) != int(game)) continue;
        SCOPED_TRACE(int(game));
        TGameRun run;
        StartFromKeptOpening(run, [] { TGameRun::PressKey('A'); });
        if (game == EveryScreenRunGame::kFromMap || game == EveryScreenRunGame::kFromLevel)
        {
            // The first comic plays and is skipped: the map shows itself.
            run.Step("the menu", [] { return EveryScreenRunOnMenu() || TGameRun::Settled(); },
                     [] { EXPECT_TRUE(TGameRun::Click("play_button")); })
                .Step("the first comic", [] { return TGameRun::IsTop("comics") || TGameRun::Settled(); },
                      [] {
                          ASSERT_TRUE(TGameRun::IsTop("comics"));
                          TGameRun::PressKey(platform::kVkEscape);
                      });
        }
        if (game == EveryScreenRunGame::kFromLevel)
        {
            run.Step("the map", [] { return EveryScreenRunOnMap() || TGameRun::Settled(); },
                     [] { EXPECT_TRUE(TGameRun::Click("play_button")); })
                .Step("level 1 under its card", gametest::IntroOf(1), [] { TGameRun::PressKey(platform::kVkReturn); })
                .Step("the card closes", [] { return TGameRun::IsTop("game_logic"); },
                      [] { TGameRun::ClickAt(512, 386); })
                .Step("the tutorial's close button asks", [] { return TGameRun::IsTop("close_tutorial"); },
                      [] { ASSERT_TRUE(TGameRun::Click("yes")); });
        }
        for (const std::string& script : scripts)
        {
            const std::string& routeOf = kEveryScreenRunReadBy.count(script) ? kEveryScreenRunReadBy.at(script) : script;
            for (const SEveryScreenRunKind& kind : kEveryScreenRunKinds)
                EveryScreenRunFail(run, script, routes.at(routeOf), kind);
        }
        EveryScreenRunQuit(run);
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        const std::string log = run.Log();
        EXPECT_EQ(log.find("cannot start"), std::string::npos) << log;
        EXPECT_EQ(log.find("cannot go on"), std::string::npos) << log;
        for (const std::string& script : scripts)
            EXPECT_NE(log.find(routes.count(script) && (routes.at(script).ownQuestion || routes.at(script).stoppedScreen)
                                   ? script
                                   : "the screen " + script),
                      std::string::npos)
                << script << "\n" << log;
        // The pause opened by the program itself is not opened again over
        // its own notice, and the log says so.
        if (std::find(scripts.begin(), scripts.end(), "scripts/core/screen/pause.lua") != scripts.end())
        {
            EXPECT_NE(log.find("the pause failed as it opened: not opened again"), std::string::npos) << log;
        }
        for (const std::string& script : scripts) ReplaceScript(script.c_str(), {}, "");
        SetSetting(kSettingScriptTimeBudget, "");
        if (HasFailure()) break;
    }
}

}  // namespace
