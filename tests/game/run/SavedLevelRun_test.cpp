// Whole-game runs over a saved level and damaged level data, headless and
// in-process on the shipped content. A level resumed from its saved state
// and killed (SIGKILL, in a child process) before anything saves it again
// is offered again by the next run, as stored. Escape on the question to go
// on keeps the level, which then comes back from the map as it was left. A
// level whose background picture is missing logs the picture once and draws
// on a cleared frame: its intro card leaves no trail behind when it closes.
//
// With ORVELLE_RUN_SHOTS naming a folder, the runs leave pictures of the
// frames they check there.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/FileNames.h"
#include "core/FileTestSupport.h"
#include "core/Settings.h"
#include "game/app/CompleteLevel.h"
#include "game/app/Player.h"
#include "game/app/TextFormat.h"
#include "game/app/screens/GameOverScreen.h"
#include "game/app/screens/IntroScreen.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelRecords.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "graphics/TextGraphic.h"
#include "platform/Keys.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::Find;
using gametest::Hud;
using gametest::IntroOf;
using gametest::Level;
using gametest::MenuOpen;
using gametest::Shot;
using gametest::StoredInt;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::WinStoryLevels;
using gametest::TopModalText;

namespace
{

// Loading a level's groups takes a while under the sanitizers.
constexpr uint32_t kSavedLevelLoadMs = 120000;

// A new player named and chosen, the closed menu up (from the kept opening).
void NewPlayer(TGameRun& run)
{
    StartFromKeptOpening(run);
}

// What the level keeps when it is left: level 2 with 4321 money, 5 s in.
LevelSnapshot Saved()
{
    LevelSnapshot s;
    s.level = 2;
    s.valid = true;
    s.levelTime = 5000;
    s.money = 4321;
    s.mana = 77;
    s.workers = 2;
    return s;
}

// Waits for one byte on fd; 0 when none came within the limit.
char ReadByte(int fd, int limitMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, limitMs) <= 0) return 0;
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

TEST(SavedLevelRun, AResumedLevelKilledBeforeTheNextSaveIsOfferedAgain)
{
    TGameRun run;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The game as a player left it: a level saved, then resumed from the
        // map's question. Once it runs restored, the parent is told and kills
        // this process; nothing here may save the level again before that.
        // Never outlives the test, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeFds[0]);
        const int tell = pipeFds[1];
        NewPlayer(run);
        run.Await("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     player->NoteComicsSeen(0);  // no comics before the map
                     player->SaveLevelState(Saved());
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
            .Await("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
            .Step("level 2 restored under its card",
                  [] { return IntroOf(2)() && Level()->GetEconomic().GetMoney() == 4321; },
                  [tell] {
                      const char restored = TPlayer::GetIfMade()->GetSavedLevel().valid ? 'h' : 'r';
                      (void)!write(tell, &restored, 1);
                  },
                  kSavedLevelLoadMs)
            .Step("killed here", [] { return false; }, {}, 600000);
        run.Run();
        _exit(3);
    }
    close(pipeFds[1]);
    const char told = ReadByte(pipeFds[0], 240000);
    close(pipeFds[0]);
    // Whatever it said (nothing, when it failed), the child ends here.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(told, 'r') << "the child did not reach the restored level (h: it still held the saved level)";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next run finds the saved level stored as it was and offers it.
    run.Await("the closed menu", ClosedMenu,
             [] {
                 EXPECT_EQ(StoredInt("is_save_level"), 1);
                 EXPECT_EQ(StoredInt("save_level_num"), 2);
                 EXPECT_EQ(StoredInt("save_level_money"), 4321);
                 EXPECT_EQ(TPlayer::GetIfMade()->GetSavedLevel(), Saved());
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("the question again", [] { return TGameRun::IsTop("load_level"); },
              [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

constexpr uint32_t kGoOnTeal = 0x2FA39Au;

// Escape on the go-on question keeps the saved level, from the main menu's
// Play as from the in-game menu's map: the question closes, the map stays,
// and level 2 started from its checkpoint comes back as it was left.
TEST(SavedLevelRun, EscapeOnTheGoOnQuestionKeepsTheLevel)
{
    static LevelSnapshot left;
    left = Saved();
    // Level 2 started from the map under its card, restored as left.
    const auto restored = [] {
        return IntroOf(2)() && Level()->GetEconomic().GetMoney() == left.money &&
               Level()->GetEconomic().GetMana() == left.mana;
    };
    // The question answered by Escape leaves the map up and the level held.
    const auto escaped = [](const char* shot) {
        return [shot] {
            Shot(shot);
            EXPECT_TRUE(gametest::MapShown()) << TGameRun::TopModalName().CStr();
            const LevelSnapshot& held = TPlayer::GetIfMade()->GetSavedLevel();
            EXPECT_TRUE(held.valid);
            EXPECT_EQ(held.level, 2);
            EXPECT_EQ(held.money, left.money);
            EXPECT_EQ(StoredInt("is_save_level"), 1);
            EXPECT_EQ(StoredInt("save_level_money"), left.money);
            // The map's Enter plays its selected checkpoint: level 2.
            EXPECT_EQ(gametest::Map()->GetSelected(), 1);
            TGameRun::PressKey(platform::kVkReturn);
        };
    };
    // The question up and drawn: its "Go on" button's teal at (295, 353),
    // where the map under it shows its paper.
    const auto asked = [] {
        return TGameRun::IsTop("load_level") && TGameRun::FramePixel(295, 353) == kGoOnTeal;
    };
    const auto closed = [] { return !TGameRun::IsTop("load_level") && TGameRun::FramePixel(295, 353) != kGoOnTeal; };
    TGameRun run;
    NewPlayer(run);
    run.Await("the closed menu", ClosedMenu,
             [] {
                 TPlayer* player = TPlayer::GetIfMade();
                 player->NoteComicsSeen(0);  // no comics before the map
                 SCompleteLevel first;
                 first.level = 0;
                 first.result = 1;
                 player->SetLevelResult(0, first);  // level 2 is the map's next
                 player->SaveLevelState(Saved());
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
        .Step("the question from Play", asked,
              [] {
                  Shot("go_on_question.png");
                  TGameRun::PressKey(platform::kVkEscape);
              })
        .Step("the question closed", closed)
        .Do("still on the map", escaped("go_on_escaped_from_menu.png"))
        .Step("level 2 as it was left", restored, [] { TGameRun::PressKey(platform::kVkReturn); }, kSavedLevelLoadMs)
        .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
              [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the in-game menu", [] { return TGameRun::IsTop("in_game"); },
              [] { ASSERT_TRUE(TGameRun::Click("map_button")); })
        .Step("the question from the level", asked,
              [] {
                  left = TPlayer::GetIfMade()->GetSavedLevel();
                  EXPECT_TRUE(left.valid);
                  EXPECT_EQ(left.level, 2);
                  TGameRun::PressKey(platform::kVkEscape);
              })
        .Step("the question closed again", closed)
        .Do("still on the map", escaped("go_on_escaped_from_level.png"))
        .Step("level 2 as it was left again", restored, [] { TGameRun::TerminateFromOutside(); }, kSavedLevelLoadMs);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

// Level 5's tasks: (1) a working Lemonade Stand and Ring Toss, (2) the
// Lemonade Stand upgraded once, (3) 2,600 coins. Left from the start: both
// stalls built on plots 1 and 2, the Lemonade Stand stocked and at the
// upgrade level given, 1,500 coins. The Lemonade Stand is the second trade
// stall the build tab offers, the Ring Toss the first attraction.
LevelSnapshot LevelFiveLeft(int32_t lemonadeLevel)
{
    LevelSnapshot s;
    s.level = 5;
    s.valid = true;
    s.levelTime = 60000;
    s.money = 1500;
    s.mana = 200;
    s.workers = 5;
    // kind, description, slot, placed, level, broken, goods room
    s.gameObjects = {{kStallTrade, 1, 1, true, lemonadeLevel, false, 0}, {kStallAttraction, 0, 2, true, 0, false, 0}};
    return s;
}

TLevelStall* LevelFiveLemonade()
{
    for (int32_t i = 0; Level() != nullptr && i < Level()->GetStallCount(); ++i)
        if (TLevelStall* stall = Level()->GetStallAt(i); stall != nullptr && stall->kind == kStallTrade) return stall;
    return nullptr;
}

// The Lemonade Stand sold out, as the visitors leave it.
void EmptyLevelFiveLemonade()
{
    TLevelStall* stall = LevelFiveLemonade();
    ASSERT_NE(stall, nullptr);
    stall->SellGoods(stall->GetGoods());
    ASSERT_EQ(stall->GetGoods(), 0);
}

// The card's rows: each row's first, second and third texts.
std::vector<std::string> CardRows()
{
    std::vector<std::string> rows;
    const TIntroScreen* intro = Find<TIntroScreen>();
    if (intro == nullptr) return rows;
    const auto& texts = intro->GetTexts();
    for (int32_t r = 0; r < intro->GetTaskCount(); ++r)
        rows.push_back(std::string(texts[size_t(3 * r + 1)].graphic->GetText().CStr()) + "|" +
                       texts[size_t(3 * r + 2)].graphic->GetText().CStr() + "|" +
                       texts[size_t(3 * r + 3)].graphic->GetText().CStr());
    return rows;
}

std::string CardLine()
{
    const TIntroScreen* intro = Find<TIntroScreen>();
    return intro != nullptr ? intro->GetTexts().back().graphic->GetText().CStr() : "";
}

// The player leaves the running level through the in-game menu's "Main
// menu", which keeps it in the profile, and quits the game there.
void LeaveForTheMainMenu(TGameRun& run, const char* what)
{
    run.Do(what, [] { TGameRun::PressKey(platform::kVkEscape); })
        .Step("the in-game menu", [] { return TGameRun::IsTop("in_game"); },
              [] { ASSERT_TRUE(TGameRun::Click("main_menu_button")); })
        .Step("the main menu", ClosedMenu,
              [] {
                  EXPECT_EQ(StoredInt("is_save_level"), 1);
                  TGameRun::TerminateFromOutside();
              });
}

// Level 5 left at its second task and, later, at its third, each time with
// its Lemonade Stand sold out, which the first task asks to be working:
// after the game is started again, "Go on" brings back the task that was
// left, on the card and in the task window, and the next one follows when
// its conditions hold.
TEST(SavedLevelRun, ALevelLeftAtALaterTaskWithAStallSoldOutGoesOnAtThatTask)
{
    TGameRun run;
    NewPlayer(run);
    // Level 5 as a player had it (stocked, the first task met), left at its
    // second task once the stand sold out.
    run.Await("the closed menu", ClosedMenu,
             [] {
                 TPlayer* player = TPlayer::GetIfMade();
                 player->NoteComicsSeen(0);  // no comics before the map
                 player->SaveLevelState(LevelFiveLeft(0));
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
        .Await("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
        .Step("level 5 at its second task", IntroOf(5),
              [] {
                  EXPECT_EQ(Hud()->GetShownTaskGroup(), 1);
                  TGameRun::PressKey(platform::kVkReturn);
              },
              kSavedLevelLoadMs)
        .Step("the level running", [] { return TGameRun::IsTop("game_logic"); }, EmptyLevelFiveLemonade)
        .Idle(5);
    LeaveForTheMainMenu(run, "left at the second task");
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    // Started again: the question names the level; the second task, on the
    // card and in the window; with the stand stocked and upgraded the third
    // follows.
    static std::string lemonade;
    run.Await("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
        .Await("the question", [] { return TGameRun::IsTop("load_level"); },
              [] {
                  const auto* question = dynamic_cast<TText*>(TGameRun::FindBelowTop("question"));
                  ASSERT_NE(question, nullptr);
                  EXPECT_STREQ(question->GetText().CStr(), "You left level 5 unfinished. Go on with it?");
                  TGameRun::Click("yes");
              })
        .Step("level 5 under its card", IntroOf(5),
              [] {
                  Shot("resumed_second_task.png");
                  const HUD::STaskCondition& upgraded = Hud()->GetTaskGroups()[1].conditions[0];
                  lemonade = Level()->GetDescriptions(kStallTrade)[size_t(upgraded.description)]->name.CStr();
                  EXPECT_EQ(Hud()->GetShownTaskGroup(), 1);
                  EXPECT_EQ(Hud()->GetCompletedTaskCount(), 1);
                  EXPECT_EQ(CardRows(), std::vector<std::string>{lemonade + "| 1|"});
                  EXPECT_EQ(Find<TIntroScreen>()->GetTexts()[1].stars, 1);
                  EXPECT_EQ(CardLine(), LookUpLabel("intro_text_resumed").CStr());
                  TGameRun::PressKey(platform::kVkReturn);
              },
              kSavedLevelLoadMs)
        .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
              [] {
                  EXPECT_EQ(Hud()->GetShownTaskGroup(), 1) << "the stand is still sold out";
                  TLevelStall* stall = LevelFiveLemonade();
                  ASSERT_NE(stall, nullptr);
                  EXPECT_EQ(stall->GetGoods(), 0);
                  stall->AddGoods(stall->GetGoodsRoom());
                  stall->Upgrade(true);
              })
        .Step("the third task", [] { return Hud()->GetShownTaskGroup() == 2; }, EmptyLevelFiveLemonade, 60000)
        .Idle(5);
    LeaveForTheMainMenu(run, "left at the third task");
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    // Started again: the third task, the last; its coins win the level.
    run.Await("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
        .Await("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
        .Step("level 5 under its card", IntroOf(5),
              [] {
                  Shot("resumed_third_task.png");
                  EXPECT_EQ(Hud()->GetShownTaskGroup(), 2);
                  EXPECT_EQ(Hud()->GetCompletedTaskCount(), 2);
                  const std::vector<std::string> rows = CardRows();
                  ASSERT_EQ(rows.size(), 1u);
                  EXPECT_EQ(rows[0].substr(rows[0].find('|')), "| 2,600|") << rows[0];
                  EXPECT_EQ(CardLine(), LookUpLabel("intro_text_resumed_last").CStr());
                  TGameRun::PressKey(platform::kVkReturn);
              },
              kSavedLevelLoadMs)
        .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
              [] {
                  EXPECT_EQ(Hud()->GetShownTaskGroup(), 2);
                  EXPECT_FALSE(Level()->IsWinSequenceRunning());
                  Level()->GetEconomic().SetMoney(2600);
              })
        .Step("won", [] { return Level()->IsWinSequenceRunning(); }, [] { TGameRun::TerminateFromOutside(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

// The text of a row of the result card's digits, read from its cells (each
// row holds its characters from the last to the first).
std::string CardDigits(const TGameOverScreen& card, size_t row)
{
    std::string text;
    const auto& cells = card.GetCells();
    if (row >= cells.size()) return text;
    for (const auto& cell : cells[row])
        if (cell.graphic) text = std::string(cell.graphic->GetText().CStr()) + text;
    return text;
}

// What a level kept when it was left at its last task, 616 goods sold (as
// the crate counter read when story level 21 was quit), and the coins that
// then win it.
struct SResumedCardCase
{
    int32_t level;
    int32_t lastTaskGroup;
    int32_t winningMoney;
    int32_t levelTime;
};

LevelSnapshot ResumedCardLeft(const SResumedCardCase& c)
{
    LevelSnapshot s;
    if (c.level == 5)
    {
        s = LevelFiveLeft(1);
    }
    else
    {
        s.level = c.level;
        s.valid = true;
        s.money = 1500;
        s.mana = 200;
        s.workers = 5;
        // A shop selling and a ride giving luck, as the player left them.
        // kind, description, slot, placed, level, broken, goods room
        s.gameObjects = {{kStallTrade, 0, 1, true, 0, false, 0}, {kStallAttraction, 0, 2, true, 0, false, 0}};
    }
    s.levelTime = c.levelTime;
    s.goodsSold = 616;
    s.taskGroup = c.lastTaskGroup;
    return s;
}

// Every field of the result card shown over the level, against what the
// level counted.
void ResumedCardFields(int32_t level, int32_t money, int32_t coverage, int32_t goods)
{
    Shot(("resumed_result_card_" + std::to_string(level) + ".png").c_str());
    const TGameOverScreen* card = Find<TGameOverScreen>();
    ASSERT_NE(card, nullptr);
    const SCompleteLevel& result = TPlayer::GetIfMade()->GetLastResult();
    EXPECT_EQ(result.goodsSold, goods);
    EXPECT_GE(goods, 616);
    EXPECT_EQ(result.level, level - 1);
    EXPECT_EQ(result.money, money);
    EXPECT_EQ(result.coverage, coverage);
    ASSERT_EQ(card->GetRowCount(), 3);
    ASSERT_EQ(card->GetCells().size(), 3u);
    const int32_t counted[] = {money, coverage, goods};
    const char* const values[] = {"total_money_value", "lucky_value", "good_value"};
    const char* const formats[] = {"game_over_money_value", "game_over_lucky_value", "game_over_good_value"};
    for (size_t row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(values[row]);
        EXPECT_EQ(CardDigits(*card, row), FormatThousands(counted[row], "%d").CStr());
        for (const auto& cell : card->GetCells()[row])
        {
            EXPECT_TRUE(cell.visible);
            ASSERT_TRUE(cell.graphic);
            const TRect ink = cell.graphic->GetTextBounds(1.0f);
            EXPECT_GT(ink.right, ink.left) << cell.graphic->GetText().CStr();
            EXPECT_GE(cell.box.left + ink.left, 0);
            EXPECT_LE(cell.box.left + ink.right, 800);
        }
        const auto* text = dynamic_cast<const TText*>(TGameRun::FindBelowTop(values[row]));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->IsVisible());
        EXPECT_STREQ(text->GetText().CStr(),
                     FormatDataAmounts(LookUpLabel(formats[row]), {counted[row]}).CStr());
        const TTextGraphic* shown = text->GetTextGraphic();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetLineCount(), 1);
        EXPECT_STREQ(shown->GetText().CStr(), text->GetText().CStr());
    }
}

// The level won: the card, once every row has counted up by itself (as the
// player watched it), shows what the level counted when it was won, as the
// level itself still does under the card; then the game ends.
void ResumedCardCountedInFull(TGameRun& run, int32_t level)
{
    static int32_t money = 0;
    static int32_t coverage = 0;
    static int32_t goods = 0;
    static int32_t shownLevel = 0;
    shownLevel = level;
    // Its counts stand still from its end on, however many frames pass
    // before a step looks.
    run.Step("won", [] { return Level()->IsEnded(); },
             [] {
                 money = Level()->GetEconomic().GetMoney();
                 coverage = Level()->GetEconomic().GetCoverage();
                 goods = Level()->GetGoodsSold();
             },
             60000)
        .Step("the card over the level", [] { return TGameRun::IsTop("game_over"); },
              [] {
                  EXPECT_EQ(Level()->GetEconomic().GetMoney(), money);
                  EXPECT_EQ(Level()->GetEconomic().GetCoverage(), coverage);
                  EXPECT_EQ(Level()->GetGoodsSold(), goods);
              },
              60000)
        .Step("every row counted in full",
              [] {
                  const TGameOverScreen* card = Find<TGameOverScreen>();
                  return card != nullptr && !card->IsFadePending() && !card->IsCounting();
              },
              {}, 60000)
        .Idle(5)
        .Do("the card's fields",
            [] {
                ResumedCardFields(shownLevel, money, coverage, goods);
                TGameRun::TerminateFromOutside();
            });
}

// A level quit and resumed (the game ended in between) and then won: every
// field of its result card is what the level counted: the coins, the luck
// and the goods sold (616 before it was left, as the crate counter said),
// in the digits (each one drawing ink inside the window) and in the words
// under each label (on their line, inside their box), every row shown.
// Story level 21 showed its goods row blank; level 5 is the first with all
// three rows.
TEST(SavedLevelRun, AResumedLevelsResultCardShowsWhatTheLevelCounted)
{
    // Level 21 won in time and, left past its clock, with the lowest medal.
    for (const SResumedCardCase c : {SResumedCardCase{5, 2, 2600, 60000}, SResumedCardCase{21, 3, 4600, 60000},
                                     SResumedCardCase{21, 3, 4600, 610000}})
    {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.levelTime) + " ms");
        static SResumedCardCase current;
        current = c;
        TGameRun run;
        NewPlayer(run);
        run.Await("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     player->NoteComicsSeen(0);  // no comics before the map
                     ASSERT_TRUE(player->SaveLevelState(ResumedCardLeft(current)));
                     TGameRun::TerminateFromOutside();
                 });
        ASSERT_EQ(run.Run(), 0);
        ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

        run.Await("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
            .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
            .Await("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
            .Step("the level under its card", [] { return IntroOf(current.level)(); },
                  [] {
                      EXPECT_EQ(Level()->GetGoodsSold(), 616);
                      TGameRun::PressKey(platform::kVkReturn);
                  },
                  kSavedLevelLoadMs)
            .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
                  [] {
                      EXPECT_EQ(Hud()->GetShownTaskGroup(), current.lastTaskGroup);
                      Level()->GetEconomic().SetMoney(current.winningMoney);
                  });
        ResumedCardCountedInFull(run, current.level);
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    }
}

// Story level 21 as the player met it: opened from the map once levels
// 1-20 were won, played a while (616 goods sold), left through the in-game
// menu, which keeps it, the game ended; started again, "Go on" brings it
// back, its tasks are met, and the card counts its rows up by itself.
TEST(SavedLevelRun, LevelTwentyOneLeftFromTheMenuAndResumedShowsItsGoodsOnTheCard)
{
    TGameRun run;
    NewPlayer(run);
    run.Await("the closed menu", ClosedMenu,
             [] {
                 TPlayer* player = TPlayer::GetIfMade();
                 WinStoryLevels(20, 1000);
                 for (int n = 0; n < 3; ++n) player->NoteComicsSeen(n);
                 for (int n = 0; n < 2; ++n) player->NoteMapEffectSeen(n);
                 TGameRun::PressKey(platform::kVkReturn);
             })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("the map at level 21",
              [] { return gametest::MapShown() && !gametest::Map()->IsEffectRunning(); },
              [] {
                  EXPECT_EQ(gametest::Map()->GetSelected(), 20);
                  TGameRun::PressKey(platform::kVkReturn);
              },
              kSavedLevelLoadMs)
        .Step("level 21 under its card", IntroOf(21), [] { TGameRun::PressKey(platform::kVkReturn); },
              kSavedLevelLoadMs)
        .Step("level 21 runs a while", [] { return TGameRun::IsTop("game_logic") && gametest::Clock() > 2000; },
              [] { Level()->SetGoodsSold(616); }, 60000)
        .Idle(5);
    LeaveForTheMainMenu(run, "left part way");
    ASSERT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    run.Await("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
        .Await("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
        .Step("level 21 under its card", IntroOf(21),
              [] {
                  // The level's open shop may sell on between the count set
                  // and the save; never a count below it.
                  EXPECT_GE(Level()->GetGoodsSold(), 616);
                  TGameRun::PressKey(platform::kVkReturn);
              },
              kSavedLevelLoadMs)
        .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
              [] {
                  Level()->GetGameInfo().gofTime = 500;
                  // The HUD's call when every task is done.
                  Level()->FinishLevel(true);
              });
    ResumedCardCountedInFull(run, 21);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

// How a player leaves a running level; each way keeps it for "Go on".
enum class TLeaveBy
{
    kMenu,
    kWindowClose,
    kTerminate,
    kFocusThenClose
};

struct SLeaveCase
{
    TLeaveBy by;
    const char* name;
    int32_t resumes;
};

// Leaves the running level the way named; the game ends with it (the
// question's "Yes" after a window close).
void LeaveLevelTwentyOne(TGameRun& run, TLeaveBy by)
{
    if (by == TLeaveBy::kMenu)
    {
        LeaveForTheMainMenu(run, "left");
        return;
    }
    if (by == TLeaveBy::kTerminate)
    {
        run.Do("terminated", [] { TGameRun::TerminateFromOutside(); });
        return;
    }
    if (by == TLeaveBy::kFocusThenClose)
        run.Do("focus lost", [] { TGameRun::SetFocus(false); }).Idle(10);
    run.Do("window closed", [] { TGameRun::CloseWindow(); })
        .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
              [] { ASSERT_TRUE(TGameRun::Click("yes")); });
}

// Story level 21 played from the map with its shop selling (616 goods sold,
// then what the shop sells on), left by a window close answered "Yes", by a
// termination from outside, and by a close after the focus was lost, that
// one left and resumed twice: each time the level comes back with at least
// the goods it had sold, the shop sells on, and once it is won its card
// shows every field the level counted.
TEST(SavedLevelRun, LevelTwentyOneLeftByEveryWayWithItsShopSellingShowsItsCountsOnTheCard)
{
    for (const SLeaveCase c : {SLeaveCase{TLeaveBy::kWindowClose, "window close", 1},
                               SLeaveCase{TLeaveBy::kTerminate, "termination", 1},
                               SLeaveCase{TLeaveBy::kFocusThenClose, "focus lost, then close", 2}})
    {
        SCOPED_TRACE(c.name);
        static int32_t leftWith = 0;
        TGameRun run;
        NewPlayer(run);
        run.Step("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     WinStoryLevels(20, 1000);
                     for (int n = 0; n < 3; ++n) player->NoteComicsSeen(n);
                     for (int n = 0; n < 2; ++n) player->NoteMapEffectSeen(n);
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Step("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
            .Step("the map at level 21",
                  [] { return gametest::MapShown() && !gametest::Map()->IsEffectRunning(); },
                  [] { TGameRun::PressKey(platform::kVkReturn); }, kSavedLevelLoadMs)
            .Step("level 21 under its card", IntroOf(21), [] { TGameRun::PressKey(platform::kVkReturn); },
                  kSavedLevelLoadMs)
            .Step("level 21 runs", [] { return TGameRun::IsTop("game_logic"); },
                  [] { Level()->SetGoodsSold(616); }, 60000)
            .Step("its shop sells", [] { return Level()->GetGoodsSold() > 616; },
                  [] { leftWith = Level()->GetGoodsSold(); }, 120000);
        LeaveLevelTwentyOne(run, c.by);
        EXPECT_EQ(run.Run(), 0);
        ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

        for (int again = 1; again < c.resumes; ++again)
        {
            run.Step("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
                .Step("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
                .Step("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
                .Step("level 21 under its card", IntroOf(21),
                      [] {
                          EXPECT_GE(Level()->GetGoodsSold(), leftWith);
                          TGameRun::PressKey(platform::kVkReturn);
                      },
                      kSavedLevelLoadMs)
                .Step("level 21 runs again", [] { return TGameRun::IsTop("game_logic"); }, {}, 60000)
                .Step("its shop sells again", [] { return Level()->GetGoodsSold() > leftWith; },
                      [] { leftWith = Level()->GetGoodsSold(); }, 120000);
            LeaveLevelTwentyOne(run, c.by);
            EXPECT_EQ(run.Run(), 0);
            ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        }

        run.Step("the closed menu", ClosedMenu, [] { TGameRun::PressKey(platform::kVkReturn); })
            .Step("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
            .Step("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
            .Step("level 21 under its card", IntroOf(21),
                  [] {
                      EXPECT_GE(Level()->GetGoodsSold(), leftWith);
                      TGameRun::PressKey(platform::kVkReturn);
                  },
                  kSavedLevelLoadMs)
            .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
                  [] {
                      Level()->GetGameInfo().gofTime = 500;
                      Level()->FinishLevel(true);
                  });
        ResumedCardCountedInFull(run, 21);
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    }
}

// Level 21 resumed and won; while its card counts the goods row the focus
// is lost (the pause comes over the card) and comes back, or the window is
// closed and the question answered "No": the card counts on, and every row
// ends with its digits shown and its words at full strength.
TEST(SavedLevelRun, AResultCardDisturbedWhileItCountsShowsEveryRow)
{
    for (int how = 0; how < 2; ++how)
    {
        static int current;
        current = how;
        SCOPED_TRACE(how == 0 ? "focus lost" : "window closed");
        TGameRun run;
        NewPlayer(run);
        run.Step("the closed menu", ClosedMenu,
                 [] {
                     TPlayer* player = TPlayer::GetIfMade();
                     player->NoteComicsSeen(0);  // no comics before the map
                     ASSERT_TRUE(player->SaveLevelState(ResumedCardLeft(SResumedCardCase{21, 3, 4600, 60000})));
                     TGameRun::PressKey(platform::kVkReturn);
                 })
            .Step("the open menu", MenuOpen, [] { TGameRun::Click("play_button"); })
            .Step("the question", [] { return TGameRun::IsTop("load_level"); }, [] { TGameRun::Click("yes"); })
            .Step("the level under its card", [] { return IntroOf(21)(); },
                  [] { TGameRun::PressKey(platform::kVkReturn); }, kSavedLevelLoadMs)
            .Step("the level running", [] { return TGameRun::IsTop("game_logic"); },
                  [] { Level()->GetEconomic().SetMoney(4600); })
            .Step("the goods row counting",
                  [] {
                      const TGameOverScreen* card = Find<TGameOverScreen>();
                      return card != nullptr && card->IsCounting() && card->GetCurrentRow() == 2;
                  },
                  [] {
                      if (current == 0)
                          TGameRun::SetFocus(false);
                      else
                          TGameRun::CloseWindow();
                  },
                  60000)
            .Step("the pause or the question over the card",
                  [] { return TGameRun::IsTop(current == 0 ? "pause" : "quit"); },
                  [] {
                      if (current == 0)
                          TGameRun::SetFocus(true);
                      else
                          TGameRun::Click("no");
                  })
            .Step("the card on top", [] { return TGameRun::IsTop("game_over"); })
            .Step("every row counted in full",
                  [] {
                      const TGameOverScreen* card = Find<TGameOverScreen>();
                      return card != nullptr && !card->IsFadePending() && !card->IsCounting();
                  },
                  {}, 30000)
            .Do("the fields", [] {
                const SCompleteLevel& counted = TPlayer::GetIfMade()->GetLastResult();
                ResumedCardFields(21, counted.money, counted.coverage, counted.goodsSold);
                EXPECT_EQ(counted.money, Level()->GetEconomic().GetMoney());
                EXPECT_EQ(counted.coverage, Level()->GetEconomic().GetCoverage());
                EXPECT_EQ(counted.goodsSold, Level()->GetGoodsSold());
                TGameRun::TerminateFromOutside();
            });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    }
}

// One flipped bit in the header of a saved-level value's chunk (byte 1236
// bit 0 of a one-player profile: the length of the chunk of
// "save_level_money", which then ran past the end of the file) dropped the
// value without naming whose it was: the player got the damage notice, and
// "Go on" resumed level 1 with 1 coin instead of 1,520. The notice says the
// level is not offered, and Play goes to the map without the question.
TEST(SavedLevelRun, AFlipThatDropsASavedLevelValueOffersNoGoOn)
{
    static std::string cipherKey;
    TGameRun run;
    NewPlayer(run);
    run.Await("the closed menu", ClosedMenu, [] {
        TPlayer* player = TPlayer::GetIfMade();
        player->NoteComicsSeen(0);  // no comics before the map
        LevelSnapshot left = Saved();
        left.level = 1;
        left.money = 1520;
        ASSERT_TRUE(player->SaveLevelState(left));
        cipherKey = GetSetting("encryptionkey").CStr();
        TGameRun::TerminateFromOutside();
    });
    ASSERT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();

    const std::filesystem::path file = run.UserData() / "users" / "prefs.dat";
    std::string bytes = filetest::ReadAll(file);
    const size_t chunk = filetest::FindPrefsValueChunk(bytes, cipherKey.c_str(), 1, "save_level_money");
    ASSERT_NE(chunk, std::string::npos);
    // Bit 0 of the length's third byte: the length grows by 65,536 and the
    // chunk runs past the end of the file (the kind of byte 1236 was).
    const size_t at = chunk + 6;
    const uint32_t length = static_cast<unsigned char>(bytes[chunk + 4]) |
                            (static_cast<unsigned char>(bytes[chunk + 5]) << 8);
    ASSERT_GT((length | 0x10000u) + 8, bytes.size() - chunk);
    std::printf("the byte flipped: %zu of %zu\n", at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    filetest::WriteAll(file, bytes);

    run.Step("the damage notice", [] { return TGameRun::IsTop("profile_damaged"); },
             [] {
                 Shot("profile_damaged_level.png");
                 const std::string text = TopModalText("notice");
                 EXPECT_NE(text.find("What could be read is kept"), std::string::npos) << text;
                 // Naming the player, the level and where the damaged file is.
                 EXPECT_NE(text.find("The unfinished level 1 of Ann could not be read whole and is "
                                     "not offered."),
                           std::string::npos)
                     << text;
                 EXPECT_NE(text.find("Some of the progress of Ann could not be read."), std::string::npos) << text;
                 EXPECT_NE(text.find("users/prefs.dat.bad."), std::string::npos) << text;
                 EXPECT_FALSE(TPlayer::GetIfMade()->GetSavedLevel().valid);
                 ASSERT_TRUE(TGameRun::Click("ok"));
             })
        .Await("the closed menu", [] { return ClosedMenu() && TGameRun::IsTop("main_menu"); },
              [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the open menu", MenuOpen, [] { ASSERT_TRUE(TGameRun::Click("play_button")); })
        .Step("the map", gametest::MapShown)
        .Idle(20)
        .Do("no question", [] {
            EXPECT_FALSE(TGameRun::IsTop("load_level")) << TGameRun::TopModalName().CStr();
            EXPECT_TRUE(gametest::MapShown());
            EXPECT_EQ(StoredInt("is_save_level"), 0);
            TGameRun::TerminateFromOutside();
        });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_EQ(filetest::ReadAll(file.string() + ".bad"), bytes);
}

// Level 2's layout with a background picture that does not exist and no
// other picture than its slots.
std::string LayoutWithoutBackground()
{
    std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/assets/scripts/levels/level_2_gr.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string layout = text.str();
    const size_t from = layout.find("LandElement=");
    const size_t to = layout.find("Slot=");
    if (from == std::string::npos || to == std::string::npos) return std::string();
    return layout.substr(0, from) +
           "LandElement=\n{\n\t{0,\"location_0:images/game_logic/location_0/none\",400,300,0,0,0},\n"
           "\t{0,\"location_0:images/game_logic/location_0/none\",400,300,0,0,0},\n}\n" +
           layout.substr(to);
}

// The share of black pixels in the middle of the frame, where the intro card
// stood and the level draws nothing but walkers.
double BlackShare()
{
    int black = 0, all = 0;
    for (int y = 200; y <= 400; y += 20)
        for (int x = 240; x <= 560; x += 20)
        {
            ++all;
            if (TGameRun::FramePixel(x, y) == 0) ++black;
        }
    return double(black) / all;
}

TEST(SavedLevelRun, ALevelWithoutItsBackgroundDrawsOnACleanedFrame)
{
    static const std::string layout = LayoutWithoutBackground();
    ASSERT_FALSE(layout.empty());
    TGameRun run;
    NewPlayer(run);
    run.Await("the closed menu", ClosedMenu,
             [] {
                 RegisterMemoryFileByName("scripts/levels/level_2_gr.lua", layout.data(), layout.size());
                 TPlayer::GetIfMade()->SetLevelToPlay(2);
                 TWindowManager* wm = GetWindowManager();
                 ASSERT_TRUE(
                     wm->RunScriptForWindow(wm->GetTopModal(), "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
             })
        .Step("level 2 under its card", IntroOf(2), {}, kSavedLevelLoadMs)
        .Idle(30)
        .Do("the card drawn over a black level",
            [] {
                Shot("no_background_intro.png");
                TGameRun::PressKey(platform::kVkReturn);
            })
        .Step("the card gone", [] { return TGameRun::IsTop("game_logic"); })
        // The card's veil fades out over a few frames; the level under it is black.
        .Step("the veil faded", [] { return BlackShare() >= 0.9; }, {}, kSavedLevelLoadMs)
        .Do("no trail of it",
            [&run] {
                Shot("no_background_level.png");
                EXPECT_GE(BlackShare(), 0.9);
                const std::string log = run.Log();
                const std::string line = "level_2_gr.lua: no picture location_0:images/game_logic/location_0/none;";
                const size_t at = log.find(line);
                EXPECT_NE(at, std::string::npos) << log;
                EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once\n" << log;
                EXPECT_NE(log.find("level_2_gr.lua: no picture location_0:images/game_logic/location_0/none_snow;"),
                          std::string::npos);
                TGameRun::TerminateFromOutside();
            });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
}

}  // namespace
