// The callbacks of the HUD's build lists and panels. Each acts on the level
// only while its button would be usable: with no stall or slot selected, or
// when the level cannot pay, it does nothing; after acting it refreshes the
// open tab, so a second release in the same frame finds the button disabled.
#include "game/app/Log.h"
#include "game/hud/Hud.h"
#include "game/hud/HudNeeds.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"

void HUD::OnBuildListButton(int32_t kind, int32_t entry)
{
    if (kind < 0 || kind > 2) return;
    const auto& list = owner_.GetDescriptions(kind);
    if (entry < 0 || static_cast<size_t>(entry) >= list.size() || !list[static_cast<size_t>(entry)]) return;
    const SStallDesc& desc = *list[static_cast<size_t>(entry)];
    const hudneeds::SHave have = hudneeds::Have(owner_);
    if (desc.draft)
    {
        // One draft purchase at a time: a second would replace the first
        // and lose what it cost.
        if (!desc.draftAccess || buildPurchase_.item >= 0) return;
        if (!hudneeds::Met({{hudneeds::kMoney, desc.draftCost}}, have)) return;
        Pay(kPurchaseDraft, entry, kind);
        owner_.GetEconomic().SubMoney(desc.draftCost);
        RefreshTabButtons();
        return;
    }
    if (!hudneeds::Met(hudneeds::BuildNeeds(desc, kind), have) ||
        hudneeds::MoneyHint(-1, hudneeds::BuildMoney(desc, kind), have) >= 0)
        return;
    // The new stall follows the mouse until it is dropped on a plot.
    draggedEntry_ = entry;
    const TPoint mouse = owner_.GetLastMouse();
    owner_.StartStallDrag(true, kind, desc.id, mouse.x, mouse.y);
}

void HUD::OnServiceButton(int32_t disabled, int32_t service)
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr)
    {
        if (TLog* log = TLog::GetIfMade()) log->Write("ServiceButtonClick()");
        return;
    }
    if (disabled != 0) return;
    // A repair, an upgrade or a crash is paid as it starts: only with what
    // the level has then.
    const int32_t paidState = service == 0   ? kStateRepairing
                              : service == 1 ? kStateUpgrading
                              : service == 2 ? kStateCrashing
                                             : -1;
    if (paidState >= 0 && owner_.ShortOf(owner_.EntryCharge(*stall, paidState)) >= 0) return;
    switch (service)
    {
        case 0:
            stall->Repair(true);
            break;
        case 1:
            stall->Upgrade(true);
            RefreshButtonInfo();
            break;
        case 2:
            stall->UpdateRefund();
            stall->Crash(true);
            break;
        case 3:
            stall->FindBuyer(true);
            // Looking for a buyer: the sale panel.
            SelectTab(kTabServices, true);
            return;
        case 4:
        {
            if (stall->kind != kStallTrade || hudneeds::CourierUnderWay(owner_, *stall) != nullptr) return;
            const int32_t room = stall->GetGoodsRoom();
            const int32_t cost = hudneeds::DeliveryCost(*stall);
            if (room <= 0 || !hudneeds::Met({{hudneeds::kMoney, cost}}, hudneeds::Have(owner_))) return;
            // The courier sets its own type; it walks in from off the map.
            owner_.SpawnCourier(0, stall->id, room, -100, -100);
            owner_.GetEconomic().SubMoney(cost);
            RefreshButtonInfo();
            break;
        }
        default:
            return;
    }
    if (openTab_ == kTabServices) RefreshTabButtons();
}

void HUD::OnStallPanelButton(int32_t action)
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr) return;
    switch (action)
    {
        case 0:
        case 1:
            // Accept or reject only the offer of a buyer who waits.
            if (!hudneeds::BuyerWaiting(*stall)) return;
            if (action == 0)
                stall->Sell(true);
            else
                stall->FindBuyer(true);
            if (openTab_ == kTabStallPanel) RefreshTabButtons();
            return;
        case 2:
            stall->Work(true);
            SelectTab(kTabServices, false);
            return;
        default:
            return;
    }
}

void HUD::OnLandButton()
{
    const int32_t index = owner_.GetSelectedSlot();
    const SSlot* slot = owner_.GetSlot(index);
    // A plot is paid once, and only with what it costs.
    if (slot == nullptr || !slot->forSale || slot->beingBought) return;
    if (!hudneeds::Met(hudneeds::LandNeeds(*slot), hudneeds::Have(owner_))) return;
    owner_.BuySlot(index, false);
    if (openTab_ == kTabLand) RefreshTabButtons();
}

void HUD::OnBuyPanelButton(int32_t choice)
{
    TLevelStall* stall = owner_.FindStall(owner_.GetSelectedStallId());
    if (stall == nullptr || (choice != 0 && choice != 1)) return;
    // A locked stall on offer, bought once.
    if (stall->active || !stall->offerOn || stall->state != kStateWorking) return;
    const int32_t cost = stall->GetCost(3, 0, -1);
    const int32_t most = choice == 0 ? cost : hudneeds::RiskyCost(cost);
    if (!hudneeds::Met({{hudneeds::kMoney, most}}, hudneeds::Have(owner_))) return;
    stall->UpdatePrice(choice == 1);
    buyChoice_ = choice;
    if (choice == 1 && buttons_.size() > 1) buttons_[1]->SetCosts(hudneeds::Costs({{hudneeds::kMoney, stall->price}}));
    stall->Purchase(true);
    if (openTab_ == kTabBuyPanel) RefreshTabButtons();
}
