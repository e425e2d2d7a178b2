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
// under a small runner (tests/common/GroupRunner.cpp): started by it, the
// program writes each case's output and verdict to the runner's folder,
// which ctest's test of that case reads, and tells the runner each case's
// start and end, so that the runner can name a case that ended the process
// and run the ones after it again.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "common/GroupFiles.h"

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

std::string FullName(const ::testing::TestInfo& info)
{
    return std::string(info.test_suite_name()) + "." + info.name();
}

// For a group's runner: tells it each case's start and end through its pipe,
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
                    groupfiles::WriteLine(pipe_, "plan " + FullName(*suite->GetTestInfo(j)));
        }
        groupfiles::WriteLine(pipe_, "planned");
    }

    // Called after the printer has printed the case's "[ RUN ]" line.
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        const std::string name = FullName(info);
        groupfiles::WriteLine(pipe_, "start " + name);
        Flush();
        const std::string log = folder_ + "/" + groupfiles::FileName(name) + ".log";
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
        groupfiles::WriteWhole(folder_ + "/" + groupfiles::FileName(name) + ".result",
                   std::string(verdict) + " in " + std::to_string(result.elapsed_time()) + " ms\n");
        groupfiles::WriteLine(pipe_, std::string("end ") + verdict + " " + name);
    }

    void OnTestIterationEnd(const ::testing::UnitTest&, int) override { groupfiles::WriteLine(pipe_, "done"); }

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
    // Started by a group's runner: taken out of the environment, so that
    // what the cases start (a death test's process, a game) is not taken
    // for the runner's program.
    const char* folder = getenv(groupfiles::kFolderVariable);
    const char* pipeText = getenv(groupfiles::kPipeVariable);
    const std::string group = folder != nullptr ? folder : "";
    const int pipeFd = pipeText != nullptr ? std::atoi(pipeText) : -1;
    unsetenv(groupfiles::kFolderVariable);
    unsetenv(groupfiles::kPipeVariable);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobalsBeforeEachTest);
    if (group.empty() || pipeFd < 0) return RUN_ALL_TESTS();
    fcntl(pipeFd, F_SETFD, FD_CLOEXEC);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GroupCaseReporter(group, pipeFd));
    const int verdicts = RUN_ALL_TESTS();
    (void)verdicts;
    // The verdicts are in the files; a code other than 0 from here on is the
    // process's own (the leak check at its end), which the runner tells.
    return 0;
}
