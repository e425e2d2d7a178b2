// What the editor's dialogs edit.
#include "game/editor/EditorParam.h"

#include "ui/Window.h"

void TEditorParam::SetEditor(TEditor* editor)
{
    // A new editor forgets the element and slot ids, because they belonged to the previous editor;
    // a null editor leaves an empty handle.
    editor_ = editor != nullptr ? editor->GetScriptHandle() : TScriptHandle{};
    elementId_ = -1;
    slotId_ = -1;
}

TEditor* TEditorParam::GetEditor() const
{
    TWindow* window = TWindow::FromHandle(editor_);
    // The handle is resolved on each call; a window that is gone or is not a TEditor gives null.
    return window != nullptr && window->IsKindOf(TEditor::ClassId()) ? static_cast<TEditor*>(window) : nullptr;
}

TEditor::SLandElement* TEditorParam::GetElement() const
{
    TEditor* editor = GetEditor();
    return editor != nullptr ? editor->FindElement(elementId_) : nullptr;
}

TEditor::SSlot* TEditorParam::GetSlot() const
{
    TEditor* editor = GetEditor();
    return editor != nullptr ? editor->FindSlot(slotId_) : nullptr;
}
