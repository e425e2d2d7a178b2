// GameObject: fields, the timed states, service places, the questions and
// the price draws. The pictures are in GameObjectPictures.cpp.
#include "game/level/GameObject.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySprite.h"
#include "game/level/LevelContext.h"
#include "game/level/LevelRecords.h"
#include "graphics/TextGraphic.h"

namespace
{

// Each timed state starts one of these effect scripts through StartAction, along with the workers
// that state uses.
constexpr const char* kEffectBuild = "scripts/game_logic/effects/effect_build.lua";
constexpr const char* kEffectUpgrade = "scripts/game_logic/effects/effect_upgrade.lua";
constexpr const char* kEffectRepair = "scripts/game_logic/effects/effect_repair.lua";
constexpr const char* kEffectSell = "scripts/game_logic/effects/effect_sell.lua";
constexpr const char* kBuyFinishSound = "game_logic_audio:audio/sound/game_logic/hud_buy_normal_finish";

// The descriptions (and what of them) already logged as short; one line
// each is enough, however many stalls of it the level builds.
std::set<std::string>& Reported()
{
    // A function-local static, made on first use. It lasts for the whole run unless ResetStallLogs
    // empties it.
    static std::set<std::string> reported;
    return reported;
}

bool FirstShortReport(const SStallDesc& desc, const char* what)
{
    // The key joins kind, id, name and what, such as "1/4/<name>/Money.pay". insert answers true
    // only the first time a key is seen.
    const std::string key = std::to_string(desc.kind) + "/" + std::to_string(desc.id) + "/" +
                            std::string(desc.name.CStr()) + "/" + what;
    return Reported().insert(key).second;
}

}  // namespace

void ResetStallLogs()
{
    // After this, each shortage can log one line again.
    Reported().clear();
}

GameObject::GameObject(ILevelContext& level, const SStallDesc& desc)
    : level_(level), desc_(desc), common_(level.GetCommon())
{
    // The description is also held by reference in desc_, so it must outlive this object.
    description = &desc;
    kind = desc.kind;
    // The qualified call runs this class's Reset.
    GameObject::Reset();
}

GameObject::~GameObject() = default;

void GameObject::Reset()
{
    // -1 stands for none in id, descriptionId, slotIndex and courierId, as it does for place
    // occupants.
    id = -1;
    descriptionId = -1;
    slotIndex = -1;
    state = kStateWorking;
    active = true;
    level = 0;
    maxLevel_ = 0;
    rightSide = true;
    placeOffsetX = 0;
    placeOffsetY = 0;
    outOfService = 0;
    courierId = -1;
    repairCount_ = 0;
    selected = false;
    removeMe = false;
    places_.clear();
    visitors_.clear();
    timerTarget_ = 0;
    buyerWaiting = false;
    offerOn = false;
    sleepRounds_ = 0;
    infoChanged = false;
    goodsOut_ = false;
    bonusValue_ = 0;
    refund = 0;
    price = 0;
    offer = 0;
    barShown_ = false;
    fadeAlpha_ = 1.0f;
    fadeStep_ = 0.03f;
}

// --- Per-level values ---

int32_t GameObject::At(const std::vector<int32_t>& list, int32_t atLevel, const char* what) const
{
    // An index outside the list reads 0 and logs one error per description and value name.
    // Example: a build list with 3 values read at level 3 gives 0 and one log line.
    if (atLevel >= 0 && static_cast<size_t>(atLevel) < list.size()) return list[static_cast<size_t>(atLevel)];
    if (FirstShortReport(desc_, what))
        LogPrintf("ERROR: stall description %d (%s) has no %s value for level %d; it reads 0", desc_.id,
                  desc_.name.CStr(), what, atLevel);
    return 0;
}

TPoint GameObject::StarOffset(int32_t atLevel) const
{
    // Star n is laid at the offset of level n (the first star at index 1).
    if (atLevel >= 0 && static_cast<size_t>(atLevel) < common_.starPlaces.size())
        return common_.starPlaces[static_cast<size_t>(atLevel)];
    if (FirstShortReport(desc_, "star place"))
        LogPrintf("ERROR: no upgrade star place for level %d; the star stands on the stall", atLevel);
    return {};
}

int32_t GameObject::RandomPart(int32_t range)
{
    // A range below a second has no random part (and no division by 0).
    const int32_t steps = range / 1000;
    if (steps <= 0) return 0;
    return level_.Random() % steps;
}

int32_t GameObject::RandomizePrice(int32_t base)
{
    return PriceFromDraw(base, level_.Random());
}

int32_t GameObject::PriceFromDraw(int32_t base, int32_t draw)
{
    if (base <= 0) return 0;
    // Steps the content's coin values use: round hundreds for the large
    // bases, tens for the stalls' sale values and prices (20 to 800); a
    // step of 100 would round a base under 200 down to 0 at its low draws.
    const int64_t step = base >= 1000 ? 100 : base >= 10 ? 10 : 1;
    // The double modulo brings a negative draw into 0 to kPriceDraws - 1. Draw 0 gives 15 tenths,
    // that is 1.5 times the base.
    const int64_t tenths = 15 - (draw % kPriceDraws + kPriceDraws) % kPriceDraws;
    const int64_t raw = tenths * base / 10;
    // The least step at or above half the base; a half-base interval
    // always holds one, as the interval is as wide as base >= step.
    const int64_t least = (int64_t(base) + 2 * step - 1) / (2 * step) * step;
    // Example: base 300 has step 10, and draw 0 gives raw 450, so 450. The floor is least = (300 +
    // 19) / 20 * 10 = 150. For base 150 the floor is 80.
    return int32_t(std::max(raw / step * step, least));
}

int32_t GameObject::DescCost(int32_t costKind, int32_t type, int32_t atLevel) const
{
    // An atLevel of -1 means the stall's current level.
    const int32_t at = atLevel == -1 ? level : atLevel;
    const SStallDesc& d = desc_;
    // Any costKind and type pair not listed reads 0. For example, type 0 with costKind 2 gives 0,
    // while costKind 4 gives Money.sell.
    switch (costKind)
    {
    case 0:
        if (type == 0) return At(d.money.build, at, "Money.build");
        if (type == 1) return At(d.workers.build, at, "Worker.build");
        if (type == 2) return At(d.mana.build, at, "Mana.build");
        return 0;
    case 1:
        if (type == 0) return At(d.money.repair, at, "Money.repair");
        if (type == 1) return At(d.workers.repair, at, "Worker.repair");
        if (type == 2) return At(d.mana.repair, at, "Mana.repair");
        return 0;
    case 2:
        if (type == 1) return At(d.workers.sell, at, "Worker.sell");
        if (type == 2) return At(d.mana.sell, at, "Mana.sell");
        return 0;
    case 3: return type == 0 ? At(d.money.pay, at, "Money.pay") : 0;
    case 4: return type == 0 ? At(d.money.sell, at, "Money.sell") : 0;
    default: return 0;
    }
}

int32_t GameObject::DescPrice(bool randomise)
{
    const int32_t base = At(desc_.money.pay, level, "Money.pay");
    // The base is the pay value at the current level. With randomise set it goes through
    // PriceFromDraw with a fresh draw.
    return randomise ? RandomizePrice(base) : base;
}

int32_t GameObject::ManaRefund() const
{
    // A broken stall refunds nothing.
    if (state == kStateBroken) return 0;
    int32_t sum = 0;
    for (int32_t l = 0; l <= level; ++l) sum += At(desc_.mana.build, l, "Mana.build");
    // The refund is half the build mana of levels 0 through the current level, rounded down to a
    // multiple of 5. Example: 30 + 25 = 55 gives 55 / 10 * 5 = 25.
    return sum / 10 * 5;
}

// --- Service places ---

void GameObject::BuildPlaces(bool second)
{
    using C = SGameObjectCommon;
    // The list is chosen by set (first or second) and side. The list of ways out is read at inList
    // + 1, right after its list of ways in.
    const int32_t inList = second ? (rightSide ? C::kRightStallIn : C::kLeftStallIn)
                                  : (rightSide ? C::kRightHouseIn : C::kLeftHouseIn);
    const auto& ins = common_.paths[static_cast<size_t>(inList)];
    const auto& outs = common_.paths[static_cast<size_t>(inList + 1)];
    places_.clear();
    if (ins.empty() && FirstShortReport(desc_, second ? "second place set" : "first place set"))
        LogPrintf("ERROR: stall description %d (%s) finds no service places; walkers do not come", desc_.id,
                  desc_.name.CStr());
    // A way in without a matching way out gives that place an empty pathOut.
    if (outs.size() < ins.size() && FirstShortReport(desc_, "place way out"))
        LogPrintf("ERROR: a service place has no way out; its walkers leave where they stand");
    const auto shift = [&](const std::vector<TPoint>& path) {
        std::vector<TPoint> out;
        out.reserve(path.size());
        // Paths are moved by the stall's place offset, so each stall gets its own copy.
        for (const TPoint& p : path) out.push_back({p.x + placeOffsetX, p.y + placeOffsetY});
        return out;
    };
    for (size_t i = 0; i < ins.size(); ++i)
    {
        SPlace place;
        place.pathIn = shift(ins[i]);
        if (i < outs.size()) place.pathOut = shift(outs[i]);
        places_.push_back(std::move(place));
    }
}

void GameObject::BuildServicePlaces()
{
    // The first place set is used.
    BuildPlaces(false);
}

int32_t GameObject::FindFreePlace() const
{
    // This gives the first place with no occupant. It gives -1 when every place is taken or there
    // are none.
    for (size_t i = 0; i < places_.size(); ++i)
        if (places_[i].occupant == -1) return static_cast<int32_t>(i);
    return -1;
}

std::vector<TPoint> GameObject::GetPlacePathIn(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= places_.size()) return {};
    // Returns a copy of the path. A bad index gives an empty path.
    return places_[static_cast<size_t>(index)].pathIn;
}

std::vector<TPoint> GameObject::GetPlacePathOut(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= places_.size()) return {};
    return places_[static_cast<size_t>(index)].pathOut;
}

void GameObject::AddVisitor(int32_t walkerId)
{
    // Duplicates are kept, and RemoveVisitor erases only the first match.
    visitors_.push_back(walkerId);
}

void GameObject::RemoveVisitor(int32_t walkerId)
{
    auto it = std::find(visitors_.begin(), visitors_.end(), walkerId);
    if (it != visitors_.end()) visitors_.erase(it);
}

void GameObject::OccupyPlace(int32_t walkerId, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= places_.size()) return;
    places_[static_cast<size_t>(index)].occupant = walkerId;
}

void GameObject::FreePlace(int32_t walkerId, int32_t index)
{
    (void)walkerId;
    if (index < 0 || static_cast<size_t>(index) >= places_.size()) return;
    // The place is freed whoever holds it; walkerId is not compared.
    places_[static_cast<size_t>(index)].occupant = -1;
}

void GameObject::ReleaseAllPlaces()
{
    for (SPlace& place : places_)
    {
        if (place.occupant == -1) continue;
        const int32_t walker = place.occupant;
        // Cleared first: the customer's going may ask the stall back.
        place.occupant = -1;
        level_.RemoveCustomer(walker);
    }
}

// --- Questions ---

bool GameObject::CanDoAction(int32_t action) const
{
    // A locked stall allows no action at all.
    if (!active) return false;
    // Actions 1, 2 and 4 are allowed in any state. Action 3 needs a working stall below maxLevel_,
    // 5 needs a broken one, and 6 and 8 need a working one. Any other number is refused.
    switch (action)
    {
    case 1:
    case 2:
    case 4: return true;
    case 3: return state == kStateWorking && level < maxLevel_;
    case 5: return state == kStateBroken;
    case 6:
    case 8: return state == kStateWorking;
    default: return false;
    }
}

bool GameObject::IsServiceable(int32_t need) const
{
    if (!active || state != kStateWorking || outOfService != 0) return false;
    // Need 0 is met only by trade stalls, and need 2 only by stalls above level 0. Any other need
    // is met by any stall that is active, working and in service.
    if (need == 0) return kind == kStallTrade;
    if (need == 2) return level > 0;
    return true;
}

bool GameObject::IsWorking() const
{
    return active && state == kStateWorking && (kind == kStallAttraction || kind == kStallTrade);
}


// --- The timed-state pattern ---

void GameObject::Notify(int32_t left, int32_t entered)
{
    // Notify runs before the state changes, so the listener gets both the old state and the new
    // one. With no listener set it does nothing.
    if (stateChanged) stateChanged(id, left, entered);
}

void GameObject::RestartClock()
{
    clock.Reset();
    clock.Start();
}

void GameObject::EnterTimed(int32_t newState, int32_t duration)
{
    Notify(state, newState);
    state = newState;
    RestartClock();
    // The duration is in the clock's time, which starts from zero here.
    timerTarget_ = duration;
    barShown_ = true;
}

bool GameObject::StepTimed()
{
    const int32_t now = clock.GetTime();
    // A state without a duration shows a full bar and ends on this step.
    SetProgress(timerTarget_ > 0 ? static_cast<float>(now) / static_cast<float>(timerTarget_) : 1.0f);
    if (action_) action_->Update();
    // The state ends only once the time passes the target, not when it reaches it. The caller then
    // finishes the state.
    if (now <= timerTarget_) return false;
    barShown_ = false;
    return true;
}

void GameObject::StartAction(const char* script, int32_t workers, std::vector<TString> texts,
                             std::vector<TPoint> points)
{
    action_ = level_.NewActionEffect();
    // With no effect, the state still runs on its timer, just without the effect.
    if (!action_) return;
    action_->SetExtras(std::move(texts), std::move(points));
    action_->SetActionCallback([this](int32_t group, float value) { SetGroupAlpha(group, value); });
    // The effect gets the stall's position, the state's duration and this clock, so it runs in
    // step with the bar.
    action_->Start(script, x, y, timerTarget_, clock, workers);
}

void GameObject::Sound(const char* name)
{
    level_.PlaySound(name, false);
}

void GameObject::ReopenPanel()
{
    // The services tab is reopened only for the selected stall, so its panel shows the new state
    // or offer.
    if (selected) level_.SelectTab(kTabServices, true);
}

// --- States ---

void GameObject::SetIdle(bool enter)
{
    // Leaving idle does nothing.
    if (!enter) return;
    Notify(state, kStateIdle);
    state = kStateIdle;
    PlayLayerAnims(false);
}

void GameObject::Work(bool enter)
{
    if (enter) EnterWork();
    // After entering, one step runs at once.
    WorkStep();
}

void GameObject::EnterWork()
{
    Notify(state, kStateWorking);
    buyerWaiting = false;
    state = kStateWorking;
    for (SLayer& layer : layers_)
        if (layer.layerKind == TMySpritePattern::kAnimated)
            static_cast<TMyAnimSprite*>(layer.sprite.get())->Play("DoAnim");
    for (SParticleRef& p : particles_)
        if (p.anchor == -1 && p.particle != nullptr) p.particle->Start();
    barShown_ = false;
    RestartClock();
    if (active)
    {
        PlayLayerAnims(true);
        // An active stall breaks at breakTime_ plus a random count of whole seconds from
        // breakRand_. Example: 60000 and 20000 give a time from 60000 to 79000. When
        // SumStallsByType(3, x, y) is non-zero it never breaks.
        if (level_.SumStallsByType(3, x, y) != 0)
            timerTarget_ = kNever;
        else
            timerTarget_ = RandomPart(breakRand_) * 1000 + breakTime_;
    }
    else
    {
        PlayLayerAnims(false);
        OverlayImage(sellOverlayImage_, 1.0f);
        if (overlay_) overlay_->visible = true;
        if (sleepRounds_ == 0)
            timerTarget_ = sleepTime_ != 0 ? sleepTime_ + level_.Random() % 15000 : 0;
        else
            timerTarget_ = RandomPart(sleepRand_) * 1000;
        // SetActive(true) sets the round count back to 0.
        ++sleepRounds_;
    }
    StopEffect();
}

void GameObject::WorkStep()
{
    if (!active && lockFading_) SwitchLock(false, false);
    // Nothing happens until the timer has passed.
    if (clock.GetTime() <= timerTarget_) return;

    if (active)
    {
        // When the timer runs out, an active stall breaks.
        Break(true, false);
        return;
    }
    RestartClock();
    bool flipped = false;
    // For a locked stall the offer flips on each expiry. An offer that is on while the stall is
    // selected stays on, and only its timer restarts.
    if (!(offerOn && selected))
    {
        offerOn = !offerOn;
        flipped = true;
    }
    if (offerOn)
    {
        const int32_t steps = offerRand_ / 1000;
        // When offerRand_ has no whole second, the offer lasts exactly offerTime_.
        timerTarget_ = steps != 0 ? RandomPart(offerRand_) * 1000 + offerTime_ : offerTime_;
        if (flipped) SwitchLock(true, false);
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_buy_start");
    }
    else
    {
        // Ending the offer locks the stall again. The next offer waits only the random seconds
        // from sleepRand_.
        SetActive(false, false);
        timerTarget_ = RandomPart(sleepRand_) * 1000;
    }
}

void GameObject::Build(bool enter)
{
    if (enter)
    {
        EnterTimed(kStateBuilding, buildTime_);
        // The layers stay invisible during the build and come back when it ends. Work(true) then
        // starts the break timer.
        SetLayersAlpha(0.0f);
        StartAction(kEffectBuild, At(desc_.workers.build, level, "Worker.build"));
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_build");
        return;
    }
    if (!StepTimed()) return;
    Sound("game_logic_audio:audio/sound/game_logic/game_object/finish_build");
    SetLayersAlpha(1.0f);
    action_.reset();
    Work(true);
}

void GameObject::Upgrade(bool enter)
{
    if (enter)
    {
        EnterTimed(kStateUpgrading, upgradeTime_);
        // The level is raised on entry. The star place and the workers therefore use the new
        // level.
        ++level;
        const TPoint off = StarOffset(level);
        const TPoint at{x + off.x, y + off.y};
        auto star = std::make_unique<TMySprite>("effect:images/game_logic/effect/upgrade/star", true);
        star->SetPosition(static_cast<float>(at.x), static_cast<float>(at.y));
        star->UpdateTransform();
        // The star sprite is made hidden, and its point is passed to the effect.
        star->visible = false;
        stars_.push_back(std::move(star));
        StartAction(kEffectUpgrade, At(desc_.workers.build, level, "Worker.build"), {}, {at});
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_upgrade");
        return;
    }
    if (!StepTimed()) return;
    Sound("game_logic_audio:audio/sound/game_logic/game_object/finish_upgrade");
    action_.reset();
    Work(true);
}

void GameObject::Break(bool enter, bool noEffect)
{
    if (!enter) return;
    Notify(state, kStateBroken);
    state = kStateBroken;
    SetLayersVisible(false);
    PlayLayerAnims(false);
    OverlayImage(breakImage_, 1.0f);
    // noEffect skips only PlayEffect(0); the overlay and the release of places still happen.
    if (!noEffect) PlayEffect(0);
    // Customers at the stall are sent away as it breaks.
    ReleaseAllPlaces();
    // No break sound in the level's last moments.
    if (level_.GetTimeLeftFraction() > 0.05f)
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_break");
    infoChanged = true;
}

void GameObject::Repair(bool enter)
{
    if (enter)
    {
        EnterTimed(kStateRepairing, repairTime_);
        StopEffect();
        StartAction(kEffectRepair, At(desc_.workers.repair, level, "Worker.repair"));
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_repair");
        infoChanged = true;
        return;
    }
    if (!StepTimed()) return;
    if (selected) SetSelected(true);
    PlayLayerAnims(true);
    Sound("game_logic_audio:audio/sound/game_logic/game_object/finish_repair");
    action_.reset();
    ++repairCount_;
    Work(true);
}

void GameObject::Crash(bool enter)
{
    if (enter)
    {
        // This is worked out before the state becomes crashing. A broken or out-of-goods stall
        // crashes with the break images, any other with the sale images.
        const bool broken = state == kStateBroken || IsOutOfGoods();
        Notify(state, kStateCrashing);
        state = kStateCrashing;
        RestartClock();
        timerTarget_ = crashTime_;
        barShown_ = true;
        ReleaseAllPlaces();
        SetLayersVisible(false);
        PlayLayerAnims(false);
        TString image;
        if (broken)
        {
            image = breakEffectImage_;
            OverlayImage(breakImage_, 1.0f);
            StopEffect();
        }
        else
        {
            image = sellImage_;
            OverlayImage(sellOverlayImage_, 1.0f);
        }
        StartAction(kEffectSell, At(desc_.workers.sell, level, "Worker.sell"), {image});
        if (overlay_) overlay_->SetAlpha(1.0f);
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_crash");
        return;
    }
    if (!StepTimed()) return;
    Sound("game_logic_audio:audio/sound/game_logic/game_object/finish_crash");
    action_.reset();
    // Once the crash ends, the slot is freed and the stall is marked for removal. Listeners get
    // kStateGone.
    level_.FreeSlot(slotIndex);
    removeMe = true;
    Notify(kStateCrashing, kStateGone);
}

void GameObject::Purchase(bool enter)
{
    if (enter)
    {
        // Before the report: the level books only locked stalls on offer.
        offerOn = true;
        EnterTimed(kStatePurchase, purchaseTime_);
        return;
    }
    if (!StepTimed()) return;
    // Finishing a purchase unlocks the stall and starts its working round.
    SetActive(true, false);
    offerOn = false;
    Sound(kBuyFinishSound);
    Work(true);
}

void GameObject::FindBuyer(bool enter)
{
    if (enter)
    {
        EnterTimed(kStateFindBuyer, findBuyerTime_);
        buyerWaiting = false;
        OverlayImage(sellOverlayImage_, 1.0f);
        ReleaseAllPlaces();
        StopEffect();
        PlayLayerAnims(false);
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_sell_find");
        return;
    }
    if (!StepTimed()) return;
    PlayEffect(10);
    SetIdle(true);
    buyerWaiting = true;
    Sound("game_logic_audio:audio/sound/game_logic/game_object/go_sell_find_finish");
    // Every kind offers what its description pays for a sale at its level.
    offer = RandomizeOffer(At(desc_.money.sell, level, "Money.sell"));
    ReopenPanel();
}

void GameObject::Sell(bool enter)
{
    if (enter)
    {
        EnterTimed(kStateSelling, sellTime_);
        StopEffect();
        Sound("game_logic_audio:audio/sound/game_logic/game_object/go_sell");
        return;
    }
    if (!StepTimed()) return;
    // Listeners first see selling end as idle. Work(true) then reports the move into working.
    Notify(kStateSelling, kStateIdle);
    Sound("game_logic_audio:audio/sound/game_logic/game_object/go_sell_finish");
    // The sold stall is locked and starts its sleep and offer rounds again.
    SetActive(false, false);
    Work(true);
}

void GameObject::SetActive(bool on, bool instant)
{
    active = on;
    if (on)
    {
        SetLayersVisible(true);
        PlayLayerAnims(true);
        // Resetting the rounds means a later lock begins with the full first sleep.
        sleepRounds_ = 0;
    }
    else
    {
        PlayLayerAnims(false);
        SetLayersVisible(false);
        OverlayImage(sellOverlayImage_, 1.0f);
        if (overlay_) overlay_->visible = true;
        SwitchLock(true, instant);
    }
    // The offer is cleared whether the stall is opened or locked.
    offerOn = false;
    ReopenPanel();
}

void GameObject::SetTimerNever()
{
    // Only an active, working stall stops breaking; other states keep their timers.
    if (active && state == kStateWorking) timerTarget_ = kNever;
}
