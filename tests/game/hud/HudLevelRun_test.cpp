// Level 1 played in-process with the real HUD (level 1 as the fair first
// opened it, with three shops, one a plan, and a charm: the level-test
// fixture tests/data/game/levels/full_fair_level_1_*, over the shipped
// level 1, which brings only what its tutorial shows round): the game's own
// factory, layout, pictures and labels, the fake helper, 16 ms frames at a
// stepped clock, and the mouse handed to the level as the level screen hands
// it (moves, presses, then the release to the HUD and the button code). Mana
// bought and credited when its purchase ends, a draft paid and its tab label
// blinking, a stall dragged from a build tab onto a free plot. And with the
// fake factory, whose stalls change state when told: every task met, the
// level won once; the frame with the task window and the info windows saved
// where ORVELLE_KEEP_FRAME names, for a person to look at. A level resumed
// from its saved state shows its tasks and its clock as they stand from its
// start, under its card, and the helper's time hints whose time passed
// before it was left stay unsaid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/AssetIndex.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/TextFormat.h"
#include "game/app/support/ProfileFolder.h"
#include "game/hud/Helper.h"
#include "game/hud/HelperLink.h"
#include "game/hud/support/HudFixture.h"
#include "game/level/Economic.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelObjects.h"
#include "graphics/FontRegistry.h"
#include "graphics/VecDraw.h"
#include "graphics/support/ImageFixtures.h"

namespace
{

constexpr uint32_t kFrameMs = 16;

// Level 1 as the fair first opened it started with its groups, the intro
// closed, one frame run.
class LevelRun : public HudFixture
{
protected:
    void StartLevelOne(std::unique_ptr<ILevelFactory> factory)
    {
        ASSERT_TRUE(UseShippedAssets());
        for (const char* part : {"info", "gr"})
        {
            TResolvedName file;
            const std::string path = std::string(ORVELLE_SOURCE_DIR) + "/tests/data/game/levels/full_fair_level_1_" +
                                     part + ".lua";
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            file.text = path.c_str();
            file.kind = TFileKind::kDisk;
            GetFileNameIndex()[LowerCaseName(TString::Format("scripts/levels/level_1_%s.lua", part).CStr())] = file;
        }
        level_ = std::make_unique<TGameLogic>(std::move(factory), 1234);
        level_->SetSoundSink([this](const TString& name, bool loop, bool stop) {
            sounds_.push_back(std::string(stop ? "stop " : loop ? "loop " : "") + name.CStr());
        });
        std::vector<TString> groups;
        level_->ListLevelResources(1, groups);
        for (const char* more : {"game_logic_common", "effect"}) groups.push_back(TString(more));
        for (const TString& group : groups) TRes::GetInstance()->LoadGroupNow(group);
        level_->StartLevel(1);
        ASSERT_NE(hud_, nullptr);
        hud_->InitDraftCounters();
        level_->OnIntroClosed();
        Frames(1);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Advance(kFrameMs);
            level_->Update();
        }
    }
    // A frame passes between the press and the release, as with a hand.
    void ClickAt(TPoint p)
    {
        level_->OnMouseMove(p.x, p.y);
        level_->OnMouseDown(p.x, p.y);
        Frames(1);
        level_->OnHudMouseUp(p.x, p.y);
        level_->OnMouseUp(p.x, p.y, 0);
        Frames(1);
    }
    // A point of tab i's picture in the strip that no earlier tab takes.
    TPoint TabPoint(uint32_t tab) const
    {
        for (int32_t y = 486; y < 524; y += 2)
            for (int32_t x = 0; x < 800; x += 2)
            {
                uint32_t first = HUD::kTabCount;
                for (uint32_t i = 0; i < HUD::kTabCount && first == HUD::kTabCount; ++i)
                    if (hud_->GetTabSprite(i)->HitTest(x, y, 200, TMySpritePattern::NeutralParent())) first = i;
                if (first == tab) return {x, y};
            }
        ADD_FAILURE() << "no point of tab " << tab;
        return {-1, -1};
    }
    TPoint ButtonPoint(size_t i) const { return hud_->GetButtons().at(i)->GetPosition(); }
    int32_t Money() const { return level_->GetEconomic().GetMoney(); }
    int32_t Mana() const { return level_->GetEconomic().GetMana(); }
    // The level and its HUD drawn on the hidden display.
    void DrawFrame()
    {
        ASSERT_TRUE(display_->DrawFrame([&] { level_->Draw(); }));
    }
    // A point of the plot's picture, for a press.
    TPoint PlotPoint(int32_t plot)
    {
        SSlot* slot = level_->GetSlot(plot);
        for (int32_t dy = -40; dy <= 40; dy += 2)
            for (int32_t dx = -60; dx <= 60; dx += 2)
                if (slot->HitTest(slot->x + dx, slot->y + dy)) return {slot->x + dx, slot->y + dy};
        ADD_FAILURE() << "no point of plot " << plot;
        return {-1, -1};
    }
};

class HudLevelRunTest : public LevelRun
{
protected:
    void SetUp() override { StartLevelOne(std::make_unique<TLevelFactory>()); }
};

TEST_F(HudLevelRunTest, ManaBoughtIsCreditedWhenItsPurchaseEnds)
{
    ASSERT_EQ(hud_->GetCurrentTab(), 0) << "the mana shop is open at the start";
    ASSERT_EQ(hud_->GetButtons().size(), 3u);
    const int32_t money = Money();
    const int32_t mana = Mana();
    const int32_t duration = level_->GetGameInfo().shopMana;
    ASSERT_GE(money, hud_->GetManaOffers()[0].second);
    ClickAt(ButtonPoint(0));
    EXPECT_EQ(Money(), money - hud_->GetManaOffers()[0].second);
    EXPECT_EQ(Mana(), mana);
    // The shop waits, the button filling up.
    Frames(duration / static_cast<int>(kFrameMs) / 2);
    EXPECT_EQ(Mana(), mana);
    EXPECT_GT(hud_->GetButtons()[0]->GetProgress(), 0.3f);
    for (const auto& b : hud_->GetButtons()) EXPECT_EQ(b->GetState(), HudButton::kDisabled);
    Frames(duration / static_cast<int>(kFrameMs) / 2 + 2);
    EXPECT_EQ(Mana(), mana + hud_->GetManaOffers()[0].first);
    EXPECT_EQ(Sounds("game_logic_audio:audio/sound/game_logic/hud_pay_mana_complete"), 1u);
    Frames(100);
    EXPECT_EQ(Mana(), mana + hud_->GetManaOffers()[0].first) << "credited once";
}

TEST_F(HudLevelRunTest, APaidDraftMakesItsTabBlink)
{
    // Level 1 offers its third trade stall as a draft.
    const auto& trade = level_->GetDescriptions(kStallTrade);
    ASSERT_EQ(trade.size(), 3u);
    ASSERT_TRUE(trade[2]->draft);
    level_->GetEconomic().AddMoney(trade[2]->draftCost);
    ClickAt(TabPoint(3));
    ASSERT_EQ(hud_->GetCurrentTab(), 3);
    ASSERT_EQ(hud_->GetButtons().size(), 3u);
    const int32_t money = Money();
    ClickAt(ButtonPoint(2));
    EXPECT_EQ(Money(), money - trade[2]->draftCost);
    EXPECT_EQ(hud_->GetPayDrafts(), (std::vector<LevelSnapshot::PayDraft>{{kStallTrade, 2}}));
    // Elsewhere while it is bought; then its label blinks.
    ClickAt(TabPoint(0));
    Frames(level_->GetGameInfo().shopDraft / static_cast<int>(kFrameMs) + 2);
    EXPECT_FALSE(trade[2]->draft) << "the stall can be built now";
    ASSERT_TRUE(hud_->IsDraftBlinkRunning());
    ASSERT_TRUE(hud_->IsNewDraft(kStallTrade));
    const auto& labels = hud_->GetTabTexts();
    ASSERT_EQ(labels.size(), 8u);
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i)
    {
        Frames(hud_->GetLayout().blinkInterval / static_cast<int>(kFrameMs) / 2);
        EXPECT_NE(labels[3]->visible, labels[6]->visible);
        shown.push_back(labels[3]->visible);
    }
    EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0);
    // Opening the tab ends it; the entry now builds a stall.
    ClickAt(TabPoint(3));
    EXPECT_FALSE(hud_->IsDraftBlinkRunning());
    EXPECT_TRUE(labels[3]->visible);
    EXPECT_FALSE(labels[6]->visible);
    EXPECT_NE(hud_->GetButtons()[2]->GetCostCount(), 1) << "mana and workers, not the draft's price";
}

// The bubble of the 700-coin plan button said "Cost 200": the build cost of
// the stall the plan opens, read as what the button costs.
TEST_F(HudLevelRunTest, APlanButtonsBubbleSaysWhatThePlanCostsAndApartWhatTheStallWill)
{
    const auto& trade = level_->GetDescriptions(kStallTrade);
    ASSERT_EQ(trade.size(), 3u);
    const SStallDesc& plan = *trade[2];
    ASSERT_TRUE(plan.draft);
    ASSERT_EQ(plan.draftCost, 700);
    ASSERT_EQ(LevelValue(plan.money.build, 0), 200);
    ClickAt(TabPoint(3));
    ASSERT_EQ(hud_->GetButtons().size(), 3u);
    const TPoint at = ButtonPoint(2);
    level_->OnMouseMove(at.x, at.y);
    Frames(hud_->GetButtonInfo().delay / static_cast<int>(kFrameMs) + 2);
    HudInfoWindow& w = hud_->GetButtonInfo();
    ASSERT_TRUE(w.shown);
    EXPECT_EQ(std::string(w.GetLine(1).CStr()), plan.name.CStr());
    EXPECT_EQ(std::string(w.GetLine(2).CStr()), "Plan costs");
    EXPECT_EQ(std::string(w.GetLine(3).CStr()), "700");
    EXPECT_EQ(std::string(w.GetLine(4).CStr()), "Build costs");
    EXPECT_EQ(std::string(w.GetLine(5).CStr()), "200");
    // A stall's own button (no plan) keeps its one cost: what building takes.
    const TPoint own = ButtonPoint(0);
    level_->OnMouseMove(own.x, own.y);
    Frames(hud_->GetButtonInfo().delay / static_cast<int>(kFrameMs) + 2);
    ASSERT_TRUE(w.shown);
    EXPECT_EQ(std::string(w.GetLine(4).CStr()), "Cost");
    EXPECT_EQ(std::string(w.GetLine(5).CStr()), FormatThousands(LevelValue(trade[0]->money.build, 0), "%d").CStr());
}

// Every greyed service button of every stall the level has, working or
// broken, stocked or sold out, the level rich or poor: its bubble says what
// the helper says of it (the cart of a broken shop showed only its figures,
// never that the shop is to be repaired first).
TEST_F(HudLevelRunTest, EveryGreyedServiceButtonsBubbleSaysWhy)
{
    const Helper& helper = *Helper::GetInstance();
    ASSERT_FALSE(helper.GetMessages().empty());
    HudInfoWindow& w = hud_->GetButtonInfo();
    int checked = 0;
    for (int32_t index = 0; index < level_->GetStallCount(); ++index)
        for (int32_t state : {kStateWorking, kStateBroken})
            for (bool soldOut : {false, true})
                for (int32_t money : {100000, 0})
                {
                    TLevelStall& stall = *level_->GetStallAt(index);
                    // One offered for purchase opens the buy panel instead.
                    if ((soldOut && stall.kind != kStallTrade) || !stall.active) continue;
                    const std::string what = std::string(stall.description != nullptr ? stall.description->name.CStr() : "?") +
                                             " state " + std::to_string(state) + (soldOut ? " sold out" : "") +
                                             " money " + std::to_string(money);
                    stall.state = state;
                    if (soldOut) stall.SellGoods(stall.GetGoods());
                    level_->GetEconomic().SetMoney(money);
                    level_->SelectGameObject(index);
                    Frames(1);
                    ASSERT_EQ(hud_->GetCurrentTab(), kTabServices) << what;
                    for (const auto& button : hud_->GetButtons())
                    {
                        const int32_t hint = button->GetHintId();
                        if (button->GetState() != HudButton::kDisabled || hint < 0) continue;
                        const auto said = std::find_if(helper.GetMessages().begin(), helper.GetMessages().end(),
                                                       [hint](const HelperMessage& m) { return m.id == hint; });
                        ASSERT_NE(said, helper.GetMessages().end()) << what << ": hint " << hint;
                        // The words before the first number or name filled in.
                        std::string words = said->text.CStr();
                        words = words.substr(0, std::min(words.find('%'), size_t{24}));
                        w.shownId = button->GetId();
                        hud_->RefreshButtonInfo();
                        const std::string title = w.GetTitle().CStr();
                        EXPECT_FALSE(title.empty()) << what << ": button " << button->GetId();
                        EXPECT_EQ(title.substr(0, words.size()), words)
                            << what << ": button " << button->GetId() << " hint " << hint;
                        ++checked;
                    }
                }
    EXPECT_GT(checked, 10);
}

// The Sell button's row read "Earns", taken for the button's name, and one
// click put the stall up for sale with nothing said.
TEST_F(HudLevelRunTest, TheSellButtonSaysItPutsTheStallUpForSaleToWaitForAnOffer)
{
    int32_t index = -1;
    for (int32_t i = 0; i < level_->GetStallCount() && index < 0; ++i)
        if (const TLevelStall* s = level_->GetStallAt(i); s->kind == kStallTrade && s->state == kStateWorking) index = i;
    ASSERT_GE(index, 0);
    TLevelStall& stall = *level_->GetStallAt(index);
    ASSERT_GT(stall.GetGoods(), 0);
    level_->SelectGameObject(index);
    Frames(1);
    ASSERT_EQ(hud_->GetCurrentTab(), 5);
    ASSERT_EQ(hud_->GetButtons().size(), 5u);
    const HudButton& sell = *hud_->GetButtons()[3];
    EXPECT_EQ(std::string(sell.GetCostNote().CStr()), "Get offer");
    const TPoint at = ButtonPoint(3);
    level_->OnMouseMove(at.x, at.y);
    Frames(hud_->GetButtonInfo().delay / static_cast<int>(kFrameMs) + 2);
    HudInfoWindow& w = hud_->GetButtonInfo();
    ASSERT_TRUE(w.shown);
    EXPECT_EQ(std::string(w.GetLine(1).CStr()), "Sell");
    const std::string title = w.GetTitle().CStr();
    EXPECT_NE(title.find("up for sale"), std::string::npos) << title;
    EXPECT_NE(title.find("offer"), std::string::npos) << title;
    // Up for sale: the sale panel says that no offer has come yet.
    ClickAt(at);
    ASSERT_EQ(stall.state, kStateFindBuyer);
    ASSERT_EQ(hud_->GetCurrentTab(), 8);
    // The panel is built anew when the buyer comes: its Accept as it stands.
    const auto acceptButton = [this]() -> const HudButton& { return *hud_->GetButtons().at(0); };
    EXPECT_EQ(std::string(acceptButton().GetCostNote().CStr()), "Waiting");
    const TPoint accept = ButtonPoint(0);
    level_->OnMouseMove(accept.x, accept.y);
    Frames(hud_->GetButtonInfo().delay / static_cast<int>(kFrameMs) + 2);
    ASSERT_TRUE(w.shown);
    const std::string waiting = w.GetTitle().CStr();
    EXPECT_NE(waiting.find("No offer yet"), std::string::npos) << waiting;
    // For as long as no offer can be taken, the Accept row says the stall
    // waits; then an offer above 0 comes (the stall's sale value was offered
    // as 0, and the row went blank with Accept grey for good), the note goes
    // and the bubble names the offer.
    int frames = 0;
    for (; frames < 4000 && acceptButton().GetState() == HudButton::kDisabled; ++frames)
    {
        ASSERT_EQ(std::string(acceptButton().GetCostNote().CStr()), "Waiting") << "frame " << frames;
        Frames(1);
    }
    ASSERT_NE(acceptButton().GetState(), HudButton::kDisabled) << "no buyer after " << frames << " frames";
    EXPECT_TRUE(stall.buyerWaiting);
    EXPECT_GT(stall.offer, 0);
    EXPECT_EQ(std::string(acceptButton().GetCostNote().CStr()), "");
    EXPECT_EQ(std::string(w.GetLine(3).CStr()), FormatThousands(stall.offer, "%d").CStr());
}

TEST_F(HudLevelRunTest, AStallIsDraggedFromABuildTabOntoAFreePlot)
{
    int32_t plot = -1;
    for (int32_t i = 0; i < level_->GetSlotCount() && plot < 0; ++i)
        if (level_->GetSlot(i)->free && !level_->GetSlot(i)->covered) plot = i;
    ASSERT_GE(plot, 0);
    const int32_t stalls = level_->GetStallCount();
    const int32_t mana = Mana();
    ClickAt(TabPoint(2));
    ASSERT_EQ(hud_->GetCurrentTab(), 2);
    ASSERT_FALSE(hud_->GetButtons().empty());
    ASSERT_NE(hud_->GetButtons()[0]->GetState(), HudButton::kDisabled);
    ClickAt(ButtonPoint(0));
    ASSERT_TRUE(level_->IsDragging());
    EXPECT_EQ(hud_->GetDraggedEntry(), 0);
    Frames(5);
    ASSERT_FALSE(level_->IsDragDelayed());
    const TPoint at = PlotPoint(plot);
    ASSERT_GE(at.x, 0);
    level_->OnMouseMove(at.x, at.y);
    Frames(1);
    level_->OnMouseDown(at.x, at.y);
    level_->OnHudMouseUp(at.x, at.y);
    Frames(1);
    EXPECT_FALSE(level_->IsDragging());
    ASSERT_EQ(level_->GetStallCount(), stalls + 1);
    const TLevelStall* built = level_->GetStallAt(stalls);
    EXPECT_EQ(built->slotIndex, plot);
    EXPECT_EQ(built->state, kStateBuilding);
    EXPECT_EQ(Mana(), mana - LevelValue(level_->GetDescriptions(kStallAttraction)[0]->mana.build, 0));
    // The new stall is selected: its services are open.
    EXPECT_EQ(hud_->GetCurrentTab(), 5);
    EXPECT_EQ(level_->GetSelectedStallId(), built->id);
}

// The number a bubble shows, its grouping dropped; -1 when it shows none.
int32_t HudLevelRunShownNumber(const TString& line)
{
    std::string digits;
    for (const char* c = line.CStr(); *c != '\0'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    return digits.empty() ? -1 : std::stoi(digits);
}

// A plot for sale, with the mana and hands to clear it, cleared from its
// land tab while the pointer rests on the button: the tab stays the land
// tab, its button showing the plot done, and the next click there buys
// nothing. Before, the panel turned to the Mana tab under the pointer, and
// that click bought mana. A stall gone from under its own tab leaves the
// stall tab open too, empty and saying what it is for.
TEST_F(HudLevelRunTest, APanelNeverTurnsByItselfUnderThePointer)
{
    int32_t plot = -1;
    for (int32_t i = 0; i < level_->GetSlotCount() && plot < 0; ++i)
        if (const SSlot* slot = level_->GetSlot(i); slot->forSale && !slot->covered) plot = i;
    ASSERT_GE(plot, 0) << "level 1 has a plot for sale";
    SSlot& slot = *level_->GetSlot(plot);
    level_->GetEconomic().AddMana(slot.manaCost);
    level_->GetEconomic().AddWorkers(slot.workerCost, true);
    ClickAt(PlotPoint(plot));
    ASSERT_EQ(hud_->GetCurrentTab(), kTabLand);
    const TPoint land = ButtonPoint(0);
    ClickAt(land);
    ASSERT_TRUE(slot.beingBought);
    Frames(slot.buyTime / static_cast<int>(kFrameMs) + 3);
    ASSERT_FALSE(slot.beingBought);
    ASSERT_FALSE(slot.forSale);
    EXPECT_EQ(hud_->GetCurrentTab(), kTabLand) << "the panel turned by itself";
    ASSERT_EQ(hud_->GetButtons().size(), 1u);
    EXPECT_EQ(hud_->GetButtons()[0]->GetState(), HudButton::kDisabled);
    // The bubble of the button under the pointer says the plot is cleared.
    level_->OnMouseMove(land.x, land.y);
    Frames(hud_->GetButtonInfo().delay / static_cast<int>(kFrameMs) + 2);
    ASSERT_TRUE(hud_->GetButtonInfo().shown);
    EXPECT_EQ(std::string(hud_->GetButtonInfo().GetTitle().CStr()), "This plot is cleared: a stall can stand on it now.");
    const int32_t money = Money();
    const int32_t mana = Mana();
    ClickAt(land);
    EXPECT_EQ(Money(), money) << "the next click bought something";
    EXPECT_EQ(Mana(), mana) << "the next click bought something";

    // A stall pulled down from its own tab: when it is gone the tab stays.
    int32_t index = -1;
    for (int32_t i = 0; i < level_->GetStallCount() && index < 0; ++i)
        if (const TLevelStall* s = level_->GetStallAt(i); s->kind == kStallTrade && s->state == kStateWorking) index = i;
    ASSERT_GE(index, 0);
    const int32_t id = level_->GetStallAt(index)->id;
    level_->GetEconomic().AddWorkers(10, true);
    level_->SelectGameObject(index);
    Frames(1);
    ASSERT_EQ(hud_->GetCurrentTab(), kTabServices);
    const TPoint crash = ButtonPoint(2);
    ClickAt(crash);
    ASSERT_EQ(level_->FindStall(id)->state, kStateCrashing);
    for (int frame = 0; frame < 4000 && level_->FindStall(id) != nullptr; ++frame) Frames(1);
    ASSERT_EQ(level_->FindStall(id), nullptr) << "the stall was never pulled down";
    EXPECT_EQ(hud_->GetCurrentTab(), kTabServices) << "the panel turned by itself";
    EXPECT_TRUE(hud_->GetButtons().empty());
    const int32_t before = Money();
    ClickAt(crash);
    EXPECT_EQ(Money(), before) << "the next click bought something";
}

// What a button's bubble prices is what the button takes: the goods cart's
// bubble named the goods ("Delivery 60") beside a button that cost 360, and
// said nothing of the coins; once paid, its goods are said to be on the way.
// A plan bought is said to be bought, then its entry's bubble prices the
// stall; before, it still said "Plan costs 700".
TEST_F(HudLevelRunTest, EachBubblesCostIsWhatItsButtonTakes)
{
    int32_t index = -1;
    for (int32_t i = 0; i < level_->GetStallCount() && index < 0; ++i)
        if (const TLevelStall* s = level_->GetStallAt(i); s->kind == kStallTrade && s->state == kStateWorking) index = i;
    ASSERT_GE(index, 0);
    TLevelStall& stall = *level_->GetStallAt(index);
    stall.SellGoods(stall.GetGoods() / 2);
    ASSERT_GT(stall.GetGoodsRoom(), 0);
    ASSERT_GT(stall.GetGoods(), 0);
    level_->GetEconomic().AddMoney(100000);
    level_->GetEconomic().AddMana(10000);
    level_->GetEconomic().AddWorkers(10, true);
    level_->SelectGameObject(index);
    Frames(1);
    ASSERT_EQ(hud_->GetCurrentTab(), kTabServices);
    HudInfoWindow& w = hud_->GetButtonInfo();
    auto hover = [&](TPoint at) {
        level_->OnMouseMove(at.x, at.y);
        Frames(w.delay / static_cast<int>(kFrameMs) + 2);
        ASSERT_TRUE(w.shown);
    };
    struct Row
    {
        const char* button;
        size_t index;
        int32_t costLine;
    };
    const Row rows[] = {{"goods", 4, 7}, {"upgrade", 1, 5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.button);
        const TPoint at = ButtonPoint(row.index);
        hover(at);
        EXPECT_EQ(std::string(w.GetLine(row.costLine - 1).CStr()), "Cost");
        const int32_t shown = HudLevelRunShownNumber(w.GetLine(row.costLine));
        const int32_t money = Money();
        const int32_t room = stall.GetGoodsRoom();
        ClickAt(at);
        EXPECT_EQ(shown, money - Money()) << "the bubble's cost against what the click took";
        EXPECT_GT(money - Money(), 0);
        if (std::string(row.button) == "goods")
        {
            // Paid: the bubble over the button says the goods are coming.
            Frames(1);
            ASSERT_TRUE(w.IsShown());
            EXPECT_EQ(std::string(w.GetLine(2).CStr()), "Goods on the way");
            EXPECT_EQ(HudLevelRunShownNumber(w.GetLine(3)), room) << "the goods the courier carries";
        }
    }

    // A plan: its price, then, paid, that it is on its way, then the stall.
    const auto& trade = level_->GetDescriptions(kStallTrade);
    ASSERT_EQ(trade.size(), 3u);
    ASSERT_TRUE(trade[2]->draft);
    ClickAt(TabPoint(3));
    ASSERT_EQ(hud_->GetCurrentTab(), 3);
    const TPoint plan = ButtonPoint(2);
    hover(plan);
    EXPECT_EQ(std::string(w.GetLine(2).CStr()), "Plan costs");
    const int32_t price = HudLevelRunShownNumber(w.GetLine(3));
    const int32_t money = Money();
    ClickAt(plan);
    EXPECT_EQ(price, money - Money());
    ASSERT_TRUE(w.IsShown());
    EXPECT_EQ(std::string(w.GetLine(2).CStr()), "Plan paid: on its way");
    EXPECT_EQ(std::string(w.GetLine(3).CStr()), "");
    Frames(level_->GetGameInfo().shopDraft / static_cast<int>(kFrameMs) + 2);
    ASSERT_FALSE(trade[2]->draft);
    ASSERT_TRUE(w.IsShown());
    EXPECT_EQ(std::string(w.GetLine(4).CStr()), "Cost");
    EXPECT_EQ(HudLevelRunShownNumber(w.GetLine(5)), LevelValue(trade[2]->money.build, 0));
}

TEST_F(HudLevelRunTest, ABuildTabDrawnOverTheLevel)
{
    // The texts need the vector drawer.
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    ClickAt(TabPoint(3));
    level_->OnMouseMove(400, 300);
    Frames(2);
    ASSERT_EQ(hud_->GetButtons().size(), 3u);

    DrawFrame();
    ReadFrame();
    // Each of the three buttons shows its frame and the stall's icon: the
    // column through its centre is not the tray's wood all the way.
    for (const auto& b : hud_->GetButtons())
    {
        const TPoint at = b->GetPosition();
        int32_t w = 0;
        int32_t h = 0;
        b->GetSize(&w, &h);
        int differing = 0;
        for (int y = at.y - h / 2; y < at.y + h / 2; ++y)
            differing += RgbNear(display_->Pixel(at.x, y), 0xB9763F, 24) ? 0 : 1;
        EXPECT_GT(differing, h / 2) << at.x;
    }
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

// The fake factory's stalls change state when the test says: the tasks are
// met without waiting out build times.
class HudLevelTasksRunTest : public LevelRun
{
protected:
    void SetUp() override
    {
        // The texts need the vector drawer.
        vectors_.CalibrateRendering();
        SetVecDraw(&vectors_);
        StartLevelOne(std::make_unique<FakeFactory>());
        level_->onResult = [this](const SCompleteLevel& result) {
            ++results_;
            result_ = result;
        };
    }
    void TearDown() override
    {
        level_.reset();
        SetVecDraw(nullptr);
        GetFontRegistry().Clear();
    }
    TLevelStall* StallOf(int32_t kind, int32_t desc) const
    {
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
        {
            TLevelStall* s = level_->GetStallAt(i);
            if (s->kind == kind && s->descriptionId == desc) return s;
        }
        return nullptr;
    }
    void SaveFrame(const std::string& name)
    {
        DrawFrame();
        const std::vector<uint32_t> frame = ReadFrame();
        if (const char* keep = std::getenv("ORVELLE_KEEP_FRAME"))
            std::ofstream(std::string(keep) + name, std::ios::binary) << imagefx::PngFromArgb(800, 600, frame);
    }

    TQvMiniVecDraw vectors_;
    int results_ = 0;
    SCompleteLevel result_;
};

TEST_F(HudLevelTasksRunTest, MeetingEveryTaskWinsTheLevelOnce)
{
    HUD& hud = *hud_;
    // What the level start does after the load.
    hud.SortTasks();
    // Task 1: an income of 40 and two working stalls of the first trade
    // description; task 2: the second attraction at upgrade level 2.
    ASSERT_EQ(hud.GetTaskCount(), 2);
    ASSERT_EQ(hud.GetTaskLines().size(), 2u);
    const auto rows = hud.GetTaskSummary();
    ASSERT_EQ(rows.size(), 2u);
    const int32_t tradeDesc = hud.GetTaskGroups()[0].conditions[1].description;
    const int32_t attrDesc = hud.GetTaskGroups()[1].conditions[0].description;
    EXPECT_EQ(rows[1].label, level_->GetDescriptions(kStallTrade)[static_cast<size_t>(tradeDesc)]->name);
    Frames(10);
    EXPECT_EQ(hud.GetTaskGroups()[0].conditions[1].progress, 1) << "the level's own stall";

    // A second one: bought, dragged and dropped on the free plot by a press.
    level_->GetEconomic().SetMana(1000);
    level_->GetEconomic().SetWorkers(10, true);
    ASSERT_TRUE(level_->BuyStall(kStallTrade, tradeDesc));
    const TPoint at = PlotPoint(0);
    level_->OnMouseMove(at.x, at.y);
    Frames(5);
    EXPECT_TRUE(level_->OnMouseDown(at.x, at.y));
    TLevelStall* placed = level_->FindStall(level_->GetSelectedStallId());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->state, kStateBuilding);
    Frames(10);
    EXPECT_EQ(hud.GetTaskGroups()[0].conditions[1].progress, 1) << "not while it is being built";
    static_cast<FakeStall*>(placed)->Work(true);
    Frames(2);
    EXPECT_EQ(hud.GetTaskGroups()[0].conditions[1].progress, 2);
    EXPECT_TRUE(hud.GetTaskGroups()[0].conditions[1].done);
    EXPECT_EQ(hud.GetShownTaskGroup(), 0);
    EXPECT_EQ(Sounds("game_logic_audio:audio/sound/game_logic/task_complete"), 1u);
    // A shop button's info over the tray, for a look.
    level_->ClearSelectedStall();
    level_->SelectTab(kTabMana, false);
    level_->OnMouseMove(400, 560);
    Frames(60);
    EXPECT_TRUE(hud.GetButtonInfo().shown);
    SaveFrame("hud_level_run_shop.png");
    level_->OnMouseMove(700, 100);

    // The income follows.
    level_->GetEconomic().AddIncomeSource(40, 9999);
    Frames(2);
    EXPECT_EQ(hud.GetShownTaskGroup(), 1) << "task 1 met: task 2 shown";
    EXPECT_EQ(hud.GetCompletedTaskCount(), 1);
    ASSERT_EQ(hud.GetTaskLines().size(), 1u);
    EXPECT_EQ(hud.GetTaskStars().size(), 2u);

    // The attraction is repaired and upgraded twice.
    auto* attr = static_cast<FakeStall*>(StallOf(kStallAttraction, attrDesc));
    ASSERT_NE(attr, nullptr);
    attr->Work(true);
    attr->Upgrade(true);
    attr->Work(true);
    Frames(2);
    EXPECT_FALSE(level_->IsWinSequenceRunning()) << "level 1 of 2";
    EXPECT_EQ(hud.GetTaskGroups()[1].conditions[0].progress, 0);

    // Its info window over the map, for a look.
    level_->OnMouseMove(attr->x, attr->y);
    Frames(100);
    EXPECT_TRUE(hud.GetStallInfo().shown);
    SaveFrame("hud_level_run.png");

    attr->Upgrade(true);
    attr->Work(true);
    Frames(2);
    EXPECT_TRUE(level_->IsWinSequenceRunning());
    EXPECT_EQ(hud.GetCompletedTaskCount(), 2);
    const int32_t moneyAtWin = Money();
    const int32_t goodsAtWin = level_->GetGoodsSold();
    Frames(600);
    EXPECT_FALSE(level_->IsWinSequenceRunning());
    EXPECT_EQ(results_, 1);
    Frames(60);
    EXPECT_EQ(results_, 1) << "won once";
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);

    // The level stepped on under its result, its shops open and its income
    // due many times over: the result, the level and the HUD's read-outs
    // all say what the level had when it was won.
    ASSERT_GT(level_->GetEconomic().GetIncome(), 0);
    Frames(1000);
    EXPECT_EQ(result_.money, moneyAtWin);
    EXPECT_EQ(result_.goodsSold, goodsAtWin);
    EXPECT_EQ(result_.income, level_->GetEconomic().GetIncome());
    EXPECT_EQ(result_.coverage, level_->GetEconomic().GetCoverage());
    EXPECT_EQ(Money(), moneyAtWin);
    EXPECT_EQ(level_->GetGoodsSold(), goodsAtWin);
    const HudText& money = hud.GetReadOut(HUD::kMoney);
    const HudText& goods = hud.GetReadOut(HUD::kGood);
    ASSERT_NE(money.graphic, nullptr);
    ASSERT_NE(goods.graphic, nullptr);
    // The read-outs stand right of their icons, padded in front.
    const auto shown = [](const HudText& t) {
        std::string text = t.graphic->GetText().CStr();
        return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
    };
    EXPECT_EQ(shown(money), FormatThousands(result_.money, money.text).CStr());
    EXPECT_EQ(shown(goods), FormatThousands(result_.goodsSold, goods.text).CStr());
}

}  // namespace

// Level 2 left with its first task met (the working trade stall and
// attraction it asks for) and 1,500 of the 2,240 coins of its last.
class HudResumedLevelTest : public LevelRun
{
protected:
    void SetUp() override
    {
        vectors_.CalibrateRendering();
        SetVecDraw(&vectors_);
        ASSERT_TRUE(UseShippedAssets());
        player_ = TPlayer::GetInstance();
        player_->CreateNewUser("tester");
        player_->SetCurrentUser(0);
    }
    void TearDown() override
    {
        level_.reset();
        SetVecDraw(nullptr);
        GetFontRegistry().Clear();
    }
    // Level 2 started as the level screen starts it: paused, its card not
    // yet closed.
    void StartLevelTwo()
    {
        level_.reset();
        level_ = std::make_unique<TGameLogic>(std::make_unique<FakeFactory>(), 1234);
        level_->SetSoundSink([this](const TString& name, bool loop, bool stop) {
            sounds_.push_back(std::string(stop ? "stop " : loop ? "loop " : "") + name.CStr());
        });
        std::vector<TString> groups;
        level_->ListLevelResources(2, groups);
        for (const TString& group : groups) TRes::GetInstance()->LoadGroupNow(group);
        level_->Pause(true, false);
        level_->StartLevel(2);
    }

    gameapptest::ProfileFolder profile_;
    TQvMiniVecDraw vectors_;
    TPlayer* player_ = nullptr;
};

TEST_F(HudResumedLevelTest, ItsCardAndTaskWindowShowTheTasksAsTheyStand)
{
    // The stalls the first task names, as the level resolves them.
    StartLevelTwo();
    ASSERT_EQ(hud_->GetTaskCount(), 2);
    EXPECT_STREQ(hud_->GetIntroTextLabel().CStr(), "intro_text");
    const auto first = hud_->GetTaskGroups()[0].conditions;
    ASSERT_EQ(first.size(), 2u);
    LevelSnapshot left;
    left.level = 2;
    left.valid = true;
    left.levelTime = 60000;
    left.money = 1500;
    left.mana = 50;
    left.workers = 3;
    // kind, description, slot, placed, level, broken, goods room
    left.gameObjects = {{first[0].stallKind, first[0].description, 3, true, 0, false, 0},
                        {first[1].stallKind, first[1].description, 4, true, 0, false, 0}};
    player_->SaveLevelState(left);

    sounds_.clear();
    StartLevelTwo();
    HUD& hud = *hud_;
    EXPECT_EQ(hud.GetShownTaskGroup(), 1) << "the task met before is passed over";
    EXPECT_EQ(hud.GetCompletedTaskCount(), 1);
    // The task window: the coins as they stand, not yet met.
    ASSERT_EQ(hud.GetTaskLines().size(), 1u);
    const HudText& progress = *hud.GetTaskLines()[0].texts[1];
    ASSERT_TRUE(progress.graphic);
    EXPECT_NE(std::string(progress.graphic->GetText().CStr()).find("1,500"), std::string::npos)
        << progress.graphic->GetText().CStr();
    EXPECT_FALSE(hud.GetTaskGroups()[1].conditions[0].done);
    // The card: the coins, the level's last task.
    const auto rows = hud.GetTaskSummary();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(std::string(rows[0].target.CStr()).find("2,240"), std::string::npos) << rows[0].target.CStr();
    EXPECT_TRUE(rows[0].third.IsEmpty());
    EXPECT_STREQ(hud.GetIntroTextLabel().CStr(), "intro_text_resumed_last");

    // The card closed, the level runs on: nothing is heard of the task met
    // before, and the task shown stays.
    level_->OnIntroClosed();
    level_->Pause(false, false);
    Frames(3);
    EXPECT_EQ(hud.GetShownTaskGroup(), 1);
    EXPECT_EQ(Sounds("game_logic_audio:audio/sound/game_logic/task_complete"), 0u);
    // Earned: met, heard once.
    level_->GetEconomic().SetMoney(2240);
    Frames(1);
    EXPECT_TRUE(hud.GetTaskGroups()[1].conditions[0].done);
    EXPECT_EQ(Sounds("game_logic_audio:audio/sound/game_logic/task_complete"), 1u);
}

// Level 2's clock runs 8 minutes; left at these times, the card comes up
// over the clock as it stood: the hand, the time bar and the read-out, or
// no clock once the time ran out.
TEST_F(HudResumedLevelTest, ItsCardShowsTheClockAsItStands)
{
    struct Case
    {
        int32_t levelTime;
        bool running;
        const char* readOut;
    } const cases[] = {{0, true, "0:0"}, {120000, true, "2:0"}, {300000, true, "5:0"}, {510000, false, "8:30"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelTime);
        LevelSnapshot left;
        left.level = 2;
        left.valid = true;
        left.levelTime = c.levelTime;
        left.money = 1500;
        player_->SaveLevelState(left);
        StartLevelTwo();
        HUD& hud = *hud_;
        ASSERT_EQ(hud.GetTimeLimit(), 480000);
        ASSERT_EQ(level_->GetMainClock().GetTime(), c.levelTime);
        // Under the card: the level stands still.
        Frames(2);
        EXPECT_EQ(hud.IsClockRunning(), c.running);
        const float elapsed = static_cast<float>(c.levelTime) / 480000.0f;
        EXPECT_NEAR(hud.GetElapsedFraction(), elapsed, 1e-4);
        EXPECT_EQ(hud.GetTimeLeft(), 480000 - c.levelTime);
        if (c.running)
        {
            EXPECT_NEAR(hud.GetHand()->GetRotation(), elapsed * 2.0f * std::numbers::pi_v<float>, 1e-4);
        }
        const TRect& bar = hud.GetTimeBar(2).GetSourceRect();
        int32_t w = 0;
        int32_t h = 0;
        hud.GetTimeBar(2).GetSize(&w, &h);
        EXPECT_EQ(bar.right - bar.left, static_cast<int32_t>(static_cast<float>(w) * std::min(elapsed, 1.0f)));
        EXPECT_NE(std::string(hud.GetReadOut(HUD::kTime).graphic->GetText().CStr()).find(c.readOut),
                  std::string::npos)
            << hud.GetReadOut(HUD::kTime).graphic->GetText().CStr();
    }
}

// The helper's time hints of level 2 come at 0:30, 1:10 and 3:00, and one
// when the clock runs out. Resumed, only those still ahead are said.
TEST_F(HudResumedLevelTest, TimeHintsPassedBeforeTheLevelWasLeftStayUnsaid)
{
    THelperLink helper;
    SetLevelHelper(&helper);
    struct Case
    {
        int32_t levelTime;
        std::vector<const char*> ahead;  // the hints still to come, in the order they come
    } const cases[] = {
        {0, {"helper_time_2_a", "helper_time_2_monster", "helper_time_2_b", "helper_time_up"}},
        {120000, {"helper_time_2_b", "helper_time_up"}},
        {510000, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelTime);
        LevelSnapshot left;
        left.level = 2;
        left.valid = true;
        left.levelTime = c.levelTime;
        left.money = 1500;
        player_->SaveLevelState(left);
        StartLevelTwo();
        level_->OnIntroClosed();
        level_->Pause(false, false);
        Helper& h = *Helper::GetInstance();
        std::vector<TString> said;
        // A hint said leaves the queue and shows its text.
        const auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i)
            {
                const size_t queued = h.GetTimeQueue().size();
                Frames(1);
                if (h.GetTimeQueue().size() < queued) said.push_back(h.GetText().GetText());
            }
        };
        run(30);
        EXPECT_TRUE(said.empty()) << said.front().CStr();
        EXPECT_FALSE(h.IsHintShown());
        // The clock run on to its end: the hints still ahead come, in order.
        for (int32_t t = c.levelTime; t < 500000; t += 5000)
        {
            level_->GetMainClock().SetTime(t);
            run(1);
        }
        std::vector<TString> expected;
        for (const char* label : c.ahead) expected.push_back(link_.table->GetString(label));
        EXPECT_EQ(said, expected);
    }
    SetLevelHelper(&helper_);
}
