// What the whole-game runs read of a level while it is played (the level
// logic, its main clock, the profile file's stored values) and the points a
// player clicks on it (the HUD's tabs, a free slot), plus pictures of the
// frame for a person to look at.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "game/app/Player.h"
#include "game/app/MySprite.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/run/support/GameRun.h"

namespace gametest
{

inline TGameLogic* Level()
{
    return TGameLogic::GetIfMade();
}

// Story levels from the player's next one up to (not with) upTo noted won,
// each with the given money, as the map reads them.
inline void WinStoryLevels(int32_t upTo, int32_t money = 0)
{
    TPlayer* player = TPlayer::GetIfMade();
    for (int32_t index = player->GetCompletedStory(); index < upTo; ++index)
    {
        SCompleteLevel won;
        won.level = index;
        won.result = 0;
        won.money = money;
        player->SetLevelResult(index, won);
    }
}

inline HUD* Hud()
{
    return static_cast<HUD*>(&Level()->GetHud());
}

// The level's main clock; -1 without a level logic.
inline int32_t Clock()
{
    TGameLogic* level = Level();
    return level != nullptr ? level->GetMainClock().GetTime() : -1;
}

// Level n started by the level screen, under its intro card.
inline auto IntroOf(int32_t n)
{
    return [n] { return TGameRun::IsTop("intro") && Level() != nullptr && Level()->GetLevelNumber() == n; };
}

// A value of the profile file as stored now; -100 when it has none.
inline int StoredInt(const char* key)
{
    TPrefs prefs(false);
    return prefs.GetInt(key, -100, 0);
}

// A point of tab i's picture in the HUD's strip that no earlier tab takes.
// Each hit test inside a picture's box draws it and reads the drawing back:
// the tab's own test comes first, so only the points of its box are drawn
// (asking the earlier tabs first drew every point of theirs on the way).
inline TPoint TabPoint(uint32_t tab)
{
    const auto hits = [](uint32_t i, int32_t x, int32_t y) {
        return Hud()->GetTabSprite(i)->HitTest(x, y, 200, TMySpritePattern::NeutralParent());
    };
    for (int32_t y = 486; y < 524; y += 2)
        for (int32_t x = 0; x < 800; x += 2)
        {
            if (tab >= HUD::kTabCount || !hits(tab, x, y)) continue;
            bool earlier = false;
            for (uint32_t i = 0; i < tab && !earlier; ++i) earlier = hits(i, x, y);
            if (!earlier) return {x, y};
        }
    ADD_FAILURE() << "no point of tab " << tab;
    return {-1, -1};
}

// The first slot free for building with nothing on it; -1 when none.
inline int32_t FreeSlot()
{
    TGameLogic* level = Level();
    for (int32_t i = 0; level != nullptr && i < level->GetSlotCount(); ++i)
    {
        const SSlot* slot = level->GetSlot(i);
        if (slot->free && !slot->covered) return i;
    }
    return -1;
}

// Clicks a point of the first free slot's picture (where a dragged stall
// is dropped).
inline void ClickFreeSlot()
{
    const int32_t free = FreeSlot();
    ASSERT_GE(free, 0) << "no free slot";
    SSlot* slot = Level()->GetSlot(free);
    for (int32_t dy = -40; dy <= 40; dy += 2)
        for (int32_t dx = -60; dx <= 60; dx += 2)
            if (slot->HitTest(slot->x + dx, slot->y + dy))
            {
                TGameRun::ClickAt(slot->x + dx, slot->y + dy);
                return;
            }
    ADD_FAILURE() << "no point of slot " << free << " at " << slot->x << "," << slot->y;
}

// The frame as a picture in the folder ORVELLE_RUN_SHOTS names, when it
// names one (run under an X server with ORVELLE_RUN_VIDEODRIVER=x11 to see
// it as a player does).
inline void Shot(const char* name)
{
    const char* folder = std::getenv("ORVELLE_RUN_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    EXPECT_TRUE(TGameRun::SaveFrame(std::filesystem::path(folder) / name)) << name;
}

}  // namespace gametest
