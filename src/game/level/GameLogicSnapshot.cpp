// TGameLogic: a level in progress kept in the profile. Saving fills the
// snapshot from the running level; restoring replays it over the freshly
// loaded level, building every stall again through the action dispatcher
// without paying, so income, coverage and targets come out as in play.
#include <algorithm>

#include "core/Log.h"
#include "game/app/AppEvents.h"
#include "game/app/Player.h"
#include "game/level/GameLogic.h"

namespace
{

// Records of one kind that were passed over or changed: counted, and
// logged once with the first.
struct TSkipped
{
    int32_t count = 0;
    TString first;
    void Note(const TString& record)
    {
        if (count++ == 0) first = record;
    }
    void Log(const char* what) const
    {
        if (count > 0) LogPrintf("RestoreLevelState: %d %s (the first: %s)", count, what, first.CStr());
    }
};

}  // namespace

LevelSnapshot TGameLogic::MakeSnapshot() const
{
    LevelSnapshot s;
    s.Clear();
    s.level = level_.levelNumber;
    // Nothing to resume: no level, a level won or being won, or its result
    // card up.
    if (!level_.hud || !level_.economic) return s;
    const int32_t tasks = level_.hud->GetTaskCount();
    if (tasks > 0 && level_.hud->GetCompletedTaskCount() >= tasks) return s;
    if (level_.winRunning || level_.winReported) return s;
    if (GetTopModalName() == TString("game_over")) return s;
    s.valid = true;

    s.levelTime = mainClock_.GetTime();
    s.money = level_.economic->GetMoney();
    s.mana = level_.economic->GetMana();
    s.workers = level_.economic->GetWorkers();

    // The slots of stalls being destroyed are free for building, as the
    // destruction leaves them.
    std::vector<int32_t> destroyedOn;
    for (const auto& stall : level_.stalls)
        if (stall->IsDestroying()) destroyedOn.push_back(stall->slotIndex);
    for (size_t i = 0; i < level_.slots.size(); ++i)
    {
        const SSlot& slot = *level_.slots[i];
        const bool freed = std::find(destroyedOn.begin(), destroyedOn.end(), static_cast<int32_t>(i)) !=
                           destroyedOn.end();
        if (slot.beingBought || freed)
            s.slots.push_back({slot.id, false, true});
        else
            s.slots.push_back({slot.id, slot.forSale, slot.free});
    }

    // A stall whose break is under way (a monster's attack that will break
    // it) is kept as broken: the break is as good as done.
    std::vector<int32_t> beingBroken;
    for (const auto& monster : level_.monsters)
        if (const int32_t id = monster->GetStallBeingBroken(); id != -1) beingBroken.push_back(id);
    for (const auto& stall : level_.stalls)
    {
        if (stall->IsDestroying()) continue;
        LevelSnapshot::GameObject o;
        o.kind = stall->kind;
        o.description = stall->descriptionId;
        o.slotIndex = stall->slotIndex;
        // Owned, or paid for already (being bought) or being sold.
        o.placed = stall->active || stall->state == kStateSelling || stall->state == kStatePurchase;
        o.upgradeLevel = stall->level;
        o.broken = stall->state == kStateBroken ||
                   std::find(beingBroken.begin(), beingBroken.end(), stall->id) != beingBroken.end();
        if (stall->kind == kStallTrade)
        {
            // The load on its way is paid for: the stall comes back with it
            // in stock.
            int64_t coming = 0;
            for (const auto& c : level_.couriers)
                if (c->GetTargetStallId() == stall->id) coming += std::max(0, c->GetLoad());
            o.goodsRoom = static_cast<int32_t>(std::max<int64_t>(0, stall->GetGoodsRoom() - coming));
        }
        s.gameObjects.push_back(o);
    }

    s.payDrafts = level_.hud->GetPayDrafts();
    s.tradeTasks = level_.counters[kStallTrade];
    s.bonusTasks = level_.counters[kStallBonus];
    s.attrTasks = level_.counters[kStallAttraction];
    s.goodsSold = level_.goodsSold;
    s.slotsBought = level_.slotsBought;
    for (const SpawnEvent& e : level_.spawnQueue) s.monsters.push_back(e.ToSnapshot());
    s.monsterKills = level_.hud->GetMonsterKills();
    s.taskGroup = level_.hud->GetShownTaskGroup();
    return s;
}

void TGameLogic::SaveLevelState()
{
    TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr) return;
    const LevelSnapshot s = MakeSnapshot();
    // Said once the profile has it: a save that failed must not read as kept.
    const bool stored = player->SaveLevelState(s);
    LogPrintf("SaveLevelState: level %d, %s", s.level,
              !stored    ? (player->RefusesLevelSave(s.level)
                                    ? "NOT saved: the profile holds another level unfinished"
                                    : "NOT saved: the profile could not be written")
              : s.valid && SavedListOverLimit(s) != nullptr ? "NOT saved for resuming: a list is too long"
              : s.valid ? "saved"
                        : "nothing to resume");
}

TGameLogic::TRestored TGameLogic::RestoreStall(const LevelSnapshot::GameObject& record)
{
    if (record.kind < kStallAttraction || record.kind > kStallBonus) return TRestored::kNothing;
    // A stall keeps its description by the description's place in the
    // game's offering order, not by its place in the level's list (a level
    // offering the second of the order alone holds it first).
    const SStallDesc* found = nullptr;
    if (record.description >= 0)
        for (const auto& d : level_.descriptions[record.kind])
            if (d && d->id == record.description)
            {
                found = d.get();
                break;
            }
    SSlot* slot = GetSlot(record.slotIndex);
    if (found == nullptr || slot == nullptr) return TRestored::kNothing;
    // 1.
    slot->forSale = false;
    slot->beingBought = false;
    slot->free = true;
    // 2.
    const SStallDesc& desc = *found;
    if (!BuyStall(record.kind, desc.id)) return TRestored::kNothing;
    slot->SetPictureAlpha(0.0f);
    AddGameObject(std::move(level_.dragged), record.slotIndex, false);
    TLevelStall* stall = level_.stalls.back().get();
    const int32_t id = stall->id;
    // 3.
    if (!record.placed) stall->SetActive(false, false);
    // 4, 5. Built and upgraded, no more often than the description has
    // levels.
    const int32_t most = std::max(0, desc.levelCount - 1);
    const int32_t upgrades = std::clamp(record.upgradeLevel, 0, most);
    const TRestored restored = upgrades != record.upgradeLevel ? TRestored::kClamped : TRestored::kStall;
    RaiseProvidedStall(id, upgrades);
    stall = FindStall(id);
    if (stall == nullptr) return restored;
    // 6, 7. The state and the stock as they were, the stock within the
    // stall's room. A broken stall breaks after its stock is back: a trade
    // stall that broke with no goods left comes back broken, not merely
    // empty under the out-of-goods picture.
    const auto restoreStock = [&] {
        if (record.kind != kStallTrade || stall->kind != kStallTrade) return;
        const int32_t capacity = stall->GetGoods() + stall->GetGoodsRoom();
        const int32_t room = std::clamp(record.goodsRoom, 0, std::max(0, capacity));
        if (room > 0) stall->SellGoods(room);
    };
    if (record.broken)
    {
        restoreStock();
        stall->Break(true, false);
    }
    else
    {
        stall->state = kStateWorking;
        stall->Work(true);
        restoreStock();
    }
    return restored;
}

void TGameLogic::RestoreLevelState()
{
    TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr) return;
    // 1.
    const LevelSnapshot s = player->GetSavedLevel();
    LogPrintf("RestoreLevelState: level %d", s.level);
    // 2.
    mainClock_.SetTime(s.levelTime);
    level_.economic->SetMoney(s.money);
    level_.economic->SetMana(s.mana);
    level_.economic->SetWorkers(s.workers, false);
    // Records that name nothing here are skipped, each kind logged once with
    // its count and its first record: a damaged file may hold thousands.
    // 3.
    TSkipped noSlot;
    for (const LevelSnapshot::Slot& record : s.slots)
    {
        SSlot* slot = nullptr;
        for (auto& candidate : level_.slots)
            if (candidate->id == record.id) slot = candidate.get();
        if (slot == nullptr)
        {
            noSlot.Note(TString::Format("slot %d", record.id));
            continue;
        }
        slot->forSale = record.forSale;
        slot->free = record.freeForBuilding;
        slot->beingBought = false;
        slot->SwitchPictures();
    }
    noSlot.Log("slot records name no slot of the level; skipped");
    // 4.
    TSkipped noStall;
    TSkipped clamped;
    for (const LevelSnapshot::GameObject& record : s.gameObjects)
    {
        const TString named = TString::Format("kind %d, description %d on slot %d, upgrade level %d", record.kind,
                                              record.description, record.slotIndex, record.upgradeLevel);
        switch (RestoreStall(record))
        {
            case TRestored::kNothing:
                noStall.Note(named);
                break;
            case TRestored::kClamped:
                clamped.Note(named);
                break;
            case TRestored::kStall:
                break;
        }
    }
    noStall.Log("stall records name no stall kind, description or slot of the level; skipped");
    clamped.Log("stall records name more upgrades than their stall has; restored with its most");
    // 5.
    std::vector<LevelSnapshot::PayDraft> drafts;
    TSkipped noDraft;
    for (const LevelSnapshot::PayDraft& d : s.payDrafts)
    {
        if (d.stallKind < kStallAttraction || d.stallKind > kStallBonus || d.description < 0 ||
            static_cast<size_t>(d.description) >= level_.descriptions[d.stallKind].size())
        {
            noDraft.Note(TString::Format("draft %d of kind %d", d.description, d.stallKind));
            continue;
        }
        level_.descriptions[d.stallKind][static_cast<size_t>(d.description)]->draft = false;
        drafts.push_back(d);
    }
    noDraft.Log("paid drafts name no description of the level; skipped");
    GetHud().SetPayDrafts(drafts);
    // 6. Counters for the descriptions the level has; none for the rest.
    const std::vector<LevelSnapshot::TaskCounters>* tables[3] = {&s.attrTasks, &s.tradeTasks, &s.bonusTasks};
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        const auto& stored = *tables[kind];
        if (stored.size() != level_.counters[kind].size())
            LogPrintf("RestoreLevelState: %zu counter records for %zu descriptions of kind %d", stored.size(),
                      level_.counters[kind].size(), kind);
        for (size_t i = 0; i < level_.counters[kind].size(); ++i)
            level_.counters[kind][i] = i < stored.size() ? stored[i] : SStallCounters{};
    }
    level_.slotsBought = s.slotsBought;
    level_.goodsSold = s.goodsSold;
    level_.spawnQueue.clear();
    for (const LevelSnapshot::Monster& m : s.monsters) level_.spawnQueue.push_back(SpawnEvent::FromSnapshot(m));
    GetHud().SetMonsterKills(s.monsterKills);
    // The tasks, sorted after this, go on from the one that was shown.
    level_.resumedTaskGroup = s.taskGroup;
    // 7. Forgotten here; the stored one stays until a newer save replaces
    // it or the level ends.
    player->ReleaseSavedLevel();
}
