// The HUD's tabs 2 to 8: the three build lists, the selected stall's service
// tab, buy panel and sale panel, and the land tab of the selected slot. How
// each row is built from the level's data, how its buttons are priced,
// enabled and hinted every frame, and the progress of the selected stall's or
// slot's timed work on its button.
#include <algorithm>
#include <cstddef>

#include "core/Saturate.h"
#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "game/hud/HudNeeds.h"
#include "game/level/BonusStall.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"

namespace
{

const char* const kOverlayDraft = "hud:images/game_logic/hud/button/disable_icon/build_draft";
const char* const kOverlayDraftOff = "hud:images/game_logic/hud/button/disable_icon/build_draft_d";
const char* const kOverlayAccess = "hud:images/game_logic/hud/button/disable_icon/build_access";
const char* const kOverlayDone = "hud:images/game_logic/hud/button/disable_icon/draft_done";
const char* const kBuyNormalSound = "game_logic_audio:audio/sound/game_logic/hud_buy_normal";
const char* const kBuyRiskSound = "game_logic_audio:audio/sound/game_logic/hud_buy_risk";
const char* const kSellCancelSound = "game_logic_audio:audio/sound/game_logic/hud_sell_cancel";

// Helper messages of the disabled panel buttons (the resource ones are the
// needs' own, hudneeds::kHint*).
constexpr int32_t kHintNoBuyer = 5;
constexpr int32_t kHintSelling = 11;
constexpr int32_t kHintSlotWork = 12;
constexpr int32_t kHintNoAccess = 14;
constexpr int32_t kHintBuilding = 17;
constexpr int32_t kHintUpgrading = 18;
constexpr int32_t kHintBroken = 19;
constexpr int32_t kHintRepairing = 20;
constexpr int32_t kHintNoGoods = 22;
constexpr int32_t kHintWorking = 24;
constexpr int32_t kHintTopLevel = 25;
constexpr int32_t kHintNoRoom = 26;
constexpr int32_t kHintCrashing = 27;
constexpr int32_t kHintDraftDone = 29;
constexpr int32_t kHintNotNow = 30;
constexpr int32_t kHintNotForSale = 31;
// A broken stall whose repair the level cannot pay: by what it lacks.
constexpr int32_t kHintBrokenMoney = 33;
constexpr int32_t kHintBrokenMana = 34;
constexpr int32_t kHintBrokenWorkers = 35;
// A stall out of goods whose delivery the level cannot pay.
constexpr int32_t kHintNoGoodsMoney = 36;
// What a hint that sends the player to buy mana or hire workers says once
// the shop's row is greyed: by the row's own hint, its purchase under way or
// its prices above the money.
constexpr int32_t kHintManaTooDear = 37;
constexpr int32_t kHintManaComing = 38;
constexpr int32_t kHintWorkersTooDear = 39;
constexpr int32_t kHintWorkersComing = 40;
constexpr int32_t kHintBrokenManaTooDear = 41;
constexpr int32_t kHintBrokenManaComing = 42;
constexpr int32_t kHintBrokenWorkersTooDear = 43;
constexpr int32_t kHintBrokenWorkersComing = 44;
// Luck short while no Ride is to be had.
constexpr int32_t kHintLuckOutOfReach = 45;

// What a broken stall's other buttons say: press Repair while it is to be
// had, else what the repair lacks.
int32_t BrokenHint(int32_t repairHint)
{
    switch (repairHint)
    {
        case hudneeds::kMoney: return kHintBrokenMoney;
        case hudneeds::kMana: return kHintBrokenMana;
        case hudneeds::kWorkers: return kHintBrokenWorkers;
        default: return kHintBroken;
    }
}

// The service buttons by id.
enum TService : int32_t
{
    kRepair = 0,
    kUpgrade,
    kCrash,
    kSell,
    kDelivery,
};

// The words a service button shows in place of an empty cost row: the sale
// asks buyers for an offer (it costs nothing and earns only when an offer is
// taken), an upgrade past the top level and a cart with no room for goods
// are not to be had. On the sale panel the Accept button says so while no
// offer has come.
const char* const kNoteSell = "hud_cost_note_sell";
const char* const kNoteNoOffer = "hud_cost_note_no_offer";
const char* const kNoteTopLevel = "hud_cost_note_top";
const char* const kNoteNoRoom = "hud_cost_note_full";

// A stall's timed work reaching this fraction no longer shows.
constexpr float kProgressEnd = 0.99f;

void SetIcons(HudButton& b, const TString& normal, const TString& disabled)
{
    b.SetIconImages({normal, normal, normal, disabled});
}

// "name_%d" / "name_d_%d" of the button's id.
void SetNumberedIcons(HudButton& b, const char* normal, const char* disabled)
{
    SetIcons(b, FormatDataText(normal, {b.GetId()}), FormatDataText(disabled, {b.GetId()}));
}

// The overlay pair and order, loaded only when they change.
void ShowOverlay(HudButton& b, const char* enabled, const char* disabled, int32_t order)
{
    const TString on = enabled;
    const TString off = *disabled != '\0' ? TString(disabled) : on;
    if (b.GetOverlayName(0) == on && b.GetOverlayName(1) == off && b.GetOverlayOrder() == order) return;
    b.SetOverlay(on, off, order);
}

// What a refresh decides for a button before it is applied once.
struct SDecision
{
    enum Op : int32_t
    {
        kLeave,
        kEnable,
        kDisable,
    };
    Op op = kLeave;
    int32_t hint = -1;
};

void Apply(const std::vector<std::unique_ptr<HudButton>>& buttons, const std::vector<SDecision>& decisions)
{
    for (size_t i = 0; i < buttons.size() && i < decisions.size(); ++i)
    {
        if (decisions[i].op == SDecision::kEnable) buttons[i]->SetEnabled(true, -1);
        if (decisions[i].op == SDecision::kDisable) buttons[i]->SetEnabled(false, decisions[i].hint);
    }
}

}  // namespace

// --- The build lists ---

void HUD::BuildBuildListTab()
{
    if (buildKind_ < 0 || buildKind_ > 2)
    {
        DeleteButtons();
        return;
    }
    const int32_t kind = buildKind_;
    const auto& list = owner_.GetDescriptions(kind);
    MakeButtonRow(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
    {
        HudButton& b = *buttons_[i];
        const int32_t entry = static_cast<int32_t>(i);
        b.SetCallback([this, kind, entry] { OnBuildListButton(kind, entry); });
        if (!list[i]) continue;
        const SStallDesc& desc = *list[i];
        SetIcons(b, desc.icon, desc.iconDisabled);
        if (!desc.draft)
        {
            b.SetCosts(hudneeds::Costs(hudneeds::BuildNeeds(desc, kind)));
        }
        else if (desc.draftAccess)
        {
            ShowOverlay(b, kOverlayDraft, kOverlayDraftOff, 0);
            b.SetCosts(hudneeds::Costs({{hudneeds::kMoney, desc.draftCost}}));
        }
        else
        {
            ShowOverlay(b, kOverlayAccess, "", 1);
            b.SetEnabled(false, kHintNoAccess);
        }
    }
}

void HUD::RefreshBuildListTab()
{
    if (buildKind_ < 0 || buildKind_ > 2) return;
    const int32_t kind = buildKind_;
    const auto& list = owner_.GetDescriptions(kind);
    // A bonus stall of a description stands once on a level.
    std::vector<int32_t> placed;
    if (kind == kStallBonus)
        for (int32_t i = 0; i < owner_.GetStallCount(); ++i)
            if (const TLevelStall* s = owner_.GetStallAt(i); s != nullptr && s->kind == kStallBonus)
                placed.push_back(s->descriptionId);
    const hudneeds::SHave have = hudneeds::Have(owner_);
    for (auto& bp : buttons_)
    {
        HudButton& b = *bp;
        const int32_t entry = b.GetId();
        if (entry < 0 || static_cast<size_t>(entry) >= list.size() || !list[static_cast<size_t>(entry)]) continue;
        const SStallDesc& desc = *list[static_cast<size_t>(entry)];
        // A stall names its description by the description's place in the
        // game's offering order, not by its row here.
        if (std::find(placed.begin(), placed.end(), desc.id) != placed.end())
        {
            ShowOverlay(b, kOverlayDone, "", 1);
            b.SetEnabled(false, kHintDraftDone);
            continue;
        }
        std::vector<hudneeds::SNeed> needs;
        // Building takes money too; its row shows the rest.
        int32_t money = 0;
        if (!desc.draft)
        {
            ShowOverlay(b, "", "", 1);
            needs = hudneeds::BuildNeeds(desc, kind);
            money = hudneeds::BuildMoney(desc, kind);
        }
        else if (!desc.draftAccess)
        {
            ShowOverlay(b, kOverlayAccess, "", 1);
            b.SetEnabled(false, kHintNoAccess);
            continue;
        }
        else
        {
            ShowOverlay(b, kOverlayDraft, kOverlayDraftOff, 0);
            // The draft being bought shows its progress, never as usable.
            if (buildPurchase_.item == entry && buildPurchase_.kind == kind)
            {
                b.SetEnabled(false, -1);
                continue;
            }
            needs = {{hudneeds::kMoney, desc.draftCost}};
        }
        const int32_t hint = hudneeds::MoneyHint(hudneeds::Check(b, needs, have, false), money, have);
        b.SetEnabled(hint < 0, hint);
    }
}

// --- The selected stall's services ---

void HUD::BuildServiceTab()
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr)
    {
        DeleteButtons();
        return;
    }
    const bool trade = stall->kind == kStallTrade;
    MakeButtonRow(trade ? 5 : 4);
    for (auto& bp : buttons_)
    {
        HudButton& b = *bp;
        const int32_t service = b.GetId();
        SetNumberedIcons(b, "hud:images/game_logic/hud/ico/service_%d", "hud:images/game_logic/hud/ico/service_d_%d");
        b.SetCallback([this, service] { OnServiceButton(0, service); });
    }
    // Each shows only while its button's cost row is empty.
    buttons_[kSell]->SetCostNote(LookUpLabel(kNoteSell));
    buttons_[kUpgrade]->SetCostNote(LookUpLabel(kNoteTopLevel));
    if (trade) buttons_[kDelivery]->SetCostNote(LookUpLabel(kNoteNoRoom));
    if (stall->description == nullptr) return;
    const SStallDesc& desc = *stall->description;
    const int32_t level = stall->level;
    if (stall->kind != kStallBonus) buttons_[kRepair]->SetCosts(hudneeds::Costs(hudneeds::RepairNeeds(desc, level)));
    if (level < stall->GetMaxLevel())
        buttons_[kUpgrade]->SetCosts(hudneeds::Costs(
            hudneeds::UpgradeNeeds(desc, stall->kind, level, Discount(hudneeds::kUpgradeDiscountType, stall->x, stall->y))));
    buttons_[kCrash]->SetCosts(hudneeds::Costs(hudneeds::CrashNeeds(desc, level)));
    if (trade && stall->GetGoodsRoom() > 0)
        buttons_[kDelivery]->SetCosts(hudneeds::Costs({{hudneeds::kMoney, hudneeds::DeliveryCost(*stall)}}));
}

void HUD::RefreshServiceTab()
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr || buttons_.empty()) return;
    const size_t n = buttons_.size();
    const bool bonus = stall->kind == kStallBonus;
    const bool trade = stall->kind == kStallTrade;
    std::vector<SDecision> decide(n);
    auto disable = [&](size_t i, int32_t hint) {
        if (i < n) decide[i] = {SDecision::kDisable, hint};
    };
    auto disableAll = [&](int32_t hint) {
        for (size_t i = 0; i < n; ++i) disable(i, hint);
    };
    // First by the stall's state.
    bool ruled = true;
    switch (stall->state)
    {
        case kStateWorking:
            disable(kRepair, kHintWorking);
            for (size_t i = 1; i < n; ++i) decide[i] = {SDecision::kEnable, -1};
            break;
        case kStateBuilding:
            disableAll(kHintBuilding);
            break;
        case kStateUpgrading:
            disableAll(kHintUpgrading);
            break;
        case kStateRepairing:
            disableAll(kHintRepairing);
            break;
        case kStateCrashing:
            disableAll(kHintCrashing);
            break;
        case kStateBroken:
        {
            // A broken stall can be cleared away; one that is no charm can
            // be repaired too, as its costs allow. A charm works again by
            // itself: its words say what it waits for.
            const int32_t hint =
                !bonus ? kHintBroken : CharmNeedsLuck(*stall) ? kMessageCharmBroken : kMessageCharmNeedsNoLuck;
            for (size_t i = 0; i < n; ++i)
                if (i != kCrash && (bonus || i != kRepair)) disable(i, hint);
            ruled = bonus;
            break;
        }
        case kStateFindBuyer:
        case kStateSelling:
            disableAll(kHintSelling);
            break;
        default:
            ruled = false;
            break;
    }
    // Then the costs: their colours always; the enabling (and its hint)
    // only of a button the state left alone.
    std::vector<bool> free(n);
    for (size_t i = 0; i < n; ++i) free[i] = decide[i].op != SDecision::kDisable;
    auto decideFree = [&](size_t i, int32_t hint) {
        if (free[i]) decide[i] = hint < 0 ? SDecision{SDecision::kEnable, -1} : SDecision{SDecision::kDisable, hint};
    };
    // Repairs and upgrades take money too; their rows show the rest.
    auto check = [&](size_t i, const std::vector<hudneeds::SNeed>& needs, int32_t money) {
        const hudneeds::SHave have = hudneeds::Have(owner_);
        decideFree(i, hudneeds::MoneyHint(hudneeds::Check(*buttons_[i], needs, have, false), money, have));
    };
    const SStallDesc* desc = stall->description;
    const int32_t level = stall->level;
    // Repair is decided by its costs only where the state decided nothing.
    if (desc != nullptr && !bonus)
    {
        const hudneeds::SHave have = hudneeds::Have(owner_);
        const int32_t hint =
            hudneeds::MoneyHint(hudneeds::Check(*buttons_[kRepair], hudneeds::RepairNeeds(*desc, level), have, false),
                                hudneeds::WorkMoney(owner_, *stall, kStateRepairing), have);
        if (!ruled) decideFree(kRepair, hint);
    }
    if (n > kUpgrade)
    {
        HudButton& up = *buttons_[kUpgrade];
        if (level >= stall->GetMaxLevel())
        {
            if (up.GetCostCount() != 0) up.ClearCosts();
            decideFree(kUpgrade, kHintTopLevel);
        }
        else if (desc != nullptr)
        {
            const std::vector<hudneeds::SNeed> needs = hudneeds::UpgradeNeeds(
                *desc, stall->kind, level, Discount(hudneeds::kUpgradeDiscountType, stall->x, stall->y));
            hudneeds::Reprice(up, needs);
            check(kUpgrade, needs, hudneeds::WorkMoney(owner_, *stall, kStateUpgrading));
        }
    }
    if (n > kCrash && desc != nullptr) check(kCrash, hudneeds::CrashNeeds(*desc, level), 0);
    if (trade && n > kDelivery)
    {
        HudButton& send = *buttons_[kDelivery];
        if (hudneeds::CourierUnderWay(owner_, *stall))
        {
            // One delivery at a time: a second would be paid and not fit.
            decideFree(kDelivery, kMessageGoodsComing);
        }
        else if (stall->GetGoodsRoom() > 0)
        {
            const std::vector<hudneeds::SNeed> needs = {{hudneeds::kMoney, hudneeds::DeliveryCost(*stall)}};
            hudneeds::Reprice(send, needs);
            check(kDelivery, needs, 0);
        }
        else
        {
            if (send.GetCostCount() != 0) send.ClearCosts();
            decideFree(kDelivery, kHintNoRoom);
        }
    }
    // A greyed button's hint sends the player only to a button that is to
    // be had then: a broken stall's buttons wait for its repair, and say
    // what the repair lacks while it lacks something.
    if (stall->state == kStateBroken && !bonus)
    {
        const int32_t hint = BrokenHint(decide[kRepair].op == SDecision::kDisable ? decide[kRepair].hint : -1);
        for (size_t i = kUpgrade; i < n; ++i)
            if (i != kCrash) disable(i, hint);
    }
    // The goods a stall is out of matter to a stall that works; a broken
    // one is repaired first, whatever its stock.
    if (trade && stall->state == kStateWorking && stall->GetGoods() == 0)
    {
        // Once its courier walks, the cart has been pressed: say so.
        int32_t hint = kHintNoGoods;
        if (hudneeds::CourierUnderWay(owner_, *stall) != nullptr)
            hint = kMessageGoodsComing;
        else if (n > kDelivery && decide[kDelivery].op == SDecision::kDisable)
            hint = decide[kDelivery].hint == hudneeds::kMoney ? kHintNoGoodsMoney : decide[kDelivery].hint;
        for (size_t i : {size_t{kRepair}, size_t{kUpgrade}, size_t{kSell}}) disable(i, hint);
    }
    Apply(buttons_, decide);
}

void HUD::RedirectUnreachableHints()
{
    struct SRedirect
    {
        int32_t hint;
        bool mana;
        int32_t buying;
        int32_t tooDear;
    };
    static constexpr SRedirect kRedirects[] = {
        {hudneeds::kMana, true, kHintManaComing, kHintManaTooDear},
        {hudneeds::kWorkers, false, kHintWorkersComing, kHintWorkersTooDear},
        {kHintBrokenMana, true, kHintBrokenManaComing, kHintBrokenManaTooDear},
        {kHintBrokenWorkers, false, kHintBrokenWorkersComing, kHintBrokenWorkersTooDear},
    };
    // Asked once a refresh, and only when a hint needs it.
    int32_t rides = -1;
    for (auto& b : buttons_)
    {
        if (b->GetState() != HudButton::kDisabled) continue;
        if (b->GetHintId() == hudneeds::kLucky)
        {
            if (rides < 0) rides = RideWithinReach() ? 1 : 0;
            if (rides == 0) b->SetEnabled(false, kHintLuckOutOfReach);
            continue;
        }
        for (const SRedirect& r : kRedirects)
        {
            if (b->GetHintId() != r.hint) continue;
            switch (ShopReach(r.mana))
            {
                case kShopOpen: break;
                case kShopBuying: b->SetEnabled(false, r.buying); break;
                case kShopTooDear: b->SetEnabled(false, r.tooDear); break;
            }
            break;
        }
    }
}

bool HUD::RideWithinReach()
{
    // As the Rides' build list and their service tabs decide their buttons.
    const hudneeds::SHave have = hudneeds::Have(owner_);
    for (const auto& desc : owner_.GetDescriptions(kStallAttraction))
        if (desc && !desc->draft && hudneeds::Met(hudneeds::BuildNeeds(*desc, kStallAttraction), have) &&
            have.Of(hudneeds::kMoney) >= hudneeds::BuildMoney(*desc, kStallAttraction))
            return true;
    for (int32_t i = 0; i < owner_.GetStallCount(); ++i)
    {
        const TLevelStall* s = owner_.GetStallAt(i);
        if (s == nullptr || s->kind != kStallAttraction || !s->active || s->description == nullptr) continue;
        const SStallDesc& desc = *s->description;
        if (s->state == kStateBroken && hudneeds::Met(hudneeds::RepairNeeds(desc, s->level), have) &&
            have.Of(hudneeds::kMoney) >= hudneeds::WorkMoney(owner_, *s, kStateRepairing))
            return true;
        if (s->state == kStateWorking && s->level < s->GetMaxLevel() &&
            hudneeds::Met(hudneeds::UpgradeNeeds(desc, kStallAttraction, s->level,
                                                 Discount(hudneeds::kUpgradeDiscountType, s->x, s->y)),
                          have) &&
            have.Of(hudneeds::kMoney) >= hudneeds::WorkMoney(owner_, *s, kStateUpgrading))
            return true;
    }
    return false;
}

// --- The land tab ---

void HUD::BuildLandTab()
{
    const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot());
    if (slot == nullptr)
    {
        DeleteButtons();
        return;
    }
    MakeButtonRow(1);
    HudButton& b = *buttons_[0];
    SetIcons(b, "hud:images/game_logic/hud/ico/land", "hud:images/game_logic/hud/ico/land_d");
    b.SetCosts(hudneeds::Costs(hudneeds::LandNeeds(*slot)));
    b.SetCallback([this] { OnLandButton(); });
}

void HUD::RefreshLandTab()
{
    const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot());
    if (slot == nullptr || buttons_.empty()) return;
    HudButton& b = *buttons_[0];
    if (slot->beingBought)
    {
        b.SetEnabled(false, kHintSlotWork);
        return;
    }
    // Cleared: the plot is done with, and nothing more is to be had here.
    if (!slot->forSale)
    {
        if (b.GetCostCount() != 0) b.ClearCosts();
        ShowOverlay(b, kOverlayDone, "", 1);
        b.SetEnabled(false, -1);
        return;
    }
    const int32_t hint = hudneeds::Check(b, hudneeds::LandNeeds(*slot), hudneeds::Have(owner_), true);
    b.SetEnabled(hint < 0, hint);
}

// --- The buy panel of a locked stall ---

void HUD::BuildBuyPanel()
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr)
    {
        DeleteButtons();
        return;
    }
    MakeButtonRow(2);
    const int32_t cost = stall->GetCost(3, 0, -1);
    for (auto& bp : buttons_)
    {
        HudButton& b = *bp;
        const int32_t choice = b.GetId();
        SetNumberedIcons(b, "hud:images/game_logic/hud/ico/pay_%d", "hud:images/game_logic/hud/ico/pay_d_%d");
        b.SetPressSound(choice == 0 ? kBuyNormalSound : kBuyRiskSound);
        b.SetCallback([this, choice] { OnBuyPanelButton(choice); });
    }
    buttons_[0]->SetCosts(hudneeds::Costs({{hudneeds::kMoney, cost}}));
    buttons_[1]->SetCosts({{hudneeds::Icon(hudneeds::kMoney), FormatDataText("~%d", {hudneeds::RiskyCost(cost)})}});
}

void HUD::RefreshBuyPanel()
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr || buttons_.size() < 2) return;
    if (!stall->offerOn)
    {
        for (auto& b : buttons_)
        {
            b->SetCostColour(0, true);
            b->SetEnabled(false, kHintNotForSale);
        }
        return;
    }
    if (stall->state != kStateWorking)
    {
        for (auto& b : buttons_) b->SetEnabled(false, kHintNotNow);
        return;
    }
    const int32_t cost = stall->GetCost(3, 0, -1);
    const hudneeds::SHave have = hudneeds::Have(owner_);
    for (int32_t choice = 0; choice < 2; ++choice)
    {
        const int32_t price = choice == 0 ? cost : hudneeds::RiskyCost(cost);
        HudButton& b = *buttons_[static_cast<size_t>(choice)];
        const int32_t hint = hudneeds::Check(b, {{hudneeds::kMoney, price}}, have, false);
        b.SetEnabled(hint < 0, hint);
    }
}

// --- The sale panel of a stall looking for a buyer ---

void HUD::BuildStallPanel()
{
    if (owner_.FindStall(owner_.GetSelectedStallId()) == nullptr)
    {
        DeleteButtons();
        return;
    }
    MakeButtonRow(3);
    for (auto& bp : buttons_)
    {
        HudButton& b = *bp;
        const int32_t action = b.GetId();
        SetNumberedIcons(b, "hud:images/game_logic/hud/ico/buy_%d", "hud:images/game_logic/hud/ico/buy_d_%d");
        if (action == 2) b.SetPressSound(kSellCancelSound);
        b.SetCallback([this, action] { OnStallPanelButton(action); });
    }
}

void HUD::RefreshStallPanel()
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr || buttons_.size() < 3) return;
    buttons_[2]->SetEnabled(true, -1);
    buttons_[0]->SetCostNote(hudneeds::WaitsForBuyer(*stall) ? LookUpLabel(kNoteNoOffer) : TString());
    for (size_t i = 0; i < 2; ++i)
    {
        if (stall->state == kStateSelling)
            buttons_[i]->SetEnabled(false, kHintSelling);
        else if (hudneeds::BuyerWaiting(*stall))
            buttons_[i]->SetEnabled(true, -1);
        else
            buttons_[i]->SetEnabled(false, kHintNoBuyer);
    }
}

// --- Progress of the selected stall's or slot's work ---

void HUD::StepPanelProgress()
{
    if (openTab_ < kTabServices || openTab_ > kTabStallPanel) return;
    int32_t button = -1;
    float fraction = 0.0f;
    bool stallWork = false;
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    auto stateWork = [&](int32_t b) {
        button = b;
        fraction = hudneeds::Fraction(stall->clock.GetTime(), stall->GetStateDuration());
        stallWork = true;
    };
    switch (openTab_)
    {
        case kTabServices:
            if (stall == nullptr) break;
            if (stall->state == kStateUpgrading) stateWork(kUpgrade);
            if (stall->state == kStateRepairing) stateWork(kRepair);
            if (stall->state == kStateCrashing) stateWork(kCrash);
            if (button < 0 && stall->kind == kStallTrade)
                if (const TLevelWalker* courier = hudneeds::CourierUnderWay(owner_, *stall))
                {
                    button = kDelivery;
                    fraction = courier->GetProgress();
                }
            break;
        case kTabBuyPanel:
            if (stall != nullptr && stall->state == kStatePurchase) stateWork(buyChoice_);
            break;
        case kTabStallPanel:
            if (stall != nullptr && stall->state == kStateSelling) stateWork(0);
            break;
        case kTabLand:
            if (const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot()); slot != nullptr && slot->beingBought)
            {
                button = 0;
                fraction = hudneeds::Fraction(slot->purchaseClock.GetTime(), slot->buyTime);
            }
            break;
        default:
            break;
    }
    // A stall's work near its end no longer shows.
    if (stallWork && fraction >= kProgressEnd) button = -1;
    bool ended = false;
    for (size_t i = 0; i < buttons_.size(); ++i)
    {
        HudButton& b = *buttons_[i];
        if (static_cast<int32_t>(i) == button)
        {
            b.SetProgress(hudneeds::Running(fraction));
        }
        else if (b.IsProgressOn())
        {
            // The work ended: the button comes back as the refresh says.
            b.SetProgress(0.0f);
            ended = true;
        }
    }
    if (ended) RefreshTabButtons();
}
