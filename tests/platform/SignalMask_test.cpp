// Every signal the program takes (the termination requests and the raise
// request of a second copy) reaches it when the parent that started it had
// the signal blocked: the mask is inherited across a new program, and a
// blocked signal waits for good. Each case runs in a child process that
// blocks the signal before the program's set-up, as such a parent leaves it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/InstanceLock.h"
#include "platform/TerminationWatch.h"

namespace
{

// Exit codes of the child.
enum : int
{
    kSignalMaskTaken = 0,
    kSignalMaskNotTaken = 1,
    kSignalMaskStillBlocked = 2,
    kSignalMaskLaterThreadBlocked = 3,
};

// Runs body in a child whose thread has signal blocked (and, pending, sent
// before the set-up when sendBefore), and returns the child's exit code.
int SignalMaskChild(int signal, bool sendBefore, int (*body)(int signal))
{
    const pid_t child = fork();
    if (child == 0)
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        if (sendBefore) kill(getpid(), signal);
        _exit(body(signal));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Whether signal is blocked in the calling thread, and in a thread it starts.
int SignalMaskAfterSetUp(int signal)
{
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    if (sigismember(&now, signal)) return kSignalMaskStillBlocked;
    std::atomic<bool> laterBlocked{true};
    std::thread(
        [&laterBlocked, signal]
        {
            sigset_t mask;
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            laterBlocked = sigismember(&mask, signal) != 0;
        })
        .join();
    return laterBlocked ? kSignalMaskLaterThreadBlocked : kSignalMaskTaken;
}

int SignalMaskTermination(int signal)
{
    platform::StartTerminationWatch();
    const int mask = SignalMaskAfterSetUp(signal);
    if (mask != kSignalMaskTaken) return mask;
    kill(getpid(), signal);
    for (int i = 0; i < 200; ++i)
    {
        if (platform::PeekTerminationRequest() == signal) return kSignalMaskTaken;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kSignalMaskNotTaken;
}

// The request sent while blocked, before the set-up, is taken once the
// handler is in place (not lost, and not ending the process by default).
int SignalMaskTerminationSentBefore(int signal)
{
    platform::StartTerminationWatch();
    for (int i = 0; i < 200; ++i)
    {
        if (platform::PeekTerminationRequest() == signal) return kSignalMaskTaken;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kSignalMaskNotTaken;
}

int SignalMaskRaise(int signal)
{
    platform::InstallRaiseRequestHandler();
    platform::TakeRaiseRequest();
    const int mask = SignalMaskAfterSetUp(signal);
    if (mask != kSignalMaskTaken) return mask;
    kill(getpid(), signal);
    for (int i = 0; i < 200; ++i)
    {
        if (platform::TakeRaiseRequest()) return kSignalMaskTaken;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kSignalMaskNotTaken;
}

}  // namespace

TEST(SignalMask, ASignalTheProgramTakesIsTakenWhenTheParentBlockedIt)
{
    struct Case
    {
        const char* what;
        int signal;
        bool sendBefore;
        int (*body)(int);
    } const cases[] = {
        {"SIGTERM", SIGTERM, false, SignalMaskTermination},
        {"SIGINT", SIGINT, false, SignalMaskTermination},
        {"SIGHUP", SIGHUP, false, SignalMaskTermination},
        {"SIGTERM sent before the set-up", SIGTERM, true, SignalMaskTerminationSentBefore},
        {"SIGUSR1, a second copy's raise request", SIGUSR1, false, SignalMaskRaise},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kSignalMaskTaken, SignalMaskChild(c.signal, c.sendBefore, c.body))
            << "1 not taken, 2 still blocked, 3 blocked in a thread started later, 1xx ended by signal xx";
    }
}

// Ignored at the start, a termination signal stays ignored: unblocking it
// does not make it reach the program.
TEST(SignalMask, ASignalIgnoredAndBlockedAtTheStartStaysIgnored)
{
    const pid_t child = fork();
    if (child == 0)
    {
        signal(SIGINT, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        platform::StartTerminationWatch();
        kill(getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        _exit(platform::IsSignalIgnoredAtStart(SIGINT) && platform::PeekTerminationRequest() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
}
