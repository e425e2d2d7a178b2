/*
 * Renders the tables a level reads at its start as script text and writes them into a scratch
 * asset folder. The helpers build one text per table: numbers, braced lists and quoted strings.
 * Each write to the folder then rebuilds the asset index from that folder, so a test can write
 * several files before it loads the level.
 */
#include "game/level/support/LevelScripts.h"

#include <cstdio>

#include "core/AssetIndex.h"
#include "game/level/LevelFiles.h"

namespace leveltest
{

namespace
{

std::string Number(double value)
{
    char text[64];
    // %.9g drops trailing zeros, so 12 prints as "12" and 0.5 as "0.5", and it keeps up to nine
    // significant digits.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string List(const std::vector<std::string>& items)
{
    std::string text = "{";
    // {"1", "2"} becomes "{1, 2}", and an empty list gives "{}".
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text + "}";
}

std::string ColorList(const TFloatVector4& c)
{
    return List({Number(c.x), Number(c.y), Number(c.z), Number(c.w)});
}

std::string FlatPointList(const std::vector<TPoint>& points)
{
    // The points are flattened into x, y pairs, so (1, 2) and (3, 4) give "{1, 2, 3, 4}".
    std::vector<std::string> items;
    for (const TPoint& p : points)
    {
        items.push_back(Number(p.x));
        items.push_back(Number(p.y));
    }
    return List(items);
}

// A quoted script string (the texts here hold no quote or backslash).
std::string Quoted(const TString& text)
{
    return std::string("\"") + text.CStr() + "\"";
}

}  // namespace

std::string GameOverScript(const SGameOverCaption& c, const std::vector<int32_t>& timeFlags)
{
    std::vector<std::string> rect;
    for (const int32_t v : c.drawRect) rect.push_back(Number(v));
    std::vector<std::string> flags;
    for (const int32_t v : timeFlags) flags.push_back(Number(v));
    // Every field ends with a comma, including the last, and the result assigns the table to a
    // global.
    return "gGameOverText =\n{\n"
           "\tpattern = " + Quoted(c.pattern) + ",\n"
           "\tdraw_rect = " + List(rect) + ",\n"
           "\tfont = " + Quoted(c.font) + ",\n"
           "\twidth = " + Number(c.width) + ",\n"
           "\theight = " + Number(c.height) + ",\n"
           "\tflag = " + Number(c.flag) + ",\n"
           "\tcolor = " + ColorList(c.color) + ",\n"
           "\tcolor_stroke = " + ColorList(c.colorStroke) + ",\n"
           "\tstart_size = " + Number(c.startSize) + ",\n"
           "\tmiddle_size = " + Number(c.middleSize) + ",\n"
           "\tfinish_size = " + Number(c.finishSize) + ",\n"
           "\ttime_flag = " + List(flags) + ",\n"
           "}\n";
}

std::string MonsterManaScript(TFloatPoint at, int32_t time)
{
    return "gMonsterMana = { x = " + Number(at.x) + ", y = " + Number(at.y) + ", time = " + Number(time) + " }\n";
}

std::string EntryScript(const std::vector<TPoint>& customers, const std::vector<TPoint>& monsters)
{
    return "Entry =\n{\n\tcustomer = " + FlatPointList(customers) + ",\n\tmonster = " + FlatPointList(monsters) +
           ",\n}\n";
}

LevelScriptFolder::LevelScriptFolder()
{
    // The folder starts with an empty resource list.
    Put("resources.lua", "");
}

void LevelScriptFolder::Put(const std::string& name, const std::string& text)
{
    tree_.Write("assets/" + name, text);
    // The index is cleared and the whole folder is scanned again, so it holds this folder's files,
    // including those written earlier, and nothing else.
    ClearAssetIndex();
    ScanAssetFolder("assets", "");
}

void LevelScriptFolder::PutGameInfo(const std::string& text)
{
    Put("scripts/game_logic/game_logic_info.lua", text);
}

void LevelScriptFolder::PutLayout(int32_t level, const std::string& text)
{
    // The layout's path comes from the game's own naming for the shipped level folder.
    Put(LevelLayoutFileName(kShippedLevelFolder, level).CStr(), text);
}

}  // namespace leveltest
