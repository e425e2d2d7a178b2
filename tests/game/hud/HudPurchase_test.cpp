// The HUD's read-outs and the shops: texts rebuilt only on change, the
// income indicator, the coverage and worker rows; the mana and worker
// purchases from press to completion, a second purchase refused, the rows
// disabled with their hints, and discounts that never make a price negative.
#include <gtest/gtest.h>

#include <string>

#include "game/app/MyAnimSprite.h"
#include "game/hud/support/HudScene.h"
#include "game/level/Economic.h"
#include "game/level/LevelRecords.h"
#include "graphics/TextGraphic.h"

namespace
{

// Builds a HUD over a faked level whose layout carries the read-out entries, then drives it with
// money, mana, worker and income changes, mouse presses and shop callbacks. Each test checks what
// the read-outs show, the button states and hints, the Economic totals and how many times each
// sound key was played. Every test begins in StartWith, directly or through StartWithDrafts, which
// sets the money and runs one Update so the read-outs hold values before they are checked. Time
// moves only through Advance, so a running purchase is checked on the Update that follows each
// step. HudDraftTest reuses the fixture with three more tab labels and a level whose kinds 0 and 1
// offer paid drafts.
const char* const kPayMana = "game_logic_audio:audio/sound/game_logic/hud_pay_mana";
const char* const kPayWorker = "game_logic_audio:audio/sound/game_logic/hud_pay_worker";
const char* const kManaDone = "game_logic_audio:audio/sound/game_logic/hud_pay_mana_complete";
const char* const kWorkerDone = "game_logic_audio:audio/sound/game_logic/hud_pay_worker_complete";

// Returns one read-out's keys as layout text. For example, ReadOut("money", "%d", 100, 20) gives
// money_pattern = "%d" and money_rect = { 100, 20, 120, 20 }, plus fixed size, font and both
// colours. It ends in a comma and newline so several entries can be joined.
std::string ReadOut(const char* name, const char* pattern, int x, int y)
{
    const std::string n = name;
    return n + "_pattern = \"" + pattern + "\", " + n + "_rect = { " + std::to_string(x) + ", " + std::to_string(y) +
           ", 120, 20 }, " + n + "_size = 14, " + n + "_font = \"fonts/default.mvec\", " + n +
           "_color = { 1, 1, 1, 1 }, " + n + "_color_dop = { 1, 0, 0, 1 },\n";
}

// Adds the money, profit, mana, good, worker and coverage read-outs to the base layout. The worker
// and coverage rows are each three texts: a value, a "/" separator and a second value.
std::string ReadOutLayout()
{
    std::string layout = hudscene::Layout();
    const std::string anchor = "level_pattern = \"lvl\",";
    const size_t at = layout.find(anchor);
    std::string extra = "\n" + ReadOut("money", "%d", 100, 20) + ReadOut("profit", "%d", 100, 50) +
                        ReadOut("mana", "%d", 100, 80) + ReadOut("worker", "%d", 100, 110) +
                        ReadOut("worker_2", "%d", 160, 110) + ReadOut("worker_dop", "/", 130, 110) +
                        ReadOut("good", "%d", 100, 140) + ReadOut("fun_customer", "%d", 300, 20) +
                        ReadOut("fun_customer_2", "%d", 360, 20) + ReadOut("fun_customer_dop", "/", 330, 20) +
                        "fun_customer_x = 400,\n";
    // at + anchor.size() points just past the anchor's trailing comma, so the new keys follow
    // level_pattern.
    layout.insert(at + anchor.size(), extra);
    return layout;
}

class HudPurchaseTest : public HudFixture
{
protected:
    // The two worker icons are added beside the shared pictures. The load result is only stored
    // here and asserted in SetUp, so a failed load stops each test before its body runs.
    HudPurchaseTest()
    {
        hudscene::PutPictures(*this);
        PutPicture("images/game_logic/hud/ico/worker_0", 40, 40, TRect(0, 0, 40, 40));
        PutPicture("images/game_logic/hud/ico/worker_d_0", 40, 40, TRect(0, 0, 40, 40));
        PutLayout(ReadOutLayout());
        PutStrings({{"lvl", "Level %%d"}});
        loaded_ = LoadPictures();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }
    // The Update after SetMoney refreshes the read-outs so they show the new money.
    HUD& StartWith(int32_t money)
    {
        HUD& hud = Start(1);
        level_->GetEconomic().SetMoney(money);
        hud.Update();
        return hud;
    }
    static std::string Shown(const HudText& t) { return t.graphic ? t.graphic->GetText().CStr() : "<none>"; }
    // A working bonus stall of that bonus type and amount.
    void AddDiscountStall(int32_t id, int32_t type, int32_t amount)
    {
        // The stall keeps only the raw pointer from desc.get(). Moving the unique_ptr into descs_
        // keeps the description alive for the fixture's lifetime.
        auto desc = std::make_unique<SBonusStallDesc>();
        desc->bonusType = type;
        desc->bonus = {amount};
        auto b = std::make_unique<FakeStall>(id, kStallBonus);
        b->description = desc.get();
        b->state = kStateWorking;
        level_->AddGameObject(std::move(b), -1, false);
        descs_.push_back(std::move(desc));
    }

    bool loaded_ = false;
    // Owns the descriptions that bonus stalls point at.
    std::vector<std::unique_ptr<SBonusStallDesc>> descs_;
};

TEST_F(HudPurchaseTest, AReadOutIsRebuiltOnlyWhenItsValueChanges)
{
    HUD& hud = StartWith(1234);
    HudText& money = hud.GetReadOut(HUD::kMoney);
    ASSERT_NE(money.graphic, nullptr);
    // The money is shown with a thousands separator: 1234 appears as "1,234".
    EXPECT_NE(Shown(money).find("1,234"), std::string::npos) << Shown(money);
    EXPECT_EQ(money.value, 1234);
    // The layout counts are recorded so that two Updates with no change can be shown to leave them
    // unchanged.
    const int moneyLayouts = money.graphic->GetLayoutCount();
    const int goodLayouts = hud.GetReadOut(HUD::kGood).graphic->GetLayoutCount();
    const int manaLayouts = hud.GetReadOut(HUD::kMana).graphic->GetLayoutCount();
    hud.Update();
    hud.Update();
    EXPECT_EQ(money.graphic->GetLayoutCount(), moneyLayouts) << "unchanged: not rebuilt";
    EXPECT_EQ(hud.GetReadOut(HUD::kGood).graphic->GetLayoutCount(), goodLayouts);
    EXPECT_EQ(hud.GetReadOut(HUD::kMana).graphic->GetLayoutCount(), manaLayouts);
    level_->GetEconomic().AddMana(30);
    hud.Update();
    EXPECT_EQ(Shown(hud.GetReadOut(HUD::kMana)), "30");
    level_->GetEconomic().AddMoney(1);
    hud.Update();
    // Adding 1 money changes the value, so the text is laid out again and the count rises.
    EXPECT_GT(money.graphic->GetLayoutCount(), moneyLayouts);
    EXPECT_NE(Shown(money).find("1,235"), std::string::npos) << Shown(money);
    // The icon's room is kept inside the text as leading spaces.
    EXPECT_EQ(Shown(money).rfind(' '), Shown(money).find("1,235") - 1);
    level_->SetGoodsSold(7);
    hud.Update();
    EXPECT_NE(Shown(hud.GetReadOut(HUD::kGood)).find('7'), std::string::npos);
}

TEST_F(HudPurchaseTest, CoverageUsedUpShowsZeroAndTheWorkerRowFollowsItsTexts)
{
    // With nothing covered, both coverage values read "0".
    HUD& hud = StartWith(0);
    EXPECT_EQ(Shown(hud.GetReadOut(HUD::kFunCustomer)), "0");
    EXPECT_EQ(Shown(hud.GetReadOut(HUD::kFunCustomer2)), "0");
    // Twelve workers with 5 taken leaves 7 free, so the row reads 7 / 12.
    level_->GetEconomic().SetWorkers(12, true);
    level_->GetEconomic().SubFreeWorkers(5);
    hud.Update();
    const HudText& freeW = hud.GetReadOut(HUD::kWorker);
    const HudText& dop = hud.GetReadOut(HUD::kWorkerDop);
    const HudText& all = hud.GetReadOut(HUD::kWorker2);
    EXPECT_EQ(Shown(freeW), "7");
    EXPECT_EQ(Shown(all), "12");
    // Positions are derived from the measured texts rather than the layout's x values. The
    // separator starts 1 pixel before the free count's end, and the total starts 2 pixels before
    // the separator's end.
    EXPECT_EQ(dop.rect.left, freeW.rect.left + freeW.MeasuredWidth() - 1);
    EXPECT_EQ(all.rect.left, dop.rect.left + dop.MeasuredWidth() - 2);
}

TEST_F(HudPurchaseTest, TheIncomeIndicatorShowsOnlyWhileAnEarningStallIsNotBeingBuilt)
{
    HUD& hud = StartWith(0);
    ASSERT_FALSE(hud.GetIndicators().empty());
    TMyAnimSprite& indicator = *hud.GetIndicators()[0];
    Economic& e = level_->GetEconomic();
    // Income exactly at its target (both 0): hidden.
    EXPECT_FALSE(indicator.visible);
    auto stall = std::make_unique<FakeStall>(40, kStallTrade);
    FakeStall* s = stall.get();
    s->state = kStateBuilding;
    level_->AddGameObject(std::move(stall), -1, false);
    // Adding and then removing the same 50 leaves income at 0 while the target becomes 100.
    e.AddIncomeSource(50, 40);
    e.RemoveIncomeSource(50, 40);
    e.AddIncomeTarget(100);
    hud.Update();
    EXPECT_FALSE(indicator.visible) << "no earning stall";
    // Income is now 10, below the target of 100, but its only source, stall 40, is still being
    // built.
    e.AddIncomeSource(10, 40);
    hud.Update();
    EXPECT_FALSE(indicator.visible) << "its only stall is being built";
    s->state = kStateWorking;
    // Income becomes 30 against a target of 100 and stall 40 is working, so the indicator shows.
    e.AddIncomeSource(20, 41);  // a change of the compared value
    hud.Update();
    EXPECT_TRUE(indicator.visible);
    // The target drops to 30, equal to the income of 30, so the indicator hides.
    e.SubIncomeTarget(100);
    e.AddIncomeTarget(30);
    hud.Update();
    EXPECT_FALSE(indicator.visible) << "at its target";
}

TEST_F(HudPurchaseTest, AManaPurchaseFromPressToCompletion)
{
    HUD& hud = StartWith(5000);
    // The test treats this value as the mana purchase's duration in ms: progress reads 0.5 after
    // 1500 ms, and the mana lands at 3000 ms.
    level_->GetGameInfo().shopMana = 3000;
    const int32_t mana = level_->GetEconomic().GetMana();
    // Press and release on button 1 (price 2000, 250 mana).
    EXPECT_TRUE(hud.OnMouseDown(360, 560));
    EXPECT_TRUE(hud.OnMouseUp(360, 560));
    // 5000 minus item 1's price of 2000 leaves 3000.
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 3000);
    EXPECT_EQ(Sounds(kPayMana), 1u);
    EXPECT_EQ(hud.GetPurchase(0).item, 1);
    // A second press before the refresh is refused: nothing paid or lost.
    hud.OnManaButton(0);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 3000);
    EXPECT_EQ(hud.GetPurchase(0).item, 1);
    Advance(1500);
    hud.Update();
    EXPECT_FLOAT_EQ(hud.GetButtons()[1]->GetProgress(), 0.5f);
    // While a mana purchase runs, every mana button is disabled. The two not being bought carry
    // hint 9.
    for (const auto& b : hud.GetButtons()) EXPECT_EQ(b->GetState(), HudButton::kDisabled);
    EXPECT_EQ(hud.GetButtons()[0]->GetHintId(), 9);
    EXPECT_EQ(hud.GetButtons()[2]->GetHintId(), 9);
    // At 2999 ms the mana is unchanged; the last 1 ms makes it land and clears purchase slot 0.
    Advance(1499);
    hud.Update();
    EXPECT_EQ(level_->GetEconomic().GetMana(), mana);
    Advance(1);
    hud.Update();
    EXPECT_EQ(level_->GetEconomic().GetMana(), mana + 250);
    EXPECT_EQ(hud.GetPurchase(0).item, -1);
    EXPECT_FLOAT_EQ(hud.GetButtons()[1]->GetProgress(), 0.0f);
    hud.Update();
    // A further 5000 ms shows that the completion sound plays once and the mana is added once.
    Advance(5000);
    hud.Update();
    EXPECT_EQ(Sounds(kManaDone), 1u) << "completed once";
    EXPECT_EQ(level_->GetEconomic().GetMana(), mana + 250);
    // 3000 left: items 0 and 1 again, item 2 (4000) disabled with hint 0.
    EXPECT_NE(hud.GetButtons()[0]->GetState(), HudButton::kDisabled);
    EXPECT_NE(hud.GetButtons()[1]->GetState(), HudButton::kDisabled);
    EXPECT_EQ(hud.GetButtons()[2]->GetState(), HudButton::kDisabled);
    EXPECT_EQ(hud.GetButtons()[2]->GetHintId(), 0);
    // The money below the cost: the callback does nothing.
    hud.OnManaButton(2);
    EXPECT_EQ(hud.GetPurchase(0).item, -1);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 3000);
}

TEST_F(HudPurchaseTest, AWorkerPurchaseCompletesWhateverTabIsOpen)
{
    // 600 money minus the worker price of 500 leaves 100. shopMagic sets the worker purchase's
    // duration: 16 + 984 = 1000 ms.
    HUD& hud = StartWith(600);
    level_->GetGameInfo().shopMagic = 1000;
    level_->GetEconomic().SetWorkers(3, true);
    hud.SelectTab(kTabWorkers, false);
    ASSERT_EQ(hud.GetButtons().size(), 1u);
    hud.OnWorkerButton(0);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 100);
    EXPECT_EQ(Sounds(kPayWorker), 1u);
    Advance(16);
    hud.Update();
    EXPECT_EQ(hud.GetButtons()[0]->GetState(), HudButton::kDisabled);
    hud.OnWorkerButton(0);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 100) << "refused while one runs";
    // Switching to the mana tab before the purchase ends does not stop it from landing.
    hud.SelectTab(kTabMana, false);
    Advance(984);
    hud.Update();
    // The bought worker is added to both the total and the free count, so 3 becomes 4 for each.
    EXPECT_EQ(level_->GetEconomic().GetWorkers(), 4);
    EXPECT_EQ(level_->GetEconomic().GetFreeWorkers(), 4);
    EXPECT_EQ(Sounds(kWorkerDone), 1u);
    // Every mana item is too dear now.
    for (const auto& b : hud.GetButtons()) EXPECT_EQ(b->GetHintId(), 0);
}

// A purchase's coins go at the press while what it brings lands only when its
// time has passed: until then the read-out it adds to says it is coming,
// whichever tab is open.
TEST_F(HudPurchaseTest, ARunningPurchaseShowsWhatItBringsBesideItsReadOutUntilItLands)
{
    // Each case presses one shop, waits, and records the expected mana and worker-total texts.
    struct Case
    {
        const char* name;
        bool mana;
        int32_t waited;  // ms after the press
        const char* manaShown;
        const char* workersShown;
    };
    // Mana runs for 3000 ms and workers for 1000 ms. At 1500 and 500 ms the pending amount is
    // shown as "+250" or "+1". Once landed, 40 + 250 = 290 mana and 3 + 1 = 4 workers.
    const Case cases[] = {
        {"bought mana", true, 1500, "40 +250", "3"},
        {"bought workers", false, 500, "40", "3 +1"},
        {"mana landed", true, 3000, "290", "3"},
        {"workers landed", false, 1000, "40", "4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HUD& hud = StartWith(5000);
        level_->GetGameInfo().shopMana = 3000;
        level_->GetGameInfo().shopMagic = 1000;
        level_->GetEconomic().AddMana(40);
        level_->GetEconomic().SetWorkers(3, true);
        if (c.mana)
            hud.OnManaButton(1);
        else
            hud.OnWorkerButton(0);
        // Another tab than the shop's is open while it runs.
        hud.SelectTab(kTabBuildTrade, false);
        Advance(c.waited);
        hud.Update();
        EXPECT_EQ(Shown(hud.GetReadOut(HUD::kMana)), c.manaShown);
        EXPECT_EQ(Shown(hud.GetReadOut(HUD::kWorker2)), c.workersShown);
    }
}

TEST_F(HudPurchaseTest, DiscountsLowerPricesButNeverBelowZeroNorRaiseThem)
{
    struct Case
    {
        int32_t discount;
        int32_t cost1;  // item 1, price 2000
    };
    // Item 1 costs 2000 reduced by the discount percent: 15 gives 1700 and 99 gives 20. A discount
    // of 100 or more gives 0, and a negative discount leaves 2000.
    for (const Case& c : {Case{0, 2000}, Case{15, 1700}, Case{99, 20}, Case{100, 0}, Case{150, 0},
                          Case{-50, 2000}})
    {
        HUD& hud = StartWith(1000);
        // A discount of 0 adds no stall, so the plain price is checked.
        if (c.discount != 0) AddDiscountStall(90, 2, c.discount);
        EXPECT_EQ(hud.ShopCost(true, 1), c.cost1) << c.discount;
        EXPECT_EQ(hud.ShopCost(false, 0), 500) << "the worker shop has its own discount type";
        hud.Update();
        EXPECT_EQ(hud.GetButtons()[1]->GetCostAmount(0), c.cost1) << c.discount;
        // Only affordable prices are bought. A price of 0 leaves the money at 1000, so a purchase
        // never adds money.
        if (c.cost1 <= 1000)
        {
            hud.OnManaButton(1);
            EXPECT_EQ(level_->GetEconomic().GetMoney(), 1000 - c.cost1) << "never adds money";
        }
    }
    HUD& hud = StartWith(1000);
    // Indexes outside the mana list, above or below, give a cost of 0.
    EXPECT_EQ(hud.ShopCost(true, 3), 0) << "no such item";
    EXPECT_EQ(hud.ShopCost(true, -1), 0);
}

}  // namespace

namespace
{

class HudDraftTest : public HudPurchaseTest
{
protected:
    HudDraftTest()
    {
        // Three alternative labels after the five tab labels.
        std::string layout = ReadOutLayout();
        // The alternatives are inserted after the last tab label and become tab texts 5 to 7. The
        // tests pair them with labels 2 to 4 in order.
        const std::string last = "{ 5, \"\", { 445, 500, 90, 30 }, { 1, 1, 1, 1 }, 14, \"fonts/default.mvec\" },";
        const size_t at = layout.find(last);
        std::string alts;
        for (int x : {245, 345, 445})
            alts += "\n    { 5, \"\", { " + std::to_string(x) + ", 500, 90, 30 }, { 1, 1, 1, 1 }, 14, \"fonts/default.mvec\" },";
        layout.insert(at + last.size(), alts);
        PutLayout(layout);
    }
    // A level whose kinds 0 and 1 each offer one draft.
    HUD& StartWithDrafts()
    {
        // 10000 money covers both draft costs of 100. shopDraft makes a draft purchase land after
        // the 500 ms waited in the tests.
        HUD& hud = StartWith(10000);
        for (int32_t kind : {0, 1})
        {
            auto desc = std::make_unique<SStallDesc>();
            desc->kind = kind;
            desc->draft = true;
            desc->draftAccess = true;
            desc->draftCost = 100;
            level_->AddDescription(std::move(desc));
        }
        level_->GetGameInfo().shopDraft = 500;
        return hud;
    }
    bool LabelShown(HUD& hud, size_t i) const { return hud.GetTabTexts()[i]->visible; }
};

TEST_F(HudDraftTest, TwoPaidDraftsBlinkUntilTheirTabIsOpened)
{
    HUD& hud = StartWithDrafts();
    ASSERT_EQ(hud.GetTabTexts().size(), 8u);
    EXPECT_FALSE(hud.IsDraftBlinkRunning());
    for (int32_t kind : {0, 1})
    {
        // Buying entry 0 of a kind clears that description's draft flag once 500 ms have passed
        // and empties purchase slot 2.
        hud.Pay(HUD::kPurchaseDraft, 0, kind);
        Advance(500);
        hud.Update();
        EXPECT_FALSE(level_->GetDescriptions(kind)[0]->draft) << kind;
        EXPECT_EQ(hud.GetPurchase(2).item, -1);
    }
    // The two draft purchases each played the scroll sound once.
    EXPECT_EQ(Sounds("game_logic_audio:audio/sound/game_logic/hud_pay_scroll"), 2u);
    EXPECT_TRUE(hud.IsDraftBlinkRunning());
    EXPECT_TRUE(hud.IsNewDraft(0));
    EXPECT_TRUE(hud.IsNewDraft(1));
    EXPECT_FALSE(hud.IsNewDraft(2));
    // Every blink interval the flagged labels swap with their alternatives.
    bool swapped = false;
    for (int i = 0; i < 3; ++i)
    {
        Advance(1000);
        hud.Update();
        EXPECT_EQ(LabelShown(hud, 2), !LabelShown(hud, 5));
        EXPECT_EQ(LabelShown(hud, 3), LabelShown(hud, 2));
        // swapped becomes true once label 2 has been hidden, that is, replaced by its alternative,
        // at any step.
        swapped = swapped || !LabelShown(hud, 2);
        EXPECT_TRUE(LabelShown(hud, 4)) << "kind 2 has no new draft";
        EXPECT_FALSE(LabelShown(hud, 7));
    }
    EXPECT_TRUE(swapped);
    // Opening the first build tab stops its blink only.
    hud.SelectTab(kTabBuildAttraction, false);
    EXPECT_FALSE(hud.IsNewDraft(0));
    EXPECT_TRUE(hud.IsDraftBlinkRunning());
    for (int i = 0; i < 3; ++i)
    {
        Advance(1000);
        hud.Update();
        EXPECT_TRUE(LabelShown(hud, 2));
        EXPECT_FALSE(LabelShown(hud, 5));
        // swapped stays true only if label 3 was shown at every step. Expecting false proves label
        // 3 was hidden at least once.
        swapped = swapped && LabelShown(hud, 3);
    }
    EXPECT_FALSE(swapped) << "the other label still blinks";
    // Opening the trade tab clears the last flag, so the blink stops and label 3 is shown instead
    // of its alternative.
    hud.SelectTab(kTabBuildTrade, false);
    EXPECT_FALSE(hud.IsDraftBlinkRunning());
    EXPECT_TRUE(LabelShown(hud, 3));
    EXPECT_FALSE(LabelShown(hud, 6));
}

TEST_F(HudDraftTest, DraftCountersAtLevelStartAndAPurchaseOfAnEntryThatIsGone)
{
    HUD& hud = StartWithDrafts();
    // At level start, the kinds that offer drafts are flagged as new and the blink starts. The
    // alternative label 5 is still hidden at that point.
    hud.InitDraftCounters();
    EXPECT_TRUE(hud.IsDraftBlinkRunning());
    EXPECT_TRUE(hud.IsNewDraft(0));
    EXPECT_TRUE(hud.IsNewDraft(1));
    EXPECT_FALSE(LabelShown(hud, 5));
    // An entry the list lacks ends its purchase and changes nothing.
    hud.Pay(HUD::kPurchaseDraft, 7, 2);
    Advance(500);
    hud.Update();
    EXPECT_EQ(hud.GetPurchase(2).item, -1);
    EXPECT_FALSE(hud.IsNewDraft(2));
}

}  // namespace
