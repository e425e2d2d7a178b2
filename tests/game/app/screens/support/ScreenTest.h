// The set-up of the screens' tests: the game controls' window system with a
// script that waits in a main loop as the game's does (button commands run
// on the next event), the recording display, a private asset folder, and a
// profile in a private user folder. The game's singletons go with the
// windows. SoundScreenTest adds the game's sounds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AssetManager.h"
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/app/Singleton.h"
#include "game/app/controls/support/GameControlsTest.h"
#include "game/app/support/ProfileFolder.h"
#include "graphics/support/ImageAssets.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/RecordingScene.h"
#include "platform/null/AudioFake.h"
#include "sound/OggDataSource.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "sound/support/OggFixtures.h"

namespace screenstest
{

class ScreenTest : public controlstest::GameControlsTest
{
protected:
    void SetUp() override
    {
        GameControlsTest::SetUp();
        ASSERT_TRUE(scene.Ready());
        ASSERT_EQ(script->DoLuaString("return function() while true do WaitForMessage() end end"),
                  0);
        SetGlobalAssetManager(&manager);
        assets.Put("resources.lua", "main_menu = {}\ncore_audio = {}\n");
        player = TPlayer::GetInstance();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override
    {
        wm.reset();
        DestroySingletons();
        GameControlsTest::TearDown();
        SetGlobalAssetManager(nullptr);
        display.reset();
    }
    // Draws on the headless SDL display from here on, for tests that hit
    // pictures by their pixels (the recording display draws none).
    void UsePixelDisplay()
    {
        TDrawContext::Destroy();
        display = std::make_unique<ImageDisplay>(800, 600);
        ASSERT_TRUE(display->Ready());
    }
    // Time passes and the timers run (a pending command with them).
    void Tick(uint32_t ms = 16)
    {
        uitest::AdvanceTime(ms);
        Send(kEventIdle);
    }
    // The top modal's name; "" without one.
    std::string TopName()
    {
        TWindow* top = wm->GetTopModal();
        return top != nullptr ? top->GetName().CStr() : "";
    }

    gameapptest::ProfileFolder folder;
    RecordingScene scene;
    TAssetManager manager;
    ImageAssets assets;
    TPlayer* player = nullptr;
    std::unique_ptr<ImageDisplay> display;
};

// The same with the game's sound manager over the fake audio device, which
// plays Ogg files.
class SoundScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fake_ = TFakeAudio::Install();
        sound_ = std::make_unique<TSoundManager>();
        ASSERT_TRUE(sound_->Init());
        RegisterOggDataSourceBuilder();
        sounds = TMySoundManager::GetInstance();
        ASSERT_NE(sounds, nullptr);
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        sound_.reset();
        TFakeAudio::Uninstall();
    }
    // A tone of that length as the asset name.ogg, as a sound of the effects'
    // group.
    std::shared_ptr<TSound> Sound(const std::string& name, double seconds = 0.2)
    {
        const std::vector<uint8_t> bytes = MakeOggTone(1, 22050, seconds);
        assets.Put(name + ".ogg", std::string(bytes.begin(), bytes.end()));
        auto sound = TSound::Get((name + ".ogg?group=1000").c_str(), true, 0);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
    // How often the effect was asked for; -1 when it is no effect.
    int Plays(const std::string& name)
    {
        for (const auto& e : sounds->GetEffects())
            if (e.name == TString(name.c_str()) || e.name == TString((name + "?group=1000").c_str()))
                return e.playCount;
        return -1;
    }

    TMySoundManager* sounds = nullptr;
    std::shared_ptr<TFakeAudio> fake_;
    std::unique_ptr<TSoundManager> sound_;
};

}  // namespace screenstest
