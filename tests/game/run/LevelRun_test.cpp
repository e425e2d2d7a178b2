// Level 1 played in a whole-game run, headless and in-process: from the main
// menu into the level screen, the loading screen, the intro (a stand-in
// card), the tutorial closed by its button, the level running, a stall
// taken from the HUD's build tab and placed on a free slot with the mouse,
// the level stored by a close request and running on after "No", a lost
// focus pausing it under "pause" and the regained focus (and the pause's
// button) letting it run again, then the won level's result in the profile
// under the game-over card (a stand-in).
#include <gtest/gtest.h>

#include "core/FileNames.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/level/GameLogicScreen.h"
#include "game/level/Monster.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::ClickFreeSlot;
using gametest::Clock;
using gametest::FreeSlot;
using gametest::Hud;
using gametest::Level;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TabPoint;
using gametest::TGameRun;

namespace
{

// The level's dialogs not shipped yet: a named modal with one button each.
const char kIntroStandIn[] =
    "MakeDialog{ name = 'intro', Button{ name = 'close', x = 350, y = 280, w = 100, h = 40,"
    " command = function() PopModal('intro') end } }";
const char kInGameStandIn[] =
    "MakeDialog{ name = 'in_game', Button{ name = 'close', x = 350, y = 280, w = 100, h = 40,"
    " command = function() PopModal('in_game') end } }";
const char kGameOverStandIn[] =
    "MakeDialog{ name = 'game_over', Button{ name = 'close', x = 350, y = 280, w = 100, h = 40,"
    " command = function() PopModal('game_over') end } }";

void RegisterStandIns()
{
    RegisterMemoryFileByName("scripts/core/screen/intro.lua", kIntroStandIn, sizeof(kIntroStandIn) - 1);
    RegisterMemoryFileByName("scripts/core/screen/in_game.lua", kInGameStandIn, sizeof(kInGameStandIn) - 1);
    RegisterMemoryFileByName("scripts/core/screen/game_over.lua", kGameOverStandIn, sizeof(kGameOverStandIn) - 1);
}

// Level 1's walking monster as the game ships it, but quick on its feet and
// long at its attack, so that a run sees it attack within seconds and has
// time to click while it does.
const char kQuickMonster[] =
    "Main = { image_pattern = 'monster_0:images/game_logic/humans/monster_0/%s%d',"
    " image_attack = 'monster_0:images/game_logic/humans/monster_0/attack',"
    " click_mask = 'monster_0:images/game_logic/humans/monster_0/click_mask',"
    " image_action = 'monster_0:images/game_logic/humans/monster_0/action_%s%d',"
    " move_type = 0, speed = 150, action_time = 8000, post_action_time = 600, action_id = 1 }\n"
    "BubbleInfo = { place_x = 0, place_y = -56, name = 'monster_name_0' }\n";

TGameLogicScreen* Screen()
{
    return static_cast<TGameLogicScreen*>(TGameRun::FindWindowOfClass(TGameLogicScreen::ClassId()));
}

// The first monster of the level; null when none is.
Monster* FirstMonster()
{
    return Level() != nullptr && Level()->GetMonsterCount() > 0 ? dynamic_cast<Monster*>(Level()->GetMonsterAt(0))
                                                                : nullptr;
}

// A point of the stall's picture that the monster does not cover; (-1, -1)
// when there is none.
TPoint PointBeside(TLevelStall& stall, const Monster& monster)
{
    for (int32_t dy = -60; dy <= 20; dy += 4)
        for (int32_t dx = -40; dx <= 40; dx += 4)
            if (stall.HitTest(stall.x + dx, stall.y + dy) && !monster.HitTest(stall.x + dx, stall.y + dy))
                return {stall.x + dx, stall.y + dy};
    return {-1, -1};
}

TEST(LevelRun, LevelOnePlayedStoredPausedAndWon)
{
    TGameRun run;
    int32_t mark = 0;
    int32_t money = 0;
    int32_t stalls = 0;
    int32_t clicked = -1;
    float health = 0.0f;
    StartFromKeptOpening(run, [] {
           RegisterStandIns();
           RegisterMemoryFileByName("scripts/game_logic/monsters/monster_0.lua", kQuickMonster,
                                    sizeof(kQuickMonster) - 1);
       })
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  // The map's play button will do this: level 1, the level screen.
                  TPlayer::GetIfMade()->SetLevelToPlay(1);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(),
                                                     "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Step("the level screen loads its groups", [] { return Screen() != nullptr && TGameRun::IsTop("load"); })
        .Step("the intro over the started level", [] { return TGameRun::IsTop("intro"); },
              [&] {
                  ASSERT_NE(Level(), nullptr);
                  EXPECT_TRUE(Level()->IsRunning());
                  EXPECT_TRUE(Level()->IsPaused());
                  EXPECT_GT(Level()->GetStallCount(), 0);
                  // What the intro card does when it closes.
                  ASSERT_TRUE(TGameRun::Click("close"));
                  Level()->OnIntroClosed();
                  Level()->Pause(false, false);
              })
        .Do("the tutorial's close button", [] { TGameRun::ClickAt(512, 386); })
        .Step("asked whether to close the tutorial", [] { return TGameRun::IsTop("close_tutorial"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); })
        .Step("the tutorial closed", [] { return TGameRun::IsTop("game_logic"); },
              [&] {
                  EXPECT_FALSE(GetLevelHelper().IsTutorialRunning());
                  mark = Clock();
              })
        .Step("the level runs", [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; },
              [&] {
                  money = Level()->GetEconomic().GetMoney();
                  stalls = Level()->GetStallCount();
                  ASSERT_GE(FreeSlot(), 0);
                  // The attraction stalls' build tab.
                  const TPoint tab = TabPoint(2);
                  TGameRun::ClickAt(tab.x, tab.y);
              })
        .Step("the build tab open", [] { return Hud()->GetCurrentTab() == kTabBuildAttraction && !Hud()->GetButtons().empty(); },
              [] {
                  // Its first stall's button starts the drag of a new stall.
                  const TPoint at = Hud()->GetButtons()[0]->GetPosition();
                  TGameRun::ClickAt(at.x, at.y);
              })
        .Step("the stall dragged",
              [] { return Level()->IsDragging() && !Level()->IsDragDelayed(); },
              ClickFreeSlot)
        .Step("a stall placed, money spent", [&] { return Level()->GetStallCount() == stalls + 1; },
              [&] {
                  EXPECT_LT(Level()->GetEconomic().GetMoney(), money);
                  SpawnEvent monster;
                  monster.health = 100;
                  monster.damage = 10;
                  monster.manaReward = 50;
                  monster.value = 15000;
                  Level()->SpawnMonster(monster);
              })
        .Step("a monster attacks a stall", [] { return FirstMonster() != nullptr && FirstMonster()->IsInAction(); },
              [&] {
                  const Monster& m = *FirstMonster();
                  for (int32_t i = 0; i < Level()->GetStallCount() && clicked < 0; ++i)
                  {
                      TLevelStall* stall = Level()->GetStallAt(i);
                      if (stall->id == m.GetTargetStallId()) continue;
                      const TPoint p = PointBeside(*stall, m);
                      if (p.x < 0) continue;
                      clicked = stall->id;
                      TGameRun::ClickAt(p.x, p.y);
                  }
                  ASSERT_GE(clicked, 0) << "no other stall to click";
              })
        .Step("another stall selected while the monster attacks",
              [&] { return Level()->GetSelectedStallId() == clicked; },
              [&] {
                  ASSERT_TRUE(FirstMonster() != nullptr && FirstMonster()->IsInAction());
                  const Monster& m = *FirstMonster();
                  health = m.GetHealth();
                  const TFloatPoint at = m.GetPosition();
                  for (int32_t dy = 0; dy <= 60; dy += 2)
                      if (m.HitTest(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y) - dy))
                      {
                          TGameRun::ClickAt(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y) - dy);
                          return;
                      }
                  ADD_FAILURE() << "no point of the monster";
              },
              5000)
        .Step("a click on the attacking monster opens the mana shop and does it no harm",
              [] { return Hud()->GetCurrentTab() == kTabMana; },
              [&] {
                  ASSERT_NE(FirstMonster(), nullptr);
                  EXPECT_TRUE(FirstMonster()->IsInAction());
                  EXPECT_FLOAT_EQ(FirstMonster()->GetHealth(), health);
              },
              5000)
        .Do("the window's close button", [] { TGameRun::CloseWindow(); })
        .Step("the question over the stored level", [] { return TGameRun::IsTop("quit"); },
              [&] {
                  EXPECT_EQ(StoredInt("is_save_level"), 1);
                  EXPECT_EQ(StoredInt("save_level_num"), 1);
                  EXPECT_TRUE(Level()->IsPaused());
                  ASSERT_TRUE(TGameRun::Click("no"));
              })
        .Step("\"No\" lets it run on", [] { return TGameRun::IsTop("game_logic"); },
              [&] { mark = Clock(); })
        .Step("running", [&] { return Clock() > mark + 200; }, [] { TGameRun::SetFocus(false); })
        .Step("a lost focus pauses it under \"pause\"", [] { return TGameRun::IsTop("pause"); },
              [&] { mark = Clock(); })
        .GameTimePasses(300)
        .Do("the clock stands", [&] {
            EXPECT_EQ(Clock(), mark);
            TGameRun::SetFocus(true);
        })
        .Step("the regained focus closes the pause and the level runs again",
              [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; },
              [] { TGameRun::SetFocus(false); })
        .Step("paused again", [] { return TGameRun::IsTop("pause"); },
              [&] {
                  mark = Clock();
                  ASSERT_TRUE(TGameRun::Click("resume"));
              })
        .Step("the pause's button lets it run too",
              [&] { return TGameRun::IsTop("game_logic") && Clock() > mark + 200; },
              [] {
                  Level()->GetGameInfo().gofTime = 1000;
                  Level()->FinishLevel(true);
              })
        .Step("the result under the game-over card", [] { return TGameRun::IsTop("game_over"); },
              [] {
                  TPlayer* player = TPlayer::GetIfMade();
                  EXPECT_EQ(player->GetLastResult().level, 0);
                  EXPECT_EQ(StoredInt("last_played_level"), 1);
                  EXPECT_NE(player->GetLevelState(0).state, -1);
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
