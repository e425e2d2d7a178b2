// The profile list in the whole game, headless: opened from the menu with
// no profile, it asks for a name at once; the typed name becomes the
// current profile through the list; a second profile is added and renamed,
// the first deleted after the question, and the second chosen, each step
// reaching the profile file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestDeadline.h"
#include "core/Event.h"
#include "core/FileTestSupport.h"
#include "core/Folders.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/ProfileScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "graphics/TextGraphic.h"
#include "host/App.h"
#include "host/AppHost.h"
#include "platform/Keys.h"
#include "script/Script.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::TopModalText;

namespace
{

bool IsTop(const char* name)
{
    return TGameRun::TopModalName() == TString(name);
}

TProfileScreen* List()
{
    return static_cast<TProfileScreen*>(TGameRun::FindWindowOfClass(TProfileScreen::ClassId()));
}

// An event as the platform hands it over.
void Push(int32_t type, TPoint at, int32_t data = 0)
{
    TApp* app = GetApp();
    TAppHost* host = app != nullptr ? app->GetHost() : nullptr;
    if (host == nullptr) return;
    TEvent ev;
    ev.Set(type, at.x, at.y, data, 0);
    host->pendingEvents.push_back(ev);
}

// Typed text.
void Type(const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        Push(kEventCharUtf8, TPoint(0, 0), static_cast<unsigned char>(*c));
}

// Opens the list as the menu's profile button does: from the game's script
// coroutine, waiting for it to close.
void OpenList()
{
    TWindowManager* wm = GetWindowManager();
    ASSERT_NE(wm, nullptr);
    static_cast<TWindowScript*>(wm->GetScript())->DoLuaString(
        "table.insert(gCommandQueue, function() "
        "DoModal('scripts/core/screen/profile.lua') end)");
}

std::string Names()
{
    std::string out;
    TPlayer* player = TPlayer::GetIfMade();
    for (int i = 0; player != nullptr && i < player->GetNumUsers(); ++i)
        out += std::string(i ? " " : "") + player->GetUserName(i).CStr();
    return out;
}

TEST(ProfileRun, MakeRenameDeleteAndChooseProfilesThroughTheList)
{
    TGameRun run;
    auto menuUp = []
    {
        auto* menu = static_cast<TMainMenuScreen*>(
            TGameRun::FindWindowOfClass(TMainMenuScreen::ClassId()));
        return menu != nullptr && !menu->IsFirstFrame();
    };
    std::string afterFirst, afterSecond, afterRename, afterDelete;
    int currentAfterFirst = -2, currentAtEnd = -2;
    std::string currentName;
    // With no profile the menu opens the list itself, and the list presses
    // "new" at once.
    run.Await("the menu", menuUp, [] {}, 60000)
        .Await("the name dialog at once", [] { return IsTop("profile_name"); },
              [] { Type("Ann"); })
        .Idle(3)
        .Do("Enter", [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("back on the list with a row", [] { return IsTop("profile") && List() && List()->GetRowCount() == 1; },
              [&] { afterFirst = Names(); TGameRun::PressKey(platform::kVkReturn); })
        .Await("the list closed on Enter", [] { return List() == nullptr; },
              [&] { currentAfterFirst = TPlayer::GetInstance()->GetCurrentUser(); OpenList(); })
        // A second profile.
        .Await("the list again", [] { return IsTop("profile") && List() != nullptr; },
              [] { TGameRun::Click("new"); })
        .Await("the name dialog", [] { return IsTop("profile_name"); },
              // A taken name is refused; the dialog stays.
              [] { Type("Ann"); })
        .Idle(3)
        .Do("OK on a taken name", [] { TGameRun::PressKey(platform::kVkReturn); })
        .Idle(10)
        .Await("still asking", [] { return IsTop("profile_name"); },
              [] {
                  for (int i = 0; i < 3; ++i) TGameRun::PressKey(platform::kVkBack);
                  Type("Bo");
              })
        .Idle(3)
        .Do("OK", [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("two rows, the new one selected",
              [] { return IsTop("profile") && List()->GetRowCount() == 2; },
              [&] {
                  afterSecond = Names();
                  TGameRun::Click("rename_button");
              })
        .Await("the rename dialog", [] { return IsTop("profile_name"); },
              [] { Type("Bea"); })
        .Idle(3)
        .Do("OK", [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("renamed", [] { return IsTop("profile") && List()->GetRowName(1) == TString("Bea"); },
              [&] {
                  afterRename = Names();
              })
        .Idle(5)
        .Do("a click on the first profile", [] {
            const TRect r = List()->GetRowRect(0);
            const TPoint p = List()->ToScreen(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            Push(kEventMouseMove, p);
            Push(kEventLeftDown, p);
            Push(kEventLeftUp, p);
        })
        .Await("the first profile selected", [] { return List()->GetSelection() == 0; },
              [] { TGameRun::Click("delete"); })
        .Await("the question", [] { return IsTop("profile_delete"); },
              [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("one row left", [] { return IsTop("profile") && List()->GetRowCount() == 1; },
              [&] {
                  afterDelete = Names();
                  TGameRun::PressKey(platform::kVkReturn);
              })
        .Await("the list closed", [] { return List() == nullptr; },
              [&] {
                  TPlayer* player = TPlayer::GetInstance();
                  currentAtEnd = player->GetCurrentUser();
                  currentName = player->GetName().CStr();
                  TGameRun::TerminateFromOutside();
              });
    run.Run();
    EXPECT_TRUE(run.Failures().empty()) << run.Failures().front() << "\n" << run.Log();
    EXPECT_EQ(afterFirst, "Ann");
    EXPECT_EQ(currentAfterFirst, 0);
    EXPECT_EQ(afterSecond, "Ann Bo");
    EXPECT_EQ(afterRename, "Ann Bea");
    EXPECT_EQ(afterDelete, "Bea");
    EXPECT_EQ(currentAtEnd, 0);
    EXPECT_EQ(currentName, "Bea");
}

bool ProfileShown(const char* name)
{
    TWindow* w = TGameRun::FindBelowTop(name);
    return w != nullptr && w->IsVisible();
}

// What the list shows when it holds no profile: no arrows, and only the
// button that makes one.
void ExpectAnEmptyList()
{
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetRowCount(), 0);
    for (const char* hidden : {"up_button", "down_button", "rename_button", "delete", "select_button"})
        EXPECT_FALSE(ProfileShown(hidden)) << hidden;
    EXPECT_TRUE(ProfileShown("new"));
}

// The menu's greeting, "" when there is none.
std::string Greeting()
{
    TWindow* w = TGameRun::FindWindowOfClass(TMainMenuScreen::ClassId());
    w = w != nullptr ? w->FindChild("player_name", -1) : nullptr;
    return w != nullptr && w->IsKindOf(TText::ClassId()) ? static_cast<TText*>(w)->GetText().CStr()
                                                         : "?";
}

// The text lies on one line inside its box.
void ExpectOneLineWithin(const TTextGraphic* text, int width, const char* what)
{
    ASSERT_NE(text, nullptr) << what;
    EXPECT_EQ(text->GetLineCount(), 1) << what;
    const TRect bounds = text->GetTextBounds(1.0f);
    EXPECT_GE(bounds.left, 0) << what;
    EXPECT_LE(bounds.right, width) << what;
    EXPECT_GE(bounds.top, 0) << what;
}

TEST(ProfileRun, AnEmptyListALongNameAndTheGreetingOfAPlayerDeleted)
{
    TGameRun run;
    const char* const kLong = "WWWWWWWWWWWWWWWW";
    run.Await("the name dialog at once", [] { return IsTop("profile_name"); },
             [] { TGameRun::PressKey(platform::kVkEscape); }, 60000)
        .Await("cancelled: the empty list", [] { return IsTop("profile") && List() != nullptr; },
              []
              {
                  ExpectAnEmptyList();
                  // Nothing to choose: Enter leaves nothing behind.
                  TGameRun::PressKey(platform::kVkReturn);
              })
        .Idle(5)
        .Await("still the list", [] { return IsTop("profile"); },
              [] { EXPECT_TRUE(TGameRun::Click("new")); })
        .Await("the name dialog", [] { return IsTop("profile_name"); },
              [kLong] { TGameRun::TypeText(kLong); })
        .Await("sixteen letters typed", [] { return IsTop("profile_name"); },
              [] { TGameRun::PressKey(platform::kVkReturn); })
        .Await("the long name's row", [] { return IsTop("profile") && List()->GetRowCount() == 1; },
              [kLong]
              {
                  EXPECT_EQ(List()->GetRowName(0), TString(kLong));
                  const TRect row = List()->GetRowRect(0);
                  ExpectOneLineWithin(List()->GetRowText(0), row.right - row.left, "the row");
                  for (const char* shown : {"rename_button", "delete", "select_button"})
                      EXPECT_TRUE(ProfileShown(shown)) << shown;
                  EXPECT_FALSE(ProfileShown("up_button"));
                  EXPECT_FALSE(ProfileShown("down_button"));
                  TGameRun::PressKey(platform::kVkReturn);
              })
        .Await("chosen: the menu greets the player", [] { return IsTop("main_menu"); },
              [kLong]
              {
                  EXPECT_EQ(Greeting(), std::string("Welcome, ") + kLong + "!");
                  TWindow* label = TGameRun::FindBelowTop("player_name");
                  ASSERT_NE(label, nullptr);
                  ExpectOneLineWithin(static_cast<TText*>(label)->GetTextGraphic(),
                                      label->GetWidth(), "the greeting");
                  OpenList();
              })
        .Await("the list over the menu", [] { return IsTop("profile") && List() != nullptr; },
              [] { EXPECT_TRUE(TGameRun::Click("delete")); })
        .Await("the question", [] { return IsTop("profile_delete"); },
              [] { EXPECT_TRUE(TGameRun::Click("yes")); })
        .Await("the current player gone",
              [] { return IsTop("profile") && List()->GetRowCount() == 0; },
              []
              {
                  ExpectAnEmptyList();
                  EXPECT_EQ(Greeting(), "");
                  TGameRun::TerminateFromOutside();
              });
    run.Run();
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << "\n" << run.Log();
}

// The list's rows as the profile screen holds them, and the profile file's
// size, checked once it is up with the rows of two players: Ann and the one
// named long.
void ExpectTheLongNameListedShort(const std::filesystem::path& file, const char* kept)
{
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetRowName(0), TString("Ann"));
    EXPECT_EQ(List()->GetRowName(1), TString(kept));
    const TRect row = List()->GetRowRect(1);
    ExpectOneLineWithin(List()->GetRowText(1), row.right - row.left, "the long name's row");
    EXPECT_LT(std::filesystem::file_size(file), 64u * 1024u);
}

// One script call stored a 4 MB player name (CreateNewUser queued from the
// menu), and from then on "Change player" froze drawing it, at every start.
// The name is kept as sixteen letters, the profile stays small, and the list
// comes up with it in its row; a profile that holds such a name already (an
// older game's) is read with the name cut, said in the damage notice, and
// the file as it was is kept beside it.
TEST(ProfileRun, AFourMegabyteNameFromAScriptOrAStoredFileIsListedShort)
{
    const testdeadline::TTestDeadline deadline(400, "the list of a long name did not come up");
    static std::string cipherKey, installKey;
    TGameRun run;
    const std::filesystem::path file = run.UserData() / "users" / "prefs.dat";
    StartFromKeptOpening(
        run,
        []
        {
            cipherKey = GetSetting("encryptionkey").CStr();
            installKey = GetSetting("installkey").CStr();
            TWindowManager* wm = GetWindowManager();
            ASSERT_NE(wm, nullptr);
            static_cast<TWindowScript*>(wm->GetScript())
                ->DoLuaString("table.insert(gCommandQueue, function() "
                              "CreateNewUser(string.rep('N', 4000000)) end)");
        });
    run.Await("the new player", [] { return TPlayer::GetIfMade()->GetNumUsers() == 2; }, [] { OpenList(); })
        .Await("the list with the new player",
             [] { return IsTop("profile") && List() != nullptr && List()->GetRowCount() == 2; })
        .Idle(3)
        .Do("its rows drawn", [file] {
            ExpectTheLongNameListedShort(file, "NNNNNNNNNNNNNNNN");
            TGameRun::TerminateFromOutside();
        });
    ASSERT_EQ(run.Run(), 0) << run.FailureText() << "\n" << run.Log();
    ASSERT_TRUE(run.Failures().empty()) << run.FailureText() << "\n" << run.Log();

    // The second player's name as an older game stored it.
    SetUserDataFolder(TString(file.parent_path().c_str()));
    SetSetting("encryptionkey", cipherKey.c_str());
    SetSetting("installkey", installKey.c_str());
    {
        TPrefs prefs(true);
        ASSERT_EQ(prefs.GetUserCount(), 2);
        prefs.SetValue("name", std::string(4000000, 'M').c_str(), 1);
        ASSERT_TRUE(prefs.Save());
    }
    ClearSettings();
    const std::string written = filetest::ReadAll(file);
    run.Await("the damage notice", [] { return IsTop("profile_damaged"); },
             []
             {
                 const std::string text = TopModalText("notice");
                 EXPECT_NE(text.find("The name of player 2 was longer than a name can be: the progress "
                                     "is kept as \"MMMMMMMMMMMMMMMM\""),
                           std::string::npos)
                     << text;
                 EXPECT_TRUE(TGameRun::Click("ok"));
             })
        .Await("the notice closed", [] { return IsTop("main_menu"); }, [] { OpenList(); })
        .Await("the list with the player named short",
              [] { return IsTop("profile") && List() != nullptr && List()->GetRowCount() == 2; })
        .Idle(3)
        .Do("its rows drawn", [file] {
            ExpectTheLongNameListedShort(file, "MMMMMMMMMMMMMMMM");
            TGameRun::TerminateFromOutside();
        });
    EXPECT_EQ(run.Run(), 0) << run.FailureText() << "\n" << run.Log();
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << "\n" << run.Log();
    // Compared whole, not printed: megabytes.
    EXPECT_TRUE(filetest::ReadAll(file.string() + ".bad") == written);
}

}  // namespace
