// The leak check of the test programs can fail: a test program that draws on
// the headless display (so the GL driver's own allocations stay behind) and
// loses an object made the way the game makes its objects exits with an
// error and a report naming where the object was made, while the same
// program losing nothing exits cleanly.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECK_UNDER_ASAN 1
#endif
#endif

extern char** environ;

namespace
{

// What these cases read is the leak check's report, which only a build with
// the address sanitizer makes: without it a lost object is never reported
// and a clean exit says nothing.
#if defined(LEAK_CHECK_UNDER_ASAN)
#define SKIP_WITHOUT_LEAK_CHECK() (void)0
#else
#define SKIP_WITHOUT_LEAK_CHECK() GTEST_SKIP() << "built without the address sanitizer: no leak check to test"
#endif

struct ProbeRun
{
    bool exited = false;
    int exitCode = -1;
    std::string report;  // the probe's standard error
};

// Runs one case of the leak probe and waits for it to end.
ProbeRun RunProbe(const std::string& testCase)
{
    ProbeRun run;
    const std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("leak_probe_" + std::to_string(getpid()) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = LEAK_PROBE;
    std::string filter = "--gtest_filter=LeakProbe." + testCase;
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    pid_t ended;
    do
        ended = waitpid(pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended != pid) return run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    run.report = text.str();
    std::filesystem::remove(errors);
    return run;
}

}  // namespace

TEST(LeakCheck, ALostGameObjectIsReportedWhereItWasMade)
{
    SKIP_WITHOUT_LEAK_CHECK();
    const ProbeRun run = RunProbe("DrawsAndLosesAStall");
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_NE(run.exitCode, 0) << run.report;
    EXPECT_NE(run.report.find("LeakSanitizer: detected memory leaks"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("MakeAndLoseAStall"), std::string::npos) << run.report;
    // The driver's allocations are not among what is reported.
    EXPECT_EQ(run.report.find("_dri.so"), std::string::npos) << run.report;
}

TEST(LeakCheck, TheDriversAllocationsAloneAreNotReported)
{
    SKIP_WITHOUT_LEAK_CHECK();
    const ProbeRun run = RunProbe("DrawsAndLosesNothing");
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_EQ(run.exitCode, 0) << run.report;
    EXPECT_EQ(run.report.find("LeakSanitizer"), std::string::npos) << run.report;
}

// An object held only from the thread-local block of a library opened at run
// time is reachable, also when that block starts 16 bytes into a page (where
// the check once read a made-up range and crashed at exit).
TEST(LeakCheck, AnObjectHeldFromAnOpenedLibrarysThreadBlockIsReachable)
{
    SKIP_WITHOUT_LEAK_CHECK();
    const ProbeRun run = RunProbe("HoldsAnObjectFromAThreadBlockAtAPageStartPlusSixteen");
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_EQ(run.exitCode, 0) << run.report;
    EXPECT_EQ(run.report.find("Tracer caught signal"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("LeakSanitizer"), std::string::npos) << run.report;
}
