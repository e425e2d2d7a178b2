// The level editor in a whole-game run on the shipped assets: the menu's
// Ctrl+E opens it, a catalogue picture is placed, a cell is blocked with a
// click in mode 2, F9 saves into the user folder's levels, and the options'
// way out returns to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Event.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/editor/Editor.h"
#include "game/run/support/GameRun.h"
#include "platform/Keys.h"

using gametest::TGameRun;

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{

TMainMenuScreen* Menu()
{
    return static_cast<TMainMenuScreen*>(TGameRun::FindWindowOfClass(TMainMenuScreen::ClassId()));
}

TEditor* Editor()
{
    return static_cast<TEditor*>(TGameRun::FindWindowOfClass(TEditor::ClassId()));
}

int8_t F(int n)
{
    return static_cast<int8_t>(platform::kVkF1 + n - 1);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EditorRun, TheMenusHotKeyOpensTheEditorWhichSavesAndLeaves)
{
    TGameRun run;
    run.Step("the first player's name", [] { return TGameRun::IsTop("profile_name"); },
             [] { TGameRun::TypeText("Ann"); })
        .Idle(5)
        .Do("the name entered", [] { TGameRun::PressKey(platform::kVkReturn); })
        .Step("chosen", [] { return TGameRun::IsTop("profile"); },
              [] { TGameRun::PressKey(platform::kVkReturn); })
        .Step("the closed menu", [] { return TGameRun::IsTop("main_menu"); }, [] { TGameRun::PressKey('A'); })
        .Step("the open menu",
              []
              {
                  TMainMenuScreen* menu = Menu();
                  return menu != nullptr && !menu->IsFlashOn() && !menu->IsScrolling();
              },
              [] { TGameRun::PressKey('E', kModControl); })
        .Step("the editor with its groups", [] { return Editor() != nullptr && Editor()->IsReady(); },
              []
              {
                  EXPECT_TRUE(TGameRun::IsTop("editor"));
                  EXPECT_FALSE(Editor()->GetCatalogue(0).empty());
                  EXPECT_EQ(Editor()->GetStallCount(1), 7);
                  TGameRun::PressKey(F(2));
              })
        .Idle(2)
        .Do("a catalogue picture placed", [] { TGameRun::ClickAt(60, 60); })
        .Step("back in mode 0 with the picture", [] { return Editor()->GetElements().size() == 1; },
              [] { TGameRun::PressKey(F(3)); })
        .Step("mode 2", [] { return Editor()->GetMode() == TEditor::kModeGrid; },
              [] { TGameRun::ClickAt(105, 305); })
        .Step("the cell blocked", [] { return Editor()->GetGrid().GetCell(5, 30) == -1; },
              []
              {
                  Editor()->SetLevelNumber(61);
                  TGameRun::PressKey(F(9));
              })
        .Idle(3)
        .Do("the options", [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the options dialog", [] { return TGameRun::IsTop("editor_options"); },
              [] { EXPECT_TRUE(TGameRun::Click("exit_button")); })
        .Step("the way out returns to the menu", [] { return TGameRun::IsTop("main_menu"); },
              [] { EXPECT_EQ(Editor(), nullptr); })
        .Idle(3)
        .Do("quit", [] { TGameRun::CloseWindow(); })
        .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
              [] { EXPECT_TRUE(TGameRun::Click("yes")); });

    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("MessageBox: Save level:    Done      \n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("LoadRes"), std::string::npos) << log;
    const std::filesystem::path levels = run.UserData() / "users" / "levels";
    const std::string layout = ReadAll(levels / "level_61_gr.lua");
    EXPECT_NE(layout.find("\t{1,\"location_0:images/game_logic/location_0/fon\",400,300,400,300,0},\n"),
              std::string::npos)
        << layout;
    const std::string pass = ReadAll(levels / "level_61_pass.lua");
    EXPECT_NE(pass.find("\t{0,0,0,0,0,1,0,"), std::string::npos);
}

}  // namespace
