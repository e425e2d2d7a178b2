// The level script writers.
#include "levels/LevelWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "synth/Synth.h"

namespace
{

// Comma-separated, as {1, 2, 3} gives "1, 2, 3"; an empty list gives "".
std::string Join(const std::vector<int32_t>& values)
{
    std::string s;
    for (size_t i = 0; i < values.size(); ++i) s += (i == 0 ? "" : ", ") + std::to_string(values[i]);
    return s;
}

void Line(std::string& text, const std::string& indent, const std::string& key, int32_t value)
{
    // Writes, for example, "\tstart_gold = 1500,\n".
    text += indent + key + " = " + std::to_string(value) + ",\n";
}

void Label(std::string& text, const std::string& key, const std::string& value)
{
    // The value goes between double quotes as it is; the reader's Name refuses quotes and
    // backslashes in these labels.
    text += "\t" + key + " = \"" + value + "\",\n";
}

void StallTable(std::string& text, const char* name, const std::vector<SStallSettings>& entries)
{
    text += std::string(name) + " =\n{\n";
    for (const SStallSettings& entry : entries)
    {
        if (entry.values.empty())
        {
            // An empty entry is still written as "{}", so entry i stays matched to file i - 1.
            text += "\t{},\n";
            continue;
        }
        text += "\t{ ";
        for (size_t i = 0; i < entry.values.size(); ++i)
            text += (i == 0 ? "" : ", ") + entry.values[i].first + " = " + std::to_string(entry.values[i].second);
        text += " },\n";
    }
    text += "}\n\n";
}

// Reads an existing output so an unchanged file can be skipped.
bool ReadAll(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

std::string BuildLevelInfoText(const SLevelDescription& level)
{
    std::string text = "-- Level " + std::to_string(level.level) + ": " + level.title + " (location " +
                       std::to_string(level.location) + ").\n\n";
    text += "-- One entry per description file of each kind (entry i for file i - 1).\n";
    // Tables are written as Trade, Bonus, Attr, which are stalls[1], [2] and [0].
    StallTable(text, "Trade", level.stalls[1]);
    StallTable(text, "Bonus", level.stalls[2]);
    StallTable(text, "Attr", level.stalls[0]);

    text += "Main =\n{\n";
    Line(text, "\t", "time_min", level.timeMin);
    Line(text, "\t", "time_sec", level.timeSec);
    Line(text, "\t", "time_exp_min", level.expertMin);
    Line(text, "\t", "time_exp_sec", level.expertSec);
    text += "\t-- {kind, value, [a, [b, [c,]]] \"task-condition\"}\n\ttask =\n\t{\n";
    for (const STaskCondition& task : level.tasks)
        text += "\t\t{" + Join(task.values) + ", \"" + task.key + "\"},\n";
    text += "\t},\n";
    Line(text, "\t", "start_gold", level.gold);
    Line(text, "\t", "start_mana", level.mana);
    Line(text, "\t", "start_worker", level.workers);
    Line(text, "\t", "land_worker", level.landWorker);
    Line(text, "\t", "land_mana", level.landMana);
    text += "}\n\n";

    // Story appears only when all three story lines were given.
    if (level.hasStory)
    {
        text += "Story =\n{\n";
        Line(text, "\t", "start_character", level.startCharacter);
        Label(text, "start_text", level.startText);
        Line(text, "\t", "finish_character", level.finishCharacter);
        Label(text, "finish_text", level.finishText);
        Label(text, "money_text_text", level.moneyText);
        text += "}\n\n";
    }

    text += "-- {type, time, spread, entry, mana, health, damage, value, repeat}\nMonsters =\n{\n";
    for (const auto& wave : level.waves) text += "\t{" + Join(std::vector<int32_t>(wave.begin(), wave.end())) + "},\n";
    text += "}\n\n";

    text += "Customer =\n{\n";
    Line(text, "\t", "price", level.price);
    // The customer interval is written under the key "time".
    Line(text, "\t", "time", level.interval);
    text += "\tprob = {" + Join(level.weights) + "},\n}\n";
    return text;
}

bool BuildLevelTexts(const SLevelDescription& level, SLevelTexts& texts)
{
    // info and pass are always built; the result depends only on building the layout text.
    texts.info = BuildLevelInfoText(level);
    texts.pass = BuildPassText(level.grid);
    return BuildLayoutText(level.layout, texts.layout);
}

std::string LevelOutputName(const std::string& folder, int level, const char* part)
{
    // For example, folder "out", level 3 and part "info" give "out/level_3_info.lua".
    return folder + "/level_" + std::to_string(level) + "_" + part + ".lua";
}

int RunLevels(const std::string& description, const std::string& outputFolder, const SLevelRules& rules,
              std::ostream& out, std::ostream& err)
{
    SLevelDescription level;
    TLevelError error;
    // Templates are looked for in a "templates" folder beside the description.
    const std::string templates = (std::filesystem::path(description).parent_path() / "templates").string();
    if (!ReadLevelDescription(description, templates, level, error))
    {
        err << error.Text() << '\n';
        return 1;
    }
    // Each fault from CheckLevel is printed with the description's path, and nothing is written.
    const std::vector<std::string> faults = CheckLevel(level, rules);
    if (!faults.empty())
    {
        for (const std::string& f : faults) err << description << ": " << f << '\n';
        return 1;
    }
    SLevelTexts texts;
    if (!BuildLevelTexts(level, texts))
    {
        err << description << ": a picture name the layout file cannot hold\n";
        return 1;
    }
    // The parts are info, gr (the layout text) and pass, each written to its own file.
    const std::pair<const char*, const std::string*> files[] = {
        {"info", &texts.info}, {"gr", &texts.layout}, {"pass", &texts.pass}};
    for (const auto& [part, bytes] : files)
    {
        const std::string path = LevelOutputName(outputFolder, level.level, part);
        std::string old;
        // An output whose bytes already match is neither rewritten nor reported.
        if (ReadAll(path, old) && old == *bytes) continue;
        // A failure here stops the run; outputs written earlier in this loop stay on disk.
        if (!WriteFileAtomically(path, *bytes))
        {
            err << path << ": cannot be written\n";
            return 1;
        }
        out << "wrote " << path << '\n';
    }
    return 0;
}
