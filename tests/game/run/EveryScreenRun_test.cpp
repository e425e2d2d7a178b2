// Every screen script the game can open, found where they are kept (the
// folders of the screen scripts under assets/, listed when the test runs),
// failing at its top with an error and with a loop the runaway guard stops,
// opened from where a player opens it: the notice that names it comes over
// the screen the player was on, Back leaves that screen working, no level
// starts without the map, and Quit and Yes end the game with 0. A library a
// screen reads fails as that screen (the notice names both); a list read as
// its screen opens leaves that screen up without it. The scripts are tried
// in a few whole games, one for each place they are opened from, each script
// mended again before the next is broken; what opens at the start (the
// damaged profile's notice) gets a start of its own for each way of failing.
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

#include "core/Event.h"
#include "core/Prefs.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/editor/Editor.h"
#include "game/level/GameLogicScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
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
    kAtStart,    // the start of a game whose profile file was damaged: a
                 // game of its own for each way of failing
    kInEditor,   // the main menu, a new player's, and the level editor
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
    std::string stoppedScreen = {};
    // A list the screen of that name reads and shows empty when it fails
    // (logged): that screen comes up in place of the notice.
    const char* shownEmpty = nullptr;
    // A library that failed as its reader opened: the notice names the
    // reader, and the library where it failed.
    bool libraryNamed = false;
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

// The level editor, when it has loaded what it shows.
TEditor* EveryScreenRunEditor()
{
    auto* editor = static_cast<TEditor*>(TGameRun::FindWindowOfClass(TEditor::ClassId()));
    return editor != nullptr && editor->IsReady() ? editor : nullptr;
}

bool EveryScreenRunInEditor()
{
    return TGameRun::IsTop("editor") && EveryScreenRunEditor() != nullptr && EveryScreenRunNoLevel();
}

int8_t EveryScreenRunF(int n)
{
    return static_cast<int8_t>(platform::kVkF1 + n - 1);
}

// From the menu (open or closed, with its buttons or not), one step at a
// time as above, to the open menu; true there.
bool EveryScreenRunMenuOpened()
{
    if (EveryScreenRunOnMenu()) return true;
    if (!TGameRun::Settled(300)) return false;
    if (TGameRun::IsTop("main_menu") && ClosedMenu()) TGameRun::PressKey('A');
    return false;
}

// From the open menu, one step at a time, into the editor (the menu's
// Ctrl+E); true there, ready.
bool EveryScreenRunToTheEditor()
{
    if (EveryScreenRunInEditor()) return true;
    if (!TGameRun::Settled(300)) return false;
    if (EveryScreenRunMenuOpened()) TGameRun::PressKey('E', kModControl);
    return false;
}

// In the editor, a catalogue picture placed and chosen (the catalogue's
// first picture, set down in the middle of the level); true then.
bool EveryScreenRunToAnElement()
{
    if (!EveryScreenRunToTheEditor()) return false;
    TEditor* editor = EveryScreenRunEditor();
    if (editor->GetMode() == TEditor::kModeEdit && editor->GetSelectedElement() != nullptr) return true;
    if (!TGameRun::Settled(300)) return false;
    if (editor->GetMode() != TEditor::kModeCatalogue)
        TGameRun::PressKey(EveryScreenRunF(2));
    else
        TGameRun::ClickAt(60, 60);
    return false;
}

// In the editor, a new slot chosen; true then.
bool EveryScreenRunToASlot()
{
    if (!EveryScreenRunToTheEditor()) return false;
    TEditor* editor = EveryScreenRunEditor();
    if (editor->GetMode() == TEditor::kModeEdit && editor->GetSelectedSlot() != nullptr) return true;
    if (!TGameRun::Settled(300)) return false;
    TGameRun::PressKey(EveryScreenRunF(editor->GetMode() == TEditor::kModeEdit ? 5 : 1));
    return false;
}

// From the editor, or its options, the options' way out to the main menu,
// one step at a time; true on the open menu.
bool EveryScreenRunOutOfTheEditor()
{
    if (EveryScreenRunOnMenu()) return true;
    if (!TGameRun::Settled(300)) return false;
    if (TGameRun::IsTop("editor"))
        TGameRun::PressKey(platform::kVkEscape);
    else if (TGameRun::IsTop("editor_options"))
        EXPECT_TRUE(TGameRun::Click("exit_button"));
    else
        EveryScreenRunMenuOpened();
    return false;
}

// The scripts the game never opens as a screen of their own, each with the
// routes that read it (a screen's library, its data): the first route of
// each reader.
const std::multimap<std::string, std::string> kEveryScreenRunReadBy = {
    // Every notice and question reads it before it puts up its modal.
    {"scripts/core/notice.lua", "scripts/core/screen/pause.lua"},
    {"scripts/core/notice.lua", "scripts/core/save_failed.lua"},
    {"scripts/core/notice.lua", "scripts/core/load_level.lua"},
    {"scripts/core/notice.lua", "scripts/core/profile_damaged.lua"},
    {"scripts/editor/editor_common.lua", "scripts/editor/editor_options.lua"},
};

// The save that follows the player's change of a setting (the sound's).
void EveryScreenRunSaveASetting()
{
    TPlayer* player = TPlayer::GetIfMade();
    ASSERT_NE(player, nullptr);
    player->SetSoundOff(player->GetSoundOff());
}

bool EveryScreenRunRefuseSaves(const char*)
{
    return false;
}

// Modals of that name on the stack.
int EveryScreenRunModals(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    int n = 0;
    for (int d = 0; wm != nullptr && d < wm->GetModalCount(); ++d)
        if (wm->GetModal(d)->GetName() == TString(name)) ++n;
    return n;
}

std::multimap<std::string, SEveryScreenRunRoute> EveryScreenRunRoutes()
{
    using G = EveryScreenRunGame;
    auto click = [](const char* name) { return [name] { EXPECT_TRUE(TGameRun::Click(name)); }; };
    auto key = [](int32_t k) { return [k] { TGameRun::PressKey(k); }; };
    auto nothing = [] {};
    const auto onMenu = &EveryScreenRunOnMenu;
    const auto onMap = &EveryScreenRunOnMap;
    const auto inLevel = &EveryScreenRunInLevel;
    auto onProfile = [] { return TGameRun::IsTop("profile"); };
    std::multimap<std::string, SEveryScreenRunRoute> routes;
    const std::string s = "scripts/core/screen/";
    // From the main menu.
    for (const char* button : {"options", "help", "story", "credits"})
        routes.insert({s + button + ".lua", {G::kFromMenu, nothing, onMenu, click(button), "main_menu", onMenu, nothing, onMenu}});
    routes.insert({s + "map.lua", {G::kFromMenu, nothing, onMenu, click("play_button"), "main_menu", onMenu, nothing, onMenu}});
    routes.insert({s + "profile.lua", {G::kFromMenu, nothing, onMenu, click("profile_button"), "main_menu", onMenu, nothing, onMenu}});
    routes.insert({s + "profile_name.lua", {G::kFromMenu,  click("profile_button"), onProfile, click("new"),
                                      "profile", onProfile,               key(platform::kVkEscape), onMenu}});
    routes.insert({s + "profile_delete.lua", {G::kFromMenu,  click("profile_button"), onProfile, click("delete"),
                                        "profile", onProfile,               key(platform::kVkEscape), onMenu}});
    // The menu's Quit whose question failed is asked by the program over
    // the notice of the menu's stop: "No" leaves the notice, Back the menu.
    auto noticeOnce = std::make_shared<bool>(false);
    routes.insert({"scripts/core/quitverify.lua", {G::kFromMenu,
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
                                             true}});
    // The pause the game opens as its window loses the focus: the notice
    // over the menu, once; the focus comes back after Back.
    routes.insert({s + "pause.lua", {G::kFromMenu, nothing, onMenu, [] { TGameRun::SetFocus(false); }, "main_menu", onMenu,
                               [] { TGameRun::SetFocus(true); }, onMenu}});
    // A new player's first Play: the map loads its pictures behind the
    // loading screen, then hands over to the due comic.
    routes.insert({s + "comics.lua", {G::kFromMenu, nothing, onMenu, click("play_button"), "map", onMap,
                                key(platform::kVkEscape), onMenu}});
    // From the map.
    routes.insert({s + "main_menu.lua", {G::kFromMap, nothing, onMap, click("main_menu_button"), "map", onMap, nothing, onMap}});
    routes.insert({s + "game_logic.lua", {G::kFromMap, nothing, onMap, click("play_button"), "map", onMap, nothing, onMap}});
    // The loading screen the map's Play opens for the level's pictures (a
    // first Play from the menu loads nothing: the menu has loaded what the
    // map shows). The level gets its pictures at once and opens its card;
    // the notice comes over the card. From there, the level's menu leads back
    // to the map.
    routes.insert({s + "load.lua", {G::kFromMap,
                              nothing,
                              onMap,
                              click("play_button"),
                              "intro",
                              [] { return TGameRun::IsTop("intro") || EveryScreenRunInLevel(); },
                              nothing,
                              EveryScreenRunToTheMap}});
    // The map's question whether to go on with the level kept as the level's
    // menu went to the map: the map's script runs it, and the notice names
    // the map, over the map.
    routes.insert({"scripts/core/load_level.lua", {G::kFromMap, nothing, EveryScreenRunToTheLevelMenu, click("map_button"),
                                             "map", onMap, nothing, onMap, false, "map.lua"}});
    // The level's card, opened as the map's Play starts level 1: the notice
    // over the level, which runs; its menu leads back to the map.
    routes.insert({s + "intro.lua", {G::kFromMap, nothing, onMap, click("play_button"), "game_logic", inLevel, nothing,
                               EveryScreenRunToTheMap}});
    // In a level.
    routes.insert({s + "in_game.lua", {G::kFromLevel, nothing, inLevel, key(platform::kVkEscape), "game_logic", inLevel,
                                 nothing, inLevel}});
    // The level's result: level 1 won (a level is won once; the second
    // failure comes with the level lost). The level stands under the
    // notice, its clock stopped.
    routes.insert({s + "game_over.lua", {G::kFromLevel,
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
                                   inLevel}});
    // The level's pause, opened as the window loses the focus while the
    // level runs: the level stands under the notice, once, and goes on as
    // the focus comes back.
    routes.insert({s + "pause.lua",
                   {G::kFromLevel, nothing, inLevel, [] { TGameRun::SetFocus(false); }, "game_logic",
                    [] { return TGameRun::IsTop("game_logic") && gametest::Level() != nullptr; },
                    [] { TGameRun::SetFocus(true); }, inLevel}});
    // The notice that the profile cannot be saved, over the menu as a
    // setting the player changed is not saved; told once: after Back no
    // other comes. The next save works again, before the next script fails.
    routes.insert({"scripts/core/save_failed.lua",
                   {G::kFromMenu, nothing, onMenu,
                    []
                    {
                        TPrefs::SetSaveHookForTest(&EveryScreenRunRefuseSaves);
                        EveryScreenRunSaveASetting();
                    },
                    "main_menu",
                    [] { return EveryScreenRunOnMenu() && EveryScreenRunModals("save_failed") == 0; },
                    []
                    {
                        TPrefs::SetSaveHookForTest(nullptr);
                        EveryScreenRunSaveASetting();
                        EXPECT_FALSE(TPlayer::GetIfMade()->IsSaveFailing());
                    },
                    [] { return EveryScreenRunOnMenu() && EveryScreenRunModals("save_failed") == 0; }}});
    // The same over a level in play, which it holds while it is up: the
    // level goes on under the notice.
    routes.insert({"scripts/core/save_failed.lua",
                   {G::kFromLevel, nothing, inLevel,
                    []
                    {
                        TPrefs::SetSaveHookForTest(&EveryScreenRunRefuseSaves);
                        EveryScreenRunSaveASetting();
                    },
                    "game_logic", [] { return EveryScreenRunInLevel() && EveryScreenRunModals("save_failed") == 0; },
                    []
                    {
                        TPrefs::SetSaveHookForTest(nullptr);
                        EveryScreenRunSaveASetting();
                        EXPECT_FALSE(TPlayer::GetIfMade()->IsSaveFailing());
                    },
                    [] { return EveryScreenRunInLevel() && EveryScreenRunModals("save_failed") == 0; }}});
    // The notice that the profile file was damaged, at the start over the
    // menu (the game's start is the way there).
    routes.insert({"scripts/core/profile_damaged.lua",
                   {G::kAtStart, nothing, ClosedMenu, nothing, "main_menu",
                    [] { return TGameRun::IsTop("main_menu") && ClosedMenu(); }, nothing, EveryScreenRunMenuOpened}});
    // The credits' list, which the credits read as they open: they come up
    // without it (said in the log), and their button goes back to the menu.
    routes.insert({s + "credits_list.lua",
                   {G::kFromMenu, nothing, onMenu, click("credits"), "main_menu",
                    [] { return TGameRun::IsTop("credits"); }, click("ok_button"), onMenu, false, "", "credits"}});
    // The level editor, from the open menu's Ctrl+E; its dialogs from the
    // editor: the options on Escape, a picture's and a slot's on a right
    // click over the chosen one. Back from them is the options' way out.
    routes.insert({"scripts/editor/editor.lua",
                   {G::kInEditor, nothing, onMenu, [] { TGameRun::PressKey('E', kModControl); }, "main_menu",
                    onMenu, nothing, onMenu}});
    routes.insert({"scripts/editor/editor_options.lua",
                   {G::kInEditor, nothing, EveryScreenRunToTheEditor, key(platform::kVkEscape), "editor",
                    EveryScreenRunInEditor, nothing, EveryScreenRunOutOfTheEditor}});
    routes.insert({"scripts/editor/editor_options_le.lua",
                   {G::kInEditor, nothing, EveryScreenRunToAnElement, [] { TGameRun::RightClickAt(400, 300); },
                    "editor", EveryScreenRunInEditor, nothing, EveryScreenRunOutOfTheEditor}});
    routes.insert({"scripts/editor/editor_options_s.lua",
                   {G::kInEditor, nothing, EveryScreenRunToASlot,
                    []
                    {
                        const TEditor::SSlot* slot = EveryScreenRunEditor()->GetSelectedSlot();
                        TGameRun::RightClickAt(slot->x, slot->y);
                    },
                    "editor", EveryScreenRunInEditor, nothing, EveryScreenRunOutOfTheEditor}});
    return routes;
}

// The scripts this test cannot open as a player does yet, each with why;
// every one of them is named in the test's output.
const std::map<std::string, std::string> kEveryScreenRunNotTried = {
    {"scripts/mainloop.lua", "the game's first screen: its failure ends the start (ProgramRun tests)"},
};

struct SEveryScreenRunKind
{
    const char* what;
    std::string top;  // put before the shipped script
    bool loops;
};

const SEveryScreenRunKind kEveryScreenRunKinds[] = {
    {"an error at its top", "error('broken at its top')\n", false},
    {"a loop at its top", "local n = 0\nwhile true do n = n + 1 end\n", true},
};

// The steps that break script in the kind's way at the route's place, check
// the notice and the screen under it, mend it and go back.
void EveryScreenRunFail(TGameRun& run, const std::string& script, SEveryScreenRunRoute route,
                        const SEveryScreenRunKind& kind)
{
    // A list read as its screen opens runs on that screen's time: one that
    // loops has spent it, and the screen is stopped with it.
    if (route.shownEmpty != nullptr && kind.loops)
    {
        route.stoppedScreen = std::string(route.shownEmpty) + ".lua";
        route.shownEmpty = nullptr;
        route.working = route.back;
        route.leave = [] {};
    }
    const std::string name = !route.stoppedScreen.empty() ? route.stoppedScreen : EveryScreenRunFileName(script);
    const std::string what = script + ", " + kind.what;
    // The place given by a route's condition, or the game settled elsewhere:
    // either way the step is over, and its act tells which.
    auto orSettled = [](std::function<bool()> ready) { return [ready] { return ready() || TGameRun::Settled(); }; };
    auto breakIt = [&run, script, kind]
    {
        SetSetting(kSettingScriptTimeBudget, "0.5");
        ReplaceScript(script.c_str(), run.UserData() / "broken.lua", kind.top + EveryScreenRunShipped(script));
    };
    // What fails at the start is broken before the game gets there: as the
    // game's first pass begins, the player's way there is the start.
    if (route.game == EveryScreenRunGame::kAtStart)
        run.Step("the start with " + what, [] { return true; }, breakIt);
    else
        run.Do("to where " + what + " opens", route.reach)
            .Step("where " + what + " opens", orSettled(route.there),
                  [breakIt, route, what]
                  {
                      ASSERT_TRUE(route.there())
                          << what << ": the game settled on " << TGameRun::TopModalName().CStr();
                      breakIt();
                      route.open();
                  });
    const char* shown = route.ownQuestion ? "quit" : route.shownEmpty != nullptr ? route.shownEmpty : "screen_failed";
    run.Step("the notice for " + what, orSettled([shown] { return TGameRun::IsTop(shown); }),
              [name, route, what, shown, script]
              {
                  if (route.shownEmpty != nullptr)
                  {
                      // No notice: the screen shows what it has.
                      ASSERT_TRUE(TGameRun::IsTop(shown))
                          << what << ": the game settled on " << TGameRun::TopModalName().CStr();
                      EXPECT_EQ(EveryScreenRunModals("screen_failed"), 0) << what;
                      return;
                  }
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
                  // A library names itself in the words, where it failed.
                  if (route.libraryNamed)
                  {
                      EXPECT_NE(text.find(EveryScreenRunFileName(script)), std::string::npos) << what << ": " << text;
                  }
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

// One script broken at one of its routes.
struct SEveryScreenRunCase
{
    std::string script;
    SEveryScreenRunRoute route;
};

// The profile file the last run left, damaged where its check finds it (a
// bit of the install's key flipped): the player and the progress are kept,
// and the start tells the damage.
void EveryScreenRunDamageTheProfile(const fs::path& file)
{
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t key = bytes.rfind("IKEY");
    ASSERT_NE(key, std::string::npos) << file;
    ASSERT_LT(key + 8, bytes.size()) << file;
    bytes[key + 8] = static_cast<char>(bytes[key + 8] ^ 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The log of a run of those cases names each script that failed, and the
// game neither failed to start nor gave up.
void EveryScreenRunCheckLog(const std::string& log, const std::vector<SEveryScreenRunCase>& cases)
{
    EXPECT_EQ(log.find("cannot start"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot go on"), std::string::npos) << log;
    for (const SEveryScreenRunCase& c : cases)
    {
        const bool plain = !c.route.ownQuestion && c.route.stoppedScreen.empty() && c.route.shownEmpty == nullptr;
        EXPECT_NE(log.find(plain ? "the screen " + c.script : c.script), std::string::npos) << c.script << "\n" << log;
    }
    // The save notice is opened once for each spell of failing saves (each
    // way of failing is one).
    size_t saveNotices = 0;
    for (const SEveryScreenRunCase& c : cases)
        if (c.script == "scripts/core/save_failed.lua" || c.route.stoppedScreen == "save_failed.lua")
            saveNotices += std::size(kEveryScreenRunKinds);
    const std::string told = "The player is told that the profile cannot be saved";
    size_t toldTimes = 0;
    for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1)) ++toldTimes;
    EXPECT_EQ(toldTimes, saveNotices) << log;
    // The pause opened by the program itself is not opened again over its
    // own notice, and the log says so.
    for (const SEveryScreenRunCase& c : cases)
        if (c.script == "scripts/core/screen/pause.lua")
        {
            EXPECT_NE(log.find("the pause failed as it opened: not opened again"), std::string::npos) << log;
            break;
        }
}

// The cases of every listed script, by the game they are tried in; a
// script with no route is a failure of the calling test when listed says
// so, and one this test does not open yet is named in its output.
std::map<EveryScreenRunGame, std::vector<SEveryScreenRunCase>> EveryScreenRunGames(bool listed)
{
    const std::multimap<std::string, SEveryScreenRunRoute> routes = EveryScreenRunRoutes();
    const std::vector<std::string> scripts = EveryScreenRunListed();
    EXPECT_TRUE(!listed || !scripts.empty()) << "no screen scripts under assets/";
    std::map<EveryScreenRunGame, std::vector<SEveryScreenRunCase>> games;
    // What leaves the player elsewhere than where the game's scripts open
    // goes last.
    auto add = [&games](const std::string& script, const SEveryScreenRunRoute& route)
    {
        auto last = [](const SEveryScreenRunCase& c)
        { return c.script.find("intro.lua") != std::string::npos || c.script.find("game_over.lua") != std::string::npos; };
        std::vector<SEveryScreenRunCase>& game = games[route.game];
        SEveryScreenRunCase c{script, route};
        if (last(c))
            game.push_back(c);
        else
            game.insert(std::find_if(game.begin(), game.end(), last), c);
    };
    for (const std::string& script : scripts)
    {
        bool routed = false;
        for (auto [it, end] = routes.equal_range(script); it != end; ++it, routed = true) add(script, it->second);
        // A script read by a screen fails as that screen does.
        for (auto [it, end] = kEveryScreenRunReadBy.equal_range(script); it != end; ++it, routed = true)
        {
            auto reader = routes.find(it->second);
            if (reader == routes.end())
            {
                ADD_FAILURE() << it->second << " reads " << script << " and has no route";
                continue;
            }
            SEveryScreenRunRoute route = reader->second;
            route.libraryNamed = route.stoppedScreen.empty();
            if (route.stoppedScreen.empty()) route.stoppedScreen = EveryScreenRunFileName(it->second);
            add(script, route);
        }
        if (routed || !listed) continue;
        auto notTried = kEveryScreenRunNotTried.find(script);
        if (notTried != kEveryScreenRunNotTried.end())
        {
            std::printf("[ note ] %s is not opened here: %s\n", script.c_str(), notTried->second.c_str());
            continue;
        }
        ADD_FAILURE() << script << " has no place a player opens it from in this test";
    }
    return games;
}

// The cases of that game, played.
void EveryScreenRunPlay(EveryScreenRunGame game, const std::vector<SEveryScreenRunCase>& cases)
{
    // EVERY_SCREEN_ONLY=<game's number> plays that game alone (when
    // looking into one place).
    if (const char* only = std::getenv("EVERY_SCREEN_ONLY"); only && std::atoi(only) != int(game)) return;
    SCOPED_TRACE(int(game));
    ASSERT_FALSE(cases.empty()) << "no script is opened from here";
    TGameRun run;
    if (game == EveryScreenRunGame::kAtStart)
    {
        // The kept player's profile, then a start with it damaged for
        // each script and way of failing.
        StartFromKeptOpening(run, [] { TGameRun::TerminateFromOutside(); });
        ASSERT_EQ(run.Run(), 0) << run.FailureText() << run.Log();
        for (const SEveryScreenRunCase& c : cases)
            for (const SEveryScreenRunKind& kind : kEveryScreenRunKinds)
            {
                SCOPED_TRACE(c.script + ", " + kind.what);
                EveryScreenRunDamageTheProfile(run.UserData() / "users" / "prefs.dat");
                EveryScreenRunFail(run, c.script, c.route, kind);
                EveryScreenRunQuit(run);
                EXPECT_EQ(run.Run(), 0);
                EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
                EveryScreenRunCheckLog(run.Log(), {c});
                SetSetting(kSettingScriptTimeBudget, "");
                if (::testing::Test::HasFailure()) return;
            }
        return;
    }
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
    for (const SEveryScreenRunCase& c : cases)
        for (const SEveryScreenRunKind& kind : kEveryScreenRunKinds) EveryScreenRunFail(run, c.script, c.route, kind);
    EveryScreenRunQuit(run);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EveryScreenRunCheckLog(run.Log(), cases);
    TPrefs::SetSaveHookForTest(nullptr);
    SetSetting(kSettingScriptTimeBudget, "");
}

TEST(EveryScreenRun, EveryScreenScriptFailingAtItsTopLeavesAWorkingScreen)
{
    // Every listed script has its place here; the menu's are tried.
    auto games = EveryScreenRunGames(true);
    EveryScreenRunPlay(EveryScreenRunGame::kFromMenu, games[EveryScreenRunGame::kFromMenu]);
}

TEST(EveryScreenRun, TheMapsScriptsFailingAtTheirTopLeaveAWorkingScreen)
{
    auto games = EveryScreenRunGames(false);
    EveryScreenRunPlay(EveryScreenRunGame::kFromMap, games[EveryScreenRunGame::kFromMap]);
}

TEST(EveryScreenRun, TheLevelsScriptsFailingAtTheirTopLeaveAWorkingLevel)
{
    auto games = EveryScreenRunGames(false);
    EveryScreenRunPlay(EveryScreenRunGame::kFromLevel, games[EveryScreenRunGame::kFromLevel]);
}

TEST(EveryScreenRun, TheStartsScriptsFailingAtTheirTopLeaveAWorkingMenu)
{
    auto games = EveryScreenRunGames(false);
    EveryScreenRunPlay(EveryScreenRunGame::kAtStart, games[EveryScreenRunGame::kAtStart]);
}

TEST(EveryScreenRun, TheEditorsScriptsFailingAtTheirTopLeaveAWorkingEditor)
{
    auto games = EveryScreenRunGames(false);
    EveryScreenRunPlay(EveryScreenRunGame::kInEditor, games[EveryScreenRunGame::kInEditor]);
}

}  // namespace
