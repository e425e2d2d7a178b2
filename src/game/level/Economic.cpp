// Economic: money, mana, workers, income and its payout, coverage.
#include "game/level/Economic.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Log.h"
#include "game/level/LevelContext.h"
#include "game/level/LevelRecords.h"
#include "game/level/ObjectZ.h"

namespace
{

// (1 + percent / 100) x amount in double, truncated as a whole: 25% on 90
// is 112, not 90 + 22.
int32_t WithBonus(int32_t amount, int32_t percent)
{
    // The double product is checked against the int32 range before the cast, so a huge amount or
    // bonus gives INT32_MAX or INT32_MIN; a percent below -100 turns a positive amount negative.
    const double v = (1.0 + percent / 100.0) * amount;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

const char kPayoutSound[] = "game_logic_audio:audio/sound/game_logic/profit";

}  // namespace

Economic::Economic(ILevelContext& level) : level_(level)
{
    // Stamping the time here makes the first payout come a full interval after the level logic is
    // made.
    lastPayout_ = static_cast<uint32_t>(level_.GetMainClock().GetTime());
}

void Economic::SetWorkers(int32_t n, bool setBase)
{
    // Free and total are both set to n, dropping any count of workers in use.
    freeWorkers_ = n;
    workers_ = n;
    if (setBase) baseWorkers_ = n;
}

void Economic::AddWorkers(int32_t n, bool alsoTotal)
{
    // n may be negative; with alsoTotal false, only the free count moves and the total stays.
    if (closed_) return;
    freeWorkers_ = SaturatedSum(freeWorkers_, n);
    if (alsoTotal) workers_ = SaturatedSum(workers_, n);
}

int32_t Economic::GetIncome() const
{
    return WithBonus(income_, bonus_);
}

int32_t Economic::GetIncomeTarget() const
{
    return WithBonus(incomeTarget_, bonus_);
}

void Economic::AddIncomeSource(int32_t amount, int32_t key)
{
    if (closed_) return;
    // Linear search by key; a new key is appended with count 0, so the increment below counts it
    // as a first add.
    auto it = std::find_if(sources_.begin(), sources_.end(), [key](const SSource& s) { return s.key == key; });
    if (it == sources_.end())
    {
        sources_.push_back({key, 0});
        it = sources_.end() - 1;
    }
    // Only the step from 0 to 1 adds the amount, so a key added twice with amount 10 adds 10 once;
    // the amounts passed on later adds are ignored.
    if (++it->count == 1) income_ = SaturatedSum(income_, amount);
    TellProfitBar();
}

void Economic::RemoveIncomeSource(int32_t amount, int32_t key)
{
    if (closed_) return;
    auto it = std::find_if(sources_.begin(), sources_.end(), [key](const SSource& s) { return s.key == key; });
    // A spent key stays spent: counting below 0 would make the next add
    // bring no income back.
    if (it == sources_.end() || it->count <= 0) return;
    // Only the step from 1 to 0 subtracts, and it subtracts the amount passed now, so income
    // returns to its earlier value only when this matches the amount of the first add.
    if (--it->count == 0) income_ = SaturatedSum(income_, -static_cast<int64_t>(amount));
    TellProfitBar();
}

int32_t Economic::GetIncomeSourceCount(int32_t key) const
{
    for (const SSource& s : sources_)
        if (s.key == key) return s.count;
    return 0;
}

void Economic::AddIncomeTarget(int32_t n)
{
    if (closed_) return;
    incomeTarget_ = SaturatedSum(incomeTarget_, n);
    TellProfitBar();
}

void Economic::SubIncomeTarget(int32_t n)
{
    if (closed_) return;
    incomeTarget_ = SaturatedSum(incomeTarget_, -static_cast<int64_t>(n));
    TellProfitBar();
}

void Economic::TellProfitBar()
{
    // The bar is complete only when the raw income, without the bonus, equals the raw target
    // exactly.
    level_.SetProfitBarComplete(income_ == incomeTarget_);
}

void Economic::PayIncome()
{
    const uint32_t now = static_cast<uint32_t>(level_.GetMainClock().GetTime());
    // Restamping on every skipped frame keeps the payout a full interval away, so income is first
    // paid one interval after it becomes nonzero.
    if (income_ == 0 || closed_ || level_.IsWinSequenceRunning())
    {
        lastPayout_ = now;
        return;
    }
    if (interval_ <= 0)
    {
        // intervalLogged_ is never cleared, so this message appears at most once for each
        // Economic.
        if (!intervalLogged_) LogPrintf("ERROR: payout interval %d, no income is paid", interval_);
        intervalLogged_ = true;
        return;
    }
    // The unsigned subtraction stays correct across a clock wrap: with lastPayout_ 4294967000 and
    // now 200, the difference is 496.
    if (now - lastPayout_ < static_cast<uint32_t>(interval_)) return;
    lastPayout_ = now;
    // GetIncome applies the current bonus at payout time, not when income sources were added.
    money_ = SaturatedSum(money_, GetIncome());
    level_.PlaySound(kPayoutSound, false);
    if (notify_) notify_();
}

void Economic::RestartPayout()
{
    lastPayout_ = static_cast<uint32_t>(level_.GetMainClock().GetTime());
}

void Economic::AddCoverageSource(int32_t stallId)
{
    // Duplicate ids are kept; each removal takes out only the first match.
    coverageSources_.push_back(stallId);
    RecomputeCoverage();
}

void Economic::RemoveCoverageSource(int32_t stallId)
{
    auto it = std::find(coverageSources_.begin(), coverageSources_.end(), stallId);
    if (it != coverageSources_.end()) coverageSources_.erase(it);
    RecomputeCoverage();
}

void Economic::AddCoverageTarget(int32_t stallId)
{
    coverageAreas_.push_back(stallId);
    RecomputeCoverage();
}

void Economic::RemoveCoverageTarget(int32_t stallId)
{
    auto it = std::find(coverageAreas_.begin(), coverageAreas_.end(), stallId);
    if (it != coverageAreas_.end()) coverageAreas_.erase(it);
    RecomputeCoverage();
}

namespace
{

// An attraction's coverage at its level: its customer count.
int32_t CoverageOf(const TLevelStall& stall)
{
    if (stall.kind != kStallAttraction || stall.description == nullptr ||
        stall.description->kind != kStallAttraction)
        return 0;
    const auto& desc = static_cast<const SAttrStallDesc&>(*stall.description);
    return LevelValue(desc.customerCount, stall.level);
}

int32_t BonusOf(const TLevelStall& stall)
{
    if (stall.description == nullptr || stall.description->kind != kStallBonus) return 0;
    const auto& desc = static_cast<const SBonusStallDesc&>(*stall.description);
    return LevelValue(desc.bonus, stall.level);
}

}  // namespace

void Economic::RecomputeCoverage()
{
    if (closed_) return;
    int64_t total = 0;
    // covered marks sources that lie inside at least one area; the rest are added once, without
    // any bonus, after the area loop.
    std::vector<bool> covered(coverageSources_.size(), false);
    for (int32_t areaId : coverageAreas_)
    {
        const TLevelStall* area = level_.FindStall(areaId);
        if (area == nullptr) continue;
        int64_t sum = 0;
        for (size_t i = 0; i < coverageSources_.size(); ++i)
        {
            const TLevelStall* source = level_.FindStall(coverageSources_[i]);
            // A source inside two areas is counted in each, each time with that area's bonus.
            if (source == nullptr || !area->IsInArea(source->x, source->y)) continue;
            sum += CoverageOf(*source);
            covered[i] = true;
        }
        // Per area: the truncated sum times bonus over 100, plus the sum; a sum of 30 with a bonus
        // of 50 gives 15 + 30 = 45.
        total += static_cast<int64_t>(static_cast<double>(sum) * BonusOf(*area) / 100.0) + sum;
    }
    for (size_t i = 0; i < coverageSources_.size(); ++i)
    {
        if (covered[i]) continue;
        if (const TLevelStall* source = level_.FindStall(coverageSources_[i])) total += CoverageOf(*source);
    }
    // The total is kept in int64 while summing and clamped to the int32 range only here.
    coverage_ = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    UpdateSatisfied();
}

void Economic::SetCoverageNeed(int32_t key, int32_t need)
{
    if (closed_) return;
    auto it = std::find_if(needs_.begin(), needs_.end(), [key](const SNeed& n) { return n.key == key; });
    if (it == needs_.end())
        needs_.push_back({key, need, false});
    else
        it->need = SaturatedSum(it->need, need);
    // The total is rebuilt from every need each time, and needUsed_ is set equal to it.
    needTotal_ = 0;
    for (const SNeed& n : needs_) needTotal_ = SaturatedSum(needTotal_, n.need);
    needUsed_ = needTotal_;
    UpdateSatisfied();
}

void Economic::RemoveCoverageNeed(int32_t key)
{
    if (closed_) return;
    auto it = std::find_if(needs_.begin(), needs_.end(), [key](const SNeed& n) { return n.key == key; });
    if (it == needs_.end()) return;
    needs_.erase(it);
    needTotal_ = 0;
    for (const SNeed& n : needs_) needTotal_ = SaturatedSum(needTotal_, n.need);
    needUsed_ = needTotal_;
    UpdateSatisfied();
}

void Economic::UpdateSatisfied()
{
    // All needing stalls are served together or not at all.
    const bool satisfied = coverage_ >= needTotal_;
    // One flag is copied to every need, so a single large new need can unset all of them at once.
    for (SNeed& n : needs_) n.satisfied = satisfied;
}

bool Economic::IsNeedSatisfied(int32_t key) const
{
    for (const SNeed& n : needs_)
        if (n.key == key) return n.satisfied;
    return false;
}

Economic::SLucky& Economic::LuckyEntry(int32_t key)
{
    // LuckyEntry creates an entry with amount 0 on first use; FindLucky never adds one, so
    // GetLuckyAmount leaves the list unchanged.
    for (SLucky& l : lucky_)
        if (l.key == key) return l;
    lucky_.push_back({key, 0});
    return lucky_.back();
}

const Economic::SLucky* Economic::FindLucky(int32_t key) const
{
    for (const SLucky& l : lucky_)
        if (l.key == key) return &l;
    return nullptr;
}

void Economic::SetLuckyAmount(int32_t key, int32_t amount)
{
    LuckyEntry(key).amount = amount;
}

int32_t Economic::GetLuckyAmount(int32_t key) const
{
    const SLucky* l = FindLucky(key);
    return l != nullptr ? l->amount : 0;
}

