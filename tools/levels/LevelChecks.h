// What orvelle-levels holds every level to before it writes it, and the
// content test holds every shipped level to again: the walk grid connects
// each customer entry with the entrance and service places of every slot a
// stall can stand on, and each monster entry a wave uses with the entrances
// of the stalls its monsters attack; no walker may step under the HUD's
// tray (the grid's rows from y 500 down are blocked); tasks name stall descriptions the
// level offers; waves, customers and clock have positive values; no stall
// the level has can be offered a price or sold for 0 (a sale would find no
// buyer); every charm (bonus stall) the level has can get the luck it needs
// from the Rides (attractions) the level offers.
//
// Over the story's levels as a whole (CheckStory): no two ask the same tasks
// (the money target aside); the stalls, charms and monsters come a few at a
// time, the first level included, and the level where one first comes names
// it in its start text and, after the first level (whose tutorial shows its
// things round), puts it to work in a task; every location the story visits
// brings something new; no two of any three levels in a row stand on the
// same layout (a player meets a ground again only after two others).
#pragma once

#include <array>
#include <functional>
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
        // A charm's luck need at its first level (Lucky.build; 0 without
        // one); the luck a Ride gives at each upgrade level (FunCustomer.cnt).
        int32_t luckNeed = 0;
        std::vector<int32_t> luckGiven;
        std::string nameLabel;  // Main.name
    };
    struct SMonster
    {
        int32_t actionId = 1;  // 0 attacks trade stalls only
        bool flyer = false;
        std::string nameLabel;  // BubbleInfo.name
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

// The most luck the Rides the level offers can give together: each of the
// level's slots but one (the charm's own) with the offered Ride that gives
// the most at its top upgrade level.
int32_t MostLuckFromRides(const SLevelDescription& level, const SLevelRules& rules);

// The new things the story's first level may bring (the fair as it opens:
// the shop, the two Rides and the monster its intro card names and its
// tutorial shows round) and every later one.
constexpr int kFirstLevelNewThings = 4;
constexpr int kLaterLevelNewThings = 2;

// Faults of the story's levels taken together, given in story order;
// textOf turns a label into the text the player reads.
std::vector<std::string> CheckStory(const std::vector<SLevelDescription>& levels, const SLevelRules& rules,
                                    const std::function<std::string(const std::string&)>& textOf);
