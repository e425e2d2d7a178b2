// The options dialog's script function.
#include "game/editor/EditorOptions.h"

void TEditorOptions::PublishBindings()
{
    Bindings().Member("EditorOptionsButtonDepress", this, &TEditorOptions::OnButton);
}
