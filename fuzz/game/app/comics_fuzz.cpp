// Runs arbitrary text as a comics scene ("scripts/comics/comics_1.lua"; the
// first byte picks the comics it plays for) and builds the scene from its
// comics table, then steps it through its length: every input must end in
// a scene built from whatever the script gave (or an empty one, logged),
// never a crash or a hang. Scripts run under a short time budget and a
// memory cap.

#include <cstddef>
#include <cstdint>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "../GameFuzz.h"
#include "core/Clock.h"
#include "game/app/screens/ComicsScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (!FuzzTakesScript(data, size, 1)) return 0;
    FuzzScratchFolder("comics", {"/assets", "/assets/scripts", "/assets/scripts/comics"});
    FuzzWriteFile("assets/scripts/comics/comics_1.lua", data + 1, size - 1);
    FuzzBeginLoad();

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    {
        TClock clock;
        TComicsScene scene;
        scene.Load(1, data[0] % 8, &clock);
        for (int32_t t : {0, 1, 500, 2000, 9999, 10000, 60000, -1, 2147483647}) scene.Step(t);
        scene.Clear();
    }
    FuzzEndLoad();
    lua_setallocator(nullptr, nullptr);
    return 0;
}
