// The game-wide pause rules around a close request, the quit question's
// "No", activation changes and display-mode changes, with a fake running
// level, the real quit and pause scripts and a profile with a saved level.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Folders.h"
#include "core/Prefs.h"
#include "game/app/AppEvents.h"
#include "game/app/GameHelper.h"
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/support/LoadingFixture.h"
#include "game/app/support/ProfileFolder.h"
#include "game/app/support/SoundPlaying.h"
#include "script/Binding.h"
#include "platform/null/AudioFake.h"
#include "sound/MemDataSource.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "ui/Button.h"

namespace
{

using gameapptest::LoadingTest;
using gameapptest::ReadSource;

LevelSnapshot Snapshot(int level)
{
    LevelSnapshot s;
    s.level = level;
    s.valid = true;
    s.money = level * 100;
    s.slots.push_back({3, true, false});
    s.monsterKills = {2, 0, 5};
    return s;
}

// The profile's saved level before the close: an earlier state of the
// running level (another level's save would be refused over it).
LevelSnapshot EarlierSnapshot()
{
    LevelSnapshot s = Snapshot(12);
    s.money = 700;
    s.levelTime = 7000;
    return s;
}

// A level that records what the spine asks of it; its snapshot is level 12.
class FakeLevel : public IRunningLevel
{
public:
    bool running = true;
    std::vector<std::string> calls;
    bool IsRunning() const override { return running; }
    void Pause(bool pause, bool partial) override
    {
        calls.push_back(std::string(pause ? "pause" : "resume") + (partial ? " partial" : ""));
    }
    void SaveLevelState() override
    {
        calls.push_back("save");
        TPlayer::GetInstance()->SaveLevelState(Snapshot(12));
    }
    void RequestPause() override { calls.push_back("request"); }
};

class FakeHelper : public IGameHelper
{
public:
    int rebuilt = 0;
    void RebuildBubble() override { ++rebuilt; }
};

class AppEventsTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        profileFolder_ = std::make_unique<gameapptest::ProfileFolder>();
        SetUpLoading("main_menu = { 'pictures/one', 'pictures/two' }\n",
                     {{"pictures/one.png", ""}, {"pictures/two.png", ""}});
        for (const char* name : {"scripts/core/quitverify.lua", "scripts/core/screen/pause.lua",
                                 "scripts/core/notice.lua", "scripts/core/save_failed.lua"})
            assets_.Put(name, ReadSource(std::string("assets/") + name));
        LuaBindFunction(script_->GetState(), "MyCloseNon", &MyCloseNon);
        player_ = TPlayer::GetInstance();
        player_->CreateNewUser("Ann");
        player_->SetCurrentUser(0);
        player_->SaveLevelState(EarlierSnapshot());
        SetRunningLevel(&level_);
        SetGameHelper(&helper_);
    }
    void TearDown() override
    {
        TPlayer::SetSaveFailureReport(nullptr);
        TPrefs::SetSaveHookForTest(nullptr);
        SetRunningLevel(nullptr);
        SetGameHelper(nullptr);
        LoadingTest::TearDown();
        profileFolder_.reset();
    }

    // A modal of that name on top, as its screen's script would push it.
    void Top(const char* name) { wm->PushModal(Modal(name, 800, 600)); }
    // The top modal's button, pressed as a click would.
    void Press(const char* button)
    {
        TWindow* w = wm->GetTopModal()->FindChild(button, -1);
        ASSERT_NE(w, nullptr) << button;
        ASSERT_TRUE(w->IsKindOf(TButton::ClassId()));
        static_cast<TButton*>(w)->Click();
        Pass(1);
    }
    int Count(const char* name) const
    {
        int n = 0;
        for (int d = 0; d < wm->GetModalCount(); ++d)
            if (wm->GetModal(d)->GetName() == TString(name)) ++n;
        return n;
    }
    // The saved level as the store holds it now.
    LevelSnapshot Stored()
    {
        player_->LoadLevelState();
        return player_->GetSavedLevel();
    }

    std::unique_ptr<gameapptest::ProfileFolder> profileFolder_;
    TPlayer* player_ = nullptr;
    FakeLevel level_;
    FakeHelper helper_;
};

TEST_F(AppEventsTest, CloseDuringALevelStoresAndPausesItBeforeAsking)
{
    OnQuitRequest(false);
    EXPECT_EQ(level_.calls, (std::vector<std::string>{"save", "pause"}));
    EXPECT_EQ(TopName(), "quit");
    EXPECT_EQ(Stored().level, 12);
    EXPECT_TRUE(app.quits.empty());

    // Asked already: a second close neither stores nor asks again.
    level_.calls.clear();
    OnQuitRequest(false);
    EXPECT_TRUE(level_.calls.empty());
    EXPECT_EQ(Count("quit"), 1);

    Press("yes");
    EXPECT_EQ(app.quits, std::vector<int>{0});
    EXPECT_EQ(Stored().level, 12);
}

// "No" lets the level go on only when nothing that holds it lies under the
// question, and always takes back the store the close made.
TEST_F(AppEventsTest, NoResumesOnlyOverAFreeLevelAndPutsTheSavedLevelBack)
{
    struct Case
    {
        const char* under;
        bool resumes;
    } cases[] = {
        {"map", true},      {"main_menu", true}, {"intro", false},
        {"in_game", false}, {"help", false},     {"game_over", false},
        {"close_tutorial", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.under);
        Top(c.under);
        level_.calls.clear();
        OnQuitRequest(false);
        ASSERT_EQ(TopName(), "quit");
        Press("no");
        EXPECT_EQ(TopName(), c.under);
        std::vector<std::string> expected = {"save", "pause"};
        if (c.resumes) expected.push_back("resume");
        EXPECT_EQ(level_.calls, expected);
        const LevelSnapshot stored = Stored();
        EXPECT_EQ(stored, EarlierSnapshot());
        EXPECT_TRUE(app.quits.empty());
        wm->PopTopModal();
        Pass(1);
    }
}

// The effects pause with the level at a close and play on when "No" lets
// the level go on.
TEST_F(AppEventsTest, EffectsPauseAndResumeWithTheLevel)
{
    const std::shared_ptr<TFakeAudio> fake = TFakeAudio::Install();
    auto framework = std::make_unique<TSoundManager>();
    ASSERT_TRUE(framework->Init());
    auto click = std::make_shared<TSound>();
    click->GetData()->source =
        std::make_shared<TMemDataSource>(std::vector<uint8_t>(44100, 1), 1, 22050);
    TMySoundManager* sounds = TMySoundManager::GetInstance();
    sounds->AddSound("fx:click?group=1000", click);
    auto playing = [&] { return gameapptest::IsPlaying(click); };
    for (const auto& [under, resumes] : {std::pair{"map", true}, {"in_game", false}})
    {
        SCOPED_TRACE(under);
        Top(under);
        sounds->PlaySound("fx:click", true);
        ASSERT_TRUE(playing());
        OnQuitRequest(false);
        EXPECT_FALSE(playing());
        Press("no");
        EXPECT_EQ(playing(), resumes);
        wm->PopTopModal();
        Pass(1);
    }
    // Without a running level a close leaves the effects alone.
    level_.running = false;
    sounds->PlaySound("fx:click", true);
    OnQuitRequest(false);
    EXPECT_TRUE(playing());
    Press("no");

    sounds->RemoveSounds("");
    click.reset();
    framework.reset();
    TFakeAudio::Uninstall();
}

// A quit script that is missing, puts up something else, does not compile,
// or puts up a "quit" window without its answers: the program asks itself,
// and its question answers as the script's would ("No" goes on, "Yes" ends
// the game).
TEST_F(AppEventsTest, CloseWithoutAWorkingQuestionAsksWithTheProgramsOwn)
{
    for (const char* text : {"", "PushModal('not the question')", "this is not a script (",
                             "PushModal('quit')"})
    {
        for (const bool yes : {false, true})
        {
            SCOPED_TRACE(std::string(text) + (yes ? ", answered yes" : ", answered no"));
            if (*text == '\0')
                assets_.Remove("scripts/core/quitverify.lua");
            else
                assets_.Put("scripts/core/quitverify.lua", text);
            app.quits.clear();
            level_.calls.clear();
            OnQuitRequest(false);
            EXPECT_TRUE(app.quits.empty());
            EXPECT_NE(assets_.NewLog().find("did not put up its \"quit\" window"), std::string::npos);
            ASSERT_EQ(TopName(), "quit");
            EXPECT_EQ(Count("quit"), 1);
            Press(yes ? "yes" : "no");
            if (yes)
            {
                EXPECT_EQ(app.quits, std::vector<int>{0});
            }
            else
            {
                EXPECT_TRUE(app.quits.empty());
                EXPECT_EQ(Count("quit"), 0);
                EXPECT_EQ(level_.calls, (std::vector<std::string>{"save", "pause", "resume"}));
            }
            while (wm->GetTopModal() != wm->GetScreen()) wm->PopTopModal();
            Pass(1);
        }
    }
}

TEST_F(AppEventsTest, CloseFromOutsideStoresTheLevelAndQuitsWithoutAsking)
{
    OnQuitRequest(true);
    EXPECT_EQ(level_.calls, (std::vector<std::string>{"save", "pause"}));
    EXPECT_EQ(app.quits, std::vector<int>{0});
    EXPECT_EQ(Count("quit"), 0);
    EXPECT_EQ(Stored().level, 12);

    // With the question up, the store was made already.
    level_.calls.clear();
    app.quits.clear();
    OnQuitRequest(false);
    OnQuitRequest(true);
    EXPECT_EQ(level_.calls, (std::vector<std::string>{"save", "pause"}));
    EXPECT_EQ(app.quits, std::vector<int>{0});
}

TEST_F(AppEventsTest, LostFocusPausesTheLevelUnlessItsOwnDialogIsOnTop)
{
    struct Case
    {
        const char* top;
        bool pausesLevel;
        bool opensPause;
    } cases[] = {
        {"map", true, true},      {"quit", false, true},      {"pause", false, false},
        {"load", false, true},    {"game_over", false, true}, {"intro", false, true},
        {"options", false, true}, {"in_game", false, true},   {"help", false, true},
        {"close_tutorial", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.top);
        Top(c.top);
        level_.calls.clear();
        OnAppActivate(false);
        EXPECT_EQ(level_.calls, c.pausesLevel ? (std::vector<std::string>{"pause", "request"})
                                              : std::vector<std::string>{});
        EXPECT_EQ(TopName(), c.opensPause || std::string(c.top) == "pause" ? "pause" : c.top);
        EXPECT_EQ(Count("pause"), c.opensPause || std::string(c.top) == "pause" ? 1 : 0);
        // Regaining the focus closes the pause but leaves the level paused.
        level_.calls.clear();
        OnAppActivate(true);
        Pass(1);
        EXPECT_TRUE(level_.calls.empty());
        if (std::string(c.top) != "pause")
        {
            EXPECT_EQ(TopName(), c.top);
        }
        while (wm->GetTopModal() != wm->GetScreen()) wm->PopTopModal();
        Pass(1);
    }
}

TEST_F(AppEventsTest, FocusAndQuestionHoldLoadingAndTheHeldClock)
{
    level_.running = false;
    TClock clock;
    clock.Start();
    player_->SetHeldClock(&clock);
    Request({"main_menu"});
    ASSERT_TRUE(res_->IsLoading());
    ASSERT_NE(res_->GetLoadScreen(), nullptr);

    OnAppActivate(false);
    EXPECT_TRUE(res_->GetLoadScreen()->IsPaused());
    EXPECT_TRUE(clock.IsPaused());
    const int loaded = res_->GetLoadedFiles();
    for (int i = 0; i < 5; ++i) Pass(10);
    EXPECT_EQ(res_->GetLoadedFiles(), loaded);
    OnAppActivate(true);
    EXPECT_FALSE(res_->GetLoadScreen()->IsPaused());
    EXPECT_FALSE(clock.IsPaused());

    OnQuitRequest(false);
    EXPECT_TRUE(clock.IsPaused());
    Press("no");
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_TRUE(level_.calls.empty());
    LoadAll();
    EXPECT_EQ(done_, 1);
    player_->SetHeldClock(nullptr);
}

TEST_F(AppEventsTest, DisplayModeChangeRebuildsTheBubbleOnlyDuringALevel)
{
    OnDisplayModeChange();
    EXPECT_EQ(helper_.rebuilt, 1);
    level_.running = false;
    OnDisplayModeChange();
    EXPECT_EQ(helper_.rebuilt, 1);
}

// Every save fails, as in a folder that cannot be written.
bool RefuseEverySave(const char*)
{
    return false;
}

// The save reports its failure as the game wires it: the notice opens at
// once over whatever is on top (screens it once waited out included), a
// level in play under it is held, and a spell of failing saves is told once.
TEST_F(AppEventsTest, AFailingSaveShowsItsNoticeAtOnceOverWhateverIsUp)
{
    struct Case
    {
        const char* top;
        bool levelRunning;
        bool holdsLevel;
    } cases[] = {
        {"game_logic", true, true}, {"load", false, false}, {"quit", true, false},
        {"map", false, false},      {"intro", true, false}, {"options", false, false},
    };
    TPlayer::SetSaveFailureReport(&OnSaveFailure);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.top);
        Top(c.top);
        level_.running = c.levelRunning;
        level_.calls.clear();
        TPrefs::SetSaveHookForTest(&RefuseEverySave);
        player_->SaveLevelState(Snapshot(12));
        EXPECT_TRUE(player_->IsSaveFailing());
        EXPECT_EQ(TopName(), "save_failed");
        EXPECT_EQ(Count("save_failed"), 1);
        EXPECT_EQ(Count(c.top), 1);
        EXPECT_EQ(level_.calls, c.holdsLevel ? std::vector<std::string>{"pause"} : std::vector<std::string>{});
        // More failures of the same spell, and the loop's safe point: no
        // second notice.
        player_->SaveLevelState(Snapshot(12));
        ShowDueNotices();
        Pass(1);
        EXPECT_EQ(Count("save_failed"), 1);
        Press("ok");
        EXPECT_EQ(TopName(), c.top);
        // A save that works ends the spell; the next failure is told again.
        TPrefs::SetSaveHookForTest(nullptr);
        player_->SaveLevelState(Snapshot(12));
        EXPECT_FALSE(player_->IsSaveFailing());
        while (wm->GetTopModal() != wm->GetScreen()) wm->PopTopModal();
        Pass(1);
    }
}

// A save made in the middle of a script run does not open a modal inside
// that run: the notice comes at the main loop's next safe point.
TEST_F(AppEventsTest, ASaveThatFailsInAScriptRunIsToldAtTheNextSafePoint)
{
    TPlayer::SetSaveFailureReport(&OnSaveFailure);
    Top("game_logic");
    static std::string topInside;
    LuaBindFunction(script_->GetState(), "SaveFromScript", +[] {
        TPlayer::GetInstance()->SaveLevelState(Snapshot(12));
        topInside = GetTopModalName().CStr();
    });
    TPrefs::SetSaveHookForTest(&RefuseEverySave);
    assets_.Put("scripts/saves.lua", "SaveFromScript()");
    ASSERT_TRUE(script_->RunScript("scripts/saves.lua"));
    EXPECT_EQ(topInside, "game_logic");
    EXPECT_TRUE(player_->IsSaveFailing());
    EXPECT_EQ(Count("save_failed"), 0);
    ShowDueNotices();
    EXPECT_EQ(TopName(), "save_failed");
    EXPECT_EQ(level_.calls, std::vector<std::string>{"pause"});
    Press("ok");
    EXPECT_EQ(TopName(), "game_logic");
}

// The close request stores the level first: when that save fails, the quit
// question says so itself, with no notice under or over it.
TEST_F(AppEventsTest, AFailingSaveOfTheCloseIsToldByTheQuestionAlone)
{
    TPlayer::SetSaveFailureReport(&OnSaveFailure);
    Top("game_logic");
    TPrefs::SetSaveHookForTest(&RefuseEverySave);
    OnQuitRequest(false);
    EXPECT_TRUE(player_->IsSaveFailing());
    EXPECT_EQ(TopName(), "quit");
    ShowDueNotices();
    Pass(1);
    EXPECT_EQ(Count("save_failed"), 0);
    EXPECT_EQ(TopName(), "quit");
}

}  // namespace
