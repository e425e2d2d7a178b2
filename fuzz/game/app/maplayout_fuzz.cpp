// Runs arbitrary text as the career map's layout (the map screen's style:
// a global MapScreen table with its Career, SandBox and Defender tables)
// and reads it as the map screen does, then plans each mode for a new, a
// middling and a finished profile: every input must end in a map read from
// whatever the script gave (logged where it falls short), never a crash or
// a hang. Scripts run under a short time budget and a memory cap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "../GameFuzz.h"
#include "game/app/screens/MapScreen.h"
#include "script/LuaTable.h"
#include "script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (!FuzzTakesScript(data, size, 0)) return 0;
    FuzzScratchFolder("maplayout", {});
    ForgetRunawayStops();

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    {
        TScript script;
        script.DoBuffer(reinterpret_cast<const char*>(data), size, "map layout");
        if (std::unique_ptr<TLuaTable> style = script.GetGlobalTable("MapScreen"))
        {
            TMapScreen::SMapData map = TMapScreen::SMapData::Read(*style);
            for (int32_t completed : {0, 17, 60})
            {
                TMapScreen::SProgress progress;
                progress.completedStory = completed;
                progress.completedSandbox = completed / 10;
                progress.completedDefender = completed / 12;
                progress.mapEffectSeen = completed / 20;
                progress.states.assign(static_cast<size_t>(completed), completed % 3);
                for (int32_t mode = 0; mode < 3; ++mode)
                {
                    map.mode = mode;
                    (void)TMapScreen::Plan(map, progress);
                }
            }
        }
    }
    lua_setallocator(nullptr, nullptr);
    return 0;
}
