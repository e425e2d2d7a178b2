// The career map in whole-game runs, headless and in-process, on the
// shipped content: a new player presses Play, the map loads and hands over
// to the story's first comics, whose scenes Enter steps through; back on the
// map the comics is noted as seen, the one checkpoint is drawn as the
// current one and selected, and a double click on it hands level 1 to the
// level screen (a stand-in that only notes the level it was handed). A held
// saved level is offered for resuming: "Go on" hands its level over, Escape
// only closes the question and "New start" forgets the level. Any other
// level started from the map asks first, naming both. The
// story gallery from the menu shows the comics seen; its picture plays the
// comics again, which comes back to the gallery.
#include <chrono>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestDeadline.h"
#include "core/Prefs.h"
#include "game/app/CompleteLevel.h"
#include "game/app/Player.h"
#include "game/app/screens/ComicsScreen.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/MapScreen.h"
#include "game/app/screens/StoryScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "game/wiring/GameWiring.h"
#include "platform/Keys.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "ui/WindowStyle.h"

using gametest::ClosedMenu;
using gametest::Comics;
using gametest::Map;
using gametest::MapShown;
using gametest::Menu;
using gametest::MenuOpen;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TGameRun;
using gametest::WinStoryLevels;

namespace
{

std::vector<int32_t> gLevelsHanded;

// The level screen's stand-in: notes the level the profile hands it.
class TLevelStandIn : public TWindow
{
public:
    ORVELLE_WINDOW_CLASS(TWindow);
    void PostInit(TWindowStyle& style) override
    {
        TWindow::PostInit(style);
        if (TPlayer* player = TPlayer::GetIfMade()) gLevelsHanded.push_back(player->GetLevelToPlay());
    }
};

}  // namespace

ORVELLE_WINDOW_RECORD(TLevelStandIn)

namespace
{

// The game as wired, its level screen the stand-in.
TGameSetup StandInSetup()
{
    TGameSetup setup;
    WireGame(setup);
    for (TWindowTypeRow& row : setup.windowTypes)
        if (std::string(row.typeName) == "GameLogicScreen") row.classId = TLevelStandIn::ClassId();
    return setup;
}

TStoryScreen* Story()
{
    return gametest::Find<TStoryScreen>();
}

// The words of the shut mode's notice on top.
std::string LockedWords()
{
    TWindow* w = TGameRun::FindBelowTop("message");
    if (w == nullptr || !w->IsKindOf(TText::ClassId())) return "(no notice text)";
    return static_cast<TText*>(w)->GetText().CStr();
}

// The gallery says what it is: a title over the frames, a caption under
// each frame saying when its comics comes (so an empty frame is not a blank
// one), and a line on how to play one again. Before, six frames stood
// without a word.
void StoryScreenSaysWhatItHolds()
{
    auto shown = [](const char* name) -> std::string
    {
        TWindow* w = Story()->FindChild(name, -1);
        if (w == nullptr || !w->IsKindOf(TText::ClassId()) || !w->IsVisible()) return "";
        return static_cast<TText*>(w)->GetText().CStr();
    };
    EXPECT_EQ(shown("story_title"), "The story so far");
    EXPECT_EQ(shown("story_words").rfind("Click a comic you have seen", 0), 0u) << shown("story_words");
    const char* const captions[] = {"When you first play", "After level 10", "After level 20",
                                    "After level 30",      "After level 40", "After level 50"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(shown(("story_frame_" + std::to_string(n)).c_str()), captions[n - 1]) << "frame " << n;
}

TEST(MapRun, ANewPlayerMeetsTheFirstComicsThenPlaysLevelOne)
{
    gLevelsHanded.clear();
    TGameRun run;
    TPoint first;
    StartFromKeptOpening(run)
        .Await("the closed menu", ClosedMenu,
              [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("the map hands over to comics 1", [] { return Comics() != nullptr; },
              [] {
                  EXPECT_EQ(TPlayer::GetIfMade()->GetComicsNumber(), 1);
                  EXPECT_EQ(TPlayer::GetIfMade()->GetReturnScript(),
                            TString("scripts/core/screen/map.lua"));
              });
    // Enter through every scene: each press comes once the scene is in.
    for (int scene = 0; scene < 3; ++scene)
        run.Step("a scene", [] { return Comics() == nullptr || Comics()->GetSceneClock().GetTime() > 100; },
                 [] {
                     if (Comics() != nullptr) TGameRun::PressKey(platform::kVkReturn);
                 });
    // The comics' fading last frame can still be the one on screen for a
    // while after the map is on top: the frame is read once the map has held
    // for a second.
    std::chrono::steady_clock::time_point mapSince{};
    run.Step("back on the map",
             [&] {
                 const auto now = std::chrono::steady_clock::now();
                 if (!MapShown()) mapSince = {};
                 else if (mapSince == std::chrono::steady_clock::time_point{}) mapSince = now;
                 return mapSince != std::chrono::steady_clock::time_point{} &&
                        now - mapSince > std::chrono::seconds(1);
             },
             [&] {
                 // The shut Defender mode's plate: its label keeps a few
                 // pixels of the plate between its last letter and the lock
                 // (the lock's outline begins 2 pixels into its picture at
                 // x = 470 + 92). No dark pixel of either in that gap.
                 constexpr int kLockInk = 470 + 92 + 2;
                 const std::vector<uint32_t> gap = TGameRun::FramePixels(kLockInk - 5, 548, 5, 22);
                 ASSERT_EQ(gap.size(), 5u * 22u);
                 int dark = 0;
                 for (uint32_t p : gap)
                     dark += ((p >> 16) & 0xFFu) < 110u && ((p >> 8) & 0xFFu) < 90u && (p & 0xFFu) < 120u ? 1 : 0;
                 EXPECT_EQ(dark, 0) << "the Defender label touches its lock";
                 EXPECT_EQ(StoredInt("look_comics"), 1);
                 TMapScreen* map = Map();
                 ASSERT_EQ(map->GetCheckpoints().size(), 1u);
                 EXPECT_EQ(map->GetSelected(), 0);
                 EXPECT_EQ(map->GetPlan().checkpoints[0].picture, TString("checkpoint_curent_big"));
                 first = map->GetPlan().checkpoints[0].place;
             })
        // A shut mode's plate says how the mode opens; before, a click on
        // it only played the locked sound.
        .Do("a click on the shut Sandbox", [] { ASSERT_TRUE(TGameRun::Click("dis_btn_free")); })
        .Step("Sandbox says how it opens", [] { return TGameRun::IsTop("mode_locked"); },
              [] {
                  EXPECT_EQ(LockedWords(), "Sandbox opens once you have won level 10, the meadow's last story level.");
                  ASSERT_TRUE(TGameRun::Click("ok"));
              })
        .Step("the notice closed", [] { return TGameRun::IsTop("map"); },
              [] { ASSERT_TRUE(TGameRun::Click("dis_btn_defender")); })
        .Step("Defender says how it opens", [] { return TGameRun::IsTop("mode_locked"); },
              [] {
                  EXPECT_EQ(LockedWords(), "Defender opens once you have won level 10, the meadow's last story level.");
                  TGameRun::PressKey(platform::kVkEscape);
              })
        .Step("the notice closed by Escape", [] { return TGameRun::IsTop("map"); },
              [] { EXPECT_EQ(Map()->GetMapData().mode, 0) << "still the story's map"; })
        // The pointer was put on the checkpoint, under the lens: off the map
        // (a press on the bar between its buttons), the checkpoint shows.
        .Do("the pointer off the map", [] { TGameRun::ClickAt(190, 565); })
        // The current checkpoint's flat berry centre, once a frame is drawn
        // without the lens.
        .Step("the current checkpoint drawn",
              [&] { return TGameRun::FramePixel(first.x, first.y) == 0xD9486Bu; },
              [&] {
                  TGameRun::ClickAt(first.x, first.y);
                  TGameRun::ClickAt(first.x, first.y);
              })
        .Step("level 1 handed to the level screen", [] { return !gLevelsHanded.empty(); },
              [] {
                  EXPECT_EQ(gLevelsHanded, std::vector<int32_t>{1});
                  EXPECT_EQ(Map(), nullptr) << "the map is off the screen stack";
                  TWindow* top = TPlayer::GetIfMade()->TopScreen();
                  EXPECT_TRUE(top == nullptr || !top->IsKindOf(TMapScreen::ClassId()));
              })
        .Do("quit", [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(StandInSetup()), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();

    // A level in progress held: the map asks to go on with it, and "Go on"
    // hands its level over without choosing a checkpoint.
    gLevelsHanded.clear();
    run.Await("the closed menu", ClosedMenu,
             [] {
                 LevelSnapshot saved;
                 saved.level = 3;
                 saved.valid = true;
                 TPlayer::GetIfMade()->SaveLevelState(saved);
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Await("the question", [] { return TGameRun::IsTop("load_level"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); })
        .Step("level 3 handed over", [] { return !gLevelsHanded.empty(); },
              [] { EXPECT_EQ(gLevelsHanded, std::vector<int32_t>{3}); })
        .Do("quit", [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(StandInSetup()), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();

    // The first comics' picture sits in the gallery's first frame, centred
    // on (180, 210).
    run.Await("the closed menu", ClosedMenu,
             [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("story")); })
        .Step("the gallery", [] { return Story() != nullptr && Story()->AreGroupsLoaded(); },
              [] {
                  EXPECT_EQ(Story()->GetComicsShown(), 1);
                  StoryScreenSaysWhatItHolds();
                  TGameRun::ClickAt(180, 210);
              })
        .Step("comics 1 from the gallery", [] { return Comics() != nullptr; },
              [] {
                  EXPECT_EQ(TPlayer::GetIfMade()->GetComicsNumber(), 1);
                  EXPECT_EQ(TPlayer::GetIfMade()->GetReturnScript(),
                            TString("scripts/core/screen/story.lua"));
                  TGameRun::PressKey(platform::kVkEscape);
              })
        .Step("back in the gallery", [] { return Comics() == nullptr && Story() != nullptr; })
        .Do("quit", [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(StandInSetup()), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
}

TEST(MapRun, OnlyASavedLevelTheGameCanRestoreIsOffered)
{
    struct Case
    {
        int32_t level;
        bool offered;
    };
    // 61 and above have no level scripts; 3 is a shipped level.
    const Case cases[] = {{999, false}, {-5, false}, {0, false}, {61, false}, {3, true}};
    TGameRun run;
    StartFromKeptOpening(run);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        gLevelsHanded.clear();
        run.Await("the closed menu", ClosedMenu,
                 [&c] {
                     TPlayer* player = TPlayer::GetIfMade();
                     // The first comics seen: the map comes up at once.
                     player->NoteComicsSeen(0);
                     LevelSnapshot saved;
                     saved.level = c.level;
                     saved.valid = true;
                     player->SaveLevelState(saved);
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); });
        if (c.offered)
        {
            run.Await("the question", [] { return TGameRun::IsTop("load_level"); },
                     [] { ASSERT_TRUE(TGameRun::Click("yes")); })
                .Step("its level handed over", [] { return !gLevelsHanded.empty(); },
                      [&c] { EXPECT_EQ(gLevelsHanded, std::vector<int32_t>{c.level}); });
        }
        else
        {
            run.Step("the map", MapShown)
                .Idle(20)
                .Do("no question",
                    [&run, &c] {
                        EXPECT_FALSE(TGameRun::IsTop("load_level"));
                        EXPECT_TRUE(MapShown());
                        EXPECT_FALSE(TPlayer::GetIfMade()->GetSavedLevel().valid) << "dropped";
                        // Script calls find nothing to resume either.
                        Map()->MapButtonDepress(10);
                        EXPECT_TRUE(gLevelsHanded.empty());
                        const std::string line = "ERROR: The map: the saved level " + std::to_string(c.level) +
                                                 " cannot be restored";
                        EXPECT_NE(run.Log().find(line), std::string::npos) << run.Log();
                        // The file keeps it, as written.
                        EXPECT_EQ(StoredInt("is_save_level"), 1);
                        // The next start would withdraw it as damage and
                        // say so over the menu: the next case starts clean.
                        TPlayer::GetIfMade()->ForgetSavedLevel();
                    });
        }
        run.Do("quit", [] { TGameRun::TerminateFromOutside(); });
        EXPECT_EQ(run.Run(StandInSetup()), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
    }
}

// The go-on question answered without going on: Escape closes it and keeps
// the level for later, and so does a click off its panel (on the mode tabs
// the question covers; before, only Escape could put it by); only "New
// start" forgets it; either way the map stays and takes its keys again
// (Enter plays the selected checkpoint, level 1). While the question is up,
// Escape is the question's alone: the map's own Escape would leave for the
// main menu.
TEST(MapRun, TheGoOnQuestionForgetsTheLevelOnlyOnNewStart)
{
    enum class Way
    {
        kEscape,
        kClickOffThePanel,
        kNewStart,
    };
    struct Case
    {
        const char* answer;
        Way way;
        bool kept;
    };
    const Case cases[] = {{"Escape", Way::kEscape, true},
                          {"New start", Way::kNewStart, false},
                          {"a click on the Sandbox tab beside the panel", Way::kClickOffThePanel, true}};
    TGameRun run;
    StartFromKeptOpening(run);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        gLevelsHanded.clear();
        run.Await("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     player->NoteComicsSeen(0);
                     LevelSnapshot saved;
                     saved.level = 3;
                     saved.valid = true;
                     saved.money = 4321;
                     player->SaveLevelState(saved);
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
            .Await("the question", [] { return TGameRun::IsTop("load_level") && Map() != nullptr; },
                  [&c] {
                      if (c.way == Way::kEscape)
                          TGameRun::PressKey(platform::kVkEscape);
                      else if (c.way == Way::kClickOffThePanel)
                          TGameRun::ClickAt(400, 558);
                      else
                          ASSERT_TRUE(TGameRun::Click("no"));
                  })
            .Step("the question gone", [] { return !TGameRun::IsTop("load_level"); })
            .Idle(20)
            .Do("still on the map",
                [&c] {
                    EXPECT_TRUE(MapShown()) << TGameRun::TopModalName().CStr();
                    EXPECT_EQ(Menu(), nullptr);
                    EXPECT_TRUE(gLevelsHanded.empty());
                    const LevelSnapshot& held = TPlayer::GetIfMade()->GetSavedLevel();
                    EXPECT_EQ(held.valid, c.kept);
                    EXPECT_EQ(StoredInt("is_save_level"), c.kept ? 1 : 0);
                    if (c.kept)
                    {
                        EXPECT_EQ(held.level, 3);
                        EXPECT_EQ(held.money, 4321);
                        EXPECT_EQ(StoredInt("save_level_money"), 4321);
                    }
                    TGameRun::PressKey(platform::kVkReturn);
                })
            // Level 3 still held: Enter asks before it ends it for level 1.
            .Step("Enter plays the selected checkpoint",
                  [&c] { return c.kept ? TGameRun::IsTop("switch_level") : !gLevelsHanded.empty(); },
                  [&c] {
                      if (c.kept)
                      {
                          ASSERT_TRUE(TGameRun::Click("no"));
                      }
                  })
            .Step("level 1 handed over", [] { return !gLevelsHanded.empty(); },
                  [] { EXPECT_EQ(gLevelsHanded, std::vector<int32_t>{1}); })
            .Do("quit", [] { TGameRun::TerminateFromOutside(); });
        EXPECT_EQ(run.Run(StandInSetup()), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
    }
}

// Level 11 left with its coins, mana and workers, 42 s in.
LevelSnapshot StoryLevelLeft()
{
    LevelSnapshot s;
    s.level = 11;
    s.valid = true;
    s.levelTime = 42000;
    s.money = 1400;
    s.mana = 90;
    s.workers = 3;
    return s;
}

// The profile holds one level in progress. Any other level started from the
// map, by any tab's Play, by a double click on a checkpoint or by Enter, is
// asked about first, naming both levels: "Go on" hands the held level over,
// "Start new" ends it and hands the chosen one over, Escape leaves both as
// they were (the held level is offered again, its values unchanged). The
// held level's own checkpoint plays it without a question. Before, Play
// started the other level and its first save replaced the held one.
TEST(MapRun, StartingAnotherLevelAsksBeforeItEndsTheOneInProgress)
{
    // Without the question, each way waits out its steps' limits for it.
    const testdeadline::TTestDeadline deadline(
        280, "the map never asked before another level ended the one in progress");
    enum class Way
    {
        kPlay,
        kDoubleClick,
        kEnter
    };
    enum class Answer
    {
        kNotAsked,
        kEscape,
        kGoOn,
        kStartNew
    };
    struct Case
    {
        const char* what;
        const char* tab;
        int32_t mode;
        Way way;
        int32_t chosen;
        Answer answer;
        const char* question;
    };
    const Case cases[] = {
        {"Sandbox tab, Play, Escape", "free_game_button", TMapScreen::kSandbox, Way::kPlay, 51, Answer::kEscape,
         "You left level 11 unfinished. Go on with it, or end it and start Sandbox level 1?"},
        {"Defender tab, double click, Go on", "defender_button", TMapScreen::kDefender, Way::kDoubleClick, 56,
         Answer::kGoOn, "You left level 11 unfinished. Go on with it, or end it and start Defender level 1?"},
        {"Story tab, Play on the held level", "campain_button", TMapScreen::kCareer, Way::kPlay, 11,
         Answer::kNotAsked, ""},
        {"Story tab, double click on level 3, Start new", "campain_button", TMapScreen::kCareer,
         Way::kDoubleClick, 3, Answer::kStartNew,
         "You left level 11 unfinished. Go on with it, or end it and start level 3?"},
        {"Sandbox tab, Enter, Start new", "free_game_button", TMapScreen::kSandbox, Way::kEnter, 51,
         Answer::kStartNew, "You left level 11 unfinished. Go on with it, or end it and start Sandbox level 1?"},
    };
    TGameRun run;
    StartFromKeptOpening(run);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gLevelsHanded.clear();
        run.Await("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     // The first location cleared, its comics and effect seen:
                     // the Sandbox and Defender tabs are open.
                     WinStoryLevels(10);
                     player->NoteComicsSeen(0);
                     player->NoteComicsSeen(1);
                     player->NoteMapEffectSeen(0);
                     // Kept from the case before unless that one ended it.
                     if (!player->GetSavedLevel().valid) player->SaveLevelState(StoryLevelLeft());
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
            .Step("level 11 offered as left", [] { return TGameRun::IsTop("load_level") && Map() != nullptr; },
                  [] {
                      EXPECT_EQ(gametest::TopModalText("question"), "You left level 11 unfinished. Go on with it?");
                      EXPECT_EQ(TPlayer::GetIfMade()->GetSavedLevel(), StoryLevelLeft());
                      TGameRun::PressKey(platform::kVkEscape);
                  })
            .Step("the map", [] { return !TGameRun::IsTop("load_level") && MapShown(); },
                  [&c] {
                      if (Map()->GetMapData().mode != c.mode)
                      {
                          ASSERT_TRUE(TGameRun::Click(c.tab));
                      }
                  })
            .Step("the tab", [&c] { return MapShown() && Map()->GetMapData().mode == c.mode; },
                  [&c] {
                      switch (c.way)
                      {
                          case Way::kPlay:
                              ASSERT_TRUE(TGameRun::Click("play_button"));
                              return;
                          case Way::kEnter:
                              TGameRun::PressKey(platform::kVkReturn);
                              return;
                          case Way::kDoubleClick:
                          {
                              const TMapScreen::SPlan& plan = Map()->GetPlan();
                              const size_t index = size_t(c.chosen - plan.levelBase - 1);
                              ASSERT_LT(index, plan.checkpoints.size());
                              const TPoint place = plan.checkpoints[index].place;
                              TGameRun::ClickAt(place.x, place.y);
                              TGameRun::ClickAt(place.x, place.y);
                              return;
                          }
                      }
                  });
        if (c.answer != Answer::kNotAsked)
            run.Await("the question", [] { return TGameRun::IsTop("switch_level"); },
                     [&c] {
                         EXPECT_EQ(gametest::TopModalText("question"), c.question);
                         EXPECT_TRUE(gLevelsHanded.empty());
                         if (c.answer == Answer::kEscape)
                             TGameRun::PressKey(platform::kVkEscape);
                         else
                             ASSERT_TRUE(TGameRun::Click(c.answer == Answer::kGoOn ? "yes" : "no"));
                     });
        if (c.answer == Answer::kEscape)
        {
            run.Step("the question gone", [] { return !TGameRun::IsTop("switch_level"); })
                .Idle(20)
                .Do("both levels as they were",
                    [&c] {
                        EXPECT_TRUE(MapShown()) << TGameRun::TopModalName().CStr();
                        EXPECT_EQ(Map()->GetMapData().mode, c.mode);
                        EXPECT_TRUE(gLevelsHanded.empty());
                        EXPECT_EQ(TPlayer::GetIfMade()->GetSavedLevel(), StoryLevelLeft());
                        EXPECT_EQ(StoredInt("is_save_level"), 1);
                        EXPECT_EQ(StoredInt("save_level_num"), 11);
                        EXPECT_EQ(StoredInt("save_level_money"), 1400);
                        EXPECT_EQ(StoredInt("save_level_worker"), 3);
                    });
        }
        else
        {
            const int32_t handed = c.answer == Answer::kStartNew ? c.chosen : 11;
            run.Step("a level handed over", [] { return !gLevelsHanded.empty(); },
                     [&c, handed] {
                         EXPECT_EQ(gLevelsHanded, std::vector<int32_t>{handed});
                         const bool kept = c.answer != Answer::kStartNew;
                         EXPECT_EQ(TPlayer::GetIfMade()->GetSavedLevel().valid, kept);
                         EXPECT_EQ(StoredInt("is_save_level"), kept ? 1 : 0);
                     });
        }
        run.Do("quit", [] { TGameRun::TerminateFromOutside(); });
        EXPECT_EQ(run.Run(StandInSetup()), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
    }
}

}  // namespace

// Each mode's map says what opens its next level, under its path: a story
// level opens with the win of the one before it, a Sandbox or Defender level
// with the win of the story level that clears the location before it. Before,
// the Sandbox and Defender maps showed one checkpoint with the path drawn on
// past it and said nothing of when the next one opens.
TEST(MapRun, EachModesMapSaysWhatOpensItsNextLevel)
{
    struct Row
    {
        int32_t storyWon;
        int32_t mode;
        const char* words;
    };
    const Row rows[] = {
        {15, TMapScreen::kCareer, "Win level 16 to open level 17."},
        {15, TMapScreen::kSandbox, "Sandbox level 2 opens once you have won story level 20."},
        {15, TMapScreen::kDefender, "Defender level 2 opens once you have won story level 20."},
        {49, TMapScreen::kCareer, "Win level 50, the story's last."},
        {49, TMapScreen::kSandbox, "Sandbox level 5 opens once you have won story level 50."},
        {50, TMapScreen::kCareer, "Every story level is won."},
        {50, TMapScreen::kSandbox, "Every Sandbox level is open."},
        {50, TMapScreen::kDefender, "Every Defender level is open."},
    };
    TGameRun run;
    StartFromKeptOpening(run)
        .Await("the closed menu", ClosedMenu,
              [&] {
                  WinStoryLevels(rows[0].storyWon);
                  TPlayer* player = TPlayer::GetIfMade();
                  for (int32_t comics = 0; comics <= 5; ++comics) player->NoteComicsSeen(comics);
                  player->NoteMapEffectSeen(0);
                  TGameRun::PressKey(platform::kVkReturn);
              })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("the map", MapShown,
              [&] {
                  for (const Row& row : rows)
                  {
                      SCOPED_TRACE(row.words);
                      WinStoryLevels(row.storyWon);
                      // Another mode first: the same one is not drawn again.
                      Map()->MapButtonDepress(row.mode == TMapScreen::kCareer ? TMapScreen::kSandbox
                                                                              : TMapScreen::kCareer);
                      Map()->MapButtonDepress(row.mode);
                      ASSERT_EQ(Map()->GetMapData().mode, row.mode);
                      TWindow* next = Map()->FindChild("next_level", -1);
                      ASSERT_NE(next, nullptr);
                      ASSERT_TRUE(next->IsKindOf(TText::ClassId()));
                      EXPECT_TRUE(next->IsVisible());
                      EXPECT_EQ(std::string(static_cast<TText*>(next)->GetText().CStr()), row.words);
                  }
              })
        .Do("quit", [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(StandInSetup()), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
}
