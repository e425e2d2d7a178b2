// Runs arbitrary text as the helper's script "scripts/game_logic/helper.lua"
// (the first byte picks the level, for its tutorial) and makes the helper
// from it: the panel, the career map's panel, and a level's tutorial, hints
// and messages, driven a little (frames, presses, the next part). Every
// input must end in a helper built from whatever the script gave (defaults
// for the rest), never a crash or a hang. Scripts run under a short time
// budget and a memory cap.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "core/AssetIndex.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "script/RunawayGuard.h"

namespace
{

std::string gRoot;

void SetUp()
{
    if (!gRoot.empty()) return;
    char pattern[] = "/tmp/orvelle-helper-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    gRoot = made;
    for (const char* dir : {"/assets", "/assets/scripts", "/assets/scripts/game_logic", "/log"})
        (void)mkdir((gRoot + dir).c_str(), 0755);
    if (chdir(gRoot.c_str()) != 0) std::abort();
    SetLogFolder((gRoot + "/log").c_str());
    // A script that loops stops within a few milliseconds.
    SetSetting(kSettingScriptTimeBudget, "0.02");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (size < 1 || size > 65536 || (size > 1 && data[1] == 27)) return 0;
    SetUp();
    ForgetRunawayStops();
    if (FILE* f = std::fopen("assets/scripts/game_logic/helper.lua", "wb"))
    {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    ClearAssetIndex();
    ScanAssetFolder("assets", "");

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    SetLevelHudMaker(MakeGameHud);
    {
        const int32_t levelNumber = data[0] % 4;
        Helper helper;
        helper.ReadMapSettings();
        TGameLogic level(nullptr, 1);
        level.BeginLevel(levelNumber, 0);
        level.GetHud().StartClock(2, 0);
        helper.SetClock(&level.GetMainClock());
        helper.BeginLevel(level, levelNumber);
        for (int i = 0; i < 4; ++i)
        {
            helper.Update();
            helper.OnMouseMove(400, 300);
            helper.AllowsClick(400, 300);
            helper.ReleaseFilter(400, 300);
            helper.AdvancePart();
        }
        for (int32_t n : {-1, 0, 1, 7, 1000}) helper.ShowHint(n);
        for (int32_t n : {-1, 0, 3, 1000}) helper.ShowMessage(n);
        helper.Update();
        helper.ReleaseImages();
        helper.SetClock(nullptr);
        level.ClearLevel();
    }
    SetLevelHudMaker(nullptr);
    lua_setallocator(nullptr, nullptr);
    return 0;
}
