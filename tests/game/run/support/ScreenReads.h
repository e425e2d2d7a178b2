// What the whole-game runs read of the front-end screens: the screen of a
// class on the modal stack, and whether the main menu and the career map
// are up and ready for input.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "core/AssetIndex.h"

#include "game/app/screens/ComicsScreen.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/MapScreen.h"
#include "game/run/support/GameRun.h"
#include "graphics/TextGraphic.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"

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

// The text of the top modal's text window of that name; "" when none.
inline std::string TopModalText(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    TWindow* w = top != nullptr ? top->FindChild(name, -1) : nullptr;
    return w != nullptr && w->IsKindOf(TText::ClassId()) ? static_cast<TText*>(w)->GetText().CStr() : "";
}

// Whether the top modal's text window of that name lays its words out within
// its own box (none above its top, none below its bottom); false when there
// is no such window or it holds no line.
inline bool TopModalWordsFit(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    TWindow* w = top != nullptr ? top->FindChild(name, -1) : nullptr;
    if (w == nullptr || !w->IsKindOf(TText::ClassId())) return false;
    TTextGraphic* graphic = static_cast<TText*>(w)->GetTextGraphic();
    if (graphic == nullptr || graphic->GetLineCount() == 0) return false;
    const TRect bounds = graphic->GetTextBounds(1.0f);
    return bounds.top >= 0 && bounds.bottom <= w->GetHeight();
}

// The script (a name under assets/) as the file at path, written with text,
// or, with an empty path, as shipped; under its name and under the name the
// window library reads it by.
inline void ReplaceScript(const char* script, const std::filesystem::path& path, const std::string& text)
{
    auto& index = GetFileNameIndex();
    const TString names[] = {LowerCaseName(script), LowerCaseName(TString("assets/") + script)};
    static std::map<std::string, std::pair<TResolvedName, TResolvedName>> shipped;
    auto found = shipped.find(script);
    if (found == shipped.end()) found = shipped.emplace(script, std::make_pair(index[names[0]], index[names[1]])).first;
    TResolvedName file;
    if (!path.empty())
    {
        std::ofstream(path, std::ios::binary) << text;
        file.text = path.c_str();
        file.kind = TFileKind::kDisk;
    }
    index[names[0]] = path.empty() ? found->second.first : file;
    index[names[1]] = path.empty() ? found->second.second : file;
}

}  // namespace gametest
