// Saving and loading in the editor: a level laid out through the editor's
// keys, mouse and dialogs saves to the golden files byte for byte, loads
// back and saves the same bytes again; the shipped level wins over the
// user's copy; the boxes for done, a failed write, a name the file cannot
// hold, a missing walk grid and a missing or broken layout; and a hand-made
// file read by the editor's rules.
#include "game/editor/support/EditorTest.h"

#include "core/FileReplace.h"
#include "core/StringTable.h"

namespace
{

using namespace editortest;
namespace fs = std::filesystem;

constexpr int kLevel = 42;  // no level the assets ship

std::string Golden(const char* name)
{
    return ReadFile(fs::path(ORVELLE_TEST_DATA) / "editor" / name);
}

class EditorFilesTest : public EditorTest
{
protected:
    fs::path LayoutFile(int level) const { return UserLevels() / ("level_" + std::to_string(level) + "_gr.lua"); }
    fs::path PassFile(int level) const { return UserLevels() / ("level_" + std::to_string(level) + "_pass.lua"); }
    bool Boxed(const std::string& caption, const std::string& text)
    {
        return assets_.NewLog().find("MessageBox: " + caption + ": " + text + "\n") != std::string::npos;
    }
    void PickFromCatalogue(int x, int y)
    {
        Key(F(2));
        Click(x, y);
    }
    // The level the golden files hold, laid out as a user would.
    void LayOut(TEditor& editor)
    {
        // The background: picked, then made type 0 in its dialog.
        PickFromCatalogue(60, 60);
        RightClick(400, 300);
        ASSERT_NE(Dialog<TEditorOptionsLE>("editor_options_le_screen"), nullptr);
        ASSERT_EQ(Lua("EditorOptionsLEButtonDepress(1) EditorOptionsLEButtonDepress(0)"), 0);
        Pass(16);
        // A tree dragged away, made a locked land element with its origin at
        // its foot.
        PickFromCatalogue(280, 60);
        Drag({400, 300}, {{300, 320}, {210, 250}});
        RightClick(210, 250);
        TEditorOptionsLE* dialog = Dialog<TEditorOptionsLE>("editor_options_le_screen");
        ASSERT_NE(dialog, nullptr);
        const TRect box = dialog->GetBox();
        Click(box.left + 150, box.top + 150 + 40);
        ASSERT_EQ(Lua("EditorOptionsLEButtonDepress(3) EditorOptionsLEButtonDepress(4) "
                      "EditorOptionsLEButtonDepress(0)"),
                  0);
        Pass(16);
        // A ground piece moved with the arrows.
        PickFromCatalogue(390, 60);
        for (int i = 0; i < 3; ++i) Key(static_cast<int8_t>(kKeyDown));
        Key(static_cast<int8_t>(kKeyRight));
        // Three slots: one plain, one with a broken trade stall 3 at level 2,
        // one with an enemy attraction 1.
        Key(F(5));
        Drag({100, 100}, {{300, 205}});
        Key(F(5));
        RightClick(100, 100);
        ASSERT_NE(Dialog<TEditorOptionsS>("editor_options_s_screen"), nullptr);
        ASSERT_EQ(Lua("for _, c in ipairs({1, 2, 3, 3, 3, 6, 8, 0}) do EditorOptionsSButtonDepress(c) end"), 0);
        Pass(16);
        Drag({100, 100}, {{500, 205}});
        Key(F(5));
        RightClick(100, 100);
        ASSERT_EQ(Lua("for _, c in ipairs({1, 3, 10, 9, 0}) do EditorOptionsSButtonDepress(c) end"), 0);
        Pass(16);
        // Blocked cells and both kinds of entry.
        Key(F(3));
        Drag({5, 5}, {{25, 5}, {45, 5}});
        Click(105, 305);
        RightClick(15, 5);
        RightClick(795, 295);
        RightClick(795, 295);
        RightClick(395, 595);
        Key(F(1));
        editor.SetLevelNumber(kLevel);
    }
};

TEST_F(EditorFilesTest, ALaidOutLevelSavesToTheGoldenFilesAndLoadsBackToTheSameBytes)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    LayOut(*editor);
    ASSERT_EQ(editor->GetElements().size(), 3u);
    ASSERT_EQ(editor->GetSlots().size(), 3u);
    EXPECT_FALSE(fs::exists(UserLevels()));
    assets_.NewLog();
    Key(F(9));
    // The folder was made on the way.
    EXPECT_TRUE(Boxed("Save level", "   Done      "));
    const std::string layout = ReadFile(LayoutFile(kLevel));
    const std::string pass = ReadFile(PassFile(kLevel));
    EXPECT_EQ(layout, Golden("level_42_gr.lua"));
    EXPECT_EQ(pass, Golden("level_42_pass.lua"));

    // The options dialog's load clears first; a second save writes the same.
    Key(kKeyEscape);
    ASSERT_NE(Dialog<TEditorOptions>("editor_options_screen"), nullptr);
    ASSERT_EQ(Lua("EditorOptionsButtonDepress(1)"), 0);
    EXPECT_TRUE(Boxed("Load level", "   Done      "));
    EXPECT_EQ(editor->GetElements().size(), 3u);
    EXPECT_EQ(editor->GetSlots().size(), 3u);
    EXPECT_EQ(editor->GetSelectedSlot(), nullptr);
    EXPECT_EQ(editor->GetSlots()[1]->GetLabel(), TString("Level 2 Break"));
    fs::remove(LayoutFile(kLevel));
    fs::remove(PassFile(kLevel));
    ASSERT_EQ(Lua("EditorOptionsButtonDepress(2)"), 0);
    EXPECT_TRUE(Boxed("Save level", "   Done      "));
    EXPECT_EQ(ReadFile(LayoutFile(kLevel)), layout);
    EXPECT_EQ(ReadFile(PassFile(kLevel)), pass);

    // F10 adds to the level as it is.
    ASSERT_EQ(Lua("EditorOptionsButtonDepress(0)"), 0);
    Pass(16);
    EXPECT_EQ(wm->GetFocusWindow(), editor);
    Key(F(10));
    EXPECT_EQ(editor->GetElements().size(), 6u);
    EXPECT_EQ(editor->GetCustomerEntries().size(), 4u);
}

TEST_F(EditorFilesTest, AFailedWriteOrAnUnwritableNameShowsErrorAndKeepsTheEarlierPair)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetLevelNumber(kLevel);
    Key(F(5));
    Key(F(9));
    ASSERT_TRUE(Boxed("Save level", "   Done      "));
    const std::string layout = ReadFile(LayoutFile(kLevel));
    const std::string pass = ReadFile(PassFile(kLevel));
    Key(F(3));
    Click(15, 15);

    SetFileReplaceHookForTest([](const char*) { return false; });
    Key(F(9));
    SetFileReplaceHookForTest(nullptr);
    EXPECT_TRUE(Boxed("Save level", "   Error     "));
    EXPECT_EQ(ReadFile(LayoutFile(kLevel)), layout);
    EXPECT_EQ(ReadFile(PassFile(kLevel)), pass);

    for (const char* name : {"location_0_break_slot:a\"b", "a\\b", "a\nb", "a\rb"})
    {
        editor->GetSlots()[0]->firstImage = name;
        Key(F(9));
        EXPECT_TRUE(Boxed("Save level", "   Error     ")) << name;
        EXPECT_EQ(ReadFile(LayoutFile(kLevel)), layout);
        EXPECT_EQ(ReadFile(PassFile(kLevel)), pass);
    }
}

TEST_F(EditorFilesTest, LoadingTellsWhatIsMissing)
{
    // The game's own texts, as a level maker reads them.
    assets_.Put("strings.xml", gameapptest::ReadSource("assets/strings.xml"));
    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile("strings.xml"));
    app.strings = &strings;
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // Neither walk-grid file: nothing read, and the box names the level,
    // the file and the way to choose another level.
    editor->SetLevelNumber(43);
    Key(F(10));
    const std::string noPass = assets_.NewLog();
    EXPECT_NE(noPass.find("MessageBox: Load level: Level 43 cannot be loaded"), std::string::npos) << noPass;
    EXPECT_NE(noPass.find("level_43_pass.lua"), std::string::npos) << noPass;
    EXPECT_NE(noPass.find("Escape"), std::string::npos) << noPass;
    // A walk grid without a layout, and a layout that does not run.
    fs::create_directories(UserLevels());
    std::ofstream(PassFile(43)) << "Pass = { { 1, 1 } }\n";
    Key(F(10));
    const std::string noLayout = assets_.NewLog();
    EXPECT_NE(noLayout.find("MessageBox: Load level: Level 43 has a walk grid, but its layout file (level_43_gr.lua)"),
              std::string::npos)
        << noLayout;
    EXPECT_EQ(editor->GetGrid().GetCell(1, 0), -1);
    std::ofstream(LayoutFile(43)) << "Entry = {\n";
    Key(F(10));
    EXPECT_NE(assets_.NewLog().find("MessageBox: Load level: Level 43 has a walk grid"), std::string::npos);
    EXPECT_TRUE(editor->GetSlots().empty());
    // A walk grid that does not run (as one the script guard stops) or holds
    // no grid fails the load, over a layout that would read.
    // Each a level of its own: a compiled script is kept by its name.
    int level = 45;
    for (const char* pass : {"Pass = { { 1 }\n", "Pass = { { 1 } }\nerror('stopped')\n", "Other = {}\n"})
    {
        SCOPED_TRACE(pass);
        std::ofstream(LayoutFile(level)) << "Entry = { customer = {}, monster = {} }\nLandElement = {}\n"
                                            "Slot = { { 23, 47, 'x', 'y', 1 } }\nResources = {}\n";
        std::ofstream(PassFile(level)) << pass;
        editor->SetLevelNumber(level++);
        Key(F(10));
        const std::string log = assets_.NewLog();
        EXPECT_NE(log.find("MessageBox: Load level: The walk-grid file of level " + std::to_string(level - 1) +
                           " (level_" + std::to_string(level - 1) + "_pass.lua) does not run"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Done"), std::string::npos) << log;
        EXPECT_TRUE(editor->GetSlots().empty());
    }
    app.strings = nullptr;
}

TEST_F(EditorFilesTest, AnEmptyLevelSaysHowToChooseOne)
{
    assets_.Put("strings.xml", gameapptest::ReadSource("assets/strings.xml"));
    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile("strings.xml"));
    app.strings = &strings;
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // Level 0 is where the editor opens: how to choose a level.
    EXPECT_EQ(editor->GetLevelNumber(), 0);
    EXPECT_EQ(editor->GetEmptyLevelHint(), strings.GetString("editor_hint_choose"));
    // Another empty level: how to load it.
    editor->SetLevelNumber(12);
    const std::string twelve = editor->GetEmptyLevelHint().CStr();
    EXPECT_EQ(twelve.rfind("Level 12 is empty.", 0), 0u) << twelve;
    // Anything on the level and the hint goes; a new level brings it back.
    Key(F(5));
    EXPECT_TRUE(editor->GetEmptyLevelHint().IsEmpty());
    editor->ClearLevel();
    EXPECT_FALSE(editor->GetEmptyLevelHint().IsEmpty());
    app.strings = nullptr;
}

TEST_F(EditorFilesTest, AHandMadeFileIsReadByTheEditorsRules)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetLevelNumber(44);
    fs::create_directories(UserLevels());
    std::ofstream(PassFile(44)) << "Pass = { { 0, 1 }, { 1 } }\n";
    std::ofstream(LayoutFile(44))
        << "Entry = { customer = { 799, 599, 15 }, monster = { } }\n"
           "LandElement = {\n"
           "  { 2, 'location_0:images/game_logic/location_0/tree', 100, 200, 3, 4, 7 },\n"
           "  { 1, 'location_1:images/l1/a', 10, 20, 0, 0, 0 },\n"
           "}\n"
           "Slot = {\n"
           "  { 23, 47, '', 'location_0_fun_slot:images/game_logic/location_0/slots/fun_slot_1', 1 },\n"
           "  { 40, 40, 'x', 'y', 0, 5, 0, 1, 0 },\n"
           "  { 60, 60, 'x', 'y', 0, 1, 9, 1, 0 },\n"
           "  { 80, 80, 'x', 'y', 0, 2, 6, 3, 1, 1 },\n"
           "}\n"
           "Resources = { 'location_0' }\n";
    Key(F(10));
    EXPECT_TRUE(Boxed("Load level", "   Done      "));
    // An odd list pairs its last value with 0.
    EXPECT_EQ(editor->GetCustomerEntries(), (std::vector<TGridCell>{{39, 59}, {0, 0}}));
    EXPECT_TRUE(editor->GetMonsterEntries().empty());
    EXPECT_EQ(editor->GetGrid().GetCell(1, 0), -1);
    EXPECT_EQ(editor->GetGrid().GetCell(0, 1), -1);
    EXPECT_EQ(editor->GetGrid().GetCell(0, 0), 0);
    // Another location's picture is left out.
    ASSERT_EQ(editor->GetElements().size(), 1u);
    const TEditor::SLandElement& tree = *editor->GetElements()[0];
    EXPECT_EQ(tree.type, 2);
    EXPECT_EQ(TPoint(tree.x, tree.y), TPoint(100, 200));
    EXPECT_EQ(TPoint(tree.originX, tree.originY), TPoint(3, 4));
    EXPECT_TRUE(tree.lock);
    // Slots keep their position unsnapped; stalls outside the lists are
    // left off, logged.
    ASSERT_EQ(editor->GetSlots().size(), 4u);
    const auto& slots = editor->GetSlots();
    EXPECT_EQ(TPoint(slots[0]->x, slots[0]->y), TPoint(23, 47));
    EXPECT_EQ(slots[0]->GetLabel(), TString("Non create"));
    EXPECT_TRUE(slots[0]->access);
    EXPECT_FALSE(slots[1]->hasStall);
    EXPECT_FALSE(slots[2]->hasStall);
    EXPECT_TRUE(assets_.LogHas("no stall 9 of kind 1"));
    EXPECT_TRUE(slots[3]->hasStall);
    EXPECT_EQ(slots[3]->stallKind, 2);
    EXPECT_EQ(slots[3]->stallNumber, 6);
    EXPECT_EQ(slots[3]->stallLevel, 3);
    EXPECT_TRUE(slots[3]->broken);
    EXPECT_TRUE(slots[3]->enemy);
    EXPECT_EQ(editor->GetSelectedSlot(), nullptr);
    EXPECT_EQ(editor->GetSelectedElement(), nullptr);
}

TEST_F(EditorFilesTest, TheShippedLevelWinsOverTheUsersCopy)
{
    TEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    const std::string layout =
        "Entry = { customer = { 10, 5 }, monster = { } }\nLandElement = { }\nSlot = { }\nResources = { }\n";
    assets_.Put("scripts/levels/level_45_gr.lua", layout);
    assets_.Put("scripts/levels/level_45_pass.lua", "Pass = { { 1 } }\n");
    fs::create_directories(UserLevels());
    std::ofstream(PassFile(45)) << "Pass = { { 0, 1 } }\n";
    std::ofstream(LayoutFile(45)) << "Entry = { customer = { }, monster = { 10, 5 } }\nLandElement = { }\n"
                                     "Slot = { }\nResources = { }\n";
    editor->SetLevelNumber(45);
    Key(F(10));
    EXPECT_EQ(editor->GetCustomerEntries().size(), 1u);
    EXPECT_TRUE(editor->GetMonsterEntries().empty());
    EXPECT_EQ(editor->GetGrid().GetCell(0, 0), -1);
    EXPECT_EQ(editor->GetGrid().GetCell(1, 0), 0);
}

}  // namespace
