// The resource groups every front-end screen (the main menu, the career map,
// the story gallery) loads before it shows: the helper, the menu, the map,
// the core and window sounds, and, for a due comics, the comics screen's
// own group with that comics' pictures and sounds.
#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// How long a front-end screen's music takes to fade in.
constexpr int32_t kFrontEndMusicFadeMs = 1000;

// The front-end groups with the comics numbered comic (-1: none).
std::vector<TString> FrontEndGroups(int32_t comic);
