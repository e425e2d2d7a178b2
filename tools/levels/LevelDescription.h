// orvelle-levels' sources: a level description (art/levels/level_N.txt) and
// the layout template it names (art/levels/templates/NAME.txt), read into one
// record that the writers turn into the level's three scripts.
//
// A template, one "name = value" line each (a line that starts with '#' is a comment):
//
//   location = 0                       the location (0 to 4) of its pictures
//   customer = 790 305                 a customer entry (pixels), repeatable
//   monster = 10 255                   a monster entry (pixels), repeatable
//   element = 2 GROUP:PATH 100 150 40 104 0
//                                      a land element: type, picture, x, y,
//                                      origin x, origin y, lock; repeatable
//   slot = 200 200 FIRST SECOND        a building slot: x, y and its two
//                                      pictures, repeatable
//   grid = ....####....                a walk-grid row of 40 cells ('.' free,
//                                      '#' blocked), exactly 60 of them
//
// A description:
//
//   level = 1                          the level number (1 to 60)
//   title = the fair opens             the script's first comment
//   layout = meadow_road               the template's name
//   open = 1 4 5                       slots (from 1) open from the start
//   stall = 4 1 0 1 0 [enemy]          a stall standing on slot 4 from the
//                                      start: kind (0 attraction, 1 trade,
//                                      2 bonus), number, level, broken
//   time = 8:00                        the clock limit
//   expert = 5:30                      the expert time
//   gold = 1500, mana = 200, workers = 3, land_worker = 1, land_mana = 50
//   task = 1-0 1 3000 [a [b [c]]]      a task condition: its key, kind,
//                                      target and up to three values
//   trade = time_break=60000 ...       the level settings of trade stall
//   bonus = ..., attr = ...            file 0, 1, ... in turn ("-" for an
//                                      entry without settings)
//   story_start = 1 LABEL              start character and text; with
//   story_finish = 2 LABEL             story_finish and story_money, or
//   story_money = LABEL                none of the three
//   wave = 0 60000 10000 0 50 100 10 5000 45000
//                                      a monster wave: type, time, spread,
//                                      entry, mana, health, damage, value,
//                                      repeat
//   price = 20, interval = 3000        the customers' price and interval
//   weights = 60 40                    the customer weights, one per type
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/level/LevelFiles.h"
#include "game/level/WalkGrid.h"

struct TLevelError
{
    std::string file;
    int line = 0;  // 0 when the fault belongs to no one line
    std::string message;

    std::string Text() const;
};

// The per-level settings of one stall description, in the order written.
struct SStallSettings
{
    std::vector<std::pair<std::string, int32_t>> values;
};

struct STaskCondition
{
    std::string key;              // "task-condition", as "1-0"
    std::vector<int32_t> values;  // kind, target and up to three more
};

struct SLevelDescription
{
    int level = 0;
    std::string title;
    std::string layoutName;
    int location = 0;
    TLevelLayout layout;  // the template's, with the slots' access and stalls
    WalkGrid grid;

    int timeMin = 0;
    int timeSec = 0;
    int expertMin = 0;
    int expertSec = 0;
    int32_t gold = 0;
    int32_t mana = 0;
    int32_t workers = 0;
    int32_t landWorker = 0;
    int32_t landMana = 0;
    std::vector<STaskCondition> tasks;
    // Indexed by stall kind: 0 attraction, 1 trade, 2 bonus.
    std::array<std::vector<SStallSettings>, 3> stalls;

    bool hasStory = false;
    int32_t startCharacter = 0;
    std::string startText;
    int32_t finishCharacter = 0;
    std::string finishText;
    std::string moneyText;

    std::vector<std::array<int32_t, 9>> waves;
    int32_t price = 0;
    int32_t interval = 0;
    std::vector<int32_t> weights;
};

// Reads a description and its template (templateFolder/<layout>.txt). False
// with the first fault (file, line and what is wrong).
bool ReadLevelDescription(const std::string& path, const std::string& templateFolder, SLevelDescription& out,
                          TLevelError& error);
// The same over texts at hand; the template is asked for by name.
bool ParseLevelDescription(const std::string& text, const std::string& name,
                           const std::function<bool(const std::string&, std::string&)>& readTemplate,
                           SLevelDescription& out, TLevelError& error);
// The setting names a stall entry may give, in the order they are written.
const std::vector<std::string>& StallSettingNames();
