// The level result card: the lose and win panels, title, medal and sound by
// grade, the rows by the level's thresholds and their digit cells (right to
// left, whole characters, a sign kept), the fade and the reveal on a stepped
// clock with its clicks, a click finishing either, Enter and Escape won and
// lost, the button codes with the story's chapters and the last shipped
// level, and value formats that are data, not printf formats.
#include "game/app/screens/GameOverScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/Event.h"
#include "core/StringTable.h"
#include "game/app/screens/support/ScreenTest.h"
#include "game/app/support/RecordingLevel.h"
#include "graphics/TextGraphic.h"
#include "graphics/TextLayout.h"
#include "graphics/VecDraw.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageFixtures.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

namespace
{

// The sound names the card plays when it opens on a won level; the grade test expects kOpenExp for
// grade 1, kOpenWin for grades 0 and 2, and neither for a lost level.
const char kOpenWin[] = "game_logic_audio:audio/sound/game_logic/open_win";
const char kOpenExp[] = "game_logic_audio:audio/sound/game_logic/open_exp";

// Builds Lua for a column of Text children, one per name, each 30 below the last; y is raised
// before it is read, so the first sits at 30, e.g. {"a", "b"} gives y = 30 and y = 60. Each entry
// ends in a comma, which Lua allows inside a table.
std::string Texts(const std::vector<const char*>& names)
{
    std::string out;
    int y = 0;
    for (const char* name : names)
        out += std::string("Text{ name = '") + name + "', x = 10, y = " + std::to_string(y += 30) +
               ", w = 200, h = 30 },";
    return out;
}

// Lua for a button whose command appends its own name and a space to the global 'pressed', so a
// test reads which buttons fired and in what order, e.g. "next_button map_button ".
std::string Button(const char* name)
{
    return std::string("Button{ name = '") + name + "', x = 10, y = 10, w = 50, h = 30, command = function() "
           "pressed = pressed .. '" + name + " ' end },";
}

// The fixture loads the pictures, sounds, running level, player and string table that the card
// reads. Open then builds one card over a 'level' modal, and the helpers read alpha, visibility
// and the digit cells back.
class GameOverScreenTest : public screenstest::SoundScreenTest
{
protected:
    // The base SetUp runs first, and the texture loader is registered before any card loads its
    // bitmaps; the running level and a current user must exist before Open stores a result.
    void SetUp() override
    {
        SoundScreenTest::SetUp();
        RegisterTextureAssetLoader();
        // A 4x4 picture of one colour; the tests look at visibility and alpha, never at its
        // pixels.
        assets.Put("pics/panel.png",
                   imagefx::PngFromArgb(4, 4, std::vector<uint32_t>(16, 0xFF808080u), false));
        // The medal pictures; the grade test checks that the medal's texture source name starts
        // with one of these paths.
        for (const char* medal : {"master", "expert", "winner", "master_up", "expert_up"})
            assets.Put(std::string("images/core/game_over/") + medal + ".png",
                       imagefx::PngFromArgb(4, 4, std::vector<uint32_t>(16, 0xFFF2B33Du), false));
        // Each sound is registered under its name with a group suffix so the card's plays of it
        // are found and counted by Plays.
        for (const char* name : {kOpenWin, kOpenExp, TGameOverScreen::kClickSound})
            sounds->AddSound(TString(name) + "?group=1000", nullptr);
        SetRunningLevel(&level);
        // Level 5 with thresholds {3, 5} shows all three rows: money always, the second row from
        // level 3 on, the third from level 5 on.
        level.levelNumber = 5;
        level.rowLevels = {3, 5};
        // The grade test shows entry 1 becoming story_text and entry 2 becoming the total_money
        // label.
        level.story = {"", "The fair was a success.", "Money earned"};
        // The value formats write their number with the number_delimiter between groups of three,
        // e.g. 1234 with "%%d coins" reads "1,234 coins".
        Strings({{"game_over_mas", "Master!"},
                 {"game_over_exp", "Expert!"},
                 {"game_over_win", "Well done!"},
                 {"game_over_money_value", "%%d coins"},
                 {"game_over_lucky_value", "%%d%% pleased"},
                 {"game_over_good_value", "%%d sold"},
                 {"number_delimiter", ","}});
        player->CreateNewUser("tester");
        player->SetCurrentUser(0);
    }
    // The running level and app.strings point at fixture members that die with the fixture, so
    // both are cleared before the base TearDown and no pointer outlives them.
    void TearDown() override
    {
        SetRunningLevel(nullptr);
        app.strings = nullptr;
        SoundScreenTest::TearDown();
    }
    // Writes a spreadsheet workbook with one Row per label and text and loads it as the app's
    // table. Each call replaces the whole table, so a test that calls it again must list every
    // label it still needs. Labels and texts go in unescaped and so must not hold XML markup
    // characters.
    void Strings(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Workbook><Worksheet><Table>\n";
        for (const auto& [label, text] : rows)
            xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>\n";
        xml += "</Table></Worksheet></Workbook>\n";
        assets.Put("strings.xml", xml);
        // Assigning a new table frees the previous one, and app.strings is repointed two lines
        // below in the same call.
        strings_ = std::make_unique<TStringTable>();
        ASSERT_TRUE(strings_->LoadFile("strings.xml"));
        app.strings = strings_.get();
    }
    // The card over a "level" modal for this result; time is the digit time.
    TGameOverScreen* Open(int32_t grade, int32_t money = 1234, int32_t coverage = 56, int32_t goods = 789,
                          const std::string& time = "100")
    {
        SCompleteLevel result;
        // The result goes in slot levelNumber - 1, e.g. slot 4 for level 5.
        result.level = level.levelNumber - 1;
        result.result = grade;
        result.money = money;
        result.coverage = coverage;
        result.goodsSold = goods;
        player->SetLevelResult(result.level, result);
        // 'level' lies under 'game_over' so the close code can be seen to return to it. Value's
        // place_1_x and place_1_y are the right edge and top of the first row: its last cell's box
        // is (580, 200, 600, 230) with w = 20 and h = 30. The time text is pasted in as Lua, so
        // "0" gives no digit time, and max_scale 2 is the peak DigitScale reaches.
        const std::string dialog =
            "pressed = '' PushModal('level') MakeDialog{ name = 'level' } "
            "PushModal('game_over') MakeDialog{ name = 'game_over', GameOverScreen{ name = 'game_over_screen', "
            "x = 0, y = 0, w = 800, h = 600,"
            " Medal = { { '', 100, 100 }, { '', 110, 110 }, { 300, 50 }, { 310, 60 } },"
            " Value = { place_1_x = 600, place_1_y = 200, place_2_x = 610, place_2_y = 250, place_3_x = 620,"
            "           place_3_y = 300, w = 20, h = 30, flag = 2, size = 24, font = '', color = { 1, 1, 1, 1 },"
            "           time = " + time + ", max_scale = 2 },"
            " Character = { telo_x = 100, telo_y = 400, eyes_x = 100, eyes_y = 380, uho1_x = 80, uho1_y = 360,"
            "               uho2_x = 120, uho2_y = 360 },"
            " Bitmap{ name = 'shell_lose', x = 0, y = 0, image = 'pics/panel', " + Texts({"lose_text"}) + " },"
            " Bitmap{ name = 'shell_win', x = 0, y = 0, image = 'pics/panel',"
            "   Bitmap{ name = 'fon_image_win', x = 0, y = 0, image = 'pics/panel' },"
            "   Bitmap{ name = 'medal', x = 0, y = 0, image = 'pics/panel' },"
            "   Bitmap{ name = 'medal_up', x = 0, y = 0, image = 'pics/panel' }," +
            Texts({"game_over_title_win"}) +
            "   Bitmap{ name = 'shell_win_param', x = 0, y = 0, image = 'pics/panel', "
            "     Bitmap{ name = 'total_money_row', x = 0, y = 0, image = 'pics/panel', " +
            Texts({"total_money", "total_money_value"}) + " },"
            "     Bitmap{ name = 'lucky_row', x = 0, y = 60, image = 'pics/panel', " + Texts({"lucky", "lucky_value"}) +
            " },"
            "     Bitmap{ name = 'good_row', x = 0, y = 120, image = 'pics/panel', " + Texts({"good", "good_value"}) +
            " } } },"
            " Bitmap{ name = 'shell_win_story', x = 0, y = 0, image = 'pics/panel', " + Texts({"story_text"}) + " },"
            " Bitmap{ name = 'shell_button_win', x = 0, y = 500, image = 'pics/panel', " +
            Button("next_button") + Button("map_button") + " },"
            " Bitmap{ name = 'shell_button_lose', x = 0, y = 500, image = 'pics/panel', " +
            Button("restart_button_lose") + Button("map_button_lose") + " } } }";
        // EXPECT rather than ASSERT because ASSERT_* can only return from a void function; a
        // failed script leaves Find to return null, which every caller asserts against.
        EXPECT_EQ(script->DoLuaString(dialog.c_str()), 0);
        return Find<TGameOverScreen>("game_over_screen");
    }
    TText* Text(const char* name) { return Find<TText>(name); }
    // Tries a Text, then an Image, and returns -1 when neither exists, so a missing name fails any
    // alpha check instead of dereferencing null.
    float Alpha(const char* name)
    {
        if (TText* t = Find<TText>(name)) return t->GetAlpha();
        if (TImage* i = Find<TImage>(name)) return i->GetAlpha();
        return -1.0f;
    }
    // Only the top modal's tree is searched, which after Open is the 'game_over' dialog, and the
    // window must also carry the visible flag.
    bool Shown(const char* name)
    {
        TWindow* w = wm->GetTopModal()->FindChild(name, -1);
        return w != nullptr && (w->GetFlags() & kWindowVisible) != 0;
    }
    // A row's cells as text, left to right.
    static std::string RowText(const std::vector<TGameOverScreen::SDigitCell>& row)
    {
        std::string out;
        for (const auto& cell : row) out = std::string(cell.graphic->GetText().CStr()) + out;
        return out;
    }
    // The fade over and the first row's label faded in: its first digit
    // pops.
    void RevealFirstRow(TGameOverScreen* card)
    {
        Tick(10);  // the first tick starts the screen
        card->GetFadeClock().Stop();
        card->GetFadeClock().SetTime(TGameOverScreen::kFadeMs);
        Tick(10);
        card->GetFadeClock().SetTime(TGameOverScreen::kFadeMs + TGameOverScreen::kLabelFadeMs);
        Tick(10);
    }
    // Every modal, 'level' included, is popped, and an idle event is sent so the next case opens
    // its card on an empty stack.
    void Close()
    {
        while (wm->GetModalCount() > 0) wm->PopTopModal();
        Send(kEventIdle);
    }

    // Records what the card asks of the level, e.g. "start 5", in level.log.
    gameapptest::RecordingLevel level;
    // Owns the table app.strings points at; TearDown clears that pointer before this member is
    // destroyed.
    std::unique_ptr<TStringTable> strings_;
};

TEST_F(GameOverScreenTest, ALostLevelShowsTheLosePanelAndItsButtons)
{
    // Grade -1 is a loss: no rows, no cells and neither opening sound.
    TGameOverScreen* card = Open(-1);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->IsWon());
    EXPECT_TRUE(Shown("shell_lose"));
    EXPECT_FALSE(Shown("shell_win"));
    EXPECT_FALSE(Shown("shell_win_story"));
    EXPECT_FALSE(Shown("shell_button_win"));
    EXPECT_TRUE(Shown("shell_button_lose"));
    EXPECT_EQ(card->GetRowCount(), 0);
    EXPECT_TRUE(card->GetCells().empty());
    EXPECT_EQ(Plays(kOpenWin) + Plays(kOpenExp), 0);
    EXPECT_FLOAT_EQ(Alpha("lose_text"), 0.0f);
    // Enter replays, Escape leaves.
    EXPECT_FALSE(card->OnKeyDown(13, 0));
    EXPECT_FALSE(card->OnKeyDown(27, 0));
    Send(kEventIdle);
    EXPECT_EQ(Global("pressed"), "restart_button_lose map_button_lose ");
    // The fade ends; nothing is counted.
    Tick(10);
    // The first tick starts the screen and the second outlasts the fade, which the fade test shows
    // ending at 1500 ms.
    Tick(1500);
    EXPECT_FALSE(card->IsFadePending());
    EXPECT_FALSE(card->IsCounting());
    EXPECT_FLOAT_EQ(Alpha("lose_text"), 1.0f);
}

TEST_F(GameOverScreenTest, TheGradeGivesTitleSoundAndMedal)
{
    struct Case
    {
        int grade;
        const char* title;
        int win, exp;
        const char* medal;
    } cases[] = {{0, "Master!", 1, 0, "images/core/game_over/master"},
                 {1, "Expert!", 0, 1, "images/core/game_over/expert"},
                 {2, "Well done!", 1, 0, "images/core/game_over/winner"}};
    for (const Case& c : cases)
    {
        // Counts are cleared for each grade so each case counts only its own opening sound.
        sounds->ClearSoundCounts();
        TGameOverScreen* card = Open(c.grade);
        ASSERT_NE(card, nullptr) << c.grade;
        EXPECT_TRUE(card->IsWon()) << c.grade;
        EXPECT_EQ(Text("game_over_title_win")->GetText(), TString(c.title)) << c.grade;
        EXPECT_EQ(Plays(kOpenWin), c.win) << c.grade;
        EXPECT_EQ(Plays(kOpenExp), c.exp) << c.grade;
        // rfind with position 0 tests only whether the name starts with the medal path.
        EXPECT_EQ(std::string(Find<TImage>("medal")->GetTexture()->GetSourceName().CStr()).rfind(c.medal, 0), 0u)
            << c.grade;
        EXPECT_TRUE(Shown("shell_win") && Shown("shell_win_story") && !Shown("shell_lose")) << c.grade;
        // The parameter panel stays hidden until the fade ends, as the fade test shows it
        // appearing then.
        EXPECT_FALSE(Shown("shell_win_param")) << c.grade;
        EXPECT_FALSE(Shown("shell_button_lose")) << c.grade;
        EXPECT_EQ(Text("story_text")->GetText(), TString("The fair was a success.")) << c.grade;
        EXPECT_EQ(Text("total_money")->GetText(), TString("Money earned")) << c.grade;
        EXPECT_EQ(Text("total_money_value")->GetText(), TString("1,234 coins")) << c.grade;
        EXPECT_EQ(Text("lucky_value")->GetText(), TString("56% pleased")) << c.grade;
        EXPECT_EQ(Text("good_value")->GetText(), TString("789 sold")) << c.grade;
        Close();
    }
}

TEST_F(GameOverScreenTest, RowsFollowTheThresholdsAndAreMatchedByPosition)
{
    struct Case
    {
        int level, lucky, goods;
        std::vector<std::string> rows;
    } cases[] = {
        {5, 3, 5, {"1,234", "56", "789"}},
        {4, 3, 5, {"1,234", "56"}},
        {2, 3, 5, {"1,234"}},
        // Below the lucky threshold, at the goods one: the second row holds
        // the goods sold under the lucky label.
        {4, 6, 3, {"1,234", "789"}},
    };
    for (const Case& c : cases)
    {
        // In the last case level 4 is below the lucky threshold 6 but at the goods threshold 3, so
        // only two rows exist and the second holds goods sold.
        level.levelNumber = c.level;
        level.rowLevels = {c.lucky, c.goods};
        TGameOverScreen* card = Open(2);
        ASSERT_NE(card, nullptr) << c.level;
        EXPECT_EQ(card->GetRowCount(), int(c.rows.size())) << c.level;
        ASSERT_EQ(card->GetCells().size(), c.rows.size()) << c.level;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowText(card->GetCells()[i]), c.rows[i]) << c.level;
        Close();
    }
}

// A row's value text writes its number as its digits do and as "Earn 2,480
// coins" does above it: in groups of three.
TEST_F(GameOverScreenTest, EveryNumberOnTheCardIsWrittenOneWay)
{
    struct Case
    {
        int32_t money, coverage, goods;
        const char* moneyText;
        const char* luckText;
        const char* goodsText;
    } cases[] = {
        {2480, 1500, 12345, "2,480 coins", "1,500% pleased", "12,345 sold"},
        {999, 0, 1000, "999 coins", "0% pleased", "1,000 sold"},
        {1234567, 20, 7, "1,234,567 coins", "20% pleased", "7 sold"},
    };
    for (const Case& c : cases)
    {
        // Grade 1 is a win, so all three rows are filled; the coverage 1500 shows grouping applies
        // to every value, not just money.
        TGameOverScreen* card = Open(1, c.money, c.coverage, c.goods);
        ASSERT_NE(card, nullptr) << c.money;
        EXPECT_STREQ(Text("total_money_value")->GetText().CStr(), c.moneyText);
        EXPECT_STREQ(Text("lucky_value")->GetText().CStr(), c.luckText);
        EXPECT_STREQ(Text("good_value")->GetText().CStr(), c.goodsText);
        ASSERT_EQ(card->GetCells().size(), 3u);
        const char* const texts[] = {c.moneyText, c.luckText, c.goodsText};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(std::string(texts[i]).rfind(RowText(card->GetCells()[i]), 0), 0u)
                << "row " << i << ": the digits " << RowText(card->GetCells()[i]) << " under " << texts[i];
        Close();
    }
}

// A row the level does not count is not there: its label, value text and
// the picture they lie on are hidden, through the reveal and after a click
// that skips it; a counted row shows all three.
TEST_F(GameOverScreenTest, ARowTheLevelDoesNotCountDrawsNothing)
{
    struct Case
    {
        int level;
        bool skip;
        int shown;
    } cases[] = {{1, false, 1}, {1, true, 1}, {3, false, 2}, {4, true, 2}, {5, false, 3}, {5, true, 3}};
    const char* const rows[][3] = {{"total_money_row", "total_money", "total_money_value"},
                                   {"lucky_row", "lucky", "lucky_value"},
                                   {"good_row", "good", "good_value"}};
    for (const Case& c : cases)
    {
        level.levelNumber = c.level;
        // Zero digit time, so every step shows one whole cell and a row ends within a bounded
        // number of ticks.
        TGameOverScreen* card = Open(1, 1234, 56, 789, "0");
        ASSERT_NE(card, nullptr) << c.level;
        Tick(10);
        card->GetFadeClock().Stop();
        if (c.skip)
        {
            // A click while the fade is still pending finishes everything at once.
            card->OnMouseDown(TPoint(5, 5));
        }
        else
        {
            card->GetFadeClock().SetTime(TGameOverScreen::kFadeMs);
            Tick(10);
            // Each row: its label's fade, then its digits one a step.
            for (int32_t row = 0; row < 3 && card->IsCounting(); ++row)
            {
                // Each row first waits out its label's fade on the stopped clock, then takes at
                // most 10 ticks for its cells; the bound keeps the loop finite if counting stalls.
                card->GetFadeClock().SetTime(card->GetFadeClock().GetTime() + TGameOverScreen::kLabelFadeMs);
                for (int step = 0; step < 10 && card->GetCurrentRow() == row && card->IsCounting(); ++step) Tick(10);
            }
        }
        EXPECT_FALSE(card->IsCounting()) << c.level;
        for (int row = 0; row < 3; ++row)
            for (const char* name : rows[row])
            {
                // A row beyond the count stays hidden, its picture, label and value text alike.
                EXPECT_EQ(Shown(name), row < c.shown) << c.level << (c.skip ? " skipped, " : " revealed, ") << name;
                if (row < c.shown)
                {
                    EXPECT_FLOAT_EQ(Alpha(name), 1.0f) << c.level << " " << name;
                }
            }
        Close();
    }
}

TEST_F(GameOverScreenTest, CellsStandRightAlignedFromTheRightWithWholeCharactersAndTheSign)
{
    TGameOverScreen* card = Open(2, 1234567, 0, 0);
    ASSERT_NE(card, nullptr);
    const auto& row = card->GetCells()[0];
    // 1,234,567 gives nine cells: seven digits and two delimiters.
    ASSERT_EQ(row.size(), 9u);
    const char* expected[] = {"7", "6", "5", ",", "4", "3", "2", ",", "1"};
    // The row starts at place_1_x, 600, and moves left one cell at a time.
    int32_t right = 600;
    for (size_t i = 0; i < row.size(); ++i)
    {
        EXPECT_EQ(row[i].graphic->GetText(), TString(expected[i])) << i;
        EXPECT_EQ(row[i].box, TRect(right - 20, 200, right, 230)) << i;
        EXPECT_FALSE(row[i].visible) << i;
        // The next stands where this character's ink begins.
        const int32_t width = 20 - row[i].graphic->GetTextBounds(1.0f).left;
        EXPECT_GT(width, 0) << i;
        EXPECT_LE(width, 20) << i;
        right -= width;
    }
    Close();

    // A negative amount keeps its sign in front of its groups.
    card = Open(2, -1005, 0, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(RowText(card->GetCells()[0]), "-1,005");
    // Six cells, "5", "0", "0", the delimiter, "1" and the sign, with the sign last and so
    // leftmost.
    EXPECT_EQ(card->GetCells()[0].size(), 6u);
    Close();

    // A delimiter of two bytes is one cell.
    Strings({{"number_delimiter", "\xC2\xB7"}, {"game_over_win", "Well done!"}});
    card = Open(2, 1234567, 0, 0);
    ASSERT_NE(card, nullptr);
    const auto& dotted = card->GetCells()[0];
    ASSERT_EQ(dotted.size(), 9u);
    // The two-byte delimiter sits at the same indexes, 3 and 7, that the comma did, so it takes
    // one cell each time.
    EXPECT_EQ(dotted[3].graphic->GetText(), TString("\xC2\xB7"));
    EXPECT_EQ(dotted[7].graphic->GetText(), TString("\xC2\xB7"));
    // Characters come back last first, and a three-byte sequence stays one character.
    EXPECT_EQ(TGameOverScreen::SplitCharactersBackwards("a\xE2\x82\xAC" "b"),
              (std::vector<TString>{"b", "\xE2\x82\xAC", "a"}));
    // A stray continuation byte is a character of its own rather than a
    // read before the text.
    EXPECT_EQ(TGameOverScreen::SplitCharactersBackwards("\x80" "1"), (std::vector<TString>{"1", "\x80"}));
}

TEST_F(GameOverScreenTest, TheDigitGrowsToItsMostThenSettles)
{
    struct Case
    {
        int t, time;
        float scale;
    } cases[] = {
        {0, 100, 0.0f},   {30, 100, 0.8f},   {75, 100, 2.0f}, {80, 100, 1.8f},
        {100, 100, 1.0f}, {150, 100, 1.0f},  // q = 75, T - q = 25
        {0, 0, 1.0f},     {5, 0, 1.0f},      {0, -10, 1.0f},  // no time: whole at once
        {0, 1, 2.0f},                                           // q = 0: no division
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TGameOverScreen::DigitScale(c.t, c.time, 2.0f), c.scale, 1e-5) << c.t << " of " << c.time;
}

// The lit pixels' bounds of a frame read back (any channel above half).
struct SGameOverInk
{
    // Bounds start out of range so the first lit pixel sets all four; a count of 0 means nothing
    // was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    // The bounds are inclusive, hence the +1: left 10, right 19 gives a centre of 15.
    float CentreX() const { return float(left + right + 1) / 2.0f; }
    float CentreY() const { return float(top + bottom + 1) / 2.0f; }
};

SGameOverInk GameOverInkOf(const ImageDisplay& display, int width, int height)
{
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    display.Device()->ReadBack({0, 0, width, height}, px.data());
    SGameOverInk ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = px[size_t(y) * size_t(width) + size_t(x)];
            // A pixel counts as ink when any of red, green and blue is at least 128; alpha is
            // ignored.
            if (((p >> 16) & 255) < 128 && ((p >> 8) & 255) < 128 && (p & 255) < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
        }
    return ink;
}

TEST_F(GameOverScreenTest, AGrowingDigitStaysCentredOnItsCharacter)
{
    UsePixelDisplay();
    // The vector drawer the game installs with its display, for this test.
    struct SGameOverVecDraw
    {
        // Installs the vector drawer on construction and removes it on destruction, so it lasts
        // only for this test's scope.
        SGameOverVecDraw()
        {
            draw.CalibrateRendering();
            SetVecDraw(&draw);
        }
        ~SGameOverVecDraw() { SetVecDraw(nullptr); }
        TQvMiniVecDraw draw;
    } vecDraw;
    TGameOverScreen* card = Open(2, 1234567, 0, 0);
    ASSERT_NE(card, nullptr);
    // Right-aligned cells as the card's rows have them, and the others.
    struct Case
    {
        int flags;
        const char* what;
    } cases[] = {{kTextRight, "right"},
                 {kTextRight | kTextMiddle, "right, middle (the shipped card)"},
                 {kTextCentre | kTextBottom, "centre, bottom"},
                 {0, "left, top"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cell 2 of the first row is "5"; the copy takes the card's box, and the flags, scale and
        // visibility are then set for each case.
        TGameOverScreen::SDigitCell cell = card->GetCells()[0][2];  // "5", 20 x 30 at (560, 200)
        ASSERT_EQ(cell.graphic->GetText(), TString("5"));
        cell.graphic->SetFlags(c.flags);
        cell.visible = true;
        cell.scale = 1.0f;
        ASSERT_TRUE(display->DrawFrame([&] { TGameOverScreen::DrawDigit(cell); }));
        const SGameOverInk whole = GameOverInkOf(*display, 800, 600);
        // More than 20 lit pixels, so the bounds and the centre of the unscaled digit mean
        // something.
        ASSERT_GT(whole.count, 20);
        for (float scale : {0.5f, 1.8f, 2.0f})
        {
            cell.scale = scale;
            ASSERT_TRUE(display->DrawFrame([&] { TGameOverScreen::DrawDigit(cell); }));
            const SGameOverInk grown = GameOverInkOf(*display, 800, 600);
            ASSERT_GT(grown.count, 0) << scale;
            // About the same middle, not slid toward the next digit (on its
            // left) or the row below.
            EXPECT_NEAR(grown.CentreX(), whole.CentreX(), 1.5f) << scale;
            EXPECT_NEAR(grown.CentreY(), whole.CentreY(), 1.5f) << scale;
            // The ink's width grows with the scale, e.g. at 2 a 10-pixel-wide digit is about 20
            // wide, within 3 pixels.
            EXPECT_NEAR(float(grown.right - grown.left + 1), scale * float(whole.right - whole.left + 1), 3.0f)
                << scale;
        }
    }
}

TEST_F(GameOverScreenTest, TheFadeThenEachRowsLabelThenItsDigitsWithAClickEach)
{
    // Thresholds 3 and 5 give level 3 two rows.
    level.levelNumber = 3;  // two rows: 1,234 and 56
    TGameOverScreen* card = Open(1);
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(Alpha("game_over_title_win"), 0.0f);
    Tick(10);  // the first tick starts the screen
    card->GetFadeClock().Stop();
    // 750 is half the fade, so the title and the background stand at alpha 0.5.
    card->GetFadeClock().SetTime(750);
    Tick(10);
    EXPECT_NEAR(Alpha("game_over_title_win"), 0.5f, 1e-5);
    EXPECT_NEAR(Alpha("fon_image_win"), 0.5f, 1e-5);
    card->GetFadeClock().SetTime(1500);
    Tick(10);
    EXPECT_FALSE(card->IsFadePending());
    EXPECT_TRUE(card->IsCounting());
    EXPECT_TRUE(Shown("shell_win_param"));
    EXPECT_FLOAT_EQ(Alpha("game_over_title_win"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("total_money"), 0.0f);
    // The label fades from 1500 to 2500, so 2000 is half and 2500 shows it whole along with its
    // value text and the first cell, with one click.
    card->GetFadeClock().SetTime(2000);
    Tick(10);
    EXPECT_NEAR(Alpha("total_money"), 0.5f, 1e-5);
    EXPECT_EQ(Plays(TGameOverScreen::kClickSound), 0);
    card->GetFadeClock().SetTime(2500);
    Tick(10);
    EXPECT_FLOAT_EQ(Alpha("total_money"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("total_money_value"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("lucky"), 0.0f);
    const auto& cells = card->GetCells();
    EXPECT_TRUE(cells[0][0].visible);
    EXPECT_FALSE(cells[0][1].visible);
    EXPECT_EQ(Plays(TGameOverScreen::kClickSound), 1);
    // Each digit: 100 ms on the digit clock.
    for (int digit = 1; digit < 5; ++digit)
    {
        // Stopping the digit clock and setting it to the open time of 100 ends the current cell's
        // growth: it settles at scale 1 and the next cell appears with a click.
        card->GetDigitClock().Stop();
        card->GetDigitClock().SetTime(100);
        Tick(10);
        EXPECT_FLOAT_EQ(cells[0][size_t(digit - 1)].scale, 1.0f) << digit;
        EXPECT_TRUE(cells[0][size_t(digit)].visible) << digit;
        EXPECT_EQ(Plays(TGameOverScreen::kClickSound), 1 + digit) << digit;
    }
    card->GetDigitClock().Stop();
    card->GetDigitClock().SetTime(100);
    // The fifth cell, the delimiter included, finishes the row and moves counting on to row 1.
    Tick(10);
    EXPECT_EQ(card->GetCurrentRow(), 1);
    // The second row's label, then its two digits; then the count ends.
    card->GetFadeClock().SetTime(3600);
    Tick(10);
    EXPECT_TRUE(cells[1][0].visible);
    for (int digit = 0; digit < 2; ++digit)
    {
        card->GetDigitClock().Stop();
        card->GetDigitClock().SetTime(100);
        Tick(10);
    }
    EXPECT_FALSE(card->IsCounting());
    EXPECT_EQ(Plays(TGameOverScreen::kClickSound), 7);
    EXPECT_FLOAT_EQ(Alpha("good"), 0.0f) << "the third row is not shown";
}

TEST_F(GameOverScreenTest, ZeroDigitTimeShowsEachDigitWholeOnePerStep)
{
    TGameOverScreen* card = Open(2, 123, 0, 0, "0");
    ASSERT_NE(card, nullptr);
    RevealFirstRow(card);
    // The label's end shows the first digit and the same step the second.
    const auto& row = card->GetCells()[0];
    std::vector<int> shown;
    for (int step = 0; step < 3; ++step)
    {
        int visible = 0;
        for (const auto& cell : row)
        {
            visible += cell.visible ? 1 : 0;
            if (cell.visible)
            {
                EXPECT_FLOAT_EQ(cell.scale, 1.0f) << step;
            }
        }
        shown.push_back(visible);
        Tick(10);
    }
    // The step that ends the label shows two cells, the next shows the third, and the row is then
    // done.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(card->GetCurrentRow(), 1);
}

TEST_F(GameOverScreenTest, AClickFinishesTheFadeOrTheCountAtOnce)
{
    // During the fade: every shown row complete, the others clear, no
    // clicks, no count.
    level.levelNumber = 4;  // two rows
    TGameOverScreen* card = Open(0);
    ASSERT_NE(card, nullptr);
    Tick(10);
    // A click in the fade finishes it and every shown row whole; the third row, which level 4
    // doesn't count, stays clear, and no click sound is played later.
    EXPECT_FALSE(card->OnMouseDown(TPoint(5, 5)));
    EXPECT_FALSE(card->IsFadePending());
    EXPECT_FALSE(card->IsCounting());
    EXPECT_TRUE(Shown("shell_win_param"));
    EXPECT_FLOAT_EQ(Alpha("total_money"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("lucky_value"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("good"), 0.0f);
    EXPECT_FLOAT_EQ(Alpha("good_value"), 0.0f);
    EXPECT_FLOAT_EQ(Alpha("fon_image_win"), 1.0f);
    for (const auto& row : card->GetCells())
        for (const auto& cell : row) EXPECT_TRUE(cell.visible && cell.scale == 1.0f);
    Tick(1000);
    Tick(1000);
    EXPECT_EQ(Plays(TGameOverScreen::kClickSound), 0);
    Close();

    // While counting.
    card = Open(0);
    ASSERT_NE(card, nullptr);
    RevealFirstRow(card);
    ASSERT_TRUE(card->IsCounting());
    // A click while counting also ends it: the second row's label and every cell are shown whole.
    card->OnMouseDown(TPoint(5, 5));
    EXPECT_FALSE(card->IsCounting());
    EXPECT_FLOAT_EQ(Alpha("lucky"), 1.0f);
    for (const auto& row : card->GetCells())
        for (const auto& cell : row) EXPECT_TRUE(cell.visible && cell.scale == 1.0f);
}

TEST_F(GameOverScreenTest, TheKeysOfAWonLevelAndTheCodes)
{
    TGameOverScreen* card = Open(2);
    ASSERT_NE(card, nullptr);
    card->OnKeyDown(13, 0);
    card->OnKeyDown(27, 0);
    // Enter and Escape press next and map; space presses nothing.
    card->OnKeyDown(' ', 0);
    Send(kEventIdle);
    EXPECT_EQ(Global("pressed"), "next_button map_button ");

    level.log.clear();
    // Of codes 0, 7 and -1, only 0 acts: it starts the level again, 'start 5'.
    Eval("GameOverButtonDepress(0) GameOverButtonDepress(7) GameOverButtonDepress(-1)");
    EXPECT_EQ(level.log, (std::vector<std::string>{"start 5"}));
    // Code 1 closes only the "game_over" modal.
    Eval("PushModal('other') MakeDialog{ name = 'other' }");
    // With 'other' above the card, code 1 leaves 'other' on top, so it doesn't pop just whatever
    // is topmost.
    Eval("GameOverButtonDepress(1)");
    EXPECT_EQ(TopName(), "other");
    wm->PopTopModal();
    Eval("GameOverButtonDepress(1.9)");
    EXPECT_EQ(TopName(), "level");
    Send(kEventIdle);
    // Gone: the function reaches nothing.
    level.log.clear();
    // Once the card is gone the codes act on nothing, and the script still runs without error.
    EXPECT_EQ(script->DoLuaString("GameOverButtonDepress(0) GameOverButtonDepress(2)"), 0);
    EXPECT_TRUE(level.log.empty());
}

TEST_F(GameOverScreenTest, NextGoesOnWithinAChapterAndToTheMapAtItsEndInOtherModesAndAfterTheLastLevel)
{
    // Info files exist for levels 2, 4, 9, 10 and 11 only.
    for (int n : {2, 4, 9, 10, 11})
        assets.Put("scripts/levels/level_" + std::to_string(n) + "_info.lua", "Main = {}\n");
    struct Case
    {
        int mode, level;
        const char* pressed;
        std::vector<std::string> log;
    } cases[] = {
        {0, 9, "", {"start 10"}},
        {0, 10, "map_button ", {}},
        {0, 20, "map_button ", {}},
        {0, 1, "", {"start 2"}},
        {0, 11, "map_button ", {}},  // no level 12 in this game
        {1, 9, "map_button ", {}},
        {2, 3, "map_button ", {}},
    };
    for (const Case& c : cases)
    {
        player->SetMode(c.mode);
        level.levelNumber = c.level;
        ASSERT_NE(Open(2), nullptr) << c.level;
        level.log.clear();
        // The asset log is emptied before the press so it holds only what this press reads.
        assets.NewLog();
        Eval("GameOverButtonDepress(2)");
        Send(kEventIdle);
        EXPECT_EQ(Global("pressed"), c.pressed) << c.mode << " " << c.level;
        EXPECT_EQ(level.log, c.log) << c.mode << " " << c.level;
        // Level 11 has no level 12 info file, so Next goes to the map and the log names the
        // missing level.
        if (c.level == 11)
        {
            EXPECT_NE(assets.NewLog().find("no level 12"), std::string::npos);
        }
        Close();
    }
}

TEST_F(GameOverScreenTest, AValueFormatIsDataNotAPrintfFormat)
{
    // Replacing the table leaves lucky_value without its format label.
    Strings({{"game_over_money_value", "%%s coins %%d %%x %%5d %%%%"}, {"game_over_win", "Well done!"}});
    ASSERT_NE(Open(2, 42), nullptr);
    // The money value is read as plain data: none of these sequences is formatted as a number.
    EXPECT_STREQ(Text("total_money_value")->GetText().CStr(), " coins  %x %5d %");
    // A label the table lacks: the table's own answer, used as it is.
    EXPECT_FALSE(Text("lucky_value")->GetText().IsEmpty());
}

TEST_F(GameOverScreenTest, MissingTablesAndChildrenAreSkipped)
{
    // A card with no Medal, Value or Character tables, and total_money as a plain Window instead
    // of a Text.
    const char* dialog =
        "PushModal('game_over') MakeDialog{ name = 'game_over', GameOverScreen{ name = 'game_over_screen', "
        "x = 0, y = 0, w = 800, h = 600, Window{ name = 'total_money', x = 0, y = 0, w = 5, h = 5 } } }";
    SCompleteLevel result;
    result.result = 0;
    result.money = 99;
    player->SetLevelResult(0, result);
    assets.NewLog();
    ASSERT_EQ(script->DoLuaString(dialog), 0);
    TGameOverScreen* card = Find<TGameOverScreen>("game_over_screen");
    ASSERT_NE(card, nullptr);
    const std::string log = assets.NewLog();
    // The log names each missing table and the missing title child.
    for (const char* table : {"\"Medal\"", "\"Value\"", "\"Character\"", "game_over_title_win"})
        EXPECT_NE(log.find(table), std::string::npos) << table;
    EXPECT_FALSE(card->IsWon());
    // Ticks, a click, both keys and a draw all run on the incomplete card; the test passes if none
    // of them fails.
    for (int i = 0; i < 4; ++i) Tick(1000);
    card->OnMouseDown(TPoint(1, 1));
    card->OnKeyDown(13, 0);
    card->OnKeyDown(27, 0);
    Send(kEventIdle);
    scene.Frame([&] { card->DrawOverlay(); });
}

}  // namespace
