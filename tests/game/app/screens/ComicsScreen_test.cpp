// The comics: the scene queue for the comics number, the fades, subtitles and
// sounds on the scene clock, the input that skips scenes or leaves, scene
// files that are missing or wrong, the end that presses "skip_hide" once,
// and the profile's held clock.
#include "game/app/screens/ComicsScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Event.h"
#include "game/app/MySoundManager.h"
#include "game/app/Res.h"
#include "game/app/screens/support/ScreenTest.h"
#include "game/app/support/SoundPlaying.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageFixtures.h"
#include "platform/null/AudioFake.h"
#include "sound/OggDataSource.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "sound/support/OggFixtures.h"

namespace
{

// Every test starts from comics 1 with the map script as the place to return to. Scene writes
// scene files and Open builds the dialog that reads them, so Scene calls come before Open.
class ComicsScreenTest : public screenstest::SoundScreenTest
{
protected:
    void SetUp() override
    {
        SoundScreenTest::SetUp();
        // The comics number picks an entry of the scene table by position. With number 1, the
        // default "{ { 1, 2 } }" queues scenes 1 and 2; with number 3, "{ {}, {}, { 5 } }" plays
        // scene 5.
        player->SetComicsNumber(1);
        // Opening the screen copies this path into the global gSwapTo, as
        // TheScreenSetsUpFromTheProfile checks.
        player->SetReturnScript("scripts/core/screen/map.lua");
    }
    // A scene file.
    void Scene(int number, const std::string& text)
    {
        // The number names the file: Scene(4, ...) writes scripts/comics/comics_4.lua, which is
        // read when 4 comes up in the queue.
        assets.Put("scripts/comics/comics_" + std::to_string(number) + ".lua", text);
    }
    // The comics screen with this "scene" table in a modal of its own;
    // "skip_hide" counts its presses in "left".
    TComicsScreen* Open(const std::string& scenes = "{ { 1, 2 } }")
    {
        // Takes and drops the log so far, so a later NewLog returns only what opening the screen
        // wrote.
        assets.NewLog();
        // The script sets left to 0 before building, so each Open restarts the count of skip_hide
        // presses.
        const std::string dialog =
            "left = 0 PushModal('comics') MakeDialog{ name = 'comics', ComicsScreen{ name = "
            "'comics_screen', x = 0, y = 0, w = 800, h = 600, scene = " +
            scenes +
            ", subtitle = { color = { 1, 1, 1, 1 }, size = 18.7, height = 80 },"
            " Button{ name = 'skip', x = 30, y = 10, w = 80, h = 30 },"
            " Button{ name = 'skip_hide', x = 0, y = 0, w = 1, h = 1, "
            "         command = function() left = left + 1 end } } }";
        // The Lua has to run even when scenes is "nil", which leaves the scene key empty.
        EXPECT_EQ(script->DoLuaString(dialog.c_str()), 0);
        return Find<TComicsScreen>("comics_screen");
    }
};

TEST_F(ComicsScreenTest, TheOverlayFadesEachSceneInAndOut)
{
    // Lengths 3000, 300 and 900 give one scene longer than both fades, one shorter than the fade
    // in alone, and one where the fades meet.
    Scene(1, "comics = { comics_time = 3000 }");
    Scene(2, "comics = { comics_time = 300 }");
    Scene(3, "comics = { comics_time = 900 }");
    TComicsScreen* comics = Open("{ { 1, 2, 3 } }");
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->GetScene().GetLength(), 3000);
    // The first scene is loaded at once and taken off the queue, so only 2 and 3 wait.
    EXPECT_EQ(comics->GetQueue(), (std::deque<int32_t>{2, 3}));
    // sceneTime is the scene clock after the tick; length shows which of the three scenes is
    // current.
    struct Expect
    {
        uint32_t ms;  // time passed since the last line
        int32_t sceneTime;
        int32_t length;
        bool shown;
        float alpha;
    } steps[] = {
        {0, 0, 3000, true, 1.0f},  // black at the start
        {10, 10, 3000, true, 1.0f},  // the first tick only starts the screen
        {240, 250, 3000, true, 0.5f},
        {250, 500, 3000, false, 0.0f},  // clear
        {1000, 1500, 3000, false, 0.0f},
        {1000, 2500, 3000, true, 0.0f},  // darkening from here
        {250, 2750, 3000, true, 0.5f},
        {250, 0, 300, true, 1.0f},       // the next scene, black again
        {250, 250, 300, true, 0.5f},     // too short: the fade in wins
        {50, 0, 900, true, 1.0f},
        {500, 500, 900, false, 0.0f},    // faded in, and at once into
        {10, 510, 900, true, 0.0f},      // the fade out of the last 500 ms
        {250, 760, 900, true, 0.5f},
    };
    int n = 0;
    for (const Expect& e : steps)
    {
        // Ticks add up: 10 + 240 puts the first scene at 250, halfway through its 500 ms fade in,
        // so alpha is 0.5.
        Tick(e.ms);
        EXPECT_EQ(comics->GetSceneClock().GetTime(), e.sceneTime) << "line " << n;
        EXPECT_EQ(comics->GetScene().GetLength(), e.length) << "line " << n;
        EXPECT_EQ(comics->IsOverlayShown(), e.shown) << "line " << n;
        EXPECT_NEAR(comics->GetOverlayAlpha(), e.alpha, 1e-5) << "line " << n;
        ++n;
    }
    // The last scene is still running at 760 of 900, so skip_hide has not been pressed.
    EXPECT_EQ(Global("left"), "0");
    // 760 + 140 = 900 ends the last scene; the two extra ticks show that the end presses skip_hide
    // once, not on every later tick.
    Tick(140);  // the last scene ends: the comics ends, once
    Tick(10);
    Tick(10);
    EXPECT_TRUE(comics->HasEnded());
    EXPECT_EQ(Global("left"), "1");
}

TEST_F(ComicsScreenTest, OverlappingSubtitlesKeepTheBandUpWithoutText)
{
    // Number 2 picks the second entry, so scene 4 plays and scene 9 is never read.
    player->SetComicsNumber(2);
    Scene(4, R"(comics = { comics_time = 5000,
        subtitle = { { "subtitle_a", 0, 3000 }, { "subtitle_b", 1000, 2000 } } })");
    TComicsScreen* comics = Open("{ { 9 }, { 4 } }");
    ASSERT_NE(comics, nullptr);
    ASSERT_EQ(comics->GetScene().GetSubtitles().size(), 2u);
    // The subtitle height of 80 from Open puts the band from 600 − 80 = 520 down to the bottom of
    // the 800 × 600 screen.
    EXPECT_EQ(comics->GetSubtitleBox(), TRect(50, 520, 750, 600));
    struct Expect
    {
        uint32_t ms;
        int current;
        const char* text;
    } steps[] = {
        {10, -1, ""},  // the first tick only starts the screen
        {10, 0, "subtitle_a"},
        {990, 1, "subtitle_b"},
        {500, 1, "subtitle_b"},
        {500, 1, ""},  // B ends: the text goes
        {10, 0, ""},   // A is still current, without text
        {980, 0, ""},  // A ends
        {10, -1, ""},
    };
    int n = 0;
    for (const Expect& e : steps)
    {
        Tick(e.ms);
        // Ticks reach 20, 1010, 1510, 2010, 2020, 3000 and 3010. While both subtitles overlap, the
        // later one (index 1) is current. After it ends, the earlier one is current again but
        // shows no text. Each subtitle stays current for the tick that reaches its end.
        EXPECT_EQ(comics->GetScene().GetCurrentSubtitle(), e.current) << "line " << n;
        EXPECT_EQ(std::string(comics->GetScene().GetShownText().CStr()), e.text) << "line " << n;
        ++n;
    }
}

// The stripe and subtitle go under the overlay and over the objects, and
// only while a subtitle is current.
TEST_F(ComicsScreenTest, TheStripeIsDrawnWhileASubtitleIsCurrent)
{
    // A picture of w × h pixels in one colour, which is enough to place quads.
    const auto png = [](int w, int h, uint32_t argb)
    { return imagefx::PngFromArgb(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb)); };
    RegisterTextureAssetLoader();
    assets.Put("images/comics/black_stripe.png", png(800, 100, 0xFF000000u));
    assets.Put("images/comics/black_background.png", png(800, 600, 0xFF000000u));
    assets.Put("images/comics/panel.png", png(40, 20, 0xFF336699u));
    // The object's "comics_1:" prefix picks the comics_1 group named here.
    assets.Put("resources.lua",
               "main_menu = {}\ncore_audio = {}\ncomics = { 'images/comics/black_stripe', "
               "'images/comics/black_background' }\ncomics_1 = { 'images/comics/panel' }\n");
    // Loaded now so the stripe, background and panel have textures by the first Draw.
    TRes::GetInstance()->LoadGroupNow("comics");
    TRes::GetInstance()->LoadGroupNow("comics_1");
    Scene(1, R"(comics = { comics_time = 3000, subtitle = { { "x", 1000, 2000 } },
        object = { name = "comics_1:images/comics/panel", start_place = { 100, 100 },
                   start_scale = { 1, 1 } } })");
    TComicsScreen* comics = Open("{ { 1 } }");
    ASSERT_NE(comics, nullptr);
    // The top-left corners of the quads one frame draws.
    const auto corners = [&]
    {
        std::vector<std::pair<float, float>> out;
        scene.Frame([&] { comics->Draw(); });
        // Only the first vertex of each quad is kept; its top-left corner tells which picture was
        // drawn.
        for (const auto& d : scene.device.draws) out.emplace_back(d.vertices[0].x, d.vertices[0].y);
        return out;
    };
    using P = std::vector<std::pair<float, float>>;
    Tick(10);
    Tick(10);
    // At 20 the fade in is not done: the panel at its start_place, then the full-screen overlay
    // over it at 0, 0.
    EXPECT_EQ(corners(), (P{{100.0f, 100.0f}, {0.0f, 0.0f}})) << "the picture under the overlay";
    // 20 + 490 = 510 is past the 500 ms fade in, so only the panel is drawn.
    Tick(490);
    EXPECT_EQ(corners(), (P{{100.0f, 100.0f}})) << "faded in";
    Tick(500);
    const P withBand = corners();
    ASSERT_GE(withBand.size(), 2u);
    EXPECT_EQ(withBand[0], std::make_pair(100.0f, 100.0f));
    // At 1010 the subtitle starting at 1000 is current. The 100 px stripe sits at 600 − 100 = 500
    // and is drawn after the panel.
    EXPECT_EQ(withBand[1], std::make_pair(0.0f, 500.0f)) << "the stripe at the bottom";
    // 2010 passes the subtitle's end at 2000, yet this step still draws the band; the next one
    // does not.
    Tick(1000);
    EXPECT_GE(corners().size(), 2u) << "the step that ends the subtitle still shows the band";
    Tick(10);
    EXPECT_EQ(corners(), (P{{100.0f, 100.0f}}));
}

TEST_F(ComicsScreenTest, SoundsPlayFromTheComicsOwnGroup)
{
    // Number 3 puts every sound in the comics_3_audio group, whatever group the scene names.
    player->SetComicsNumber(3);
    const auto knock = Sound("audio/sound/knock");
    const auto hum = Sound("audio/sound/hum");
    // Registered under the full names the screen plays, including the "?group=1000" part.
    sounds->AddSound("comics_3_audio:audio/sound/knock?group=1000", knock);
    sounds->AddSound("comics_3_audio:audio/sound/hum?group=1000", hum);
    Scene(5, R"(comics = { comics_time = 6000, sound = {
        { "comics_1_audio:audio/sound/knock", 1000, -1 },
        { "audio/sound/hum", 1000, 4000 },
        { "other:and:audio/sound/hum" } } })");
    TComicsScreen* comics = Open("{ {}, {}, { 5 } }");
    ASSERT_NE(comics, nullptr);
    const auto& list = comics->GetScene().GetSounds();
    ASSERT_EQ(list.size(), 3u);
    // A stop of -1 makes a one-shot; a stop time, as hum's 4000, makes the sound loop until then.
    EXPECT_EQ(list[0].name, TString("comics_3_audio:audio/sound/knock"));
    EXPECT_FALSE(list[0].looping);
    EXPECT_EQ(list[1].name, TString("comics_3_audio:audio/sound/hum"));
    EXPECT_TRUE(list[1].looping);
    // Only the part before the first colon is replaced, so "other:and:..." keeps "and:".
    EXPECT_EQ(list[2].name, TString("comics_3_audio:and:audio/sound/hum")) << "cut at the first";
    // With no times, the sound starts at 0 and has no stop.
    EXPECT_EQ(list[2].start, 0);
    EXPECT_EQ(list[2].stop, -1);

    const char* knockName = "comics_3_audio:audio/sound/knock?group=1000";
    const char* humName = "comics_3_audio:audio/sound/hum?group=1000";
    // 10 + 980 reaches 990, short of the 1000 start; the next 10 ms starts both sounds.
    Tick(10);
    Tick(980);
    EXPECT_EQ(Plays(knockName), 0);
    EXPECT_FALSE(gameapptest::IsPlaying(hum));
    Tick(10);
    EXPECT_EQ(Plays(knockName), 1);
    EXPECT_EQ(Plays(humName), 1);
    EXPECT_TRUE(gameapptest::IsPlaying(knock));
    EXPECT_TRUE(gameapptest::IsPlaying(hum));
    ASSERT_EQ(hum->GetData()->instances.size(), 1u);
    EXPECT_TRUE((*hum->GetData()->instances.begin())->GetStream()->IsLooping());
    Tick(1000);
    EXPECT_EQ(Plays(knockName), 1) << "played once";
    // 1000 + 1000 + 2000 = 4000, which is hum's stop time.
    Tick(2000);
    EXPECT_FALSE(gameapptest::IsPlaying(hum)) << "stopped at 4000";
    EXPECT_EQ(Plays(humName), 0);
    Tick(1000);
    EXPECT_EQ(Plays(humName), 0) << "stopped once";
}

TEST_F(ComicsScreenTest, InputSkipsScenesOrLeaves)
{
    // Scenes without comics_time take kDefaultLength.
    Scene(1, "comics = {}");
    Scene(2, "comics = {}");
    TComicsScreen* comics = Open();
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->GetScene().GetLength(), TComicsScene::kDefaultLength);
    // Neither a plain key nor a click reports itself handled, but the click still moves on to the
    // second scene.
    EXPECT_FALSE(comics->OnKeyDown('a', 0));
    EXPECT_FALSE(comics->OnMouseDown(TPoint(10, 10)));
    EXPECT_TRUE(comics->GetQueue().empty()) << "a click: the second scene";
    // The new scene starts its own fade in, so the overlay is up again.
    Tick(500);
    EXPECT_TRUE(comics->IsOverlayShown()) << "its own fade in";
    EXPECT_EQ(Global("left"), "0");
    // Enter on the last scene ends the comics and returns true; skip_hide is pressed on the next
    // tick.
    EXPECT_TRUE(comics->OnKeyDown(kKeyEnter, 0));  // Enter on the last scene ends it
    Tick(1);
    EXPECT_EQ(Global("left"), "1");
    // Escape leaves even after the end and presses skip_hide again.
    EXPECT_TRUE(comics->OnKeyDown(kKeyEscape, 0));
    Tick(1);
    EXPECT_EQ(Global("left"), "2");
    // NextScene with an empty queue after the end adds no press.
    EXPECT_EQ(script->DoLuaString("NextScene()"), 0);
    Tick(1);
    EXPECT_EQ(Global("left"), "2") << "the end is pressed once";
}

TEST_F(ComicsScreenTest, TheScriptsNextSceneStepsTheQueue)
{
    Scene(1, "comics = { comics_time = 1000 }");
    Scene(2, "comics = { comics_time = 2000 }");
    TComicsScreen* comics = Open();
    ASSERT_NE(comics, nullptr);
    // NextScene from Lua loads scene 2 at once, without a tick.
    EXPECT_EQ(script->DoLuaString("NextScene()"), 0);
    EXPECT_EQ(comics->GetScene().GetLength(), 2000);
    // Gone, the screen's function is taken back: a call reaches nothing.
    wm->PopTopModal();
    Tick(1);
    // Still 0: the call runs without a Lua error after the screen is gone.
    EXPECT_EQ(script->DoLuaString("NextScene()"), 0);
}

TEST_F(ComicsScreenTest, WithNothingToPlayTheEndWaitsForTheFirstTick)
{
    // logged is part of a log line to find, or null where the log is not checked.
    struct Case
    {
        const char* what;
        const char* scenes;
        const char* logged;
    } cases[] = {
        {"no entry for the comics", "{ { 1 } }", "no scene list for comics 2"},
        {"an empty entry", "{ {}, {} }", nullptr},
        {"no scene table at all", "nil", "no scene list"},
    };
    // With number 2, only the second case has an entry, and it is empty.
    player->SetComicsNumber(2);
    for (const Case& c : cases)
    {
        TComicsScreen* comics = Open(c.scenes);
        ASSERT_NE(comics, nullptr) << c.what;
        const std::string log = assets.NewLog();
        if (c.logged != nullptr)
        {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        }
        EXPECT_TRUE(comics->HasEnded()) << c.what;
        // The idle event does not deliver the end; the press waits for a tick.
        Send(kEventIdle);
        EXPECT_EQ(Global("left"), "0") << c.what << ": not from inside its own set-up";
        Tick(10);
        Tick(1);
        EXPECT_EQ(Global("left"), "1") << c.what;
        // Closed and ticked so the next case opens a fresh modal.
        wm->PopTopModal();
        Tick(1);
    }
}

TEST_F(ComicsScreenTest, WrongSceneFilesAndEntriesAreSkipped)
{
    // 1 does not parse, 2 runs without a comics table, and 3 has no file. Each is logged and
    // skipped in queue order, so 4 plays at once with an empty queue.
    Scene(1, "comics = {");
    Scene(2, "nothing = {}");
    // 3 is missing.
    Scene(4, R"(comics = { comics_time = 1234, object = 7,
        subtitle = { "loose", { "kept", 0, 10 } },
        sound = { 5, { "kept" } } })");
    // In scene 4 only the wrong entries go: object 7, the string subtitle and the number-5 sound.
    // The entries beside them are kept.
    TComicsScreen* comics = Open("{ { 1, 2, 3, 4 } }");
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->GetScene().GetLength(), 1234);
    EXPECT_TRUE(comics->GetQueue().empty());
    EXPECT_TRUE(comics->GetScene().GetObjects().empty());
    EXPECT_EQ(comics->GetScene().GetSubtitles().size(), 1u);
    EXPECT_EQ(comics->GetScene().GetSounds().size(), 1u);
    const std::string log = assets.NewLog();
    // The log counts entries from 1, as Lua does.
    for (const char* line :
         {"comics_1.lua\" did not run", "comics_2.lua\" has no \"comics\" table",
          "comics_3.lua\" did not run", "\"object\" is no table", "subtitle 1 is no table",
          "sound 1 is no table"})
        EXPECT_NE(log.find(line), std::string::npos) << line << ": " << log;
}

TEST_F(ComicsScreenTest, TheScreenSetsUpFromTheProfile)
{
    Scene(1, "comics = {}");
    // Opening comics 1 with none seen raises the count to 1.
    player->SetComicsNumber(1);
    EXPECT_EQ(player->GetComicsSeen(), 0);
    TComicsScreen* comics = Open();
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(player->GetComicsSeen(), 1);
    EXPECT_EQ(Global("gSwapTo"), "scripts/core/screen/map.lua");
    EXPECT_EQ(player->TopScreen(), comics);
    // While the screen is open, the profile holds the scene clock.
    EXPECT_EQ(player->GetHeldClock(), &comics->GetSceneClock());
    EXPECT_TRUE(player->HoldsClock());
    // The skip button's left edge mirrored.
    TWindow* skip = comics->FindChild("skip", -1);
    ASSERT_NE(skip, nullptr);
    // x = 30 comes out as left −30.
    EXPECT_EQ(skip->GetRect().left, -30);
    EXPECT_EQ(skip->GetRect().top, 10);
    wm->PopTopModal();
    Tick(1);
    // Closing plus a tick gives the clock back.
    EXPECT_EQ(player->GetHeldClock(), nullptr);
    EXPECT_FALSE(player->HoldsClock());

    // Comics 2 while only comics 1 is seen: not counted.
    player->SetComicsNumber(3);
    // Number 3 while only 1 is seen leaves the count at 1.
    ASSERT_NE(Open("{ {}, {}, { 1 } }"), nullptr);
    EXPECT_EQ(player->GetComicsSeen(), 1);
    // A newer comics holds its own clock: this one's end leaves it.
    TClock newer;
    // The profile now holds another clock; closing this screen must not clear it.
    player->SetHeldClock(&newer);
    wm->PopTopModal();
    Tick(1);
    EXPECT_EQ(player->GetHeldClock(), &newer);
    EXPECT_TRUE(player->HoldsClock());
    // Cleared before newer goes out of scope, so the profile keeps no pointer to it.
    player->SetHeldClock(nullptr);
}

TEST(ComicsSoundNames, TheGroupPartIsTheComics)
{
    struct Case
    {
        const char* name;
        int comics;
        const char* played;
    } cases[] = {
        {"comics_1_audio:audio/sound/door", 3, "comics_3_audio:audio/sound/door"},
        {"any:audio/sound/door", 3, "comics_3_audio:audio/sound/door"},
        {"audio/sound/door", 3, "comics_3_audio:audio/sound/door"},
        {":door", 1, "comics_1_audio:door"},
        {"", 2, "comics_2_audio:"},
    };
    // The part before the first colon becomes comics_N_audio, or the prefix is added when there is
    // no colon. ":door" keeps "door", and an empty name gives just the prefix.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TComicsScene::SoundName(c.name, c.comics).CStr()), c.played)
            << c.name;
}

}  // namespace
