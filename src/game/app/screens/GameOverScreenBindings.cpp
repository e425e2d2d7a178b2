// The result card's script function.
#include "core/FileNames.h"
#include "core/Log.h"
#include "game/app/AppEvents.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/screens/GameOverScreen.h"

// The script name is tied to this screen's member through its bindings, so the card's buttons can
// pass their code number to GameOverButtonDepress.
void TGameOverScreen::PublishBindings()
{
    Bindings().Member("GameOverButtonDepress", this, &TGameOverScreen::GameOverButtonDepress);
}

void TGameOverScreen::GameOverButtonDepress(int32_t code)
{
    IRunningLevel& level = GetRunningLevel();
    const int32_t number = level.GetLevelNumber();
    // Code 0 replays the running level, 1 closes the card only while a modal named "game_over" is
    // on top, 2 moves on, and any other code does nothing.
    switch (code)
    {
        case 0:
            level.RequestStartLevel(number);
            return;
        case 1:
            if (GetTopModalName() == TString("game_over")) PopTopModal();
            return;
        case 2:
        {
            // The story's chapters end every ten levels, at the map; the
            // other modes always go back to it.
            const TPlayer* player = TPlayer::GetIfMade();
            // Any mode but 0 gives a step of 1, and every number divides by 1, so those modes
            // always press the map button. Example: level 20 in mode 0 goes to the map, and level
            // 23 looks for level 24's info script.
            const int32_t step = player == nullptr || player->GetMode() == 0 ? 10 : 1;
            if (number % step == 0)
            {
                PressButton("map_button");
                return;
            }
            const int32_t next = number + 1;
            if (!FileExists(TString::Format("scripts/levels/level_%d_info.lua", int(next))))
            {
                LogPrintf("The game has no level %d: back to the map", int(next));
                PressButton("map_button");
                return;
            }
            level.RequestStartLevel(next);
            return;
        }
        default:
            return;
    }
}
