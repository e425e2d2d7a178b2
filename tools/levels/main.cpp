// orvelle-levels DESCRIPTION OUTPUT_FOLDER: writes a level description's
// three level scripts (the formats are in LevelDescription.h) after checking
// it against the game's scripts, which it reads from the "assets" folder of
// the working directory.
#include <iostream>
#include <string>

#include "core/AssetIndex.h"
#include "levels/LevelWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: orvelle-levels DESCRIPTION.txt OUTPUT_FOLDER\n";
        return 2;
    }
    ClearAssetIndex();
    ScanAssetFolder("assets", "");
    SLevelRules rules;
    std::string error;
    if (!LoadLevelRules(rules, error))
    {
        std::cerr << error << '\n';
        return 1;
    }
    return RunLevels(argv[1], argv[2], rules, std::cout, std::cerr);
}
