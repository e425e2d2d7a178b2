// Runs arbitrary text as the HUD's layout script "scripts/game_logic/hud.lua"
// (the first byte picks the level number, for the title plates) and builds a
// level's HUD from it, then drives it a little: the clock, a frame, presses,
// hovers and tab changes. Every input must end in a HUD built from whatever
// the script gave (defaults for the rest), never a crash or a hang. Scripts
// run under a short time budget and a memory cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "../GameFuzz.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (!FuzzTakesScript(data, size, 1)) return 0;
    FuzzScratchFolder("hudlayout", {"/assets", "/assets/scripts", "/assets/scripts/game_logic"});
    FuzzWriteFile("assets/scripts/game_logic/hud.lua", data + 1, size - 1);
    FuzzBeginLoad();

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    SetLevelHudMaker(MakeGameHud);
    {
        TGameLogic level(nullptr, 1);
        level.BeginLevel(static_cast<int32_t>(data[0] % 64), 0);
        ILevelHud& hud = level.GetHud();
        hud.StartClock(0, data[0] % 3);
        hud.SetExpertTime(0, 1);
        hud.UpdateClock();
        hud.Update();
        for (int32_t y : {10, 500, 560})
            for (int32_t x : {20, 400, 700})
            {
                hud.OnMouseMove(x, y);
                hud.OnMouseDown(x, y);
                hud.OnMouseUp(x, y);
            }
        for (int32_t tab : {1, 2, 5, 6, 8, 9, 0}) hud.SelectTab(tab, tab == 0);
        hud.Update();
        hud.Draw();
        level.ClearLevel();
    }
    FuzzEndLoad();
    SetLevelHudMaker(nullptr);
    lua_setallocator(nullptr, nullptr);
    return 0;
}
