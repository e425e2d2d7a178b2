// The helper character on a level: reading its script (parts, steps, hints
// and the time-hint queue), bad tables and indices, the tutorial at a fixed
// clock with scripted presses (click types, the release of type 2, start
// reasons, closing, the partial pause), hints, messages, time hints and
// fades, and the panel (faces and eyes, dismissing, shifting, the tooltip)
// and the career map's panel.
#include <gtest/gtest.h>

#include <numbers>

#include <string>

#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/hud/HudButton.h"
#include "game/hud/support/HelperFixture.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/TextGraphic.h"
#include "script/RunawayGuard.h"

namespace
{

::testing::AssertionResult At(const TFloatPoint& p, float x, float y)
{
    // Compares both coordinates with exact equality and no tolerance, so it suits only positions
    // that are expected to land on whole values; a failure message shows the actual point next to
    // the wanted one.
    if (p.x == x && p.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), not (" << x << ", " << y << ")";
}

// Sounds() counts this key for hints and also for a tutorial step's text, while messages use the
// key below; the two keys differ only in their group prefix.
const char* const kHintSound = "game_logic_audio:audio/sound/game_logic/helper_open";
const char* const kMessageSound = "core_audio:audio/sound/game_logic/helper_open";

// A one-part tutorial of level 1 started by reason 0 with the given steps.
std::string OnePart(const std::string& steps)
{
    // The caller's text goes between the part's braces as is, so it may hold several step tables
    // separated by commas. Reason 0 lets part 0 start as soon as the level begins.
    return "Tutorial_1 = { part_0_start_reason = { reason_type = 0 }, part_0 = { " + steps + " } }\n";
}

class HelperTest : public HelperFixture
{
public:
    // The load result is kept in a field so that SetUp can assert on it; a failed load then stops
    // each test before its body runs.
    HelperTest()
    {
        loaded_ = LoadGroups();
        // Only the coverage start reason uses this description: that case hangs it on a stall
        // before the stall is added as a coverage source.
        attraction_.kind = kStallAttraction;
        attraction_.customerCount = {25};
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }
    // Between the cases of a table: a new helper and level on the same
    // pictures.
    void Reset()
    {
        // The level goes first, then the helper and the other singletons, and the groups are
        // loaded again, so the next Begin makes a new helper. Unlike the constructor, this ignores
        // LoadGroups' result.
        level_.reset();
        DestroySingletons();
        LoadGroups();
    }

    // Frames until the current step's text shows (at most 200).
    void WaitForText(Helper& h)
    {
        // The 200-frame cap keeps a step whose text never shows from hanging the test; callers
        // assert on IsStepTextShown afterwards.
        for (int i = 0; i < 200 && !h.IsStepTextShown(); ++i) Frame();
    }
    bool Click(int32_t x, int32_t y)
    {
        // The release is always sent, even when the press was refused, so no press stays held into
        // the next click. Only the press's answer is returned.
        const bool taken = Press(x, y);
        Release(x, y);
        return taken;
    }

    bool loaded_ = false;
    SAttrStallDesc attraction_;
};

// --- Reading ---

TEST_F(HelperTest, PartsAreReadFromZeroUntilTheFirstGapAndAtMostFive)
{
    // Each case lists the part numbers written to the script and how many of them should be read:
    // {0, 1, 3} stops at the gap after 1 and reads 2, seven parts are cut to 5, and {1, 2} reads
    // none because part 0 is missing.
    struct Case
    {
        std::vector<int> parts;
        size_t read;
    };
    for (const Case& c : {Case{{0, 1, 3}, 2}, Case{{0, 1, 2, 3, 4, 5, 6}, 5}, Case{{1, 2}, 0}})
    {
        std::string t = "Tutorial_1 = {\n";
        for (int p : c.parts)
            t += "  part_" + std::to_string(p) + "_start_reason = { reason_type = 5, reason_dop_param1 = 99 },\n  part_" +
                 std::to_string(p) + " = { { click_type = 0 } },\n";
        // Every part gets reason 5 rather than 0, so none of them begins at once, and the count
        // reflects reading alone.
        PutScript(helperscript::Script(t + "}\n"));
        Helper& h = Begin(1);
        EXPECT_EQ(h.GetParts().size(), c.read) << c.parts.size() << " parts written";
        Reset();
    }
}

TEST_F(HelperTest, StepsTakeTheirDefaultsAndTheNameGoesIntoStepTextsOnly)
{
    PutScript(helperscript::Script(
        "Tutorial_1 = { part_0_start_reason = { reason_type = 1 },"
        " part_0 = { { text = 'welcome' }, { id = 7, text_wait = 'welcome', click_rect_x = 5, click_rect_w = 10,"
        " click_slot_id = { 3, 4 }, select = { { 0, 1, 2, 3, 4, 5 } }, arrow = { { 2, 1, 0, 10, 20, 90 } } } } }\n"));
    Helper& h = Begin(1);
    ASSERT_EQ(h.GetParts().size(), 1u);
    EXPECT_EQ(h.GetParts()[0].reason, 1);
    // Part 0 here has reason 1, so it does not begin at the level start but stays pending.
    EXPECT_TRUE(h.IsPartPending()) << "a part 0 of another reason waits for it";
    const std::vector<TutorialStep>& steps = h.GetParts()[0].steps;
    ASSERT_EQ(steps.size(), 2u);
    const TutorialStep& s = steps[0];
    // The first step sets only its text, so every other field shows its default: id 0, a 1 x 1
    // click rectangle at the origin, a 1000 ms wait, showTime -1, click type 0, waiting set and no
    // wait text.
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(s.clickRect, TRect(0, 0, 1, 1));
    EXPECT_EQ(s.waitTime, 1000);
    EXPECT_EQ(s.showTime, -1);
    EXPECT_EQ(s.clickType, 0);
    EXPECT_TRUE(s.waiting);
    EXPECT_TRUE(s.waitText.IsEmpty());
    // No player: the name is empty, and both marks go.
    EXPECT_STREQ(s.text.CStr(), "Hello , and  again");
    const TutorialStep& t = steps[1];
    EXPECT_EQ(t.id, 7);
    // The rectangle is read as x and width: x 5 and w 10 give left 5 and right 15. y and h are not
    // given, so top stays 0 and bottom 1, as in the default.
    EXPECT_EQ(t.clickRect, TRect(5, 0, 15, 1));
    EXPECT_STREQ(t.waitText.CStr(), "Hello , and  again");
    // The six numbers of the select entry { 0, 1, 2, 3, 4, 5 } are split up: the third and fourth
    // become the value (2, 3) and the fifth and sixth the offset (4, 5).
    EXPECT_EQ(t.clickSlots, (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(t.selectShapes.size(), 1u);
    EXPECT_EQ(t.selectValues[0], (TPoint{2, 3}));
    EXPECT_EQ(t.selectOffsets[0], (TPoint{4, 5}));
    ASSERT_EQ(t.arrows.size(), 1u);
    // The arrow's last number, 90, is read in degrees and stored in radians, giving pi / 2.
    EXPECT_NEAR(t.arrows[0].angle, 1.5707963f, 1e-5f);
    // A hint's text keeps the mark as written.
    EXPECT_STREQ(h.GetHints()[0].text.CStr(), "hint zero #Plr#");
}

TEST_F(HelperTest, HintsAndTheTimeQueue)
{
    PutScript(helperscript::Script(OnePart("{ click_type = 0 }")));
    Helper& h = Begin(1);
    ASSERT_EQ(h.GetHints().size(), 10u);
    EXPECT_EQ(h.GetHints()[0].id, 10);
    EXPECT_EQ(h.GetHints()[0].face, 1) << "face number + 1";
    EXPECT_TRUE(h.GetHints()[0].firstOnly);
    EXPECT_FALSE(h.GetHints()[1].firstOnly);
    EXPECT_EQ(h.GetHints()[2].level, -1);
    // The HUD's limit (2 minutes) minus the hint's time; -1 without one.
    EXPECT_EQ(h.GetHints()[6].threshold, 110000);
    EXPECT_EQ(h.GetHints()[7].threshold, 60000);
    EXPECT_EQ(h.GetHints()[9].threshold, -1);
    // Entry 6 (hint 5) is level 1's too, but the game's hints never queue.
    EXPECT_EQ(h.GetTimeQueue(), (std::vector<int32_t>{6, 7, 9}));
    ASSERT_EQ(h.GetMessages().size(), 3u);
    EXPECT_EQ(h.GetMessages()[1].face, 2);
    // Message 2 gives no face number, so it reads 2, and the stored face is that number plus one.
    EXPECT_EQ(h.GetMessages()[2].face, 3) << "a missing face number reads 2";
}

TEST_F(HelperTest, ARestoredLevelLoadsItsHintsButNoTutorial)
{
    PutScript(helperscript::Script(OnePart("{ click_type = 0 }")));
    HUD& hud = Start(1);
    hud.StartClock(2, 0);
    Helper& h = *Helper::GetInstance();
    h.SetClock(&level_->GetMainClock());
    // Restoring has to be set before BeginLevel, because BeginLevel is the call that decides
    // whether tutorial parts are read. Hints, the time queue and the text rectangle are set up as
    // usual.
    level_->SetRestoring(true);
    h.BeginLevel(*level_, 1);
    EXPECT_TRUE(h.GetParts().empty());
    EXPECT_FALSE(h.IsTutorialShown());
    EXPECT_EQ(h.GetHints().size(), 10u);
    EXPECT_EQ(h.GetTimeQueue().size(), 3u);
    EXPECT_EQ(h.GetTextRect(), TRect(160, 280, 240, 320));
}

// --- Bad tables and indices ---

TEST_F(HelperTest, MissingTablesReadAsEmptyAndAreLogged)
{
    struct Case
    {
        const char* what;
        std::string script;
        const char* logged;
    };
    // Each case removes one table or list the helper reads, and the line after it is a text that
    // must show up in the log at least once.
    const Case cases[] = {
        {"no script", "", "helper.lua"},
        {"no Helper table", "Events = {}\n", "no table Helper"},
        {"an empty Helper", "Helper = {}\nEvents = {}\n" + OnePart("{ click_type = 0 }"), "no list Helper.tutor"},
        {"no Events", "Helper = { }\n", "no table Events"},
        {"a part without a start reason",
         helperscript::Script("Tutorial_1 = { part_0 = { { click_type = 0 } } }\n"), "takes reason 0"},
        {"no action texts",
         helperscript::Script(OnePart("{ click_type = 0, wait_time = 0 }")) +
             "Helper.action_text_info.text = nil\n",
         "no list action_text_info.text"},
    };
    // Every case goes through the same calls (frames, a click, a hint and a message), so each read
    // path is used whatever is missing. EXPECT_GE allows the same gap to be logged more than once,
    // and the full log is printed on failure.
    for (const Case& c : cases)
    {
        PutScript(c.script);
        Helper& h = Begin(1);
        Frame(3);
        Click(400, 200);
        Frame(3);
        h.ShowHint(0);
        h.ShowMessage(0);
        EXPECT_GE(LogCount(c.logged), 1u) << c.what << "\n" << assets_.Log();
        Reset();
    }
}

// The helper reads its script when it is made and again at the level start;
// a Helper table whose reads run away costs one time budget in all.
TEST_F(HelperTest, ARunawayHelperTableCostsOneBudget)
{
    // The budget of 0.05 s keeps the runaway stop quick. It is set before Begin because the helper
    // reads its script when it is made.
    SetSetting(kSettingScriptTimeBudget, "0.05");
    // Reading any field of Helper calls __index, which loops forever, so each read the helper
    // makes would run until the guard stops it.
    PutScript("Helper = setmetatable({}, { __index = function()\n  while true do end\nend })\nEvents = {}\n" +
              OnePart("{ click_type = 0 }"));
    const int stops = GetRunawayStopCount();
    Helper& h = Begin(1);
    h.ReadMapSettings();
    Frame(3);
    h.ShowHint(0);
    h.ShowMessage(0);
    // Begin, ReadMapSettings, the frames, the hint and the message all read the table, yet the
    // stop count rises by only one, and the log below holds exactly one runaway line.
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);
    EXPECT_EQ(LogCount("runaway guard: scripts/game_logic/helper.lua:2: script ran longer than 0.05 s"), 1u)
        << assets_.Log();
}

TEST_F(HelperTest, OutOfRangeIndicesShowNothingAndAreLogged)
{
    // Click type 9 has no action text. The three select entries name shape 7, which does not
    // exist, shape 1, which has no corners, and shape 2, which has one corner.
    PutScript(helperscript::Script(
        OnePart("{ click_type = 9, wait_time = 0, select = { { 7, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 },"
                " { 2, 0, 0, 0, 0, 0 } } }")));
    Helper& h = Begin(1);
    Frame();
    ASSERT_TRUE(h.IsStepTextShown());
    EXPECT_STREQ(h.GetActionLine()->GetText().CStr(), "") << "no action text for click type 9";
    EXPECT_EQ(LogCount("no action text for click type 9"), 1u);
    // Shape 7 does not exist and shape 1 has no corners: only shape 2 (one
    // corner, its odd count pairing with y 0) runs, with its two movers.
    EXPECT_EQ(LogCount("no shape 7"), 1u);
    EXPECT_EQ(h.GetMovers().size(), 2u);
    // Shape 2's single corner pairs with y 0 and gives the two points (0, 0) and (30, 0).
    EXPECT_EQ(h.GetShapes()[2], (std::vector<TPoint>{{0, 0}, {30, 0}}));
    // Closing the bubble before the calls below means each bad index is checked against a panel
    // that the previous call left alone. IsHintShown is recorded before every call and must be the
    // same afterwards.
    h.CloseBubble(false);

    struct Call
    {
        const char* what;
        std::function<void()> call;
        const char* logged;
    };
    const Call calls[] = {
        {"hint 10", [&] { h.ShowHint(10); }, "no hint 10"},
        {"hint -1", [&] { h.ShowHint(-1); }, "no hint -1"},
        {"message 5", [&] { h.ShowMessage(5); }, "no message 5"},
        {"map message 9", [&] { h.ShowOnMap(9); }, "no map message 9"},
    };
    for (const Call& c : calls)
    {
        const bool shown = h.IsHintShown();
        c.call();
        EXPECT_EQ(h.IsHintShown(), shown) << c.what;
        EXPECT_EQ(LogCount(c.logged), 1u) << c.what;
    }
    // Message 2's face (position 3) is past the list: an empty face.
    h.ShowMessage(2);
    EXPECT_TRUE(h.IsHintShown());
    EXPECT_FALSE(h.GetFace().GetTexture());
    EXPECT_EQ(LogCount("face 3 is not in the face list"), 1u);
}

// --- The tutorial ---

TEST_F(HelperTest, ClickTypesInsideAndOutsideDuringAndAfterTheWait)
{
    struct Case
    {
        const char* what;
        std::string step;
        // An ox of -1 marks a case with no outside point to try: type 0 takes a press anywhere,
        // and type 5 is found through the monster's hit test.
        int32_t x, y;  // inside
        int32_t ox, oy;  // outside
        bool passes;   // an accepted press reaches the HUD or level
    };
    // The slot is at (200, 200), the stall (id 4) at (400, 200), the
    // monster (walker 0) answers its hit test.
    const Case cases[] = {
        {"type 0", "click_type = 0", 500, 300, -1, -1, false},
        {"type 1", "click_type = 1, click_rect_x = 600, click_rect_y = 300, click_rect_w = 20, click_rect_h = 10",
         610, 305, 620, 305, true},
        {"type 3 by id", "click_type = 3, click_id = 0", 201, 201, 500, 300, true},
        {"type 3 by list", "click_type = 3, click_id = 5, click_slot_id = { 2, 0 }", 201, 201, 500, 300, true},
        {"type 4", "click_type = 4, click_id = 4", 400, 200, 500, 300, true},
        {"type 5", "click_type = 5, click_id = 0", 600, 100, -1, -1, true},
    };
    for (const Case& c : cases)
    {
        // The first step waits 100 ms so that the first click falls in the wait. The second step
        // is type 0, so a step index of 1 shows that the first step has ended.
        PutScript(helperscript::Script(OnePart("{ wait_time = 100, " + c.step + " }, { click_type = 0 }")));
        Helper& h = Begin(1);
        level_->AddSlot(200, 200, 0, 0)->free = true;
        AddStall(4, kStallAttraction, 0, 400, 200);
        FakeWalker* monster = AddMonster();
        ASSERT_TRUE(h.IsTutorialShown()) << c.what;
        // During the wait every press is dropped.
        Click(c.x, c.y);
        EXPECT_EQ(h.GetStepIndex(), 0) << c.what;
        WaitForText(h);
        ASSERT_TRUE(h.IsStepTextShown()) << c.what;
        if (c.ox >= 0)
        {
            Click(c.ox, c.oy);
            EXPECT_EQ(h.GetStepIndex(), 0) << c.what << ": outside";
        }
        // The monster answers its hit test only from here on, so the earlier presses at the type-5
        // point cannot reach it.
        monster->clickable = true;
        // AllowsClick tells whether the press goes on to the HUD or level. Type 0 keeps the press
        // for itself (false) but still ends the step, like every other type here when pressed
        // inside.
        EXPECT_EQ(h.AllowsClick(c.x, c.y), c.passes) << c.what;
        EXPECT_EQ(h.GetStepIndex(), 1) << c.what << ": inside ends the step";
        EXPECT_FALSE(h.IsStepTextShown()) << c.what;
        Reset();
    }
}

TEST_F(HelperTest, TypeTwoLetsPressesThroughAndEndsOnTheReleaseInside)
{
    // The rectangle runs from (300, 540) to (600, 590), so (350, 560) is inside it and (100, 100)
    // is outside.
    PutScript(helperscript::Script(
        OnePart("{ wait_time = 0, click_type = 2, click_rect_x = 300, click_rect_y = 540, click_rect_w = 300,"
                " click_rect_h = 50 }, { click_type = 0 }")));
    Helper& h = Begin(1);
    Frame();
    ASSERT_TRUE(h.IsStepTextShown());
    // Type 2 lets presses through whether they are inside or not. Only a release inside its
    // rectangle, through ReleaseFilter, moves the step on.
    EXPECT_TRUE(h.AllowsClick(350, 560));
    EXPECT_FALSE(h.AllowsClick(100, 100));
    EXPECT_EQ(h.GetStepIndex(), 0) << "a press never ends it";
    EXPECT_FALSE(h.ReleaseFilter(100, 100)) << "a release outside leaves it open";
    EXPECT_EQ(h.GetStepIndex(), 0);
    EXPECT_TRUE(h.ReleaseFilter(350, 560));
    EXPECT_EQ(h.GetStepIndex(), 1);
    EXPECT_FALSE(h.ReleaseFilter(350, 560)) << "the next step is type 0 and waits";
}

TEST_F(HelperTest, StartReasons)
{
    struct Case
    {
        const char* what;
        int reason, p1, p2;
        std::function<void(HelperTest&)> meet;
    };
    // Each case gives part 1's reason and its two parameters, and a function that creates the
    // situation the reason waits for. The stall and monster states are set only in meet, after the
    // frames in which the reason must stay unmet.
    const Case cases[] = {
        {"a stall at work", 1, kStallTrade, 3,
         [](HelperTest& t) { t.AddStall(1, kStallTrade, 3, 300, 200)->state = kStateWorking; }},
        {"a broken stall", 2, kStallAttraction, 1,
         [](HelperTest& t) { t.AddStall(1, kStallAttraction, 1, 300, 200)->state = kStateBroken; }},
        {"a trade stall out of goods", 3, kStallTrade, 0,
         [](HelperTest& t) { t.AddStall(1, kStallTrade, 0, 300, 200)->goods = 0; }},
        {"a monster out", 4, 0, 0, [](HelperTest& t) { t.AddMonster()->visible = true; }},
        {"coverage", 5, 20, 0,
         [](HelperTest& t) {
             t.AddStall(1, kStallAttraction, 0, 300, 200)->description = &t.attraction_;
             t.level_->GetEconomic().AddCoverageSource(1);
         }},
    };
    for (const Case& c : cases)
    {
        PutScript(helperscript::Script(
            "Tutorial_1 = { part_0_start_reason = { reason_type = 0 }, part_0 = { { click_type = 0, wait_time = 0 } },"
            " part_1_start_reason = { reason_type = " + std::to_string(c.reason) + ", reason_dop_param1 = " +
            std::to_string(c.p1) + ", reason_dop_param2 = " + std::to_string(c.p2) +
            " }, part_1 = { { click_type = 0 } } }\n"));
        Helper& h = Begin(1);
        Frame();
        // Part 0 has a single type-0 step with no wait, so this click ends it and leaves part 1
        // pending.
        Click(500, 300);
        ASSERT_FALSE(h.IsTutorialShown()) << c.what;
        ASSERT_TRUE(h.IsPartPending()) << c.what;
        // The workers tab is opened so that the check at the end shows part 1's start switching
        // the HUD to tab 0.
        hud_->SelectTab(kTabWorkers, false);
        Frame(3);
        EXPECT_TRUE(h.IsPartPending()) << c.what << ": not met yet";
        c.meet(*this);
        Frame();
        EXPECT_FALSE(h.IsPartPending()) << c.what;
        EXPECT_TRUE(h.IsTutorialShown()) << c.what;
        EXPECT_EQ(h.GetPartIndex(), 1) << c.what;
        EXPECT_EQ(hud_->GetOpenTab(), 0u) << c.what << ": the mana shop opens";
        Reset();
    }
}

TEST_F(HelperTest, AStallOfAnotherKindNeverRunsOutOfGoods)
{
    // Part 0 waits for reason 3 with parameters 0 and 2. When an attraction stall of parameter 2
    // shows up, the part stops pending but is not shown, and part 1 (reason 5) does not start
    // afterwards either.
    PutScript(helperscript::Script(
        "Tutorial_1 = { part_0_start_reason = { reason_type = 3, reason_dop_param1 = 0, reason_dop_param2 = 2 },"
        " part_0 = { { click_type = 0 } }, part_1_start_reason = { reason_type = 5 }, part_1 = { { } } }\n"));
    Helper& h = Begin(1);
    Frame();
    EXPECT_TRUE(h.IsPartPending()) << "no such stall yet";
    AddStall(1, kStallAttraction, 2, 300, 200);
    Frame();
    EXPECT_FALSE(h.IsPartPending());
    EXPECT_FALSE(h.IsTutorialShown());
    Frame(5);
    EXPECT_EQ(h.GetPartIndex(), 0) << "and no later part starts";
    EXPECT_FALSE(h.IsTutorialShown());
}

TEST_F(HelperTest, NothingAfterTheLastPart)
{
    // Part 0 starts at the level start. Parts 1 to 4 take reason 5 with no parameters, which the
    // loop below finds met two frames after the previous part ends.
    std::string t = "Tutorial_1 = {\n";
    for (int p = 0; p < 5; ++p)
        t += "  part_" + std::to_string(p) + "_start_reason = { reason_type = " + (p == 0 ? "0" : "5") +
             " },\n  part_" + std::to_string(p) + " = { { click_type = 0, wait_time = 0 } },\n";
    PutScript(helperscript::Script(t + "}\n"));
    Helper& h = Begin(1);
    for (int p = 0; p < 5; ++p)
    {
        Frame(2);
        ASSERT_TRUE(h.IsStepTextShown()) << "part " << p;
        EXPECT_EQ(h.GetPartIndex(), p);
        Click(500, 300);
    }
    Frame(3);
    EXPECT_FALSE(h.IsPartPending());
    EXPECT_FALSE(h.IsTutorialShown());
    // With every part done, the click type falls back to -1, the same value the link returns when
    // no helper exists.
    EXPECT_EQ(h.GetClickType(), -1);
}

TEST_F(HelperTest, TheHelperButtonAsksAndAnswerZeroClosesTheTutorial)
{
    PutScript(helperscript::Script(
        "Tutorial_1 = { part_0_start_reason = { reason_type = 0 }, part_0 = { { wait_time = 0, click_type = 0 },"
        " { click_type = 0 } }, part_1_start_reason = { reason_type = 5 }, part_1 = { { } } }\n"));
    Helper& h = Begin(1);
    int asked = 0;
    level_->onAskCloseTutorial = [&] { ++asked; };
    Frame();
    ASSERT_TRUE(h.IsStepTextShown());
    // The tooltip over the button.
    EXPECT_FALSE(level_->OnMouseMove(300, 100));
    EXPECT_TRUE(h.IsTooltipShown());
    EXPECT_EQ(h.GetTooltipRect(), TRect(250, 50, 350, 70));
    level_->OnMouseMove(500, 300);
    EXPECT_FALSE(h.IsTooltipShown());
    // The press on the button is not the step's click.
    Press(300, 100);
    EXPECT_EQ(h.GetStepIndex(), 0);
    Release(300, 100);
    EXPECT_EQ(asked, 1);
    // The level screen's answer 0.
    GetLevelHelper().SetTutorialClosed();
    GetLevelHelper().CloseBubble(false);
    EXPECT_FALSE(h.IsTutorialShown());
    Frame(5);
    EXPECT_FALSE(h.IsPartPending()) << "no further part in this level";
    EXPECT_FALSE(level_->GetMainClock().IsPaused());
}

// A step's pointer at a stall that would lie over the Tasks panel points at
// the stall from below instead, turned up, its tip as far under the stall as
// it stood over it; a pointer clear of the panel stays as the step gives it.
// Level 1's pointer at its first monster, coming in under the panel, was
// drawn over the tasks.
TEST_F(HelperTest, APointerThatWouldCoverTheTasksPanelPointsFromBelow)
{
    // The task window picture is 240 x 66, which makes the panel box (480, 0)-(720, 66) checked
    // below.
    PutPicture("images/game_logic/hud/task_window_1", 240, 66, TRect(0, 0, 240, 66));
    struct Case
    {
        const char* what;
        int32_t x;
        int32_t y;
        float tipY;
        bool turned;
    };
    // The panel stands at (480, 0)-(720, 66); the pointer's tip 40 over the
    // stall, its picture 20 long above the tip.
    for (const Case& c : {Case{"under the panel", 600, 96, 136.0f, true}, Case{"clear of it", 300, 96, 56.0f, false}})
    {
        SCOPED_TRACE(c.what);
        Reset();
        PutScript(helperscript::Script(OnePart("{ click_type = 0, arrow = { { 1, 1, 3, 0, -40, 0 } } }")));
        HUD& hud = Start(1);
        hud.StartClock(2, 0);
        // Adding a task condition and sorting gives the panel a box. The stall and the helper come
        // after it, so the pointer is placed against a panel that already has its size.
        hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
        hud.SortTasks();
        const TRect panel = hud.TaskPanelBox();
        ASSERT_EQ(panel.left, 480);
        ASSERT_EQ(panel.bottom, 66);
        AddStall(4, kStallTrade, 3, c.x, c.y);
        Helper& h = *Helper::GetInstance();
        h.SetClock(&level_->GetMainClock());
        h.BeginLevel(*level_, 1);
        WaitForText(h);
        ASSERT_EQ(h.GetArrows().size(), 1u);
        const TMySprite& arrow = *h.GetArrows()[0];
        EXPECT_FLOAT_EQ(arrow.GetPosition().x, static_cast<float>(c.x));
        EXPECT_FLOAT_EQ(arrow.GetPosition().y, c.tipY);
        EXPECT_NEAR(arrow.GetRotation(), c.turned ? std::numbers::pi_v<float> : 0.0f, 1e-5f);
    }
}

TEST_F(HelperTest, TheLevelHoldsForTheTextAndThePointersMoveMeanwhile)
{
    PutScript(helperscript::Script(OnePart(
        "{ wait_time = 100, click_type = 0, arrow_wait = { { 0, 0, 0, 50, 60, 0 } },"
        " select = { { 0, 0, 0, 0, 10, 20 } }, arrow = { { 0, 0, 0, 70, 80, 0 }, { 0, 0, 0, 90, 80, 45 } } },"
        " { wait_time = 100, click_type = 0, select = { { 0, 0, 0, 0, 300, 300 } } }")));
    Helper& h = Begin(1);
    // The first wait: its wait arrow, no highlight, the level running.
    ASSERT_EQ(h.GetArrows().size(), 1u);
    EXPECT_TRUE(At(h.GetArrows()[0]->GetPosition(), 50.0f, 60.0f));
    EXPECT_TRUE(h.GetMovers().empty());
    Frame();
    EXPECT_FALSE(level_->GetMainClock().IsPaused());
    WaitForText(h);
    EXPECT_TRUE(level_->IsPartialPause());
    EXPECT_TRUE(level_->GetMainClock().IsPaused());
    ASSERT_EQ(h.GetArrows().size(), 2u);
    ASSERT_EQ(h.GetMovers().size(), 2u);
    // Each select entry makes two movers going round the shape; the second starts at corner 2,
    // opposite the first.
    EXPECT_EQ(h.GetMovers()[1]->GetCorner(), 2) << "the second starts half way round";
    const TFloatPoint before = h.GetMovers()[0]->GetPosition();
    const TFloatPoint scale = h.GetArrows()[0]->GetScale();
    const int32_t mainTime = level_->GetMainClock().GetTime();
    Frame(3);
    // While the step text holds the level, movers and arrow pulses move on the tutorial clock, and
    // the main clock stays at mainTime.
    EXPECT_NE(h.GetMovers()[0]->GetPosition().x, before.x) << "the highlight runs on the tutorial clock";
    EXPECT_NE(h.GetArrows()[0]->GetScale().x, scale.x) << "and so does the arrows' pulse";
    EXPECT_EQ(level_->GetMainClock().GetTime(), mainTime);
    // A full resume (a dialog closing) leaves the held clocks stopped.
    level_->Pause(false, false);
    Frame(3);
    EXPECT_EQ(level_->GetMainClock().GetTime(), mainTime);
    EXPECT_FALSE(level_->GetWalkerClock().IsPaused());
    // The click: the next wait runs the level, keeps the highlights.
    Click(500, 300);
    EXPECT_FALSE(level_->GetMainClock().IsPaused());
    EXPECT_EQ(h.GetMovers().size(), 2u);
    EXPECT_TRUE(h.GetArrows().empty());
    EXPECT_EQ(h.GetMovers()[0]->GetPosition().y, before.y) << "the previous step's highlight";
    WaitForText(h);
    // The second step's select offset is (300, 300), so its movers lie at y 300 or further down.
    EXPECT_GE(h.GetMovers()[0]->GetPosition().y, 300.0f) << "replaced when the text shows";
    // A display mode change rebuilds them in place.
    h.RebuildBubble();
    EXPECT_EQ(h.GetMovers().size(), 2u);
}

TEST_F(HelperTest, TimeHintsComeAfterThePartOnePerFrame)
{
    PutScript(helperscript::Script(OnePart("{ wait_time = 0, click_type = 0 }")));
    Helper& h = Begin(1);
    Frame();
    level_->GetMainClock().SetTime(100000);
    Frame(5);
    EXPECT_EQ(h.GetTimeQueue().size(), 3u) << "none while the part is shown";
    // The part on screen keeps the due time hints back. Only its step text has played the hint
    // sound so far.
    EXPECT_EQ(Sounds(kHintSound), 1u) << "the step's text only";
    Click(500, 300);
    EXPECT_FALSE(h.IsTutorialShown());
    Frame();
    EXPECT_EQ(h.GetTimeQueue(), (std::vector<int32_t>{7, 9}));
    EXPECT_TRUE(h.IsHintShown());
    EXPECT_STREQ(h.GetText().GetText().CStr(), "t1");
    Frame();
    EXPECT_EQ(h.GetTimeQueue(), (std::vector<int32_t>{9})) << "one a frame";
    EXPECT_STREQ(h.GetText().GetText().CStr(), "t2");
    Frame(3);
    EXPECT_EQ(h.GetTimeQueue(), (std::vector<int32_t>{9})) << "the timeless hint waits for time left below 0";
    level_->GetMainClock().SetTime(121000);
    Frame();
    EXPECT_TRUE(h.GetTimeQueue().empty());
}

TEST_F(HelperTest, TheDayEndHintComesWhenTheLevelsOwnClockRunsOut)
{
    // The hint names no level and no time: each level's clock limit decides.
    const std::string events = R"(
Events = {
  { text = "h0" }, { text = "h1" }, { text = "h2" }, { text = "h3" }, { text = "h4" }, { text = "h5" },
  { text = "t1", level = 3, time_sec = 10 },
  { text = "t2", day_end = true, time_sec = 5 },
}
)";
    struct Case
    {
        int32_t level;
        int32_t minutes, seconds;  // the clock limit; 0:00 is a level without a clock
        std::vector<int32_t> queue;
    };
    // The day-end hint, entry 7, is queued wherever there is a clock. Entry 6 (level 3) is queued
    // only on level 3. At 0:00 there is no clock, so nothing is queued and the case stops early.
    const Case cases[] = {{1, 2, 0, {7}}, {3, 7, 30, {6, 7}}, {60, 13, 0, {7}}, {5, 0, 0, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Reset();
        PutScript(helperscript::Script("", events));
        HUD& hud = Start(c.level);
        hud.StartClock(c.minutes, c.seconds);
        Helper& h = *Helper::GetInstance();
        h.SetClock(&level_->GetMainClock());
        h.BeginLevel(*level_, c.level);
        EXPECT_EQ(h.GetTimeQueue(), c.queue);
        if (c.queue.empty()) continue;
        EXPECT_EQ(h.GetHints()[7].threshold, 0) << "its own time is not used";
        // For 7:30 the limit is (7 * 60 + 30) * 1000 = 450000 ms. The hint does not show one
        // second before the limit and shows 100 ms after it.
        const int32_t limit = (c.minutes * 60 + c.seconds) * 1000;
        level_->GetMainClock().SetTime(limit - 1000);
        Frame(3);
        EXPECT_NE(h.GetText().GetText(), TString("t2")) << "not a second before the clock runs out";
        level_->GetMainClock().SetTime(limit + 100);
        Frame();
        EXPECT_TRUE(h.IsHintShown());
        EXPECT_STREQ(h.GetText().GetText().CStr(), "t2");
    }
}

TEST_F(HelperTest, FirstOnlyHintsShowOncePerLevelStart)
{
    PutScript(helperscript::Script());
    Helper& h = Begin(1);
    // Hint 0 is firstOnly, so of these four calls only the first of hint 0 and both of hint 1 play
    // the sound, 3 in all.
    h.ShowHint(0);
    h.ShowHint(0);
    h.ShowHint(1);
    h.ShowHint(1);
    EXPECT_EQ(Sounds(kHintSound), 3u);
    h.ShowMessage(0);
    h.ShowMessage(0);
    EXPECT_EQ(Sounds(kMessageSound), 2u) << "messages have no once-only rule";
    // Starting the level again clears the record of firstOnly hints already shown, so hint 0 plays
    // once more.
    h.BeginLevel(*level_, 1);
    h.ShowHint(0);
    EXPECT_EQ(Sounds(kHintSound), 4u) << "a new level start shows it again";
}

TEST_F(HelperTest, HintsFadeOverTheirLastDownMilliseconds)
{
    struct Case
    {
        int show, down;
        float firstAlpha;
    };
    // The three cases match alpha = time left / down, capped at 1. On the first frame, show 1000
    // with down 200 gives 1, with down 2000 gives 0.5, and with down 0 there is no fade at all.
    for (const Case& c : {Case{1000, 200, 1.0f}, Case{1000, 2000, 0.5f}, Case{1000, 0, 1.0f}})
    {
        PutScript("Helper = { time_info = { show = " + std::to_string(c.show) + ", down = " + std::to_string(c.down) +
                  " }, face = { '', 'helper:images/game_logic/helper/face_0' } }\n" +
                  "Events = { { text = 'h0' } }\n");
        Helper& h = Begin(1);
        h.ShowHint(0);
        Frame();
        EXPECT_NEAR(h.GetPanelAlpha(), c.firstAlpha, 0.02f) << c.down;
        float last = h.GetPanelAlpha();
        // The loop stops after 5000 ms on the clock in case the hint never hides. The hint should
        // go about show ms in, within 20 ms.
        while (h.IsHintShown() && level_->GetMainClock().GetTime() < 5000)
        {
            last = h.GetPanelAlpha();
            Frame();
        }
        EXPECT_FALSE(h.IsHintShown()) << c.down;
        EXPECT_NEAR(static_cast<float>(level_->GetMainClock().GetTime()), static_cast<float>(c.show), 20.0f) << c.down;
        if (c.down == 0)
            EXPECT_EQ(last, 1.0f) << "no fade: full alpha until it goes";
        else
            EXPECT_LT(last, 0.2f) << c.down;
        // Hiding by timeout also hides the eyes, as a dismissing press does further down.
        EXPECT_FALSE(h.GetEyes().visible);
        Reset();
    }
}

// --- The panel ---

TEST_F(HelperTest, FacesListedWithoutEyesHideThem)
{
    PutScript(helperscript::Script());
    Helper& h = Begin(1);
    // A face whose position is in the list is drawn without eyes. Message 0's face, position 1, is
    // not in the list, so the eyes show over it.
    h.ShowMessage(1);  // face position 2: listed
    EXPECT_TRUE(h.GetFace().GetTexture());
    EXPECT_FALSE(h.GetEyes().visible);
    h.ShowMessage(0);  // position 1: not listed
    EXPECT_TRUE(h.GetEyes().visible);
    EXPECT_EQ(h.GetPanelAlpha(), 1.0f);
    EXPECT_STREQ(h.GetText().GetText().CStr(), "message zero");
}

TEST_F(HelperTest, APressOnTheShownPanelDismissesItButNotOnItsTransparentBorder)
{
    PutScript(helperscript::Script());
    Helper& h = Begin(1);
    EXPECT_FALSE(h.OnHelperButton(200, 300)) << "nothing shown";
    h.ShowHint(1);
    // The panel (100 x 60 at (200, 300)) is transparent 10 px in from its edges.
    EXPECT_FALSE(Press(152, 272));
    EXPECT_TRUE(h.IsHintShown());
    EXPECT_TRUE(Press(200, 300));
    EXPECT_FALSE(h.IsHintShown());
    EXPECT_FALSE(h.GetEyes().visible);
}

TEST_F(HelperTest, OpeningATabShiftsThePanel)
{
    PutScript(helperscript::Script());
    Helper& h = Begin(1);
    const TFloatPoint at = h.GetBackground().GetPosition();
    hud_->SelectTab(kTabBuildAttraction, false);
    // A build tab moves the panel by (10, 4), and the text rectangle moves by the same amount from
    // (160, 280, 240, 320). Switching to the mana tab puts the panel back.
    EXPECT_TRUE(At(h.GetBackground().GetPosition(), at.x + 10, at.y + 4));
    EXPECT_EQ(h.GetTextRect(), TRect(170, 284, 250, 324));
    hud_->SelectTab(kTabMana, false);
    EXPECT_TRUE(At(h.GetBackground().GetPosition(), at.x, at.y));
}

TEST_F(HelperTest, TheMapPanelSlidesInStaysAndSlidesOut)
{
    PutScript(helperscript::Script());
    Helper& h = *Helper::GetInstance();
    // Index -1 means no map message: no map clock is made. Later calls reuse the same helper,
    // whose map settings are read again each time ShowOnMap runs after PutScript.
    h.ShowOnMap(-1);
    EXPECT_EQ(h.GetMapClock(), nullptr) << "-1 shows nothing";
    struct Case
    {
        int displace;
        float startX;
    };
    for (const Case& c : {Case{100, 100.0f}, Case{0, 200.0f}})
    {
        PutScript(helperscript::Script() + "Helper.map.displace_x = " + std::to_string(c.displace) + "\n");
        h.ShowOnMap(1);
        ASSERT_NE(h.GetMapClock(), nullptr);
        EXPECT_STREQ(h.GetText().GetText().CStr(), "map1");
        // The panel starts at x 200 minus displace_x and slides to 200. With displace 0 the slide
        // still takes time_show, about 500 ms here, even though the panel does not move.
        EXPECT_TRUE(At(h.GetBackground().GetPosition(), c.startX, 320.0f));
        h.StartMapSlideIn();
        int frames = 0;
        while (h.IsSlidingIn() && frames++ < 100)
        {
            Advance(16);
            h.UpdateMapSlide();
        }
        EXPECT_NEAR(static_cast<float>(frames * 16), 500.0f, 20.0f) << "the slide takes time_show also in place";
        EXPECT_TRUE(At(h.GetBackground().GetPosition(), 200.0f, 320.0f));
        EXPECT_TRUE(h.IsMapVisible());
        // A whole second after the slide in, the panel begins sliding out. The frame counter
        // carries over from the slide in, so the cap of 300 covers both slides.
        Advance(1000);
        h.UpdateMapSlide();
        EXPECT_TRUE(h.IsSlidingOut());
        while (h.IsMapVisible() && frames++ < 300)
        {
            Advance(16);
            h.UpdateMapSlide();
        }
        EXPECT_FALSE(h.IsMapVisible());
        EXPECT_EQ(h.GetMapClock(), nullptr);
    }
    // A slide of no length ends at once.
    PutScript(helperscript::Script() + "Helper.map.time_show = 0\n");
    h.ShowOnMap(0);
    h.StartMapSlideIn();
    h.UpdateMapSlide();
    EXPECT_FALSE(h.IsSlidingIn());
}

TEST_F(HelperTest, ReleasingTheLevelDropsItsTutorialAndTheHelperEndsWithoutIt)
{
    PutScript(helperscript::Script(OnePart("{ wait_time = 0, click_type = 0 }")));
    Helper& h = Begin(1);
    Frame();
    ASSERT_TRUE(h.IsStepTextShown());
    // Clearing the level stops the tutorial, marks the helper as not active in the level, and
    // releases the panel texture.
    level_->ClearLevel();
    EXPECT_FALSE(h.IsActiveInLevel());
    EXPECT_FALSE(h.IsTutorialShown());
    EXPECT_FALSE(h.GetBackground().GetTexture());
    // A level left in the middle of a part, and the helper ending after the
    // level is gone (as singletons may end in either order).
    h.BeginLevel(*level_, 1);
    Frame();
    ASSERT_TRUE(h.IsStepTextShown());
    // The level is dropped before the singletons this time, so the helper ends while a part is
    // still on screen and its level is already gone.
    SetLevelHelper(nullptr);
    level_.reset();
    DestroySingletons();
}

// --- The link ---

TEST(HelperLink, TidyingUpAndAskingMakeNoHelper)
{
    // The level's clear at the end of a run may come after the helper ended.
    THelperLink link;
    // Each call goes through the link without a helper and must not create one; GetIfMade() stays
    // null before and after.
    link.ReleaseImages();
    link.Update();
    link.DrawInHud();
    link.ShowOnMap(-1);
    link.UpdateMapSlide();
    EXPECT_EQ(Helper::GetIfMade(), nullptr);
    EXPECT_FALSE(link.IsActiveInLevel());
    EXPECT_FALSE(link.IsTutorialRunning());
    // With no helper, the link lets every click and mouse move through and reports click type -1.
    EXPECT_TRUE(link.AllowsClick(1, 1));
    EXPECT_TRUE(link.OnMouseMove(1, 1));
    EXPECT_EQ(link.GetClickType(), -1);
    EXPECT_EQ(Helper::GetIfMade(), nullptr);
}

}  // namespace
