/*
 * Lists the editor's four screen names, each paired with the class id of the window class used for
 * that screen.
 */
#include "game/editor/EditorWindowTypes.h"

#include "game/editor/Editor.h"
#include "game/editor/EditorOptions.h"

std::vector<TWindowTypeRow> GetEditorWindowTypes()
{
    return {{"EditorScreen", TEditor::ClassId()},
            {"EditorOptionsScreen", TEditorOptions::ClassId()},
            {"EditorOptionsLEScreen", TEditorOptionsLE::ClassId()},
            {"EditorOptionsSScreen", TEditorOptionsS::ClassId()}};
}
