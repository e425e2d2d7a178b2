// The in-game menu: each code's effect on the level and the sounds and its
// order against the menu's close, the held level, "restart_chit" out of
// sight, Enter and Escape, and the function taken back with the menu.
#include "game/app/screens/InGameScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Event.h"
#include "game/app/screens/support/ScreenTest.h"
#include "game/app/support/RecordingLevel.h"
#include "game/app/support/SoundPlaying.h"
#include "sound/Sound.h"
#include "ui/WindowManager.h"

namespace
{

class InGameScreenTest : public screenstest::SoundScreenTest
{
protected:
    void SetUp() override
    {
        SoundScreenTest::SetUp();
        effect_ = Sound("effect", 2.0);
        ASSERT_NE(effect_, nullptr);
        sounds->AddSound("effect?group=1000", effect_);
        SetRunningLevel(&level);
        // Each call notes the modal on top when it was made.
        level.onRecord = [this](const std::string&) { level.log.back() += " over " + TopName(); };
    }
    void TearDown() override
    {
        SetRunningLevel(nullptr);
        effect_.reset();
        SoundScreenTest::TearDown();
    }
    // The menu over a "level" modal, its effect paused as the level screen
    // leaves it.
    TInGameScreen* Open()
    {
        sounds->PlaySound("effect", true);
        sounds->PauseSounds();
        const char* dialog =
            "resumed = 0 PushModal('level') MakeDialog{ name = 'level' } "
            "PushModal('in_game') MakeDialog{ name = 'in_game', InGameScreen{ name = 'in_game_screen', "
            "x = 0, y = 0, w = 800, h = 600,"
            " Window{ name = 'panel', x = 200, y = 100, w = 400, h = 400,"
            "   Button{ name = 'restart_chit', x = 10, y = 10, w = 20, h = 20 } },"
            " Button{ name = 'resume_button', x = 300, y = 200, w = 200, h = 40,"
            "         command = function() resumed = resumed + 1 end } } }";
        EXPECT_EQ(script->DoLuaString(dialog), 0);
        return Find<TInGameScreen>("in_game_screen");
    }

    gameapptest::RecordingLevel level;
    std::shared_ptr<TSound> effect_;
};

TEST_F(InGameScreenTest, EachCodeActsOnTheLevelAndTheSoundsInItsOrder)
{
    struct Case
    {
        int code;
        std::vector<std::string> log;
        bool closes;
        bool playing;  // the level's effect afterwards
    } cases[] = {
        {0, {"resume over in_game"}, true, true},
        {2, {"clear over level", "start 7 over level"}, true, false},
        {4, {"save over in_game"}, true, false},
        {10, {"start 7 over level"}, true, false},
        {1, {}, false, false},
        {3, {}, false, false},
        {9, {}, false, false},
    };
    for (const Case& c : cases)
    {
        level.levelNumber = 7;
        level.log.clear();
        ASSERT_NE(Open(), nullptr) << c.code;
        EXPECT_FALSE(gameapptest::IsPlaying(effect_)) << c.code;
        Eval("InGameButtonDepress(" + std::to_string(c.code) + ")");
        EXPECT_EQ(level.log, c.log) << c.code;
        EXPECT_EQ(TopName(), c.closes ? "level" : "in_game") << c.code;
        EXPECT_EQ(gameapptest::IsPlaying(effect_), c.playing) << c.code;
        Send(kEventIdle);
        // Back to the level alone.
        while (wm->GetModalCount() > 0) wm->PopTopModal();
        Send(kEventIdle);
        sounds->StopSounds();
    }
}

TEST_F(InGameScreenTest, CodeTenStartsTheLevelHeldWhenTheMenuOpened)
{
    level.levelNumber = 3;
    TInGameScreen* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetHeldLevel(), 3);
    level.levelNumber = 5;
    level.log.clear();
    Eval("InGameButtonDepress(10)");
    EXPECT_EQ(level.log, (std::vector<std::string>{"start 3 over level"}));
}

TEST_F(InGameScreenTest, TheChitIsOutOfSightAndTheKeysPressResume)
{
    TInGameScreen* menu = Open();
    ASSERT_NE(menu, nullptr);
    TWindow* chit = wm->GetTopModal()->FindChild("restart_chit", -1);
    ASSERT_NE(chit, nullptr);
    EXPECT_EQ(chit->GetRect().left, 400);
    EXPECT_EQ(chit->GetRect().top, -200);
    EXPECT_FALSE(menu->OnKeyDown(27, 0));
    EXPECT_FALSE(menu->OnKeyDown(13, 0));
    EXPECT_FALSE(menu->OnKeyDown('x', 0));
    Send(kEventIdle);
    EXPECT_EQ(Global("resumed"), "2");

    // Gone: the function is taken back and reaches nothing.
    wm->PopTopModal();
    Send(kEventIdle);
    level.log.clear();
    EXPECT_EQ(script->DoLuaString("InGameButtonDepress(0) InGameButtonDepress(4)"), 0);
    EXPECT_TRUE(level.log.empty());
}

}  // namespace
