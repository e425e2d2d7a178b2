// Runs arbitrary text as a walker's script (the first byte picks which: the
// customer's, the courier's or the monster's) beside small well-formed
// others, and makes a customer, a courier and a monster of a begun level
// from them: every input must end in walkers read from whatever the script
// gave (logged where it falls short), never a crash or a hang. Scripts run
// under a short time budget and a memory cap.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "../GameFuzz.h"
#include "game/level/Courier.h"
#include "game/level/Customer.h"
#include "game/level/GameLogic.h"
#include "game/level/Monster.h"

namespace
{

const char* const kFiles[] = {
    "assets/scripts/game_logic/customers/customer_0.lua",
    "assets/scripts/game_logic/couriers/courier_0.lua",
    "assets/scripts/game_logic/monsters/monster_0.lua",
};

const char* const kBase[] = {
    "Main = { speed = 1000, image = \"c:images/w_%s%d\", happy = \"c:images/h\" }\n",
    "Main = { speed = 1000, image = \"c:images/w_%s%d\", empty = \"c:images/e_%s%d\" }\n",
    "Main = { speed = 1000, health = 10, image = \"c:images/m_%s%d\" }\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Precompiled chunks belong to the chunk reader's target.
    if (!FuzzTakesScript(data, size, 1)) return 0;
    FuzzScratchFolder(
        "walkers", {"/assets", "/assets/scripts", "/assets/scripts/game_logic",
                    "/assets/scripts/game_logic/customers", "/assets/scripts/game_logic/couriers",
                    "/assets/scripts/game_logic/monsters"});
    FuzzWriteOneOf(kFiles, kBase, std::size(kFiles), data, size);
    FuzzBeginLoad();

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    {
        TGameLogic level(nullptr, 1);
        level.BeginLevel(1, 0);
        {
            Customer customer(level, 0);
            customer.CreateSprites(1, 0, 0);
        }
        {
            Courier courier(level, 0, -1);
            courier.CreateSprites(1, 0, 0);
            courier.Load();
        }
        {
            Monster monster(level, 0);
            monster.Load();
            monster.CreateSprites(1, 0, 0);
        }
        level.ClearLevel();
    }
    FuzzEndLoad();
    lua_setallocator(nullptr, nullptr);
    return 0;
}
