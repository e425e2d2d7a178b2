// What the level reads at its start, set the way the game sets it: tables of
// the game's info script and of a level's layout written as script text into
// a scratch asset folder, from which the test then loads the begun level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"
#include "core/ValueTypes.h"
#include "game/level/LevelRecords.h"

namespace leveltest
{

// gGameOverText: the win caption and how long each of its states lasts.
std::string GameOverScript(const SGameOverCaption& caption, const std::vector<int32_t>& timeFlags);
// gMonsterMana: where a killed monster's mana flies, and in what time.
std::string MonsterManaScript(TFloatPoint at, int32_t time);
// Entry of a layout: the customers' and the monsters' entry points.
std::string EntryScript(const std::vector<TPoint>& customers, const std::vector<TPoint>& monsters);

// A fresh asset folder (an empty resource list in it), made the current
// folder; the asset index holds its files and nothing else.
class LevelScriptFolder
{
public:
    LevelScriptFolder();

    // Writes assets/<name> and makes it resolvable.
    void Put(const std::string& name, const std::string& text);
    // The game's info script, read when a level logic is made and again by
    // each level load.
    void PutGameInfo(const std::string& text);
    // The layout of level n, read by its load.
    void PutLayout(int32_t level, const std::string& text);
    std::string Log() const { return tree_.Log(); }

private:
    filetest::TempTree tree_;
};

}  // namespace leveltest
