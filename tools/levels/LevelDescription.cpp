// The level description and layout template reader.
#include "levels/LevelDescription.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "synth/Synth.h"

namespace
{

// One "name = value" line as read; number is the line's place in the whole text, counting blank
// and comment lines, so faults point at the real line.
struct SLine
{
    int number = 0;
    std::string name;
    std::string value;
};

// Strips spaces, tabs and carriage returns from both ends, so "  gold = 5 \r" becomes "gold = 5";
// text made only of these gives an empty string.
std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits on any whitespace by stream extraction, so runs of spaces count as one break and blank
// text gives no words.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// "name = value" lines; blank lines and lines starting with '#' skipped.
bool SplitLines(const std::string& text, const std::string& file, std::vector<SLine>& lines, TLevelError& error)
{
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);)
    {
        // Counted before the skip below, so blank and '#' lines still advance the number.
        ++number;
        const std::string line = Trim(raw);
        // The '#' test runs after trimming, so an indented '#' line is a comment too.
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits the line, so a value may hold more '=' signs, as in "trade =
        // time_break=60000".
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            // Stops at the first bad line; lines pushed before it stay in the vector.
            error = {file, number, "not a \"name = value\" line"};
            return false;
        }
        lines.push_back({number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return true;
}

// Reads the lines of one file against its names: each name once unless
// repeatable, every required one present.
class TLineReader
{
public:
    // Keeps a reference to the lines, so the vector must outlive the reader.
    TLineReader(std::string file, const std::vector<SLine>& lines) : file_(std::move(file)), lines_(lines) {}

    // Only the first fault is kept, so later calls leave it in place; the false return lets
    // callers write "return Fail(...)".
    bool Fail(int line, const std::string& message)
    {
        if (error_.message.empty()) error_ = {file_, line, message};
        return false;
    }
    const TLevelError& Error() const { return error_; }

    // The value lines of a name, checked against the names the file knows.
    bool CheckNames(const std::set<std::string>& single, const std::set<std::string>& repeatable)
    {
        // Only single names go into seen, so a repeatable name may appear any number of times, or
        // not at all. Presence of required names is checked later by Need.
        std::set<std::string> seen;
        for (const SLine& l : lines_)
        {
            if (single.count(l.name) == 0 && repeatable.count(l.name) == 0)
                return Fail(l.number, "unknown name \"" + l.name + "\"");
            if (single.count(l.name) != 0 && !seen.insert(l.name).second)
                return Fail(l.number, "\"" + l.name + "\" given twice");
        }
        return true;
    }
    // Pointers into the held lines, in file order.
    std::vector<const SLine*> All(const std::string& name) const
    {
        std::vector<const SLine*> out;
        for (const SLine& l : lines_)
            if (l.name == name) out.push_back(&l);
        return out;
    }
    // The first line with the name, or null.
    const SLine* Find(const std::string& name) const
    {
        for (const SLine& l : lines_)
            if (l.name == name) return &l;
        return nullptr;
    }
    const SLine* Need(const std::string& name)
    {
        const SLine* l = Find(name);
        if (l == nullptr) Fail(0, "\"" + name + "\" is missing");
        return l;
    }
    // Whole numbers, count of them in [least, most].
    bool Ints(const SLine& l, size_t least, size_t most, std::vector<int32_t>& out)
    {
        // Cleared first; on failure out may still hold the numbers read before the bad word.
        out.clear();
        const std::vector<std::string> words = Words(l.value);
        // With least 2 and most 2 the message reads "takes 2 numbers"; with 1 and 16 it reads
        // "takes 1 to 16 numbers".
        if (words.size() < least || words.size() > most)
            return Fail(l.number, "\"" + l.name + "\" takes " +
                                      (least == most ? std::to_string(least)
                                                     : std::to_string(least) + " to " + std::to_string(most)) +
                                      " numbers");
        for (const std::string& w : words)
        {
            int32_t v = 0;
            if (!ParseWholeNumber(w, v)) return Fail(l.number, "\"" + w + "\" is not a whole number");
            out.push_back(v);
        }
        return true;
    }
    bool Int(const std::string& name, int32_t& out)
    {
        const SLine* l = Need(name);
        std::vector<int32_t> v;
        if (l == nullptr || !Ints(*l, 1, 1, v)) return false;
        out = v[0];
        return true;
    }
    // "m:ss".
    bool Clock(const std::string& name, int& minutes, int& seconds)
    {
        const SLine* l = Need(name);
        if (l == nullptr) return false;
        // For "8:00" the colon is at 1 and the size is 4, so 4 - 1 = 3 passes the last test. "8:5"
        // fails it, because seconds need exactly two characters.
        const size_t colon = l->value.find(':');
        int32_t m = 0;
        int32_t s = 0;
        if (colon == std::string::npos || !ParseWholeNumber(l->value.substr(0, colon), m) ||
            !ParseWholeNumber(l->value.substr(colon + 1), s) || m < 0 || s < 0 || s > 59 ||
            l->value.size() - colon != 3)
            return Fail(l->number, "\"" + name + "\" takes minutes and seconds, as 8:00");
        minutes = m;
        seconds = s;
        return true;
    }
    // One word without quotes, backslashes or spaces.
    bool Name(const SLine& l, const std::string& word, std::string& out)
    {
        // Only an empty word or one holding a quote or backslash is refused here. Callers pass a
        // single word from Words, and the layout name gets its own space check.
        if (word.empty() || word.find_first_of("\"\\") != std::string::npos)
            return Fail(l.number, "\"" + l.name + "\" needs a name without quotes or backslashes");
        out = word;
        return true;
    }

private:
    std::string file_;
    // Borrowed from the caller; see the constructor.
    const std::vector<SLine>& lines_;
    // The first fault recorded by Fail; callers copy it out through Error.
    TLevelError error_;
};

bool ReadTemplate(const std::string& text, const std::string& file, SLevelDescription& out, TLevelError& error)
{
    std::vector<SLine> lines;
    if (!SplitLines(text, file, lines, error)) return false;
    TLineReader r(file, lines);
    // The reader keeps its own fault; this copies it into the caller's error before returning
    // false.
    const auto fail = [&] {
        error = r.Error();
        return false;
    };
    // Only location must appear once. Entries, elements and slots may repeat, and grid rows are
    // counted below.
    if (!r.CheckNames({"location"}, {"customer", "monster", "element", "slot", "grid"})) return fail();
    int32_t location = 0;
    if (!r.Int("location", location)) return fail();
    // The comma lets Fail record the fault before fail copies it out. Find cannot be null here
    // because Int already found the line.
    if (location < 0 || location > 4) return r.Fail(r.Find("location")->number, "the location is 0 to 4"), fail();
    out.location = location;

    TLevelLayout& layout = out.layout;
    std::vector<int32_t> v;
    // Each name is paired with the list it fills, so both kinds share one loop.
    for (const auto& [name, list] : {std::pair{"customer", &layout.customerEntries},
                                     std::pair{"monster", &layout.monsterEntries}})
    {
        for (const SLine* l : r.All(name))
        {
            if (!r.Ints(*l, 2, 2, v)) return fail();
            // Pixels are 0 to 799 across and 0 to 599 down.
            if (v[0] < 0 || v[0] >= 800 || v[1] < 0 || v[1] >= 600)
                return r.Fail(l->number, "an entry lies inside the 800 x 600 map"), fail();
            // The entry is stored as the walk-grid cell given by WalkGrid::PixelToCell, not as
            // pixels.
            list->push_back(WalkGrid::PixelToCell(v[0], v[1]));
        }
    }
    for (const SLine* l : r.All("element"))
    {
        // words[1] is the picture name and the other six are numbers. After the index loop, n[0]
        // is the type, n[1] and n[2] are x and y, n[3] and n[4] the origin, and n[5] the lock.
        const std::vector<std::string> words = Words(l->value);
        if (words.size() != 7) return r.Fail(l->number, "an element takes 7 values"), fail();
        TLevelLayout::SLandRow row;
        std::vector<int32_t> n;
        int32_t value = 0;
        for (size_t i : {0u, 2u, 3u, 4u, 5u, 6u})
        {
            if (!ParseWholeNumber(words[i], value))
                return r.Fail(l->number, "\"" + words[i] + "\" is not a whole number"), fail();
            n.push_back(value);
        }
        if (n[0] < 0 || n[0] > 2) return r.Fail(l->number, "an element's type is 0, 1 or 2"), fail();
        std::string image;
        if (!r.Name(*l, words[1], image)) return fail();
        row.type = n[0];
        row.image = TString(image.c_str());
        row.x = n[1];
        row.y = n[2];
        row.originX = n[3];
        row.originY = n[4];
        // Any nonzero lock number counts as locked.
        row.locked = n[5] != 0;
        layout.landElements.push_back(row);
    }
    for (const SLine* l : r.All("slot"))
    {
        const std::vector<std::string> words = Words(l->value);
        if (words.size() != 4) return r.Fail(l->number, "a slot takes x, y and two pictures"), fail();
        TLevelLayout::SSlotRow row;
        // The numbers parse straight into row.x and row.y and are then range-checked like entries.
        if (!ParseWholeNumber(words[0], row.x) || !ParseWholeNumber(words[1], row.y) || row.x < 0 || row.x >= 800 || row.y < 0 ||
            row.y >= 600)
            return r.Fail(l->number, "a slot lies inside the 800 x 600 map"), fail();
        std::string first;
        std::string second;
        if (!r.Name(*l, words[2], first) || !r.Name(*l, words[3], second)) return fail();
        row.firstImage = TString(first.c_str());
        row.secondImage = TString(second.c_str());
        layout.slots.push_back(row);
    }
    // Grid rows are taken in file order, so the first grid line becomes row 0.
    const std::vector<const SLine*> grid = r.All("grid");
    if (grid.size() != static_cast<size_t>(WalkGrid::kRows))
        return r.Fail(grid.empty() ? 0 : grid.back()->number, "the walk grid takes 60 rows"), fail();
    for (int row = 0; row < WalkGrid::kRows; ++row)
    {
        const SLine& l = *grid[static_cast<size_t>(row)];
        if (l.value.size() != static_cast<size_t>(WalkGrid::kColumns) ||
            l.value.find_first_not_of(".#") != std::string::npos)
            return r.Fail(l.number, "a grid row is 40 cells of '.' (free) and '#' (blocked)"), fail();
        for (int column = 0; column < WalkGrid::kColumns; ++column)
            out.grid.SetCell(column, row, l.value[static_cast<size_t>(column)] == '#' ? -1 : 0);
    }
    return true;
}

}  // namespace

std::string TLevelError::Text() const
{
    // Gives "level_1.txt:12: unknown name ..." for a line fault and "level_1.txt: cannot be read"
    // when line is 0.
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

const std::vector<std::string>& StallSettingNames()
{
    // The order here is the order each stall entry's settings are stored in, whatever order the
    // file used.
    static const std::vector<std::string> kNames = {
        "is_draft",  "is_draft_access", "time_break",     "time_break_rand",     "time_sleep",       "time_sleep_rand",
        "time_pay", "time_pay_rand",   "fest_time_wait", "fest_time_wait_rand", "fest_time_do", "fest_time_do_rand"};
    return kNames;
}

bool ParseLevelDescription(const std::string& text, const std::string& name,
                           const std::function<bool(const std::string&, std::string&)>& readTemplate,
                           SLevelDescription& out, TLevelError& error)
{
    // Reset first so nothing from an earlier read survives. On failure, out holds whatever was
    // filled before the fault.
    out = SLevelDescription();
    std::vector<SLine> lines;
    if (!SplitLines(text, name, lines, error)) return false;
    TLineReader r(name, lines);
    const auto fail = [&] {
        error = r.Error();
        return false;
    };
    if (!r.CheckNames({"level", "title", "layout", "open", "time", "expert", "gold", "mana", "workers", "land_worker",
                       "land_mana", "story_start", "story_finish", "story_money", "price", "interval", "weights"},
                      {"stall", "task", "trade", "bonus", "attr", "wave"}))
        return fail();

    int32_t level = 0;
    if (!r.Int("level", level)) return fail();
    if (level < 1 || level > 60) return r.Fail(r.Find("level")->number, "the level is 1 to 60"), fail();
    out.level = level;
    const SLine* title = r.Need("title");
    if (title == nullptr) return fail();
    // SplitLines already splits at newlines, so a value reaching here holds none.
    if (title->value.find('\n') != std::string::npos) return r.Fail(title->number, "a title is one line"), fail();
    out.title = title->value;
    const SLine* layout = r.Need("layout");
    // The whole value is checked as one word; the next test refuses spaces and slashes.
    if (layout == nullptr || !r.Name(*layout, layout->value, out.layoutName)) return fail();
    if (out.layoutName.find_first_of("/ ") != std::string::npos)
        return r.Fail(layout->number, "a template is named without folders or spaces"), fail();

    // The template first: the slots it holds are what open and stall name.
    std::string templateText;
    // Used only as the file name in the template's fault messages.
    const std::string templateFile = out.layoutName + ".txt";
    // The callback gets the bare name; ReadLevelDescription adds the folder and ".txt".
    if (!readTemplate(out.layoutName, templateText))
        return r.Fail(layout->number, "template \"" + out.layoutName + "\" cannot be read"), fail();
    // ReadTemplate writes its fault straight into error, so no copy from r is needed.
    if (!ReadTemplate(templateText, templateFile, out, error)) return false;

    std::vector<TLevelLayout::SSlotRow>& slots = out.layout.slots;
    std::vector<int32_t> v;
    if (const SLine* open = r.Find("open"))
    {
        // Duplicates are allowed and just set access again. With no slots, the one allowed number
        // still fails the range check below.
        if (!r.Ints(*open, 1, slots.size() + 1, v)) return fail();
        for (int32_t s : v)
        {
            if (s < 1 || static_cast<size_t>(s) > slots.size())
                return r.Fail(open->number, "the template has no slot " + std::to_string(s)), fail();
            // Slot numbers start at 1, so "open = 1 4" opens slots[0] and slots[3].
            slots[static_cast<size_t>(s - 1)].access = true;
        }
    }
    for (const SLine* l : r.All("stall"))
    {
        std::vector<std::string> words = Words(l->value);
        // A trailing "enemy" is a flag, not a number, so it is removed before the five numbers are
        // read.
        const bool enemy = !words.empty() && words.back() == "enemy";
        if (enemy) words.pop_back();
        std::string numbers;
        for (const std::string& w : words) numbers += w + " ";
        // A copy with the flag removed, so Ints can report the original line number and name.
        SLine plain = *l;
        plain.value = numbers;
        if (!r.Ints(plain, 5, 5, v)) return fail();
        if (v[0] < 1 || static_cast<size_t>(v[0]) > slots.size())
            return r.Fail(l->number, "the template has no slot " + std::to_string(v[0])), fail();
        TLevelLayout::SSlotRow& slot = slots[static_cast<size_t>(v[0] - 1)];
        // hasStall, set below, marks the slot taken, so a second stall line for it fails.
        if (slot.hasStall) return r.Fail(l->number, "a second stall on one slot"), fail();
        if (v[1] < 0 || v[1] > 2) return r.Fail(l->number, "a stall kind is 0, 1 or 2"), fail();
        if (v[2] < 0 || v[3] < 0 || v[3] > 3 || v[4] < 0 || v[4] > 1)
            return r.Fail(l->number, "a stall's number is 0 or more, its level 0 to 3, broken 0 or 1"), fail();
        slot.hasStall = true;
        slot.stallKind = v[1];
        slot.stallNumber = v[2];
        slot.stallLevel = v[3];
        slot.broken = v[4] != 0;
        slot.enemy = enemy;
    }

    // Read in this order with short-circuiting, so only the first missing or bad value is
    // reported.
    if (!r.Clock("time", out.timeMin, out.timeSec) || !r.Clock("expert", out.expertMin, out.expertSec) ||
        !r.Int("gold", out.gold) || !r.Int("mana", out.mana) || !r.Int("workers", out.workers) ||
        !r.Int("land_worker", out.landWorker) || !r.Int("land_mana", out.landMana))
        return fail();

    for (const SLine* l : r.All("task"))
    {
        const std::vector<std::string> words = Words(l->value);
        // Three to six words means the key plus two to five numbers: kind, target and up to three
        // values.
        if (words.size() < 3 || words.size() > 6)
            return r.Fail(l->number, "a task takes its key, kind, target and up to three values"), fail();
        const std::string& key = words[0];
        // The key must be exactly digit, '-', digit, as "1-0"; "10-0" is refused.
        if (key.size() != 3 || key[0] < '0' || key[0] > '9' || key[1] != '-' || key[2] < '0' || key[2] > '9')
            return r.Fail(l->number, "a task key is a digit, '-' and a digit, as 1-0"), fail();
        STaskCondition task;
        task.key = key;
        for (size_t i = 1; i < words.size(); ++i)
        {
            int32_t value = 0;
            if (!ParseWholeNumber(words[i], value))
                return r.Fail(l->number, "\"" + words[i] + "\" is not a whole number"), fail();
            task.values.push_back(value);
        }
        out.tasks.push_back(task);
    }

    // The index matches the stalls array: attr 0, trade 1, bonus 2.
    const char* const kKinds[3] = {"attr", "trade", "bonus"};
    for (int kind = 0; kind < 3; ++kind)
    {
        for (const SLine* l : r.All(kKinds[kind]))
        {
            SStallSettings settings;
            std::vector<std::pair<std::string, int32_t>> given;
            // A value of just "-" stores an entry with no settings, keeping one entry per file.
            if (l->value != "-")
            {
                for (const std::string& w : Words(l->value))
                {
                    const size_t eq = w.find('=');
                    int32_t value = 0;
                    if (eq == std::string::npos || !ParseWholeNumber(w.substr(eq + 1), value))
                        return r.Fail(l->number, "\"" + w + "\" is not name=number"), fail();
                    const std::string key = w.substr(0, eq);
                    const auto& names = StallSettingNames();
                    if (std::find(names.begin(), names.end(), key) == names.end())
                        return r.Fail(l->number, "unknown stall setting \"" + key + "\""), fail();
                    // Settings starting with "fest_" are allowed only on bonus lines (kind 2).
                    if (kind != 2 && key.rfind("fest_", 0) == 0)
                        return r.Fail(l->number, "festivals belong to bonus stalls"), fail();
                    for (const auto& g : given)
                        if (g.first == key) return r.Fail(l->number, "\"" + key + "\" given twice"), fail();
                    given.emplace_back(key, value);
                }
            }
            // Rebuilt in StallSettingNames order, so "time_pay=1 is_draft=0" is stored as is_draft
            // then time_pay.
            for (const std::string& key : StallSettingNames())
                for (const auto& g : given)
                    if (g.first == key) settings.values.push_back(g);
            // One entry per line, in file order within each kind.
            out.stalls[static_cast<size_t>(kind)].push_back(settings);
        }
    }

    const SLine* start = r.Find("story_start");
    const SLine* finish = r.Find("story_finish");
    const SLine* money = r.Find("story_money");
    if (start != nullptr || finish != nullptr || money != nullptr)
    {
        if (start == nullptr || finish == nullptr || money == nullptr)
            return r.Fail(0, "story_start, story_finish and story_money come together"), fail();
        for (const auto& [line, character, label] :
             {std::tuple{start, &out.startCharacter, &out.startText},
              std::tuple{finish, &out.finishCharacter, &out.finishText}})
        {
            const std::vector<std::string> words = Words(line->value);
            if (words.size() != 2 || !ParseWholeNumber(words[0], *character))
                return r.Fail(line->number, "\"" + line->name + "\" takes a character and a label"), fail();
            // If Name fails, its own message stands, because Fail keeps the first.
            if (!r.Name(*line, words[1], *label)) return fail();
        }
        const std::vector<std::string> words = Words(money->value);
        if (words.size() != 1 || !r.Name(*money, words[0], out.moneyText))
            return r.Fail(money->number, "\"story_money\" takes a label"), fail();
        out.hasStory = true;
    }

    for (const SLine* l : r.All("wave"))
    {
        // Exactly nine numbers, copied into the fixed array in written order.
        if (!r.Ints(*l, 9, 9, v)) return fail();
        std::array<int32_t, 9> wave{};
        std::copy(v.begin(), v.end(), wave.begin());
        out.waves.push_back(wave);
    }
    if (!r.Int("price", out.price) || !r.Int("interval", out.interval)) return fail();
    const SLine* weights = r.Need("weights");
    // One to sixteen weights, read straight into out.weights.
    if (weights == nullptr || !r.Ints(*weights, 1, 16, out.weights)) return fail();
    return true;
}

bool ReadLevelDescription(const std::string& path, const std::string& templateFolder, SLevelDescription& out,
                          TLevelError& error)
{
    // Reads in binary mode, so '\r' stays in the text; Trim removes it from each line.
    const auto readAll = [](const std::string& file, std::string& text) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
        // Also accepts a stream that stopped at end of file.
        return static_cast<bool>(in) || in.eof();
    };
    std::string text;
    if (!readAll(path, text))
    {
        // A file that cannot be opened or read has no line to point at.
        error = {path, 0, "cannot be read"};
        return false;
    }
    const auto readTemplate = [&](const std::string& name, std::string& t) {
        // The template path is templateFolder/NAME.txt.
        return readAll(templateFolder + "/" + name + ".txt", t);
    };
    // The description's path is the file name in its fault messages.
    return ParseLevelDescription(text, path, readTemplate, out, error);
}
