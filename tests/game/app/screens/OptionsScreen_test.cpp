// The options dialog: its controls from the profile, the music slider's 0.8
// travel, changes stored and applied to the sound volumes, the effects
// slider's release sound, the toggles, Enter and Escape, and its script
// functions taken back when it goes.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/MySoundManager.h"
#include "game/app/screens/OptionsScreen.h"
#include "game/app/screens/support/ScreenTest.h"
#include "graphics/support/ImageAssets.h"
#include "platform/null/AudioFake.h"
#include "sound/SoundManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Slider.h"

namespace
{

// Builds a PNG of w by h pixels that all share one ARGB colour; for example, 20 by 16 gives 320
// pixels, counted in size_t so the product cannot overflow an int.
std::string OptionsPng(int w, int h, uint32_t argb)
{
    return imagefx::PngFromArgb(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb), false);
}

// The dialog as the game's options script builds it, without its pictures'
// looks: toggles, two sliders with a thumb to drag, the OK button.
const char* const kOptionsDialog = R"(
PushModal('options')
okPressed = 0
MakeDialog{ name = 'options',
    OptionsScreen{ name = 'options_screen', x = 0, y = 0, w = 800, h = 600,
        Button{ name = 'full_screen', x = 10, y = 10, w = 30, h = 30, type = 1,
                command = function() fullScreenResult = ToggleFullScreen() end },
        Button{ name = 'mute_sound', x = 10, y = 50, w = 30, h = 30, type = 1,
                command = function() ToggleSoundMute() end },
        Button{ name = 'game_cursor', x = 10, y = 90, w = 30, h = 30, type = 1,
                command = function() ToggleGameCursor() end },
        CustomSlider{ name = 'sfx_slider', x = 100, y = 10, w = 200, h = 16,
                      sliderimage = 'thumb.png' },
        CustomSlider{ name = 'music_slider', x = 100, y = 50, w = 200, h = 16,
                      sliderimage = 'thumb.png' },
        Button{ name = 'ok_button', x = 100, y = 100, w = 60, h = 30,
                command = function() okPressed = okPressed + 1 end },
    },
}
)";

// Each test gets the script and window fixture from ScreenTest, a fake audio backend with a real
// sound manager on it, and the slider sample registered so that its plays can be counted.
class OptionsScreenTest : public screenstest::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        assets.Put("thumb.png", OptionsPng(20, 16, 0xFFC0C0C0u));
        // The fake is installed before the sound manager is made so that Init runs against it;
        // TearDown undoes the steps in reverse.
        fake_ = TFakeAudio::Install();
        sound_ = std::make_unique<TSoundManager>();
        ASSERT_TRUE(sound_->Init());
        sounds = TMySoundManager::GetInstance();
        ASSERT_NE(sounds, nullptr);
        // The effect is registered as the slider sound's name with a group suffix, so
        // SliderSoundPlays must match by prefix rather than by the whole name.
        sounds->AddSound(TString(TOptionsScreen::kSliderSound) + "?group=1000", nullptr);
    }
    // The screens go first, then the sound manager, and the fake audio last, the reverse of SetUp.
    void TearDown() override
    {
        ScreenTest::TearDown();
        sound_.reset();
        TFakeAudio::Uninstall();
    }

    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a failed
    // script leaves Find to return null, which the callers assert on.
    TOptionsScreen* OpenOptions()
    {
        EXPECT_EQ(script->DoLuaString(kOptionsDialog), 0);
        return Find<TOptionsScreen>("options_screen");
    }
    // Clicks the button and lets its command run.
    void Press(const char* name)
    {
        TButton* b = Find<TButton>(name);
        ASSERT_NE(b, nullptr) << name;
        b->Click();
        Tick(1);
    }
    // Returns the play count of the first effect whose name starts with the slider sound, or -1
    // when none is registered, so a missing registration fails the comparisons instead of passing
    // as zero.
    int SliderSoundPlays()
    {
        for (const auto& e : sounds->GetEffects())
            if (std::string(e.name.CStr()).rfind(TOptionsScreen::kSliderSound, 0) == 0)
                return e.playCount;
        return -1;
    }
    // A press on the slider's thumb and its release, with the screen's
    // ticks between them.
    void DragAndRelease(TSlider* slider)
    {
        // The press lands on the thumb's centre, found by halving its rect's edges in integer
        // arithmetic.
        TImage* thumb = slider->GetThumb();
        ASSERT_NE(thumb, nullptr);
        const TRect r = thumb->GetRect();
        const TPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(slider->OnMouseDown(at));
        // Asserting the drag began shows that the press hit the thumb, so a later count of zero
        // comes from the slider itself and not from a missed press.
        ASSERT_TRUE(slider->IsDragging());
        Tick();
        slider->OnMouseUp(at);
        Tick();
        Tick();
    }

    TMySoundManager* sounds = nullptr;
    std::shared_ptr<TFakeAudio> fake_;
    std::unique_ptr<TSoundManager> sound_;
};

// Sound shows as level / 1000 and music as level / 800. For example, 800 shows 0.8 on sfx and 640
// shows 640 / 800 = 0.8 on music; 1500 and 1000 clamp to 1.0 and are written back as 1000 and 800.
TEST_F(OptionsScreenTest, ControlsStartFromTheProfileAndStoreTheirValuesBack)
{
    struct Case
    {
        int soundLevel, musicLevel;
        float sfxShown, musicShown;
        int soundStored, musicStored;
    } cases[] = {
        {800, 640, 0.8f, 0.8f, 800, 640},
        {1000, 800, 1.0f, 1.0f, 1000, 800},
        {0, 0, 0.0f, 0.0f, 0, 0},
        // Beyond the sliders' reach: shown at the end, stored as the end.
        {1500, 1000, 1.0f, 1.0f, 1000, 800},
    };
    for (const Case& c : cases)
    {
        player->SetSoundLevel(float(c.soundLevel));
        player->SetMusicLevel(float(c.musicLevel));
        // The toggles follow from the levels, so each case opens the dialog with a different mix
        // of on and off boxes.
        player->SetFullScreen(c.soundLevel == 800);
        player->SetSoundOff(c.musicLevel == 640);
        player->SetGameCursor(c.soundLevel != 0);
        TOptionsScreen* options = OpenOptions();
        ASSERT_NE(options, nullptr);
        const std::string at = std::to_string(c.soundLevel) + "/" + std::to_string(c.musicLevel);
        EXPECT_NEAR(Find<TSlider>("sfx_slider")->GetValue(), c.sfxShown, 1e-6) << at;
        EXPECT_NEAR(Find<TSlider>("music_slider")->GetValue(), c.musicShown, 1e-6) << at;
        // Truncation may take one thousandth.
        EXPECT_NEAR(player->GetSoundLevel(), c.soundStored, 1) << at;
        EXPECT_NEAR(player->GetMusicLevel(), c.musicStored, 1) << at;
        EXPECT_EQ(Find<TButton>("full_screen")->IsOn(), c.soundLevel == 800) << at;
        EXPECT_EQ(Find<TButton>("mute_sound")->IsOn(), c.musicLevel == 640) << at;
        EXPECT_EQ(Find<TButton>("game_cursor")->IsOn(), c.soundLevel != 0) << at;
        EXPECT_EQ(player->TopScreen(), options);
        EXPECT_EQ(wm->GetFocusWindow(), options);
        // Popping the modal and ticking removes the screen, so the next case opens a fresh one,
        // which the null TopScreen check confirms.
        wm->PopTopModal();
        Tick();
        EXPECT_EQ(player->TopScreen(), nullptr);
    }
}

TEST_F(OptionsScreenTest, MusicSliderTravelsToEightTenthsOfTheVolume)
{
    player->SetMusicLevel(640);
    player->SetSoundLevel(500);
    ASSERT_NE(OpenOptions(), nullptr);
    struct Case
    {
        const char* slider;
        float value;
        int soundLevel, musicLevel;
        float effectsVolume, musicVolume;
    } cases[] = {
        {"music_slider", 1.0f, 500, 800, 0.5f, 0.8f},
        {"music_slider", 0.5f, 500, 400, 0.5f, 0.4f},
        {"sfx_slider", 0.25f, 250, 400, 0.25f, 0.4f},
        {"sfx_slider", 1.0f, 1000, 400, 1.0f, 0.4f},
    };
    for (const Case& c : cases)
    {
        Find<TSlider>(c.slider)->SetValue(c.value, false);
        const std::string at = std::string(c.slider) + " " + std::to_string(c.value);
        EXPECT_EQ(player->GetSoundLevel(), c.soundLevel) << at;
        EXPECT_EQ(player->GetMusicLevel(), c.musicLevel) << at;
        EXPECT_FLOAT_EQ(sound_->GetGroupVolume(TMySoundManager::kEffectGroup), c.effectsVolume)
            << at;
        EXPECT_FLOAT_EQ(sound_->GetGroupVolume(TMySoundManager::kMusicGroup), c.musicVolume) << at;
    }
}

// After opening, the count is zero. A full drag of the music slider leaves it there, a drag of the
// effects slider raises it to one, and a later tick adds no second play.
TEST_F(OptionsScreenTest, ReleasingTheEffectsSliderPlaysOneSample)
{
    ASSERT_NE(OpenOptions(), nullptr);
    Tick();
    EXPECT_EQ(SliderSoundPlays(), 0);
    DragAndRelease(Find<TSlider>("music_slider"));
    EXPECT_EQ(SliderSoundPlays(), 0) << "the music slider plays nothing";
    DragAndRelease(Find<TSlider>("sfx_slider"));
    EXPECT_EQ(SliderSoundPlays(), 1);
    Tick();
    EXPECT_EQ(SliderSoundPlays(), 1);
}

TEST_F(OptionsScreenTest, TogglesStoreAndApplyTheirSettings)
{
    player->SetSoundOff(false);
    player->SetGameCursor(true);
    player->SetFullScreen(false);
    ASSERT_NE(OpenOptions(), nullptr);
    // Read before muting, so unmuting can be checked against the music volume as it was rather
    // than against a fixed number.
    const float music = sound_->GetGroupVolume(TMySoundManager::kMusicGroup);

    Press("mute_sound");
    EXPECT_TRUE(player->GetSoundOff());
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(TMySoundManager::kMusicGroup), 0.0f);
    Press("mute_sound");
    EXPECT_FALSE(player->GetSoundOff());
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(TMySoundManager::kMusicGroup), music);

    Press("game_cursor");
    EXPECT_FALSE(player->GetGameCursor());
    Press("game_cursor");
    EXPECT_TRUE(player->GetGameCursor());

    // No display can switch here: refused, the profile keeps its mode and
    // the box, which the click turned over, turns back at the next tick.
    Press("full_screen");
    // The script's global comes back as text, so a refused switch reads "false".
    EXPECT_EQ(Global("fullScreenResult"), "false");
    EXPECT_FALSE(player->GetFullScreen());
    Tick(16);
    EXPECT_FALSE(Find<TButton>("full_screen")->IsOn());
}

// Enter (13) presses OK once and Escape (27) a second time, while space and 'a' leave the count at
// 2; OnKeyDown returns false for all four keys. Tick(1) lets the queued command run before the
// count is read.
TEST_F(OptionsScreenTest, EnterAndEscapePressOk)
{
    TOptionsScreen* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    struct Case
    {
        int8_t key;
        int presses;
    } cases[] = {{13, 1}, {27, 2}, {32, 2}, {'a', 2}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(options->OnKeyDown(c.key, 0)) << int(c.key);
        Tick(1);
        EXPECT_EQ(Global("okPressed"), std::to_string(c.presses)) << int(c.key);
    }
}

TEST_F(OptionsScreenTest, ScriptFunctionsAreTakenBackWhenTheScreenGoes)
{
    ASSERT_NE(OpenOptions(), nullptr);
    // Sound is set off=false after opening, so a ToggleSoundMute that still acted would show up as
    // true.
    player->SetSoundOff(false);
    wm->PopTopModal();
    Tick();
    ASSERT_EQ(Find<TOptionsScreen>("options_screen"), nullptr);
    // The calls run without a script error yet return nothing and change no setting.
    EXPECT_EQ(script->DoLuaString("r = ToggleFullScreen() ToggleSoundMute() ToggleGameCursor()"),
              0);
    EXPECT_EQ(Global("r"), "nil");
    EXPECT_FALSE(player->GetSoundOff());
}

}  // namespace
