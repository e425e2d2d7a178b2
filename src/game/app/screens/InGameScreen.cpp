// The in-game menu.
#include "game/app/screens/InGameScreen.h"

#include "core/Event.h"
#include "game/app/RunningLevel.h"

ORVELLE_WINDOW_RECORD(TInGameScreen)

TInGameScreen::TInGameScreen() : TGameScreen(kTickMs)
{
    // Published in the constructor, so "InGameButtonDepress" is callable as soon as the menu's
    // script runs.
    PublishBindings();
}

void TInGameScreen::PostInit(TWindowStyle& style)
{
    TGameScreen::PostInit(style);
    // The level number is taken when the menu opens; button 10 starts this number even if the
    // running level changes.
    heldLevel_ = GetRunningLevel().GetLevelNumber();
    if (TWindow* chit = FindChild("restart_chit", -1)) chit->SetPosition(kChitX, kChitY);
}

bool TInGameScreen::OnKeyDown(int8_t key, int32_t)
{
    if (key == kKeyEnter || key == kKeyEscape) PressButton("resume_button");
    return false;
}
