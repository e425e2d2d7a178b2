// The campaign in whole-game runs, headless and in-process, on the shipped
// content and the game's own screens. A new player presses Play, skips the
// first comics and lands on the map with level 1 as its one checkpoint;
// Enter starts it under its intro card (whose veil dims the whole level
// while the card flies into the HUD), a stall is built from the HUD's
// build tab, the level is won early and its result card shows the best
// medal (gold, as the map's checkpoint of a level won early is), its one
// row alone on the card and its number written as everywhere else; the
// card's map button shows the map again with level 1's checkpoint gold and
// level 2 open and selected, which Enter starts. A profile
// that has finished ten story levels meets the second comics on its way to
// the map, where the sandbox and defender modes are open: each shows its
// first level, and the sandbox's starts.
//
// With ORVELLE_RUN_SHOTS naming a folder, the runs leave pictures of the
// maps and levels there.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "game/app/Player.h"
#include "game/app/screens/GameOverScreen.h"
#include "game/app/screens/IntroScreen.h"
#include "game/level/GameLogic.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "graphics/TextGraphic.h"
#include "platform/Keys.h"
#include "ui/Text.h"

using gametest::ClickFreeSlot;
using gametest::Clock;
using gametest::ClosedMenu;
using gametest::Comics;
using gametest::Find;
using gametest::FreeSlot;
using gametest::Hud;
using gametest::IntroOf;
using gametest::Level;
using gametest::Map;
using gametest::MapShown;
using gametest::MenuOpen;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TabPoint;
using gametest::TGameRun;

namespace
{

// Loading a level's groups takes a while under the sanitizers.
constexpr uint32_t kLoadMs = 90000;
// Idle passes before a picture of the frame, so that it shows the last step.
constexpr int kSettle = 20;

// The map shown in a mode with that many checkpoints.
auto MapOf(int32_t mode, size_t checkpoints)
{
    return [mode, checkpoints] {
        return MapShown() && Map()->GetMapData().mode == mode && Map()->GetCheckpoints().size() == checkpoints;
    };
}

// A comics playing its first scene.
bool ComicsIn(int32_t number)
{
    return Comics() != nullptr && TPlayer::GetIfMade()->GetComicsNumber() == number &&
           Comics()->GetSceneClock().GetTime() > 100;
}

// Still places of level 1 away from where the card flies: the sky above
// and right of it, the meadow at the right.
const TPoint kVeilPoints[] = {{600, 40}, {560, 30}, {790, 110}, {760, 160}};

int Brightness(uint32_t rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

// The best grade's colour (the medal's face, the map's checkpoint), the
// next one's medal, and the won card's paper.
constexpr uint32_t kGold = 0xF2B33D;
constexpr uint32_t kSilver = 0xC9CED8;
constexpr uint32_t kCardCream = 0xFFF4DE;
constexpr uint32_t kTeal = 0x2FA39A;
constexpr uint32_t kDigits = 0xD9476B;

bool CampaignNear(uint32_t a, uint32_t b, int within)
{
    for (int shift : {0, 8, 16})
    {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > within || d < -within) return false;
    }
    return true;
}

// Pixels of the frame's box near the colour.
int CampaignCount(int x, int y, int w, int h, uint32_t colour)
{
    int n = 0;
    for (uint32_t p : TGameRun::FramePixels(x, y, w, h)) n += CampaignNear(p, colour, 12) ? 1 : 0;
    return n;
}

// The digits the card draws for row i, left to right.
std::string CampaignRowDigits(const TGameOverScreen& card, size_t i)
{
    std::string out;
    if (i < card.GetCells().size())
        for (const auto& cell : card.GetCells()[i]) out = std::string(cell.graphic->GetText().CStr()) + out;
    return out;
}

TEST(CampaignRun, ANewPlayerWinsLevelOneAndLevelTwoOpensThenTenLevelsOpenTheOtherModes)
{
    TGameRun run;
    uint32_t veiled[std::size(kVeilPoints)] = {};
    int32_t mark = 0;
    int32_t stalls = 0;
    auto runsOn = [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; };
    StartFromKeptOpening(run)
        .Await("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("comics 1 before the map", [] { return ComicsIn(1); }, [] { ASSERT_TRUE(TGameRun::Click("skip")); })
        .Step("the map with level 1", MapOf(TMapScreen::kCareer, 1),
              [] {
                  EXPECT_EQ(StoredInt("look_comics"), 1);
                  EXPECT_EQ(Map()->GetSelected(), 0);
              })
        .Idle(kSettle)
        .Do("start it", [] {
            Shot("map_level_1.png");
            TGameRun::PressKey(platform::kVkReturn);
        })
        .Step("level 1 under its card", IntroOf(1), [] { TGameRun::PressKey(platform::kVkReturn); }, kLoadMs)
        .Step("the card half way into the HUD",
              [] {
                  TIntroScreen* intro = Find<TIntroScreen>();
                  return intro != nullptr && intro->IsClosing() && intro->GetCloseClock().GetTime() >= 300;
              },
              [&] {
                  Shot("intro_closing.png");
                  for (size_t i = 0; i < std::size(kVeilPoints); ++i)
                      veiled[i] = TGameRun::FramePixel(kVeilPoints[i].x, kVeilPoints[i].y);
              })
        .Step("the card closed", runsOn,
              [&] {
                  // The veil still lay over every corner of the level as the
                  // card flew: no part of it was left undimmed.
                  for (size_t i = 0; i < std::size(kVeilPoints); ++i)
                      EXPECT_LT(Brightness(veiled[i]) + 30, Brightness(TGameRun::FramePixel(kVeilPoints[i].x, kVeilPoints[i].y)))
                          << "(" << kVeilPoints[i].x << ", " << kVeilPoints[i].y << ")";
                  TGameRun::ClickAt(512, 386);
              })
        .Step("the tutorial's close button asks", [] { return TGameRun::IsTop("close_tutorial"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); })
        .Step("the tutorial closed", [] { return TGameRun::IsTop("game_logic"); }, [&] { mark = Clock(); })
        .Step("the level runs", runsOn,
              [&] {
                  Shot("level_1.png");
                  stalls = Level()->GetStallCount();
                  ASSERT_GE(FreeSlot(), 0);
                  const TPoint tab = TabPoint(2);
                  TGameRun::ClickAt(tab.x, tab.y);
              })
        .Step("a build tab", [] { return Hud()->GetCurrentTab() == kTabBuildAttraction && !Hud()->GetButtons().empty(); },
              [] {
                  const TPoint at = Hud()->GetButtons()[0]->GetPosition();
                  TGameRun::ClickAt(at.x, at.y);
              })
        .Step("the stall dragged", [] { return Level()->IsDragging() && !Level()->IsDragDelayed(); }, ClickFreeSlot)
        .Step("the stall built", [&] { return Level()->GetStallCount() == stalls + 1; },
              [] {
                  Level()->GetGameInfo().gofTime = 1000;
                  Level()->FinishLevel(true);
              })
        .Step("the won level's card",
              [] {
                  auto* result = Find<TGameOverScreen>();
                  return TGameRun::IsTop("game_over") && result != nullptr && result->IsWon() &&
                         !result->IsFadePending();
              },
              [] {
                  EXPECT_EQ(TPlayer::GetIfMade()->GetCompletedStory(), 1);
                  // Won with more than the expert time left: the best grade.
                  EXPECT_EQ(StoredInt("0_state"), 1);
                  TGameOverScreen* card = Find<TGameOverScreen>();
                  ASSERT_EQ(card->GetRowCount(), 1);
                  // The money row's text writes its number as its digits do.
                  const std::string digits = CampaignRowDigits(*card, 0);
                  ASSERT_GE(digits.size(), 5u) << digits;
                  auto* value = static_cast<TText*>(TGameRun::FindBelowTop("total_money_value"));
                  ASSERT_NE(value, nullptr);
                  EXPECT_GT(TPlayer::GetIfMade()->GetLastResult().money, 999) << "a number that has groups";
                  // "Coins in the till: 12,345": the number ends the line.
                  const std::string line = value->GetText().CStr();
                  EXPECT_TRUE(line.size() >= digits.size() && line.compare(line.size() - digits.size(), digits.size(), digits) == 0)
                      << line << " under the digits " << digits;
                  // A click ends the rows' count: the card as it stays.
                  TGameRun::ClickAt(400, 40);
              })
        .Step("the card's rows shown", [] { return !Find<TGameOverScreen>()->IsCounting(); })
        // A frame drawn since: the money row's digits, right-aligned at 660.
        .Step("the frame shows the digits", [] { return CampaignCount(560, 255, 100, 40, kDigits) > 50; })
        .Do("the best medal, and only the counted row",
            [] {
                for (const auto& row : Find<TGameOverScreen>()->GetCells())
                    for (const auto& cell : row)
                        EXPECT_TRUE(cell.visible && cell.scale == 1.0f) << cell.graphic->GetText().CStr();
                Shot("game_over_level_1.png");
                // The medal's face is gold, not the next grade's silver.
                const int gold = CampaignCount(141, 126, 128, 132, kGold);
                const int silver = CampaignCount(141, 126, 128, 132, kSilver);
                EXPECT_GT(gold, 1500) << "gold pixels of the medal";
                EXPECT_LT(silver, 100) << "silver pixels of the medal";
                // Where the rows level 1 does not count would stand, the
                // card's plain paper: no plate, no rule, no text.
                const int w = 360, h = 100;
                EXPECT_GT(CampaignCount(310, 306, w, h, kCardCream), w * h * 98 / 100);
                ASSERT_TRUE(TGameRun::Click("map_button"));
            })
        .Step("the map with level 2 open and selected", MapOf(TMapScreen::kCareer, 2),
              [] {
                  EXPECT_EQ(Map()->GetSelected(), 1);
                  // Level 1 shown finished as the best, level 2 the current one.
                  EXPECT_EQ(Map()->GetPlan().checkpoints[0].picture, TString("checkpoint_expert_big"));
                  EXPECT_TRUE(Map()->GetPlan().checkpoints[0].flash);
                  EXPECT_EQ(Map()->GetPlan().checkpoints[1].picture, TString("checkpoint_curent_small"));
                  EXPECT_EQ(Map()->GetPlan().ButtonState("free_game_button"), 0) << "sandbox locked";
                  EXPECT_EQ(Map()->GetPlan().ButtonState("defender_button"), 0) << "defender locked";
              },
              kLoadMs)
        .Step("level 1's checkpoint drawn gold, not teal (its twinkle lies over its middle)",
              [] {
                  const TPoint at = Map()->GetPlan().checkpoints[0].place;
                  return CampaignCount(at.x - 20, at.y - 20, 40, 40, kGold) > 60 &&
                         CampaignCount(at.x - 20, at.y - 20, 40, 40, kTeal) < 10;
              })
        .Idle(kSettle)
        .Do("start it", [] {
            Shot("map_level_2.png");
            TGameRun::PressKey(platform::kVkReturn);
        })
        .Step("level 2 under its card", IntroOf(2), [] { TGameRun::TerminateFromOutside(); }, kLoadMs);
    EXPECT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    // Ten story levels finished: the second comics, then the other modes.
    run.Await("the closed menu", ClosedMenu,
             [] {
                 TPlayer* player = TPlayer::GetIfMade();
                 // Level 2 was left under its card: nothing held to resume.
                 player->ForgetSavedLevel();
                 for (int32_t i = player->GetCompletedStory(); i < 10; ++i)
                 {
                     SCompleteLevel won;
                     won.level = i;
                     won.result = 0;
                     won.money = 1000;
                     player->SetLevelResult(i, won);
                 }
                 ASSERT_EQ(player->GetCompletedStory(), 10);
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("comics 2 before the map", [] { return ComicsIn(2); }, [] { ASSERT_TRUE(TGameRun::Click("skip")); },
              kLoadMs)
        .Step("the map with eleven levels", MapOf(TMapScreen::kCareer, 11),
              [] {
                  EXPECT_EQ(StoredInt("look_comics"), 2);
                  EXPECT_EQ(Map()->GetSelected(), 10);
                  EXPECT_EQ(Map()->GetPlan().ButtonState("free_game_button"), 1);
                  EXPECT_EQ(Map()->GetPlan().ButtonState("defender_button"), 1);
                  EXPECT_EQ(Map()->GetEffectLocation(), 0) << "the first location's clearing";
              },
              kLoadMs)
        .Step("the cleared location's effect over", [] { return !Map()->IsEffectRunning(); })
        .Idle(kSettle)
        .Do("the defender mode", [] {
            Shot("map_level_11.png");
            ASSERT_TRUE(TGameRun::Click("defender_button"));
        })
        .Step("the defender map with its first level", MapOf(TMapScreen::kDefender, 1))
        .Idle(kSettle)
        .Do("the sandbox mode", [] {
            Shot("map_defender.png");
            ASSERT_TRUE(TGameRun::Click("free_game_button"));
        })
        .Step("the sandbox map with its first level", MapOf(TMapScreen::kSandbox, 1))
        .Idle(kSettle)
        .Do("start it", [] {
            Shot("map_sandbox.png");
            TGameRun::PressKey(platform::kVkReturn);
        })
        .Step("level 51 under its card", IntroOf(51), [] { TGameRun::PressKey(platform::kVkReturn); }, kLoadMs)
        .Step("level 51 runs", [&] { return TGameRun::IsTop("game_logic") && Clock() > 500; },
              [] {
                  Shot("level_51.png");
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
