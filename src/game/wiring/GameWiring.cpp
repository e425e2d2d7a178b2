// The game's libraries connected for a run.
#include "game/wiring/GameWiring.h"

#include "game/app/WindowTypes.h"
#include "game/editor/EditorWindowTypes.h"
#include "game/hud/HelperLink.h"
#include "game/hud/Hud.h"
#include "game/level/LevelWindowTypes.h"
#include "game/level/RunningLevelLink.h"

void WireGame(TGameSetup& setup)
{
    // One link for the whole program: it holds no state of its own, it only
    // forwards to the level logic of the moment.
    static TRunningLevelLink gLevelLink;
    setup.windowTypes = GetAppWindowTypes();
    for (const TWindowTypeRow& row : GetLevelWindowTypes()) setup.windowTypes.push_back(row);
    for (const TWindowTypeRow& row : GetEditorWindowTypes()) setup.windowTypes.push_back(row);
    setup.level = &gLevelLink;
    // Every level's HUD.
    SetLevelHudMaker(MakeGameHud);
    // The helper: one link answers the app and the level; the helper itself
    // is made and ended inside each run.
    static THelperLink gHelperLink;
    setup.helper = &gHelperLink;
    SetLevelHelper(&gHelperLink);
}
