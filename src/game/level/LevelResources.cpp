// TGameLogic::ListLevelResources: the resource groups a level needs, worked
// out from its scripts, with the description files it uses and its location.
#include <algorithm>
#include <cctype>

#include "core/Log.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFiles.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"

namespace
{

using namespace levelscript;

// Every level loads these groups, and they go into the list before any group the level's own
// scripts add.
const char* const kFixedGroups[] = {"helper",       "game_over",        "game_logic_common", "hud",
                                    "effect",       "window_audio",     "game_logic_audio",  "core_audio"};
// Indexed by stall kind in the order the description records number them (0 attraction, 1 trade, 2
// bonus); the "%d" takes the 0-based description id.
const char* const kStallGroups[3] = {"attr_stall_%d", "trade_stall_%d", "bonus_stall_%d"};

}  // namespace

// Appends to groups without clearing it, rebuilds stallUse_ with one 0/1 flag per description row
// of each kind, and sets levelLocation_. On a script failure it returns false; when why is not
// null, it receives the failing script's file name and the script's own message.
bool TGameLogic::ListLevelResources(int32_t levelNumber, std::vector<TString>& groups, TString* why)
{
    for (const char* group : kFixedGroups) groups.emplace_back(group);
    // Cleared first so a second call never keeps flags from an earlier level; each kind's list is
    // rebuilt from the info script's rows below.
    for (auto& use : stallUse_) use.clear();
    // Stays 0 when the layout has no Resources table or its first group does not end in a digit.
    levelLocation_ = 0;

    {
        TLevelScript info(TString::Format("scripts/levels/level_%d_info.lua", levelNumber));
        const std::pair<int32_t, const char*> kinds[] = {
            {kStallAttraction, "Attr"}, {kStallTrade, "Trade"}, {kStallBonus, "Bonus"}};
        for (const auto& [kind, name] : kinds)
        {
            const std::unique_ptr<TLuaTable> table = info.Table(name);
            if (!table) continue;
            std::vector<int32_t>& use = stallUse_[static_cast<size_t>(kind)];
            for (const TLuaRow& row : TLuaRows(*table, name))
            {
                // A 0 is pushed for every row, skipped drafts included, so use[id] lines up with
                // row id (row.index - 1). A layout slot may still set it to 1 further down.
                use.push_back(0);
                const bool draft = row.table && Flag(*row.table, "is_draft");
                const bool access = row.table && Flag(*row.table, "is_draft_access");
                // A draft the player may not buy is not loaded.
                if (draft && !access) continue;
                // Lua rows count from 1 and groups from 0: the third Trade row loads
                // "trade_stall_2".
                groups.push_back(TString::Format(kStallGroups[kind], row.index - 1));
                use.back() = 1;
            }
        }
        // Only customer kinds with a nonzero probability are loaded; prob {5, 0, 3} gives
        // customer_0 and customer_2.
        if (auto customer = info.Table("Customer"))
            if (auto prob = info.Array(*customer, "prob", "Customer"))
                for (const TLuaRow& row : TLuaRows(*prob, "Customer.prob"))
                    if (prob->GetIntAt(row.index) != 0) groups.push_back(TString::Format("customer_%d", row.index - 1));
        if (auto waves = info.Table("Monsters"))
        {
            // Each monster type is loaded once, however many waves use it; a row that is not a
            // table counts as type 0.
            std::vector<int32_t> seen;
            for (const TLuaRow& row : TLuaRows(*waves, "Monsters"))
            {
                const int32_t type = row.table ? IntAt(*row.table, 1) : 0;
                if (std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
                seen.push_back(type);
                groups.push_back(TString::Format("monster_%d", type));
            }
        }
        for (int i = 0; i < 4; ++i) groups.push_back(TString::Format("employee_%d", i));
        // Errors gathered while reading the info script are checked only after all its tables were
        // read, so one bad table does not stop the others from adding groups.
        if (info.Failed(why))
        {
            if (why != nullptr)
                *why = TString::Format("%s failed: %s", info.FileName().CStr(), why->CStr());
            return false;
        }
    }

    TLevelScript layout(LevelLayoutFileName(kShippedLevelFolder, levelNumber));
    if (auto resources = layout.Table("Resources"))
        for (const TLuaRow& row : TLuaRows(*resources, "Resources"))
        {
            const TString group = TextAt(*resources, row.index);
            // Only the first Resources entry gives the location: a group ending in "3" sets 3, and
            // one ending in a letter sets 0.
            if (row.index == 1 && !group.IsEmpty())
            {
                // The location is the first group's last digit (0 for none).
                const char last = group.CStr()[group.Length() - 1];
                // Only the last character counts, so the location is always in 0..9.
                levelLocation_ = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
            }
            groups.push_back(group);
        }
    if (auto slots = layout.Table("Slot"))
        for (const TLuaRow& row : TLuaRows(*slots, "Slot"))
        {
            if (!row.table) continue;
            const TLevelLayout::SSlotRow values = ReadSlotRow(*row.table);
            if (!values.hasStall) continue;
            const int32_t kind = values.stallKind;
            const int32_t id = values.stallNumber;
            // A stall the layout places but the info script never offered is logged and skipped,
            // which does not fail the call; its id must index a row counted above.
            if (kind < 0 || kind > 2 || id < 0 || static_cast<size_t>(id) >= stallUse_[static_cast<size_t>(kind)].size())
            {
                layout.Log(TString::Format("the stall of kind %d and id %d is not offered by the level; skipped", kind,
                                           id));
                continue;
            }
            stallUse_[static_cast<size_t>(kind)][static_cast<size_t>(id)] = 1;
            // Nothing removes duplicates, so a group pushed for an offered description may appear
            // twice in the list.
            groups.push_back(TString::Format(kStallGroups[kind], id));
        }
    if (layout.Failed(why))
    {
        if (why != nullptr)
            *why = TString::Format("%s failed: %s", layout.FileName().CStr(), why->CStr());
        return false;
    }
    return true;
}
