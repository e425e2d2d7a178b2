// Entry of every unit-test program: headless defaults first, so a test
// program behaves the same under ctest, the IDE or a plain shell. Values
// already set in the environment win. Before each test, the globals of every
// library the program links go back to how the program starts with them.
//
// Leak detection is on in every test program, with nothing waived. The
// software GL driver behind the headless display keeps allocations past the
// end of its context; unloaded when the display closes, it would leave them
// unreachable, reported as leaks. So a process that starts SDL's video keeps
// the driver's libraries loaded to the end of the process: their data stays
// mapped and is scanned, and what it points to is still reachable at exit.
// Only such processes load the driver: it is large, and loading it in every
// test's process cost most of their start-up.
//
// ctest runs most cases a group to a process (cmake/OrvelleTestGroups.cmake)
// with --orvelle_group=FOLDER: the cases then run in a child process, each
// case's output and verdict written to FOLDER, which ctest's test of that
// case reads. A case that ends the child (a crash, an abort, an exit) is
// told as crashed, and the cases after it run in a new child, so no case of
// the group goes unrun or unreported. The group's cases run shuffled, with
// a seed that changes once a day and is printed (GTEST_SHUFFLE=0 keeps the
// written order, GTEST_RANDOM_SEED=N replays an order).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

// Generated per test folder (orvelle_tests) for the libraries it links.
void ResetLinkedGlobals();

// Read by AddressSanitizer before main; ASAN_OPTIONS in the environment wins.
// The runtime's watch on the loader's thread-local blocks is off: it guesses
// a block's extent from its address, and a block of a library opened at run
// time (the GL driver's) that starts 16 bytes into a page is taken for one
// with a header in front, so the leak check scans a range read from the
// heap's bookkeeping and crashes at exit, now and then. Those blocks are
// still scanned: the loader made them, and the check scans what it made.
extern "C" const char* __asan_default_options()
{
    return ORVELLE_ASAN_OPTIONS;
}

namespace
{

class ResetGlobalsBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { ResetLinkedGlobals(); }
};

// The folder a loaded library was found in, or "" when it is not loaded.
[[maybe_unused]] std::string FolderOf(void* handle)
{
    link_map* map = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    const std::string path = map->l_name;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Loads the GL libraries now and marks them never to be unloaded; SDL and
// the GL loader then find them loaded, and what they keep stays reachable.
// Only where leaks are checked.
void KeepGlDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    static bool done = false;
    if (done) return;
    done = true;
    const int flags = RTLD_LAZY | RTLD_NODELETE;
    void* egl = dlopen("libEGL.so.1", flags);
    for (const char* name : {"libGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "libgbm.so.1"})
        dlopen(name, flags);
    const std::string folder = FolderOf(egl);
    if (folder.empty()) return;
    // Every Mesa driver name is the same library; the headless display asks
    // for the software ones.
    for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
        dlopen((folder + "/dri/" + driver).c_str(), flags);
#endif
}

// --- Groups of cases (see the top of the file) ---------------------------

// A case's name as a file name: '/' (parameterized names) and '%' escaped.
// cmake/OrvelleTestGroups.cmake names the files the same way.
std::string GroupFileName(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

// Writes text to path in one step: the reader never sees half a verdict.
void WriteWhole(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(part.c_str(), path.c_str());
}

void WriteLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string FullName(const ::testing::TestInfo& info)
{
    return std::string(info.test_suite_name()) + "." + info.name();
}

// In the child: tells the runner each case's start and end through a pipe,
// sends each case's output to its own file and writes its verdict beside it.
class GroupCaseReporter : public ::testing::EmptyTestEventListener
{
public:
    GroupCaseReporter(std::string folder, int pipe) : folder_(std::move(folder)), pipe_(pipe)
    {
        out_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        err_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    }

private:
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        for (int i = 0; i < unit.total_test_suite_count(); ++i)
        {
            const ::testing::TestSuite* suite = unit.GetTestSuite(i);
            for (int j = 0; j < suite->total_test_count(); ++j)
                if (suite->GetTestInfo(j)->should_run())
                    WriteLine(pipe_, "plan " + FullName(*suite->GetTestInfo(j)));
        }
        WriteLine(pipe_, "planned");
    }

    // Called after the printer has printed the case's "[ RUN ]" line.
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        const std::string name = FullName(info);
        WriteLine(pipe_, "start " + name);
        Flush();
        const std::string log = folder_ + "/" + GroupFileName(name) + ".log";
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }

    // Called before the printer prints the case's verdict line.
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        Flush();
        dup2(out_, STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        const ::testing::TestResult& result = *info.result();
        const char* verdict = result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed";
        const std::string name = FullName(info);
        WriteWhole(folder_ + "/" + GroupFileName(name) + ".result",
                   std::string(verdict) + " in " + std::to_string(result.elapsed_time()) + " ms\n");
        WriteLine(pipe_, std::string("end ") + verdict + " " + name);
    }

    void OnTestIterationEnd(const ::testing::UnitTest&, int) override { WriteLine(pipe_, "done"); }

    static void Flush()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    std::string folder_;
    int pipe_;
    int out_ = -1;
    int err_ = -1;
};

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
    {
        const int sig = WTERMSIG(status);
        return "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    return "ended (status " + std::to_string(status) + ")";
}

std::string Join(const std::vector<std::string>& names, const char* between)
{
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : between) + n;
    return out;
}

// Runs the filter's cases in child processes until every one has run or
// crashed; returns the group's own exit code: 0 when every case was told
// (whatever its verdict), 1 when the process failed outside any case (a
// leak found at its end, a crash before the first case).
int RunGroup(const std::string& folder, const std::string& program)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);

    // Shuffled by default, with a seed of the day, so an order dependence
    // shows within days and a failure replays the same day.
    if (getenv("GTEST_SHUFFLE") == nullptr) GTEST_FLAG_SET(shuffle, true);
    if (GTEST_FLAG_GET(shuffle) && GTEST_FLAG_GET(random_seed) == 0)
        GTEST_FLAG_SET(random_seed, static_cast<int32_t>(time(nullptr) / 86400 % 99989 + 1));
    const std::string filter = GTEST_FLAG_GET(filter);
    if (GTEST_FLAG_GET(shuffle))
        std::printf("The cases run shuffled with seed %d; the same order again: %s "
                    "--gtest_filter='%s' --gtest_shuffle --gtest_random_seed=%d\n",
                    static_cast<int>(GTEST_FLAG_GET(random_seed)), program.c_str(), filter.c_str(),
                    static_cast<int>(GTEST_FLAG_GET(random_seed)));
    std::fflush(stdout);

    std::vector<std::string> plan;
    std::map<std::string, std::string> told;  // case -> passed, failed, skipped, crashed
    bool planned = false;
    int groupCode = 0;
    double cpuSeconds = 0;
    std::vector<std::string> left;
    for (int round = 0;; ++round)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
        {
            std::perror("pipe");
            return 1;
        }
        std::fflush(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0)
        {
            std::perror("fork");
            return 1;
        }
        if (pid == 0)
        {
            close(fds[0]);
            // Gone with the runner (a ctest time-out kills the runner).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            ::testing::UnitTest::GetInstance()->listeners().Append(
                new GroupCaseReporter(folder, fds[1]));
            const int verdicts = RUN_ALL_TESTS();
            (void)verdicts;
            // The verdicts are in the files; a non-zero code from here on is
            // the process's own (the leak check at its end).
            return -1;
        }
        close(fds[1]);
        std::string current;
        bool done = false;
        std::string buffer;
        char chunk[4096];
        std::vector<std::string> started;
        for (;;)
        {
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            size_t eol;
            while ((eol = buffer.find('\n')) != std::string::npos)
            {
                const std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 1);
                if (line.rfind("plan ", 0) == 0 && !planned)
                    plan.push_back(line.substr(5));
                else if (line == "planned")
                    planned = true;
                else if (line.rfind("start ", 0) == 0)
                {
                    current = line.substr(6);
                    started.push_back(current);
                }
                else if (line.rfind("end ", 0) == 0)
                {
                    const size_t space = line.find(' ', 4);
                    told[line.substr(space + 1)] = line.substr(4, space - 4);
                    current.clear();
                }
                else if (line == "done")
                    done = true;
            }
        }
        close(fds[0]);
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
        {
        }
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const std::string how = HowItEnded(status);
        if (!planned)
        {
            std::printf("The group's process %s before it listed its cases.\n", how.c_str());
            return 1;
        }
        if (done)
        {
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            {
                std::printf("The group's process %s after its last case: a fault of the process "
                            "(see above), not of one case.\n",
                            how.c_str());
                groupCode = 1;
            }
            break;
        }
        // The process ended inside a case, or between two.
        if (!current.empty())
        {
            told[current] = "crashed";
            WriteWhole(folder + "/" + GroupFileName(current) + ".result",
                       "crashed: its process " + how + "\n");
            std::printf("[ CRASHED ] %s: its process %s; its output is in %s/%s.log\n",
                        current.c_str(), how.c_str(), folder.c_str(), GroupFileName(current).c_str());
        }
        left.clear();
        for (const std::string& name : plan)
            if (told.count(name) == 0) left.push_back(name);
        if (left.empty()) break;
        if (current.empty() && started.empty())
        {
            // No case to blame and none ran: trying again would end the same.
            for (const std::string& name : left)
                WriteWhole(folder + "/" + GroupFileName(name) + ".result",
                           "not run: the group's process " + how + " before it\n");
            std::printf("The group's process %s between cases; not run: %s\n", how.c_str(),
                        Join(left, " ").c_str());
            groupCode = 1;
            break;
        }
        std::printf("The %zu cases not run yet run in a new process: %s\n", left.size(),
                    Join(left, " ").c_str());
        std::fflush(stdout);
        GTEST_FLAG_SET(filter, Join(left, ":"));
    }

    std::vector<std::string> failed, skipped, crashed;
    size_t passed = 0;
    for (const std::string& name : plan)
    {
        const std::string& verdict = told[name];
        if (verdict == "passed")
            ++passed;
        else if (verdict == "skipped")
            skipped.push_back(name);
        else if (verdict == "crashed")
            crashed.push_back(name);
        else
            failed.push_back(name);
    }
    std::printf("The group's %zu cases: %zu passed", plan.size(), passed);
    if (!failed.empty()) std::printf("; failed: %s", Join(failed, " ").c_str());
    if (!crashed.empty()) std::printf("; crashed: %s", Join(crashed, " ").c_str());
    if (!skipped.empty()) std::printf("; skipped: %s", Join(skipped, " ").c_str());
    std::printf(" (%.2f s of CPU).\nctest tells each case's verdict as a test of its own name.\n",
                cpuSeconds);
    std::fflush(nullptr);
    return groupCode;
}

// Takes --orvelle_group=FOLDER out of the arguments; "" when not given.
std::string TakeGroupFlag(int& argc, char** argv)
{
    const char* const kFlag = "--orvelle_group=";
    std::string folder;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0)
            folder = argv[i] + std::strlen(kFlag);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return folder;
}

}  // namespace

// The code under test starts SDL's video only through SDL_InitSubSystem (the
// window and the drawing device). This definition stands in front of SDL's
// own for the program's code: it keeps the GL driver loaded first, then calls
// SDL's. A program that does not link SDL never calls it.
extern "C" int SDL_InitSubSystem(uint32_t flags)
{
    constexpr uint32_t kInitVideo = 0x20;  // SDL_INIT_VIDEO
    using InitFn = int (*)(uint32_t);
    static const InitFn sdlInit = reinterpret_cast<InitFn>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    if (sdlInit == nullptr) return -1;
    if ((flags & kInitVideo) != 0) KeepGlDriverLoaded();
    return sdlInit(flags);
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "opengl", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software rasteriser draws on this thread: the tests run many
    // programs side by side, and its worker threads only add handovers
    // (each read-back of a hit test waits for them).
    setenv("LP_NUM_THREADS", "0", 0);
    // A new profile asks for full screen; tests stay in their window.
    setenv("ORVELLE_WINDOWED", "1", 0);
    const std::string program = argc > 0 ? argv[0] : "";
    const std::string group = TakeGroupFlag(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobalsBeforeEachTest);
    if (group.empty()) return RUN_ALL_TESTS();
    const int code = RunGroup(group, program);
    // The child, back from its cases: it ends as a test program does, with
    // the leak check, but a code of 0 (its verdicts are in the files).
    if (code == -1) return 0;
    // The runner ran no code under test: no leak check, nothing to tear down.
    std::fflush(nullptr);
    _exit(code);
}
