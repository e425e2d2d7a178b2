// A screen after the first whose script fails as it opens, in a whole-game
// run on the shipped content with the options screen's script replaced: the
// player is back on the main menu under a notice that names the screen and
// says the log names the file and line, a runaway having cost one budget
// however often its code was reached; the notice's button closes it and the
// menu works on (its help opens and closes, Quit and Yes end the game).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/AssetIndex.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "platform/Keys.h"
#include "script/RunawayGuard.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::MenuOpen;
using gametest::ReplaceScript;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;
using gametest::TopModalText;
using gametest::TopModalWordsFit;

namespace
{

const char kOptionsScript[] = "scripts/core/screen/options.lua";

std::string FailedScreenRunShipped(const char* script)
{
    std::ifstream in(std::filesystem::path("assets") / script, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FailedScreenRun, AScreenWhoseScriptFailsSaysSoAndGoesBack)
{
    struct Case
    {
        const char* what;
        std::string script;
        const char* logged;
        int budgets;  // spent before the notice
    } const cases[] = {
        {"not compiling", "MakeDialog{\n  name = \n", "options.lua:3:", 0},
        {"stopped by the guard", "local n = 0\nwhile true do n = n + 1 end\n",
         "options.lua:2: script ran longer than 0.3 s", 1},
        // The handler runs for the screen's own reads and for every global
        // read the game makes after them, from script or native code: it
        // ran away once.
        {"a global read that loops, on top of the shipped screen",
         "setmetatable(_G, {__index = function(t, k) while true do end end})\n" +
             FailedScreenRunShipped(kOptionsScript),
         "options.lua:1: script ran longer than 0.3 s", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TGameRun run;
        int stops = 0;
        // The notice over the menu names the screen, fits its panel, and came
        // after the case's budgets and no more; gives its words.
        auto noticeSaysOptionsFailed = [&]
        {
            EXPECT_EQ(GetRunawayStopCount(), stops + c.budgets);
            const std::string text = TopModalText("notice");
            EXPECT_NE(text.find("The screen options.lua could not be opened: "), std::string::npos) << text;
            EXPECT_TRUE(TopModalWordsFit("notice")) << text;
            return text;
        };
        StartFromKeptOpening(run)
            .Step("the closed menu", [] { return ClosedMenu(); },
                  [] { TGameRun::PressKey('A'); })
            .Step(
                "the open menu", [] { return MenuOpen(); },
                [&]
                {
                    SetSetting(kSettingScriptTimeBudget, "0.3");
                    stops = GetRunawayStopCount();
                    ReplaceScript(kOptionsScript, run.UserData() / "options.lua", c.script);
                    EXPECT_TRUE(TGameRun::Click("options"));
                })
            .Step(
                "the notice over the menu", [] { return TGameRun::IsTop("screen_failed"); },
                [&]
                {
                    const std::string text = noticeSaysOptionsFailed();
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
                    EXPECT_EQ(TopModalText("ok_label"), "Back");
                    EXPECT_TRUE(TGameRun::Click("ok"));
                })
            .Step(
                "back on the menu", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("options")); })
            .Step(
                // Refused at once, or failing again as it did: no second
                // budget, and the longer words of a refusal (it names the
                // place of the first stop too) still fit the panel.
                "the notice again", [] { return TGameRun::IsTop("screen_failed"); },
                [&]
                {
                    noticeSaysOptionsFailed();
                    EXPECT_TRUE(TGameRun::Click("ok"));
                })
            .Step(
                "back on the menu again", [] { return TGameRun::IsTop("main_menu") && MenuOpen(); },
                [] { EXPECT_TRUE(TGameRun::Click("help")); })
            .Step(
                "the menu works on", [] { return TGameRun::IsTop("help"); },
                [] { TGameRun::PressKey(platform::kVkEscape); })
            .Step(
                "the help closes", [] { return TGameRun::IsTop("main_menu"); },
                [] { EXPECT_TRUE(TGameRun::Click("quit")); })
            .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
                  [] { EXPECT_TRUE(TGameRun::Click("yes")); });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        SetSetting(kSettingScriptTimeBudget, "");
        ReplaceScript(kOptionsScript, {}, "");
    }
}

}  // namespace
