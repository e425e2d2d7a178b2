// Runs arbitrary text as a comics scene ("scripts/comics/comics_1.lua"; the
// first byte picks the comics it plays for) and builds the scene from its
// comics table, then steps it through its length: every input must end in
// a scene built from whatever the script gave (or an empty one, logged),
// never a crash or a hang. Scripts run under a short time budget and a
// memory cap.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../script/ScriptFuzz.h"
#include "core/AssetIndex.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/screens/ComicsScreen.h"
#include "script/RunawayGuard.h"

namespace
{

std::string gRoot;

void SetUp()
{
    if (!gRoot.empty()) return;
    char pattern[] = "/tmp/orvelle-comics-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    gRoot = made;
    for (const char* dir : {"/assets", "/assets/scripts", "/assets/scripts/comics", "/log"})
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
    if (FILE* f = std::fopen("assets/scripts/comics/comics_1.lua", "wb"))
    {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    ClearAssetIndex();
    ScanAssetFolder("assets", "");

    FuzzBudget budget{32u << 20};
    lua_setallocator(FuzzBudget::Alloc, &budget);
    {
        TClock clock;
        TComicsScene scene;
        scene.Load(1, data[0] % 8, &clock);
        for (int32_t t : {0, 1, 500, 2000, 9999, 10000, 60000, -1, 2147483647}) scene.Step(t);
        scene.Clear();
    }
    lua_setallocator(nullptr, nullptr);
    return 0;
}
