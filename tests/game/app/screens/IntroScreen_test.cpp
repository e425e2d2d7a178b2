// The intro card: its layout (rows past the task count hidden, the values by
// task count, stars after a task's first text, the block centred), the close
// along its curve with the level resumed only at its end, the keys, and the
// mends for task counts, short text lists, wrong parents and a zero time.
#include "game/app/screens/IntroScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Event.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/app/screens/support/ScreenTest.h"
#include "game/app/support/RecordingLevel.h"
#include "graphics/TextGraphic.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageFixtures.h"
#include "ui/Image.h"
#include "ui/WindowManager.h"

namespace
{

std::string IntroPng(int w, int h)
{
    return imagefx::PngFromArgb(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0xFFE0D0B0u), false);
}

constexpr int kStarW = 20, kStarH = 18;

// A row of three texts: the first at x -150, the second after it, the third
// at 150.
std::string Row(int r)
{
    const std::string y = std::to_string(100 + 40 * r);
    return "{ -150, " + y + ", 200, 30, '', { 0, 0, 0, 1 }, 20, 4, 0, -1 }, { 0, " + y +
           ", 150, 30, '', { 0, 0, 0, 1 }, 20, 4, 0, " + std::to_string(3 * r + 1) + " }, { 150, " + y +
           ", 100, 30, '', { 0, 0, 0, 1 }, 20, 4, 0, -1 },";
}

std::string AllTexts()
{
    std::string texts = "{ 0, 50, 400, 60, '', { 0, 0, 0, 1 }, 20, 5, 0, -1 },";
    for (int r = 0; r < 4; ++r) texts += Row(r);
    texts += "{ 0, 300, 100, 30, '', { 0, 0, 0, 1 }, 20, 5, 1, -1 }, { 0, 340, 400, 30, '', { 0, 0, 0, 1 }, 20, 5, 0, -1 }";
    return texts;
}

class IntroScreenTest : public screenstest::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        RegisterTextureAssetLoader();
        assets.Put("pics/card.png", IntroPng(400, 300));
        assets.Put("pics/line.png", IntroPng(300, 4));
        assets.Put("images/game_logic/hud/task_star.png", IntroPng(kStarW, kStarH));
        assets.Put("pics/dark.png", IntroPng(8, 8));
        assets.Put("resources.lua",
                   "main_menu = {}\ncore_audio = {}\nintro_test = { 'pics/card', 'pics/line' }\n"
                   "hud = { 'images/game_logic/hud/task_star' }\n");
        TRes* res = TRes::GetInstance();
        res->LoadGroupNow("intro_test");
        res->LoadGroupNow("hud");
        SetRunningLevel(&level);
        level.story.start = "The fair comes to town.";
        level.tasks = {{"Earn 500", "coins", "by noon", 3}};
    }
    void TearDown() override
    {
        SetRunningLevel(nullptr);
        ScreenTest::TearDown();
    }
    TIntroScreen* Open(const std::string& info = "time = 1000,", const std::string& texts = AllTexts(),
                       const std::string& images = "{ 'intro_test:pics/card', 400, 100 }, "
                                                   "{ 'intro_test:pics/line', 50, 150, 0 }")
    {
        const std::string dialog =
            "okPressed = 0 PushModal('intro') MakeDialog{ name = 'intro', IntroScreen{ name = 'intro_screen', "
            "x = 0, y = 0, w = 800, h = 600, Info = { " +
            info +
            " start_x = 400, start_y = 100, finish_x = 700, scale_x = 0.57,"
            " finish_y_1 = 40, finish_y_2 = 50, finish_y_3 = 60, finish_y_4 = 70,"
            " scale_y_1 = 0.1, scale_y_2 = 0.2, scale_y_3 = 0.3, scale_y_4 = 0.4,"
            " y_after_story = 20, y_after_task = 40, y_centre = 200 },"
            " Images = { " +
            images + " }, Texts = { " + texts +
            " },"
            " Bitmap{ name = 'dark_fon', x = 0, y = 0, image = 'pics/dark' },"
            " Button{ name = 'ok_button', x = 350, y = 500, w = 100, h = 40,"
            "         command = function() okPressed = okPressed + 1 end } } }";
        EXPECT_EQ(script->DoLuaString(dialog.c_str()), 0);
        return Find<TIntroScreen>("intro_screen");
    }
    // The close at ms of its clock.
    void CloseAt(TIntroScreen* intro, int32_t ms)
    {
        intro->GetCloseClock().Stop();
        intro->GetCloseClock().SetTime(ms);
        intro->CloseStep();
    }
    float DarkAlpha()
    {
        TImage* dark = Find<TImage>("dark_fon");
        return dark != nullptr ? dark->GetAlpha() : -1.0f;
    }

    gameapptest::RecordingLevel level;
};

TEST_F(IntroScreenTest, OneTaskHidesTheOtherRowsPutsItsStarsAfterItsTextAndCentresTheBlock)
{
    level.introLabel = "intro_text_resumed_last";
    TIntroScreen* intro = Open();
    ASSERT_NE(intro, nullptr);
    const auto& texts = intro->GetTexts();
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(intro->GetTaskCount(), 1);
    EXPECT_FLOAT_EQ(intro->GetFinishY(), 40.0f);
    EXPECT_FLOAT_EQ(intro->GetFinishScale(), 0.1f);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(texts[size_t(i)].hidden, i >= 4 && i <= 12) << "text " << i;
    EXPECT_EQ(texts[1].graphic->GetText(), TString("Earn 500"));
    // Each text a space after the one before it ("1 Done!", not "1Done!").
    EXPECT_EQ(texts[2].graphic->GetText(), TString(" coins"));
    EXPECT_EQ(texts[3].graphic->GetText(), TString(" by noon"));
    EXPECT_EQ(texts[0].graphic->GetText(), TString("The fair comes to town."));
    // The line under the rows is the one the level names (a resumed level's
    // last task here; no string table: the label shows as itself).
    EXPECT_EQ(texts[14].graphic->GetText(), TString("intro_text_resumed_last"));

    // Three stars after the first text, the first 5 pixels after its end,
    // each beside the one before, centred on the text's line.
    const auto& images = intro->GetImages();
    ASSERT_EQ(images.size(), 5u);
    ASSERT_EQ(texts[1].firstStar, 2);
    const float textLeft = texts[1].absolute.x - 100.0f;
    const float textEnd = textLeft + float(texts[1].graphic->GetTextBounds(1.0f).right);
    for (int n = 0; n < 3; ++n)
    {
        const auto& star = images[size_t(2 + n)];
        EXPECT_FLOAT_EQ(star.absolute.x - kStarW / 2.0f, textEnd + 5.0f + float(n * kStarW)) << n;
        EXPECT_FLOAT_EQ(star.absolute.y + kStarH / 2.0f, texts[1].absolute.y) << n;
    }
    EXPECT_EQ(texts[1].starsRight, 5 + 3 * kStarW);
    // The second text follows the first and its stars on the line.
    EXPECT_FLOAT_EQ(texts[2].absolute.x - 75.0f, textEnd + 5.0f + 3.0f * kStarW);

    // The story and the one row as one block about y_centre (200, root at 100).
    const float h0 = float(intro->GetTextExtent(0).y);
    const float h1 = float(intro->GetTextExtent(1).y);
    ASSERT_GT(h0, 0.0f);
    const float total = 20.0f + h0 + h1;
    EXPECT_FLOAT_EQ(texts[0].absolute.y - 100.0f, 200.0f + h0 / 2.0f - total / 2.0f);
    const float rowY = 200.0f + h0 / 2.0f - total / 2.0f + h0 / 2.0f + 20.0f + h1 / 2.0f;
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(texts[size_t(i)].absolute.y - 100.0f, rowY) << i;
    // "play" hangs from the second picture.
    EXPECT_FLOAT_EQ(texts[13].absolute.x, 450.0f);
    EXPECT_FLOAT_EQ(texts[13].absolute.y, 100.0f + 150.0f + 300.0f);
}

TEST_F(IntroScreenTest, RowsFollowOneAnotherAndTheValuesFollowTheTaskCount)
{
    struct Case
    {
        int tasks;
        int rows;  // rows shown after the mends
        float finishY, finishScale;
    } cases[] = {{2, 2, 50, 0.2f}, {4, 4, 70, 0.4f}, {6, 4, 70, 0.4f}, {0, 0, 40, 0.1f}};
    for (const Case& c : cases)
    {
        // A row without a third text (a condition not yet met) gets no space.
        level.tasks.assign(size_t(c.tasks), SIntroTask{"Task", "a", "", 0});
        assets.NewLog();
        TIntroScreen* intro = Open();
        ASSERT_NE(intro, nullptr) << c.tasks;
        EXPECT_EQ(intro->GetTaskCount(), c.rows) << c.tasks;
        EXPECT_FLOAT_EQ(intro->GetFinishY(), c.finishY) << c.tasks;
        EXPECT_FLOAT_EQ(intro->GetFinishScale(), c.finishScale) << c.tasks;
        const auto& texts = intro->GetTexts();
        for (int r = 0; r < 4; ++r)
            for (int k = 1; k <= 3; ++k)
            {
                EXPECT_EQ(texts[size_t(3 * r + k)].hidden, r >= c.rows) << c.tasks << " row " << r;
                if (k == 3 && r < c.rows)
                {
                    EXPECT_TRUE(texts[size_t(3 * r + k)].graphic->GetText().IsEmpty());
                }
                if (r > 0 && r < c.rows)
                {
                    EXPECT_FLOAT_EQ(texts[size_t(3 * r + k)].absolute.y - texts[size_t(3 * r - 3 + k)].absolute.y,
                                    40.0f)
                        << c.tasks << " row " << r;
                }
            }
        EXPECT_EQ(assets.NewLog().find("shows its first 4") != std::string::npos, c.tasks > 4) << c.tasks;
        wm->PopTopModal();
        Send(kEventIdle);
    }
}

TEST_F(IntroScreenTest, TheCloseFliesShrinksAndFadesAndResumesTheLevelOnlyAtItsEnd)
{
    TIntroScreen* intro = Open();
    ASSERT_NE(intro, nullptr);
    Eval("IntroButtonDepress(1)");
    EXPECT_FALSE(intro->IsClosing());
    EXPECT_TRUE(Find<TButton>("ok_button")->IsVisible());

    Eval("IntroButtonDepress(0)");
    EXPECT_TRUE(intro->IsClosing());
    EXPECT_FALSE(Find<TButton>("ok_button")->IsVisible());
    struct Step
    {
        int ms;
        float x, y, scale, alpha, dark;
    } steps[] = {
        {0, 400.0f, 100.0f, 1.0f, 1.0f, 1.0f},
        {500, 400.0f + 300.0f * 0.665f, 100.0f - 60.0f * 0.665f, 0.4275f + 0.5f * 0.5725f, 1.0f, 0.5f},
        {750, 700.0f, 40.0f, 0.57f, 1.0f, 0.25f},
        {800, 700.0f, 40.0f, 0.57f - 0.47f * 0.2f, 1.0f, 0.2f},
    };
    for (const Step& s : steps)
    {
        CloseAt(intro, s.ms);
        const auto& root = intro->GetImages()[0];
        EXPECT_NEAR(root.absolute.x, s.x, 1e-3) << s.ms;
        EXPECT_NEAR(root.absolute.y, s.y, 1e-3) << s.ms;
        EXPECT_NEAR(root.sprite->GetScale().x, s.scale, 1e-4) << s.ms;
        EXPECT_NEAR(root.sprite->GetAlpha(), s.alpha, 1e-4) << s.ms;
        EXPECT_NEAR(DarkAlpha(), s.dark, 1e-4) << s.ms;
        // The line and the texts hang from the root at the scale.
        const auto& line = intro->GetImages()[1];
        EXPECT_NEAR(line.absolute.x, s.x + 50.0f * s.scale, 1e-3) << s.ms;
        EXPECT_NEAR(line.absolute.y, s.y + 150.0f * s.scale, 1e-3) << s.ms;
        const auto& play = intro->GetTexts()[13];
        EXPECT_NEAR(play.absolute.y, line.absolute.y + 300.0f * s.scale, 1e-3) << s.ms;
        EXPECT_NEAR(play.scale, s.scale, 1e-4) << s.ms;
        EXPECT_NEAR(play.alpha, s.alpha, 1e-4) << s.ms;
        EXPECT_TRUE(level.log.empty()) << s.ms;
        EXPECT_EQ(TopName(), "intro") << s.ms;
    }
    CloseAt(intro, 1000);
    EXPECT_EQ(level.log, (std::vector<std::string>{"intro closed", "resume"}));
    EXPECT_EQ(level.calls.back(), std::make_pair(false, false));
    EXPECT_NE(TopName(), "intro");
    Send(kEventIdle);
    // Gone: its function is taken back.
    EXPECT_EQ(script->DoLuaString("IntroButtonDepress(0)"), 0);
    EXPECT_EQ(level.log.size(), 2u);
}

TEST_F(IntroScreenTest, TheLastStepsFadeToNothingAtTheFinish)
{
    TIntroScreen* intro = Open("time = 1000,");
    ASSERT_NE(intro, nullptr);
    intro->IntroButtonDepress(0);
    CloseAt(intro, 900);
    const auto& root = intro->GetImages()[0];
    EXPECT_NEAR(root.sprite->GetAlpha(), 0.5f, 1e-4);
    EXPECT_NEAR(root.sprite->GetScale().x, 0.57f - 0.47f * 0.6f, 1e-4);
    // The close ends with the card at the finish, scaled to its finish and
    // clear, before its modal goes.
    level.onRecord = [&](const std::string& what)
    {
        if (what != "intro closed") return;
        EXPECT_NEAR(root.absolute.x, 700.0f, 1e-4);
        EXPECT_NEAR(root.sprite->GetScale().x, 0.1f, 1e-4);
        EXPECT_NEAR(root.sprite->GetAlpha(), 0.0f, 1e-4);
        EXPECT_NEAR(DarkAlpha(), 0.0f, 1e-4);
    };
    CloseAt(intro, 1200);
    EXPECT_EQ(level.log, (std::vector<std::string>{"intro closed", "resume"}));
}

TEST_F(IntroScreenTest, ZeroTimeClosesAtTheFirstStepAndTheKeysPressOk)
{
    for (const char* info : {"time = 0,", "time = -5,", ""})
    {
        TIntroScreen* intro = Open(info);
        ASSERT_NE(intro, nullptr) << info;
        EXPECT_FALSE(intro->OnKeyDown(13, 0));
        EXPECT_FALSE(intro->OnKeyDown(27, 0));
        EXPECT_FALSE(intro->OnKeyDown('a', 0));
        Send(kEventIdle);
        EXPECT_EQ(Global("okPressed"), "2") << info;
        level.log.clear();
        intro->IntroButtonDepress(0);
        Tick(16);  // the first tick starts the screen
        Tick(16);
        EXPECT_EQ(level.log, (std::vector<std::string>{"intro closed", "resume"})) << info;
        EXPECT_NE(TopName(), "intro") << info;
        Send(kEventIdle);
    }
}

TEST_F(IntroScreenTest, ShortTextListsAndWrongParentsAndAnchorsAreMended)
{
    // Eight texts: the story and two rows and a bit; a first text that names
    // a later anchor, an image whose parent is itself.
    std::string texts = "{ 0, 50, 400, 60, '', { 0, 0, 0, 1 }, 20, 5, 7, 3 },";
    texts += Row(0) + Row(1);
    texts += "{ 0, 0, 10, 10 }";
    TIntroScreen* intro =
        Open("time = 100,", texts, "{ 'intro_test:pics/card', 400, 100 }, { 'intro_test:pics/line', 50, 150, 1 }");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->GetTexts().size(), 8u);
    EXPECT_TRUE(assets.LogHas("8 texts of its 15"));
    EXPECT_EQ(intro->GetTexts()[0].anchor, -1);
    EXPECT_EQ(intro->GetTexts()[0].parent, 0);
    EXPECT_EQ(intro->GetImages()[1].parent, 0);
    EXPECT_FLOAT_EQ(intro->GetImages()[1].absolute.x, 450.0f);
    // Three rows are asked for; the third has one text of its three.
    level.tasks.assign(3, SIntroTask{"Task", "a", "b", 1});
    wm->PopTopModal();
    Send(kEventIdle);
    intro = Open("time = 100,", texts);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetTaskCount(), 3);
    EXPECT_EQ(intro->GetTexts()[7].graphic->GetText(), TString("Task"));
    intro->IntroButtonDepress(0);
    CloseAt(intro, 100);
    EXPECT_EQ(level.log, (std::vector<std::string>{"intro closed", "resume"}));
}

TEST_F(IntroScreenTest, TheCardDrawsItsPicturesInListOrder)
{
    TIntroScreen* intro = Open();
    ASSERT_NE(intro, nullptr);
    scene.Frame([&] { intro->Draw(); });
    // The card, its line and three stars, in list order (the texts' glyphs
    // go through the vector drawer, which this display has not).
    const auto& draws = scene.device.draws;
    ASSERT_EQ(draws.size(), 5u) << assets.Log();
    const auto& images = intro->GetImages();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(draws[i].texture, images[i].sprite->GetTexture()->GetDxData()->GetSurface()) << i;

}

}  // namespace
