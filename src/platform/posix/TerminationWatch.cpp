// The termination watch: the program's own handler of the signals that ask
// it to end, which notes the request for the event loop and arms a deadline,
// and a thread that ends the process when the deadline passes with the
// request still untaken.
#include "platform/TerminationWatch.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/Log.h"

namespace platform
{

namespace
{

constexpr int kWatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kWatchedCount = int(sizeof kWatchedSignals / sizeof kWatchedSignals[0]);

// Set by the handler, cleared when the event loop takes the request.
std::atomic<int> gPendingSignal{0};
// The last request the event loop took.
std::atomic<int> gTakenSignal{0};
// Whether the event loop has asked for its first event: before, the program
// is starting, and a request has the start's longer time to be taken.
std::atomic<bool> gLoopRunning{false};
std::atomic<int64_t> gDeadlineMs{0};
// When the pending request came.
std::atomic<int64_t> gSignalMs{0};
// Whether the main thread is in the display driver's present of a frame.
std::atomic<bool> gPresenting{false};
// The time the pending request was given (for the last line).
std::atomic<int> gTakeMs{kTerminationTakeMs};
// The CPU clock of the thread that started the watch: the main thread.
clockid_t gMainClock;
bool gHaveMainClock = false;
// Less CPU time than this over kTerminationTakeMs is a main thread that
// stands still.
constexpr int64_t kStillCpuUs = 1000;
sem_t gWake;
// Per watched signal: whether the program was started with it ignored (as a
// shell starts a background job, or nohup): it stays ignored.
bool gIgnoredAtStart[kWatchedCount] = {};
// The process that started the watch. Its thread does not live on in a
// process split off from it: such a process that starts a game starts its
// own watch.
std::atomic<pid_t> gStartedIn{0};

int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The main thread's CPU time in microseconds; -1 when it cannot be read.
int64_t MainThreadCpuUs()
{
    timespec ts;
    if (!gHaveMainClock || clock_gettime(gMainClock, &ts) != 0) return -1;
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Whether the main thread stood still (did no work) for kTerminationTakeMs:
// the last reading of its CPU time that moved on, and when that was.
struct SStillWatch
{
    int64_t lastUs = 0;
    int64_t sinceMs = 0;

    explicit SStillWatch(int64_t now) : lastUs(MainThreadCpuUs()), sinceMs(now) {}
    bool StoodStill(int64_t now)
    {
        const int64_t us = MainThreadCpuUs();
        if (us < 0 || us - lastUs >= kStillCpuUs)
        {
            lastUs = us;
            sinceMs = now;
            return false;
        }
        return now - sinceMs >= kTerminationTakeMs;
    }
};

void OnTerminationSignal(int signal);

void InstallHandler(int signal)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
}

// Only async-signal-safe calls here.
void OnTerminationSignal(int signal)
{
    const int saved = errno;
    int expected = 0;
    if (gPendingSignal.compare_exchange_strong(expected, signal))
    {
        const int takeMs = gLoopRunning.load() ? kTerminationTakeMs : kTerminationStartTakeMs;
        gTakeMs.store(takeMs);
        const int64_t now = NowMs();
        gSignalMs.store(now);
        gDeadlineMs.store(now + takeMs);
        sem_post(&gWake);
    }
    errno = saved;
}

// Why the watch ends the process.
enum class TEndCause
{
    kNotTaken,          // the loop's (or the start's) time ran out
    kStartStoodStill,   // starting, the main thread did no work
    kPresentTooLong,    // a present ran past kTerminationFrameTakeMs
};

[[noreturn]] void EndTheProcess(int signal, TEndCause cause)
{
    char line[240];
    const int takeMs = gTakeMs.load();
    const int code = TerminationExitCode(signal);
    int n = 0;
    switch (cause)
    {
        case TEndCause::kNotTaken:
            n = std::snprintf(line, sizeof line,
                              "Termination request (signal %d) not taken by the event loop within "
                              "%d ms%s: the game ends with exit code %d\n",
                              signal, takeMs,
                              takeMs == kTerminationTakeMs ? "" : " (the game was starting)", code);
            break;
        case TEndCause::kStartStoodStill:
            n = std::snprintf(line, sizeof line,
                              "Termination request (signal %d) not taken: the game was starting and "
                              "its main thread stood still for %d ms; the game ends with exit code "
                              "%d\n",
                              signal, kTerminationTakeMs, code);
            break;
        case TEndCause::kPresentTooLong:
            n = std::snprintf(line, sizeof line,
                              "Termination request (signal %d) not taken: the display driver still "
                              "presented a frame %d ms after it; the game ends with exit code %d\n",
                              signal, kTerminationFrameTakeMs, code);
            break;
    }
    if (n > 0) (void)!write(2, line, size_t(n));
    // The log's lock may be held by the very code that holds the main thread:
    // the line is written from a thread of its own, waited for a short while.
    std::atomic<bool> logged{false};
    std::thread([&logged, &line]
                {
                    LogPrintf("%.*s", int(std::strlen(line)) - 1, line);
                    logged.store(true);
                })
        .detach();
    for (int i = 0; i < 20 && !logged.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    _exit(TerminationExitCode(signal));
}

void Watch()
{
    for (;;)
    {
        while (sem_wait(&gWake) != 0)
        {
        }
        // A start that works on (slowly, on a loaded machine) has its whole
        // time; one whose main thread stands still, held in a call that does
        // not come back, ends as a running loop's would. A frame the display
        // driver presents is waited for while the main thread works in it,
        // up to kTerminationFrameTakeMs.
        SStillWatch mainThread(NowMs());
        for (;;)
        {
            const int signal = gPendingSignal.load();
            if (signal == 0) break;  // taken
            const int64_t now = NowMs();
            const bool starting = gTakeMs.load() != kTerminationTakeMs;
            const bool presenting = !starting && gPresenting.load();
            const bool stoodStill = mainThread.StoodStill(now);
            if (presenting && now >= gSignalMs.load() + kTerminationFrameTakeMs)
                EndTheProcess(signal, TEndCause::kPresentTooLong);
            // A present that does no work is held as any native call is.
            if (now >= gDeadlineMs.load() && (!presenting || stoodStill))
                EndTheProcess(signal, TEndCause::kNotTaken);
            if (starting && stoodStill) EndTheProcess(signal, TEndCause::kStartStoodStill);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

}  // namespace

void StartTerminationWatch()
{
    if (gStartedIn.load() != getpid())
    {
        if (sem_init(&gWake, 0, 0) != 0) return;
        gHaveMainClock = pthread_getcpuclockid(pthread_self(), &gMainClock) == 0;
        for (int i = 0; i < kWatchedCount; ++i)
        {
            struct sigaction before;
            gIgnoredAtStart[i] = sigaction(kWatchedSignals[i], nullptr, &before) == 0 &&
                                 (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN;
            if (!gIgnoredAtStart[i]) InstallHandler(kWatchedSignals[i]);
        }
        gStartedIn.store(getpid());
        std::thread(Watch).detach();
    }
    // A parent may have started the game with these signals blocked (the
    // mask is inherited across a new program): the handler would then never
    // run, and a request would wait for good. The calling thread (the main
    // thread) takes them; a request that waited blocked comes now, with the
    // handler in place. A signal left ignored is left as it was.
    sigset_t taken;
    sigemptyset(&taken);
    for (int i = 0; i < kWatchedCount; ++i)
        if (!gIgnoredAtStart[i]) sigaddset(&taken, kWatchedSignals[i]);
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
}

bool IsSignalIgnoredAtStart(int signal)
{
    for (int i = 0; i < kWatchedCount; ++i)
        if (kWatchedSignals[i] == signal) return gIgnoredAtStart[i];
    return false;
}

void MarkEventLoopRunning(bool running)
{
    gLoopRunning.store(running);
}

bool IsTerminationRequested()
{
    return gPendingSignal.load() != 0 || gTakenSignal.load() != 0;
}

void MarkPresentingFrame(bool presenting)
{
    if (presenting)
    {
        gPresenting.store(true);
        return;
    }
    // A request that waited on the frame: the loop takes it next, and has
    // its usual time from the frame's end.
    if (gPendingSignal.load() != 0 && gTakeMs.load() == kTerminationTakeMs)
    {
        const int64_t until = NowMs() + kTerminationTakeMs;
        int64_t deadline = gDeadlineMs.load();
        while (deadline < until && !gDeadlineMs.compare_exchange_weak(deadline, until))
        {
        }
    }
    gPresenting.store(false);
}

int PeekTerminationRequest()
{
    return gPendingSignal.load();
}

int TakeTerminationRequest()
{
    const int signal = gPendingSignal.exchange(0);
    if (signal != 0) gTakenSignal.store(signal);
    return signal;
}

int GetTakenTerminationSignal()
{
    return gTakenSignal.load();
}

void ForgetTakenTermination()
{
    gTakenSignal.store(0);
}

}  // namespace platform
