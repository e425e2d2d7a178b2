// The HUD's tabs 2 to 8 on a hidden display at a stepped clock: the rows
// and where they sit, which panel the selected stall opens, the refresh
// tables of the build lists, the services, the land, the buy and the sale
// panels, their callbacks (each acting once and only while usable, nothing
// without a selection), and the progress of timed work on its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud/support/HudScene.h"
#include "game/level/Economic.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"

namespace
{

const std::string kIco = "hud:images/game_logic/hud/ico/";
const std::string kOverlays = "hud:images/game_logic/hud/button/disable_icon/";
const char* const kBuyNormal = "game_logic_audio:audio/sound/game_logic/hud_buy_normal";
const char* const kBuyRisk = "game_logic_audio:audio/sound/game_logic/hud_buy_risk";
const char* const kSellCancel = "game_logic_audio:audio/sound/game_logic/hud_sell_cancel";
const char* const kPayScroll = "game_logic_audio:audio/sound/game_logic/hud_pay_scroll";

// What the level has.
struct SStock
{
    int32_t money = 0;
    int32_t mana = 0;
    int32_t workers = 0;
    int32_t coverage = 0;
    int32_t goodsSold = 0;
};

// What a greyed service button's hint sends the player to.
enum class THudTabsSays
{
    kRepairButton,  // press Repair
    kGoodsButton,   // press Goods
    kManaShop,      // buy mana: a button of the mana shop
    kWorkerShop,    // hire workers: a button of the worker shop
    kManaComing,    // the mana bought is on its way, which ends by itself
    kWorkersComing, // the workers hired are on their way
    kManaTooDear,   // earn money first: every mana offer is above it
    kWorkersTooDear,
    kRides,         // luck: build, upgrade or mend a Ride (a Rides build button here)
    kNoRide,        // luck short, and no Ride to be built, upgraded or mended
    kWait,          // a work or a walk under way, which ends by itself
    kLack,          // what the level lacks, naming no button (money, mana, luck, goods sold)
    kNothingToDo,   // the service is not needed (nothing broken, top level, store full)
    kCharmWords,    // a broken charm: it comes back by itself
    kUnknown,
};

THudTabsSays HudTabsSays(int32_t hint)
{
    switch (hint)
    {
        case 19: return THudTabsSays::kRepairButton;
        case 22: return THudTabsSays::kGoodsButton;
        case 34: return THudTabsSays::kManaShop;
        case 2: case 35: return THudTabsSays::kWorkerShop;
        case 38: case 42: return THudTabsSays::kManaComing;
        case 40: case 44: return THudTabsSays::kWorkersComing;
        case 3: return THudTabsSays::kRides;
        case 45: return THudTabsSays::kNoRide;
        case 37: case 41: return THudTabsSays::kManaTooDear;
        case 39: case 43: return THudTabsSays::kWorkersTooDear;
        case 11: case 17: case 18: case 20: case 23: case 27: return THudTabsSays::kWait;
        case 0: case 1: case 4: case 33: case 36: return THudTabsSays::kLack;
        case 24: case 25: case 26: return THudTabsSays::kNothingToDo;
        case 21: case 32: return THudTabsSays::kCharmWords;
        default: return THudTabsSays::kUnknown;
    }
}

class HudTabsTest : public HudFixture
{
protected:
    HudTabsTest()
    {
        hudscene::PutPictures(*this);
        const std::string hud = "images/game_logic/hud/";
        for (int i = 0; i < 5; ++i)
            for (const char* name : {"service_", "service_d_", "pay_", "pay_d_", "buy_", "buy_d_"})
                PutPicture(hud + "ico/" + name + std::to_string(i), 40, 40, TRect(0, 0, 40, 40), 0xFF30A030u);
        for (const char* name : {"land", "land_d", "ico_mana", "ico_worker", "ico_lucky", "ico_good"})
            PutPicture(hud + "ico/" + name, 16, 16, TRect(0, 0, 16, 16), 0xFFA0A030u);
        for (const char* name : {"build_draft", "build_draft_d", "build_access", "draft_done"})
            PutPicture(hud + "button/disable_icon/" + name, 90, 60, TRect(0, 0, 20, 20), 0xFFC03030u);
        PutLayout(hudscene::Layout());
        loaded_ = LoadPictures();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    HUD& StartWith(const SStock& s)
    {
        HUD& hud = Start(1);
        Stock(s);
        return hud;
    }
    void Stock(const SStock& s)
    {
        Economic& e = level_->GetEconomic();
        e.SetMoney(s.money);
        e.SetMana(s.mana);
        e.SetWorkers(s.workers, true);
        level_->SetGoodsSold(s.goodsSold);
        // Coverage: one attraction stall's customers, none used.
        if (s.coverage > 0)
        {
            auto attr = std::make_unique<SAttrStallDesc>();
            attr->customerCount = {s.coverage};
            auto stall = std::make_unique<FakeStall>(900 + static_cast<int32_t>(coverDescs_.size()), kStallAttraction);
            stall->description = attr.get();
            level_->AddGameObject(std::move(stall), -1, false);
            e.AddCoverageSource(900 + static_cast<int32_t>(coverDescs_.size()));
            coverDescs_.push_back(std::move(attr));
        }
    }
    // A description of the kind, appended to its list; the level owns it.
    SStallDesc& AddDesc(int32_t kind)
    {
        std::unique_ptr<SStallDesc> d;
        if (kind == kStallTrade)
            d = std::make_unique<STradeStallDesc>();
        else if (kind == kStallBonus)
            d = std::make_unique<SBonusStallDesc>();
        else
            d = std::make_unique<SAttrStallDesc>();
        d->id = static_cast<int32_t>(level_->GetDescriptions(kind).size());
        d->icon = (kIco + "mana_0").c_str();
        d->iconDisabled = (kIco + "mana_d_0").c_str();
        d->mana.build = {20, 30, 40, 50};
        d->workers.build = {1, 1, 2, 2};
        d->mana.repair = {10, 12, 14, 16};
        d->workers.repair = {1, 1, 1, 2};
        d->workers.sell = {0, 1, 1, 1};
        SStallDesc& ref = *d;
        level_->AddDescription(std::move(d));
        return ref;
    }
    // A stall of the description on the level, selected (its tab opens).
    FakeStall& AddSelectedStall(int32_t id, const SStallDesc& desc, int32_t state, bool active = true)
    {
        auto owned = std::make_unique<FakeStall>(id, desc.kind, 300, 200);
        FakeStall& s = *owned;
        s.description = &desc;
        s.descriptionId = desc.id;
        s.state = state;
        s.active = active;
        level_->AddGameObject(std::move(owned), -1, false);
        level_->SelectGameObject(level_->GetStallCount() - 1);
        return s;
    }
    // A working trade stall with room for ten goods, four in stock, selected.
    FakeStall& AddSelectedTrade(std::vector<int32_t> goodCost)
    {
        SStallDesc& d = AddDesc(kStallTrade);
        static_cast<STradeStallDesc&>(d).goodCost = std::move(goodCost);
        FakeStall& s = AddSelectedStall(40, d, kStateWorking);
        s.goodsLimit = 10;
        s.goods = 4;
        return s;
    }
    HudButton& Button(size_t i) const { return *hud_->GetButtons().at(i); }
    // Button i usable (hint -1), or disabled with that hint.
    void ExpectHint(size_t i, int32_t hint, const std::string& what) const
    {
        EXPECT_EQ(Disabled(i), hint >= 0) << what << ": button " << i;
        if (hint >= 0)
        {
            EXPECT_EQ(Button(i).GetHintId(), hint) << what << ": button " << i;
        }
    }
    bool Disabled(size_t i) const { return Button(i).GetState() == HudButton::kDisabled; }
    // Press and release at the button's centre.
    void Click(size_t i)
    {
        const TPoint at = Button(i).GetPosition();
        ASSERT_TRUE(hud_->OnMouseDown(at.x, at.y));
        ASSERT_TRUE(hud_->OnMouseUp(at.x, at.y));
    }

    // The mana (true) or worker shop's row as the player finds it on
    // opening its tab: whether a button is usable, and the hints of the
    // greyed ones. The tab that was open is opened again.
    struct SShopRow
    {
        bool usable = false;
        std::vector<int32_t> hints;
    };
    SShopRow OpenShop(bool mana, int32_t back)
    {
        // Leaving the stall's tab lets go of the stall; the player clicks it again.
        int32_t stall = -1;
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
            if (level_->GetStallAt(i)->id == level_->GetSelectedStallId()) stall = i;
        const int32_t slot = level_->GetSelectedSlot();
        hud_->SelectTab(mana ? kTabMana : kTabWorkers, true);
        hud_->Update();
        SShopRow row;
        for (size_t i = 0; i < hud_->GetButtons().size(); ++i)
        {
            if (!Disabled(i)) row.usable = true;
            else row.hints.push_back(Button(i).GetHintId());
        }
        if (stall >= 0) level_->SelectGameObject(stall);
        if (back == kTabLand)
            level_->SelectSlot(slot);
        else
            hud_->SelectTab(back, true);
        hud_->Update();
        EXPECT_EQ(hud_->GetCurrentTab(), back);
        return row;
    }
    // A greyed button's hint (what) that sends the player to a shop, to its
    // purchase under way or to earn money for it: checked against the shop's
    // row in the same state.
    void ExpectShopHintHolds(THudTabsSays says, int32_t back, const std::string& what)
    {
        const bool mana = says == THudTabsSays::kManaShop || says == THudTabsSays::kManaComing ||
                          says == THudTabsSays::kManaTooDear;
        const SShopRow row = OpenShop(mana, back);
        switch (says)
        {
            case THudTabsSays::kManaShop:
            case THudTabsSays::kWorkerShop: EXPECT_TRUE(row.usable) << what << ": the shop it names is greyed"; break;
            case THudTabsSays::kManaComing:
            case THudTabsSays::kWorkersComing:
                EXPECT_FALSE(row.usable) << what;
                for (int32_t h : row.hints) EXPECT_EQ(h, mana ? 9 : 10) << what << ": no purchase under way";
                break;
            default:
                EXPECT_FALSE(row.usable) << what << ": the shop is to be had";
                for (int32_t h : row.hints) EXPECT_EQ(h, 0) << what << ": the shop is greyed for another reason";
                break;
        }
    }

    // Whether the Rides' build list has a usable button; the tab that was
    // open is opened again (the level here has no Ride stall to upgrade or
    // mend besides the ones that give the coverage).
    bool RideToBuild(int32_t back)
    {
        int32_t stall = -1;
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
            if (level_->GetStallAt(i)->id == level_->GetSelectedStallId()) stall = i;
        hud_->SelectTab(kTabBuildAttraction, true);
        hud_->Update();
        bool usable = false;
        for (size_t i = 0; i < hud_->GetButtons().size(); ++i) usable = usable || !Disabled(i);
        if (stall >= 0) level_->SelectGameObject(stall);
        hud_->SelectTab(back, true);
        hud_->Update();
        EXPECT_EQ(hud_->GetCurrentTab(), back);
        return usable;
    }

    bool loaded_ = false;
    std::vector<std::unique_ptr<SAttrStallDesc>> coverDescs_;
};

std::vector<int32_t> Xs(const HUD& hud)
{
    std::vector<int32_t> xs;
    for (const auto& b : hud.GetButtons()) xs.push_back(b->GetPosition().x);
    return xs;
}

TEST_F(HudTabsTest, EveryRowIsCentredAndCarriesItsIconsCostsAndSounds)
{
    // Three attraction entries, their ids the entries' indices.
    HUD& hud = StartWith({});
    for (int i = 0; i < 3; ++i) AddDesc(kStallAttraction);
    hud.SelectTab(kTabBuildAttraction, false);
    EXPECT_EQ(Xs(hud), (std::vector<int32_t>{300, 400, 500}));
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Button(i).GetId(), static_cast<int32_t>(i));
        EXPECT_EQ(Button(i).GetPosition().y, 562);
        ASSERT_EQ(Button(i).GetCostCount(), 2);
        EXPECT_EQ(Button(i).GetCostAmount(0), 20) << "mana";
        EXPECT_EQ(Button(i).GetCostAmount(1), 1) << "workers";
    }

    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t state;
        bool active;
        int32_t tab;
        std::vector<int32_t> xs;
        std::vector<std::string> sounds;  // per button, pressed in order
    };
    const std::vector<Case> cases = {
        {"services", kStallAttraction, kStateWorking, true, 5, {250, 350, 450, 550}, {"", "", "", ""}},
        {"trade services", kStallTrade, kStateWorking, true, 5, {200, 300, 400, 500, 600}, {"", "", "", "", ""}},
        {"buy panel", kStallAttraction, kStateWorking, false, 7, {350, 450}, {kBuyNormal, kBuyRisk}},
        {"sale panel", kStallAttraction, kStateFindBuyer, true, 8, {300, 400, 500}, {"", "", kSellCancel}},
    };
    for (const Case& c : cases)
    {
        HUD& h = StartWith({});
        AddSelectedStall(40, AddDesc(c.kind), c.state, c.active);
        EXPECT_EQ(h.GetCurrentTab(), c.tab) << c.what;
        EXPECT_EQ(Xs(h), c.xs) << c.what;
        for (size_t i = 0; i < c.sounds.size() && i < h.GetButtons().size(); ++i)
        {
            sounds_.clear();
            const TPoint at = Button(i).GetPosition();
            EXPECT_TRUE(h.OnMouseDown(at.x, at.y));
            EXPECT_EQ(sounds_.empty() ? std::string() : sounds_.back(), c.sounds[i]) << c.what << " " << i;
        }
    }

    // The land tab: one button, centred like any row.
    HUD& land = StartWith({});
    SSlot* slot = level_->AddSlot(200, 200, 50, 1);
    slot->forSale = true;
    level_->SelectSlot(0);
    EXPECT_EQ(land.GetCurrentTab(), 6);
    EXPECT_EQ(Xs(land), (std::vector<int32_t>{400}));
    ASSERT_EQ(Button(0).GetCostCount(), 2);
    EXPECT_EQ(Button(0).GetCostAmount(0), 50);
    EXPECT_EQ(Button(0).GetCostAmount(1), 1);
}

TEST_F(HudTabsTest, TabFiveOpensThePanelTheSelectedStallNeeds)
{
    struct Case
    {
        const char* what;
        bool active;
        int32_t state;
        bool buyerWaiting;
        int32_t tab;
        size_t buttons;
    };
    for (const Case& c : {Case{"working", true, kStateWorking, false, 5, 4},
                          Case{"locked on offer", false, kStateWorking, false, 7, 2},
                          Case{"locked while bought", false, kStatePurchase, false, 7, 2},
                          Case{"looking for a buyer", true, kStateFindBuyer, false, 8, 3},
                          Case{"a buyer waits", true, kStateIdle, true, 8, 3},
                          Case{"broken", true, kStateBroken, false, 5, 4}})
    {
        HUD& hud = StartWith({});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), c.state, c.active);
        s.buyerWaiting = c.buyerWaiting;
        hud.SelectTab(kTabServices, true);
        EXPECT_EQ(hud.GetCurrentTab(), c.tab) << c.what;
        EXPECT_EQ(hud.GetButtons().size(), c.buttons) << c.what;
    }
}

TEST_F(HudTabsTest, WithNothingSelectedThePanelsBuildNothingAndDoNothing)
{
    HUD& hud = StartWith({10000, 1000, 10, 0, 0});
    FakeStall& s = AddSelectedStall(40, AddDesc(kStallTrade), kStateBroken);
    s.goodsLimit = 10;
    s.goods = 5;
    level_->ClearSelectedStall();
    for (int32_t tab : {5, 6, 7, 8})
    {
        hud.SelectTab(tab, true);
        EXPECT_TRUE(hud.GetButtons().empty()) << tab;
        hud.Update();
    }
    // Callbacks bound before the selection went away.
    for (int32_t service = 0; service < 5; ++service) hud.OnServiceButton(0, service);
    for (int32_t action = 0; action < 3; ++action) hud.OnStallPanelButton(action);
    hud.OnBuyPanelButton(0);
    hud.OnBuyPanelButton(1);
    hud.OnLandButton();
    EXPECT_TRUE(s.reports.empty());
    EXPECT_EQ(level_->GetCourierCount(), 0);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 10000);
    EXPECT_EQ(level_->GetEconomic().GetMana(), 1000);
}

TEST_F(HudTabsTest, BuildListRowsFollowTheDraftStateAndWhatTheLevelHas)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        bool draft;
        bool access;
        SStock stock;
        bool enabled;
        int32_t hint;
        std::vector<bool> affordable;
        std::string overlay;
    };
    const std::vector<Case> cases = {
        {"attraction, enough", kStallAttraction, false, false, {0, 20, 1}, true, -1, {true, true}, ""},
        {"mana short", kStallAttraction, false, false, {1000, 19, 1}, false, 1, {false, true}, ""},
        {"workers short only", kStallTrade, false, false, {1000, 100, 0}, false, 2, {true, false}, ""},
        {"both short: mana first", kStallAttraction, false, false, {1000, 0, 0}, false, 1, {false, false}, ""},
        // With no money for the shops either: earn it first.
        {"both short, no money", kStallAttraction, false, false, {0, 0, 0}, false, 37, {false, false}, ""},
        {"workers short, no money", kStallTrade, false, false, {0, 100, 0}, false, 39, {true, false}, ""},
        {"draft too dear", kStallAttraction, true, true, {599}, false, 0, {false}, "build_draft"},
        {"draft paid for", kStallTrade, true, true, {600}, true, -1, {true}, "build_draft"},
        {"draft without access", kStallAttraction, true, false, {100000, 1000, 10}, false, 14, {}, "build_access"},
        {"bonus, coverage short", kStallBonus, false, false, {0, 100, 5, 4, 10}, false, 3, {false, true, true}, ""},
        // No Ride on the level, and no mana to build one.
        {"bonus, no luck, no Ride to be had", kStallBonus, false, false, {0, 0, 5, 0, 10}, false, 45,
         {false, true, true}, ""},
        {"bonus, goods short", kStallBonus, false, false, {0, 0, 5, 5, 9}, false, 4, {true, false, true}, ""},
        {"bonus, workers short", kStallBonus, false, false, {1000, 0, 0, 5, 10}, false, 2, {true, true, false}, ""},
        {"bonus, enough", kStallBonus, false, false, {0, 0, 1, 5, 10}, true, -1, {true, true, true}, ""},
    };
    for (const Case& c : cases)
    {
        HUD& hud = StartWith(c.stock);
        SStallDesc& d = AddDesc(c.kind);
        d.draft = c.draft;
        d.draftAccess = c.access;
        d.draftCost = 600;
        if (c.kind == kStallBonus)
        {
            d.lucky = {5, 8};
            d.good = {10, 20};
            // A Ride to build for luck.
            AddDesc(kStallAttraction);
        }
        hud.SelectTab(BuildTab(c.kind), false);
        ASSERT_EQ(hud.GetButtons().size(), 1u) << c.what;
        hud.Update();
        EXPECT_EQ(!Disabled(0), c.enabled) << c.what;
        if (!c.enabled)
        {
            EXPECT_EQ(Button(0).GetHintId(), c.hint) << c.what;
        }
        ASSERT_EQ(Button(0).GetCostCount(), static_cast<int32_t>(c.affordable.size())) << c.what;
        for (size_t i = 0; i < c.affordable.size(); ++i)
            EXPECT_EQ(Button(0).IsCostAffordable(static_cast<int32_t>(i)), c.affordable[i]) << c.what << " " << i;
        const std::string overlay = c.overlay.empty() ? "" : kOverlays + c.overlay;
        EXPECT_EQ(Button(0).GetOverlayName(0).CStr(), overlay) << c.what;
    }
}

TEST_F(HudTabsTest, ABonusStallAlreadyOnTheLevelShowsTheDraftDoneOverlay)
{
    HUD& hud = StartWith({100000, 1000, 10, 100, 100});
    SStallDesc& placed = AddDesc(kStallBonus);
    AddDesc(kStallBonus);
    auto stall = std::make_unique<FakeStall>(41, kStallBonus);
    stall->description = &placed;
    stall->descriptionId = placed.id;
    level_->AddGameObject(std::move(stall), -1, false);
    hud.SelectTab(kTabBuildBonus, false);
    hud.Update();
    ASSERT_EQ(hud.GetButtons().size(), 2u);
    EXPECT_TRUE(Disabled(0));
    EXPECT_EQ(Button(0).GetHintId(), 29);
    EXPECT_EQ(Button(0).GetOverlayName(0).CStr(), kOverlays + "draft_done");
    EXPECT_EQ(Button(0).GetOverlayOrder(), 1);
    EXPECT_FALSE(Disabled(1)) << "the other description is free to build";
    // A press on it does nothing but show its hint.
    Click(0);
    EXPECT_FALSE(level_->IsDragging());
    EXPECT_EQ(helper_.messages, (std::vector<int32_t>{29})) << "the helper's message of that id";
}

// A charm whose description comes second in the game's offering order,
// offered alone, stands first in the level's list: the stall names it by its
// place in the order (1), the tab by its row (0). The row was left free to
// build a second one; it shows the charm done.
TEST_F(HudTabsTest, ACharmOfTheOrdersSecondOfferedAloneShowsTheDraftDoneOverlay)
{
    HUD& hud = StartWith({100000, 1000, 10, 100, 100});
    SStallDesc& placed = AddDesc(kStallBonus);
    placed.id = 1;
    auto stall = std::make_unique<FakeStall>(41, kStallBonus);
    stall->description = &placed;
    stall->descriptionId = placed.id;
    level_->AddGameObject(std::move(stall), -1, false);
    hud.SelectTab(kTabBuildBonus, false);
    hud.Update();
    ASSERT_EQ(hud.GetButtons().size(), 1u);
    EXPECT_TRUE(Disabled(0));
    EXPECT_EQ(Button(0).GetHintId(), 29);
    EXPECT_EQ(Button(0).GetOverlayName(0).CStr(), kOverlays + "draft_done");
}

TEST_F(HudTabsTest, TheServiceTabByStallStateAndKind)
{
    // Per button: -1 usable, otherwise the hint it is disabled with.
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t state;
        int32_t level;
        int32_t goods;
        SStock stock;
        std::vector<int32_t> hints;
    };
    const SStock rich{100000, 1000, 10, 100, 100};
    const std::vector<Case> cases = {
        {"working", kStallAttraction, kStateWorking, 0, 0, rich, {24, -1, -1, -1}},
        {"building", kStallAttraction, kStateBuilding, 0, 0, rich, {17, 17, 17, 17}},
        {"upgrading", kStallTrade, kStateUpgrading, 0, 5, rich, {18, 18, 18, 18, 18}},
        {"repairing", kStallAttraction, kStateRepairing, 0, 0, rich, {20, 20, 20, 20}},
        {"crashing", kStallAttraction, kStateCrashing, 0, 0, rich, {27, 27, 27, 27}},
        {"broken", kStallAttraction, kStateBroken, 0, 0, rich, {-1, 19, -1, 19}},
        {"broken, no mana to repair", kStallAttraction, kStateBroken, 0, 0, {100000, 9, 10}, {1, 34, -1, 34}},
        {"broken bonus", kStallBonus, kStateBroken, 0, 0, rich, {21, 21, -1, 21}},
        {"at the top level", kStallAttraction, kStateWorking, 3, 0, rich, {24, 25, -1, -1}},
        {"no mana to upgrade", kStallAttraction, kStateWorking, 0, 0, {100000, 29, 10}, {24, 1, -1, -1}},
        {"no workers at all", kStallAttraction, kStateWorking, 1, 0, {100000, 1000, 0}, {24, 2, 2, -1}},
        {"bonus, coverage short", kStallBonus, kStateWorking, 0, 0, {100000, 1000, 10, 2, 100}, {24, 3, -1, -1}},
        {"bonus, goods short", kStallBonus, kStateWorking, 0, 0, {100000, 1000, 10, 100, 19}, {24, 4, -1, -1}},
        {"trade with room", kStallTrade, kStateWorking, 0, 5, rich, {24, -1, -1, -1, -1}},
        {"trade, delivery too dear", kStallTrade, kStateWorking, 0, 5, {49, 1000, 10}, {24, -1, -1, -1, 0}},
        {"trade full", kStallTrade, kStateWorking, 0, 10, rich, {24, -1, -1, -1, 26}},
        {"trade out of goods", kStallTrade, kStateWorking, 0, 0, rich, {22, 22, -1, 22, -1}},
    };
    for (const Case& c : cases)
    {
        HUD& hud = StartWith(c.stock);
        SStallDesc& d = AddDesc(c.kind);
        if (c.kind == kStallBonus)
        {
            d.lucky = {5, 8, 12, 20};
            d.good = {10, 20, 30, 40};
        }
        if (c.kind == kStallTrade) static_cast<STradeStallDesc&>(d).goodCost = {10, 10, 10, 10};
        // A Ride to build for luck.
        if (c.kind == kStallBonus) AddDesc(kStallAttraction);
        FakeStall& s = AddSelectedStall(40, d, c.state);
        s.level = c.level;
        s.goodsLimit = 10;
        s.goods = c.goods;
        hud.SelectTab(kTabServices, true);
        hud.Update();
        ASSERT_EQ(hud.GetButtons().size(), c.hints.size()) << c.what;
        for (size_t i = 0; i < c.hints.size(); ++i) ExpectHint(i, c.hints[i], c.what);
    }
}

TEST_F(HudTabsTest, EveryGreyedServiceButtonSendsThePlayerToSomethingToBeHadThen)
{
    // Every stall kind and state, goods none, some and full, a courier on
    // its way or none, the level rich or short of each resource: a greyed
    // button's hint names a usable button, a wait that ends by itself, what
    // the level lacks, or that nothing is to be done; never a greyed button.
    // Short of a resource the shops sell, the level can have the money for
    // it, a purchase of it under way, or neither.
    struct SLevelHas
    {
        const char* name;
        SStock stock;
        bool buyingMana = false;
        bool buyingWorkers = false;
    };
    const SStock rich{100000, 1000, 10, 100, 100};
    const std::vector<SLevelHas> stocks = {
        {"rich", rich},
        {"no money", {0, 1000, 10, 100, 100}},
        {"no mana", {100000, 0, 10, 100, 100}},
        {"no mana, no money for it", {999, 0, 10, 100, 100}},
        {"no mana, mana bought", {100000, 0, 10, 100, 100}, true},
        {"no workers", {100000, 1000, 0, 100, 100}},
        {"no workers, no money for them", {499, 1000, 0, 100, 100}},
        {"no workers, workers hired", {100000, 1000, 0, 100, 100}, false, true},
        {"no luck", {100000, 1000, 10, 0, 100}},
        {"no luck, no money", {0, 1000, 10, 0, 100}},
        {"no luck, no mana for a Ride", {100000, 0, 10, 0, 100}},
        {"no goods sold", {100000, 1000, 10, 100, 0}},
        {"nothing at all", {0, 0, 0, 0, 0}},
    };
    int checked = 0;
    for (int32_t kind = 0; kind < kStallKindCount; ++kind)
        for (int32_t state = kFirstStallState; state <= kLastStallState; ++state)
            for (int32_t goods : {0, 5, 10})
                for (bool courier : {false, true})
                    for (bool lucky : {false, true})
                        for (const SLevelHas& has : stocks)
                        {
                            const char* const stockName = has.name;
                            const SStock& stock = has.stock;
                            // Goods and couriers are a trade stall's; luck a charm's.
                            if (kind != kStallTrade && (goods != 0 || courier)) continue;
                            if (kind != kStallBonus && lucky) continue;
                            const std::string what = "kind " + std::to_string(kind) + " state " + std::to_string(state) +
                                                     " goods " + std::to_string(goods) + (courier ? " courier" : "") +
                                                     (lucky ? " lucky" : "") + " " + stockName;
                            HUD& hud = StartWith(stock);
                            SStallDesc& d = AddDesc(kind);
                            d.money.repair = {50, 50, 50, 50};
                            if (lucky) d.lucky = {5, 8, 12, 20};
                            if (kind == kStallBonus) d.good = {10, 20, 30, 40};
                            if (kind == kStallTrade) static_cast<STradeStallDesc&>(d).goodCost = {10, 10, 10, 10};
                            // A Ride to build, for the luck a charm lacks.
                            if (kind == kStallBonus) AddDesc(kStallAttraction);
                            FakeStall& s = AddSelectedStall(40, d, state);
                            s.goodsLimit = 10;
                            s.goods = goods;
                            if (courier)
                            {
                                level_->SpawnCourier(0, 40, 10 - goods, -100, -100);
                                ASSERT_EQ(level_->GetCourierCount(), 1) << what;
                                s.courierId = level_->GetCourierAt(0)->id;
                            }
                            if (has.buyingMana) hud.Pay(HUD::kPurchaseMana, 0);
                            if (has.buyingWorkers) hud.Pay(HUD::kPurchaseWorkers, 0);
                            hud.SelectTab(kTabServices, true);
                            hud.Update();
                            if (hud.GetCurrentTab() != kTabServices) continue;
                            ASSERT_FALSE(hud.GetButtons().empty()) << what;
                            // Checked once the row has been read: opening a shop rebuilds it.
                            std::vector<std::pair<THudTabsSays, std::string>> shops;
                            std::vector<std::pair<THudTabsSays, std::string>> rides;
                            for (size_t i = 0; i < hud.GetButtons().size(); ++i)
                            {
                                if (!Disabled(i)) continue;
                                const int32_t hint = Button(i).GetHintId();
                                // A running work's own button shows its progress, no hint.
                                if (hint < 0) continue;
                                ++checked;
                                const std::string at = what + ": button " + std::to_string(i) + " hint " + std::to_string(hint);
                                switch (HudTabsSays(hint))
                                {
                                    case THudTabsSays::kRepairButton: EXPECT_FALSE(Disabled(0)) << at; break;
                                    case THudTabsSays::kGoodsButton:
                                        ASSERT_GT(hud.GetButtons().size(), 4u) << at;
                                        EXPECT_FALSE(Disabled(4)) << at;
                                        break;
                                    case THudTabsSays::kWait:
                                        EXPECT_TRUE(courier || (state != kStateWorking && state != kStateBroken)) << at;
                                        break;
                                    case THudTabsSays::kLack: EXPECT_STRNE(stockName, "rich") << at; break;
                                    case THudTabsSays::kNothingToDo: break;
                                    case THudTabsSays::kCharmWords:
                                        EXPECT_TRUE(kind == kStallBonus && state == kStateBroken) << at;
                                        EXPECT_EQ(hint == 21, lucky) << at;
                                        break;
                                    case THudTabsSays::kUnknown: ADD_FAILURE() << at; break;
                                    case THudTabsSays::kRides:
                                    case THudTabsSays::kNoRide: rides.emplace_back(HudTabsSays(hint), at); break;
                                    default: shops.emplace_back(HudTabsSays(hint), at); break;
                                }
                            }
                            for (const auto& [says, at] : rides)
                                EXPECT_EQ(RideToBuild(kTabServices), says == THudTabsSays::kRides) << at;
                            for (const auto& [says, at] : shops) ExpectShopHintHolds(says, kTabServices, at);
                        }
    EXPECT_GT(checked, 500);
}

TEST_F(HudTabsTest, ABrokenStallOutOfGoodsIsRepairedThenGivenGoods)
{
    // A monster broke a stall that had run dry: its Repair is to be had,
    // and once it works again so is its Goods button.
    HUD& hud = StartWith({1000, 1000, 10});
    FakeStall& s = AddSelectedTrade({10, 10, 10, 10});
    s.goods = 0;
    s.state = kStateBroken;
    hud.SelectTab(kTabServices, true);
    hud.Update();
    ExpectHint(0, -1, "broken, out of goods");
    ExpectHint(4, 19, "broken, out of goods");
    Click(0);
    ASSERT_FALSE(s.reports.empty());
    EXPECT_EQ(s.reports.back(), std::make_pair(int32_t{kStateBroken}, int32_t{kStateRepairing}));
    s.state = kStateRepairing;
    hud.Update();
    ExpectHint(4, 20, "repairing");
    s.state = kStateWorking;
    hud.Update();
    ExpectHint(0, 22, "repaired, out of goods");
    ExpectHint(4, -1, "repaired, out of goods");
    Click(4);
    ASSERT_EQ(level_->GetCourierCount(), 1);
    EXPECT_EQ(static_cast<FakeWalker*>(level_->GetCourierAt(0))->load, 10);

    // A repair the level cannot pay: the other buttons say what it lacks,
    // not to press the greyed spanner.
    HUD& poor = StartWith({1000, 5, 10});
    FakeStall& t = AddSelectedTrade({10, 10, 10, 10});
    t.goods = 0;
    t.state = kStateBroken;
    poor.SelectTab(kTabServices, true);
    poor.Update();
    ExpectHint(0, 1, "no mana to repair");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 34, "no mana to repair");
}

TEST_F(HudTabsTest, ARepairShortOfManaNamesTheManaShopOnlyWhileItsButtonsAreToBeHad)
{
    // A player's level: a broken stall whose repair needs more mana than
    // there is, and too little money for any mana offer. The mana shop's
    // buttons are greyed, so the stall's hints say to earn money; once the
    // money is there they send the player to the shop, and while the mana
    // bought is on its way they say to wait for it.
    HUD& hud = StartWith({999, 5, 10});
    FakeStall& s = AddSelectedTrade({10, 10, 10, 10});
    s.state = kStateBroken;
    hud.SelectTab(kTabServices, true);
    hud.Update();
    ExpectHint(0, 37, "no mana, no money for it");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 41, "no mana, no money for it");
    ExpectShopHintHolds(THudTabsSays::kManaTooDear, kTabServices, "no mana, no money for it");

    level_->GetEconomic().SetMoney(1000);
    hud.Update();
    ExpectHint(0, 1, "no mana, money for it");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 34, "no mana, money for it");
    ExpectShopHintHolds(THudTabsSays::kManaShop, kTabServices, "no mana, money for it");

    hud.Pay(HUD::kPurchaseMana, 0);
    hud.Update();
    ExpectHint(0, 38, "mana bought");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 42, "mana bought");
    ExpectShopHintHolds(THudTabsSays::kManaComing, kTabServices, "mana bought");

    // The same for the workers a repair lacks.
    HUD& poor = StartWith({499, 1000, 0});
    FakeStall& t = AddSelectedTrade({10, 10, 10, 10});
    t.state = kStateBroken;
    poor.SelectTab(kTabServices, true);
    poor.Update();
    ExpectHint(0, 39, "no workers, no money for them");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 43, "no workers, no money for them");
    ExpectShopHintHolds(THudTabsSays::kWorkersTooDear, kTabServices, "no workers, no money for them");
    poor.Pay(HUD::kPurchaseWorkers, 0);
    poor.Update();
    ExpectHint(0, 40, "workers hired");
    for (size_t i : {size_t{1}, size_t{3}, size_t{4}}) ExpectHint(i, 44, "workers hired");
}

TEST_F(HudTabsTest, TheBuildListsAndTheLandNameAShopOnlyWhileItsButtonsAreToBeHad)
{
    // The build lists and the land tab send the player to the same shops
    // for mana and workers: what they say is checked against the shop's
    // row in the same state, for every way of being short.
    struct Case
    {
        const char* what;
        SStock stock;
        bool buyingMana;
        bool buyingWorkers;
    };
    const std::vector<Case> cases = {
        {"no mana", {100000, 0, 10}, false, false},
        {"no mana, no money for it", {999, 0, 10}, false, false},
        {"no mana, mana bought", {100000, 0, 10}, true, false},
        {"no workers", {100000, 1000, 0}, false, false},
        {"no workers, no money for them", {499, 1000, 0}, false, false},
        {"no workers, workers hired", {100000, 1000, 0}, false, true},
        {"nothing at all", {0, 0, 0}, false, false},
    };
    for (const Case& c : cases)
        for (int32_t tab : {int32_t{kTabBuildAttraction}, int32_t{kTabBuildTrade}, int32_t{kTabLand}})
        {
            const std::string what = std::string(c.what) + ", tab " + std::to_string(tab);
            HUD& hud = StartWith(c.stock);
            AddDesc(kStallAttraction);
            AddDesc(kStallTrade);
            SSlot* slot = level_->AddSlot(200, 200, 50, 2);
            slot->forSale = true;
            if (c.buyingMana) hud.Pay(HUD::kPurchaseMana, 0);
            if (c.buyingWorkers) hud.Pay(HUD::kPurchaseWorkers, 0);
            if (tab == kTabLand)
                level_->SelectSlot(0);
            else
                hud.SelectTab(tab, true);
            hud.Update();
            ASSERT_EQ(hud.GetCurrentTab(), tab) << what;
            ASSERT_FALSE(hud.GetButtons().empty()) << what;
            ASSERT_TRUE(Disabled(0)) << what;
            const int32_t hint = Button(0).GetHintId();
            const THudTabsSays says = HudTabsSays(hint);
            switch (says)
            {
                case THudTabsSays::kManaShop:
                case THudTabsSays::kWorkerShop:
                case THudTabsSays::kManaComing:
                case THudTabsSays::kWorkersComing:
                case THudTabsSays::kManaTooDear:
                case THudTabsSays::kWorkersTooDear: ExpectShopHintHolds(says, tab, what + " hint " + std::to_string(hint)); break;
                case THudTabsSays::kLack: break;
                default: ADD_FAILURE() << what << " hint " << hint; break;
            }
        }
}

TEST_F(HudTabsTest, SelectingAnotherStallBuildsItsOwnServiceRow)
{
    // Whatever stall was selected before, the second one's row: its
    // buttons and the icons of its repair, upgrade and delivery costs.
    const std::string mana = kIco + "ico_mana";
    const std::string workers = kIco + "ico_worker";
    const std::string lucky = kIco + "ico_lucky";
    const std::string money = kIco + "ico_money";
    struct Shown
    {
        size_t buttons;
        std::vector<std::string> repair;
        std::vector<std::string> upgrade;
        std::vector<int32_t> upgradeAmounts;
        std::vector<std::string> delivery;
    };
    auto shownFor = [&](int32_t kind) {
        if (kind == kStallTrade) return Shown{5, {mana, workers}, {mana, workers}, {30, 1}, {money}};
        if (kind == kStallBonus) return Shown{4, {}, {lucky, workers}, {3, 1}, {}};
        return Shown{4, {mana, workers}, {mana, workers}, {30, 1}, {}};
    };
    auto icons = [](const HudButton& b) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < b.GetCostCount(); ++i) names.push_back(b.GetCostIcon(i).CStr());
        return names;
    };
    const char* const names[] = {"attraction", "trade stall", "coverage stall"};
    for (int32_t first : {kStallAttraction, kStallTrade, kStallBonus})
        for (int32_t second : {kStallAttraction, kStallTrade, kStallBonus})
        {
            const std::string what = std::string(names[first]) + " then " + names[second];
            HUD& hud = StartWith({100000, 1000, 10, 100, 100});
            for (int32_t id : {40, 41})
            {
                SStallDesc& d = AddDesc(id == 40 ? first : second);
                if (d.kind == kStallBonus) d.lucky = {5, 8, 12, 20};
                if (d.kind == kStallTrade) static_cast<STradeStallDesc&>(d).goodCost = {10, 10, 10, 10};
                auto owned = std::make_unique<FakeStall>(id, d.kind, 200 + 200 * (id - 40), 200);
                owned->description = &d;
                owned->descriptionId = d.id;
                owned->state = kStateWorking;
                owned->goodsLimit = 10;
                owned->goods = 4;
                level_->AddGameObject(std::move(owned), -1, false);
                level_->SelectGameObject(level_->GetStallCount() - 1);
                hud.Update();
            }
            EXPECT_EQ(level_->GetSelectedStallId(), 41) << what;
            EXPECT_EQ(hud.GetCurrentTab(), kTabServices) << what;
            const Shown want = shownFor(second);
            EXPECT_EQ(hud.GetButtons().size(), want.buttons) << what;
            if (hud.GetButtons().size() < 4) continue;
            EXPECT_EQ(icons(Button(0)), want.repair) << what;
            EXPECT_EQ(icons(Button(1)), want.upgrade) << what;
            std::vector<int32_t> amounts;
            for (int32_t i = 0; i < Button(1).GetCostCount(); ++i) amounts.push_back(Button(1).GetCostAmount(i));
            EXPECT_EQ(amounts, want.upgradeAmounts) << what;
            if (want.buttons > 4 && hud.GetButtons().size() > 4)
            {
                EXPECT_EQ(icons(Button(4)), want.delivery) << what;
            }
        }
}

TEST_F(HudTabsTest, BuildingRepairingAndUpgradingTakeMoneyTheirRowsDoNotShow)
{
    // The button: build-list entry 0 (service -1) or the selected stall's
    // service; usable (hint -1) or disabled with the money hint. A press
    // that reaches a callback before the refresh pays nothing either.
    struct Case
    {
        const char* what;
        int32_t service;
        int32_t state;
        int32_t money;
        int32_t hint;
    };
    const std::vector<Case> cases = {
        {"build, 1 short", -1, kStateIdle, 99, 0},       {"build, just enough", -1, kStateIdle, 100, -1},
        {"repair, 1 short", 0, kStateBroken, 29, 0},     {"repair, just enough", 0, kStateBroken, 30, -1},
        {"upgrade, 1 short", 1, kStateWorking, 199, 0},  {"upgrade, just enough", 1, kStateWorking, 200, -1},
        // Mana short wins; with no money for mana either, the hint says to earn it.
        {"upgrade, mana short first", 1, kStateWorking, 0, 37},
    };
    for (const Case& c : cases)
    {
        HUD& hud = StartWith({c.money, c.hint == 37 ? 29 : 1000, 10});
        SStallDesc& d = AddDesc(kStallAttraction);
        d.money.build = {100, 200, 300, 400};
        d.money.repair = {30, 40, 50, 60};
        FakeStall* stall = nullptr;
        if (c.service < 0)
        {
            hud.SelectTab(kTabBuildAttraction, false);
        }
        else
        {
            stall = &AddSelectedStall(40, d, c.state);
            hud.SelectTab(kTabServices, true);
        }
        hud.Update();
        const size_t button = c.service < 0 ? 0 : static_cast<size_t>(c.service);
        ExpectHint(button, c.hint, c.what);
        // The row shows only mana and workers, both affordable.
        if (c.hint == 0)
        {
            for (int32_t i = 0; i < Button(button).GetCostCount(); ++i)
                EXPECT_TRUE(Button(button).IsCostAffordable(i)) << c.what << " " << i;
        }
        if (stall == nullptr)
        {
            hud.OnBuildListButton(kStallAttraction, 0);
            EXPECT_EQ(level_->IsDragging(), c.hint < 0) << c.what;
        }
        else
        {
            hud.OnServiceButton(0, c.service);
            EXPECT_EQ(stall->reports.size(), c.hint < 0 ? 1u : 0u) << c.what;
        }
    }
}

TEST_F(HudTabsTest, ServiceCostsFollowTheLevelTheDiscountAndTheRoom)
{
    HUD& hud = StartWith({100000, 1000, 10});
    FakeStall& s = AddSelectedTrade({10, 12, 14, 16});
    s.level = 1;
    hud.SelectTab(kTabServices, true);
    ASSERT_EQ(hud.GetButtons().size(), 5u);
    EXPECT_EQ(Button(0).GetCostAmount(0), 12) << "repair mana at level 1";
    EXPECT_EQ(Button(1).GetCostAmount(0), 40) << "upgrade mana of level 2";
    EXPECT_EQ(Button(1).GetCostAmount(1), 2);
    EXPECT_EQ(Button(2).GetCostAmount(0), 1) << "crash workers";
    EXPECT_EQ(Button(3).GetCostCount(), 0);
    EXPECT_EQ(Button(4).GetCostAmount(0), 72) << "six goods at 12";

    // Upgrade discounts, clamped as the level clamps what it takes.
    struct Case
    {
        int32_t discount;
        int32_t mana;
    };
    std::vector<std::unique_ptr<SBonusStallDesc>> bonus;
    int32_t sum = 0;
    for (const Case& c : {Case{25, 30}, Case{100, 0}, Case{150, 0}, Case{-300, 40}})
    {
        auto b = std::make_unique<SBonusStallDesc>();
        b->bonusType = 4;
        b->bonus = {c.discount - sum};
        sum = c.discount;
        auto stall = std::make_unique<FakeStall>(100 + static_cast<int32_t>(bonus.size()), kStallBonus);
        stall->description = b.get();
        stall->area = {{300, 200}};
        level_->AddGameObject(std::move(stall), -1, false);
        bonus.push_back(std::move(b));
        hud.Update();
        EXPECT_EQ(Button(1).GetCostAmount(0), c.mana) << c.discount;
    }
    // The room changes: the delivery's price follows; full, its row goes.
    s.goods = 9;
    hud.Update();
    EXPECT_EQ(Button(4).GetCostAmount(0), 12);
    s.goods = 10;
    hud.Update();
    EXPECT_EQ(Button(4).GetCostCount(), 0);
    EXPECT_EQ(Button(4).GetHintId(), 26);
    s.goods = 2;
    hud.Update();
    ASSERT_EQ(Button(4).GetCostCount(), 1);
    EXPECT_EQ(Button(4).GetCostAmount(0), 96);
}

// A service button that costs nothing says why in its cost row's place
// instead of showing an empty plate: a sale earns, a stall at its top level
// has no upgrade, a full store (a broken stall's too) needs no cart.
TEST_F(HudTabsTest, AServiceButtonWithNoCostSaysWhyInItsCostRow)
{
    PutStrings({{"hud_cost_note_sell", "Earns"}, {"hud_cost_note_top", "Top"}, {"hud_cost_note_full", "Full"}});
    struct Case
    {
        const char* name;
        int32_t state;
        int32_t level;
        int32_t goods;  // of 10
        size_t button;
        const char* note;  // "" where the button shows its costs
        int32_t costs;
    };
    const Case cases[] = {
        {"sell", kStateWorking, 0, 4, 3, "Earns", 0},
        {"sell, broken", kStateBroken, 0, 4, 3, "Earns", 0},
        {"cart, store full", kStateWorking, 0, 10, 4, "Full", 0},
        {"cart, broken stall full", kStateBroken, 0, 10, 4, "Full", 0},
        {"cart with room", kStateWorking, 0, 4, 4, "", 1},
        {"cart, broken stall with room", kStateBroken, 0, 4, 4, "", 1},
        {"upgrade, top level", kStateWorking, 3, 4, 1, "Top", 0},
        {"upgrade below the top", kStateWorking, 2, 4, 1, "", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HUD& hud = StartWith({100000, 1000, 10});
        FakeStall& s = AddSelectedTrade({10, 12, 14, 16});
        s.state = c.state;
        s.level = c.level;
        s.goods = c.goods;
        hud.SelectTab(kTabServices, true);
        hud.Update();
        ASSERT_EQ(hud.GetButtons().size(), 5u);
        EXPECT_EQ(Button(c.button).GetCostCount(), c.costs);
        EXPECT_EQ(std::string(Button(c.button).GetCostNote().CStr()), c.note);
        // The row's costs return once the store has room: the note goes.
        s.goods = 2;
        hud.Update();
        if (c.button == 4)
        {
            EXPECT_EQ(Button(4).GetCostCount(), 1);
            EXPECT_EQ(std::string(Button(4).GetCostNote().CStr()), "");
        }
    }
}

// A stall out of goods greys its repair, upgrade and sell buttons: pressed,
// they send the player to the cart until the cart has been pressed; with
// its courier walking they say the goods are coming.
TEST_F(HudTabsTest, AStallOutOfGoodsSaysWhetherItsGoodsAreComing)
{
    struct Case
    {
        const char* name;
        bool cartPressed;
        int32_t hint;
    };
    for (const Case& c : {Case{"nothing sent for", false, 22}, Case{"its courier walking", true, 23}})
    {
        HUD& hud = StartWith({1000, 1000, 10});
        FakeStall& s = AddSelectedTrade({10, 10, 10, 10});
        s.goods = 0;
        hud.Update();
        if (c.cartPressed)
        {
            Click(4);
            ASSERT_EQ(level_->GetCourierCount(), 1) << c.name;
            s.courierId = level_->GetCourierAt(0)->id;
        }
        hud.Update();
        for (size_t i : {size_t{0}, size_t{1}, size_t{3}}) ExpectHint(i, c.hint, c.name);
        // Pressed, the greyed upgrade asks the helper for that message.
        helper_.messages.clear();
        Click(1);
        EXPECT_EQ(helper_.messages, std::vector<int32_t>{c.hint}) << c.name;
    }
}

TEST_F(HudTabsTest, ServiceButtonsActOnTheSelectedStallOnce)
{
    HUD& hud = StartWith({1000, 1000, 10});
    FakeStall& s = AddSelectedTrade({10, 10, 10, 10});
    hud.Update();
    // Delivery: a courier for the stall with the room as its load, from off
    // the map, paid at once.
    Click(4);
    ASSERT_EQ(level_->GetCourierCount(), 1);
    auto* courier = static_cast<FakeWalker*>(level_->GetCourierAt(0));
    EXPECT_EQ(courier->targetStallId, 40);
    EXPECT_EQ(courier->load, 6);
    EXPECT_EQ(courier->setupX, -100);
    EXPECT_EQ(courier->setupY, -100);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 940);
    // While it is under way a second delivery is neither paid nor sent.
    s.courierId = courier->id;
    hud.OnServiceButton(0, 4);
    hud.Update();
    EXPECT_TRUE(Disabled(4));
    EXPECT_EQ(level_->GetCourierCount(), 1);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 940);
    // Its walk shows on the button.
    courier->progress = 0.25f;
    hud.Update();
    EXPECT_FLOAT_EQ(Button(4).GetProgress(), 0.25f);
    // A disabled flag does nothing.
    hud.OnServiceButton(1, 1);
    EXPECT_TRUE(s.reports.empty());
    // Upgrade: the stall upgrades and the tab shows it at once.
    Click(1);
    EXPECT_EQ(s.reports.back().second, kStateUpgrading);
    s.state = kStateUpgrading;
    const size_t reports = s.reports.size();
    EXPECT_TRUE(Disabled(1)) << "refreshed in the release";
    hud.OnMouseUp(Button(1).GetPosition().x, Button(1).GetPosition().y);
    EXPECT_EQ(s.reports.size(), reports) << "a second release finds it disabled";
    // Sell: the stall looks for a buyer and the sale panel opens.
    s.state = kStateWorking;
    hud.Update();
    hud.OnServiceButton(0, 3);
    EXPECT_EQ(s.reports.back().second, kStateFindBuyer);
    EXPECT_EQ(hud.GetCurrentTab(), 8);
}

TEST_F(HudTabsTest, EachServiceButtonPutsTheStallIntoItsState)
{
    struct Case
    {
        int32_t service;
        int32_t from;
        int32_t entered;
        int32_t tab;
    };
    for (const Case& c : {Case{0, kStateBroken, kStateRepairing, 5}, Case{1, kStateWorking, kStateUpgrading, 5},
                          Case{2, kStateWorking, kStateCrashing, 5}, Case{2, kStateBroken, kStateCrashing, 5},
                          Case{3, kStateWorking, kStateFindBuyer, 8}})
    {
        HUD& hud = StartWith({100000, 1000, 10});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), c.from);
        hud.Update();
        Click(static_cast<size_t>(c.service));
        ASSERT_EQ(s.reports.size(), 1u) << c.service;
        EXPECT_EQ(s.reports[0], std::make_pair(c.from, c.entered)) << c.service;
        EXPECT_EQ(hud.GetCurrentTab(), c.tab) << c.service;
    }
}

TEST_F(HudTabsTest, TheSalePanelAcceptsOrRejectsOnlyAWaitingBuyer)
{
    struct Case
    {
        const char* what;
        int32_t state;
        int32_t offer;
        int32_t hint;  // of buttons 0 and 1; -1 usable
    };
    for (const Case& c : {Case{"looking", kStateFindBuyer, 0, 5}, Case{"selling", kStateSelling, 500, 11},
                          Case{"a buyer waits", kStateIdle, 500, -1}})
    {
        HUD& hud = StartWith({});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), c.state);
        // A buyer found stays flagged while the stall is sold.
        s.buyerWaiting = c.state != kStateFindBuyer;
        s.offer = c.offer;
        hud.SelectTab(kTabServices, true);
        ASSERT_EQ(hud.GetCurrentTab(), 8) << c.what;
        hud.Update();
        for (size_t i = 0; i < 2; ++i) ExpectHint(i, c.hint, c.what);
        EXPECT_FALSE(Disabled(2)) << c.what;
        // Accepting without a waiting buyer does nothing.
        hud.OnStallPanelButton(0);
        if (c.hint >= 0)
        {
            EXPECT_TRUE(s.reports.empty()) << c.what;
        }
    }
    // Accept sells; reject looks again; cancel works on and shows the services.
    for (int32_t action : {0, 1, 2})
    {
        HUD& hud = StartWith({});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), kStateIdle);
        s.buyerWaiting = true;
        s.offer = 500;
        hud.SelectTab(kTabServices, true);
        hud.Update();
        Click(static_cast<size_t>(action));
        ASSERT_FALSE(s.reports.empty()) << action;
        const int32_t expected[] = {kStateSelling, kStateFindBuyer, kStateWorking};
        EXPECT_EQ(s.reports.back().second, expected[action]);
        if (action == 2)
        {
            EXPECT_EQ(hud.GetCurrentTab(), 5);
        }
    }
}

TEST_F(HudTabsTest, TheBuyPanelByOfferAndStateAndARiskyPurchase)
{
    struct Case
    {
        const char* what;
        bool offerOn;
        int32_t state;
        int32_t money;
        int32_t hint0;
        int32_t hint1;
    };
    // The stall's price is 200 (risky: 300).
    for (const Case& c : {Case{"not on offer", false, kStateWorking, 100000, 31, 31},
                          Case{"on offer, rich", true, kStateWorking, 300, -1, -1},
                          Case{"on offer, only the plain price", true, kStateWorking, 299, -1, 0},
                          Case{"on offer, poor", true, kStateWorking, 199, 0, 0},
                          Case{"being bought", true, kStatePurchase, 100000, 30, 30}})
    {
        HUD& hud = StartWith({c.money});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), c.state, false);
        s.offerOn = c.offerOn;
        s.buyCost = 200;
        ASSERT_EQ(hud.GetCurrentTab(), 7);
        hud.Update();
        ExpectHint(0, c.hint0, c.what);
        ExpectHint(1, c.hint1, c.what);
    }
}

TEST_F(HudTabsTest, ARiskyPurchaseShowsItsPriceAndItsProgressOnce)
{
    HUD& hud = StartWith({1000});
    FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), kStateWorking, false);
    s.offerOn = true;
    s.buyCost = 200;
    hud.SelectTab(kTabServices, true);
    s.price = 250;  // what the stall's randomised price came to
    s.stateDuration = 2000;
    hud.Update();
    EXPECT_EQ(Button(1).GetCostText(0).CStr(), std::string("~300"));
    Click(1);
    EXPECT_EQ(hud.GetBuyChoice(), 1);
    ASSERT_FALSE(s.reports.empty());
    EXPECT_EQ(s.reports.back().second, kStatePurchase);
    EXPECT_EQ(Button(1).GetCostText(0).CStr(), std::string("250")) << "the final price";
    const size_t reports = s.reports.size();
    hud.OnBuyPanelButton(0);
    EXPECT_EQ(s.reports.size(), reports) << "bought once";
    // Its progress on the chosen button from the first frame, never usable.
    s.state = kStatePurchase;
    s.clock.Reset();
    s.clock.Start();
    hud.Update();
    EXPECT_TRUE(Button(1).IsProgressOn());
    EXPECT_TRUE(Disabled(1));
    Advance(1000);
    hud.Update();
    EXPECT_FLOAT_EQ(Button(1).GetProgress(), 0.5f);
    EXPECT_FALSE(Button(0).IsProgressOn());
}

TEST_F(HudTabsTest, TheLandTabWhereTheWorkerHintWins)
{
    struct Case
    {
        SStock stock;
        int32_t hint;
        std::vector<bool> affordable;
    };
    // With the money for the shops, so that the hints may send the player
    // there.
    for (const Case& c : {Case{{0, 50, 2}, -1, {true, true}}, Case{{1000, 49, 2}, 1, {false, true}},
                          Case{{1000, 50, 1}, 2, {true, false}}, Case{{1000, 0, 0}, 2, {false, false}}})
    {
        HUD& hud = StartWith(c.stock);
        SSlot* slot = level_->AddSlot(200, 200, 50, 2);
        slot->forSale = true;
        level_->SelectSlot(0);
        hud.Update();
        ExpectHint(0, c.hint, "land");
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(Button(0).IsCostAffordable(static_cast<int32_t>(i)), c.affordable[i]) << c.hint << " " << i;
    }
}

TEST_F(HudTabsTest, APlotIsPaidOnceAndItsWorkShows)
{
    HUD& hud = StartWith({0, 120, 5});
    SSlot* slot = level_->AddSlot(200, 200, 50, 2);
    slot->forSale = true;
    slot->buyTime = 4000;
    level_->SelectSlot(0);
    hud.Update();
    Click(0);
    EXPECT_TRUE(slot->beingBought);
    EXPECT_EQ(level_->GetEconomic().GetMana(), 70);
    EXPECT_EQ(level_->GetEconomic().GetFreeWorkers(), 3);
    hud.OnLandButton();
    EXPECT_EQ(level_->GetEconomic().GetMana(), 70) << "paid once";
    hud.Update();
    EXPECT_TRUE(Disabled(0));
    EXPECT_EQ(Button(0).GetHintId(), 12);
    EXPECT_TRUE(Button(0).IsProgressOn()) << "on its first frame";
    Advance(1000);
    hud.Update();
    EXPECT_FLOAT_EQ(Button(0).GetProgress(), 0.25f);
    // A plot that takes no time: full, no division.
    slot->buyTime = 0;
    hud.Update();
    EXPECT_FLOAT_EQ(Button(0).GetProgress(), 1.0f);
}

TEST_F(HudTabsTest, TimedStallWorkShowsOnItsButtonUntilNearItsEnd)
{
    struct Case
    {
        int32_t state;
        int32_t duration;
        uint32_t elapsed;
        size_t button;
        float shown;  // 0: no progress
    };
    for (const Case& c : {Case{kStateUpgrading, 1000, 500, 1, 0.5f}, Case{kStateRepairing, 1000, 250, 0, 0.25f},
                          Case{kStateCrashing, 1000, 0, 2, -1.0f}, Case{kStateUpgrading, 1000, 995, 1, 0.0f},
                          Case{kStateRepairing, 0, 0, 0, 0.0f}, Case{kStateCrashing, -5, 10, 2, 0.0f}})
    {
        HUD& hud = StartWith({});
        FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), c.state);
        s.stateDuration = c.duration;
        s.clock.Reset();
        s.clock.Start();
        Advance(c.elapsed);
        hud.Update();
        HudButton& b = Button(c.button);
        if (c.shown < 0)
        {
            // Its first frame: on, and the button not usable.
            EXPECT_TRUE(b.IsProgressOn()) << c.state;
            EXPECT_TRUE(Disabled(c.button)) << c.state;
        }
        else if (c.shown == 0.0f)
        {
            EXPECT_FALSE(b.IsProgressOn()) << c.state << " " << c.duration << " " << c.elapsed;
        }
        else
        {
            EXPECT_FLOAT_EQ(b.GetProgress(), c.shown) << c.state;
        }
        for (size_t i = 0; i < hud.GetButtons().size(); ++i)
            if (i != c.button)
            {
                EXPECT_FALSE(Button(i).IsProgressOn()) << c.state << " " << i;
            }
    }
    // Work that ended leaves no progress behind; the button is what the
    // refresh says.
    HUD& hud = StartWith({});
    FakeStall& s = AddSelectedStall(40, AddDesc(kStallAttraction), kStateRepairing);
    s.stateDuration = 1000;
    s.clock.Reset();
    s.clock.Start();
    Advance(100);
    hud.Update();
    ASSERT_TRUE(Button(0).IsProgressOn());
    s.state = kStateWorking;
    hud.Update();
    EXPECT_FALSE(Button(0).IsProgressOn());
    EXPECT_TRUE(Disabled(0));
    EXPECT_EQ(Button(0).GetHintId(), 24);
}

TEST_F(HudTabsTest, AShopPurchaseNeverShowsItsButtonsUsableOnItsFirstFrame)
{
    HUD& hud = StartWith({10000});
    hud.Update();
    Click(1);
    ASSERT_EQ(hud.GetPurchase(0).item, 1);
    // The same clock: no time has passed yet.
    hud.Update();
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Disabled(i)) << i;
    EXPECT_TRUE(Button(1).IsProgressOn());
    EXPECT_EQ(Button(0).GetHintId(), 9);
    // A purchase that takes no time completes and shows no progress.
    level_->GetGameInfo().shopMagic = 0;
    hud.SelectTab(kTabWorkers, false);
    hud.Update();
    hud.OnWorkerButton(0);
    hud.Update();
    EXPECT_EQ(hud.GetPurchase(1).item, -1);
    EXPECT_FALSE(Button(0).IsProgressOn());
}

TEST_F(HudTabsTest, ADraftIsPaidOnceThenItsEntryBuildsAStall)
{
    HUD& hud = StartWith({1000, 100, 5});
    level_->GetGameInfo().shopDraft = 500;
    for (int i = 0; i < 2; ++i)
    {
        SStallDesc& d = AddDesc(kStallAttraction);
        d.draft = true;
        d.draftAccess = true;
        d.draftCost = 400;
    }
    hud.SelectTab(kTabBuildAttraction, false);
    hud.Update();
    Click(0);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 600);
    EXPECT_EQ(Sounds(kPayScroll), 1u);
    EXPECT_EQ(hud.GetPurchase(2).item, 0);
    EXPECT_EQ(hud.GetPurchase(2).kind, 0);
    // Another draft while this one runs, or a third one the money cannot
    // pay, is refused: nothing paid, nothing lost.
    hud.OnBuildListButton(0, 1);
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 600);
    EXPECT_EQ(hud.GetPurchase(2).item, 0);
    hud.Update();
    EXPECT_TRUE(Button(0).IsProgressOn());
    EXPECT_TRUE(Disabled(0)) << "bought: not usable while it is";
    EXPECT_FALSE(Disabled(1));
    Advance(500);
    hud.Update();
    // Done: the entry is a stall now, the row built again with its costs.
    EXPECT_FALSE(level_->GetDescriptions(0)[0]->draft);
    ASSERT_EQ(hud.GetButtons().size(), 2u);
    EXPECT_EQ(Button(0).GetCostCount(), 2);
    EXPECT_EQ(Button(0).GetOverlayName(0).CStr(), std::string());
    level_->GetEconomic().SetMoney(399);
    hud.OnBuildListButton(0, 1);
    EXPECT_EQ(hud.GetPurchase(2).item, -1) << "too dear";
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 399);
    // The built entry drags a new stall from where the mouse is.
    level_->OnMouseMove(300, 300);
    hud.Update();
    Click(0);
    EXPECT_TRUE(level_->IsDragging());
    EXPECT_EQ(hud.GetDraggedEntry(), 0);
    ASSERT_NE(level_->GetDraggedStall(), nullptr);
    EXPECT_EQ(level_->GetDraggedStall()->descriptionId, 0);
}

}  // namespace
