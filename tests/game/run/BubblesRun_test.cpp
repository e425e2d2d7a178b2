// The HUD's bubbles in a whole-game run on the shipped content: the bubble
// of level 1's first stall, which stands below the Tasks panel, keeps clear
// of the panel; the bubble of a hovered shop button goes when the level is
// won (its result card comes over the level, which is still drawn beneath),
// and the pointer's place over level 1 brings no bubble up in level 2, whose
// HUD opens the same shop: the player pressed the card's button elsewhere.
//
// With ORVELLE_RUN_SHOTS naming a folder, the run leaves pictures of the
// bubbles (one with a helper's message over the tray), the card and level 2
// there.
#include <gtest/gtest.h>

#include "core/FileNames.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/screens/GameOverScreen.h"
#include "game/level/GameLogic.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::Clock;
using gametest::Hud;
using gametest::IntroOf;
using gametest::Level;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::TabPoint;
using gametest::TGameRun;

namespace
{

// Loading a level's groups takes a while under the sanitizers.
constexpr uint32_t kBubblesRunLoadMs = 90000;

TGameOverScreen* BubblesRunResult()
{
    return static_cast<TGameOverScreen*>(TGameRun::FindWindowOfClass(TGameOverScreen::ClassId()));
}

// No bubble of the HUD is up or on its way.
bool BubblesRunNoneUp()
{
    HUD* hud = Hud();
    return hud != nullptr && !hud->GetButtonInfo().IsShown() && !hud->GetStallInfo().IsShown() &&
           !hud->GetMiddleInfo().IsShown() && !hud->GetLittleInfo().IsShown() && !hud->GetTaskHint().IsShown();
}

TEST(BubblesRun, ABubbleLeftUpGoesWithTheWonLevelAndDoesNotComeToTheNext)
{
    TGameRun run;
    int32_t mark = 0;
    auto runsOn = [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; };
    StartFromKeptOpening(run)
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  TPlayer::GetIfMade()->SetLevelToPlay(1);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(
                      wm->RunScriptForWindow(wm->GetTopModal(), "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Step("level 1 under its card", IntroOf(1), [] { TGameRun::PressKey(platform::kVkReturn); }, kBubblesRunLoadMs)
        .Step("the card closes and the level runs", runsOn, [] { TGameRun::ClickAt(512, 386); })
        .Step("the tutorial's close button asks", [] { return TGameRun::IsTop("close_tutorial"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); })
        .Step("the tutorial closed",
              [] { return TGameRun::IsTop("game_logic") && !GetLevelHelper().IsTutorialRunning(); },
              [&] {
                  mark = Clock();
                  const TPoint tab = TabPoint(kTabMana);
                  TGameRun::ClickAt(tab.x, tab.y);
              })
        .Step("the mana shop",
              [&] { return runsOn() && Hud()->GetCurrentTab() == kTabMana && !Hud()->GetButtons().empty(); },
              [] {
                  // Over the level's first stall, which stands below the
                  // Tasks panel.
                  TLevelStall* stall = Level()->GetStallAt(0);
                  ASSERT_NE(stall, nullptr);
                  for (int32_t dy = 0; dy <= 60; dy += 2)
                      if (stall->HitTest(stall->x, stall->y - dy))
                      {
                          TGameRun::MoveTo(stall->x, stall->y - dy);
                          return;
                      }
                  ADD_FAILURE() << "no point of the stall at " << stall->x << "," << stall->y;
              })
        .Step("its bubble", [] { return Hud()->GetStallInfo().shown; },
              [] {
                  Shot("bubble_stall.png");
                  const TRect panel = Hud()->TaskPanelBox();
                  ASSERT_LT(panel.left, panel.right) << "the Tasks panel is up";
                  for (TMySprite* sprite : {Hud()->GetStallInfo().bubble.get(), Hud()->GetStallInfo().arrow.get()})
                  {
                      int32_t w = 0;
                      int32_t h = 0;
                      sprite->GetSize(&w, &h);
                      const TFloatPoint at = sprite->GetPosition();
                      const int32_t left = static_cast<int32_t>(at.x) - w / 2;
                      const int32_t top = static_cast<int32_t>(at.y) - h / 2;
                      EXPECT_TRUE(left >= panel.right || left + w <= panel.left || top >= panel.bottom ||
                                  top + h <= panel.top)
                          << "over the Tasks panel: " << left << "," << top << " " << w << "x" << h;
                  }
                  // The button's place is its picture's centre.
                  const TPoint at = Hud()->GetButtons()[0]->GetPosition();
                  TGameRun::MoveTo(at.x, at.y);
              })
        .Step("its first button's bubble", [] { return Hud()->GetButtonInfo().shown; },
              [] {
                  Shot("bubble_level_1.png");
                  // The helper's message comes up over the tray.
                  GetLevelHelper().ShowMessage(0);
              })
        .Idle(10)
        .Do("the message over the tray",
            [] {
                Shot("bubble_message.png");
                Level()->GetGameInfo().gofTime = 500;
                // The HUD's call when every task is done.
                Level()->FinishLevel(true);
            })
        .Step("the won level's card",
              [] {
                  TGameOverScreen* result = BubblesRunResult();
                  return TGameRun::IsTop("game_over") && result != nullptr && result->IsWon() &&
                         !result->IsFadePending();
              },
              [] {
                  Shot("bubble_card.png");
                  EXPECT_TRUE(BubblesRunNoneUp()) << "a bubble under the card";
                  ASSERT_TRUE(TGameRun::Click("next_button"));
              })
        .Step("level 2 under its card", IntroOf(2), [&] { mark = Clock(); }, kBubblesRunLoadMs)
        .GameTimePasses(1500)
        .Do("no bubble under the card",
            [] {
                Shot("bubble_intro_2.png");
                EXPECT_TRUE(BubblesRunNoneUp()) << "the bubble of level 1's pointer";
                TGameRun::PressKey(platform::kVkReturn);
            })
        .Step("level 2 runs", runsOn, [&] { mark = Clock(); })
        .Step("a while on", [&] { return runsOn() && Clock() > mark + 1500; },
              [] {
                  Shot("bubble_level_2.png");
                  EXPECT_TRUE(BubblesRunNoneUp()) << "the bubble of level 1's pointer";
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
