// What the whole-game runs read of the front-end screens: the screen of a
// class on the modal stack, and whether the main menu and the career map
// are up and ready for input.
#pragma once

#include "game/app/screens/ComicsScreen.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/MapScreen.h"
#include "game/run/support/GameRun.h"
#include "ui/Window.h"

namespace gametest
{

// The first window of class T anywhere on the modal stack; null when none.
template <class T>
T* Find()
{
    return static_cast<T*>(TGameRun::FindWindowOfClass(T::ClassId()));
}

inline TMapScreen* Map()
{
    return Find<TMapScreen>();
}

inline TComicsScreen* Comics()
{
    return Find<TComicsScreen>();
}

inline TMainMenuScreen* Menu()
{
    return Find<TMainMenuScreen>();
}

// The map built, no comics due, on top and showing checkpoints.
inline bool MapShown()
{
    TMapScreen* map = Map();
    return map != nullptr && !map->IsFirstFrame() && !map->IsComicPending() && TGameRun::IsTop("map") &&
           !map->GetCheckpoints().empty();
}

// The menu past its first frame (its buttons may still be closed).
inline bool ClosedMenu()
{
    return Menu() != nullptr && !Menu()->IsFirstFrame();
}

// The open menu with its buttons shown.
inline bool MenuOpen()
{
    TMainMenuScreen* menu = Menu();
    TWindow* play = TGameRun::FindBelowTop("play_button");
    return menu != nullptr && !menu->IsFirstFrame() && !menu->IsFlashOn() && play != nullptr && play->IsVisible();
}

}  // namespace gametest
