// End-to-end robustness of the game program: the built program runs as a
// child process in a prepared program folder of its own, against damaged,
// hostile or missing data, headless. Each run must reach its main loop,
// log what was wrong, and end with exit code 0 on a termination request
// (which the program takes as a close request) - no crash, no hang, no lost
// user data.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/LocalHttpServer.h"
#include "core/FileTestSupport.h"
#include "core/Folders.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "platform/TerminationWatch.h"

namespace fs = std::filesystem;

namespace
{

using filetest::ArchiveWriter;
using filetest::PutLe32;
using filetest::ReadAll;
using filetest::WriteAll;

// A ZXML container whose header declares `declared` text bytes.
std::string MakeZxml(const std::string& text, uint32_t declared)
{
    uLongf packedSize = compressBound(text.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(text.data()), text.size());
    packed.resize(packedSize);
    std::string out = "ZXML";
    PutLe32(out, static_cast<uint32_t>(packed.size()));
    PutLe32(out, declared);
    return out + packed;
}

std::string Garbage(size_t n, uint32_t seed)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        out.push_back(static_cast<char>(seed >> 16));
    }
    return out;
}

// LD_PRELOAD for the program's runs: the sanitizer's runtime (which must
// come first) and the software GL driver's libraries. Preloaded libraries
// stay loaded to the end of the process, so what the driver keeps past its
// context stays reachable and no leak (the test entry keeps the driver
// loaded for the test programs themselves). "" when the runtime is not
// found.
std::string DriverPreload()
{
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("/libasan.so") == std::string::npos) return 0;
            *static_cast<std::string*>(data) = name;
            return 1;
        },
        &runtime);
    if (runtime.empty()) return {};
    std::string preload = runtime;
    link_map* egl = nullptr;
    void* handle = dlopen("libEGL.so.1", RTLD_LAZY);
    if (handle != nullptr && dlinfo(handle, RTLD_DI_LINKMAP, &egl) == 0 && egl != nullptr)
    {
        const fs::path driver = fs::path(egl->l_name).parent_path() / "dri" / "swrast_dri.so";
        if (fs::exists(driver)) preload += " " + driver.string();
    }
    return preload + " libEGL_mesa.so.0 libGLX_mesa.so.0 libglapi.so.0";
}

// The program's own preferences key.
const char kGameKey[] = "mirtovexQQQQ";

const char kEmptyMainLoop[] = "return function() end\n";

const char kGoodStrings[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<strings><string id=\"HELLO\">Hello</string></strings>\n";

struct RunResult
{
    bool reachedLoop = false;
    bool hung = false;
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    // From the termination request the run was sent to its end (zero when
    // none was sent or it did not end).
    std::chrono::milliseconds signalToEnd{0};
    std::string log;
    std::string output;
};

// One private program folder (a link to, or a copy of, the built program
// and an assets folder) with private user folders.
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path built = ORVELLE_PROGRAM;
        ASSERT_TRUE(fs::exists(built)) << built;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvelle-robust-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        root_ = buf.data();
        program_ = root_ / "prog";
        fs::create_directories(program_ / "assets");
        // A first screen of nothing: the game runs on its damaged data until
        // it is asked to close (without one it would end at once).
        WriteAll(program_ / "assets" / "scripts" / "mainloop.lua", kEmptyMainLoop);
        fs::create_directories(root_ / "home");
        const fs::path exe = program_ / "orvelle";
        if (::link(built.c_str(), exe.c_str()) != 0) fs::copy_file(built, exe);
        // The user-data folder the program picks from XDG_DATA_HOME.
        userData_ = root_ / "data" / "Hollvane-Plomet" / "Orvelle";
    }

    void TearDown() override
    {
        std::error_code ec;
        // Restore permissions taken away by a case, so the folder can go.
        for (auto it = fs::recursive_directory_iterator(
                 root_, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
        {
            if (!it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }

    fs::path Assets() const { return program_ / "assets"; }

    // The shipped assets in the program folder; with a budget, a settings
    // file that gives scripts that many seconds.
    void UseShippedAssets(const char* budget = nullptr)
    {
        fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (budget != nullptr)
            WriteAll(Assets() / "settings.xml",
                     std::string("<?xml version=\"1.0\"?><settings><scripttimebudget>") + budget +
                         "</scripttimebudget></settings>\n");
    }

    // A ready condition that holds once holds() has held for span: the game
    // is given that long in the state it reached.
    static std::function<bool()> HeldFor(std::function<bool()> holds, std::chrono::milliseconds span)
    {
        auto since = std::make_shared<std::chrono::steady_clock::time_point>();
        return [holds = std::move(holds), span, since]
        {
            if (!holds()) return false;
            const auto now = std::chrono::steady_clock::now();
            if (*since == std::chrono::steady_clock::time_point()) *since = now;
            return now - *since > span;
        };
    }

    // Starts the program, waits until its window is up, asks it to close
    // and waits for it to end; kills it when either wait runs out.
    // ready: what must hold before the close is asked for, besides the
    // display's description in the log (none by default). envChanges:
    // "NAME=value" sets a variable of the run's environment, a bare "NAME"
    // takes it out.
    RunResult Run(const std::vector<std::string>& arguments = {},
                  const std::function<bool()>& ready = {},
                  const std::vector<std::string>& envChanges = {})
    {
        return Run(arguments, ready, envChanges, false);
    }
    // A run that must end by itself: nothing is waited for but its end.
    RunResult RunToItsEnd(const std::vector<std::string>& envChanges = {})
    {
        return Run({}, {}, envChanges, true);
    }
    RunResult Run(const std::vector<std::string>& arguments, const std::function<bool()>& ready,
                  const std::vector<std::string>& envChanges, bool toItsEnd)
    {
        RunResult r;
        const fs::path exe = program_ / "orvelle";
        // Each run its own output: a run may start beside another.
        const fs::path out = root_ / ("output" + std::to_string(++runs_) + ".txt");
        const std::string home = (root_ / "home").string();
        std::vector<std::string> env = {
            "HOME=" + home,
            "XDG_DATA_HOME=" + (root_ / "data").string(),
            "XDG_CONFIG_HOME=" + (root_ / "config").string(),
            "XDG_CACHE_HOME=" + (root_ / "cache").string(),
            "XDG_RUNTIME_DIR=" + home,
            "TMPDIR=" + home,
            "SDL_VIDEODRIVER=offscreen",
            "SDL_RENDER_DRIVER=opengl",
            "SDL_AUDIODRIVER=dummy",
            // A new profile asks for full screen; the run stays in its window.
            "ORVELLE_WINDOWED=1",
            // Leaks are reported: the display driver, preloaded, is never
            // unloaded, so what it keeps stays reachable.
            "LD_PRELOAD=" + DriverPreload(),
            // As for the test programs (see tests/common/TestMain.cpp).
            "ASAN_OPTIONS=" ORVELLE_ASAN_OPTIONS,
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
            "PATH=/usr/bin:/bin",
        };
        for (const std::string& change : envChanges)
        {
            const std::string name = change.substr(0, change.find('='));
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
            if (change.find('=') != std::string::npos) env.push_back(change);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exeText = exe.string();
        std::vector<std::string> args = arguments;
        std::vector<char*> argv = {exeText.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // A log left by an earlier run would pass for this run's (one still
        // running keeps its own).
        std::error_code noLog;
        if (running_ == 0) fs::remove(userData_ / "logfile.txt", noLog);
        ++running_;
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
            {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (chdir(program_.c_str()) != 0) _exit(126);
            execve(exeText.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pid < 0)
        {
            --running_;
            return r;
        }

        const fs::path logPath = userData_ / "logfile.txt";
        int status = 0;
        bool ended = false;
        // Generous: a loaded machine runs the sanitized program slowly.
        constexpr std::chrono::seconds kLimit(90);
        auto waitFor = [&](std::chrono::seconds limit, const std::function<bool()>& done)
        {
            const auto until = std::chrono::steady_clock::now() + limit;
            while (std::chrono::steady_clock::now() < until)
            {
                if (waitpid(pid, &status, WNOHANG) == pid)
                {
                    ended = true;
                    return false;
                }
                if (done()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        };
        // The display's description is logged once the window and its
        // signal handling exist.
        if (toItsEnd)
            waitFor(kLimit, [] { return false; });
        else
            r.reachedLoop =
                waitFor(kLimit, [&] { return ReadAll(logPath).find("Device identifier") != std::string::npos; }) &&
                (!ready || waitFor(kLimit, ready));
        if (!ended)
        {
            const auto signalled = std::chrono::steady_clock::now();
            kill(pid, SIGTERM);
            waitFor(kLimit, [] { return false; });
            if (ended)
                r.signalToEnd = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - signalled);
        }
        if (!ended)
        {
            r.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        r.exited = WIFEXITED(status);
        r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
        r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        r.log = ReadAll(logPath);
        r.output = ReadAll(out);
        --running_;
        return r;
    }

    // Runs and checks the common outcome; the log must hold every expected text.
    RunResult RunClean(const std::vector<std::string>& expectedLog,
                       const std::vector<std::string>& arguments = {},
                       const std::function<bool()>& ready = {})
    {
        RunResult r = Run(arguments, ready);
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.reachedLoop) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_EQ(r.exitCode, 0) << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << context;
        for (const auto& text : expectedLog)
            EXPECT_NE(r.log.find(text), std::string::npos) << "missing \"" << text << "\"\n"
                                                           << context;
        return r;
    }

    struct FileCase
    {
        const char* label;
        std::string bytes;
        const char* logged;
    };

    // One run per case with file holding the case's bytes, each with a
    // fresh user-data folder.
    void RunEach(const fs::path& file, const std::vector<FileCase>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.label);
            WriteAll(file, c.bytes);
            RunClean({c.logged});
            fs::remove_all(userData_);
        }
    }

    fs::path root_;
    fs::path program_;
    fs::path userData_;
    int runs_ = 0;
    int running_ = 0;
};

// The shipped data, as the baseline the damaged cases are measured against.
TEST_F(ProgramRun, GoodDataRunsAndClosesCleanly)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const RunResult r = RunClean({"Orvelle, version"});
    EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("skipped"), std::string::npos) << r.log;
    // Every file the first screens ask for is shipped.
    EXPECT_EQ(r.log.find("LoadRes"), std::string::npos) << r.log;
}

// A termination from outside once the first screen is up (its groups are in
// and the profile file is written) ends the game without a question.
TEST_F(ProgramRun, TerminationOnTheFirstScreenEndsTheGame)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path prefs = userData_ / "users" / "prefs.dat";
    // The shipped groups load in a few 10 ms ticks once the profile exists.
    RunClean({"Close requested from outside"}, {},
             HeldFor([&] { return fs::exists(prefs); }, std::chrono::milliseconds(1500)));
    EXPECT_TRUE(fs::exists(prefs));
}

// Scripts that never return, with a short time budget: each is stopped with
// an error naming its file, and the game runs on and ends on request.
TEST_F(ProgramRun, RunawayScriptsAreStoppedAndTheGameRunsOn)
{
    const fs::path source = ORVELLE_SOURCE_DIR;
    UseShippedAssets("0.5");
    const std::string lantern = ReadAll(source / "assets/images/core/main_menu/lantern.xml");
    const std::string animation =
        "function DoAnim() while true do delay(160); frames{1, 2, 3, 2} end end";
    ASSERT_NE(lantern.find(animation), std::string::npos);
    auto lanternWith = [&](const std::string& body)
    {
        std::string text = lantern;
        text.replace(text.find(animation), animation.size(), body);
        return text;
    };
    // (A stopped screen script ends the game when it is the first screen:
    // AFirstScreenThatFailsEndsTheGameSayingWhy.)
    const std::string resources = ReadAll(source / "assets/resources.lua");
    struct Case
    {
        const char* what;
        fs::path file;
        std::string text;
        const char* named;
    } const cases[] = {
        {"resource table", Assets() / "resources.lua", resources + "\nwhile true do end\n",
         "resources.lua:"},
        {"animation script", Assets() / "images/core/main_menu/lantern.xml",
         lanternWith("function DoAnim() while true do end end"), "lantern"},
        {"animation coroutine after a yield", Assets() / "images/core/main_menu/lantern.xml",
         lanternWith("function DoAnim() delay(160); while true do end end"), "lantern"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string original = ReadAll(c.file);
        WriteAll(c.file, c.text);
        const fs::path log = userData_ / "logfile.txt";
        RunClean({"script ran longer than 0.5 s", c.named}, {},
                 [&] { return ReadAll(log).find("ran longer") != std::string::npos; });
        WriteAll(c.file, original);
        fs::remove_all(userData_);
    }
}

// Each damaged file the game loads at start is named in the log line that
// reports it.
TEST_F(ProgramRun, DamagedFilesAreNamedInTheLog)
{
    const fs::path source = ORVELLE_SOURCE_DIR;
    fs::copy(source / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto half = [&](const char* file)
    {
        const std::string whole = ReadAll(source / "assets" / file);
        return whole.substr(0, whole.size() / 2);
    };
    struct Case
    {
        const char* file;
        std::string bytes;
        std::vector<std::string> logged;
    } const cases[] = {
        {"strings.xml", std::string("ZXML\x10\0\0\0", 8), {"string table strings.xml"}},
        {"images/kursor.png", half("images/kursor.png"), {"PNG error in", "kursor"}},
        {"fonts/default.mvec", Garbage(512, 3), {"default.mvec"}},
        {"images/core/particle/menu_sparks.psi", Garbage(64, 5), {"particle file", "menu_sparks"}},
        {"images/core/main_menu/lantern.xml", "<sequence", {"Animation", "lantern"}},
        {"audio/music/main_menu.ogg", half("audio/music/main_menu.ogg"), {"main_menu.ogg is cut short"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const fs::path file = Assets() / c.file;
        ASSERT_TRUE(fs::exists(file));
        const std::string original = ReadAll(file);
        WriteAll(file, c.bytes);
        const fs::path prefs = userData_ / "users" / "prefs.dat";
        const fs::path log = userData_ / "logfile.txt";
        // Until the first screen is up and every expected line is in the log
        // (the music starts a little after the screen, and on a busy
        // machine the menu's pictures load seconds later); a line that never
        // comes fails the run at the run's limit.
        RunClean(c.logged, {},
                 [&]
                 {
                     if (!fs::exists(prefs)) return false;
                     const std::string text = ReadAll(log);
                     bool all = true;
                     for (const std::string& line : c.logged) all = all && text.find(line) != std::string::npos;
                     return all;
                 });
        WriteAll(file, original);
        fs::remove_all(userData_);
    }
}

// A termination request while a script runs away ends the game at once: the
// script's budget is far longer than the run may take, so the termination is
// what stopped it.
TEST_F(ProgramRun, TerminationDuringARunawayScriptEndsTheGame)
{
    UseShippedAssets("3600");
    WriteAll(Assets() / "scripts/core/screen/main_menu.lua",
             "_ALERT('the menu script loops')\nwhile true do end\n");
    const fs::path log = userData_ / "logfile.txt";
    const RunResult r =
        RunClean({"script stopped: the program is ending", "main_menu.lua:2:"}, {},
                 [&] { return ReadAll(log).find("the menu script loops") != std::string::npos; });
    EXPECT_EQ(r.log.find("ran longer"), std::string::npos) << r.log;
}

// A first screen that collects a large heap over and over, each collection
// one native call: asked to end, the game ends at once (the guard looks at
// the clock inside a collection, not once every thousand of them).
TEST_F(ProgramRun, TerminationDuringACollectionLoopEndsTheGame)
{
    UseShippedAssets("3600");
    const fs::path menuFile = Assets() / "scripts/core/screen/main_menu.lua";
    WriteAll(menuFile,
             "heldTables = {} for i = 1, 1000000 do heldTables[i] = {} end _ALERT('the heap is made')\n"
             "while true do collectgarbage() end\n" +
                 ReadAll(menuFile));
    const fs::path log = userData_ / "logfile.txt";
    const RunResult r =
        RunClean({"main_menu.lua:2: script stopped: the program is ending"}, {},
                 [&] { return ReadAll(log).find("the heap is made") != std::string::npos; });
    // Generous for a loaded machine; a thousand collections took minutes.
    EXPECT_LT(r.signalToEnd.count(), 10000) << r.log;
}

// A termination while the first screen's script runs away is the game
// ending, not a start that failed: the screen it stopped is reported to no
// one (a start-failure box would hold the close until the termination watch
// cut it short with 143), and the game ends with 0, whether the menu's
// script loops or the main loop's own file does. The signal comes once the
// game has been held a while, as a player would give up on it.
TEST_F(ProgramRun, TerminationDuringALoopingFirstScreenIsNoFailedStart)
{
    const fs::path source = ORVELLE_SOURCE_DIR;
    UseShippedAssets("3600");
    const std::string loop = "_ALERT('the first screen loops')\nlocal n = 0 while true do n = n + 1 end\n";
    const fs::path log = userData_ / "logfile.txt";
    struct Case
    {
        const char* file;
        const char* stopped;
    } const cases[] = {
        {"scripts/core/screen/main_menu.lua", "main_menu.lua:2: script stopped: the program is ending"},
        {"scripts/mainloop.lua", "mainloop.lua:2: script stopped: the program is ending"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string shipped = ReadAll(source / "assets" / c.file);
        WriteAll(Assets() / c.file, loop + shipped);
        const RunResult r =
            Run({},
                HeldFor([&] { return ReadAll(log).find("the first screen loops") != std::string::npos; },
                        std::chrono::seconds(3)),
                {"ORVELLE_NO_MESSAGEBOX=1"});
        WriteAll(Assets() / c.file, shipped);
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        ASSERT_TRUE(r.reachedLoop) << context;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_EQ(r.exitCode, 0) << context;
        EXPECT_NE(r.log.find(c.stopped), std::string::npos) << context;
        EXPECT_EQ(r.output.find("cannot start"), std::string::npos) << context;
        EXPECT_EQ(r.log.find("MessageBox"), std::string::npos) << context;
        EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        // Only a guard against a hang: the end comes well within the 3 s a
        // session waits before it kills.
        EXPECT_LT(r.signalToEnd.count(), 10000) << context;
        fs::remove_all(userData_);
    }
}

// The last line of defence: a main thread held in native code, where the
// runaway guard cannot see it, never takes the termination request; the
// program ends by itself within 3 s of the signal, with the code that says so,
// and the profile written before the hang is left as it was.
TEST_F(ProgramRun, TerminationDuringANativeHangEndsTheGame)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path prefs = userData_ / "users" / "prefs.dat";
    const fs::path trigger = root_ / "hang";
    const fs::path held = root_ / "hang.held";
    std::string before;
    const RunResult r = Run(
        {},
        [&]
        {
            if (!fs::exists(prefs)) return false;
            if (!fs::exists(trigger)) WriteAll(trigger, "");
            if (!fs::exists(held)) return false;
            before = ReadAll(prefs);  // nothing saves from here on
            return true;
        },
        {"LD_PRELOAD=" + DriverPreload() + ":" + ORVELLE_NATIVE_HANG,
         "ORVELLE_TEST_HANG_FILE=" + trigger.string()});
    const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
    ASSERT_TRUE(r.reachedLoop) << context;
    EXPECT_FALSE(r.hung) << context;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
    EXPECT_EQ(r.exitCode, 143) << context;
    EXPECT_NE(r.output.find("not taken by the event loop within 2500 ms"), std::string::npos)
        << context;
    EXPECT_NE(r.log.find("not taken by the event loop"), std::string::npos) << context;
    EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(ReadAll(prefs), before);
}

// The same held main thread before the event loop's first pass: the start's
// first frame never comes back. A start has a longer time to take the
// request (its native loading runs that long on a loaded machine), but a
// main thread that stands still in it ends the program as a running loop's
// would, within 3 s.
TEST_F(ProgramRun, TerminationDuringAStartHeldInNativeCodeEndsTheGame)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path trigger = root_ / "hang";
    const fs::path held = root_ / "hang.held";
    WriteAll(trigger, "");
    const RunResult r = Run({}, [&] { return fs::exists(held); },
                            {"LD_PRELOAD=" + DriverPreload() + ":" + ORVELLE_NATIVE_HANG,
                             "ORVELLE_TEST_HANG_FILE=" + trigger.string()});
    const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
    ASSERT_TRUE(r.reachedLoop) << context;
    EXPECT_FALSE(r.hung) << context;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
    EXPECT_EQ(r.exitCode, 143) << context;
    EXPECT_NE(r.output.find("not taken: the game was starting and its main thread stood still "
                            "for " +
                            std::to_string(platform::kTerminationTakeMs) + " ms"),
              std::string::npos)
        << context;
    // Within the start's time, the most the game promises; that the main
    // thread standing still ended it earlier is the line above (a start that
    // ran out of its time says so otherwise), however slow the machine.
    EXPECT_LT(r.signalToEnd.count(), platform::kTerminationStartTakeMs) << context;
    EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
}

// A "__gc" handler that never returns is stopped as any script is: a
// termination request ends it and then the game, whether the first screen's
// script collected it or it runs at the close, where every handler runs. The
// budget is far longer than the run may take.
TEST_F(ProgramRun, TerminationDuringALoopingGcHandlerEndsTheGame)
{
    UseShippedAssets("3600");
    const fs::path menuFile = Assets() / "scripts/core/screen/main_menu.lua";
    const std::string menu = ReadAll(menuFile);
    const std::string loop =
        "getmetatable(p).__gc = function() _ALERT('the handler loops') while true do end end\n";
    const fs::path prefs = userData_ / "users" / "prefs.dat";
    const fs::path log = userData_ / "logfile.txt";
    struct Case
    {
        const char* what;
        std::string lines;
        std::function<bool()> ready;
    } const cases[] = {
        {"collected by the screen's script",
         "local p = newproxy(true)\n" + loop + "p = nil\ncollectgarbage()\n",
         [&] { return ReadAll(log).find("the handler loops") != std::string::npos; }},
        {"run at the close", "p = newproxy(true)\n" + loop + "keptProxy = p\np = nil\n",
         HeldFor([&] { return fs::exists(prefs); }, std::chrono::milliseconds(1500))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteAll(menuFile, c.lines + menu);
        const RunResult r = RunClean({"the handler loops", "main_menu.lua:2: script stopped: the program is ending"}, {},
                                     c.ready);
        EXPECT_EQ(r.log.find("ran longer"), std::string::npos) << r.log;
        fs::remove_all(userData_);
    }
}

// Every "__gc" handler that loops at the close shares one short budget: the
// close takes about as long with hundreds of them as with one (each had
// about 50 ms of its own, 20 s for 400).
TEST_F(ProgramRun, ManyLoopingGcHandlersAtTheCloseShareOneBudget)
{
    UseShippedAssets("3600");
    const fs::path menuFile = Assets() / "scripts/core/screen/main_menu.lua";
    WriteAll(menuFile,
             "keptProxies = {}\nfor i = 1, 400 do\n  local p = newproxy(true)\n"
             "  getmetatable(p).__gc = function() while true do end end\n"
             "  keptProxies[i] = p\nend\n_ALERT('400 proxies kept')\n" +
                 ReadAll(menuFile));
    const fs::path log = userData_ / "logfile.txt";
    const RunResult r = RunClean({"script stopped: the program is ending"}, {},
                                 [&] { return ReadAll(log).find("400 proxies kept") != std::string::npos; });
    // Generous for a loaded machine; one budget per handler took 20 s.
    EXPECT_LT(r.signalToEnd.count(), 10000) << r.log;
}

// A global read whose "__index" handler loops, made from native code
// outside any run (the failed-screen check reads a global on every event,
// the close reads more): stopped as any script, so the game ends by itself
// with its reason, or at once when asked to.
TEST_F(ProgramRun, AGlobalReadThatLoopsIsStoppedWhereverItIsMade)
{
    const fs::path source = ORVELLE_SOURCE_DIR;
    fs::copy(source / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path menuFile = Assets() / "scripts/core/screen/main_menu.lua";
    const fs::path settings = Assets() / "settings.xml";
    const std::string menu = ReadAll(menuFile);
    const std::string loopingRead =
        "setmetatable(_G, {__index = function(t, k) _ALERT('a global read loops') while true do end end})\n";
    const fs::path log = userData_ / "logfile.txt";
    {
        SCOPED_TRACE("the line alone, the termination while the read loops");
        WriteAll(settings, "<?xml version=\"1.0\"?><settings><scripttimebudget>3600</scripttimebudget>"
                           "</settings>\n");
        WriteAll(menuFile, loopingRead);
        const RunResult r =
            RunClean({"script stopped: the program is ending", "main_menu.lua:1:"}, {},
                     [&] { return ReadAll(log).find("a global read loops") != std::string::npos; });
        EXPECT_LT(r.signalToEnd.count(), 10000) << r.log;
        fs::remove_all(userData_);
    }
    // Alone, the line lets the menu's coroutine wait: it is stopped as it
    // waits, again once it is given back and once the menu is built again:
    // no screen can be kept up, and the game, whose first screen was up,
    // ends as one that cannot go on. On top of the menu it stops the menu's
    // opening: the first screen never came up.
    for (const bool whole : {false, true})
    {
        SCOPED_TRACE(whole ? "the line on top of the menu" : "the line alone, to its end");
        WriteAll(settings, "<?xml version=\"1.0\"?><settings><scripttimebudget>0.3</scripttimebudget>"
                           "</settings>\n");
        WriteAll(menuFile, whole ? loopingRead + menu : loopingRead);
        const RunResult r = RunToItsEnd();
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_EQ(r.exitCode, whole ? 2 : 255) << context;
        EXPECT_NE(r.output.find(whole ? "main_menu.lua could not be opened: its script stopped"
                                      : "Orvelle cannot go on: no screen can be shown"),
                  std::string::npos)
            << context;
        EXPECT_EQ(r.output.find("cannot start") == std::string::npos, !whole) << context;
        EXPECT_NE(r.log.find("main_menu.lua:1: script ran longer than 0.3 s"), std::string::npos) << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        fs::remove_all(userData_);
    }
}

// Damaged start-up settings: the run goes on with the defaults.
TEST_F(ProgramRun, DamagedSettingsFileIsLoggedAndIgnored)
{
    std::string deep = "<settings>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    RunEach(Assets() / "settings.xml",
            {
                {"garbage", Garbage(4096, 7), "settings.xml"},
                {"truncated", "<?xml version=\"1.0\"?><settings><vsync>1</vs",
                 "settings.xml is damaged"},
                {"without its settings element", "<other><vsync>1</vsync></other>",
                 "settings.xml has no settings element"},
                {"nested 100000 deep", deep, "settings.xml is damaged"},
            });
}

TEST_F(ProgramRun, DamagedArchivesAreLoggedAndSkipped)
{
    const std::string good = ArchiveWriter().Add("a.txt", "alpha").Add("b.txt", "beta").Build();
    RunEach(Assets() / "data.qvp",
            {
                {"garbage", Garbage(2048, 3), "data.qvp skipped: not an archive"},
                {"wrong magic", "QVPX" + good.substr(4), "data.qvp skipped: not an archive"},
                {"header only, truncated", good.substr(0, 6), "data.qvp: header truncated"},
                {"empty", "", "data.qvp skipped"},
                {"table truncated", good.substr(0, 20), "truncated"},
                {"data truncated", good.substr(0, good.size() - 3), "outside the file"},
                {"entries pointing outside",
                 ArchiveWriter()
                     .AddRaw("out.txt", 0xFFFFFFF0u, 64)
                     .AddRaw("wrap.txt", 0x7FFFFFFFu, 0x90000000u)
                     .Add("../escape.txt", "y")
                     .Add("/abs.txt", "y")
                     .Build(),
                 "skipped"},
                {"count beyond table",
                 [&]
                 {
                     std::string s = good;
                     s[7] = 0x7F;
                     return s;
                 }(),
                 "truncated"},
            });
}

TEST_F(ProgramRun, StringsWithLyingZxmlHeaderAreLogged)
{
    const std::string text = kGoodStrings;
    RunEach(
        Assets() / "strings.xml",
        {
            {"declares less than it holds", MakeZxml(text, 10), "ZXML: inflation failed"},
            {"declares far more than it holds", MakeZxml(text, 60u << 20), "ZXML: header declares"},
            {"declares above the limit", MakeZxml(text, 0xFFFFFFF0u), "above the limit"},
            {"compressed length beyond the file",
             [&]
             {
                 std::string s = MakeZxml(text, static_cast<uint32_t>(text.size()));
                 s[4] = s[5] = s[6] = s[7] = '\xFF';
                 return s.substr(0, s.size() - 5);
             }(),
             "ZXML: inflation failed"},
            {"header only", std::string("ZXML\x10\0\0\0", 8), "ZXML: container too short"},
        });
}

// Without its files, or with a first-screen script that cannot run, the game
// says why on stderr and in the log (and in a message box where one can be
// shown) and ends with a non-zero code at once, instead of waiting behind an
// empty window; the next start, with its files back, runs.
TEST_F(ProgramRun, MissingOrBrokenFirstScreenEndsTheGameSayingWhy)
{
    struct Case
    {
        const char* label;
        std::function<void()> make;
        bool needsPermissions;
        std::vector<std::string> said;  // on stderr
        const char* logged;
    } cases[] = {
        {"no assets folder", [] {}, false,
         {"Orvelle cannot start: the game's files are missing", "scripts/mainloop.lua was not found"},
         "assets folder"},
        {"a plain file", [this] { WriteAll(Assets(), "not a folder"); }, false,
         {"the game's files are missing"}, "assets folder"},
        {"a dangling link", [this] { fs::create_directory_symlink("nowhere", Assets()); }, false,
         {"the game's files are missing"}, "assets folder"},
        {"unreadable",
         [this]
         {
             fs::create_directories(Assets());
             WriteAll(Assets() / "settings.xml", "<settings/>");
             fs::permissions(Assets(), fs::perms::none);
         },
         true, {"the game's files are missing"}, "assets folder"},
        {"a first screen that does not compile",
         [this] { WriteAll(Assets() / "scripts" / "mainloop.lua", "return function(\n"); }, false,
         {"Orvelle cannot start: scripts/mainloop.lua in", "cannot be read", "mainloop.lua:"},
         "mainloop.lua"},
        {"a first screen that fails as it runs",
         [this] { WriteAll(Assets() / "scripts" / "mainloop.lua", "error('no first screen')\n"); },
         false, {"Orvelle cannot start: scripts/mainloop.lua in", "stopped with an error"},
         "no first screen"},
        {"a first screen that loops as it runs",
         [this]
         {
             WriteAll(Assets() / "settings.xml", "<?xml version=\"1.0\"?><settings><scripttimebudget>0.5"
                                                 "</scripttimebudget></settings>\n");
             WriteAll(Assets() / "scripts" / "mainloop.lua", "local n = 0\nwhile true do n = n + 1 end\n");
         },
         false, {"Orvelle cannot start: scripts/mainloop.lua in"}, "mainloop.lua:2: script ran longer than 0.5 s"},
    };
    for (const auto& c : cases)
    {
        if (c.needsPermissions && geteuid() == 0) continue;
        SCOPED_TRACE(c.label);
        fs::remove_all(Assets());
        c.make();
        const RunResult r = RunToItsEnd();
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_EQ(r.exitCode, 2) << context;
        for (const std::string& text : c.said)
            EXPECT_NE(r.output.find(text), std::string::npos) << "not said: " << text << "\n" << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        EXPECT_NE(r.log.find(c.logged), std::string::npos) << context;
        // The box, which a headless run turns into a log line.
        EXPECT_NE(r.log.find("MessageBox: Orvelle: Orvelle cannot start"), std::string::npos) << context;
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(Assets(), ec)))
            fs::permissions(Assets(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Assets());
        fs::remove_all(userData_);
        // The next start, with a first screen again, is not taken for a
        // second copy of a game that is still running.
        WriteAll(Assets() / "scripts" / "mainloop.lua", kEmptyMainLoop);
        RunClean({});
        fs::remove_all(userData_);
    }
}

// The first screen the player meets (the main menu) whose script is stopped
// by the runaway guard, does not compile or cannot be read ends the game as
// a first script that cannot run does: said on stderr, in the log and in a
// message box, with exit code 2, instead of a black window that nothing
// closes.
TEST_F(ProgramRun, AFirstScreenThatFailsEndsTheGameSayingWhy)
{
    UseShippedAssets("0.3");
    const fs::path menu = Assets() / "scripts/core/screen/main_menu.lua";
    const std::string original = ReadAll(menu);
    // Mode 000 does not keep the superuser out: there a folder stands in the
    // file's place, which nobody can read as a script.
    const bool root = geteuid() == 0;
    struct Case
    {
        const char* label;
        std::function<void()> make;
        std::vector<std::string> said;  // on stderr
        const char* logged;
    } const cases[] = {
        {"stopped by the guard",
         [&] { WriteAll(menu, "local n = 0\nwhile true do n = n + 1 end\n" + original); },
         {"main_menu.lua could not be opened: its script stopped"}, "main_menu.lua:2:"},
        {"not compiling", [&] { WriteAll(menu, "MakeDialog{\n  name = \n"); },
         {"main_menu.lua could not be opened: ", "main_menu.lua:"}, "main_menu.lua:"},
        {root ? "unreadable (a folder in its place)" : "unreadable (mode 000)",
         [&]
         {
             if (root)
             {
                 fs::remove(menu);
                 fs::create_directory(menu);
             }
             else
             {
                 fs::permissions(menu, fs::perms::none);
             }
         },
         {"main_menu.lua could not be opened: "}, "main_menu.lua"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        c.make();
        const RunResult r = RunToItsEnd();
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_EQ(r.exitCode, 2) << context;
        EXPECT_NE(r.output.find("Orvelle cannot start: scripts/core/screen/main_menu.lua"),
                  std::string::npos)
            << context;
        for (const std::string& text : c.said)
            EXPECT_NE(r.output.find(text), std::string::npos) << "not said: " << text << "\n" << context;
        EXPECT_NE(r.log.find(c.logged), std::string::npos) << context;
        EXPECT_NE(r.log.find("MessageBox: Orvelle: Orvelle cannot start"), std::string::npos) << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        std::error_code ec;
        fs::remove_all(menu, ec);
        WriteAll(menu, original);
        fs::remove_all(userData_);
    }
}

// A menu script that doubles a string for ever reaches its state's memory
// ceiling within moments (the default: no settings file) and is stopped there
// before the memory is taken: a first screen that fails, so the game ends by
// itself, saying where and why.
TEST_F(ProgramRun, AStringDoublingMenuScriptEndsTheGameSayingWhy)
{
    const fs::path source = ORVELLE_SOURCE_DIR;
    fs::copy(source / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path menu = Assets() / "scripts/core/screen/main_menu.lua";
    WriteAll(menu, "local s = \"x\" while true do s = s .. s end\n" + ReadAll(menu));
    const RunResult r = RunToItsEnd();
    const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
    EXPECT_FALSE(r.hung) << context;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
    EXPECT_EQ(r.exitCode, 2) << context;
    // What the player is told names the place and the cause, as the log does.
    EXPECT_NE(r.output.find("main_menu.lua could not be opened: its script stopped: "),
              std::string::npos)
        << context;
    EXPECT_NE(r.output.find("main_menu.lua:1: script stopped: it needed more memory"), std::string::npos)
        << context;
    EXPECT_NE(r.log.find("main_menu.lua:1: script stopped: it needed more memory than the 256 MB its "
                         "state may hold (the setting scriptmemoryceiling)"),
              std::string::npos)
        << context;
    EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
}

// With no display to open (none named, or one that does not answer) and no
// video driver asked for, the game says so and ends at once with a non-zero
// code, leaving the single-instance lock free: the next start, with a
// display, runs. While it runs, another start says that a copy is running.
TEST_F(ProgramRun, NoDisplayEndsTheGameSayingWhyAndTheNextStartRuns)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> env;
        const char* said;
    } const cases[] = {
        {"DISPLAY unset", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"},
         "no display could be opened (DISPLAY is not set)"},
        // With a DISPLAY named and no session bus, the bus library tries to
        // start one over that display and keeps a block it never frees; a
        // bus address of nothing spares the leak check that library's leak.
        {"DISPLAY naming no server",
         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=:98765",
          "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/orvelle-test-bus"},
         "no display could be opened (DISPLAY=:98765 names no display that answers)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto started = std::chrono::steady_clock::now();
        const RunResult r = RunToItsEnd(c.env);
        const auto took = std::chrono::steady_clock::now() - started;
        const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
        EXPECT_FALSE(r.reachedLoop) << context;
        EXPECT_FALSE(r.hung) << context;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
        EXPECT_NE(r.exitCode, 0) << context;
        // At once: no waiting for a close that could never come.
        EXPECT_LT(took, std::chrono::seconds(60)) << context;
        EXPECT_NE(r.output.find(std::string("Orvelle cannot start: ") + c.said), std::string::npos)
            << context;
        EXPECT_NE(r.log.find(c.said), std::string::npos) << context;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
        fs::remove_all(userData_);
    }

    // The next start, with the display the tests use, holds the lock; a
    // start beside it ends at once and says why.
    RunResult second;
    RunClean({}, {},
             [&]
             {
                 second = RunToItsEnd();
                 return true;
             });
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.output.find("Orvelle is already running from " + program_.string()),
              std::string::npos)
        << second.output;
}

// A start whose renderer cannot be made (the software one, which draws
// without acceleration) ends by itself as a start without a display does:
// it says why on stderr and in the log and exits with 255.
TEST_F(ProgramRun, ARendererThatCannotBeMadeEndsTheStartSayingWhy)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const RunResult r = RunToItsEnd({"SDL_RENDER_DRIVER=software"});
    const std::string context = "log:\n" + r.log + "\noutput:\n" + r.output;
    EXPECT_FALSE(r.hung) << context;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << context;
    EXPECT_EQ(r.exitCode, 255) << context;
    const std::string why = "no renderer could be made: no hardware renderer was found";
    EXPECT_NE(r.output.find("Orvelle cannot start: " + why), std::string::npos) << context;
    EXPECT_NE(r.log.find("ERROR: " + why), std::string::npos) << context;
    EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << context;
}

TEST_F(ProgramRun, UnreadableFilesAreLogged)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    WriteAll(Assets() / "settings.xml", "<settings><vsync>1</vsync></settings>");
    WriteAll(Assets() / "strings.xml", kGoodStrings);
    WriteAll(Assets() / "data.qvp", ArchiveWriter().Add("a.txt", "alpha").Build());
    fs::create_directories(Assets() / "locked");
    WriteAll(Assets() / "locked" / "inner.txt", "x");
    for (const char* name : {"settings.xml", "strings.xml", "data.qvp"})
        fs::permissions(Assets() / name, fs::perms::none);
    fs::permissions(Assets() / "locked", fs::perms::none);
    RunClean({"settings.xml", "strings.xml", "data.qvp"});
}

// Data files that are not regular files: a reader that opened a pipe would
// wait forever for a writer, one that took a folder for a file would fail.
TEST_F(ProgramRun, SpecialFilesInPlaceOfDataFilesDoNotHang)
{
    for (const char* name : {"settings.xml", "strings.xml", "data.qvp"})
        ASSERT_EQ(mkfifo((Assets() / name).c_str(), 0600), 0) << name;
    ASSERT_EQ(mkfifo((program_ / "final.txt").c_str(), 0600), 0);
    fs::create_directories(Assets() / "more.qvp");
    RunClean({"Cannot open ::assets/settings.xml", "Cannot open strings.xml",
              "data.qvp skipped: it cannot be read"});
}

// Native code and list files beside the program that are not what their
// names promise.
TEST_F(ProgramRun, DamagedProgramFolderFilesAreRefused)
{
    WriteAll(program_ / "qvHarness.so", Garbage(5000, 17));
    WriteAll(program_ / "final.txt", Garbage(50000, 19));
    WriteAll(Assets() / "extra.qvmod",
             "\x7F"
             "ELF" +
                 Garbage(3000, 23));
    RunClean({"extra.qvmod"});
}

TEST_F(ProgramRun, SymlinkLoopsInAssetsDoNotHang)
{
    WriteAll(Assets() / "settings.xml", "<settings><vsync>1</vsync></settings>");
    fs::create_directory_symlink(".", Assets() / "self");
    fs::create_directory_symlink("..", Assets() / "parent");
    fs::create_symlink("loop-b", Assets() / "loop-a");
    fs::create_symlink("loop-a", Assets() / "loop-b");
    fs::create_symlink("loop.qvp", Assets() / "loop.qvp");
    RunClean({});
}

// Corrupt user files the program does not need at start-up must survive the
// run untouched (they may still be recoverable), and a good one must too. The
// profile's own file is written at start-up: a damaged one is kept aside
// first, once, as "prefs.dat.bad".
TEST_F(ProgramRun, UserFilesSurviveTheRun)
{
    const std::string prefs = Garbage(300, 11);
    const std::string goodPrefs = Garbage(64, 5);
    const std::string install = Garbage(10000, 13);
    WriteAll(userData_ / "prefs.dat", prefs);
    WriteAll(userData_ / "users" / "prefs.dat", prefs);
    WriteAll(program_ / "install.txt", install);
    // A file whose name looks like a logical name must not stand in for one.
    WriteAll(Assets() / "user:prefs.dat", goodPrefs);
    RunClean({});
    EXPECT_EQ(ReadAll(userData_ / "prefs.dat"), prefs);
    EXPECT_EQ(ReadAll(userData_ / "users" / "prefs.dat.bad"), prefs);
    EXPECT_NE(ReadAll(userData_ / "users" / "prefs.dat"), prefs);
    EXPECT_EQ(ReadAll(program_ / "install.txt"), install);
    EXPECT_EQ(ReadAll(Assets() / "user:prefs.dat"), goodPrefs);
    // A second run keeps the first copy aside: the new file is not damaged.
    RunClean({});
    EXPECT_EQ(ReadAll(userData_ / "users" / "prefs.dat.bad"), prefs);
}

// Preferences the game wrote in an earlier run are still there and
// readable after a run (which writes the file again at start-up).
TEST_F(ProgramRun, GoodPreferencesSurviveTheRun)
{
    const fs::path users = userData_ / "users";
    fs::create_directories(users);
    SetUserDataFolder(TString(users.c_str()));
    SetSetting("encryptionkey", kGameKey);
    // The profiles are filed under the program's folder.
    SetSetting("installkey", TString(program_.c_str()));
    {
        TPrefs prefs(true);
        ASSERT_TRUE(prefs.SetValue("volume", "7"));
        ASSERT_TRUE(prefs.SetValue("name", "Ann", 0));
        ASSERT_TRUE(prefs.SetInt("curuser", 0));
        ASSERT_TRUE(prefs.Save());
    }
    ASSERT_FALSE(ReadAll(users / "prefs.dat").empty());
    RunClean({});
    EXPECT_FALSE(fs::exists(users / "prefs.dat.bad"));
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetValue("volume", "").CStr(), "7");
    EXPECT_STREQ(prefs.GetValue("name", "", 0).CStr(), "Ann");
    EXPECT_EQ(prefs.GetInt("curuser", -1), 0);
    ClearSettings();
}

}  // namespace

// With "postmetrics" set, a run leaves the play metrics, the system report
// and the play time in the per-user folder.
TEST_F(ProgramRun, PostMetricsRunLeavesMetricsReportAndPlayTime)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string settings = ReadAll(Assets() / "settings.xml");
    const size_t end = settings.find("</settings>");
    ASSERT_NE(end, std::string::npos);
    settings.insert(end, "  <postmetrics>1</postmetrics>\n");
    WriteAll(Assets() / "settings.xml", settings);
    RunClean({"Orvelle, version"});

    const std::string metrics = ReadAll(userData_ / "metrics.txt");
    for (const char* start : {"DxInfo,", "DxDiagNames,", "DxDiag,"})
    {
        const bool atLineStart = metrics.rfind(start, 0) == 0 ||
                                 metrics.find(std::string("\r\n") + start) != std::string::npos;
        EXPECT_TRUE(atLineStart) << start << " in\n" << metrics;
    }
    EXPECT_NE(metrics.find("Max Texture Size "), std::string::npos) << metrics;
    const std::string report = ReadAll(userData_ / "dxdiag.xml");
    EXPECT_NE(report.find("<MachineName>"), std::string::npos) << report;
    ASSERT_TRUE(fs::exists(userData_ / "time.dat"));
    EXPECT_EQ(fs::file_size(userData_ / "time.dat"), 4u);
}

// With a statistics site set, the metrics of the run are posted to it at
// exit and the file goes once the server took them.
TEST_F(ProgramRun, PostMetricsRunUploadsToTheSite)
{
    testhttp::LocalHttpServer server([](const testhttp::Request&) { return testhttp::Response{}; },
                                     8, std::chrono::seconds(90));
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string settings = ReadAll(Assets() / "settings.xml");
    const size_t end = settings.find("</settings>");
    ASSERT_NE(end, std::string::npos);
    settings.insert(end,
                    "  <postmetrics>1</postmetrics>\n  <site>" + server.HostPort() + "</site>\n");
    WriteAll(Assets() / "settings.xml", settings);
    RunClean({"Orvelle, version"});

    std::vector<testhttp::Request> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("/servlet/exitStats", seen[0].target);
    EXPECT_NE(seen[0].body.find("&game_data=DxInfo"), std::string::npos) << seen[0].body;
    EXPECT_FALSE(fs::exists(userData_ / "metrics.txt"));
}

// No portal page exists here: the switch is refused, in the log, and the
// game runs on as usual rather than waiting for a page.
TEST_F(ProgramRun, PortalSwitchIsRefusedAndTheGameRuns)
{
    fs::copy(fs::path(ORVELLE_SOURCE_DIR) / "assets", Assets(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RunClean({"Orvelle, version", "Game-state portal mode msn refused"}, {"-msn"});
}
