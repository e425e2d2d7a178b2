// TGameLogic::LoadLevel: a begun level built from its scripts, in six steps.
#include <algorithm>
#include <climits>

#include "core/Log.h"
#include "core/Saturate.h"
#include "game/level/GameLogic.h"
#include "game/app/LevelScript.h"
#include "game/app/TextFormat.h"
#include "script/LuaTable.h"

namespace
{

using namespace levelscript;

const char kGameInfoFile[] = "scripts/game_logic/game_logic_info.lua";
const char kLevelInfoFile[] = "scripts/levels/level_%d_info.lua";

// The level's settings of one description (entry "<what>" of Trade, Bonus or
// Attr). Its times and their random parts cannot be negative: below 0 they
// are taken as 0, each logged.
void ReadDescriptionSettings(const TLevelScript& script, const TLuaTable& entry, const TString& what,
                             SStallDesc& desc)
{
    desc.draft = Flag(entry, "is_draft");
    desc.draftAccess = Flag(entry, "is_draft_access");
    auto ms = [&](const char* key, int32_t def = 0)
    { return script.Amount(Number(entry, key, def), def, TString::Format("%s.%s", what.CStr(), key).CStr()); };
    SStallDesc::STimes& t = desc.time;
    t.breakTime = ms("time_break");
    t.breakRand = ms("time_break_rand");
    t.sleep = ms("time_sleep");
    t.sleepRand = ms("time_sleep_rand", 5000);
    t.offer = ms("time_pay");
    t.offerRand = ms("time_pay_rand", 5000);
    if (desc.kind != kStallBonus) return;
    auto& bonus = static_cast<SBonusStallDesc&>(desc);
    bonus.festWait = ms("fest_time_wait", 500000);
    bonus.festWaitRand = ms("fest_time_wait_rand", 10);
    bonus.festDuration = ms("fest_time_do", 10);
    bonus.festDurationRand = ms("fest_time_do_rand", 10);
}

}  // namespace

bool TGameLogic::LevelScriptFailed(const TLevelScript& script) const
{
    TString why;
    if (!script.Failed(&why)) return false;
    LogPrintf("level %d not started: %s failed: %s", level_.levelNumber, script.FileName().CStr(),
              why.CStr());
    return true;
}

bool TGameLogic::LoadLevel()
{
    level_.timeFlags.clear();
    // What a level info without its tables leaves: the defaults, never the
    // previous level's values.
    level_.landWorker = 1;
    level_.landMana = 100;
    level_.customerSettings = SCustomerSettings();
    level_.nextCustomerCheck = 0;
    {
        TLevelScript info(kGameInfoFile);
        ReadGameCaptions(info, true);
    }
    LoadDescriptions();
    {
        // A level whose info or layout did not run, or was stopped while it
        // was read, would start without its tasks, money or map: one that
        // can never be won.
        TLevelScript level(TString::Format(kLevelInfoFile, level_.levelNumber));
        if (LevelScriptFailed(level)) return false;
        ReadLevelInfo(level);
        if (LevelScriptFailed(level)) return false;
    }
    ResolveDescriptionIds();
    return LoadLayout();
}

void TGameLogic::ReadLevelInfo(TLevelScript& script)
{
    const std::pair<int32_t, const char*> kinds[] = {{kStallTrade, "Trade"}, {kStallBonus, "Bonus"},
                                                     {kStallAttraction, "Attr"}};
    for (const auto& [kind, name] : kinds)
    {
        const std::unique_ptr<TLuaTable> table = script.Table(name);
        if (!table) continue;
        auto& list = level_.descriptions[kind];
        for (const TLuaRow& row : TLuaRows(*table, name))
        {
            const size_t i = static_cast<size_t>(row.index - 1);
            if (i >= list.size()) break;
            if (row.table)
                ReadDescriptionSettings(script, *row.table, TString::Format("%s[%d]", name, row.index), *list[i]);
        }
    }

    // The money task's target, which the story's money text names.
    int32_t moneyTarget = -1;
    if (auto main = script.Table("Main"))
    {
        // Times, counts and amounts below 0 are taken as 0 (each logged).
        auto amount = [&](const char* key, int32_t def = 0)
        { return script.Amount(Number(*main, key, def), def, TString::Format("Main.%s", key).CStr()); };
        const int32_t sec = amount("time_sec");
        GetHud().StartClock(amount("time_min"), sec);
        const int32_t expSec = amount("time_exp_sec");
        GetHud().SetExpertTime(amount("time_exp_min"), expSec);
        if (auto tasks = script.Array(*main, "task", "Main"))
            for (const TLuaRow& row : TLuaRows(*tasks, "Main.task"))
            {
                if (!row.table) continue;
                const TLuaTable& t = *row.table;
                const int length = t.GetCount();
                if (length < 3 || length > 6) continue;
                const int32_t a = length >= 4 ? IntAt(t, 3, -1) : -1;
                const int32_t b = length >= 5 ? IntAt(t, 4, -1) : -1;
                const int32_t c = length >= 6 ? IntAt(t, 5, -1) : -1;
                // What the task asks for (its value 2) is a count.
                const int32_t target =
                    script.Amount(t.GetNumberAt(2, -1), -1, TString::Format("Main.task[%d] value 2", row.index).CStr());
                GetHud().AddTaskCondition(IntAt(t, 1, -1), target, t.GetStringAt(length, TString("0-0")), a, b, c);
                if (IntAt(t, 1, -1) == kTaskMoney && moneyTarget < 0) moneyTarget = target;
            }
        level_.economic->SetMoney(amount("start_gold"));
        level_.economic->SetMana(amount("start_mana"));
        level_.economic->SetWorkers(amount("start_worker"), true);
        level_.landWorker = amount("land_worker", 1);
        level_.landMana = amount("land_mana", 100);
    }

    if (auto story = script.Table("Story", false))
    {
        level_.story.startCharacter = Int(*story, "start_character");
        level_.story.startText = Label(*story, "start_text");
        level_.story.finishCharacter = Int(*story, "finish_character");
        level_.story.finishText = Label(*story, "finish_text");
        // Its number is grouped as every number a player reads.
        level_.story.moneyText = Label(*story, "money_text_text");
        if (moneyTarget >= 0) level_.story.moneyText = FormatThousands(moneyTarget, level_.story.moneyText);
    }

    if (!level_.restoring)
        if (auto waves = script.Table("Monsters"))
            for (const TLuaRow& row : TLuaRows(*waves, "Monsters"))
            {
                if (!row.table) continue;
                const TLuaTable& w = *row.table;
                const int32_t spread = IntAt(w, 3);
                // A spread of 0 or less adds nothing to the base time.
                const int64_t extra = spread > 0 ? Random() % spread : 0;
                const int64_t due = ClampToInt32(int64_t{IntAt(w, 2)} + extra);
                SpawnEvent event;
                event.dueTime = static_cast<int32_t>(due);
                event.repeatInterval = IntAt(w, 9, 30000);
                event.type = IntAt(w, 1);
                event.entryIndex = IntAt(w, 4);
                event.manaReward = IntAt(w, 5, 100);
                event.health = IntAt(w, 6, 100);
                event.damage = IntAt(w, 7, 20);
                event.value = IntAt(w, 8, 5000);
                AddSpawnEvent(event);
            }

    if (auto customer = script.Table("Customer"))
    {
        level_.customerSettings.price = Int(*customer, "price");
        level_.customerSettings.interval = Int(*customer, "time");
        level_.nextCustomerCheck = level_.customerSettings.interval;
        level_.customerSettings.weights.clear();
        if (auto prob = script.Array(*customer, "prob", "Customer")) level_.customerSettings.weights = Ints(*prob, "prob");
    }
}
