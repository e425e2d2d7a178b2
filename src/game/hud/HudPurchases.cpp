// The HUD's purchases: the mana shop, the worker shop and the drafts of the
// build lists, their start (Pay), their completion, and the shop buttons'
// callbacks and per-frame refresh.
#include <algorithm>

#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "core/Saturate.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"

namespace
{

// Sound keys played by Pay when a purchase starts and by CompletePurchases when a shop purchase
// ends.
const char* const kPayMana = "game_logic_audio:audio/sound/game_logic/hud_pay_mana";
const char* const kPayWorker = "game_logic_audio:audio/sound/game_logic/hud_pay_worker";
const char* const kPayScroll = "game_logic_audio:audio/sound/game_logic/hud_pay_scroll";
const char* const kManaDone = "game_logic_audio:audio/sound/game_logic/hud_pay_mana_complete";
const char* const kWorkerDone = "game_logic_audio:audio/sound/game_logic/hud_pay_worker_complete";

// Stall bonus types that lower the shops' prices.
constexpr int32_t kManaDiscountType = 2;
constexpr int32_t kWorkerDiscountType = 1;

// Helper messages for the disabled shop buttons.
constexpr int32_t kHintNoMoney = 0;
// Hints for a running purchase, which the refresh puts over kHintNoMoney.
constexpr int32_t kHintManaRunning = 9;
constexpr int32_t kHintWorkerRunning = 10;

// The difference is taken in 64 bits so it cannot overflow; a duration of 0 or less is over at the
// first check.
bool Elapsed(const HUD::SPurchase& p, int32_t now)
{
    return int64_t{now} - p.start >= p.duration;
}

}  // namespace

int32_t HUD::Discount(int32_t bonusType, int32_t x, int32_t y)
{
    // The level pays with the same clamp: what is shown is what is paid.
    return std::clamp(owner_.SumStallsByType(bonusType, x, y), 0, 100);
}

// Works in doubles and truncates: 250 at 15 percent is 250 - 37.5 = 212.5, giving 212. A discount
// above 100 would go negative and is floored at 0.
int32_t HUD::Discounted(int32_t amount, int32_t discount)
{
    const double a = amount;
    const double cost = a - a * static_cast<double>(discount) / 100.0;
    return std::max(0, ClampToInt32(static_cast<int64_t>(cost)));
}

// An out-of-range item costs 0; an offer's second value is its price, its first the amount
// delivered.
int32_t HUD::ShopCost(bool mana, int32_t item)
{
    const auto& offers = mana ? manaOffers_ : workerOffers_;
    if (item < 0 || static_cast<size_t>(item) >= offers.size()) return 0;
    return Discounted(offers[static_cast<size_t>(item)].second,
                      Discount(mana ? kManaDiscountType : kWorkerDiscountType, 0, 0));
}

// kShopOpen needs at least one offer affordable at its current discounted price; an empty offer
// list gives kShopTooDear.
HUD::TShopReach HUD::ShopReach(bool mana)
{
    // The refresh of the shop's tab greys its row the same way.
    if ((mana ? manaPurchase_ : workerPurchase_).item >= 0) return kShopBuying;
    const int64_t money = owner_.GetEconomic().GetMoney();
    const auto& offers = mana ? manaOffers_ : workerOffers_;
    for (size_t i = 0; i < offers.size(); ++i)
        if (money >= ShopCost(mana, static_cast<int32_t>(i))) return kShopOpen;
    return kShopTooDear;
}

// Shop purchases are charged at once and deliver later in CompletePurchases; a draft is only
// recorded and charges no money here. listKind is read only for drafts.
void HUD::Pay(int32_t kind, int32_t item, int32_t listKind)
{
    const int32_t now = Now();
    switch (kind)
    {
        case kPurchaseMana:
        case kPurchaseWorkers:
        {
            const bool mana = kind == kPurchaseMana;
            const auto& offers = mana ? manaOffers_ : workerOffers_;
            // An invalid item is ignored before anything is charged.
            if (item < 0 || static_cast<size_t>(item) >= offers.size()) return;
            SPurchase& p = mana ? manaPurchase_ : workerPurchase_;
            p.item = item;
            p.start = now;
            p.duration = mana ? owner_.GetGameInfo().shopMana : owner_.GetGameInfo().shopMagic;
            owner_.GetEconomic().SubMoney(ShopCost(mana, item));
            PlaySound(mana ? kPayMana : kPayWorker);
            return;
        }
        case kPurchaseDraft:
        {
            // One draft runs at a time; a new one overwrites the fields of any running draft.
            buildPurchase_.kind = listKind;
            buildPurchase_.item = item;
            buildPurchase_.start = now;
            buildPurchase_.duration = owner_.GetGameInfo().shopDraft;
            // What a saved level keeps of the drafts paid.
            payDrafts_.push_back({listKind, item});
            for (auto& b : buttons_)
                if (b->GetId() == item) b->StopPulse();
            PlaySound(kPayScroll);
            return;
        }
        default:
            return;
    }
}

void HUD::OnManaButton(int32_t item)
{
    // A second press before the refresh disabled the row must not replace
    // the running purchase and lose what it cost.
    if (manaPurchase_.item >= 0) return;
    // Affordability is checked against the same discounted price Pay will charge.
    if (owner_.GetEconomic().GetMoney() < ShopCost(true, item)) return;
    Pay(kPurchaseMana, item);
}

void HUD::OnWorkerButton(int32_t item)
{
    if (workerPurchase_.item >= 0) return;
    if (owner_.GetEconomic().GetMoney() < ShopCost(false, item)) return;
    Pay(kPurchaseWorkers, item);
}

void HUD::RefreshShopTab(bool mana)
{
    const int32_t money = owner_.GetEconomic().GetMoney();
    const bool running = (mana ? manaPurchase_ : workerPurchase_).item >= 0;
    for (auto& b : buttons_)
    {
        // Each button's id is the offer index; an id with no offer costs 0 and so always counts as
        // affordable.
        const int32_t cost = ShopCost(mana, b->GetId());
        if (cost != b->GetCostAmount(0)) b->SetCostAmount(0, cost);
        if (money < cost)
        {
            b->SetCostColour(0, false);
            b->SetEnabled(false, kHintNoMoney);
        }
        else if (b->GetState() == HudButton::kDisabled)
        {
            b->SetCostColour(0, true);
            // While the shop's purchase runs the row stays disabled below.
            if (!running) b->SetEnabled(true, -1);
        }
    }
    if (!running) return;
    // A running purchase disables the whole row with its own hint, overriding the no-money hint
    // set above.
    for (auto& b : buttons_) b->SetEnabled(false, mana ? kHintManaRunning : kHintWorkerRunning);
}

void HUD::RefreshTabButtons()
{
    // Only the open tab is refreshed; the build, service and land tabs follow their refresh with
    // RedirectUnreachableHints.
    switch (openTab_)
    {
        case kTabMana:
            RefreshShopTab(true);
            break;
        case kTabWorkers:
            RefreshShopTab(false);
            break;
        case kTabBuildAttraction:
        case kTabBuildTrade:
        case kTabBuildBonus:
            RefreshBuildListTab();
            RedirectUnreachableHints();
            break;
        case kTabServices:
            RefreshServiceTab();
            RedirectUnreachableHints();
            break;
        case kTabLand:
            RefreshLandTab();
            RedirectUnreachableHints();
            break;
        case kTabBuyPanel:
            RefreshBuyPanel();
            break;
        case kTabStallPanel:
            RefreshStallPanel();
            break;
        default:
            break;
    }
}

// Called repeatedly; each purchase whose time has elapsed is delivered and freed for the next.
void HUD::CompletePurchases()
{
    const int32_t now = Now();
    auto finish = [&](SPurchase& p, bool mana) {
        if (p.item < 0 || !Elapsed(p, now)) return;
        const auto& offers = mana ? manaOffers_ : workerOffers_;
        const size_t item = static_cast<size_t>(p.item);
        // An item that no longer has an offer still finishes, delivering nothing.
        if (item < offers.size())
        {
            if (mana)
                owner_.GetEconomic().AddMana(offers[item].first);
            else
                owner_.GetEconomic().AddWorkers(offers[item].first, true);
        }
        // Progress is cleared only while the shop's tab is open, on the button with the purchase's
        // id.
        if (openTab_ == static_cast<uint32_t>(mana ? kTabMana : kTabWorkers))
            for (auto& b : buttons_)
                if (b->GetId() == p.item) b->SetProgress(0.0f);
        // -1 marks the shop free, which lets the next refresh enable its row again.
        p.item = -1;
        PlaySound(mana ? kManaDone : kWorkerDone);
    };
    finish(manaPurchase_, true);
    finish(workerPurchase_, false);
    if (buildPurchase_.item >= 0 && Elapsed(buildPurchase_, now))
    {
        const int32_t kind = buildPurchase_.kind;
        const int32_t item = buildPurchase_.item;
        // Cleared before the checks, so a draft with a bad kind or item is dropped rather than
        // retried on each call.
        buildPurchase_.item = -1;
        if (kind < 0 || kind > 2) return;
        const auto& list = owner_.GetDescriptions(kind);
        if (item < 0 || static_cast<size_t>(item) >= list.size() || !list[static_cast<size_t>(item)]) return;
        // The stall can be built now.
        list[static_cast<size_t>(item)]->draft = false;
        if (openTab_ == static_cast<uint32_t>(BuildTab(kind))) BuildBuildListTab();
        if (newDrafts_.size() < 3) newDrafts_.resize(3, 0);
        newDrafts_[static_cast<size_t>(kind)] = 1;
        // A blink already running picks up the new kind at its next toggle; otherwise kinds
        // without new drafts get their normal label before the blink starts.
        if (!blinkRunning_)
        {
            for (int32_t k = 0; k < 3; ++k)
                if (newDrafts_[static_cast<size_t>(k)] == 0) ShowDraftLabel(k, false);
            blinkRunning_ = true;
            blinkLast_ = now;
            blinkPhase_ = true;
        }
    }
}

void HUD::ShowDraftLabel(int32_t kind, bool alternative)
{
    // Each kind has two tab texts, the normal one at kind + 2 and the alternative at kind + 5;
    // kind 1 uses 3 and 6. Indices past the list are skipped.
    const size_t label = static_cast<size_t>(kind) + 2;
    const size_t alt = static_cast<size_t>(kind) + 5;
    if (label < tabTexts_.size()) tabTexts_[label]->visible = !alternative;
    if (alt < tabTexts_.size()) tabTexts_[alt]->visible = alternative;
}

// Counts per kind the descriptions that are drafts with draftAccess set, hides the three
// alternative labels, and starts the blink only when some kind has one.
void HUD::InitDraftCounters()
{
    newDrafts_.assign(3, 0);
    for (size_t i = 5; i < tabTexts_.size() && i < 8; ++i) tabTexts_[i]->visible = false;
    bool any = false;
    for (int32_t k = 0; k < 3; ++k)
    {
        int32_t n = 0;
        for (const auto& desc : owner_.GetDescriptions(k))
            if (desc && desc->draft && desc->draftAccess) ++n;
        newDrafts_[static_cast<size_t>(k)] = n;
        any = any || n != 0;
    }
    if (!any) return;
    blinkRunning_ = true;
    blinkLast_ = Now();
    blinkPhase_ = true;
}

void HUD::StepDraftBlink()
{
    if (!blinkRunning_) return;
    const int32_t now = Now();
    // Toggles at most once per blinkInterval; only kinds with a new draft flip, the others stay as
    // they are.
    if (int64_t{now} - blinkLast_ < layout_.blinkInterval) return;
    blinkLast_ = now;
    blinkPhase_ = !blinkPhase_;
    for (int32_t k = 0; k < 3; ++k)
        if (IsNewDraft(k)) ShowDraftLabel(k, blinkPhase_);
}

void HUD::ClearDraftBlink(int32_t tab)
{
    // Tabs 2 to 4 map to kinds 0 to 2; any other tab is ignored.
    const int32_t kind = tab - 2;
    if (kind < 0 || kind > 2) return;
    if (static_cast<size_t>(kind) < newDrafts_.size()) newDrafts_[static_cast<size_t>(kind)] = 0;
    ShowDraftLabel(kind, false);
    for (int32_t k = 0; k < 3; ++k)
        if (IsNewDraft(k)) return;
    blinkRunning_ = false;
}
