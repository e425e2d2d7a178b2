// TEditorParam: hands the editor and the object being edited to the editor's
// dialogs. The editor is held by its script handle and the element and slot
// by their ids, looked up each time: nothing found means it is gone.
#pragma once

#include <cstdint>

#include "game/app/Singleton.h"
#include "game/editor/Editor.h"
#include "script/ScriptObject.h"

class TEditorParam : public Singleton<TEditorParam>
{
public:
    void SetEditor(TEditor* editor);
    void SetElement(const TEditor::SLandElement* element) { elementId_ = element ? element->elementId : -1; }
    void SetSlot(const TEditor::SSlot* slot) { slotId_ = slot ? slot->slotId : -1; }

    // Null once the editor is gone.
    TEditor* GetEditor() const;
    // Null once the element, the slot or their editor is gone.
    TEditor::SLandElement* GetElement() const;
    TEditor::SSlot* GetSlot() const;

private:
    TScriptHandle editor_{};
    int32_t elementId_ = -1;
    int32_t slotId_ = -1;
};
