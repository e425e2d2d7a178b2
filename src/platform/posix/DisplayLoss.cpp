// The end of a process whose display is gone: the program's handler once,
// then _exit with its code.
#include "platform/DisplayLoss.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "platform/TerminationWatch.h"

namespace platform
{

namespace
{

std::atomic<DisplayLostHandler> gHandler{nullptr};
pthread_t gHandlerThread;
std::atomic<bool> gLost{false};
std::atomic<bool> gEnding{false};

void WriteError(const char* text)
{
    (void)!write(2, text, std::strlen(text));
}

}  // namespace

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    gHandlerThread = pthread_self();
    gHandler.store(handler);
}

bool IsDisplayLost()
{
    return gLost.load();
}

bool IsDisplayLeftToTheSystem()
{
    return IsDisplayLost() || GetTakenTerminationSignal() != 0;
}

void EndForLostDisplay(const char* why)
{
    gLost.store(true);
    // Found again while the handler keeps what it can (a call it makes
    // reached the display after all): the first end stands.
    if (gEnding.exchange(true)) _exit(kDisplayLostExitCode);
    const DisplayLostHandler handler = gHandler.load();
    if (handler != nullptr && pthread_equal(pthread_self(), gHandlerThread))
        _exit(handler(why));
    // No handler: another thread found the loss, or the program's own end
    // had begun (the handler goes with the window, whose destruction may be
    // the first call to find the display gone). The log still says why.
    char line[512];
    std::snprintf(line, sizeof line, "%s: the program ends with exit code %d", why,
                  kDisplayLostExitCode);
    LogPrintf("ERROR: %s", line);
    WriteError(line);
    WriteError("\n");
    _exit(kDisplayLostExitCode);
}

}  // namespace platform
