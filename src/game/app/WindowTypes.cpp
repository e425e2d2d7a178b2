// The window-type table.
#include "game/app/WindowTypes.h"

#include <cstring>

#include "game/app/controls/CustomButton.h"
#include "game/app/controls/CustomSlider.h"
#include "game/app/controls/CustomTextEdit.h"
#include "game/app/controls/CustomWindow.h"
#include "game/app/screens/ComicsScreen.h"
#include "game/app/screens/CreditsScreen.h"
#include "game/app/screens/GameOverScreen.h"
#include "game/app/screens/HelpScreen.h"
#include "game/app/screens/InGameScreen.h"
#include "game/app/screens/IntroScreen.h"
#include "game/app/screens/LoadScreen.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/MapScreen.h"
#include "game/app/screens/OptionsScreen.h"
#include "game/app/screens/ProfileScreen.h"
#include "game/app/screens/StoryScreen.h"
#include "ui/WindowManager.h"

namespace
{

// Every window type of the game in the order it is registered, with the
// class of each type the app library holds. A row without a class is
// offered by a library above the app (the level, HUD and editor screens)
// through the game's wiring; until then it is skipped.
const std::vector<TWindowTypeRow>& WindowTypeTable()
{
    // Built once, on the first call. The row order is the registration order, and classless rows
    // still hold their place for the classes offered later.
    static const std::vector<TWindowTypeRow> table = {
        {"MainMenuScreen", TMainMenuScreen::ClassId()},
        {"GameLogicScreen", nullptr},
        {"InGameScreen", TInGameScreen::ClassId()},
        {"GameOverScreen", TGameOverScreen::ClassId()},
        {"MapScreen", TMapScreen::ClassId()},
        {"LoadScreen", TLoadScreen::ClassId()},
        {"OptionsScreen", TOptionsScreen::ClassId()},
        {"ComicsScreen", TComicsScreen::ClassId()},
        {"ProfileScreen", TProfileScreen::ClassId()},
        {"IntroScreen", TIntroScreen::ClassId()},
        {"CreditsScreen", TCreditsScreen::ClassId()},
        {"StoryScreen", TStoryScreen::ClassId()},
        {"HelpScreen", THelpScreen::ClassId()},
        {"EditorScreen", nullptr},
        {"EditorOptionsScreen", nullptr},
        {"EditorOptionsLEScreen", nullptr},
        {"EditorOptionsSScreen", nullptr},
        {"CustomWindow", TCustomWindow::ClassId()},
        {"TextEdit", TCustomTextEdit::ClassId()},
        {"CustomSlider", TCustomSlider::ClassId()},
        {"CustomButton", TCustomButton::ClassId()},
    };
    return table;
}

}  // namespace

const std::vector<const char*>& GetWindowTypeOrder()
{
    // Built once from every row, classless ones included, so a type supplied by a higher library
    // is still ranked at its table position.
    static const std::vector<const char*> order = []
    {
        std::vector<const char*> names;
        for (const TWindowTypeRow& row : WindowTypeTable()) names.push_back(row.typeName);
        return names;
    }();
    return order;
}

std::vector<TWindowTypeRow> GetAppWindowTypes()
{
    // Only rows that carry a class are copied; the result is meant to be merged with the higher
    // library's rows before RegisterWindowTypes.
    std::vector<TWindowTypeRow> rows;
    for (const TWindowTypeRow& row : WindowTypeTable())
        if (row.classId != nullptr) rows.push_back(row);
    return rows;
}

// Registers in two passes: first every given row whose name is in the table, in table order; then
// the rows whose names the table lacks, in their own order. Example: rows {"CustomButton", "Foo",
// "GameLogicScreen"} register GameLogicScreen, then CustomButton, then Foo.
void RegisterWindowTypes(const std::vector<TWindowTypeRow>& rows)
{
    TWindowManager* wm = GetWindowManager();
    // Without a window manager, nothing is registered.
    if (wm == nullptr) return;
    const std::vector<const char*>& order = GetWindowTypeOrder();
    // Names are compared by text rather than by pointer, so a name spelled in another library's
    // table still matches its slot.
    auto known = [&](const char* name)
    {
        for (const char* n : order)
            if (std::strcmp(n, name) == 0) return true;
        return false;
    };
    // Each given row that matches the current name is registered, so two rows with the same name
    // are both passed on, in the order of rows.
    for (const char* name : order)
        for (const TWindowTypeRow& row : rows)
            if (std::strcmp(row.typeName, name) == 0)
                wm->RegisterWindowType(row.typeName, row.classId);
    // Names unknown to the table come after all known ones.
    for (const TWindowTypeRow& row : rows)
        if (!known(row.typeName)) wm->RegisterWindowType(row.typeName, row.classId);
}
