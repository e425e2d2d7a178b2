// The X display under SDL's X11 driver: error handlers and request limits.
#include "platform/sdl/X11Display.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "platform/DisplayLoss.h"

namespace platform
{

namespace
{

// The libX11 functions used here, from the copy SDL's driver loaded.
struct SXLib
{
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*setIOErrorHandler)(XIOErrorHandler) = nullptr;
    // Missing before libX11 1.7.
    void (*setIOErrorExitHandler)(Display*, XIOErrorExitHandler, void*) = nullptr;
    long (*maxRequestSize)(Display*) = nullptr;
    long (*extendedMaxRequestSize)(Display*) = nullptr;
    char* (*displayString)(Display*) = nullptr;
    bool usable = false;
};

template <typename F>
void Find(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
}

const SXLib& XLib()
{
    static const SXLib lib = []
    {
        SXLib l;
        // Only when already loaded: without it no X display is open.
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr) return l;
        Find(library, "XSetErrorHandler", l.setErrorHandler);
        Find(library, "XSetIOErrorHandler", l.setIOErrorHandler);
        Find(library, "XSetIOErrorExitHandler", l.setIOErrorExitHandler);
        Find(library, "XMaxRequestSize", l.maxRequestSize);
        Find(library, "XExtendedMaxRequestSize", l.extendedMaxRequestSize);
        Find(library, "XDisplayString", l.displayString);
        l.usable = l.setErrorHandler != nullptr && l.setIOErrorHandler != nullptr &&
                   l.maxRequestSize != nullptr;
        return l;
    }();
    return lib;
}

bool IsX11Driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

Display* DisplayOf(SDL_Window* window)
{
    if (window == nullptr || !IsX11Driver()) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

[[noreturn]] void EndForLost(Display* display)
{
    // The name is kept in the connection's own record: no request.
    const char* name = display != nullptr && XLib().displayString != nullptr
                           ? XLib().displayString(display)
                           : nullptr;
    static char why[256];
    std::snprintf(why, sizeof why, "the display %s was lost (its X server no longer answers)",
                  name != nullptr && *name != '\0' ? name : "(unnamed)");
    EndForLostDisplay(why);
}

int OnConnectionLost(Display* display)
{
    EndForLost(display);
}

void OnConnectionExit(Display* display, void*)
{
    EndForLost(display);
}

// A refused request leaves the connection as it was: said, and the program
// goes on.
int OnRequestRefused(Display*, XErrorEvent* error)
{
    LogPrintf("ERROR: the X server refused a request (error %d, request %d.%d); the game goes on",
              int(error->error_code), int(error->request_code), int(error->minor_code));
    return 0;
}

}  // namespace

void GuardX11Errors()
{
    if (!IsX11Driver() || !XLib().usable) return;
    XLib().setErrorHandler(&OnRequestRefused);
    XLib().setIOErrorHandler(&OnConnectionLost);
}

void GuardX11Window(SDL_Window* window)
{
    GuardX11Errors();
    Display* display = DisplayOf(window);
    if (display != nullptr && XLib().setIOErrorExitHandler != nullptr)
        XLib().setIOErrorExitHandler(display, &OnConnectionExit, nullptr);
}

size_t GetX11ClipboardLimit(SDL_Window* window)
{
    Display* display = DisplayOf(window);
    if (display == nullptr || !XLib().usable) return SIZE_MAX;
    // In 4-byte units; the extended size is 0 without the big-requests
    // extension.
    long units = XLib().extendedMaxRequestSize != nullptr ? XLib().extendedMaxRequestSize(display) : 0;
    if (units <= 0) units = XLib().maxRequestSize(display);
    if (units <= 0) return SIZE_MAX;
    // The change's header (24 bytes, 4 more for a long request's length) and
    // the text padded to 4 bytes.
    constexpr size_t kHeader = 28;
    const size_t bytes = size_t(units) * 4;
    return bytes > kHeader ? bytes - kHeader : 0;
}

}  // namespace platform
