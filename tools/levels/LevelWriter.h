// orvelle-levels' writers: a level description becomes the level's three
// scripts, "level_N_info.lua" (the level settings the level loader reads),
// "level_N_gr.lua" and "level_N_pass.lua" (the layout and walk grid, as the
// level editor writes them).
#pragma once

#include <ostream>
#include <string>

#include "levels/LevelChecks.h"
#include "levels/LevelDescription.h"

struct SLevelTexts
{
    std::string info;
    std::string layout;
    std::string pass;
};

// The settings script, byte for byte.
std::string BuildLevelInfoText(const SLevelDescription& level);
// All three; false (logged) for a picture name the layout cannot hold.
bool BuildLevelTexts(const SLevelDescription& level, SLevelTexts& texts);

// "level_N_info.lua", "level_N_gr.lua", "level_N_pass.lua" in folder.
std::string LevelOutputName(const std::string& folder, int level, const char* part);

// Reads the description (its templates in the "templates" folder beside
// it), checks it against rules and writes its three files into the output
// folder, each atomically and only when its bytes change ("wrote FILE" on
// out). 0 on success; 1 with the faults on err and no file touched.
int RunLevels(const std::string& description, const std::string& outputFolder, const SLevelRules& rules,
              std::ostream& out, std::ostream& err);
