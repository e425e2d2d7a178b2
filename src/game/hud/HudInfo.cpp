// The HUD's bubbles: the button info window filled by the open tab, the
// stall info window (which names its stall by id and closes when the stall
// is gone), the middle window over slots and monsters, the little window
// over the HUD's read-outs and the hint over a task condition.
#include <algorithm>

#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/hud/HudNeeds.h"
#include "game/level/BonusStall.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "game/level/Monster.h"
#include "graphics/TextGraphic.h"

namespace
{

// The layout texts by index.
enum LayoutText : int32_t
{
    kProfitText = 0,
    kPriceText,
    kStoreText,
    kLuckyText,
    kManaText,
    kWorkerText,
    kCountText,
    kRepairText,
    kUpgradeText,
    kCrashText,
    kSellText,
    kGoodText,
    kGoodMaxText,
    kGoodNeedText,
    kGoodCourierText,
    kLandText,
    kBuyText,
    kBuyRiskText,
    kAcceptText,
    kRejectText,
    kCancelText,
    kRepairDisc,
    kCrashDisc,
    kSellDisc,
    kUpgradeMax,
    kLandDisc,
    kBuyDisc,
    kBuyRiskDisc,
    kAcceptDisc,
    kRejectDisc,
    kCancelDisc,
    kBrokenText,
    kNoLuckyText,
    kNoGoodText,
};

// Service buttons of tab 5.
enum Service : int32_t
{
    kServiceRepair = 0,
    kServiceUpgrade = 1,
    kServiceCrash = 2,
    kServiceSell = 3,
    kServiceDelivery = 4,
};

// What a plan button's bubble says: the plan's own price, and apart from
// it what building the stall then costs; and the Accept button's bubble
// while the stall on sale still waits for an offer.
const char* const kDraftPriceLabel = "hud_info_draft";
const char* const kDraftBuildLabel = "hud_info_draft_build";
const char* const kDraftPaidLabel = "hud_info_draft_paid";
// The land button's bubble once its plot is cleared.
const char* const kLandClearedLabel = "hud_info_land_done";
const char* const kNoOfferLabel = "hud_info_accept_wait";
// A broken charm's card: the luck it needs, what the Rides give now and
// what all the level's charms need together.
const char* const kLuckNeedLabel = "hud_info_luck_need";
const char* const kLuckHaveLabel = "hud_info_luck_have";
const char* const kLuckAllLabel = "hud_info_luck_all";

TString Number(int32_t n)
{
    return FormatThousands(n, "%d");
}

// The helper's message of a disabled button's hint: what the service lacks
// (money, mana, workers, goods) or why it cannot run now; empty when there
// is none.
TString DisabledReason(const HudButton& button, const std::vector<TDataArg>& words)
{
    const int32_t hint = button.GetHintId();
    if (button.GetState() != HudButton::kDisabled || hint < 0) return TString();
    const Helper* helper = Helper::GetIfMade();
    if (helper == nullptr) return TString();
    for (const HelperMessage& m : helper->GetMessages())
        if (m.id == hint) return words.empty() ? m.text : FormatDataAmounts(m.text, words);
    return TString();
}

TString Thousands(int32_t n)
{
    return FormatThousands(n, "%d");
}

// A buyer waits for the stall with an offer the player may take.
bool HasOffer(const TLevelStall& stall)
{
    return stall.buyerWaiting && stall.offer > 0;
}

int32_t Price(const SStallDesc& desc, int32_t level)
{
    return LevelValue(desc.money.build, level);
}

int32_t Profit(const SStallDesc& desc, int32_t level)
{
    if (desc.kind == kStallAttraction) return LevelValue(static_cast<const SAttrStallDesc&>(desc).profit, level);
    if (desc.kind == kStallTrade) return LevelValue(static_cast<const STradeStallDesc&>(desc).profit, level);
    return 0;
}

}  // namespace

const TString& HUD::LayoutText(int32_t index) const
{
    return TextAt(layoutTexts_, index);
}

// --- The button info window ---

void HUD::ShowButtonInfo(size_t i)
{
    if (!buttonInfo_ || i >= buttons_.size()) return;
    HudButton& b = *buttons_[i];
    HudInfoWindow& w = *buttonInfo_;
    w.shownId = b.GetId();
    // The button's position is its centre: the bubble and its arrow point there.
    w.SetPosition(b.GetPosition().x, b.GetPosition().y);
    if (!FillButtonInfo(b))
    {
        w.Clear();
        return;
    }
    w.StartShowDelay();
}

void HUD::FollowButtonInfo()
{
    if (!buttonInfo_ || !buttonInfo_->IsShown() || buttonInfo_->shownId < 0) return;
    HudInfoWindow& w = *buttonInfo_;
    const auto b = std::find_if(buttons_.begin(), buttons_.end(),
                                [&w](const auto& button) { return button && button->GetId() == w.shownId; });
    if (b == buttons_.end()) return;
    // Each frame from what the button does now: its price, the state of
    // what it buys, the offer waiting.
    w.BeginFill();
    const bool tells = FillButtonInfo(**b);
    w.EndFill();
    if (!tells) w.Clear();
}

bool HUD::FillButtonInfo(const HudButton& b)
{
    HudInfoWindow& w = *buttonInfo_;
    const int32_t id = b.GetId();
    w.ClearTexts();
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    switch (openTab_)
    {
        case kTabMana:
        case kTabWorkers:
        {
            const bool mana = openTab_ == kTabMana;
            const auto& offers = mana ? manaOffers_ : workerOffers_;
            if (id < 0 || static_cast<size_t>(id) >= offers.size()) break;
            w.SetLine(1, LayoutText(mana ? kManaText : kWorkerText));
            w.SetLine(2, LayoutText(kCountText));
            w.SetLine(3, Number(offers[static_cast<size_t>(id)].first));
            w.SetLine(4, LayoutText(kPriceText));
            const int32_t cost = ShopCost(mana, id);
            w.SetLine(5, Number(cost), owner_.GetEconomic().GetMoney() < cost ? w.ShortColour() : w.MainColour());
            break;
        }
        case kTabBuildAttraction:
        case kTabBuildTrade:
        case kTabBuildBonus:
        {
            const int32_t kind = BuildTabKind(openTab_);
            const auto& list = owner_.GetDescriptions(kind);
            const SStallDesc* desc =
                id >= 0 && static_cast<size_t>(id) < list.size() ? list[static_cast<size_t>(id)].get() : nullptr;
            // A draft the player may not buy yet has nothing to tell.
            if (desc == nullptr || (desc->draft && !desc->draftAccess)) return false;
            if (desc->draft)
                FillDraftInfo(kind, id, *desc, w);
            else
                FillDescriptionInfo(kind, desc, w, 0, hudneeds::BuildMoney(*desc, kind));
            break;
        }
        case kTabServices:
            RefreshButtonInfo();
            break;
        case kTabLand:
        {
            const SSlot* slot = owner_.GetSlot(owner_.GetSelectedSlot());
            const bool cleared = slot != nullptr && !slot->forSale && !slot->beingBought;
            w.SetLine(1, LayoutText(kLandText));
            w.SetTitle(cleared ? LookUpLabel(kLandClearedLabel) : LayoutText(kLandDisc));
            break;
        }
        case kTabBuyPanel:
            w.SetLine(1, LayoutText(id == 0 ? kBuyText : kBuyRiskText));
            w.SetTitle(LayoutText(id == 0 ? kBuyDisc : kBuyRiskDisc));
            break;
        case kTabStallPanel:
            // The buyer's offer is what the stall sells for, not a cost.
            if (id == 0 && stall != nullptr && HasOffer(*stall))
            {
                w.SetLine(1, LayoutText(kAcceptText));
                w.SetLine(2, LayoutText(kSellText));
                w.SetLine(3, Number(stall->offer), w.MainColour());
            }
            else if (id == 0)
            {
                // Up for sale and no buyer yet: there is nothing to take.
                const bool waiting = stall != nullptr && hudneeds::WaitsForBuyer(*stall);
                w.SetLine(1, LayoutText(kAcceptText));
                w.SetTitle(waiting ? LookUpLabel(kNoOfferLabel) : LayoutText(kAcceptDisc));
            }
            else
            {
                w.SetLine(1, LayoutText(id == 1 ? kRejectText : kCancelText));
                w.SetTitle(LayoutText(id == 1 ? kRejectDisc : kCancelDisc));
            }
            break;
        default:
            break;
    }
    return true;
}

void HUD::ClearButtonInfo()
{
    if (buttonInfo_) buttonInfo_->Clear();
}

void HUD::RefreshButtonInfo()
{
    if (!buttonInfo_ || openTab_ != kTabServices) return;
    HudInfoWindow& w = *buttonInfo_;
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    w.ClearTexts();
    if (stall == nullptr) return;
    const HudButton* shownButton = nullptr;
    for (const auto& b : buttons_)
        if (b && b->GetId() == w.shownId) shownButton = b.get();
    switch (w.shownId)
    {
        case kServiceRepair:
        {
            w.SetLine(1, LayoutText(kRepairText));
            const TString reason = shownButton != nullptr ? DisabledReason(*shownButton, HintWords(shownButton->GetHintId())) : TString();
            w.SetTitle(reason.IsEmpty() ? LayoutText(kRepairDisc) : reason);
            break;
        }
        case kServiceCrash:
        case kServiceSell:
        {
            // Greyed out, the bubble says why, as the helper would.
            const bool crash = w.shownId == kServiceCrash;
            w.SetLine(1, LayoutText(crash ? kCrashText : kSellText));
            const TString reason = shownButton != nullptr ? DisabledReason(*shownButton, HintWords(shownButton->GetHintId())) : TString();
            w.SetTitle(reason.IsEmpty() ? LayoutText(crash ? kCrashDisc : kSellDisc) : reason);
            break;
        }
        case kServiceUpgrade:
        {
            const SStallDesc* desc = stall->description;
            if (desc == nullptr || stall->level + 1 >= desc->levelCount)
            {
                w.SetLine(1, LayoutText(kUpgradeText));
                w.SetTitle(LayoutText(kUpgradeMax));
                break;
            }
            // Greyed out: what the upgrade lacks, in place of the next level.
            if (const TString reason = shownButton != nullptr ? DisabledReason(*shownButton, HintWords(shownButton->GetHintId())) : TString();
                !reason.IsEmpty())
            {
                w.SetLine(1, LayoutText(kUpgradeText));
                w.SetTitle(reason);
                break;
            }
            const int32_t next = stall->level + 1;
            // Its cost is the money the upgrade takes (its row shows the rest).
            const int32_t cost = hudneeds::WorkMoney(owner_, *stall, kStateUpgrading);
            FillDescriptionInfo(stall->kind, desc, w, next, cost);
            w.SetLine(1, LayoutText(kUpgradeText));
            // The next level's values as plain numbers.
            const TFloatVector4& main = w.MainColour();
            if (stall->kind == kStallTrade)
            {
                w.SetLine(3, Number(Profit(*desc, next)), main);
                w.SetLine(5, Number(cost), main);
                w.SetLine(7, Number(LevelValue(static_cast<const STradeStallDesc*>(desc)->goodStore, next)), main);
            }
            else if (stall->kind == kStallBonus)
            {
                w.SetLine(5, Number(LevelValue(desc->lucky, next)), main);
                w.SetLine(7, Number(cost), main);
            }
            else
            {
                w.SetLine(3, Number(Profit(*desc, next)), main);
                w.SetLine(5, Number(cost), main);
                if (owner_.GetLevelNumber() >= layout_.zlLevel)
                    w.SetLine(7, Number(LevelValue(static_cast<const SAttrStallDesc*>(desc)->customerCount, next)), main);
            }
            break;
        }
        case kServiceDelivery:
        {
            w.SetLine(1, LayoutText(kGoodText));
            // Greyed out, the cart says why, as the other buttons do: its
            // figures alone left a broken shop's player with nothing to do.
            if (const TString reason = shownButton != nullptr ? DisabledReason(*shownButton, HintWords(shownButton->GetHintId())) : TString();
                !reason.IsEmpty())
            {
                w.SetTitle(reason);
                break;
            }
            TLevelWalker* courier = nullptr;
            for (int32_t c = 0; stall->courierId >= 0 && c < owner_.GetCourierCount(); ++c)
                if (TLevelWalker* walker = owner_.GetCourierAt(c); walker != nullptr && walker->id == stall->courierId)
                    courier = walker;
            // The goods the courier carries are goods, not coins: their row
            // says they are on the way; the coins are the button's cost.
            if (courier != nullptr)
            {
                w.SetLine(2, LayoutText(kGoodCourierText));
                w.SetLine(3, Number(courier->GetLoad()), w.MainColour());
            }
            else if (stall->GetGoodsRoom() > 0)
            {
                w.SetLine(2, LayoutText(kStoreText));
                w.SetLine(3, Number(stall->GetGoods()), w.MainColour());
                w.SetLine(4, LayoutText(kGoodNeedText));
                w.SetLine(5, Number(stall->GetGoodsRoom()), w.MainColour());
                const int32_t cost = hudneeds::DeliveryCost(*stall);
                w.SetLine(6, LayoutText(kPriceText));
                w.SetLine(7, Number(cost), owner_.GetEconomic().GetMoney() < cost ? w.ShortColour() : w.MainColour());
            }
            else
            {
                w.SetTitle(LayoutText(kGoodMaxText));
            }
            break;
        }
        default:
            break;
    }
}

void HUD::FillDescriptionInfo(int32_t kind, const SStallDesc* desc, HudInfoWindow& w, int32_t level, int32_t price)
{
    if (desc == nullptr) return;
    const TFloatVector4& main = w.MainColour();
    w.SetLine(1, desc->name);
    switch (kind)
    {
        case kStallAttraction:
            w.SetLine(2, LayoutText(kProfitText));
            w.SetLine(3, Thousands(Profit(*desc, level)), main);
            w.SetLine(4, LayoutText(kPriceText));
            w.SetLine(5, Thousands(price), main);
            if (desc->kind == kStallAttraction && owner_.GetLevelNumber() >= layout_.zlLevel)
            {
                w.SetLine(6, LayoutText(kLuckyText));
                w.SetLine(7, Number(LevelValue(static_cast<const SAttrStallDesc*>(desc)->customerCount, level)), main);
            }
            break;
        case kStallTrade:
            w.SetLine(2, LayoutText(kProfitText));
            w.SetLine(3, Thousands(Profit(*desc, level)), main);
            w.SetLine(4, LayoutText(kPriceText));
            w.SetLine(5, Thousands(price), main);
            w.SetLine(6, LayoutText(kStoreText));
            if (desc->kind == kStallTrade)
                w.SetLine(7, Number(LevelValue(static_cast<const STradeStallDesc*>(desc)->goodStore, level)), main);
            break;
        case kStallBonus:
            if (desc->kind == kStallBonus)
            {
                const auto* bonus = static_cast<const SBonusStallDesc*>(desc);
                w.SetLine(2, TextAt(bonus->bonusName, level));
                w.SetLine(4, TextAt(bonus->bonusValueName, level));
            }
            w.SetLine(6, LayoutText(kPriceText));
            w.SetLine(7, Thousands(price), main);
            break;
        default:
            break;
    }
}

void HUD::FillDraftInfo(int32_t kind, int32_t entry, const SStallDesc& desc, HudInfoWindow& w)
{
    // The button buys the plan: its price is the plan's. What the stall
    // costs to build once the plan is had stands on a row of its own. A
    // plan paid for and on its way costs nothing more: its row says so.
    const int32_t price = desc.draftCost;
    w.SetLine(1, desc.name);
    if (buildPurchase_.item == entry && buildPurchase_.kind == kind)
    {
        w.SetLine(2, LookUpLabel(kDraftPaidLabel));
    }
    else
    {
        w.SetLine(2, LookUpLabel(kDraftPriceLabel));
        w.SetLine(3, Thousands(price), owner_.GetEconomic().GetMoney() < price ? w.ShortColour() : w.MainColour());
    }
    w.SetLine(4, LookUpLabel(kDraftBuildLabel));
    w.SetLine(5, Thousands(hudneeds::BuildMoney(desc, kind)), w.MainColour());
    if (kind == kStallAttraction || kind == kStallTrade)
    {
        w.SetLine(6, LayoutText(kProfitText));
        w.SetLine(7, Thousands(Profit(desc, 0)), w.MainColour());
    }
}

// --- The stall info window ---

void HUD::FillStallInfo(TLevelStall& stall, HudInfoWindow& w)
{
    w.ClearTexts();
    w.stallId = stall.id;
    stall.infoChanged = false;
    const SStallDesc* desc = stall.description;
    if (desc != nullptr) w.SetLine(1, desc->name);
    const bool broken = stall.state == kStateBroken;
    switch (stall.kind)
    {
        case kStallAttraction:
            if (broken)
                w.SetTitle(LayoutText(kBrokenText));
            else
                FillDescriptionInfo(kStallAttraction, desc, w, stall.level, desc != nullptr ? Price(*desc, stall.level) : 0);
            break;
        case kStallTrade:
            if (broken)
            {
                w.SetTitle(LayoutText(kBrokenText));
            }
            else if (stall.GetGoods() == 0)
            {
                w.SetTitle(LayoutText(kNoGoodText));
            }
            else
            {
                FillDescriptionInfo(kStallTrade, desc, w, stall.level, desc != nullptr ? Price(*desc, stall.level) : 0);
                w.SetLine(6, LayoutText(kStoreText));
                w.SetLine(7, Number(stall.GetGoods()), w.MainColour());
            }
            break;
        case kStallBonus:
            if (broken)
            {
                FillBrokenCharmInfo(stall, w);
                break;
            }
            if (desc != nullptr && desc->kind == kStallBonus)
            {
                const auto* bonus = static_cast<const SBonusStallDesc*>(desc);
                w.SetLine(2, TextAt(bonus->bonusName, stall.level));
                w.SetLine(4, TextAt(bonus->bonusValueName, stall.level));
            }
            w.SetLine(6, LayoutText(kPriceText));
            w.SetLine(7, Thousands(desc != nullptr ? LevelValue(desc->lucky, stall.level) : 0), w.MainColour());
            break;
        default:
            break;
    }
}

void HUD::FillBrokenCharmInfo(const TLevelStall& stall, HudInfoWindow& w)
{
    // "Not enough luck" only where it is so; a charm whose need is met (or
    // that needs none) is back the moment its break is over.
    const Economic& economy = owner_.GetEconomic();
    const bool short_ = !CharmLuckMet(stall, economy);
    const TString state = LayoutText(short_ ? kNoLuckyText : kBrokenText);
    if (!CharmNeedsLuck(stall))
    {
        w.SetTitle(state);
        return;
    }
    // The title stands where the rows do: with rows, the state is a row of
    // its own, else it was drawn over them.
    const int32_t need = CharmLuckNeed(stall);
    int32_t line = 2;
    // Other charms need luck too: it works again once the Rides give all,
    // which the rows say in place of the state.
    const bool others = economy.GetNeedTotal() > need;
    if (!others)
    {
        w.SetLine(line, state, short_ ? w.ShortColour() : w.LineColour(1));
        line += 2;
    }
    w.SetLine(line, LookUpLabel(kLuckNeedLabel));
    w.SetLine(line + 1, Thousands(need), w.MainColour());
    line += 2;
    if (others)
    {
        w.SetLine(line, LookUpLabel(kLuckAllLabel));
        w.SetLine(line + 1, Thousands(economy.GetNeedTotal()), w.MainColour());
        line += 2;
    }
    w.SetLine(line, LookUpLabel(kLuckHaveLabel));
    w.SetLine(line + 1, Thousands(economy.GetCoverage()), short_ ? w.ShortColour() : w.MainColour());
}

TLevelStall* HUD::ShownStall()
{
    if (!stallInfo_ || stallInfo_->stallId < 0) return nullptr;
    TLevelStall* stall = owner_.FindStall(stallInfo_->stallId);
    // A stall that is gone (removed, sold, crashed) closes its window.
    if (stall == nullptr || stall->removeMe || stall->IsDestroying())
    {
        stallInfo_->Clear();
        return nullptr;
    }
    return stall;
}

void HUD::ShowStallInfo(int32_t stallId, int32_t x, int32_t y)
{
    if (!stallInfo_) return;
    TLevelStall* stall = owner_.FindStall(stallId);
    if (stall == nullptr)
    {
        stallInfo_->Clear();
        return;
    }
    const bool same = stallInfo_->IsShown() && stallInfo_->stallId == stallId;
    FillStallInfo(*stall, *stallInfo_);
    if (same) return;
    stallInfo_->SetPosition(x, y, TaskPanelBox());
    stallInfo_->StartShowDelay();
}

int32_t HUD::GetShownStallId() const
{
    return stallInfo_ ? stallInfo_->stallId : -1;
}

void HUD::ClearStallInfo()
{
    if (stallInfo_) stallInfo_->Clear();
}

// --- The middle window ---

void HUD::ShowSlotInfo(int32_t slotIndex, int32_t x, int32_t y)
{
    if (!middleInfo_) return;
    HudMiddleInfoWindow& m = *middleInfo_;
    const SSlot* slot = owner_.GetSlot(slotIndex);
    if (slot == nullptr)
    {
        m.Reset();
        return;
    }
    if (slot->free)
        m.Show(0, slotIndex, m.textSlotFree, m.colors[2], m.slotOffset);
    else
        m.Show(0, slotIndex, m.textSlotBreake, m.colors[1], m.slotOffset);
    m.SetPosition(x, y, TaskPanelBox());
    m.StartShowDelay();
}

void HUD::ShowMonsterInfo(int32_t walkerId, int32_t x, int32_t y)
{
    if (!middleInfo_) return;
    HudMiddleInfoWindow& m = *middleInfo_;
    TLevelWalker* walker = owner_.FindMonster(walkerId);
    if (walker == nullptr)
    {
        m.Reset();
        return;
    }
    const auto* monster = dynamic_cast<const Monster*>(walker);
    m.Show(1, walkerId, monster != nullptr ? monster->GetDisplayName() : TString(), m.colors[0],
           monster != nullptr ? monster->GetBubblePlace() : TPoint());
    (void)x, (void)y;
    const TFloatPoint at = walker->GetPosition();
    m.SetPosition(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), TaskPanelBox());
    m.StartShowDelay();
}

bool HUD::IsMiddleInfoShownFor(int32_t kind, int32_t id) const
{
    return middleInfo_ && middleInfo_->IsShownFor(kind, id);
}

void HUD::ResetMiddleInfo()
{
    if (middleInfo_) middleInfo_->Reset();
}

// --- Hover of the little window and the task hint ---

void HUD::UpdateInfoHover(int32_t x, int32_t y)
{
    if (littleInfo_)
    {
        // A point on one of the open tab's buttons is the button's: a
        // read-out's hover area reaching under it brings no second bubble.
        const bool onButton =
            std::any_of(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b && b->HitTest(x, y); });
        if (onButton)
        {
            littleInfo_->Hide();
            littleInfo_->selected = -1;
        }
        else
        {
            littleInfo_->UpdateHover(x, y, clockRunning_);
        }
    }
    if (!taskHint_) return;
    HudTaskHint& hint = *taskHint_;
    for (size_t i = 0; i < taskLines_.size(); ++i)
    {
        const auto& texts = taskLines_[i].texts;
        if (texts.empty() || !texts[0]->rect.Contains(x, y)) continue;
        if (hint.IsShown() && hint.conditionId == static_cast<int32_t>(i)) return;
        const TRect& r = texts[0]->rect;
        hint.SetPosition(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
        ShowTaskCondition(static_cast<int32_t>(i), hint.completePattern);
        return;
    }
    SetTaskSelected(hint.conditionId, false);
    hint.Reset();
}

// --- The frame ---

void HUD::StepInfoWindows()
{
    if (IsLevelWon())
    {
        if (buttonInfo_) buttonInfo_->Clear();
        if (stallInfo_) stallInfo_->Clear();
        if (middleInfo_) middleInfo_->Reset();
        if (littleInfo_) littleInfo_->Hide();
        if (taskHint_)
        {
            SetTaskSelected(taskHint_->conditionId, false);
            taskHint_->Reset();
        }
        return;
    }
    // The button's bubble follows what the button does now.
    FollowButtonInfo();
    if (littleInfo_) littleInfo_->Step();
    if (middleInfo_)
    {
        HudMiddleInfoWindow& m = *middleInfo_;
        m.Step();
        if (m.kind == 0 && m.IsShownFor(0, m.id))
        {
            // A plot built on has nothing to offer: its bubble goes, even
            // when the pointer left it over the HUD and never passed the
            // level again.
            const SSlot* slot = owner_.GetSlot(m.id);
            if (slot == nullptr || !(slot->free || slot->forSale || slot->beingBought)) m.Reset();
        }
        if (m.kind == 1 && m.IsShownFor(1, m.id))
        {
            TLevelWalker* walker = owner_.FindMonster(m.id);
            // A monster killed (its death plays where it stood) or away
            // through its portal is gone for the player, though the level
            // still holds it for a while.
            if (walker == nullptr || walker->IsDying() || walker->IsHidden()) m.Reset();
        }
    }
    if (taskHint_ && taskHint_->Step()) SetTaskSelected(taskHint_->conditionId, true);
    if (buttonInfo_) buttonInfo_->Step();
    if (stallInfo_)
    {
        stallInfo_->Step();
        TLevelStall* stall = ShownStall();
        if (stall != nullptr && stall->infoChanged) FillStallInfo(*stall, *stallInfo_);
    }
}

// --- Which bubble shows, and where ---

HUD::Bubble HUD::ArrangeBubbles()
{
    shownBubble_ = Bubble::kNone;
    // The result card comes over a won level, which is still drawn beneath
    // it: a bubble left up would show through.
    if (IsLevelWon()) return shownBubble_;
    // The helper's panel stands over the tray, with a tutorial step's text
    // or a hint or message: a button's bubble would cover the text, and the
    // panel tells what the player needs now.
    ILevelHelper& helper = GetLevelHelper();
    const bool trayTaken = helper.IsTutorialRunning() || helper.IsPanelShown();
    if (buttonInfo_ && buttonInfo_->shown && !trayTaken)
    {
        shownBubble_ = Bubble::kButton;
    }
    else if (littleInfo_ && littleInfo_->shown)
    {
        shownBubble_ = Bubble::kLittle;
    }
    else if (taskHint_ && taskHint_->shown)
    {
        shownBubble_ = Bubble::kTask;
    }
    else if (middleInfo_ && middleInfo_->shown)
    {
        HudMiddleInfoWindow& m = *middleInfo_;
        shownBubble_ = Bubble::kMiddle;
        // A monster's name goes where the monster is now.
        if (TLevelWalker* walker = m.kind == 1 ? owner_.FindMonster(m.id) : nullptr)
        {
            const TFloatPoint at = walker->GetPosition();
            m.SetPosition(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), TaskPanelBox());
        }
    }
    else if (stallInfo_ && stallInfo_->shown && (stallInfo_->stallId < 0 || ShownStall() != nullptr))
    {
        shownBubble_ = Bubble::kStall;
        // The Tasks panel may have grown or gone since the bubble was armed.
        stallInfo_->SetPosition(stallInfo_->placedFor.x, stallInfo_->placedFor.y, TaskPanelBox());
    }
    return shownBubble_;
}
