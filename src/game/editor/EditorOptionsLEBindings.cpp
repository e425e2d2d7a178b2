// The land-element dialog's script function.
#include "game/editor/EditorOptions.h"

void TEditorOptionsLE::PublishBindings()
{
    Bindings().Member("EditorOptionsLEButtonDepress", this, &TEditorOptionsLE::OnButton);
}
