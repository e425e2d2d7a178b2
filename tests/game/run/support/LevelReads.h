// What the whole-game runs read of a level while it is played: the level
// logic, its main clock and the profile file's stored values.
#pragma once

#include <cstdint>

#include "core/Prefs.h"
#include "game/level/GameLogic.h"

namespace gametest
{

inline TGameLogic* Level()
{
    return TGameLogic::GetIfMade();
}

// The level's main clock; -1 without a level logic.
inline int32_t Clock()
{
    TGameLogic* level = Level();
    return level != nullptr ? level->GetMainClock().GetTime() : -1;
}

// A value of the profile file as stored now; -100 when it has none.
inline int StoredInt(const char* key)
{
    TPrefs prefs(false);
    return prefs.GetInt(key, -100, 0);
}

}  // namespace gametest
