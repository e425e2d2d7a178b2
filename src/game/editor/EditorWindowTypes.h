// The window types the editor library holds, as rows for the game's wiring.
#pragma once

#include <vector>

#include "game/app/WindowTypes.h"

// "EditorScreen", "EditorOptionsScreen", "EditorOptionsLEScreen",
// "EditorOptionsSScreen".
std::vector<TWindowTypeRow> GetEditorWindowTypes();
