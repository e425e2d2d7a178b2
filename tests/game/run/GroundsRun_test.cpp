// Whole-game runs over the story's newer grounds (one level on each of the
// hill's, the lake's, the forest's and the castle's third layout), headless
// and in-process on the shipped content, with a stall standing on every
// slot: every stall stands inside the window above the HUD's tray, and a
// click on a point of it that no other stall covers selects it, so that no
// slot of a layout hides its stall behind another or under the HUD.
//
// With ORVELLE_RUN_SHOTS naming a folder, the runs leave a picture of each
// ground, full, there (ground_<level>.png).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/FileNames.h"
#include "game/app/Player.h"
#include "game/level/GameLogic.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::IntroOf;
using gametest::Level;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;

namespace
{

// Loading a level's groups takes a while under the sanitizers.
constexpr uint32_t kGroundsRunLoadMs = 120000;
// The HUD's tray covers the window from this line down.
constexpr int32_t kGroundsRunTrayTop = 500;

// The shipped layout of level n with every slot open and a stall standing on
// it: a shop, a Ride and a charm in turn (the first description of each,
// which every level past the fourth offers).
std::string GroundsRunFullLayout(int n)
{
    std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/assets/scripts/levels/level_" + std::to_string(n) +
                     "_gr.lua");
    std::stringstream text;
    text << in.rdbuf();
    const std::string layout = text.str();
    const size_t slots = layout.find("Slot=");
    if (slots == std::string::npos) return std::string();
    static const std::regex row("(\t\\{-?[0-9]+,-?[0-9]+,\"[^\"]*\",\"[^\"]*\")(,[0-9-]+)+\\},");
    static const char* const kStalls[] = {",1,1,0,0,0},", ",1,0,0,0,0},", ",1,2,0,0,0},"};
    std::string out = layout.substr(0, slots);
    std::istringstream lines(layout.substr(slots));
    int k = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, row)) line = m[1].str() + kStalls[k++ % 3];
        out += line + "\n";
    }
    return k > 0 ? out : std::string();
}

// A point of stall i that no other stall of the level covers; false when
// there is none.
bool GroundsRunOwnPoint(int32_t i, TPoint& at)
{
    TLevelStall* stall = Level()->GetStallAt(i);
    if (stall == nullptr) return false;
    for (int32_t dy = 0; dy <= 120; dy += 2)
        for (int32_t dx = 0; dx <= 70; dx += 2)
            for (const int32_t sx : {1, -1})
            {
                const int32_t x = stall->x + sx * dx;
                const int32_t y = stall->y - dy;
                if (!stall->HitTest(x, y)) continue;
                bool alone = true;
                for (int32_t j = 0; j < Level()->GetStallCount() && alone; ++j)
                    if (j != i && Level()->GetStallAt(j)->HitTest(x, y)) alone = false;
                if (alone)
                {
                    at = TPoint(x, y);
                    return true;
                }
            }
    return false;
}

class GroundsRun : public ::testing::TestWithParam<int>
{
};

TEST_P(GroundsRun, AStallOnEverySlotStandsInSightAndIsSelectedByItsClick)
{
    const int n = GetParam();
    static std::string layout;
    layout = GroundsRunFullLayout(n);
    ASSERT_FALSE(layout.empty()) << "level " << n << " has no slot rows";
    int32_t slots = 0;
    for (size_t at = layout.find("_fun_slot:"); at != std::string::npos; at = layout.find("_fun_slot:", at + 1)) ++slots;
    TGameRun run;
    StartFromKeptOpening(run)
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [n] {
                  RegisterMemoryFileByName(TString::Format("scripts/levels/level_%d_gr.lua", n), layout.data(),
                                           layout.size());
                  TPlayer::GetIfMade()->SetLevelToPlay(n);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(
                      wm->RunScriptForWindow(wm->GetTopModal(), "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Step("the level under its card", IntroOf(n), [] { TGameRun::PressKey(platform::kVkReturn); },
              kGroundsRunLoadMs)
        .Step("the level runs", [] { return TGameRun::IsTop("game_logic"); })
        // The card fades out over the level.
        .GameTimePasses(2000)
        .Do("every slot stands its stall, inside the window above the tray",
            [n, slots] {
                Shot(("ground_" + std::to_string(n) + ".png").c_str());
                ASSERT_EQ(Level()->GetStallCount(), slots);
                for (int32_t i = 0; i < slots; ++i)
                {
                    const TLevelStall* stall = Level()->GetStallAt(i);
                    EXPECT_GT(stall->x, 0) << i;
                    EXPECT_LT(stall->x, 800) << i;
                    EXPECT_GT(stall->y, 0) << i;
                    EXPECT_LT(stall->y, kGroundsRunTrayTop) << i;
                }
            });
    for (int32_t i = 0; i < slots; ++i)
    {
        const std::string what = "stall " + std::to_string(i);
        run.Do("a click on " + what,
               [i] {
                   TPoint at;
                   ASSERT_TRUE(GroundsRunOwnPoint(i, at)) << "stall " << i << " has no point of its own";
                   ASSERT_LT(at.y, kGroundsRunTrayTop);
                   TGameRun::ClickAt(at.x, at.y);
               })
            .Step(what + " selected",
                  [i] { return Level()->GetSelectedStallId() == Level()->GetStallAt(i)->id; });
    }
    run.Do("the end", [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
}

// The first level on each third ground: the hill's slope, the lake's bay,
// the forest's path and the castle's court.
INSTANTIATE_TEST_SUITE_P(Levels, GroundsRun, ::testing::Values(13, 23, 33, 43),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

}  // namespace
