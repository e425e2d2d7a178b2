// The in-game menu's script function.
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/screens/InGameScreen.h"

void TInGameScreen::PublishBindings()
{
    Bindings().Member("InGameButtonDepress", this, &TInGameScreen::InGameButtonDepress);
}

void TInGameScreen::InGameButtonDepress(int32_t n)
{
    IRunningLevel& level = GetRunningLevel();
    TMySoundManager* sounds = TMySoundManager::GetIfMade();
    // Read before the pop, which may take the menu with it, and before a
    // clear.
    const int32_t held = heldLevel_;
    const int32_t current = level.GetLevelNumber();
    switch (n)
    {
        case 0:
            level.Pause(false, false);
            if (sounds != nullptr) sounds->ResumeSounds();
            PopTopModal();
            return;
        case 2:
            // Restarted: the level begins afresh, and a saved level of it
            // would bring back what the player chose to leave.
            if (TPlayer* player = TPlayer::GetIfMade()) player->EndSavedLevel(current);
            if (sounds != nullptr) sounds->StopSounds();
            PopTopModal();
            level.ClearLevel();
            level.RequestStartLevel(current);
            return;
        case 4:
            level.SaveLevelState();
            if (sounds != nullptr) sounds->StopSounds();
            PopTopModal();
            return;
        case 10:
            if (sounds != nullptr) sounds->StopSounds();
            PopTopModal();
            level.RequestStartLevel(held);
            return;
        default:
            return;
    }
}
