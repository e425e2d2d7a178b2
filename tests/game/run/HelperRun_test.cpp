// Level 1's tutorial in a whole-game run, headless and in-process, with the
// shipped helper script: the intro over the first part, each step's text
// holding the level until its click (anywhere, a slot, the clock, the shop's
// buttons, a stall), the second part started by the stall at work, then the
// level running on, its time hints appearing, the monsters told of before the
// first one comes and the third part pointing at it. On level 2, a trade stall
// that runs out of goods raises the hint that names its goods button, and that
// button, pressed among its services, sends the courier that stocks it again.
// The frames with the helper's panel are saved in the folder ORVELLE_RUN_SHOTS
// names, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileNames.h"
#include "game/app/Player.h"
#include "game/app/TextFormat.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/hud/HudButton.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "game/level/GameLogicScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "graphics/TextGraphic.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

using gametest::Level;
using gametest::Shot;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;

namespace
{

const char kIntro[] =
    "MakeDialog{ name = 'intro', Button{ name = 'close', x = 350, y = 280, w = 100, h = 40,"
    " command = function() PopModal('intro') end } }";

Helper* Pip()
{
    return Helper::GetIfMade();
}

bool TextShown()
{
    return Pip() != nullptr && Pip()->IsStepTextShown();
}

std::string PanelText()
{
    return Pip() != nullptr ? Pip()->GetText().GetText().CStr() : "";
}

// A point on the object the hit test takes; (-1, -1) when none is found.
template <class Hit>
TPoint PointOn(int32_t cx, int32_t cy, Hit hit)
{
    for (int32_t dy = -60; dy <= 60; dy += 2)
        for (int32_t dx = -60; dx <= 60; dx += 2)
            if (hit(cx + dx, cy + dy)) return {cx + dx, cy + dy};
    return {-1, -1};
}

// The panel's cream shows at (x, y) in the last frame.
bool PanelDrawn(int x, int y)
{
    const uint32_t p = TGameRun::FramePixel(x, y);
    auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 8; };
    return near((p >> 16) & 0xFF, 0xFF) && near((p >> 8) & 0xFF, 0xF4) && near(p & 0xFF, 0xDE);
}

TEST(HelperRun, LevelOnesTutorialWalkedToItsEndThenTheTimeHints)
{
    TGameRun run;
    int32_t mark = 0;
    StartFromKeptOpening(run, [] { RegisterMemoryFileByName("scripts/core/screen/intro.lua", kIntro, sizeof(kIntro) - 1); })
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  TPlayer::GetIfMade()->SetLevelToPlay(1);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(),
                                                     "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Step("the intro over the tutorial's first part", [] { return TGameRun::IsTop("intro"); },
              [] {
                  ASSERT_NE(Pip(), nullptr);
                  EXPECT_TRUE(Pip()->IsActiveInLevel());
                  EXPECT_TRUE(Pip()->IsTutorialShown()) << "part 0 starts with the level";
                  EXPECT_EQ(Pip()->GetParts().size(), 3u);
                  EXPECT_FALSE(Level()->GetMusic().IsEmpty());
                  // Stall 4 is the trade stall at work the second part waits for.
                  const TLevelStall* trade = Level()->FindStall(4);
                  ASSERT_NE(trade, nullptr);
                  EXPECT_EQ(trade->kind, kStallTrade);
                  EXPECT_EQ(trade->descriptionId, 1);
                  EXPECT_EQ(trade->state, kStateWorking);
                  ASSERT_TRUE(TGameRun::Click("close"));
                  Level()->OnIntroClosed();
                  Level()->Pause(false, false);
              })
        .Step("the welcome, with the player's name", [] { return TextShown(); },
              [] {
                  EXPECT_NE(PanelText().find("Ann"), std::string::npos) << PanelText();
                  EXPECT_TRUE(Level()->GetMainClock().IsPaused()) << "the text holds the level";
                  EXPECT_EQ(Pip()->GetClickType(), 0);
              })
        .Step("the tutorial's panel drawn", [] { return PanelDrawn(300, 440); },
              [] {
                  Shot("helper_tutorial.png");
                  TGameRun::ClickAt(500, 250);
              })
        .Step("the slot", [] { return TextShown() && Pip()->GetStepIndex() == 1; },
              [] {
                  EXPECT_EQ(Pip()->GetMovers().size(), 2u);
                  EXPECT_EQ(Pip()->GetArrows().size(), 1u);
                  Shot("helper_slot.png");
                  // A press elsewhere is dropped.
                  TGameRun::ClickAt(700, 300);
                  EXPECT_EQ(Pip()->GetStepIndex(), 1);
                  SSlot* slot = Level()->GetSlot(0);
                  const TPoint p = PointOn(slot->x, slot->y, [slot](int32_t x, int32_t y) { return slot->HitTest(x, y); });
                  ASSERT_GE(p.x, 0);
                  TGameRun::ClickAt(p.x, p.y);
              })
        .Step("how to build: a stall's button, then a free slot", [] { return TextShown() && Pip()->GetStepIndex() == 2; },
              [] {
                  EXPECT_EQ(Level()->GetSelectedSlot(), 0) << "the slot's click reached the level";
                  EXPECT_NE(PanelText().find("then click a free slot"), std::string::npos) << PanelText();
                  EXPECT_EQ(Pip()->GetClickType(), 0);
                  TGameRun::ClickAt(500, 250);
              })
        .Step("the clock", [] { return TextShown() && Pip()->GetStepIndex() == 3; },
              [] { TGameRun::ClickAt(752, 52); })
        .Step("the shop's buttons", [] { return TextShown() && Pip()->GetStepIndex() == 4; },
              [] { TGameRun::ClickAt(300, 560); })
        .Step("the second part, started by the stall at work",
              [] { return TextShown() && Pip()->GetPartIndex() == 1 && Pip()->GetStepIndex() == 0; },
              [] {
                  Shot("helper_stall.png");
                  TLevelStall* trade = Level()->FindStall(4);
                  const TPoint p =
                      PointOn(trade->x, trade->y - 30, [trade](int32_t x, int32_t y) { return trade->HitTest(x, y); });
                  ASSERT_GE(p.x, 0);
                  TGameRun::ClickAt(p.x, p.y);
              })
        .Step("the last step", [] { return TextShown() && Pip()->GetPartIndex() == 1 && Pip()->GetStepIndex() == 1; },
              [] {
                  EXPECT_EQ(Level()->GetSelectedStallId(), 4) << "the stall's click reached the level";
                  // Shown over the stall's services: the button that buys its goods.
                  EXPECT_NE(PanelText().find("Goods button"), std::string::npos) << PanelText();
                  Shot("helper_stall_services.png");
                  TGameRun::ClickAt(500, 250);
              })
        .Step("the tutorial over, the level running",
              [&] { return !Pip()->IsTutorialShown() && !Level()->GetMainClock().IsPaused(); },
              [&] {
                  // The third part waits for the first monster.
                  EXPECT_TRUE(Pip()->IsPartPending());
                  EXPECT_EQ(Pip()->GetPartIndex(), 2);
                  mark = Level()->GetMainClock().GetTime();
              })
        .Step("running", [&] { return Level()->GetMainClock().GetTime() > mark + 200; },
              [] {
                  // Skip ahead to the first time hint's time (45 s).
                  Level()->GetMainClock().SetTime(46000);
              })
        .Step("the first time hint", [] { return Pip()->IsHintShown(); },
              [] {
                  EXPECT_EQ(Pip()->GetTimeQueue().size(), 3u);
                  EXPECT_NE(PanelText().find("busy fair"), std::string::npos) << PanelText();
              })
        .Step("the panel drawn", [] { return PanelDrawn(220, 440); }, [] { Shot("helper_hint.png"); })
        .Do("to the second (1:45)", [] { Level()->GetMainClock().SetTime(106000); })
        .Step("the monsters told of before the first comes", [] { return Pip()->GetTimeQueue().size() == 2u; },
              [] {
                  EXPECT_NE(PanelText().find("Monsters"), std::string::npos) << PanelText();
                  EXPECT_EQ(Level()->GetMonsterCount(), 0);
              })
        .Do("to the first monster (2:00 to 2:10)", [] { Level()->GetMainClock().SetTime(131000); })
        .Step("the third part points at it",
              [] { return Pip()->IsTutorialShown() && TextShown() && Pip()->GetPartIndex() == 2; },
              [] {
                  EXPECT_EQ(Pip()->GetClickType(), 5);
                  EXPECT_GE(Level()->GetMonsterCount(), 1);
                  EXPECT_EQ(Pip()->GetArrows().size(), 1u);
                  Shot("helper_monster.png");
              })
        .Do("a press off the monster", [] {
            TGameRun::ClickAt(500, 250);  // a press off the monster is dropped
        })
        .Step("the part still waits for the monster's click", [] { return Pip()->GetPartIndex() == 2; },
              [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

// A button's centre, as the player clicks it.
TPoint HelperRunButtonCentre(HudButton& b)
{
    const TPoint at = b.GetPosition();
    int64_t sumX = 0;
    int64_t sumY = 0;
    int64_t hits = 0;
    for (int32_t y = at.y - 80; y <= at.y + 80; y += 2)
        for (int32_t x = at.x - 80; x <= at.x + 80; x += 2)
            if (b.HitTest(x, y))
            {
                sumX += x;
                sumY += y;
                ++hits;
            }
    if (hits == 0) return {-1, -1};
    return {static_cast<int32_t>(sumX / hits), static_cast<int32_t>(sumY / hits)};
}

// The first trade stall at work in the level.
TLevelStall* HelperRunTradeStall()
{
    for (int32_t i = 0; i < Level()->GetStallCount(); ++i)
        if (TLevelStall* s = Level()->GetStallAt(i); s != nullptr && s->kind == kStallTrade && s->active) return s;
    return nullptr;
}

// Level 2 (a trade stall at work, no tutorial) from the menu, its intro
// closed and its clock past the first time hint (0:30), which would take the
// panel: the next step waits for that hint.
TGameRun& HelperRunLevelTwoRunning(TGameRun& run)
{
    return StartFromKeptOpening(
               run, [] { RegisterMemoryFileByName("scripts/core/screen/intro.lua", kIntro, sizeof(kIntro) - 1); })
        .Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
              [] {
                  TPlayer::GetIfMade()->SetLevelToPlay(2);
                  TWindowManager* wm = GetWindowManager();
                  ASSERT_TRUE(wm->RunScriptForWindow(wm->GetTopModal(),
                                                     "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
              })
        .Step("the intro", [] { return TGameRun::IsTop("intro"); },
              [] {
                  ASSERT_NE(HelperRunTradeStall(), nullptr);
                  ASSERT_TRUE(TGameRun::Click("close"));
                  Level()->OnIntroClosed();
                  Level()->Pause(false, false);
              })
        .Step("running", [] { return !Level()->GetMainClock().IsPaused(); },
              [] { Level()->GetMainClock().SetTime(31000); });
}

TEST(HelperRun, AnEmptyStallsHintNamesTheButtonThatRefillsIt)
{
    TGameRun run;
    int32_t money = 0;
    int32_t room = 0;
    int32_t cost = 0;
    HelperRunLevelTwoRunning(run)
        .Step("the first time hint", [] { return Pip()->IsHintShown(); },
              [&] {
                  // Its customers buy the last of its goods.
                  HelperRunTradeStall()->SellGoods(HelperRunTradeStall()->GetGoods());
              })
        .Step("the hint of the empty stall",
              [] { return Pip()->IsHintShown() && PanelText() == LookUpLabel("helper_hint_goods_out").CStr(); })
        // Left of its three lines of text.
        .Step("its panel drawn", [] { return PanelDrawn(95, 400); },
              [&] {
                  EXPECT_NE(PanelText().find("Goods button"), std::string::npos) << PanelText();
                  Shot("helper_goods_out.png");
                  EXPECT_EQ(HelperRunTradeStall()->GetGoods(), 0);
                  EXPECT_EQ(HelperRunTradeStall()->courierId, -1) << "no courier comes by itself";
                  const TPoint p = PointOn(HelperRunTradeStall()->x, HelperRunTradeStall()->y - 30,
                                           [&](int32_t x, int32_t y) { return HelperRunTradeStall()->HitTest(x, y); });
                  ASSERT_GE(p.x, 0);
                  TGameRun::ClickAt(p.x, p.y);
              })
        .Step("its services, the goods button last",
              [&] {
                  return Level()->GetSelectedStallId() == HelperRunTradeStall()->id && Hud()->GetCurrentTab() == kTabServices &&
                         Hud()->GetButtons().size() == 5;
              },
              [&] { EXPECT_EQ(HelperRunTradeStall()->courierId, -1) << "no courier comes by itself"; })
        // The row drawn in its place.
        .GameTimePasses(1000)
        .Do("the goods button pressed",
              [&] {
                  money = Level()->GetEconomic().GetMoney();
                  room = HelperRunTradeStall()->GetGoodsRoom();
                  HudButton& goods = *Hud()->GetButtons()[4];
                  Shot("helper_goods_button.png");
                  cost = goods.GetCostAmount(0);
                  EXPECT_EQ(goods.GetHintId(), -1) << "usable, with " << money << " for " << cost;
                  EXPECT_EQ(Level()->GetCourierCount(), 0) << "no courier comes by itself";
                  const TPoint p = HelperRunButtonCentre(goods);
                  ASSERT_GE(p.x, 0) << "the button is nowhere to be clicked";
                  TGameRun::ClickAt(p.x, p.y);
              })
        .Step("a courier on its way, the goods paid", [&] { return Level()->GetCourierCount() > 0; },
              [&] {
                  EXPECT_GT(room, 0);
                  EXPECT_GT(cost, 0);
                  EXPECT_EQ(money - Level()->GetEconomic().GetMoney(), cost) << "the goods' price, as the button shows it";
                  Shot("helper_goods_sent.png");
              })
        .Step("the stall stocked again", [&] { return HelperRunTradeStall()->GetGoods() > 0; },
              [&] {
                  EXPECT_EQ(HelperRunTradeStall()->GetGoods(), room);
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}


TEST(HelperRun, ABrokenStallShortOfManaWithNoMoneyForManaSaysToEarnIt)
{
    // A broken stall whose repair needs more mana than there is, and too
    // little money for any mana offer: the greyed buttons' words say to earn
    // money, not to buy mana in a shop whose buttons are greyed too.
    TGameRun run;
    const auto pressGreyed = [](size_t i) {
        HudButton& b = *Hud()->GetButtons().at(i);
        EXPECT_EQ(b.GetState(), HudButton::kDisabled) << "button " << i;
        const TPoint p = HelperRunButtonCentre(b);
        ASSERT_GE(p.x, 0);
        TGameRun::ClickAt(p.x, p.y);
    };
    HelperRunLevelTwoRunning(run)
        .Step("the first time hint", [] { return Pip()->IsHintShown(); },
              [&] {
                  HelperRunTradeStall()->Break(true, true);
                  // Below every mana offer, and no mana at all.
                  int32_t cheapest = INT32_MAX;
                  for (size_t i = 0; i < Hud()->GetManaOffers().size(); ++i)
                      cheapest = std::min(cheapest, Hud()->ShopCost(true, static_cast<int32_t>(i)));
                  ASSERT_GT(cheapest, 0);
                  Level()->GetEconomic().SetMoney(cheapest - 1);
                  Level()->GetEconomic().SetMana(0);
                  const TPoint p = PointOn(HelperRunTradeStall()->x, HelperRunTradeStall()->y - 30,
                                           [&](int32_t x, int32_t y) { return HelperRunTradeStall()->HitTest(x, y); });
                  ASSERT_GE(p.x, 0);
                  TGameRun::ClickAt(p.x, p.y);
              })
        .Step("its services",
              [&] {
                  return Level()->GetSelectedStallId() == HelperRunTradeStall()->id && Hud()->GetCurrentTab() == kTabServices &&
                         Hud()->GetButtons().size() == 5;
              })
        .GameTimePasses(1000)
        .Do("its greyed Upgrade pressed", [&] { pressGreyed(1); })
        .Step("the helper's words",
              [] { return Pip()->IsHintShown() && PanelText() == LookUpLabel("helper_msg_broken_mana_money").CStr(); })
        .Step("its panel drawn", [] { return PanelDrawn(95, 400); })
        // The stall's own window, shown from its click, gone from over the panel.
        .GameTimePasses(500)
        .Do("the words read",
              [&] {
                  EXPECT_NE(PanelText().find("earn more"), std::string::npos) << PanelText();
                  EXPECT_EQ(PanelText().find("Buy mana"), std::string::npos) << PanelText();
                  Shot("helper_broken_no_mana_money.png");
                  pressGreyed(0);
              })
        .Step("the Repair button's words",
              [] { return Pip()->IsHintShown() && PanelText() == LookUpLabel("helper_msg_mana_money").CStr(); })
        .GameTimePasses(200)
        .Do("the mana shop opened",
              [&] {
                  Shot("helper_broken_repair_no_mana_money.png");
                  Hud()->SelectTab(kTabMana, true);
              })
        .GameTimePasses(500)
        .Do("its row greyed for want of money",
              [&] {
                  ASSERT_FALSE(Hud()->GetButtons().empty());
                  for (const auto& b : Hud()->GetButtons())
                  {
                      EXPECT_EQ(b->GetState(), HudButton::kDisabled);
                      EXPECT_EQ(b->GetHintId(), 0);
                  }
                  Shot("helper_mana_shop_too_dear.png");
                  TGameRun::TerminateFromOutside();
              });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace
