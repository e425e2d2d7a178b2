// TGameLogic: state, the per-frame update, spawning and removal, pause, the
// end of a level, the sale tick and drawing.
#include "game/level/GameLogic.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/Log.h"
#include "game/app/MySoundManager.h"
#include "game/level/ObjectEffect.h"
#include "game/level/WinSequence.h"

namespace
{

// Format pattern for the click particle's file; SpawnMonsterClickEffect fills in its number n.
const char kClickParticle[] = "images/game_logic/humans/click_particle/monster_click_%d.psi";
const char kClickParticleImage[] = "images/game_logic/humans/click_particle/monster_click";

// What an empty level answers for its HUD.
ILevelHud& NoHud()
{
    // A function-local static, so every call gets the same object and a logic with no HUD never
    // needs one made per level.
    static TNoLevelHud hud;
    return hud;
}

// A factory that makes nothing (a level logic made without one).
class TNoFactory : public ILevelFactory
{
public:
    // Every maker answers null, and the spawn paths here return early on a null object, so a logic
    // made this way runs with no walkers, mana drops or lightning.
    std::unique_ptr<TLevelStall> MakeStall(ILevelContext&, int32_t, const SStallDesc&) override { return nullptr; }
    std::unique_ptr<TLevelWalker> MakeWalker(ILevelContext&, int32_t, int32_t, int32_t) override { return nullptr; }
    std::unique_ptr<TLevelManaDrop> MakeManaDrop(ILevelContext&) override { return nullptr; }
    std::unique_ptr<TLevelLightning> MakeLightning(ILevelContext&) override { return nullptr; }
    std::unique_ptr<TLevelWorkerFigure> MakeWorkerFigure(ILevelContext&, int32_t, int32_t, int32_t, TClock&) override
    {
        return nullptr;
    }
};

template <class T>
T* ById(const std::vector<std::unique_ptr<T>>& list, int32_t id)
{
    // Linear search that returns the first item whose id matches, or null when none does; ids are
    // never assumed to follow list order.
    for (const auto& item : list)
        if (item->id == id) return item.get();
    return nullptr;
}

template <class T>
T* AtIndex(const std::vector<std::unique_ptr<T>>& list, int32_t index)
{
    // A negative index or one past the end gives null instead of reaching outside the vector.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

// While alive, removed objects wait in the grave instead of being deleted.
struct TGameLogic::SWalkGuard
{
    // Guards nest: each one counts up, and only the outermost one, when it drops the count back to
    // zero, frees what was buried while the walk ran.
    explicit SWalkGuard(TGameLogic& logic) : logic_(logic) { ++logic_.walking_; }
    ~SWalkGuard()
    {
        if (--logic_.walking_ == 0) logic_.buried_.clear();
    }
    TGameLogic& logic_;
};

TGameLogic::TGameLogic()
{
    // Seeded from the wall clock, so each run draws a different sequence; the second constructor
    // takes a fixed seed instead.
    Init(std::make_unique<TLevelFactory>(), static_cast<uint32_t>(std::time(nullptr)));
    LoadGameInfo();
}

TGameLogic::TGameLogic(std::unique_ptr<ILevelFactory> factory, uint32_t seed)
{
    Init(std::move(factory), seed);
    LoadGameInfo();
}

void TGameLogic::Init(std::unique_ptr<ILevelFactory> factory, uint32_t seed)
{
    // A null factory is replaced by one that makes nothing, so factory_ always points at an object
    // and callers need no null check.
    factory_ = factory ? std::move(factory) : std::make_unique<TNoFactory>();
    random_.Seed(seed);
    mainClock_.Start();
    // Even before the first level, level_ holds a walk grid and an economy, so GetWalkGrid and
    // GetEconomic always have an object to return.
    level_ = EmptyLevel();
}

TGameLogic::SLevel::SLevel() = default;
TGameLogic::SLevel::SLevel(SLevel&&) noexcept = default;
TGameLogic::SLevel& TGameLogic::SLevel::operator=(SLevel&&) noexcept = default;
TGameLogic::SLevel::~SLevel() = default;

TGameLogic::SLevel TGameLogic::EmptyLevel()
{
    SLevel level;
    level.grid = std::make_unique<WalkGrid>();
    level.economic = std::make_unique<Economic>(*this);
    return level;
}

TGameLogic::~TGameLogic()
{
    // ClearLevel opens its own walk guard, so what it buries is freed when that guard closes,
    // before the members are destroyed.
    ClearLevel();
    // Objects made last go first: they may still ask the level on their way.
    buried_.clear();
}

int32_t TGameLogic::Random()
{
    // For a 32-bit draw the shift keeps the top 15 bits, 0..32767, so the result is never negative
    // and callers can take it modulo a count.
    return static_cast<int32_t>(random_.Next() >> 17);
}

ILevelHud& TGameLogic::GetHud()
{
    // Falls back to the shared do-nothing HUD, so callers can go through GetHud() without checking
    // for a HUD.
    return level_.hud ? *level_.hud : NoHud();
}

// --- A level's life ---

void TGameLogic::BeginLevel(int32_t levelNumber, int32_t location)
{
    // The old level goes first, so the new one starts from an empty state with fresh clocks.
    ClearLevel();
    level_.levelNumber = levelNumber;
    level_.location = location;
    level_.running = true;
    mainClock_.Start();
    walkerClock_.Start();
    effectClock_.Start();
    level_.economic->SetPayoutInterval();
    level_.economic->SetPayoutInterval(info_.timeTact);
    // Each payout of the new economy comes back as a sale tick; the lambda holds this, and
    // ClearLevel replaces the economy before the logic goes away.
    level_.economic->SetPayoutNotification([this] { OnSaleTick(); });
    level_.hud = MakeLevelHud(*this);
    level_.lightning = factory_->MakeLightning(*this);
}

void TGameLogic::ClearLevel()
{
    // The sound manager may not exist (tools, tests), so music and counts are touched only when it
    // does.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade())
    {
        sounds->PauseMusic();
        sounds->ClearSoundCounts();
    }
    level_.running = false;
    for (TClock* clock : {&mainClock_, &walkerClock_, &effectClock_})
    {
        clock->Stop();
        // Stopped and reset, so the next level's times start at zero.
        clock->Reset();
    }
    GetLevelHelper().ReleaseImages();
    {
        // Walkers and stalls freed here may remove others from inside their destructors; the guard
        // keeps any such removal in the grave until this block ends.
        SWalkGuard guard(*this);
        // Stalls and walkers may reach the level while they go: the lists go
        // before the economy, grid and HUD they ask.
        level_.depthList.clear();
        // The raw-pointer lists go first, so no pointer into a freed object is left in them while
        // the owners are destroyed.
        level_.groundList.clear();
        for (auto* list : {&level_.customers, &level_.couriers, &level_.monsters})
        {
            std::vector<std::unique_ptr<TLevelWalker>> doomed;
            // Swapping into a local empties the level's own list before any walker's destructor
            // runs, so a walker that asks the level meanwhile finds no half-destroyed entries.
            doomed.swap(*list);
            doomed.clear();
        }
        std::vector<std::unique_ptr<TLevelStall>> stalls;
        stalls.swap(level_.stalls);
        stalls.clear();
        level_.dragged.reset();
    }
    // Whatever else the level held goes with it: the next level starts from
    // a state with nothing of this one in it.
    SLevel old = std::exchange(level_, EmptyLevel());
    // Nor is the pointer's last place over it: the next level's HUD would
    // open its first tab with a bubble over whatever button stands there
    // now. No point until the pointer moves over the next level.
    lastMouse_ = TPoint(-1, -1);
}

void TGameLogic::Update()
{
    // Anything that Update steps may remove walkers or stalls; they are buried and freed only when
    // this guard closes at the end of the frame.
    SWalkGuard guard(*this);
    // 1. The win sequence runs and, when its time is up, reports.
    if (level_.winRunning) FinishLevel(true);

    // 2. Stalls; only the last one flagged in this pass goes now.
    int32_t doomed = -1;
    // A snapshot of raw pointers: a stall's Update can add or remove stalls, which would break a
    // loop over level_.stalls itself.
    const std::vector<TLevelStall*> stalls = [this] {
        std::vector<TLevelStall*> v;
        v.reserve(level_.stalls.size());
        for (auto& s : level_.stalls) v.push_back(s.get());
        return v;
    }();
    for (TLevelStall* stall : stalls)
    {
        if (IsBuried(stall)) continue;
        stall->Update();
        if (stall->removeMe) doomed = stall->id;
    }
    // Only the last stall flagged in this pass is removed; any other flagged stall still has
    // removeMe set and is handled in a later frame.
    if (doomed != -1) DeleteGameObject(doomed);

    // 3. At most one monster wave a frame.
    if (!level_.ended)
    {
        // Both times compare as unsigned values; an event is due once its time is strictly earlier
        // than now, e.g. dueTime 1000 spawns at now 1001, not at 1000.
        const uint32_t now = static_cast<uint32_t>(mainClock_.GetTime());
        for (size_t i = 0; i < level_.spawnQueue.size(); ++i)
        {
            if (static_cast<uint32_t>(level_.spawnQueue[i].dueTime) >= now) continue;
            const SpawnEvent event = level_.spawnQueue[i];
            // The event is copied before it is erased, because SpawnMonster may push a repeat onto
            // the same queue.
            level_.spawnQueue.erase(level_.spawnQueue.begin() + static_cast<std::ptrdiff_t>(i));
            SpawnMonster(event);
            // One wave per frame at most, even when several are overdue; the rest wait for later
            // frames.
            break;
        }
    }

    // 4. Monsters.
    UpdateWalkers(level_.monsters, &TGameLogic::RemoveMonster);
    // 5. Click particles.
    UpdateEffects();
    // 6. Mana drops.
    UpdateManaDrops();
    // 7. Couriers.
    UpdateWalkers(level_.couriers, &TGameLogic::RemoveCourier);
    // 8. Customers come and go.
    if (!level_.ended) UpdateCustomerTraffic();
    // 9. Customers.
    UpdateWalkers(level_.customers, &TGameLogic::RemoveCustomer);
    // 10. Slots.
    for (auto& slot : level_.slots) slot->Update();
    // 11.
    SortDepthList();
    // 12.
    if (level_.dragDelay && ++level_.dragDelayCount >= level_.dragDelayLimit) level_.dragDelay = false;
    // 13.
    level_.economic->PayIncome();
    // 14.
    GetHud().Update();
    GetLevelHelper().Update();
    if (level_.lightning) level_.lightning->Update();
}

void TGameLogic::UpdateWalkers(std::vector<std::unique_ptr<TLevelWalker>>& list,
                               void (TGameLogic::*remove)(int32_t))
{
    // Snapshot for the same reason as the stalls: Update or the remove call can change the list
    // being walked.
    std::vector<TLevelWalker*> walkers;
    walkers.reserve(list.size());
    for (auto& w : list) walkers.push_back(w.get());
    for (TLevelWalker* walker : walkers)
    {
        if (IsBuried(walker)) continue;
        walker->Update();
        // A walker buried during its own Update (removed from inside its call) is not removed a
        // second time.
        if (!walker->done || IsBuried(walker)) continue;
        (this->*remove)(walker->id);
        // Only the first finished walker goes per list and frame; the others stay done and are
        // removed in later frames.
        break;
    }
}

void TGameLogic::UpdateCustomerTraffic()
{
    const int32_t now = mainClock_.GetTime();
    // A check runs at most once per interval; e.g. with interval 2000 and the next check at 6000,
    // a frame at 6100 checks and moves the next check to 8000.
    if (now < level_.nextCustomerCheck) return;
    level_.nextCustomerCheck = SaturatedSum(level_.nextCustomerCheck, level_.customerSettings.interval);
    // A level without a customer price wants no customers.
    const int32_t price = level_.customerSettings.price;
    // The wanted crowd is income divided by price: income 250 at price 100 asks for 2 customers; a
    // price of 0 or less asks for none.
    const int32_t target = price > 0 ? level_.economic->GetIncome() / price : 0;
    int32_t count = 0;
    // Customers already leaving are not counted, so a departure already under way is not asked for
    // again.
    for (auto& c : level_.customers)
        if (!c->IsLeaving()) ++count;
    if (count < target)
    {
        // The weights are read as percentages that stack up. With weights {50, 30, 20} and r = 65,
        // type 0 is skipped (r becomes 15) and type 1 is chosen.
        int32_t r = Random() % 100;
        const std::vector<int32_t>& weights = level_.customerSettings.weights;
        for (size_t type = 0; type < weights.size(); ++type)
        {
            if (r < weights[type])
            {
                SpawnCustomer(static_cast<int32_t>(type), 0, 0);
                return;
            }
            r -= weights[type];
        }
        // A draw beyond the weights names no type the level loaded: nobody
        // comes this time.
    }
    else if (count > target && !level_.customers.empty())
    {
        // One random customer is tried per check; if it is busy or already leaving, nobody leaves
        // this time.
        TLevelWalker& c = *level_.customers[static_cast<size_t>(Random()) % level_.customers.size()];
        if (!c.IsBusy() && !c.IsLeaving()) c.Leave();
    }
}

void TGameLogic::UpdateEffects()
{
    for (auto& e : level_.effects) e->Update();
    // Finished particles are erased and so freed in the same frame in which they report finishing.
    level_.effects.erase(std::remove_if(level_.effects.begin(), level_.effects.end(),
                                  [](const std::unique_ptr<TMyParticle>& e) { return e->IsFinished(); }),
                   level_.effects.end());
}

void TGameLogic::UpdateManaDrops()
{
    int32_t finished = -1;
    const int32_t now = mainClock_.GetTime();
    for (size_t i = 0; i < level_.manaDrops.size(); ++i)
    {
        TLevelManaDrop& drop = *level_.manaDrops[i];
        drop.Update(now);
        // Mana is credited once per drop, on the frame it stops flying; clearing carrying keeps it
        // from being paid again.
        if (!drop.flying && drop.carrying)
        {
            level_.economic->AddMana(drop.amount);
            drop.carrying = false;
        }
        // As with stalls, only the last finished drop is erased in a frame; earlier finished drops
        // wait for later frames.
        if (drop.finished) finished = static_cast<int32_t>(i);
    }
    if (finished >= 0) level_.manaDrops.erase(level_.manaDrops.begin() + finished);
}

void TGameLogic::SortDepthList()
{
    // Walkers move a little between frames, so the list is nearly in order:
    // an insertion pass (stable: equal depths keep their order) does it in
    // one sweep. A list far out of order (a fresh level, a wave of spawns)
    // goes to the merge sort once the pass has moved more than a few times
    // the list's length.
    const auto byDepth = [](const ObjectZ* a, const ObjectZ* b) { return a->depth < b->depth; };
    const size_t count = level_.depthList.size();
    // The budget is four moves per element; a list of 10 gets 40 shifts before it switches to the
    // full sort.
    size_t movesLeft = 4 * count;
    for (size_t i = 1; i < count; ++i)
    {
        ObjectZ* held = level_.depthList[i];
        size_t j = i;
        while (j > 0 && byDepth(held, level_.depthList[j - 1]))
        {
            if (movesLeft == 0)
            {
                // The held element goes back into the gap before the sort, so no entry is lost or
                // duplicated when the pass breaks off.
                level_.depthList[j] = held;
                std::stable_sort(level_.depthList.begin(), level_.depthList.end(), byDepth);
                return;
            }
            --movesLeft;
            level_.depthList[j] = level_.depthList[j - 1];
            --j;
        }
        level_.depthList[j] = held;
    }
}

void TGameLogic::EraseFromDepthList(const ObjectZ* object)
{
    auto it = std::find(level_.depthList.begin(), level_.depthList.end(), object);
    // Only the first match is removed; an object not in the list is ignored.
    if (it != level_.depthList.end()) level_.depthList.erase(it);
}

void TGameLogic::Bury(std::unique_ptr<ObjectZ> object)
{
    // Outside any walk the object is not kept, and the parameter frees it when Bury returns.
    if (walking_ > 0)
        buried_.push_back(std::move(object));
    // else it goes here, at the end of this scope.
}

bool TGameLogic::IsBuried(const ObjectZ* object) const
{
    // Linear search by address over the grave, which holds only what was removed during the
    // current walk.
    for (const auto& b : buried_)
        if (b.get() == object) return true;
    return false;
}

void TGameLogic::Pause(bool pause, bool partial)
{
    paused_ = pause;
    partial_ = partial;
    // The clocks that a partial pause stops: the level's main and effect clocks, every monster's
    // clocks, every stall's clock, and the purchase clock of each slot being bought.
    auto partialSet = [this](bool stop) {
        auto apply = [stop](TClock& c) {
            if (stop)
                c.Stop();
            else
                c.Start();
        };
        apply(mainClock_);
        apply(effectClock_);
        for (auto& m : level_.monsters)
        {
            apply(m->walkClock);
            apply(m->actionClock);
            apply(m->animClock);
        }
        for (auto& s : level_.stalls) apply(s->clock);
        for (auto& slot : level_.slots)
            if (slot->beingBought) apply(slot->purchaseClock);
    };
    // Customers' and couriers' clocks plus the shared walker clock; these keep running under a
    // partial pause.
    auto walkers = [this](bool stop) {
        auto apply = [stop](TClock& c) {
            if (stop)
                c.Stop();
            else
                c.Start();
        };
        apply(walkerClock_);
        for (auto* list : {&level_.customers, &level_.couriers})
            for (auto& w : *list)
            {
                apply(w->walkClock);
                apply(w->actionClock);
                apply(w->animClock);
            }
    };
    ILevelHelper& helper = GetLevelHelper();
    // While the helper's tutorial holds the game, unpausing restarts only the walkers; the main,
    // effect, monster and stall clocks stay stopped.
    const bool held = helper.IsTutorialRunning() && helper.IsHoldingGame();
    if (pause)
    {
        partialSet(true);
        // A full pause stops the walkers as well; a partial one leaves them walking.
        if (!partial) walkers(true);
        return;
    }
    if (!partial) walkers(false);
    if (!held) partialSet(false);
}

void TGameLogic::FinishLevel(bool won)
{
    if (!won)
    {
        // A loss that arrives while the win sequence runs is ignored, so a level being won is
        // never reported as lost.
        if (level_.winRunning) return;
        EndCounting();
        SCompleteLevel result;
        MakeResult(result);
        if (onResult) onResult(result);
        return;
    }
    if (!level_.winRunning)
    {
        // A won level is reported once: a later win of the same level
        // starts nothing.
        if (level_.winReported) return;
        level_.winRunning = true;
        EndCounting();
        // The win time is taken after counting stops, so the result reflects the moment of
        // winning.
        level_.winStart = static_cast<uint32_t>(mainClock_.GetTime());
        StartWinEffect();
    }
    // Called from Update every frame while winRunning is set, so each call steps the effects once
    // and checks the time.
    StepEffects();
    const uint32_t now = static_cast<uint32_t>(mainClock_.GetTime());
    // Unsigned difference: with winStart 10000 and gofTime 5000, the result goes out at 15000. A
    // negative gofTime counts as 0 and reports on the first call.
    if (now - level_.winStart < static_cast<uint32_t>(std::max(0, info_.gofTime))) return;
    level_.winRunning = false;
    level_.winEffect = false;
    // The flags are set before the callback runs, so a handler that calls FinishLevel again finds
    // the level already reported.
    level_.winReported = true;
    EndWinSequence(false);
    SCompleteLevel result;
    MakeResult(result);
    if (onResult) onResult(result);
}

void TGameLogic::EndCounting()
{
    // The level may be stepped for a while yet (the win sequence, then its
    // result over it): what it counted at its end is what the result and
    // the HUD show, whatever its stalls and walkers finish meanwhile.
    level_.ended = true;
    // The economy is closed too, so income and money stay as they were at the end.
    level_.economic->Close();
}

void TGameLogic::CountGoodsSold(int64_t amount)
{
    // Nothing is counted once the level has ended, so sales that finish during the win sequence
    // are not added to the result.
    if (!level_.ended) level_.goodsSold = SaturatedSum(level_.goodsSold, amount);
}

void TGameLogic::MakeResult(SCompleteLevel& result) const
{
    // The result names the level as one less than levelNumber; totalMoney is always left at 0
    // here.
    result.level = level_.levelNumber - 1;
    result.result = level_.hud ? level_.hud->GetTimeGrade() : 0;
    result.income = level_.economic->GetIncome();
    result.money = level_.economic->GetMoney();
    result.totalMoney = 0;
    result.coverage = level_.economic->GetCoverage();
    result.goodsSold = level_.goodsSold;
}

int32_t TGameLogic::RequestStartLevel(int32_t level)
{
    // -1 tells the caller that no handler is bound.
    return onStartLevel ? onStartLevel(level) : -1;
}

void TGameLogic::OnIntroClosed()
{
    GetHud().OnIntroClosed();
}

void TGameLogic::OpenInGameMenu()
{
    if (onOpenMenu) onOpenMenu();
}

void TGameLogic::OpenHelp()
{
    if (onOpenHelp) onOpenHelp();
}

void TGameLogic::RequestPause()
{
    if (onPauseRequest) onPauseRequest();
}

void TGameLogic::CloseTutorial()
{
    // The game is unpaused in full first, so the tutorial closes over a level that is running.
    Pause(false, false);
    ILevelHelper& helper = GetLevelHelper();
    helper.SetTutorialClosed();
    helper.CloseBubble(false);
}

void TGameLogic::OnSaleTick()
{
    // Selling or a coin sound may remove objects; the guard keeps them alive until the loop over
    // stalls ends.
    SWalkGuard guard(*this);
    for (auto& stall : level_.stalls)
    {
        if (stall->state != kStateWorking || !stall->active) continue;
        // Only a working, active trade stall with stock and a trade description sells; the
        // description kind is checked before the static_cast below relies on it.
        if (stall->kind == kStallTrade && stall->GetGoods() > 0 && stall->description != nullptr &&
            stall->description->kind == kStallTrade)
        {
            const auto& desc = static_cast<const STradeStallDesc&>(*stall->description);
            const int32_t before = stall->GetGoods();
            stall->SellGoods(LevelValue(desc.goodSub, stall->level));
            // What the stock lost, never a negative amount.
            CountGoodsSold(std::max<int64_t>(0, static_cast<int64_t>(before) - stall->GetGoods()));
            // The coin plays only while stock remains, so the sale that empties a stall is silent.
            if (stall->GetGoods() > 0) stall->PlayCoin();
        }
        else if (stall->kind == kStallAttraction)
        {
            // Working, active attractions play a coin on every tick, with no goods involved.
            stall->PlayCoin();
        }
    }
    // The services tab shows the stalls' figures, so only that tab is refreshed after the sales.
    if (GetHud().GetCurrentTab() == kTabServices) GetHud().RefreshButtonInfo();
}

// --- Spawning and removing ---

void TGameLogic::AddWalker(std::vector<std::unique_ptr<TLevelWalker>>& list, std::unique_ptr<TLevelWalker> walker,
                           int32_t kind, int32_t& spawned)
{
    walker->kind = kind;
    // objectId comes from one counter shared with land elements, so every depth-list object gets a
    // distinct one.
    walker->objectId = level_.nextObjectId++;
    level_.depthList.push_back(walker.get());
    list.push_back(std::move(walker));
    // The counter is raised after Spawn or CreateSprites has read it, so the first walker of a
    // kind sees 0.
    ++spawned;
    // The new walker was appended at the end; sorting puts it at its depth before it is next
    // drawn.
    SortDepthList();
}

void TGameLogic::SpawnMonster(SpawnEvent event)
{
    // The repeat is queued before the monster is made, so a wave keeps repeating even when the
    // factory returns null.
    if (event.repeatInterval != -1)
    {
        SpawnEvent again = event;
        // The next time counts from when the wave was due, not from now, so the cadence holds: due
        // 3000 with repeat 2000 comes again at 5000.
        again.dueTime = static_cast<int32_t>(static_cast<uint32_t>(event.dueTime) +
                                             static_cast<uint32_t>(event.repeatInterval));
        level_.spawnQueue.push_back(again);
    }
    std::unique_ptr<TLevelWalker> monster = factory_->MakeWalker(*this, kWalkerMonster, event.type, -1);
    if (!monster) return;
    monster->SetSpawnParameters(event.entryIndex, event.manaReward, static_cast<float>(event.health),
                                static_cast<float>(event.damage));
    monster->Spawn(level_.monstersSpawned, -1, -1, event.value);
    AddWalker(level_.monsters, std::move(monster), kWalkerMonster, level_.monstersSpawned);
}

void TGameLogic::SpawnCustomer(int32_t type, int32_t a, int32_t b)
{
    std::unique_ptr<TLevelWalker> customer = factory_->MakeWalker(*this, kWalkerCustomer, type, -1);
    if (!customer) return;
    customer->CreateSprites(level_.customersSpawned, a, b);
    AddWalker(level_.customers, std::move(customer), kWalkerCustomer, level_.customersSpawned);
}

void TGameLogic::SpawnCourier(int32_t courierType, int32_t stallId, int32_t load, int32_t a, int32_t b)
{
    std::unique_ptr<TLevelWalker> courier = factory_->MakeWalker(*this, kWalkerCourier, courierType, stallId);
    if (!courier) return;
    // The load first: a courier that cannot set out hands it over at once.
    courier->SetLoad(load);
    courier->CreateSprites(level_.couriersSpawned, a, b);
    AddWalker(level_.couriers, std::move(courier), kWalkerCourier, level_.couriersSpawned);
}

void TGameLogic::RemoveWalker(std::vector<std::unique_ptr<TLevelWalker>>& list, int32_t walkerId)
{
    auto it = std::find_if(list.begin(), list.end(), [walkerId](const auto& w) { return w->id == walkerId; });
    if (it == list.end()) return;
    // The walker is moved out before it is erased, so erasing the empty slot frees nothing; Bury
    // decides when it dies.
    std::unique_ptr<TLevelWalker> walker = std::move(*it);
    list.erase(it);
    EraseFromDepthList(walker.get());
    Bury(std::move(walker));
}

void TGameLogic::RemoveMonster(int32_t walkerId)
{
    RemoveWalker(level_.monsters, walkerId);
}

void TGameLogic::RemoveCourier(int32_t walkerId)
{
    RemoveWalker(level_.couriers, walkerId);
}

void TGameLogic::RemoveCustomer(int32_t walkerId)
{
    RemoveWalker(level_.customers, walkerId);
}

// --- Stalls and slots ---

void TGameLogic::BindStall(TLevelStall& stall)
{
    // Every state change of the stall goes to DoStallAction with pay set, so entering a state is
    // charged to the level.
    stall.stateChanged = [this](int32_t id, int32_t finished, int32_t entered) {
        DoStallAction(id, finished, entered, true);
    };
    stall.drawOccupant = [this](int32_t walkerId) { DrawCustomerById(walkerId); };
    stall.drawVisitor = [this](int32_t walkerId) { DrawCourierById(walkerId); };
    if (stall.kind == kStallTrade)
        stall.incomeCallback = [this](int32_t amount, int32_t key) { level_.economic->AddIncomeSource(amount, key); };
}

void TGameLogic::AddGameObject(std::unique_ptr<TLevelStall> stall, int32_t slotIndex, bool select)
{
    if (!stall) return;
    LogPrintf("\t\tAddGameObject id=%d", level_.stallsAdded);
    SSlot* slot = GetSlot(slotIndex);
    TPoint base;
    if (slot != nullptr)
    {
        // The stall stands on the top-left pixel of the slot's grid cell; with no slot at that
        // index, base stays at its default.
        const TGridCell cell = WalkGrid::PixelToCell(slot->x, slot->y);
        const TGridPixel corner = WalkGrid::CellToPixel(cell.column, cell.row, false);
        base = {corner.x, corner.y};
        slot->free = false;
    }
    if (level_.selectedSlot >= 0)
        if (SSlot* s = GetSlot(level_.selectedSlot)) s->selected = false;
    level_.selectedSlot = -1;

    TLevelStall& s = *stall;
    s.slotIndex = slotIndex;
    // The entrance is counted in cells from the slot's cell.
    const TGridCell cell = WalkGrid::PixelToCell(base.x, base.y);
    const TPoint entry = s.rightSide ? common_.rightEntry : common_.leftEntry;
    // The entrance is offset in cells from the slot's cell, taken from the common right or left
    // entry by the side the stall faces.
    s.placeOffsetX = cell.column + entry.x;
    s.placeOffsetY = cell.row + entry.y;
    s.SetPosition(base.x, base.y);
    s.BuildServicePlaces();
    level_.depthList.push_back(&s);
    level_.stalls.push_back(std::move(stall));
    ++level_.stallsAdded;
    if (select)
    {
        s.Build(true);
        // The new stall was just pushed to the back, so its index is size - 1.
        SelectGameObject(static_cast<int32_t>(level_.stalls.size()) - 1);
        SelectTab(kTabServices, true);
        s.active = true;
    }
    SortDepthList();
    level_.dragging = false;
    level_.dragVisible = false;
    // The placement drag is over: the dragged preview stall is freed and the flags cleared.
    level_.dragged.reset();
    LogPrintf("\t\tAddGameObject id=%d done", level_.stallsAdded);
}

int32_t TGameLogic::IndexOfStall(int32_t stallId) const
{
    for (size_t i = 0; i < level_.stalls.size(); ++i)
        if (level_.stalls[i]->id == stallId) return static_cast<int32_t>(i);
    return -1;
}

void TGameLogic::DeleteGameObject(int32_t stallId)
{
    const int32_t index = IndexOfStall(stallId);
    if (index < 0) return;
    LogPrintf("\t\tDeleteGameObject id=%d", stallId);
    TLevelStall& stall = *level_.stalls[static_cast<size_t>(index)];
    int32_t reselect = -1;
    // The stall's own flag and the level's selected id are both checked, so either one marks it as
    // selected.
    if (stall.selected || level_.selectedStall == stallId)
    {
        reselect = stall.slotIndex;
        stall.SetSelected(false);
        level_.selectedStall = -1;
        // Its tab stays, empty now, saying what it is for; another tab the
        // player opened stays as it is.
        if (IsStallTab(GetHud().GetCurrentTab())) SelectTab(kTabServices, true);
    }
    // Only an enabled slot is vacated.
    if (SSlot* slot = GetSlot(stall.slotIndex); slot != nullptr && slot->enabled) slot->Vacate();
    // Monsters drop their target before the stall goes, so none keeps an id that no longer matches
    // a stall.
    for (auto& m : level_.monsters)
        if (m->GetTargetStallId() == stallId) m->ForgetTargetStall();
    // Every courier serving the stall hands over at once.
    std::vector<TLevelWalker*> serving;
    // Collected first, because OnArrive may change the couriers list while a loop over it runs.
    for (auto& c : level_.couriers)
        if (c->GetTargetStallId() == stallId) serving.push_back(c.get());
    for (TLevelWalker* c : serving)
    {
        c->ForgetTargetStall();
        c->OnArrive();
    }
    // A stall a monster destroyed goes without the end of a crash: a charm's
    // luck need goes with it, or the other charms would wait for its luck.
    level_.economic->RemoveCoverageNeed(stallId);
    std::unique_ptr<TLevelStall> doomed = std::move(level_.stalls[static_cast<size_t>(index)]);
    level_.stalls.erase(level_.stalls.begin() + index);
    EraseFromDepthList(doomed.get());
    // Under a walk guard (a stall removed during Update) it is freed when the walk ends, otherwise
    // right here.
    Bury(std::move(doomed));
    // Its plot is selected, free now; the panel stays as it is.
    if (reselect >= 0) MarkSlotSelected(reselect);
    LogPrintf("\t\tDeleteGameObject id=%d done", stallId);
}

SSlot* TGameLogic::AddSlot(int32_t x, int32_t y, int32_t manaCost, int32_t workerCost)
{
    // The slot's id is the level's running slot counter, raised below once the slot is stored.
    auto slot = std::make_unique<SSlot>(*this, level_.nextSlotId, x, y, common_);
    slot->manaCost = manaCost;
    slot->workerCost = workerCost;
    slot->onBought = [this](int32_t id) { OnSlotBought(id); };
    const TGridCell cell = WalkGrid::PixelToCell(slot->x, slot->y);
    // The slot's grid cell and the common footprint around it are blocked, so walkers path around
    // the plot.
    BlockSlotFootprint(*level_.grid, cell.column, cell.row, common_);
    SSlot* raw = slot.get();
    // Slots go to the ground list, which is drawn before the depth list and never sorted.
    level_.groundList.push_back(raw);
    level_.slots.push_back(std::move(slot));
    ++level_.nextSlotId;
    return raw;
}

SLandElem* TGameLogic::AddLandElement(const TString& picture, int32_t x, int32_t y, int32_t ox, int32_t oy)
{
    auto elem = std::make_unique<SLandElem>(picture, x, y, ox, oy, info_.gofElementTime);
    // The element's index is its position in landElems at the moment it is added.
    elem->index = static_cast<int32_t>(level_.landElems.size());
    elem->objectId = level_.nextObjectId++;
    SLandElem* raw = elem.get();
    level_.depthList.push_back(raw);
    level_.landElems.push_back(std::move(elem));
    SortDepthList();
    return raw;
}

SGroundElem* TGameLogic::AddGroundElement(const TString& picture, int32_t x, int32_t y, int32_t ox, int32_t oy)
{
    auto elem = std::make_unique<SGroundElem>(picture, x, y, ox, oy, info_.gofElementTime);
    SGroundElem* raw = elem.get();
    level_.groundList.push_back(raw);
    level_.groundElems.push_back(std::move(elem));
    return raw;
}

void TGameLogic::AddDescription(std::unique_ptr<SStallDesc> desc)
{
    // Only kinds 0, 1 and 2 exist; a null description or any other kind is dropped.
    if (!desc || desc->kind < 0 || desc->kind > 2) return;
    const int32_t kind = desc->kind;
    // A counter record is appended alongside each description, so both lists share an index per
    // kind.
    level_.counters[kind].push_back(SStallCounters{});
    level_.descriptions[kind].push_back(std::move(desc));
}

const std::vector<std::unique_ptr<SStallDesc>>& TGameLogic::GetDescriptions(int32_t kind) const
{
    // An out-of-range kind returns a shared empty list rather than failing.
    static const std::vector<std::unique_ptr<SStallDesc>> none;
    return kind >= 0 && kind <= 2 ? level_.descriptions[kind] : none;
}

const std::vector<SStallCounters>& TGameLogic::GetCounters(int32_t kind) const
{
    static const std::vector<SStallCounters> none;
    return kind >= 0 && kind <= 2 ? level_.counters[kind] : none;
}

// --- ILevelContext ---

TPoint TGameLogic::GetSlotPosition(int32_t slotIndex) const
{
    const SSlot* slot = AtIndex(level_.slots, slotIndex);
    // A bad index gives a default-constructed point.
    return slot != nullptr ? TPoint(slot->x, slot->y) : TPoint();
}

bool TGameLogic::IsSlotAt(int32_t x, int32_t y) const
{
    // Exact pixel match against each slot's stored position.
    for (const auto& s : level_.slots)
        if (s->x == x && s->y == y) return true;
    return false;
}

void TGameLogic::SetSlotEffectAlpha(int32_t slotIndex, float alpha)
{
    // Matched by slot id, not by position in the list.
    for (auto& s : level_.slots)
        if (s->id == slotIndex) s->SetPictureAlpha(alpha);
}

void TGameLogic::FreeSlot(int32_t slotIndex)
{
    if (SSlot* slot = GetSlot(slotIndex)) slot->Vacate();
}

void TGameLogic::ResetSlot(int32_t slotIndex)
{
    SSlot* slot = GetSlot(slotIndex);
    if (slot == nullptr) return;
    // The slot goes back to for sale: neither covered nor free, with its pictures switched to
    // match.
    slot->covered = false;
    slot->free = false;
    slot->forSale = true;
    slot->SwitchPictures();
}

SSlot* TGameLogic::GetSlot(int32_t index)
{
    return AtIndex(level_.slots, index);
}

TLevelStall* TGameLogic::GetStallAt(int32_t index)
{
    return AtIndex(level_.stalls, index);
}

TLevelStall* TGameLogic::FindStall(int32_t stallId)
{
    return ById(level_.stalls, stallId);
}

TLevelWalker* TGameLogic::GetMonsterAt(int32_t index)
{
    return AtIndex(level_.monsters, index);
}

TLevelWalker* TGameLogic::FindMonster(int32_t walkerId)
{
    return ById(level_.monsters, walkerId);
}

TLevelWalker* TGameLogic::GetCustomerAt(int32_t index)
{
    return AtIndex(level_.customers, index);
}

TLevelWalker* TGameLogic::GetCourierAt(int32_t index)
{
    return AtIndex(level_.couriers, index);
}

SLandElem* TGameLogic::GetLandElement(int32_t index)
{
    return AtIndex(level_.landElems, index);
}

void TGameLogic::DrawCustomerById(int32_t walkerId)
{
    // Customers are not drawn while the win sequence runs; couriers below still are.
    if (level_.winRunning) return;
    if (TLevelWalker* w = ById(level_.customers, walkerId)) w->Draw();
}

void TGameLogic::DrawCourierById(int32_t walkerId)
{
    if (TLevelWalker* w = ById(level_.couriers, walkerId)) w->Draw();
}

std::unique_ptr<IObjectEffect> TGameLogic::NewActionEffect()
{
    return std::make_unique<SObjectEffect>(*this, factory_.get());
}

void TGameLogic::SpawnManaDrop(TFloatPoint from, int32_t amount)
{
    std::unique_ptr<TLevelManaDrop> drop = factory_->MakeManaDrop(*this);
    if (!drop) return;
    // To the mana read-out, in the level's time.
    drop->Start(from, level_.monsterMana.at, mainClock_.GetTime(), level_.monsterMana.time, amount);
    level_.manaDrops.push_back(std::move(drop));
}

void TGameLogic::SpawnMonsterClickEffect(int32_t x, int32_t y, int32_t n)
{
    auto particle = std::make_unique<TMyParticle>(TString::Format(kClickParticle, n), kClickParticleImage);
    // On the main clock, so the particle stops during any pause along with the level.
    particle->SetClock(&mainClock_);
    particle->SetPosition(static_cast<float>(x), static_cast<float>(y));
    particle->Start();
    level_.effects.push_back(std::move(particle));
}

void TGameLogic::StrikeLightning(int32_t stallId, int32_t monsterId)
{
    // Does nothing when the level made no lightning manager.
    if (level_.lightning) level_.lightning->Strike(stallId, monsterId);
}

void TGameLogic::ShowHint(int32_t hint)
{
    GetLevelHelper().ShowHint(hint);
}

void TGameLogic::ShowHintWith(int32_t hint, const std::vector<TDataArg>& words)
{
    GetLevelHelper().ShowHintWith(hint, words);
}

void TGameLogic::ShowMessage(int32_t id)
{
    GetLevelHelper().ShowMessage(id);
}

void TGameLogic::SelectTab(int32_t tab, bool force)
{
    GetHud().SelectTab(tab, force);
}

void TGameLogic::RefreshButtonInfo()
{
    GetHud().RefreshButtonInfo();
}

void TGameLogic::SetProfitBarComplete(bool complete)
{
    GetHud().SetProfitBarComplete(complete);
}

float TGameLogic::GetTimeLeftFraction() const
{
    return level_.hud ? level_.hud->GetTimeLeftFraction() : 1.0f;
}

bool TGameLogic::IsBadgeShown() const
{
    // Badges show while the HUD's threshold is at most the level's counter,
    // the level number.
    return !level_.hud || level_.hud->GetBadgeThreshold() <= level_.levelNumber;
}

void TGameLogic::AddMonsterKill(int32_t monsterType)
{
    GetHud().AddMonsterKill(monsterType);
}

void TGameLogic::Sound(const TString& name, bool loop, bool stop)
{
    // An installed sink takes every sound instead of the sound manager.
    if (soundSink_)
    {
        soundSink_(name, loop, stop);
        return;
    }
    TMySoundManager* sounds = TMySoundManager::GetIfMade();
    // Without a sound manager the sound is dropped.
    if (sounds == nullptr) return;
    if (stop)
        sounds->StopSound(name);
    else
        sounds->PlaySound(name, loop);
}

void TGameLogic::PlaySound(const TString& name, bool loop)
{
    Sound(name, loop, false);
}

void TGameLogic::StopSound(const TString& name)
{
    Sound(name, false, true);
}

// --- Drawing ---

void TGameLogic::Draw()
{
    // Drawn back to front: backgrounds, ground list, the selected stall's outline, the helper's
    // lower layer, depth-sorted objects, lightning, particles, the dragged stall, the HUD, mana
    // drops, the win sequence, then the helper's upper layer.
    for (TMySprite* back : {level_.background.get(), level_.backgroundSnow.get()})
        if (back != nullptr) back->Draw();
    for (ObjectZ* o : level_.groundList) o->Draw();
    if (TLevelStall* selected = FindStall(level_.selectedStall)) selected->DrawSelection();
    GetLevelHelper().DrawLowerLayer();
    // Invisible objects stay in the depth list and keep their place, but are not drawn.
    for (ObjectZ* o : level_.depthList)
        if (o->visible) o->Draw();
    if (level_.lightning) level_.lightning->Draw();
    for (auto& e : level_.effects) e->Draw();
    // A stall being placed belongs to the map: under the HUD, so that it
    // never covers the helper's text or the tray.
    if (level_.dragging && level_.dragVisible && level_.dragged)
    {
        level_.dragged->DrawSelection();
        level_.dragged->Draw();
    }
    GetHud().Draw();
    // Mana drops are drawn over the HUD, since they fly to its read-out.
    for (auto& d : level_.manaDrops) d->Draw();
    if (level_.winRunning) DrawWinSequence();
    GetLevelHelper().DrawUpperLayer();
}
