// The main window over SDL2 video and events.
#include "platform/sdl/SdlWindow.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "platform/DisplayLoss.h"
#include "platform/TerminationWatch.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/X11Display.h"

namespace platform
{

namespace
{

// Drivers that open no window anyone can see: SDL falls back to them when no
// display answers, and a game that then runs on unseen could never be closed
// by its player.
bool IsUnseenVideoDriver(const char* driver)
{
    if (driver == nullptr) return true;
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, unseen) == 0) return true;
    return false;
}

// Whether a video driver was asked for (the environment or the hint), as
// headless runs and tests do on purpose.
bool IsVideoDriverAsked()
{
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return hint != nullptr && *hint != '\0';
}

// What stands in the way of a display, for the message a person reads.
std::string NoDisplayReason()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
        return "no display could be opened (DISPLAY is not set)";
    std::string named;
    if (display != nullptr && *display != '\0') named = std::string("DISPLAY=") + display;
    if (wayland != nullptr && *wayland != '\0')
        named += (named.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
    return "no display could be opened (" + named + " names no display that answers)";
}

class SdlWindow final : public Window
{
public:
    ~SdlWindow() override { Destroy(); }

    bool Create(const WindowParams& params) override
    {
        Destroy();
        // The game decides how a close ends, also for the last window.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The signals that ask the program to end are the program's own
        // (TerminationWatch.h), whatever they were when it started.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        StartTerminationWatch();
        failure_.clear();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            failure_ = std::string("the window system cannot be started: ") + SDL_GetError();
            LogPrintf("ERROR: %s", failure_.c_str());
            return false;
        }
        videoStarted_ = true;
        // From the display's first request on, an X error never ends the
        // process from inside a call.
        GuardX11Errors();
        const char* driver = SDL_GetCurrentVideoDriver();
        if (IsUnseenVideoDriver(driver) && !IsVideoDriverAsked())
        {
            failure_ = NoDisplayReason();
            LogPrintf("ERROR: %s; the video driver left was '%s'", failure_.c_str(),
                      driver != nullptr ? driver : "none");
            Destroy();
            return false;
        }
        Uint32 flags = params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        window_ = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, params.width, params.height, flags);
        if (!window_)
        {
            failure_ = std::string("the main window cannot be created: ") + SDL_GetError();
            LogPrintf("ERROR: %s", failure_.c_str());
            Destroy();
            return false;
        }
        GuardX11Window(window_);
        SDL_StartTextInput();
        return true;
    }

    void Destroy() override
    {
        // A display that is gone, or left to the system, takes no more calls
        // (the process is ending).
        if (IsDisplayLeftToTheSystem())
        {
            window_ = nullptr;
            videoStarted_ = false;
            return;
        }
        if (window_)
        {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (videoStarted_)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            videoStarted_ = false;
        }
    }

    bool IsOpen() const override { return window_ != nullptr; }
    std::string GetCreateFailure() const override { return failure_; }

    void SetTitle(const std::string& utf8) override
    {
        if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
    }

    void SetClientSize(int width, int height) override
    {
        if (window_ && width > 0 && height > 0)
        {
            SDL_SetWindowSize(window_, width, height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }

    void GetClientSize(int& width, int& height) const override
    {
        width = height = 0;
        if (window_) SDL_GetWindowSize(window_, &width, &height);
    }

    void Show() override
    {
        if (window_) SDL_ShowWindow(window_);
    }

    void Raise() override
    {
        if (window_)
        {
            SDL_RestoreWindow(window_);
            SDL_RaiseWindow(window_);
        }
    }

    bool HasInputFocus() const override
    {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    bool SetFullScreen(bool full) override
    {
        if (!window_) return false;
        if (full && IsFullScreenRefused()) return false;
        return SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

    void WarpMouse(int x, int y) override
    {
        if (window_) SDL_WarpMouseInWindow(window_, x, y);
    }

    void ShowSystemCursor(bool visible) override
    {
        if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    bool PollMessage(const InputContext& ctx, InputState& st, Message& out) override
    {
        if (videoStarted_)
        {
            MarkEventLoopRunning(true);
            // A signal that asks the program to end goes before what the
            // window system queued.
            if (TakeTerminationRequest() != 0)
            {
                out.Clear();
                out.signal = WindowSignal::TerminateRequest;
                return true;
            }
            SDL_Event e;
            if (SDL_PollEvent(&e))
            {
                InputContext c = ctx;
                ReadModifierState(static_cast<Uint16>(SDL_GetModState()), c);
                TranslateSdlEvent(e, c, st, out);
                // A maximise request cannot be refused beforehand; it is
                // undone here, as the window has one size only.
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MAXIMIZED &&
                    window_)
                    SDL_RestoreWindow(window_);
                return true;
            }
        }
        return CheckHover(ctx, st, out);
    }

    bool IsTerminationPending() override
    {
        if (PeekTerminationRequest() != 0) return true;
        if (!videoStarted_) return false;
        // Fills the queue from the window system; nothing is taken out of it.
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
        SDL_Event events[64];
        const int n =
            SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
        return false;
    }

    bool SetClipboardText(const std::string& utf8) override
    {
        if (!videoStarted_) return false;
        // What the display cannot take in one request, it refuses with an
        // error the program would not survive: such a text is not sent.
        const size_t length = std::strlen(utf8.c_str());
        const size_t limit = GetX11ClipboardLimit(window_);
        if (length > limit)
        {
            LogPrintf("ERROR: a text of %zu bytes is not put on the clipboard: the display takes at "
                      "most %zu",
                      length, limit);
            return false;
        }
        if (SDL_SetClipboardText(utf8.c_str()) != 0)
        {
            LogPrintf("ERROR: the clipboard refused the text: %s", SDL_GetError());
            return false;
        }
        return true;
    }

    std::string GetClipboardText() override
    {
        if (!videoStarted_ || !SDL_HasClipboardText()) return std::string();
        char* text = SDL_GetClipboardText();
        if (!text) return std::string();
        std::string out(text);
        SDL_free(text);
        return out;
    }

    void* GetNativeHandle() const override { return window_; }
    uint32_t GetId() const override { return window_ ? SDL_GetWindowID(window_) : 0; }

private:
    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    std::string failure_;
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow()
{
    return std::make_unique<SdlWindow>();
}

SDL_Window* GetSdlWindow(const Window& window)
{
    if (!dynamic_cast<const SdlWindow*>(&window)) return nullptr;
    return static_cast<SDL_Window*>(window.GetNativeHandle());
}

}  // namespace platform
