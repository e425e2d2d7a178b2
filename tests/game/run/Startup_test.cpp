// The game from start to quit, headless and in-process: the loading screen
// of the first start, the first screen, the quit question asked and
// answered, the pause on a lost focus, and the profile file the run leaves
// for the next one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Cipher.h"
#include "core/Folders.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "game/app/AppEvents.h"
#include "game/app/MyCursor.h"
#include "game/app/MySoundManager.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/StartupSettings.h"
#include "game/app/screens/LoadScreen.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/ScreenReads.h"
#include "graphics/Texture.h"
#include "host/AppHost.h"
#include "platform/Keys.h"
#include "platform/TerminationWatch.h"
#include "script/Script.h"
#include "sound/SoundManager.h"
#include "ui/WindowManager.h"

using gametest::Menu;
using gametest::TGameRun;

namespace
{

int CountModalsNamed(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    int n = 0;
    for (int d = 0; wm != nullptr && d < wm->GetModalCount(); ++d)
        if (wm->GetModal(d)->GetName() == TString(name)) ++n;
    return n;
}

// The run's first menu shows the closed picture: its flat night sky where
// the profile screen opened for a first player leaves it uncovered.
bool FrameShowsTheClosedPicture()
{
    return TGameRun::FramePixel(400, 40) == 0x27345C;
}

// The modal on top when the first screen is reached (the profile screen's
// name entry when there is no profile yet).
std::string gFirstTop;

// Queues the first screen: the loading screen (held until one of its frames
// is drawn) then the menu's closed picture under the profile screen.
void ReachTheFirstScreen(TGameRun& run, uint32_t& loadingPixel)
{
    auto load = std::make_shared<TLoadScreen*>(nullptr);
    run.Step(
           "the loading screen",
           [load]
           {
               *load =
                   static_cast<TLoadScreen*>(TGameRun::FindWindowOfClass(TLoadScreen::ClassId()));
               return *load != nullptr;
           },
           [load]
           {
               EXPECT_TRUE(TGameRun::IsTop("load")) << TGameRun::TopModalName().CStr();
               TRes* res = TRes::GetIfMade();
               ASSERT_NE(res, nullptr);
               EXPECT_TRUE(res->IsFirstLoad());
               ASSERT_NE((*load)->GetBackground(), nullptr);
               EXPECT_EQ((*load)->GetBackground()->GetTexture(),
                         TTexture::Get("images/core/main_menu/fon_close", 0));
               // Held until the frame shows it: the shipped groups load in
               // a few ticks.
               (*load)->SetPaused(true);
           })
        .Step(
            "a frame of the loading screen", [] { return TGameRun::FramePixel(400, 300) != 0; },
            [load, &loadingPixel]
            {
                loadingPixel = TGameRun::FramePixel(400, 300);
                (*load)->SetPaused(false);
            })
        .Step(
            "the first screen",
            []
            {
                TMainMenuScreen* menu = Menu();
                return menu != nullptr && !menu->IsFirstFrame() &&
                       TGameRun::IsTop("profile_name") && FrameShowsTheClosedPicture();
            },
            []
            {
                EXPECT_EQ(TGameRun::FindWindowOfClass(TLoadScreen::ClassId()), nullptr);
                EXPECT_TRUE(Menu()->IsFlashOn());
                gFirstTop = TGameRun::TopModalName().CStr();
            });
}

// After the first loading: the shipped sounds are in the game sound
// manager, the first start's volumes in the framework's groups, the trail
// shown; "PlaySoundFromLUA" plays an effect, and the event loop steps a
// music fade to its end.
void CheckSoundsAndTrail(TGameRun& run)
{
    // The menu's music fades in first.
    run.Step("the menu's fade-in", [] { return !TMySoundManager::GetIfMade()->IsFading(); });
    run.Do("the sounds and the trail",
           []
           {
               TMyCursor* cursor = TMyCursor::GetIfMade();
               ASSERT_NE(cursor, nullptr);
               EXPECT_FALSE(cursor->IsSystemCursor());
               TMySoundManager* sounds = TMySoundManager::GetIfMade();
               ASSERT_NE(sounds, nullptr);
               auto names = [](const std::vector<TMySoundManager::SSoundEntry>& list)
               {
                   std::vector<std::string> out;
                   for (const auto& e : list) out.push_back(e.name.CStr());
                   std::sort(out.begin(), out.end());
                   return out;
               };
               // Among them, the menu's and the buttons' (screens add their own).
               const std::vector<std::string> music = names(sounds->GetMusic());
               const std::vector<std::string> effects = names(sounds->GetEffects());
               for (const char* name : {"core_audio:audio/music/main_menu?group=1001",
                                        "core_audio:audio/music/main_menu_intro?group=1001"})
                   EXPECT_NE(std::find(music.begin(), music.end(), name), music.end()) << name;
               for (const char* name :
                    {"core_audio:audio/sound/core/main_menu_intro_flash?group=1000",
                     "window_audio:audio/sound/core/click?group=1000"})
                   EXPECT_NE(std::find(effects.begin(), effects.end(), name), effects.end())
                       << name;
               TSoundManager* framework = TSoundManager::Current();
               ASSERT_NE(framework, nullptr);
               EXPECT_FLOAT_EQ(framework->GetGroupVolume(1000), 0.8f);
               EXPECT_FLOAT_EQ(framework->GetGroupVolume(0), 0.8f);
               EXPECT_FLOAT_EQ(framework->GetGroupVolume(1001), 0.64f);

               TScript* script = GetWindowManagerScript();
               ASSERT_NE(script, nullptr);
               script->DoLuaString("PlaySoundFromLUA('window_audio:audio/sound/core/click')");
               for (const auto& e : sounds->GetEffects())
               {
                   if (e.name == TString("window_audio:audio/sound/core/click?group=1000"))
                   {
                       EXPECT_EQ(e.playCount, 1);
                   }
               }
               sounds->StopSound("window_audio:audio/sound/core/click");

               sounds->StartMusicFadeIn(100);
               EXPECT_FLOAT_EQ(framework->GetGroupVolume(1001), 0.0f);
           })
        .Step(
            "the fade steps with the events",
            [] { return !TMySoundManager::GetIfMade()->IsFading(); },
            [] { EXPECT_FLOAT_EQ(TSoundManager::Current()->GetGroupVolume(1001), 0.64f); });
}

TEST(StartupRun, FirstStartAsksBeforeQuittingAndLeavesTheProfileFile)
{
    TGameRun run;
    uint32_t loadingPixel = 0;
    ReachTheFirstScreen(run, loadingPixel);
    CheckSoundsAndTrail(run);
    auto quit = std::make_shared<TWindow*>(nullptr);
    run.Do("close the window", &TGameRun::CloseWindow)
        .Step(
            "the question", [] { return TGameRun::IsTop("quit"); },
            [quit]
            {
                *quit = GetWindowManager()->GetTopModal();
                TGameRun::CloseWindow();
            })
        .Idle(20)
        .Step(
            "a second close changes nothing",
            [quit] { return GetWindowManager()->GetTopModal() == *quit; },
            []
            {
                EXPECT_EQ(CountModalsNamed("quit"), 1);
                EXPECT_TRUE(TGameRun::Click("no"));
            })
        .Step(
            "No goes back to the first screen", [] { return TGameRun::IsTop(gFirstTop.c_str()); },
            [] { TGameRun::SetFocus(false); })
        .Step(
            "focus lost pauses", [] { return TGameRun::IsTop("pause"); },
            [] { TGameRun::SetFocus(true), TGameRun::SetFocus(false); })
        .Idle(20)
        .Step(
            "the pause opens once",
            [] { return TGameRun::IsTop("pause") && CountModalsNamed("pause") == 1; },
            [] { TGameRun::SetFocus(true); })
        .Step(
            "focus gained closes the pause", [] { return TGameRun::IsTop(gFirstTop.c_str()); },
            [] { TGameRun::CloseWindow(); })
        .Step(
            "the question again", [] { return TGameRun::IsTop("quit"); },
            [] { EXPECT_TRUE(TGameRun::Click("yes")); });

    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_NE(loadingPixel, 0u);
    const std::string log = run.Log();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("LoadRes"), std::string::npos) << log;
    EXPECT_EQ(log.find("Missing string"), std::string::npos) << log;

    // The first start's shared values, in the game's own folder.
    const std::filesystem::path prefsFile = run.UserData() / "users" / "prefs.dat";
    ASSERT_TRUE(std::filesystem::exists(prefsFile)) << prefsFile;
    EXPECT_FALSE(std::filesystem::exists(run.UserData() / "users" / "prefs.dat.bad"));
    EXPECT_FALSE(std::filesystem::exists(run.UserData() / "prefs.dat"));
    SetUserDataFolder(TString((run.UserData() / "users").c_str()));
    SetSetting("encryptionkey", kGameEncryptionKey);
    // The profiles are filed under the program's folder: this test program's.
    SetSetting("installkey",
               TString(std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str()));
    {
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetUserCount(), 0);
        for (auto [key, value] : {std::pair{"fullscreen", 1},
                                  {"soundoff", 0},
                                  {"musiclevel", 640},
                                  {"soundlevel", 800},
                                  {"gamecursor", 1}})
            EXPECT_EQ(prefs.GetInt(key, -7), value) << key;
    }

    // A second start reads the same file, and a termination from outside
    // ends it without a question.
    const auto before = std::filesystem::last_write_time(prefsFile);
    ReachTheFirstScreen(run, loadingPixel);
    run.Do("check the profile, then terminate",
           []
           {
               TPlayer* player = TPlayer::GetIfMade();
               ASSERT_NE(player, nullptr);
               EXPECT_TRUE(player->IsOpen());
               EXPECT_EQ(player->GetNumUsers(), 0);
               EXPECT_TRUE(player->GetFullScreen());
               TGameRun::TerminateFromOutside();
           });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
    EXPECT_FALSE(std::filesystem::exists(run.UserData() / "users" / "prefs.dat.bad"));
    EXPECT_GE(std::filesystem::last_write_time(prefsFile), before);
    ClearSettings();
}

}  // namespace

// A start whose renderer cannot be made (here the software one, which draws
// without acceleration) ends by itself, saying why on stderr and in the log,
// with the code of a game that cannot run where it was started; nothing of
// the game runs.
TEST(StartupRun, ARendererThatCannotBeMadeEndsTheStartSayingWhy)
{
    TGameRun run;
    setenv("SDL_RENDER_DRIVER", "software", 1);  // the run puts the test's own back
    run.Step("the first screen, which never comes", [] { return false; });
    ::testing::internal::CaptureStderr();
    const int code = run.Run();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitCannotRun);
    const char* const why =
        "no renderer could be made: no hardware renderer was found (the renderer offered, "
        "'software', is not accelerated)";
    EXPECT_NE(said.find(std::string("Orvelle cannot start: ") + why), std::string::npos) << said;
    const std::string log = run.Log();
    EXPECT_NE(log.find(std::string("ERROR: ") + why), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(run.UserData() / "users" / "prefs.dat"));
    EXPECT_EQ(run.Failures(),
              std::vector<std::string>{"the game ended before: the first screen, which never comes"});
}

namespace
{

// A profile file of kStartupLargeProfileBytes that takes the start a while to
// read: the head, user chunk 0, and one value chunk over and over, each
// with a damaged tag (every one still read, and mended).
constexpr size_t kStartupLargeProfileBytes = 32u << 20;

std::string StartupLargeProfile()
{
    const StringCipher cipher{TString(kGameEncryptionKey)};
    auto chunk = [&](const char* tag, const std::string& plain)
    {
        const std::vector<unsigned char> c = cipher.EncryptBytes(plain.data(), plain.size());
        std::string out(tag, 4);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(c.size() >> (8 * i)));
        return out + std::string(c.begin(), c.end());
    };
    std::string file =
        chunk("IKEY", std::string("unknown", 8)) + std::string("USER\x02\0\0\0\0\0", 10);
    std::string value = chunk(
        "KVPR", std::string("\x05\0name", 6) + std::string(1, '\0') + "Ann" + std::string(1, '\0'));
    value[3] = 'x';
    file.reserve(kStartupLargeProfileBytes + value.size());
    while (file.size() < kStartupLargeProfileBytes) file += value;
    return file;
}

}  // namespace

// A termination from outside while the start reads a large damaged profile
// ends the game within moments, as a close from outside does (exit code 0),
// with the profile file as it was: the read stops, nothing of it is used,
// and nothing is written. The file is large enough that its read, in
// proportion to its size, is still going when the signal comes (the log
// shows where it stopped). Each damaged tag used to have the rest of the
// file searched for the next exact header: 1 MB took 66 s, and the signal
// ended the game only at the start's 30 s limit, with 143.
TEST(StartupRun, ATerminationWhileALargeProfileIsReadEndsTheGameWithTheFileAsItWas)
{
    TGameRun run;
    const std::filesystem::path file = run.UserData() / "users" / "prefs.dat";
    std::filesystem::create_directories(file.parent_path());
    const std::string bytes = StartupLargeProfile();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Never outlives the test, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        _exit(run.Run());
    }
    // The read has begun once it logs the first damaged tag.
    int status = 0;
    bool ended = false;
    auto waitFor = [&](std::chrono::seconds limit, const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until)
        {
            if (!ended && waitpid(child, &status, WNOHANG) == child) ended = true;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    const bool reading =
        waitFor(std::chrono::seconds(120),
                [&] { return ended || run.Log().find("damaged tag") != std::string::npos; });
    const auto signalled = std::chrono::steady_clock::now();
    if (!ended) kill(child, SIGTERM);
    // Generous: only a guard against a hang (the start's own limit is 30 s).
    waitFor(std::chrono::seconds(60), [&] { return ended; });
    const auto took = std::chrono::steady_clock::now() - signalled;
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    const std::string log = run.Log();
    ASSERT_TRUE(reading) << log;
    ASSERT_TRUE(ended) << "the game did not end within 60 s of the signal\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    // The start's time, the most the game promises: a start that ran out of
    // it would end with 143 and "not taken", checked below.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
              platform::kTerminationStartTakeMs)
        << log;
    EXPECT_NE(log.find("prefs: reading user:prefs.dat stopped at byte"), std::string::npos) << log;
    EXPECT_NE(log.find("Close requested during the start: the game ends"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("not taken"), std::string::npos) << log;
    std::string after(bytes.size() + 1, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(after.data(), static_cast<std::streamsize>(after.size()));
    after.resize(static_cast<size_t>(in.gcount()));
    EXPECT_TRUE(after == bytes) << "the profile file was written over";
    EXPECT_FALSE(std::filesystem::exists(run.UserData() / "users" / "prefs.dat.bad"));
}
