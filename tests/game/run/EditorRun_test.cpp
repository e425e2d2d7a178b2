// The level editor in a whole-game run on the shipped assets: the menu's
// Ctrl+E opens it on the empty level 0, which says how to choose a level,
// and F10 there says why nothing loads; with the snow on a catalogue picture
// is placed (every catalogue picture has its snow picture), its dialog
// opens and closes, a cell is blocked with a click in mode 2, F9 saves into
// the user folder's levels, and the options' way out returns to the main
// menu. The frames are saved where ORVELLE_RUN_SHOTS names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Event.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/editor/Editor.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "game/run/support/LevelReads.h"
#include "platform/Keys.h"

using gametest::Menu;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;

namespace
{

TEditor* Editor()
{
    return static_cast<TEditor*>(TGameRun::FindWindowOfClass(TEditor::ClassId()));
}

int8_t F(int n)
{
    return static_cast<int8_t>(platform::kVkF1 + n - 1);
}

// Each colour channel within 2 of the other's.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

// The empty level's hint card (cream) at its corner.
constexpr uint32_t kHintCard = 0xFFF5DE;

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
    StartFromKeptOpening(run)
        .Await("the closed menu", [] { return TGameRun::IsTop("main_menu"); }, [] { TGameRun::PressKey('A'); })
        .Await("the open menu",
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
                  EXPECT_EQ(Editor()->GetLevelNumber(), 0);
                  const std::string hint = Editor()->GetEmptyLevelHint().CStr();
                  EXPECT_NE(hint.find("Escape"), std::string::npos) << hint;
                  EXPECT_NE(hint.find("Load"), std::string::npos) << hint;
              })
        .Step("the empty level's hint on the screen", [] { return Near(TGameRun::FramePixel(90, 250), kHintCard); },
              []
              {
                  gametest::Shot("editor_empty_level.png");
                  TGameRun::PressKey(F(10));
              })
        .Idle(3)
        .Do("the snow on", [] { TGameRun::PressKey(F(8)); })
        .Step("snow", [] { return Editor()->IsSnowOn(); }, [] { TGameRun::PressKey(F(2)); })
        .Idle(2)
        .Do("a catalogue picture placed", [] { TGameRun::ClickAt(60, 60); })
        .Step("back in mode 0 with the picture", [] { return Editor()->GetElements().size() == 1; },
              []
              {
                  EXPECT_TRUE(Editor()->GetEmptyLevelHint().IsEmpty());
                  for (int l = 0; l < TEditor::kLocations; ++l)
                      for (const auto& picture : Editor()->GetCatalogue(l))
                          EXPECT_TRUE(picture->snowPicture->GetTexture()) << picture->image.CStr();
              })
        .Step("drawn with its snow and no hint",
              [] { return !Near(TGameRun::FramePixel(90, 250), kHintCard); },
              []
              {
                  gametest::Shot("editor_snow.png");
                  TGameRun::PressKey(F(8));
                  TGameRun::RightClickAt(400, 300);
              })
        .Step("the element's dialog", [] { return TGameRun::IsTop("editor_options_le"); }, [] {})
        .Idle(3)
        .Do("the dialog drawn", [] { gametest::Shot("editor_element_dialog.png"); })
        .Idle(2)
        .Do("its OK", [] { EXPECT_TRUE(TGameRun::Click("ok_button")); })
        .Step("the editor again", [] { return TGameRun::IsTop("editor"); }, [] { TGameRun::PressKey(F(3)); })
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
        // The menu past its first frame: its files are in, so the close
        // below finds no loading screen to take the place of.
        .Step("the way out returns to the menu",
              [] { return TGameRun::IsTop("main_menu") && gametest::ClosedMenu(); },
              [] { EXPECT_EQ(Editor(), nullptr); })
        .Idle(3)
        .Do("quit", [] { TGameRun::CloseWindow(); })
        .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
              [] { EXPECT_TRUE(TGameRun::Click("yes")); });

    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("MessageBox: Save level:    Done      \n"), std::string::npos) << log;
    // Level 0 has no files: the box says what is missing and how to choose.
    EXPECT_NE(log.find("MessageBox: Load level: Level 0 cannot be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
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
