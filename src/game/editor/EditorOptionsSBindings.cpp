// The slot dialog's script function.
#include "game/editor/EditorOptions.h"

void TEditorOptionsS::PublishBindings()
{
    Bindings().Member("EditorOptionsSButtonDepress", this, &TEditorOptionsS::OnButton);
}
