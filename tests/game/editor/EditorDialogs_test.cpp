// The editor's dialogs over a live editor: the options dialog's wheel and
// codes, the land-element dialog's preview fit, origin and apply, the slot
// dialog's pictures and stall controls, a dialog with nothing to edit, and
// a dialog's script function called after it closed.
#include "game/editor/support/EditorTest.h"

#include "game/app/Res.h"

namespace
{

using namespace editortest;

class EditorDialogsTest : public EditorTest
{
protected:
    TEditorOptions* OpenOptions()
    {
        Key(kKeyEscape);
        return Dialog<TEditorOptions>("editor_options_screen");
    }
    void Wheel(const TRect& box, int code)
    {
        Send(kEventButton, box.left + 5, box.top + 5, code);
        Pass(16);
    }
    // An element from catalogue picture index, selected, its dialog open.
    TEditorOptionsLE* OpenElement(TEditor& editor, int index)
    {
        editor.AddLandElement(*editor.GetCatalogue(0)[index]);
        RightClick(400, 300);
        return Dialog<TEditorOptionsLE>("editor_options_le_screen");
    }
    TEditorOptionsS* OpenSlot()
    {
        Key(F(5));
        RightClick(100, 100);
        return Dialog<TEditorOptionsS>("editor_options_s_screen");
    }
};

TEST_F(EditorDialogsTest, TheWheelWrapsTheLevelAndTheLocation)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetLevelNumber(70);
    editor->SetLocation(4);
    TEditorOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetLevelText(), TString("70"));
    EXPECT_EQ(options->GetLocationText(), TString("5"));
    struct Case
    {
        bool level;
        int code;
        int want;
        const char* shown;
    };
    const Case cases[] = {
        {true, kButtonWheelAway, 1, "1"},      {true, kButtonWheelToward, 70, "70"},
        {true, kButtonWheelToward, 69, "69"},  {false, kButtonWheelAway, 0, "1"},
        {false, kButtonWheelToward, 4, "5"},   {false, kButtonWheelToward, 3, "4"},
    };
    for (const Case& c : cases)
    {
        Wheel(c.level ? options->GetLevelBox() : options->GetLocationBox(), c.code);
        EXPECT_EQ(c.level ? editor->GetLevelNumber() : editor->GetLocation(), c.want);
        EXPECT_EQ(c.level ? options->GetLevelText() : options->GetLocationText(), TString(c.shown));
    }
    // Outside both boxes nothing changes.
    Send(kEventButton, 5, 5, kButtonWheelAway);
    EXPECT_EQ(editor->GetLevelNumber(), 69);
    // Code 3 clears the level; code 0 closes and gives the editor the focus.
    Key(F(5));
    ASSERT_EQ(Lua("EditorOptionsButtonDepress(3)"), 0);
    EXPECT_TRUE(editor->GetSlots().empty());
    ASSERT_EQ(Lua("EditorOptionsButtonDepress(0)"), 0);
    Pass(16);
    EXPECT_EQ(Dialog<TEditorOptions>("editor_options_screen"), nullptr);
    EXPECT_EQ(wm->GetFocusWindow(), editor);
    // The function went with the dialog: calling it now saves nothing.
    assets_.NewLog();
    Lua("EditorOptionsButtonDepress(2)");
    Pass(16);
    EXPECT_EQ(assets_.NewLog().find("Save level"), std::string::npos);
}

TEST_F(EditorDialogsTest, ThePreviewIsFittedTo300AndCrossedOnlyUnscaled)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // 400 x 200: wider than the box but not taller, so unscaled.
    TEditorOptionsLE* dialog = OpenElement(*editor, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->GetPreviewScale(), 1.0f);
    EXPECT_EQ(dialog->GetOriginPoint(), TPoint(400, 230));
    ASSERT_EQ(Lua("EditorOptionsLEButtonDepress(0)"), 0);
    Pass(16);
    editor->DeleteLandElement(editor->GetSelectedElement());
    // 400 x 400: scaled by 0.75.
    dialog = OpenElement(*editor, 1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->GetPreviewScale(), 0.75f);
    wm->Invalidate();
    Pass(16);
}

TEST_F(EditorDialogsTest, AClickedOriginLeavesTheElementInPlace)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    TEditorOptionsLE* dialog = OpenElement(*editor, 2);
    ASSERT_NE(dialog, nullptr);
    TEditor::SLandElement* tree = editor->GetSelectedElement();
    ASSERT_NE(tree, nullptr);
    // The preview's top-left pixel: the tree is 80 x 90, centred on (400, 230).
    Click(360, 185);
    EXPECT_EQ(dialog->GetOriginPoint(), TPoint(360, 185));
    EXPECT_EQ(TPoint(dialog->GetPreview()->originX, dialog->GetPreview()->originY), TPoint(0, 0));
    // Outside the box a click changes nothing.
    Click(100, 500);
    EXPECT_EQ(dialog->GetOriginPoint(), TPoint(360, 185));
    // Type and lock change the preview only until applied.
    ASSERT_EQ(Lua("EditorOptionsLEButtonDepress(3) EditorOptionsLEButtonDepress(4)"), 0);
    EXPECT_EQ(tree->type, 1);
    EXPECT_FALSE(tree->lock);
    ASSERT_EQ(Lua("EditorOptionsLEButtonDepress(0)"), 0);
    Pass(16);
    EXPECT_EQ(TPoint(tree->originX, tree->originY), TPoint(0, 0));
    EXPECT_EQ(TPoint(tree->x, tree->y), TPoint(360, 255));
    EXPECT_EQ(tree->type, 2);
    EXPECT_TRUE(tree->lock);
    EXPECT_EQ(wm->GetFocusWindow(), editor);
    // Still picked where it was drawn.
    Click(365, 260);
    EXPECT_EQ(editor->GetSelectedElement(), nullptr);  // locked, no Control
    Send(kEventKeyDown, 0, 0, platform::kVkControl);
    Click(365, 260);
    EXPECT_EQ(editor->GetSelectedElement(), tree);
}

TEST_F(EditorDialogsTest, TheSlotDialogFillsAnEmptyPictureAndEditsTheStall)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Key(F(5));
    TEditor::SSlot* slot = editor->GetSelectedSlot();
    ASSERT_NE(slot, nullptr);
    slot->firstImage = "";
    EXPECT_EQ(slot->GetLabel(), TString("Non create"));
    RightClick(100, 100);
    TEditorOptionsS* dialog = Dialog<TEditorOptionsS>("editor_options_s_screen");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(slot->firstImage, TString("location_0_break_slot:images/game_logic/location_0/slots/breake_slot_0"));
    EXPECT_EQ(slot->GetLabel(), TString(""));
    EXPECT_EQ(dialog->GetImageIndex(1), 0);
    EXPECT_FALSE(dialog->AreStallControlsShown());
    // A click in the second box steps its picture, wrapping.
    Click(505, 85);
    EXPECT_EQ(slot->secondImage, TString("location_0_fun_slot:images/game_logic/location_0/slots/fun_slot_1"));
    Click(505, 85);
    EXPECT_EQ(dialog->GetImageIndex(1), 0);

    // The stall: on, kind, number, level, broken; the kind resets the rest.
    ASSERT_EQ(Lua("for _, c in ipairs({1, 3, 3, 7, 8, 10}) do EditorOptionsSButtonDepress(c) end"), 0);
    EXPECT_TRUE(slot->hasStall);
    EXPECT_EQ(slot->stallKind, 0);
    EXPECT_EQ(slot->stallNumber, 2);
    EXPECT_EQ(slot->stallLevel, 3);
    EXPECT_TRUE(slot->broken);
    EXPECT_TRUE(slot->enemy);
    EXPECT_EQ(slot->GetLabel(), TString("Level 3 Break"));
    ASSERT_EQ(Lua("EditorOptionsSButtonDepress(2)"), 0);
    EXPECT_EQ(slot->stallKind, 1);
    EXPECT_EQ(slot->stallNumber, 0);
    EXPECT_EQ(slot->stallLevel, 0);
    EXPECT_FALSE(slot->broken);
    // Seven numbers wrap.
    ASSERT_EQ(Lua("for i = 1, 7 do EditorOptionsSButtonDepress(3) end"), 0);
    EXPECT_EQ(slot->stallNumber, 0);
    // Off again: no stall on the slot.
    ASSERT_EQ(Lua("EditorOptionsSButtonDepress(1)"), 0);
    EXPECT_FALSE(slot->hasStall);
    ASSERT_EQ(Lua("EditorOptionsSButtonDepress(9) EditorOptionsSButtonDepress(0)"), 0);
    Pass(16);
    EXPECT_TRUE(slot->access);
    EXPECT_EQ(slot->GetLabel(), TString("Access"));
    EXPECT_EQ(Dialog<TEditorOptionsS>("editor_options_s_screen"), nullptr);
}

TEST_F(EditorDialogsTest, AnEmptyPictureListMakesItsBoxDoNothing)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    res_->UnloadGroup("location_0_fun_slot");
    TEditorOptionsS* dialog = OpenSlot();
    ASSERT_NE(dialog, nullptr);
    TEditor::SSlot* slot = editor->GetSelectedSlot();
    const TString before = slot->secondImage;
    Click(505, 85);
    EXPECT_EQ(slot->secondImage, before);
    EXPECT_EQ(dialog->GetImageIndex(1), -1);
}

TEST_F(EditorDialogsTest, ADialogWhoseObjectIsGoneClosesItself)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    TEditorOptionsS* dialog = OpenSlot();
    ASSERT_NE(dialog, nullptr);
    editor->DeleteSlot(editor->GetSlots()[0].get());
    // Its codes do nothing now, and its next tick closes it.
    ASSERT_EQ(Lua("EditorOptionsSButtonDepress(1) EditorOptionsSButtonDepress(9)"), 0);
    Pass(16);
    Pass(16);
    EXPECT_EQ(Dialog<TEditorOptionsS>("editor_options_s_screen"), nullptr);
    EXPECT_NE(Editor(), nullptr);
}

}  // namespace
