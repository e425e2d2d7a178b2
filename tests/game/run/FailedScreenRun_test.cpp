// A screen after the first whose script fails as it opens, in a whole-game
// run on the shipped content with the options screen's script replaced: the
// player is back on the main menu under a notice that names the screen and
// says the log names the file and line; its button closes it and the menu
// works on (its help opens and closes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/AssetIndex.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/ScreenReads.h"
#include "platform/Keys.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::MenuOpen;
using gametest::ReplaceScript;
using gametest::TGameRun;
using gametest::TopModalText;

namespace
{

const char kOptionsScript[] = "scripts/core/screen/options.lua";

TEST(FailedScreenRun, AScreenWhoseScriptFailsSaysSoAndGoesBack)
{
    struct Case
    {
        const char* what;
        const char* script;
        const char* logged;
    } const cases[] = {
        {"not compiling", "MakeDialog{\n  name = \n", "options.lua:3:"},
        {"stopped by the guard", "local n = 0\nwhile true do n = n + 1 end\n",
         "options.lua:2: script ran longer than 0.3 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TGameRun run;
        run.MakeFirstPlayer()
            .Step("the closed menu", [] { return ClosedMenu(); },
                  [] { TGameRun::PressKey('A'); })
            .Step(
                "the open menu", [] { return MenuOpen(); },
                [&]
                {
                    SetSetting(kSettingScriptTimeBudget, "0.3");
                    ReplaceScript(kOptionsScript, run.UserData() / "options.lua", c.script);
                    EXPECT_TRUE(TGameRun::Click("options"));
                })
            .Step(
                "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
                [&]
                {
                    const std::string text = TopModalText("notice");
                    EXPECT_NE(text.find("The screen options.lua could not be opened: "),
                              std::string::npos)
                        << text;
                    EXPECT_NE(text.find("The log names the file and line."), std::string::npos)
                        << text;
                    TWindow* under = GetWindowManager()->GetModal(1);
                    ASSERT_NE(under, nullptr);
                    EXPECT_EQ(under->GetName(), TString("main_menu"));
                    const std::string log = run.Log();
                    EXPECT_NE(log.find("the screen scripts/core/screen/options.lua could not be opened"),
                              std::string::npos)
                        << log;
                    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
                    EXPECT_TRUE(TGameRun::Click("ok"));
                })
            .Step(
                "back on the menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("help")); })
            .Step(
                "the menu works on", [] { return TGameRun::IsTop("help"); },
                [] { TGameRun::PressKey(platform::kVkEscape); })
            .Step(
                "the help closes", [] { return TGameRun::IsTop("main_menu"); },
                [] { TGameRun::TerminateFromOutside(); });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        SetSetting(kSettingScriptTimeBudget, "");
        ReplaceScript(kOptionsScript, {}, "");
    }
}

}  // namespace
