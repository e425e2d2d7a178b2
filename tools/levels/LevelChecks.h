// What orvelle-levels holds every level to before it writes it, and the
// content test holds every shipped level to again: the walk grid connects
// each customer entry with the entrance and service places of every slot a
// stall can stand on, and each monster entry a wave uses with the entrances
// of the stalls its monsters attack; no walker may step under the HUD's
// tray (the grid's rows from y 500 down are blocked); tasks name stall descriptions the
// level offers; waves, customers and clock have positive values; no stall
// the level has can be offered a price or sold for 0 (a sale would find no
// buyer).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/level/LevelRecords.h"
#include "levels/LevelDescription.h"

// What the game's own scripts say about stalls and walkers.
struct SLevelRules
{
    struct SStall
    {
        bool rightSide = false;
        bool secondPlaces = false;  // a trade stall of a trade type other than 0
        // By upgrade level (as many as Money.build has; a missing value
        // reads 0, as the game reads it): what a buyer's offer and a locked
        // stall's price are drawn around.
        std::vector<int32_t> saleValues;
        std::vector<int32_t> prices;
    };
    struct SMonster
    {
        int32_t actionId = 1;  // 0 attacks trade stalls only
        bool flyer = false;
    };

    SGameObjectCommon common;
    // By stall kind (0 attraction, 1 trade, 2 bonus), one per description file.
    std::array<std::vector<SStall>, 3> stalls;
    std::vector<SMonster> monsters;  // one per monster script
    int customerTypes = 0;           // customer scripts
};

// Reads the rules from the game's scripts through the asset index (which the
// caller has set up). False with a message when a script is missing.
bool LoadLevelRules(SLevelRules& rules, std::string& error);

// Every fault of the level, one line each ("rule: what"); empty when it
// passes.
std::vector<std::string> CheckLevel(const SLevelDescription& level, const SLevelRules& rules);
