// Runs arbitrary text as the helper's script "scripts/game_logic/helper.lua"
// (the first byte picks the level, for its tutorial) and makes the helper
// from it: the panel, the career map's panel, and a level's tutorial, hints
// and messages, driven a little (frames, presses, the next part). Every
// input must end in a helper built from whatever the script gave (defaults
// for the rest), never a crash or a hang. Scripts run under a short time
// budget and a memory cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "../GameFuzz.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (!FuzzTakesScript(data, size, 1)) return 0;
    FuzzScratchFolder("helper", {"/assets", "/assets/scripts", "/assets/scripts/game_logic"});
    FuzzWriteFile("assets/scripts/game_logic/helper.lua", data + 1, size - 1);
    FuzzBeginLoad();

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
    FuzzEndLoad();
    SetLevelHudMaker(nullptr);
    lua_setallocator(nullptr, nullptr);
    return 0;
}
