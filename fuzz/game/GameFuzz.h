// Shared set-up of the game's script fuzz targets: a scratch folder made
// once per process (its asset folders, a log folder, the working folder
// moved there, a short script time budget), script files written into it,
// and the asset index made anew from it for each input.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/AssetIndex.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Singleton.h"
#include "script/RunawayGuard.h"

// Makes /tmp/orvelle-<name>-XXXXXX with `folders' (each starting with '/')
// and a "/log" folder below it, and makes it the working folder; later
// calls do nothing. Returns the folder.
inline const std::string& FuzzScratchFolder(const char* name,
                                            std::initializer_list<const char*> folders)
{
    static std::string root;
    if (!root.empty()) return root;
    std::string pattern = std::string("/tmp/orvelle-") + name + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    root = made;
    for (const char* dir : folders) (void)mkdir((root + dir).c_str(), 0755);
    (void)mkdir((root + "/log").c_str(), 0755);
    if (chdir(root.c_str()) != 0) std::abort();
    SetLogFolder((root + "/log").c_str());
    // A script that loops stops within a few milliseconds.
    SetSetting(kSettingScriptTimeBudget, "0.02");
    return root;
}

// Script text only: precompiled chunks belong to the chunk reader's target.
// `skip' leading bytes of the input choose things and are not script.
inline bool FuzzTakesScript(const uint8_t* data, size_t size, size_t skip)
{
    if (size < skip || size > 65536) return false;
    return size == skip || data[skip] != 27;
}

// Writes `size' bytes as the file `path' (relative to the scratch folder).
inline void FuzzWriteFile(const char* path, const void* data, size_t size)
{
    if (FILE* f = std::fopen(path, "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// Writes the input (past its first byte) as one of `count' files, the one
// its first byte picks, and each other file's well-formed base text.
inline void FuzzWriteOneOf(const char* const* files, const char* const* bases, size_t count, const uint8_t* data,
                           size_t size)
{
    const size_t which = data[0] % count;
    for (size_t i = 0; i < count; ++i)
    {
        if (i == which)
            FuzzWriteFile(files[i], data + 1, size - 1);
        else
            FuzzWriteFile(files[i], bases[i], std::char_traits<char>::length(bases[i]));
    }
}

// Each input is a load of its own: what the runaway guard stopped before
// does not count, and the asset index is read again from the files.
inline void FuzzBeginLoad()
{
    ForgetRunawayStops();
    ClearAssetIndex();
    ScanAssetFolder("assets", "");
}

// Ends the game's one-of-a-kind objects an input made (the resource groups
// keep a script state): called while the input's allocation budget is still
// in force, since each was made under it and is freed through it.
inline void FuzzEndLoad()
{
    DestroySingletons();
}
