// TGameLogic: the stall action dispatcher. Every state a stall leaves or
// enters has a row of bookings per stall kind; the rows are data, one table
// per kind, and one interpreter applies them.
#include <algorithm>

#include "game/level/GameLogic.h"

namespace
{

// The bookings a table step can make. ApplyActionRow turns each op into one economy or stall call.
// kAddTarget and kSubTarget read the income list at level + arg, and kStat counts the task counter
// whose index is arg.
enum class TOp : uint8_t
{
    kAddIncome,
    kRemoveIncome,
    kAddTarget,  // at level + arg
    kSubTarget,  // at level + arg
    kWorkersBack,
    kSubMoney,
    kSubMana,
    kSubManaDiscounted,
    kSubWorkers,
    kSubPrice,
    kAddOffer,
    kAddRefundMana,
    kStat,  // counter arg
    kAddCoverageSource,
    kRemoveCoverageSource,
    kRecomputeCoverage,
    kAddBonus,
    kRemoveBonus,
    kGoodsSoldSubPrice,  // the bonus description's goods price
    kGoodsSoldAddRefund,
    kNeedFirst,
    kNeedUpgrade,
    kNeedRemove,
    kNeedRestore,
};

// Which per-level list a cost step reads.
enum class TList : uint8_t
{
    // kNone is for steps that read no cost list; ListOf answers it with a static empty list.
    kNone,
    kBuild,
    kRepair,
    kCrash,
};

// Which level a cost step reads it at.
enum class TAt : uint8_t
{
    // kLevel reads the stall's current level, kZero the first entry (the build price), kNext the
    // entry at level + 1 (the upgrade price).
    kLevel,
    kZero,
    kNext,
};

// The condition a step must meet to run. ApplyActionRow checks it per step, using the states left
// and entered, the pay flag and the stall's goods.
enum class TWhen : uint8_t
{
    kAlways,
    // Runs only when DoStallAction was called with pay set.
    kPay,
    // Finished 8, or the stall had a buyer waiting when it reported.
    kFromSale,
    // Also runs when the state left was Broken (4).
    kFromSaleOrBroken,
    kFinishedNot4,
    kFinishedNot4WithGoods,
    // A trade stall with goods (one out of goods earns nothing until its
    // goods come, which book its income then).
    kWithGoods,
    // kFinished1 requires the state left to be Working. kEnteredNot1 requires the state entered to
    // be anything but Working.
    kFinished1,
    kEnteredNot1,
};

// By default a step runs always, reads no list, uses the current level and has arg 0.
struct SStep
{
    TOp op;
    TWhen when = TWhen::kAlways;
    TList list = TList::kNone;
    TAt at = TAt::kLevel;
    int32_t arg = 0;
};

// The finished steps run when a stall leaves this state and the entered steps when it enters it. A
// state with no row books nothing.
struct SRow
{
    int32_t state;
    std::vector<SStep> finished;
    std::vector<SStep> entered;
};

using TTable = std::vector<SRow>;

constexpr TWhen kPay = TWhen::kPay;

// Builds a step that reads a per-level cost list at the chosen level; its arg stays 0.
SStep Cost(TOp op, TList list, TAt at, TWhen when = TWhen::kAlways)
{
    return {op, when, list, at, 0};
}

// Builds a step whose arg is the task counter index, for example kCountBuilt.
SStep Stat(int32_t counter, TWhen when = TWhen::kAlways)
{
    return {TOp::kStat, when, TList::kNone, TAt::kLevel, counter};
}

// Builds a step with no cost list at the current level; arg carries a level offset or a price
// selector.
SStep Do(TOp op, TWhen when = TWhen::kAlways, int32_t arg = 0)
{
    return {op, when, TList::kNone, TAt::kLevel, arg};
}

// Entering an upgrade: the next level's costs, the mana under the discount.
std::vector<SStep> UpgradeCosts()
{
    return {Cost(TOp::kSubMoney, TList::kBuild, TAt::kNext, kPay),
            Cost(TOp::kSubManaDiscounted, TList::kBuild, TAt::kNext, kPay),
            Cost(TOp::kSubWorkers, TList::kBuild, TAt::kNext, kPay)};
}

// a is taken by value so a temporary such as UpgradeCosts() can be extended and returned. b's
// steps follow a's in order.
std::vector<SStep> Join(std::vector<SStep> a, const std::vector<SStep>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built once, on the first call, as a function-local static. For state 10, leaving takes the
// target and income out at the level held then, and entering books them at the level held then. A
// level change reported between the two (10 -> -100 -> 10) therefore moves both.
const TTable& TradeTable()
{
    static const TTable table = {
        {1, {}, {Do(TOp::kAddIncome, TWhen::kFromSale)}},
        {2,
         {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountBuilt, kPay), Do(TOp::kAddIncome)},
         {Cost(TOp::kSubMoney, TList::kBuild, TAt::kZero, kPay), Cost(TOp::kSubMana, TList::kBuild, TAt::kZero, kPay),
          Cost(TOp::kSubWorkers, TList::kBuild, TAt::kZero, kPay), Do(TOp::kAddTarget, TWhen::kAlways, 0)}},
        {3,
         {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountUpgraded, kPay),
          Do(TOp::kAddIncome)},
         Join(UpgradeCosts(), {Do(TOp::kRemoveIncome), Do(TOp::kSubTarget, TWhen::kAlways, 0),
                               Do(TOp::kAddTarget, TWhen::kAlways, 1)})},
        {4, {}, {Do(TOp::kRemoveIncome), Stat(kCountBroken)}},
        {5,
         {Cost(TOp::kWorkersBack, TList::kRepair, TAt::kLevel), Stat(kCountRepaired),
          Do(TOp::kAddIncome, TWhen::kWithGoods)},
         {Cost(TOp::kSubMoney, TList::kRepair, TAt::kLevel), Cost(TOp::kSubMana, TList::kRepair, TAt::kLevel),
          Cost(TOp::kSubWorkers, TList::kRepair, TAt::kLevel)}},
        {6,
         {Do(TOp::kAddRefundMana), Cost(TOp::kWorkersBack, TList::kCrash, TAt::kLevel), Stat(kCountCrashed)},
         {Do(TOp::kRemoveIncome, TWhen::kFinishedNot4WithGoods), Do(TOp::kSubTarget, TWhen::kAlways, 0),
          Cost(TOp::kSubWorkers, TList::kCrash, TAt::kLevel)}},
        {7, {Do(TOp::kAddIncome), Stat(kCountPurchased)}, {Do(TOp::kSubPrice), Do(TOp::kAddTarget, TWhen::kAlways, 0)}},
        {8, {}, {Do(TOp::kRemoveIncome, TWhen::kFinished1)}},
        {9, {Do(TOp::kAddOffer), Stat(kCountSold)}, {Do(TOp::kSubTarget, TWhen::kAlways, 0)}},
        {10, {Do(TOp::kSubTarget, TWhen::kAlways, 0), Do(TOp::kRemoveIncome)},
         {Do(TOp::kAddTarget, TWhen::kAlways, 0), Do(TOp::kAddIncome)}},
    };
    return table;
}

// Same shape as the trade table, but every income booking is paired with a coverage source
// booking. Leaving 9 pays the offer and counts the sale only when the stall is not going back to
// Working.
const TTable& AttractionTable()
{
    static const TTable table = {
        {1, {}, {Do(TOp::kAddCoverageSource, TWhen::kFromSale), Do(TOp::kAddIncome, TWhen::kFromSale)}},
        {2,
         {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountBuilt, kPay),
          Do(TOp::kAddCoverageSource), Do(TOp::kAddIncome)},
         {Cost(TOp::kSubMoney, TList::kBuild, TAt::kZero, kPay), Cost(TOp::kSubMana, TList::kBuild, TAt::kZero, kPay),
          Cost(TOp::kSubWorkers, TList::kBuild, TAt::kZero, kPay), Do(TOp::kAddTarget, TWhen::kAlways, 0)}},
        {3,
         {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountUpgraded, kPay),
          Do(TOp::kRecomputeCoverage), Do(TOp::kAddIncome)},
         Join(UpgradeCosts(), {Do(TOp::kRemoveIncome), Do(TOp::kSubTarget, TWhen::kAlways, 0),
                               Do(TOp::kAddTarget, TWhen::kAlways, 1)})},
        {4, {}, {Do(TOp::kRemoveCoverageSource), Do(TOp::kRemoveIncome), Stat(kCountBroken)}},
        {5,
         {Cost(TOp::kWorkersBack, TList::kRepair, TAt::kLevel), Stat(kCountRepaired), Do(TOp::kAddCoverageSource),
          Do(TOp::kAddIncome)},
         {Cost(TOp::kSubMoney, TList::kRepair, TAt::kLevel), Cost(TOp::kSubMana, TList::kRepair, TAt::kLevel),
          Cost(TOp::kSubWorkers, TList::kRepair, TAt::kLevel)}},
        {6,
         {Do(TOp::kAddRefundMana), Cost(TOp::kWorkersBack, TList::kCrash, TAt::kLevel), Stat(kCountCrashed)},
         {Do(TOp::kRemoveCoverageSource, TWhen::kFinishedNot4), Do(TOp::kRemoveIncome, TWhen::kFinishedNot4),
          Do(TOp::kSubTarget, TWhen::kFinishedNot4, 0), Cost(TOp::kSubWorkers, TList::kCrash, TAt::kLevel)}},
        {7, {Do(TOp::kAddCoverageSource), Do(TOp::kAddIncome), Stat(kCountPurchased)},
         {Do(TOp::kSubPrice), Do(TOp::kAddTarget, TWhen::kAlways, 0)}},
        {8, {}, {Do(TOp::kRemoveIncome, TWhen::kFinished1), Do(TOp::kRemoveCoverageSource, TWhen::kFinished1)}},
        {9, {Do(TOp::kAddOffer, TWhen::kEnteredNot1), Stat(kCountSold, TWhen::kEnteredNot1)},
         {Do(TOp::kSubTarget, TWhen::kAlways, 0)}},
        {10,
         {Do(TOp::kSubTarget, TWhen::kAlways, 0), Do(TOp::kRemoveIncome), Do(TOp::kRemoveCoverageSource)},
         {Do(TOp::kAddTarget, TWhen::kAlways, 0), Do(TOp::kAddIncome), Do(TOp::kAddCoverageSource)}},
    };
    return table;
}

// Bonus stalls book their bonus instead of income and pay their build and upgrade prices in goods
// sold. For example, entering 2 charges the goods price at index 0, and entering 3 charges it at
// level + 1. Entering 1 adds the bonus only after a sale or after being Broken.
const TTable& BonusTable()
{
    static const TTable table = {
        {1, {}, {Do(TOp::kAddBonus, TWhen::kFromSaleOrBroken)}},
        {2, {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountBuilt, kPay), Do(TOp::kAddBonus)},
         {Do(TOp::kGoodsSoldSubPrice, kPay, 0), Cost(TOp::kSubWorkers, TList::kBuild, TAt::kZero, kPay),
          Do(TOp::kNeedFirst)}},
        {3,
         {Cost(TOp::kWorkersBack, TList::kBuild, TAt::kLevel, kPay), Stat(kCountUpgraded, kPay), Do(TOp::kAddBonus)},
         // A charm the level provides upgraded needs the luck of its level
         // as one upgraded in play does: the need is no price.
         {Do(TOp::kNeedUpgrade), Do(TOp::kGoodsSoldSubPrice, kPay, 1),
          Cost(TOp::kSubWorkers, TList::kBuild, TAt::kNext, kPay), Do(TOp::kRemoveBonus)}},
        {4, {}, {Do(TOp::kRemoveBonus), Stat(kCountBroken)}},
        {5, {Cost(TOp::kWorkersBack, TList::kRepair, TAt::kLevel), Stat(kCountRepaired), Do(TOp::kAddBonus)},
         {Cost(TOp::kSubMana, TList::kRepair, TAt::kLevel), Cost(TOp::kSubWorkers, TList::kRepair, TAt::kLevel)}},
        {6,
         {Do(TOp::kNeedRemove), Do(TOp::kGoodsSoldAddRefund), Cost(TOp::kWorkersBack, TList::kCrash, TAt::kLevel),
          Stat(kCountCrashed)},
         {Do(TOp::kRemoveBonus, TWhen::kFinishedNot4), Cost(TOp::kSubWorkers, TList::kCrash, TAt::kLevel)}},
        {7, {Do(TOp::kAddBonus), Stat(kCountPurchased), Do(TOp::kNeedRestore)}, {Do(TOp::kSubPrice)}},
        {8, {}, {Do(TOp::kRemoveBonus, TWhen::kFinished1)}},
        {9, {Do(TOp::kAddOffer), Stat(kCountSold), Do(TOp::kNeedRemove)}, {}},
        {10, {Do(TOp::kRemoveBonus)}, {Do(TOp::kAddBonus)}},
    };
    return table;
}

// Any kind other than trade or bonus, including an out-of-range value, is read from the attraction
// table.
const TTable& TableOf(int32_t kind)
{
    if (kind == kStallTrade) return TradeTable();
    if (kind == kStallBonus) return BonusTable();
    return AttractionTable();
}

// kSubMoney reads the money lists, the mana ops read the mana lists, and every other op,
// kWorkersBack included, reads the worker lists. kCrash maps to the sell lists and kNone to the
// static empty list.
const std::vector<int32_t>& ListOf(const SStallDesc& desc, TOp op, TList list)
{
    static const std::vector<int32_t> none;
    const bool money = op == TOp::kSubMoney;
    const bool mana = op == TOp::kSubMana || op == TOp::kSubManaDiscounted;
    const SStallDesc::SAmounts& amounts = mana ? desc.mana : desc.workers;
    switch (list)
    {
    case TList::kBuild: return money ? desc.money.build : amounts.build;
    case TList::kRepair: return money ? desc.money.repair : amounts.repair;
    case TList::kCrash: return money ? desc.money.sell : amounts.sell;
    case TList::kNone: break;
    }
    return none;
}

// An income list of the stall's kind: trade and attraction profits.
const std::vector<int32_t>& IncomeList(const SStallDesc& desc)
{
    static const std::vector<int32_t> none;
    // The description's kind decides which derived record it is read as. A bonus description has
    // no profit list and gets the empty one.
    if (desc.kind == kStallTrade) return static_cast<const STradeStallDesc&>(desc).profit;
    if (desc.kind == kStallAttraction) return static_cast<const SAttrStallDesc&>(desc).profit;
    return none;
}

// A step that takes money, mana, workers or goods sold.
bool Charges(TOp op)
{
    // These six ops are the ones EntryCharge sums and ShortOf checks. kWorkersBack, kAddOffer and
    // kAddRefundMana give to the player rather than take.
    return op == TOp::kSubMoney || op == TOp::kSubMana || op == TOp::kSubManaDiscounted || op == TOp::kSubWorkers ||
           op == TOp::kSubPrice || op == TOp::kGoodsSoldSubPrice;
}

// What a charging step takes from a stall of the description at the level.
int32_t ChargeOf(const SStep& step, const SStallDesc& desc, int32_t level, int32_t discount, int32_t price)
{
    // For example, a stall at level 2 reads index 3 for a kNext step and index 0 for a kZero step.
    const int32_t at = step.at == TAt::kZero ? 0 : step.at == TAt::kNext ? level + 1 : level;
    const int32_t cost = LevelValue(ListOf(desc, step.op, step.list), at);
    switch (step.op)
    {
    case TOp::kSubManaDiscounted:
        // In double, truncated as a whole: 150 at 25% costs 112.
        return static_cast<int32_t>(cost - static_cast<double>(cost) * discount / 100.0);
    // A purchase costs the stall's current price rather than a list entry.
    case TOp::kSubPrice: return price;
    case TOp::kGoodsSoldSubPrice:
        // arg 0 reads the first goods price and any other arg reads level + 1. A description with
        // no goods list charges 0.
        return desc.good.empty() ? 0 : LevelValue(desc.good, step.arg == 0 ? 0 : level + 1);
    default: return cost;
    }
}

}  // namespace

// Sums what entering a state would take, split into money, mana, workers and goods sold, without
// booking anything. Every kPay step is counted as if pay were set. SaturatedSum keeps each total
// from overflowing.
TGameLogic::SCharge TGameLogic::EntryCharge(const SStallDesc& desc, int32_t kind, int32_t level, int32_t entered,
                                            int32_t discount, int32_t price)
{
    SCharge charge;
    const TTable& table = TableOf(kind);
    const auto row = std::find_if(table.begin(), table.end(), [entered](const SRow& r) { return r.state == entered; });
    // States without a row, such as 0 and the pseudo-states, cost nothing.
    if (row == table.end()) return charge;
    for (const SStep& step : row->entered)
    {
        // Paid on entry whatever was left: the other conditions guard no
        // charge.
        if (!Charges(step.op) || (step.when != TWhen::kAlways && step.when != TWhen::kPay)) continue;
        const int32_t amount = ChargeOf(step, desc, level, discount, price);
        // Price and money both come out of money, and the goods price out of goods sold. What is
        // left (the two mana ops) goes to mana.
        int32_t& into = step.op == TOp::kSubMoney || step.op == TOp::kSubPrice ? charge.money
                        : step.op == TOp::kSubWorkers                          ? charge.workers
                        : step.op == TOp::kGoodsSoldSubPrice                   ? charge.goods
                                                                               : charge.mana;
        into = SaturatedSum(into, amount);
    }
    return charge;
}

TGameLogic::SCharge TGameLogic::EntryCharge(const TLevelStall& stall, int32_t entered)
{
    // A stall without a description costs nothing.
    if (stall.description == nullptr) return {};
    return EntryCharge(*stall.description, stall.kind, stall.level, entered, Discount(stall), stall.price);
}

// Returns the first resource found short, in fixed order: 0 money, 1 mana, 2 workers, 4 goods
// sold; -1 when all suffice. With money 100 against a charge of 150, it answers 0 even if mana is
// short too.
int32_t TGameLogic::ShortOf(const SCharge& charge)
{
    const Economic& eco = *level_.economic;
    if (eco.GetMoney() < charge.money) return 0;
    if (eco.GetMana() < charge.mana) return 1;
    if (eco.GetFreeWorkers() < charge.workers) return 2;
    if (level_.goodsSold < charge.goods) return 4;
    return -1;
}

// The discount is the summed bonus of type-4 bonus stalls covering the stall's position.
int32_t TGameLogic::Discount(const TLevelStall& stall)
{
    // Discounts beyond 100 would pay out; below 0 they would charge more.
    return std::clamp(SumStallsByType(4, stall.x, stall.y), 0, 100);
}

// Only active, working bonus stalls with a bonus description of the given type count. The 64-bit
// sum is clamped back into int32 range.
int32_t TGameLogic::SumStallsByType(int32_t bonusType, int32_t x, int32_t y)
{
    int64_t sum = 0;
    for (auto& stall : level_.stalls)
    {
        if (stall->kind != kStallBonus || !stall->active || stall->state != kStateWorking) continue;
        if (stall->description == nullptr || stall->description->kind != kStallBonus) continue;
        const auto& desc = static_cast<const SBonusStallDesc&>(*stall->description);
        if (desc.bonusType != bonusType) continue;
        // A query at (0, 0) skips the area test and sums every matching stall.
        if ((x != 0 || y != 0) && !stall->IsInArea(x, y)) continue;
        sum += LevelValue(desc.bonus, stall->level);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void TGameLogic::CountTask(const TLevelStall& stall, int32_t counter)
{
    // Stalls of an unknown kind or with an unresolved description id count nothing.
    if (stall.kind < 0 || stall.kind > 2 || stall.descriptionId < 0) return;
    std::vector<SStallCounters>& list = level_.counters[stall.kind];
    // Grows the kind's list with zeroed counters. A first count for description 5 in an empty list
    // makes 6 entries.
    if (static_cast<size_t>(stall.descriptionId) >= list.size())
        list.resize(static_cast<size_t>(stall.descriptionId) + 1, SStallCounters{});
    ++list[static_cast<size_t>(stall.descriptionId)][static_cast<size_t>(counter)];
}

// Runs the leaving row of the finished state, then the entering row of the entered state. For
// example, 2 -> 1 first returns the build workers, counts the build and adds income; it then adds
// income again only if the stall came from a sale.
void TGameLogic::DoStallAction(int32_t stallId, int32_t finished, int32_t entered, bool pay)
{
    TLevelStall* stall = FindStall(stallId);
    // A locked stall without an open offer books nothing.
    if (stall == nullptr || (!stall->active && !stall->offerOn)) return;
    // Both calls get the finished and entered states, because the conditions of either row may
    // look at both.
    ApplyActionRow(*stall, stall->kind, finished, true, finished, entered, pay);
    ApplyActionRow(*stall, stall->kind, entered, false, finished, entered, pay);
    // The slot becomes covered once a build finishes and uncovered when a crash begins. A stall
    // index with no slot leaves the slots untouched.
    if (SSlot* slot = GetSlot(stall->slotIndex))
    {
        if (finished == kStateBuilding) slot->covered = true;
        if (entered == kStateCrashing) slot->covered = false;
    }
}

void TGameLogic::ApplyActionRow(TLevelStall& stall, int32_t kind, int32_t state, bool finishedSide, int32_t finished,
                                int32_t entered, bool pay)
{
    const TTable& table = TableOf(kind);
    const auto row = std::find_if(table.begin(), table.end(), [state](const SRow& r) { return r.state == state; });
    // The pseudo-states (-100, -1) and 0 have no row.
    if (row == table.end() || stall.description == nullptr) return;
    const SStallDesc& desc = *stall.description;
    Economic& eco = *level_.economic;
    const int32_t level = stall.level;
    const int32_t id = stall.id;
    // A stall counts as coming from a sale when it left FindBuyer or still has a buyer waiting.
    const bool fromSale = finished == kStateFindBuyer || stall.buyerWaiting;

    for (const SStep& step : finishedSide ? row->finished : row->entered)
    {
        bool run = true;
        switch (step.when)
        {
        case TWhen::kAlways: break;
        case TWhen::kPay: run = pay; break;
        case TWhen::kFromSale: run = fromSale; break;
        case TWhen::kFromSaleOrBroken: run = fromSale || finished == kStateBroken; break;
        case TWhen::kFinishedNot4: run = finished != kStateBroken; break;
        case TWhen::kFinishedNot4WithGoods: run = finished != kStateBroken && stall.GetGoods() > 0; break;
        case TWhen::kWithGoods: run = stall.GetGoods() > 0; break;
        case TWhen::kFinished1: run = finished == kStateWorking; break;
        case TWhen::kEnteredNot1: run = entered != kStateWorking; break;
        }
        if (!run) continue;
        // The cost is worked out for every step but read only by kWorkersBack, which returns the
        // listed workers at the step's level.
        const int32_t at = step.at == TAt::kZero ? 0 : step.at == TAt::kNext ? level + 1 : level;
        const int32_t cost = LevelValue(ListOf(desc, step.op, step.list), at);
        // Only charging steps get a charge, and only the discounted mana step asks for the
        // position's discount.
        const int32_t charge =
            Charges(step.op)
                ? ChargeOf(step, desc, level, step.op == TOp::kSubManaDiscounted ? Discount(stall) : 0, stall.price)
                : 0;
        // For non-bonus descriptions this stays null, so the bonus ops book nothing for them.
        const auto* bonus = desc.kind == kStallBonus ? static_cast<const SBonusStallDesc*>(&desc) : nullptr;
        switch (step.op)
        {
        case TOp::kAddIncome: eco.AddIncomeSource(LevelValue(IncomeList(desc), level), id); break;
        case TOp::kRemoveIncome: eco.RemoveIncomeSource(LevelValue(IncomeList(desc), level), id); break;
        // kAddTarget with arg 1 at level 2 books the income listed at index 3.
        case TOp::kAddTarget: eco.AddIncomeTarget(LevelValue(IncomeList(desc), level + step.arg)); break;
        case TOp::kSubTarget: eco.SubIncomeTarget(LevelValue(IncomeList(desc), level + step.arg)); break;
        case TOp::kWorkersBack: eco.AddWorkers(cost, false); break;
        case TOp::kSubMoney:
        case TOp::kSubPrice: eco.SubMoney(charge); break;
        case TOp::kSubMana:
        case TOp::kSubManaDiscounted: eco.SubMana(charge); break;
        case TOp::kSubWorkers: eco.SubFreeWorkers(charge); break;
        case TOp::kAddOffer: eco.AddMoney(stall.offer); break;
        case TOp::kAddRefundMana: eco.AddMana(stall.refund); break;
        case TOp::kStat: CountTask(stall, step.arg); break;
        case TOp::kAddCoverageSource: eco.AddCoverageSource(id); break;
        case TOp::kRemoveCoverageSource: eco.RemoveCoverageSource(id); break;
        case TOp::kRecomputeCoverage: eco.RecomputeCoverage(); break;
        case TOp::kAddBonus:
        case TOp::kRemoveBonus:
        {
            if (bonus == nullptr) break;
            const int32_t amount = LevelValue(bonus->bonus, level);
            const bool add = step.op == TOp::kAddBonus;
            // Type 0 moves the income bonus and type 8 the coverage target. Type 3, only when
            // added, stops the break timer of every stall in its area; removing it restarts none.
            // Other types book nothing here.
            if (bonus->bonusType == 0)
            {
                if (add)
                    eco.AddIncomeBonus(amount);
                else
                    eco.SubIncomeBonus(amount);
            }
            else if (bonus->bonusType == 8)
            {
                if (add)
                    eco.AddCoverageTarget(id);
                else
                    eco.RemoveCoverageTarget(id);
            }
            else if (bonus->bonusType == 3 && add)
            {
                // Every stall on the level is tested, this stall included, against this stall's
                // area.
                for (auto& other : level_.stalls)
                    if (stall.IsInArea(other->x, other->y)) other->SetTimerNever();
            }
            break;
        }
        // The goods charge is taken off the goods-sold count as a negative amount.
        case TOp::kGoodsSoldSubPrice: CountGoodsSold(-static_cast<int64_t>(charge)); break;
        case TOp::kGoodsSoldAddRefund:
            // A crashed bonus stall hands its refund back as goods sold only when its description
            // has goods.
            if (!desc.good.empty()) CountGoodsSold(stall.refund);
            break;
        case TOp::kNeedFirst:
            // The first need is the first entry of the lucky list.
            if (desc.lucky.empty()) break;
            stall.coverageNeed = desc.lucky.front();
            eco.SetCoverageNeed(id, stall.coverageNeed);
            break;
        case TOp::kNeedUpgrade:
        {
            if (desc.lucky.empty()) break;
            // The extra need is the step from this level's lucky value to the next, reduced by the
            // discount and truncated. With lucky 10 and 25 at level 0 and a 20% discount: step 15,
            // v = 0.8 × 15 = 12. The stall's need grows by 12, and the economy is handed 12.
            const int32_t step2 = SaturatedSum(LevelValue(desc.lucky, level + 1), -static_cast<int64_t>(LevelValue(desc.lucky, level)));
            const int32_t v = static_cast<int32_t>((1.0 - Discount(stall) / 100.0) * step2);
            stall.coverageNeed = SaturatedSum(stall.coverageNeed, v);
            eco.SetCoverageNeed(id, v);
            break;
        }
        case TOp::kNeedRemove:
            // Bonus descriptions without a lucky list never booked a need, so there is nothing to
            // remove.
            if (!desc.lucky.empty()) eco.RemoveCoverageNeed(id);
            break;
        case TOp::kNeedRestore:
            // Booked once, whatever the economy held for it before.
            if (desc.lucky.empty()) break;
            // The economy is handed the total accumulated on the stall by the first and upgrade
            // steps.
            eco.RemoveCoverageNeed(id);
            eco.SetCoverageNeed(id, stall.coverageNeed);
            break;
        }
    }
}
