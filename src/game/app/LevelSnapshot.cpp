// The saved level's list texts: writing each list of a snapshot and reading
// it back.
#include "game/app/LevelSnapshot.h"

#include <cstddef>
#include <string>
#include <utility>

namespace
{

// Optionally signed decimal at the start of [begin, end), after blanks;
// saturates at the 32-bit limits; 0 without digits.
int32_t FieldValue(const char* begin, const char* end)
{
    // A lenient reader: characters after the digits are ignored, so "12x" reads 12 and "x" reads
    // 0.
    const char* p = begin;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        // The cap at 2^31 keeps int64 from overflowing and still lets "-2147483648" negate to
        // INT32_MIN exactly; "+2147483648" stays 2^31 and is cut to INT32_MAX below.
        if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void AppendValue(std::string& out, int32_t value)
{
    // Every value, including a group's last, is followed by ','; ParseSavedListExactly requires
    // that form.
    out += std::to_string(value);
    out += ',';
}

TString ToText(const std::string& text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

// Value i of a group, or def when the group is shorter.
int32_t At(const std::vector<int32_t>& group, size_t i, int32_t def = 0)
{
    return i < group.size() ? group[i] : def;
}

}  // namespace

void LevelSnapshot::Clear()
{
    *this = LevelSnapshot();
}

SavedGroups ParseSavedList(const TString& text)
{
    SavedGroups groups;
    const char* p = text.CStr();
    const char* const end = p + text.Length();
    // Groups end at '#' and fields at ','. Example: "1,2,#3#" gives (1,2), (3); a last group
    // without '#' is still kept, and empty text gives no groups.
    while (p < end)
    {
        const char* groupEnd = p;
        while (groupEnd < end && *groupEnd != '#') ++groupEnd;
        std::vector<int32_t>& group = groups.emplace_back();
        while (p < groupEnd)
        {
            const char* fieldEnd = p;
            while (fieldEnd < groupEnd && *fieldEnd != ',') ++fieldEnd;
            // "," with nothing before it is a separator, not a value: the
            // writer never produces one, and "5,#,#" must read as (5), ().
            if (fieldEnd > p) group.push_back(FieldValue(p, fieldEnd));
            // A field that runs to the group's end has no ',' to skip.
            p = fieldEnd < groupEnd ? fieldEnd + 1 : fieldEnd;
        }
        p = groupEnd < end ? groupEnd + 1 : groupEnd;
    }
    return groups;
}

bool ParseSavedListExactly(const TString& text, size_t minFields, size_t maxFields, size_t maxGroups,
                           SavedGroups& groups)
{
    groups.clear();
    const char* p = text.CStr();
    const char* const end = p + text.Length();
    while (p < end)
    {
        // On any false return, groups holds what was read so far; it is cleared only at the start.
        if (groups.size() >= maxGroups) return false;
        std::vector<int32_t>& group = groups.emplace_back();
        while (p < end && *p != '#')
        {
            if (group.size() >= maxFields) return false;
            const bool negative = *p == '-';
            if (negative) ++p;
            const char* const digits = p;
            int64_t value = 0;
            // At most 11 digits are taken, so the int64 cannot overflow; a longer run leaves a
            // digit at p and fails the ',' check.
            for (; p < end && *p >= '0' && *p <= '9' && p - digits < 11; ++p) value = value * 10 + (*p - '0');
            if (p == digits || p == end || *p != ',') return false;
            // "-0" and leading zeros are not written: the text would not be the writer's.
            if ((*digits == '0' && (p - digits > 1 || negative))) return false;
            if (negative) value = -value;
            if (value < INT32_MIN || value > INT32_MAX) return false;
            group.push_back(static_cast<int32_t>(value));
            ++p;  // the ","
        }
        // The text must end with '#' and each group must hold at least minFields. Example: "3,4,#"
        // with minFields 2 passes, "3,4" fails, and empty text passes with no groups.
        if (p == end || group.size() < minFields) return false;
        ++p;  // the "#"
    }
    return true;
}

// Example: {{1,-2},{}} gives "1,-2,##".
TString SavedListText(const SavedGroups& groups)
{
    std::string out;
    for (const std::vector<int32_t>& group : groups)
    {
        for (int32_t value : group) AppendValue(out, value);
        out += '#';
    }
    return ToText(out);
}

// Returns the key of the first list, in this order, whose size exceeds kMaxSavedRecords, or null
// when every list fits.
const char* SavedListOverLimit(const LevelSnapshot& s)
{
    const std::pair<const char*, size_t> lists[] = {
        {"save_level_slot_info", s.slots.size()},
        {"save_level_game_object_info", s.gameObjects.size()},
        {"save_level_pay_draft_info", s.payDrafts.size()},
        {"save_level_monster_info", s.monsters.size()},
        {"save_level_attr_task_info", s.attrTasks.size()},
        {"save_level_trade_task_info", s.tradeTasks.size()},
        {"save_level_bonus_task_info", s.bonusTasks.size()},
        {"save_level_monster_kill", s.monsterKills.size()},
    };
    for (const auto& [key, size] : lists)
        if (size > kMaxSavedRecords) return key;
    return nullptr;
}

TString SlotListText(const LevelSnapshot& s)
{
    SavedGroups groups;
    for (const LevelSnapshot::Slot& slot : s.slots)
        groups.push_back({slot.id, slot.forSale, slot.freeForBuilding});
    return SavedListText(groups);
}

TString GameObjectListText(const LevelSnapshot& s)
{
    SavedGroups groups;
    for (const LevelSnapshot::GameObject& o : s.gameObjects)
        groups.push_back(
            {o.kind, o.description, o.slotIndex, o.placed, o.upgradeLevel, o.broken, o.goodsRoom});
    return SavedListText(groups);
}

TString PayDraftListText(const LevelSnapshot& s)
{
    SavedGroups groups;
    for (const LevelSnapshot::PayDraft& d : s.payDrafts)
        groups.push_back({d.stallKind, d.description});
    return SavedListText(groups);
}

TString TaskListText(const std::vector<LevelSnapshot::TaskCounters>& tasks)
{
    SavedGroups groups;
    for (const LevelSnapshot::TaskCounters& t : tasks) groups.emplace_back(t.begin(), t.end());
    return SavedListText(groups);
}

TString MonsterListText(const LevelSnapshot& s)
{
    SavedGroups groups;
    for (const LevelSnapshot::Monster& m : s.monsters) groups.emplace_back(m.begin(), m.end());
    return SavedListText(groups);
}

TString MonsterKillText(const LevelSnapshot& s)
{
    // The kills are written as a single group.
    return SavedListText({s.monsterKills});
}

void ReadSlotList(const TString& text, LevelSnapshot& s)
{
    s.slots.clear();
    // The lenient parser is used here: a short group reads missing fields as 0, and any non-zero
    // value reads as true.
    for (const std::vector<int32_t>& g : ParseSavedList(text))
        s.slots.push_back({At(g, 0), At(g, 1) != 0, At(g, 2) != 0});
}

void ReadGameObjectList(const TString& text, LevelSnapshot& s)
{
    s.gameObjects.clear();
    for (const std::vector<int32_t>& g : ParseSavedList(text))
        s.gameObjects.push_back(
            {At(g, 0), At(g, 1), At(g, 2), At(g, 3) != 0, At(g, 4), At(g, 5) != 0, At(g, 6)});
}

void ReadPayDraftList(const TString& text, LevelSnapshot& s)
{
    s.payDrafts.clear();
    for (const std::vector<int32_t>& g : ParseSavedList(text))
        s.payDrafts.push_back({At(g, 0), At(g, 1)});
}

void ReadTaskList(const TString& text, std::vector<LevelSnapshot::TaskCounters>& tasks)
{
    tasks.clear();
    for (const std::vector<int32_t>& g : ParseSavedList(text))
    {
        LevelSnapshot::TaskCounters& t = tasks.emplace_back();
        // The counters have a fixed size: a short group pads with 0 and extra values are dropped.
        for (size_t i = 0; i < t.size(); ++i) t[i] = At(g, i);
    }
}

void ReadMonsterList(const TString& text, LevelSnapshot& s)
{
    s.monsters.clear();
    for (const std::vector<int32_t>& g : ParseSavedList(text))
    {
        LevelSnapshot::Monster& m = s.monsters.emplace_back();
        for (size_t i = 0; i + 1 < m.size(); ++i) m[i] = At(g, i);
        // Files from before the last value was stored hold seven.
        m[7] = At(g, 7, LevelSnapshot::kDefaultMonsterParam5);
    }
}

void ReadMonsterKills(const TString& text, LevelSnapshot& s)
{
    const SavedGroups groups = ParseSavedList(text);
    // Only the first group is taken; an empty text gives an empty list.
    s.monsterKills = groups.empty() ? std::vector<int32_t>() : groups.front();
}

TString TaskGroupText(const LevelSnapshot& s)
{
    // One group: the task group, then the level and the level time used as a check.
    return SavedListText({{s.taskGroup, s.level, s.levelTime}});
}

TTaskGroupRead ReadTaskGroup(const TString& text, LevelSnapshot& s)
{
    // Reset first, so any result other than kTaken leaves 0.
    s.taskGroup = 0;
    if (text.IsEmpty()) return TTaskGroupRead::kAbsent;
    const SavedGroups groups = ParseSavedList(text);
    // The check needs s.level and s.levelTime already read. Example: "4,2,120,#" with level 2 and
    // time 120 gives taskGroup 4 and kTaken.
    if (groups.size() != 1 || groups[0].size() != 3 || groups[0][0] < 0 || groups[0][1] != s.level ||
        groups[0][2] != s.levelTime)
        return TTaskGroupRead::kOther;
    s.taskGroup = groups[0][0];
    return TTaskGroupRead::kTaken;
}
