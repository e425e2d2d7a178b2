// The editor screen: its groups and catalogues, the key table, picking by
// type, lock and Control, slots snapping to cells, painting and entries in
// mode 2, catalogue picks, deleting and clearing, and what the dialogs get
// through TEditorParam.
#include "game/editor/support/EditorTest.h"

#include "game/app/Res.h"
#include "game/editor/EditorDraw.h"
#include "graphics/DrawContext.h"

namespace
{

using namespace editortest;

class EditorScreenTest : public EditorTest
{
};

TEST_F(EditorScreenTest, LoadsTheFifteenGroupsAndBuildsBothCatalogues)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsReady());
    for (int l = 0; l < 5; ++l)
        for (const char* tail : {"", "_break_slot", "_fun_slot"})
            EXPECT_TRUE(res_->IsGroupLoaded(TString::Format("location_%d%s", l, tail))) << l << tail;
    EXPECT_EQ(TEditorParam::GetInstance()->GetEditor(), editor);
    EXPECT_EQ(wm->GetFocusWindow(), editor);

    // The four-picture group: the snow layer and the slot are left out.
    const auto& four = editor->GetCatalogue(1);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0]->image, TString("location_1:images/l1/a"));
    EXPECT_EQ(TPoint(four[0]->x, four[0]->y), TPoint(60, 60));
    EXPECT_EQ(four[1]->image, TString("location_1:images/l1/c"));
    EXPECT_EQ(TPoint(four[1]->x, four[1]->y), TPoint(170, 60));
    EXPECT_EQ(four[1]->catalogueIndex, 1);
    // Rows of seven.
    const auto& eight = editor->GetCatalogue(2);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(TPoint(eight[6]->x, eight[6]->y), TPoint(720, 60));
    EXPECT_EQ(TPoint(eight[7]->x, eight[7]->y), TPoint(60, 170));
    // Fit to 100 x 100: 400 x 200 at 0.25, 400 x 400 at 0.25, 80 x 90 and
    // its origin at the centre unscaled, 200 x 50 at 0.5.
    const auto& first = editor->GetCatalogue(0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_FLOAT_EQ(first[0]->scale, 0.25f);
    EXPECT_FLOAT_EQ(first[1]->scale, 0.25f);
    EXPECT_FLOAT_EQ(first[2]->scale, 1.0f);
    EXPECT_EQ(TPoint(first[2]->originX, first[2]->originY), TPoint(40, 45));
    EXPECT_FLOAT_EQ(first[3]->scale, 0.5f);
    EXPECT_TRUE(editor->GetCatalogue(3).empty());

    // Three lists of seven; the names and icons as the scripts give them.
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(editor->GetStallCount(kind), 7);
    ASSERT_NE(editor->GetStallEntry(1, 3), nullptr);
    EXPECT_EQ(editor->GetStallEntry(1, 3)->name, TString("stall_3"));
    EXPECT_EQ(editor->GetStallEntry(1, 3)->id, 103);
    EXPECT_EQ(editor->GetStallEntry(0, 0)->icon, TString("icons:images/icons/attr_0"));
    EXPECT_EQ(editor->GetStallEntry(3, 0), nullptr);
    EXPECT_EQ(editor->GetStallEntry(2, 7), nullptr);
}

TEST_F(EditorScreenTest, KeysSwitchModesAndActOnlyInTheirMode)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    for (int n = 4; n >= 1; --n)
    {
        Key(F(n));
        EXPECT_EQ(editor->GetMode(), n - 1);
    }
    // Mode 0: F5 adds a slot at (100, 100), F6 locks the slots, F8 snow.
    Key(F(5));
    ASSERT_EQ(editor->GetSlots().size(), 1u);
    EXPECT_EQ(TPoint(editor->GetSlots()[0]->x, editor->GetSlots()[0]->y), TPoint(100, 100));
    EXPECT_EQ(editor->GetSelectedSlot(), editor->GetSlots()[0].get());
    Key(F(6));
    EXPECT_TRUE(editor->IsSlotLocked());
    Key(F(8));
    EXPECT_TRUE(editor->IsSnowOn());
    // The same keys elsewhere do nothing.
    Key(F(3));
    Key(F(5));
    Key(F(6));
    Key(F(8));
    EXPECT_EQ(editor->GetSlots().size(), 1u);
    EXPECT_TRUE(editor->IsSlotLocked());
    EXPECT_TRUE(editor->IsSnowOn());
    // Space only in mode 2.
    Key(' ');
    EXPECT_EQ(editor->GetOverlayChoice(), 1);
    Key(' ');
    EXPECT_EQ(editor->GetOverlayChoice(), 0);
    Key(F(1));
    Key(' ');
    EXPECT_EQ(editor->GetOverlayChoice(), 0);

    // F7 steps the slots' stage; three presses bring back the editor's
    // picture, and a slot added meanwhile shows the editor's picture.
    Key(F(7));
    EXPECT_EQ(editor->GetSlotStage(), 1);
    Key(F(5));
    Key(F(7));
    Key(F(7));
    EXPECT_EQ(editor->GetSlotStage(), 0);
}

TEST_F(EditorScreenTest, PicksLandBeforeGroundBeforeBackgroundAndHonoursTheLock)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // A land element (type 2) at (400, 300), then a background over it.
    const auto& pictures = editor->GetCatalogue(0);
    TEditor::SLandElement* tree = editor->AddLandElement(*pictures[2]);
    tree->type = 2;
    TEditor::SLandElement* back = editor->AddLandElement(*pictures[0]);
    back->type = 0;
    Pass(16);
    Click(400, 300);
    EXPECT_EQ(editor->GetSelectedElement(), tree);
    EXPECT_TRUE(tree->selected);
    EXPECT_FALSE(back->selected);
    // Locked: the click goes through to the background.
    tree->lock = true;
    Click(400, 300);
    EXPECT_EQ(editor->GetSelectedElement(), back);
    // With Control held the locked element is picked and dragged.
    Send(kEventKeyDown, 0, 0, platform::kVkControl);
    Drag({400, 300}, {{410, 305}, {430, 320}});
    EXPECT_EQ(editor->GetSelectedElement(), tree);
    EXPECT_EQ(TPoint(tree->x, tree->y), TPoint(430, 320));
    EXPECT_EQ(tree->depth, 320);
    Send(kEventKeyUp, 0, 0, platform::kVkControl);
    // Arrows move the selected element by a pixel.
    Key(static_cast<int8_t>(kKeyLeft));
    Key(static_cast<int8_t>(kKeyUp));
    EXPECT_EQ(TPoint(tree->x, tree->y), TPoint(429, 319));
    // A click on nothing clears both selections.
    Click(10, 590);
    EXPECT_EQ(editor->GetSelectedElement(), nullptr);
    // The tick keeps the element list in depth order, equal depths as they were.
    Pass(16);
    ASSERT_EQ(editor->GetElements().size(), 2u);
    EXPECT_EQ(editor->GetElements()[0].get(), back);
    EXPECT_EQ(editor->GetDrawList()[1], static_cast<ObjectZ*>(tree));
}

TEST_F(EditorScreenTest, SlotsSnapToTheCellsWhenDragged)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Key(F(5));
    TEditor::SSlot* slot = editor->GetSelectedSlot();
    ASSERT_NE(slot, nullptr);
    Drag({100, 100}, {{107, 100}});
    EXPECT_EQ(TPoint(slot->x, slot->y), TPoint(100, 100));
    Drag({100, 100}, {{125, 100}});
    EXPECT_EQ(TPoint(slot->x, slot->y), TPoint(120, 100));
    Drag({120, 100}, {{120, 117}});
    EXPECT_EQ(TPoint(slot->x, slot->y), TPoint(120, 110));
    // Locked slots are not picked.
    Key(F(6));
    Click(120, 110);
    EXPECT_EQ(editor->GetSelectedSlot(), nullptr);
}

TEST_F(EditorScreenTest, ModeTwoPaintsAndFreesCellsAndCyclesEntryRoles)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Key(F(3));
    WalkGrid& grid = editor->GetGrid();
    // A press on a free cell blocks it and every cell the drag passes.
    Drag({105, 105}, {{125, 105}, {145, 105}});
    EXPECT_EQ(grid.GetCell(5, 10), -1);
    EXPECT_EQ(grid.GetCell(6, 10), -1);
    EXPECT_EQ(grid.GetCell(7, 10), -1);
    EXPECT_EQ(grid.GetCell(8, 10), 0);
    // A press on a blocked cell frees what it passes.
    Drag({125, 105}, {{145, 105}});
    EXPECT_EQ(grid.GetCell(5, 10), -1);
    EXPECT_EQ(grid.GetCell(6, 10), 0);
    EXPECT_EQ(grid.GetCell(7, 10), 0);

    // Customer, monster, nothing.
    RightClick(15, 15);
    RightClick(215, 15);
    EXPECT_EQ(editor->GetCustomerEntries(), (std::vector<TGridCell>{{0, 1}, {10, 1}}));
    RightClick(15, 15);
    EXPECT_EQ(editor->GetCustomerEntries(), (std::vector<TGridCell>{{10, 1}}));
    EXPECT_EQ(editor->GetMonsterEntries(), (std::vector<TGridCell>{{0, 1}}));
    RightClick(15, 15);
    EXPECT_TRUE(editor->GetMonsterEntries().empty());
    // Drawing mode 2 with entries and blocked cells draws without trouble.
    wm->Invalidate();
    Pass(16);
}

TEST_F(EditorScreenTest, ACataloguePickKeepsTheSlotAndDeleteTakesTheElementFirst)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Key(F(5));
    TEditor::SSlot* slot = editor->GetSelectedSlot();
    ASSERT_NE(slot, nullptr);
    Key(F(2));
    // Outside every picture's box: nothing, but the selections go.
    Click(790, 590);
    EXPECT_EQ(editor->GetMode(), 1);
    EXPECT_EQ(editor->GetSelectedSlot(), nullptr);
    Key(F(1));
    Click(100, 100);
    ASSERT_EQ(editor->GetSelectedSlot(), slot);
    Key(F(2));
    // Page Down moves the page by 10 pixels; the tree's box is then
    // 280 +- 50 by 70 +- 50.
    Key(static_cast<int8_t>(kKeyPageDown));
    EXPECT_EQ(editor->GetCatalogue(0)[2]->y, 70);
    Click(235, 115);
    EXPECT_EQ(editor->GetMode(), 0);
    ASSERT_EQ(editor->GetElements().size(), 1u);
    TEditor::SLandElement* added = editor->GetElements()[0].get();
    EXPECT_EQ(added->image, TString("location_0:images/game_logic/location_0/tree"));
    EXPECT_EQ(TPoint(added->x, added->y), TPoint(400, 300));
    EXPECT_EQ(added->type, 1);
    EXPECT_FLOAT_EQ(added->scale, 1.0f);
    EXPECT_EQ(editor->GetSelectedElement(), added);
    EXPECT_EQ(editor->GetSelectedSlot(), slot);
    Key(static_cast<int8_t>(kKeyDelete));
    EXPECT_TRUE(editor->GetElements().empty());
    EXPECT_EQ(editor->GetSlots().size(), 1u);
    Key(static_cast<int8_t>(kKeyDelete));
    EXPECT_TRUE(editor->GetSlots().empty());
    EXPECT_TRUE(editor->GetDrawList().empty());
    // Nothing selected: nothing happens.
    Key(static_cast<int8_t>(kKeyDelete));
}

TEST_F(EditorScreenTest, ClearLevelEmptiesTheLevelAndKeepsTheCatalogues)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->AddLandElement(*editor->GetCatalogue(0)[0]);
    Key(F(5));
    Key(F(3));
    Click(15, 15);
    RightClick(35, 15);
    editor->ClearLevel();
    EXPECT_TRUE(editor->GetElements().empty());
    EXPECT_TRUE(editor->GetSlots().empty());
    EXPECT_TRUE(editor->GetDrawList().empty());
    EXPECT_TRUE(editor->GetCustomerEntries().empty());
    EXPECT_EQ(editor->GetGrid().GetCell(0, 1), 0);
    EXPECT_EQ(editor->GetCatalogue(0).size(), 4u);
    // Ids start again.
    EXPECT_EQ(editor->AddLandElement(*editor->GetCatalogue(0)[0])->elementId, 0);
}

TEST_F(EditorScreenTest, TheParamLetsGoOfDeletedObjectsAndOfAGoneEditor)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    TEditorParam* param = TEditorParam::GetInstance();
    TEditor::SLandElement* element = editor->AddLandElement(*editor->GetCatalogue(0)[2]);
    param->SetElement(element);
    Key(F(5));
    param->SetSlot(editor->GetSelectedSlot());
    EXPECT_EQ(param->GetElement(), element);
    editor->DeleteLandElement(element);
    EXPECT_EQ(param->GetElement(), nullptr);
    EXPECT_NE(param->GetSlot(), nullptr);
    wm->PopModal("editor");
    Pass(16);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(param->GetEditor(), nullptr);
    EXPECT_EQ(param->GetSlot(), nullptr);
}

TEST_F(EditorScreenTest, AnEditorGoneWhileItsGroupsLoadIsNotCalledBack)
{
    ASSERT_EQ(script_->DoLuaString("PushModal('editor') ReadFile('scripts/editor/editor.lua')"), 0);
    Pass(16);
    EXPECT_TRUE(res_->IsLoading());
    wm->PopModal("editor");
    Pass(16);
    LoadAll(200);
    Pass(16);
    EXPECT_EQ(TEditorParam::GetIfMade() != nullptr ? TEditorParam::GetIfMade()->GetEditor() : nullptr, nullptr);
}

}  // namespace

namespace
{

TEST(EditorIcons, AnIconIsLoadedByTheNameAfterItsFirstColon)
{
    EXPECT_EQ(editordraw::IconFileName("icons:images/icons/attr_0"), TString("images/icons/attr_0"));
    EXPECT_EQ(editordraw::IconFileName("images/icons/bonus_6"), TString("images/icons/bonus_6"));
    EXPECT_EQ(editordraw::IconFileName("a:b:c"), TString("b:c"));
    EXPECT_EQ(editordraw::IconFileName(""), TString(""));
}

}  // namespace
