// The level checks and the rules they read from the game's scripts.
#include "levels/LevelChecks.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "core/FileNames.h"
#include "game/app/LevelSnapshot.h"
#include "game/level/GameObject.h"
#include "game/level/LevelObjects.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"

namespace
{

const char* const kKindNames[3] = {"attraction", "trade stall", "bonus stall"};
// The first walk-grid row under the HUD's tray (the tray's picture stands
// from y 500 to the screen's foot).
constexpr int kTrayTopRow = 50;
const char* const kStallFiles[3] = {"scripts/game_logic/attr/attr_%d.lua", "scripts/game_logic/stall/stall_%d.lua",
                                    "scripts/game_logic/bonus/bonus_%d.lua"};

std::string CellText(TGridCell c)
{
    return "cell " + std::to_string(c.column) + "," + std::to_string(c.row);
}

// A description the level offers: it has an entry, and is no draft the
// player cannot buy.
bool Offered(const SLevelDescription& level, int kind, int32_t number)
{
    if (kind < 0 || kind > 2 || number < 0) return false;
    const auto& entries = level.stalls[static_cast<size_t>(kind)];
    if (static_cast<size_t>(number) >= entries.size()) return false;
    bool draft = false;
    bool access = false;
    for (const auto& [key, value] : entries[static_cast<size_t>(number)].values)
    {
        if (key == "is_draft") draft = value != 0;
        if (key == "is_draft_access") access = value != 0;
    }
    return !draft || access;
}

// The cells a walker heads for at a stall of the description on the slot:
// the entrance and the ends of the service places' ways in and out.
std::vector<TGridCell> StallCells(const SGameObjectCommon& common, const TLevelLayout::SSlotRow& slot,
                                  const SLevelRules::SStall& stall, bool placesToo)
{
    const TGridCell cell = WalkGrid::PixelToCell(slot.x, slot.y);
    const TPoint offset = stall.rightSide ? common.rightEntry : common.leftEntry;
    const TGridCell entrance{cell.column + offset.x, cell.row + offset.y};
    std::vector<TGridCell> cells = {entrance};
    if (!placesToo) return cells;
    using C = SGameObjectCommon;
    const int32_t in = stall.secondPlaces ? (stall.rightSide ? C::kRightStallIn : C::kLeftStallIn)
                                          : (stall.rightSide ? C::kRightHouseIn : C::kLeftHouseIn);
    for (int32_t list : {in, in + 1})
        for (const auto& path : common.paths[static_cast<size_t>(list)])
            if (!path.empty())
                cells.push_back({entrance.column + path.back().x, entrance.row + path.back().y});
    return cells;
}

}  // namespace

bool LoadLevelRules(SLevelRules& rules, std::string& error)
{
    rules = SLevelRules();
    rules.common = ReadGameObjectCommon();
    if (rules.common.paths[SGameObjectCommon::kRightHouseIn].empty())
    {
        error = "scripts/game_logic/game_logic_info.lua: no service places";
        return false;
    }
    // Each numbered script of a pattern in turn, up to the first missing one;
    // false when one has no Main table.
    const auto eachMain = [&error](const char* pattern,
                                   const std::function<void(TLevelScript&, const TLuaTable&)>& read) {
        for (int n = 0;; ++n)
        {
            const TString file = TString::Format(pattern, n);
            if (!FileExists(file)) return true;
            TLevelScript script(file);
            auto main = script.Table("Main");
            if (!main)
            {
                error = std::string(file.CStr()) + ": no Main table";
                return false;
            }
            read(script, *main);
        }
    };
    for (int kind = 0; kind < 3; ++kind)
    {
        const bool ok = eachMain(kStallFiles[kind], [&](TLevelScript& script, const TLuaTable& main) {
            SLevelRules::SStall stall;
            stall.rightSide = levelscript::Flag(main, "is_right_side");
            stall.secondPlaces = kind == 1 && levelscript::Int(main, "trade_type") != 0;
            if (auto money = script.Table("Money", false))
            {
                auto build = script.Array(*money, "build", "Money");
                const int levels = build ? levelscript::Count(*build, "Money.build") : 0;
                stall.saleValues = levelscript::PerLevel(script.Array(*money, "sell", "Money").get(), levels);
                stall.prices = levelscript::PerLevel(script.Array(*money, "pay", "Money").get(), levels);
            }
            stall.nameLabel = levelscript::Text(main, "name").CStr();
            if (kind == 2)
                if (auto lucky = script.Table("Lucky", false))
                    if (auto build = script.Array(*lucky, "build", "Lucky"))
                        stall.luckNeed = levelscript::IntAt(*build, 1);
            if (kind == 0)
                if (auto fun = script.Table("FunCustomer", false))
                    if (auto cnt = script.Array(*fun, "cnt", "FunCustomer"))
                        stall.luckGiven = levelscript::Ints(*cnt, "FunCustomer.cnt");
            rules.stalls[static_cast<size_t>(kind)].push_back(stall);
        });
        if (!ok) return false;
    }
    const bool ok = eachMain("scripts/game_logic/monsters/monster_%d.lua", [&](TLevelScript& script, const TLuaTable& main) {
        SLevelRules::SMonster monster;
        monster.actionId = levelscript::Int(main, "action_id", 1);
        monster.flyer = levelscript::Int(main, "move_type") == 1;
        if (auto bubble = script.Table("BubbleInfo", false)) monster.nameLabel = levelscript::Text(*bubble, "name").CStr();
        rules.monsters.push_back(monster);
    });
    if (!ok) return false;
    while (FileExists(TString::Format("scripts/game_logic/customers/customer_%d.lua", rules.customerTypes)))
        ++rules.customerTypes;
    if (rules.stalls[1].empty() || rules.monsters.empty() || rules.customerTypes == 0)
    {
        error = "the game's stall, monster and customer scripts are not found";
        return false;
    }
    return true;
}

std::vector<std::string> CheckLevel(const SLevelDescription& level, const SLevelRules& rules)
{
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& rule, const std::string& what) { faults.push_back(rule + ": " + what); };

    // Clock and money.
    if (level.timeMin * 60 + level.timeSec <= 0) fault("clock", "the level has no time");
    if (level.gold < 0 || level.mana < 0 || level.workers < 0) fault("stock", "a negative starting stock");

    // What a saved level of it holds: every list within what the game reads
    // back (a longer one would come back as damage).
    {
        const auto within = [&](const std::string& what, size_t count)
        {
            if (count > kMaxSavedRecords)
                fault("saved level", std::to_string(count) + " " + what + "; a saved level holds at most " +
                                         std::to_string(kMaxSavedRecords));
        };
        within("slots", level.layout.slots.size());
        within("monster waves", level.waves.size());
        size_t offered = 0;
        for (int kind = 0; kind < 3; ++kind)
        {
            within(std::string(kKindNames[kind]) + " entries (their task counters)",
                   level.stalls[static_cast<size_t>(kind)].size());
            offered += level.stalls[static_cast<size_t>(kind)].size();
        }
        within("stall entries in all (their drafts)", offered);
        within("monster types (their kill counts)", rules.monsters.size());
    }

    // Descriptions: every entry has its file.
    for (int kind = 0; kind < 3; ++kind)
        if (level.stalls[static_cast<size_t>(kind)].size() > rules.stalls[static_cast<size_t>(kind)].size())
            fault("stalls", std::string("more ") + kKindNames[kind] + " entries than descriptions");

    // Tasks name offered descriptions.
    for (const STaskCondition& task : level.tasks)
    {
        const int32_t kind = task.values[0];
        if (kind < 0 || kind > 12)
        {
            fault("task", task.key + " has no condition kind " + std::to_string(kind));
            continue;
        }
        const bool namesStall = kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10 || kind == 11;
        if (!namesStall) continue;
        const int32_t stallKind = task.values.size() > 2 ? task.values[2] : -1;
        const int32_t number = task.values.size() > 3 ? task.values[3] : -1;
        if (!Offered(level, stallKind, number))
            fault("task", task.key + " names a stall description the level does not offer (kind " +
                              std::to_string(stallKind) + ", number " + std::to_string(number) + ")");
    }
    if (level.tasks.empty()) fault("task", "the level has no task");

    // Waves.
    for (size_t i = 0; i < level.waves.size(); ++i)
    {
        const auto& w = level.waves[i];
        const std::string name = "wave " + std::to_string(i + 1);
        if (w[0] < 0 || static_cast<size_t>(w[0]) >= rules.monsters.size())
            fault("wave", name + " has no monster type " + std::to_string(w[0]));
        if (w[2] <= 0) fault("wave", name + " has spread " + std::to_string(w[2]) + "; it must be above 0");
        if (w[1] < 0) fault("wave", name + " comes before the level starts");
        if (w[3] < 0 || static_cast<size_t>(w[3]) >= level.layout.monsterEntries.size())
            fault("wave", name + " uses monster entry " + std::to_string(w[3]) + ", which the layout lacks");
    }

    // Customers.
    if (level.price <= 0) fault("customer", "price " + std::to_string(level.price) + "; it must be above 0");
    if (level.interval <= 0) fault("customer", "interval " + std::to_string(level.interval) + "; it must be above 0");
    if (level.weights.size() > static_cast<size_t>(rules.customerTypes))
        fault("customer", "more weights than customer types");
    for (size_t i = 0; i < level.weights.size(); ++i)
        if (level.weights[i] <= 0)
            fault("customer", "customer type " + std::to_string(i) + " has weight " +
                                  std::to_string(level.weights[i]) + "; it must be above 0");
    if (level.layout.customerEntries.empty()) fault("reach", "the layout has no customer entry");

    // Stalls standing from the start are offered by the level info.
    for (size_t i = 0; i < level.layout.slots.size(); ++i)
    {
        const auto& slot = level.layout.slots[i];
        if (slot.hasStall &&
            static_cast<size_t>(slot.stallNumber) >= level.stalls[static_cast<size_t>(slot.stallKind)].size())
            fault("stalls", "slot " + std::to_string(i + 1) + " stands a " + kKindNames[slot.stallKind] + " " +
                                std::to_string(slot.stallNumber) + " the level info has no entry for");
    }

    // Sales and purchases: every stall the level has an entry for (those
    // standing from the start among them) is sold for a buyer's offer and,
    // locked, offered for a price, both drawn around its description's
    // values; one drawn as 0 finds no buyer.
    for (int kind = 0; kind < 3; ++kind)
    {
        const auto& files = rules.stalls[static_cast<size_t>(kind)];
        const size_t entries = std::min(level.stalls[static_cast<size_t>(kind)].size(), files.size());
        for (size_t n = 0; n < entries; ++n)
            for (const auto& [what, values] : {std::pair{"an offer", &files[n].saleValues}, {"a price", &files[n].prices}})
                for (size_t at = 0; at < values->size(); ++at)
                {
                    int32_t least = (*values)[at];
                    for (int32_t draw = 0; draw < GameObject::kPriceDraws; ++draw)
                        least = std::min(least, GameObject::PriceFromDraw((*values)[at], draw));
                    if (least <= 0)
                        fault("money", std::string(kKindNames[kind]) + " " + std::to_string(n) + " at level " +
                                           std::to_string(at + 1) + " can draw " + what + " of " +
                                           std::to_string(least) + " (from " + std::to_string((*values)[at]) +
                                           ")");
                }
    }

    // Luck: a charm with a luck need works only while the working Rides give
    // the luck all such charms need; one whose need the level's Rides can
    // never give breaks as it is built and stays broken.
    {
        const int32_t most = MostLuckFromRides(level, rules);
        std::set<size_t> charms;
        for (size_t n = 0; n < level.stalls[2].size(); ++n)
            if (Offered(level, 2, static_cast<int32_t>(n))) charms.insert(n);
        for (const auto& slot : level.layout.slots)
            if (slot.hasStall && slot.stallKind == 2 && slot.stallNumber >= 0) charms.insert(static_cast<size_t>(slot.stallNumber));
        for (const size_t n : charms)
        {
            if (n >= rules.stalls[2].size()) continue;
            const int32_t need = rules.stalls[2][n].luckNeed;
            if (need > most)
                fault("luck", std::string(kKindNames[2]) + " " + std::to_string(n) + " needs luck " +
                                  std::to_string(need) + "; the Rides the level offers give at most " +
                                  std::to_string(most));
        }
    }

    // The HUD's tray covers the screen from y 500 down: a walker whose feet
    // stood there could be neither seen nor clicked.
    bool trayFree = false;
    for (int row = kTrayTopRow; row < level.grid.GetRows() && !trayFree; ++row)
        for (int column = 0; column < level.grid.GetColumns() && !trayFree; ++column)
            if (level.grid.GetCell(column, row) != -1)
            {
                fault("hud", CellText({column, row}) + " lies under the HUD's tray and is free to walk");
                trayFree = true;
            }

    // Reachability, on the grid as the level has it: the slots' footprints
    // blocked.
    WalkGrid grid = level.grid;
    for (const auto& slot : level.layout.slots)
    {
        const TGridCell cell = WalkGrid::PixelToCell(slot.x, slot.y);
        BlockSlotFootprint(grid, cell.column, cell.row, rules.common);
    }
    // The descriptions the level may put on a slot, by kind.
    std::vector<std::pair<int, SLevelRules::SStall>> offered;
    for (int kind = 0; kind < 3; ++kind)
        for (size_t n = 0; n < level.stalls[static_cast<size_t>(kind)].size(); ++n)
            if (n < rules.stalls[static_cast<size_t>(kind)].size() && Offered(level, kind, static_cast<int32_t>(n)))
                offered.emplace_back(kind, rules.stalls[static_cast<size_t>(kind)][n]);
    for (size_t i = 0; i < level.layout.slots.size(); ++i)
        if (level.layout.slots[i].hasStall)
        {
            const auto& slot = level.layout.slots[i];
            const auto& files = rules.stalls[static_cast<size_t>(slot.stallKind)];
            if (static_cast<size_t>(slot.stallNumber) < files.size())
                offered.emplace_back(slot.stallKind, files[static_cast<size_t>(slot.stallNumber)]);
        }

    // Stalls of one side, place set and attack rule head for the same cells.
    std::sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first == 1, a.second.rightSide, a.second.secondPlaces) <
               std::tuple(b.first == 1, b.second.rightSide, b.second.secondPlaces);
    });
    offered.erase(std::unique(offered.begin(), offered.end(),
                              [](const auto& a, const auto& b) {
                                  return (a.first == 1) == (b.first == 1) &&
                                         a.second.rightSide == b.second.rightSide &&
                                         a.second.secondPlaces == b.second.secondPlaces;
                              }),
                  offered.end());
    std::set<std::string> reported;
    const auto reach = [&](const std::string& who, TGridCell from, TGridCell to, size_t slotIndex) {
        const TPathResult path = grid.GetPath(from, to);
        if (path.Ok()) return;
        const std::string line = who + " at " + CellText(from) + " cannot reach slot " + std::to_string(slotIndex + 1) +
                                 " (" + CellText(to) + "): " + PathErrorMessage(path.error);
        if (reported.insert(line).second) fault("reach", line);
    };
    for (size_t i = 0; i < level.layout.slots.size(); ++i)
    {
        const auto& slot = level.layout.slots[i];
        if (slot.firstImage.IsEmpty()) continue;  // nothing is built there
        for (const auto& [kind, stall] : offered)
        {
            // Customers come to attractions and trade stalls; couriers walk
            // in from the same entries to every stall.
            for (const TGridCell entry : level.layout.customerEntries)
                for (const TGridCell to : StallCells(rules.common, slot, stall, true))
                    reach("customer entry", entry, to, i);
            std::set<int32_t> entries;
            for (const auto& w : level.waves)
            {
                if (w[0] < 0 || static_cast<size_t>(w[0]) >= rules.monsters.size()) continue;
                const SLevelRules::SMonster& monster = rules.monsters[static_cast<size_t>(w[0])];
                if (monster.flyer || (monster.actionId == 0 && kind != 1)) continue;
                if (w[3] < 0 || static_cast<size_t>(w[3]) >= level.layout.monsterEntries.size()) continue;
                if (!entries.insert(w[3]).second) continue;
                reach("monster entry", level.layout.monsterEntries[static_cast<size_t>(w[3])],
                      StallCells(rules.common, slot, stall, false)[0], i);
            }
        }
    }
    return faults;
}

int32_t MostLuckFromRides(const SLevelDescription& level, const SLevelRules& rules)
{
    int32_t best = 0;
    for (size_t n = 0; n < level.stalls[0].size() && n < rules.stalls[0].size(); ++n)
        if (Offered(level, 0, static_cast<int32_t>(n)))
            for (const int32_t given : rules.stalls[0][n].luckGiven) best = std::max(best, given);
    const int64_t slots = level.layout.slots.empty() ? 0 : static_cast<int64_t>(level.layout.slots.size()) - 1;
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, slots * best));
}

namespace
{

// A stall, charm or monster of the fair, as the story brings it.
struct SStoryThing
{
    int kind = 0;  // 0 attraction, 1 trade stall, 2 bonus stall, 3 monster
    int number = 0;
    bool operator<(const SStoryThing& o) const { return std::tie(kind, number) < std::tie(o.kind, o.number); }
};

// What the level has: the descriptions it offers or stands from the start,
// and the monsters its waves send.
std::set<SStoryThing> ThingsOf(const SLevelDescription& level)
{
    std::set<SStoryThing> things;
    for (int kind = 0; kind < 3; ++kind)
        for (size_t n = 0; n < level.stalls[static_cast<size_t>(kind)].size(); ++n)
            if (Offered(level, kind, static_cast<int32_t>(n))) things.insert({kind, static_cast<int>(n)});
    for (const auto& slot : level.layout.slots)
        if (slot.hasStall) things.insert({slot.stallKind, slot.stallNumber});
    for (const auto& w : level.waves) things.insert({3, w[0]});
    return things;
}

// The task list as the player reads it, the money target aside.
std::vector<std::vector<int32_t>> TaskList(const SLevelDescription& level)
{
    std::vector<std::vector<int32_t>> list;
    for (const STaskCondition& task : level.tasks)
    {
        std::vector<int32_t> row(task.key.begin(), task.key.end());
        row.push_back(-1);
        row.insert(row.end(), task.values.begin(), task.values.end());
        if (!task.values.empty() && task.values[0] == 0) row.resize(row.size() - (task.values.size() - 1));
        list.push_back(row);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// A task of the level that puts the thing to work: one naming the stall
// description (to run, upgrade, repair, buy the plan of, sell or buy), or,
// for a monster, one counting the monsters sent away.
bool AsksFor(const SLevelDescription& level, const SStoryThing& thing)
{
    for (const STaskCondition& task : level.tasks)
    {
        if (task.values.empty()) continue;
        const int32_t kind = task.values[0];
        if (thing.kind == 3)
        {
            if (kind == 12) return true;
            continue;
        }
        const bool namesStall = kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10 || kind == 11;
        if (namesStall && task.values.size() > 3 && task.values[2] == thing.kind && task.values[3] == thing.number)
            return true;
    }
    return false;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> CheckStory(const std::vector<SLevelDescription>& levels, const SLevelRules& rules,
                                    const std::function<std::string(const std::string&)>& textOf)
{
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& rule, const std::string& what) { faults.push_back(rule + ": " + what); };
    const char* const kThingNames[4] = {"Ride (attraction)", "shop (trade stall)", "charm (bonus stall)", "monster"};

    // No two levels ask the same.
    std::map<std::vector<std::vector<int32_t>>, int> lists;
    for (const SLevelDescription& level : levels)
    {
        const auto [at, added] = lists.emplace(TaskList(level), level.level);
        if (!added)
            fault("tasks", "levels " + std::to_string(at->second) + " and " + std::to_string(level.level) +
                               " ask the same tasks (the money target aside)");
    }

    // A player who plays the levels in turn meets a ground again no sooner
    // than two levels on: no two of any three levels in a row stand on the
    // same layout.
    for (size_t i = 0; i < levels.size(); ++i)
        for (size_t j = i + 1; j < levels.size() && j <= i + 2; ++j)
            if (levels[i].layoutName == levels[j].layoutName)
                fault("grounds", "levels " + std::to_string(levels[i].level) + " and " +
                                     std::to_string(levels[j].level) + " stand on the same layout (\"" +
                                     levels[j].layoutName + "\") within three levels in a row");

    // Each thing, where it first comes, is named by the level's start text
    // and, after the first level, asked for by one of its tasks.
    std::set<SStoryThing> met;
    // The locations in the order the story meets them, with what each brings.
    std::vector<std::pair<int, int>> locations;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const SLevelDescription& level = levels[i];
        const std::string start = level.hasStory ? Lower(textOf(level.startText)) : std::string();
        if (locations.empty() || locations.back().first != level.location) locations.push_back({level.location, 0});
        int brought = 0;
        for (const SStoryThing& thing : ThingsOf(level))
        {
            if (!met.insert(thing).second) continue;
            ++brought;
            ++locations.back().second;
            std::string label;
            if (thing.kind == 3)
            {
                if (thing.number >= 0 && static_cast<size_t>(thing.number) < rules.monsters.size())
                    label = rules.monsters[static_cast<size_t>(thing.number)].nameLabel;
            }
            else if (thing.number >= 0 && static_cast<size_t>(thing.number) < rules.stalls[static_cast<size_t>(thing.kind)].size())
                label = rules.stalls[static_cast<size_t>(thing.kind)][static_cast<size_t>(thing.number)].nameLabel;
            const std::string name = label.empty() ? std::string() : textOf(label);
            const std::string what = std::string(kThingNames[thing.kind]) + " " + std::to_string(thing.number) +
                                     (name.empty() ? std::string() : " (\"" + name + "\")");
            if (name.empty())
                fault("names", "level " + std::to_string(level.level) + " brings the " + what + ", which has no name");
            else if (start.find(Lower(name)) == std::string::npos)
                fault("intro", "level " + std::to_string(level.level) + " brings the " + what +
                                   " first, and its start text does not name it");
            if (i > 0 && !AsksFor(level, thing))
                fault("work", "level " + std::to_string(level.level) + " brings the " + what +
                                  " first, and none of its tasks asks for it");
        }
        const int most = i == 0 ? kFirstLevelNewThings : kLaterLevelNewThings;
        if (brought > most)
            fault("steps", "level " + std::to_string(level.level) + " brings " + std::to_string(brought) +
                               " new stalls, charms and monsters; at most " + std::to_string(most));
    }
    for (const auto& [location, brought] : locations)
        if (brought == 0)
            fault("locations", "location " + std::to_string(location) +
                                   " brings no new stall, charm or monster of its own");
    return faults;
}
