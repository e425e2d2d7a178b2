/*
 * Builds lists of resource needs from stall descriptions, stalls and plots, takes a snapshot of
 * what the level holds, and drives a HUD button's cost row from the two. A caller snapshots with
 * Have and builds needs with one of the needs builders. It then lays out the row with Costs or
 * Reprice, and colours it and picks a Helper hint with Check, or tests the needs with Met.
 * MoneyHint folds money charged outside the row into that hint. The other helpers give single
 * values the panels show: delivery and risky prices, the courier under way, the sale states and
 * progress fractions.
 */
#include "game/hud/HudNeeds.h"

#include <algorithm>
#include <limits>

#include "core/Saturate.h"
#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "game/level/GameObject.h"

namespace hudneeds
{

SHave Have(TGameLogic& level)
{
    Economic& e = level.GetEconomic();
    SHave have;
    have.amounts[kMoney] = e.GetMoney();
    have.amounts[kMana] = e.GetMana();
    have.amounts[kWorkers] = e.GetFreeWorkers();
    // Widened to 64 bits before subtracting so it cannot overflow; when more is used than covered
    // it goes below zero and fails any positive lucky need.
    have.amounts[kLucky] = int64_t{e.GetCoverage()} - e.GetCoverageUsed();
    have.amounts[kGoods] = level.GetGoodsSold();
    return have;
}

const char* Icon(TResource what)
{
    switch (what)
    {
        case kMana: return "hud:images/game_logic/hud/ico/ico_mana";
        case kWorkers: return "hud:images/game_logic/hud/ico/ico_worker";
        case kLucky: return "hud:images/game_logic/hud/ico/ico_lucky";
        case kGoods: return "hud:images/game_logic/hud/ico/ico_good";
        case kMoney: break;
    }
    return "hud:images/game_logic/hud/ico/ico_money";
}

std::vector<HudButton::TCost> Costs(const std::vector<SNeed>& needs)
{
    std::vector<HudButton::TCost> costs;
    for (const SNeed& need : needs) costs.emplace_back(Icon(need.what), FormatDataText("%d", {need.amount}));
    return costs;
}

int32_t Check(HudButton& button, const std::vector<SNeed>& needs, const SHave& have, bool lastWins)
{
    int32_t hint = -1;
    for (size_t i = 0; i < needs.size(); ++i)
    {
        const bool met = have.Of(needs[i].what) >= needs[i].amount;
        button.SetCostColour(static_cast<int32_t>(i), met);
        // With lastWins false the first unmet need keeps the hint; with it true each unmet need
        // overwrites it. Mana 5 and workers 2 against 3 mana and 0 workers give kMana (1) one way
        // and kWorkers (2) the other.
        if (!met && (hint < 0 || lastWins)) hint = needs[i].what;
    }
    return hint;
}

void Reprice(HudButton& button, const std::vector<SNeed>& needs)
{
    // A count mismatch rebuilds the whole row with its icons; when the counts agree only amounts
    // that differ are written and the icons stay.
    if (button.GetCostCount() != static_cast<int32_t>(needs.size()))
    {
        button.SetCosts(Costs(needs));
        return;
    }
    for (size_t i = 0; i < needs.size(); ++i)
        if (button.GetCostAmount(static_cast<int32_t>(i)) != needs[i].amount)
            button.SetCostAmount(static_cast<int32_t>(i), needs[i].amount);
}

bool Met(const std::vector<SNeed>& needs, const SHave& have)
{
    return std::all_of(needs.begin(), needs.end(),
                       [&](const SNeed& need) { return have.Of(need.what) >= need.amount; });
}

int32_t MoneyHint(int32_t hint, int32_t money, const SHave& have)
{
    // A hint from the row's own needs wins over the money check.
    if (hint >= 0) return hint;
    return have.Of(kMoney) < money ? kMoney : -1;
}

int32_t BuildMoney(const SStallDesc& desc, int32_t kind)
{
    // Asks for the charge of entering the building state for that kind, with zeros for the other
    // arguments, and keeps only its money.
    return TGameLogic::EntryCharge(desc, kind, 0, kStateBuilding, 0, 0).money;
}

int32_t WorkMoney(TGameLogic& level, const TLevelStall& stall, int32_t state)
{
    return level.EntryCharge(stall, state).money;
}

std::vector<SNeed> BuildNeeds(const SStallDesc& desc, int32_t kind)
{
    std::vector<SNeed> needs;
    // Bonus stalls pay in lucky and goods at level 0, each only when the description lists it;
    // other kinds pay mana. Workers always come last.
    if (kind == kStallBonus)
    {
        if (!desc.lucky.empty()) needs.push_back({kLucky, desc.lucky[0]});
        if (!desc.good.empty()) needs.push_back({kGoods, desc.good[0]});
    }
    else
    {
        needs.push_back({kMana, LevelValue(desc.mana.build, 0)});
    }
    needs.push_back({kWorkers, LevelValue(desc.workers.build, 0)});
    return needs;
}

std::vector<SNeed> RepairNeeds(const SStallDesc& desc, int32_t level)
{
    return {{kMana, LevelValue(desc.mana.repair, level)}, {kWorkers, LevelValue(desc.workers.repair, level)}};
}

std::vector<SNeed> UpgradeNeeds(const SStallDesc& desc, int32_t kind, int32_t level, int32_t discount)
{
    const int32_t next = level + 1;
    std::vector<SNeed> needs;
    if (kind == kStallBonus)
    {
        if (!desc.lucky.empty())
        {
            // The lucky need is the coverage the step adds, not the next level's full value: lucky
            // {2, 5, 9} at level 1 gives 9 - 5 = 4, and a 25 percent discount makes it 3.
            const int64_t step = int64_t{LevelValue(desc.lucky, next)} - LevelValue(desc.lucky, level);
            needs.push_back({kLucky, HUD::Discounted(ClampToInt32(step), discount)});
        }
        if (!desc.good.empty()) needs.push_back({kGoods, LevelValue(desc.good, next)});
    }
    else
    {
        needs.push_back({kMana, HUD::Discounted(LevelValue(desc.mana.build, next), discount)});
    }
    needs.push_back({kWorkers, LevelValue(desc.workers.build, next)});
    return needs;
}

std::vector<SNeed> CrashNeeds(const SStallDesc& desc, int32_t level)
{
    return {{kWorkers, LevelValue(desc.workers.sell, level)}};
}

std::vector<SNeed> LandNeeds(const SSlot& slot)
{
    return {{kMana, slot.manaCost}, {kWorkers, slot.workerCost}};
}

int32_t DeliveryCost(const TLevelStall& stall)
{
    const SStallDesc* desc = stall.description;
    if (desc == nullptr || desc->kind != kStallTrade) return 0;
    const int32_t price = LevelValue(static_cast<const STradeStallDesc*>(desc)->goodCost, stall.level);
    // A negative goods room counts as 0, and the product is clamped to 32 bits and floored at 0; a
    // room of 12 at price 30 costs 360.
    return std::max(0, ClampToInt32(int64_t{std::max(0, stall.GetGoodsRoom())} * price));
}

int32_t RiskyCost(int32_t cost)
{
    int32_t most = 0;
    // Tries every draw and keeps the highest price; starting at 0 keeps the result from going
    // negative.
    for (int32_t draw = 0; draw < GameObject::kPriceDraws; ++draw)
        most = std::max(most, GameObject::PriceFromDraw(cost, draw));
    return most;
}

const TLevelWalker* CourierUnderWay(TGameLogic& level, const TLevelStall& stall)
{
    // A negative courier id means none is assigned; otherwise the couriers are searched by id,
    // skipping null entries.
    if (stall.courierId < 0) return nullptr;
    for (int32_t i = 0; i < level.GetCourierCount(); ++i)
    {
        const TLevelWalker* courier = level.GetCourierAt(i);
        if (courier != nullptr && courier->id == stall.courierId) return courier;
    }
    return nullptr;
}

bool BuyerWaiting(const TLevelStall& stall)
{
    return stall.state == kStateIdle && stall.offer > 0;
}

bool WaitsForBuyer(const TLevelStall& stall)
{
    return stall.state == kStateFindBuyer;
}

float Fraction(int64_t elapsed, int64_t duration)
{
    if (duration <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(duration));
}

float Running(float fraction)
{
    // The smallest positive normal float; 0, negative fractions and NaN all fail the comparison
    // and come back as it.
    const float least = std::numeric_limits<float>::min();
    return fraction > least ? fraction : least;
}

}  // namespace hudneeds
