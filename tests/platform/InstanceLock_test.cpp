// The single-instance lock: a second holder is refused (also from another
// process), released locks can be taken again, and the raise request
// reaches the holder.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/InstanceLock.h"
#include "platform/Time.h"

namespace
{

std::string UniqueName(const char* tag)
{
    return std::string("h6lock_") + tag + "_" + std::to_string(getpid());
}

struct RuntimeDir
{
    std::string path;
    RuntimeDir()
    {
        char tmpl[] = "/tmp/h6rtXXXXXX";
        path = mkdtemp(tmpl);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeDir()
    {
        std::filesystem::remove_all(path);
        unsetenv("XDG_RUNTIME_DIR");
    }
};

}  // namespace

TEST(InstanceLock, SecondProcessIsRefused)
{
    RuntimeDir rt;
    std::string name = UniqueName("proc");
    platform::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(name));
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(rt.path + "/" + name + ".lock", platform::InstanceLock::PathFor(name));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        platform::InstanceLock other;
        _exit(other.Acquire(name) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the second process got the lock";

    lock.Release();
    EXPECT_FALSE(lock.Held());
    platform::InstanceLock again;
    EXPECT_TRUE(again.Acquire(name));
    EXPECT_TRUE(again.Held());
}

namespace
{
// An ended process that nothing has reaped yet still answers kill(pid, 0).
bool InstanceLockTestIsZombie(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}
}  // namespace

// A process split off from the holder without a new program (the message
// box on X11 is one) neither keeps the lock nor outlives the holder when
// the holder ends without letting go (killed, or ended by the termination
// watch): the next start gets the lock.
TEST(InstanceLock, AForkedChildNeitherKeepsTheLockNorOutlivesTheHolder)
{
    RuntimeDir rt;
    std::string name = UniqueName("fork");
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        platform::InstanceLock lock;
        if (!lock.Acquire(name) || !lock.Held()) _exit(2);
        pid_t box = fork();
        if (box == 0)
        {
            pause();
            _exit(0);
        }
        if (write(fds[1], &box, sizeof box) != sizeof box) _exit(3);
        _exit(0);  // without releasing, as a killed game
    }
    close(fds[1]);
    pid_t box = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof box), read(fds[0], &box, sizeof box));
    close(fds[0]);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));

    platform::InstanceLock next;
    bool got = false;
    for (int i = 0; i < 200 && !got; ++i)
    {
        got = next.Acquire(name);
        if (!got) usleep(10000);
    }
    EXPECT_TRUE(got) << "the forked child kept the lock";
    bool boxEnded = false;
    for (int i = 0; i < 200 && !boxEnded; ++i)
    {
        boxEnded = kill(box, 0) != 0 || InstanceLockTestIsZombie(box);
        if (!boxEnded) usleep(10000);
    }
    EXPECT_TRUE(boxEnded) << "the forked child outlived the holder";
    if (!boxEnded) kill(box, SIGKILL);
}

TEST(InstanceLock, UnusableRuntimeFolderFallsBackToTmp)
{
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ("/tmp/x.lock", platform::InstanceLock::PathFor("x"));
    setenv("XDG_RUNTIME_DIR", "/nonexistent/h6", 1);
    EXPECT_EQ("/tmp/x.lock", platform::InstanceLock::PathFor("x"));
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceLock, RaiseRequestReachesTheHolder)
{
    RuntimeDir rt;
    std::string name = UniqueName("raise");
    platform::InstallRaiseRequestHandler();
    platform::TakeRaiseRequest();
    platform::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(name));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(platform::InstanceLock::SignalHolder(name) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    bool got = false;
    for (int i = 0; i < 200 && !got; ++i)
    {
        got = platform::TakeRaiseRequest();
        if (!got) platform::SleepMs(5);
    }
    EXPECT_TRUE(got);
    EXPECT_FALSE(platform::TakeRaiseRequest());

    // Nobody to tell: no lock file, or one naming this very process.
    EXPECT_FALSE(platform::InstanceLock::SignalHolder(UniqueName("none")));
    EXPECT_FALSE(platform::InstanceLock::SignalHolder(name));
}
