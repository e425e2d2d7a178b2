// The display handler's mode sets, fall-backs, restore, out-of-video-memory
// path and render settings.
#include "graphics/DisplayHandler.h"

#include <cstdio>
#include <cstdlib>

#include "core/FileHandle.h"
#include "core/FileNames.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Xml.h"
#include "graphics/DXError.h"
#include "platform/Window.h"

namespace
{

// Set by the TDisplayHandler constructor and cleared by its destructor only while it still points
// at that handler, so GetDisplayHandler returns null before any handler exists and after the
// current one is gone.
TDisplayHandler* gDisplayHandler = nullptr;

// Texts shown to the user through host_->ShowMessage or Fatal. Each is picked by one refusal or
// fall-back case in SetDisplay or SetDisplayFallback. kM4 is shown once, when a mode set follows
// OutOfVideoMemory.
const char* const kM1 =
    "You cannot run this application at your current screen resolution or bit depth (out of "
    "memory). Change your "
    "display settings and run again. Closing other applications might also help.";
const char* const kM1b =
    "You cannot run this application at your current screen resolution or bit depth (out of "
    "memory). Change your "
    "display settings and run again.";
const char* const kM2 =
    "You cannot run this application when your video mode is 8 bits or less. Change your display "
    "settings and run "
    "again.";
const char* const kM3 =
    "You cannot run this application at your current screen resolution. Change your display "
    "settings and run again.";
const char* const kM4 =
    "Your video card doesn't have enough memory in the current mode. Changing to another mode. "
    "This setting will be "
    "saved so you won't see this box again. This will take less than a minute. Press OK to "
    "continue.";
const char* const kM5 =
    "DirectX requires that you have your screen set to 256 color mode or higher for any DirectX "
    "application to run. "
    "Please go to your control panel and select 256 color mode or install new video drivers to run "
    "this game. "
    "Exiting.";
const char* const kM6 =
    "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
const char* const kM7 =
    "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to "
    "full screen.";
const char* const kM8 =
    "Cannot run in a window: Insufficient video memory. Switching to full screen.";
const char* const kM9 =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try "
    "changing the screen "
    "resolution and color depth. If that fails, then your video card does not support this game.";
const char* const kM10 =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run in a "
    "window.";
const char* const kM11 = "Failed to initialize windowed mode. Trying full screen.";

// ReadDisplaySettings reads this file and OutOfVideoMemory writes it. The name is passed to the
// file functions unresolved and resolved with ResolveFileName only for the rename.
const char* const kDisplaySettingsFile = "common:display.xml";

// Clears a flag on every way out of a scope.
struct FlagGuard
{
    // The guard keeps a reference, so the flag must outlive it. It also sets the flag on entry,
    // which lets SetDisplay and Restore notice when they are re-entered.
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

// Null until a handler is constructed and again after that handler is destroyed.
TDisplayHandler* GetDisplayHandler()
{
    return gDisplayHandler;
}

TDisplayHandler* CreateDisplayHandler(IGfxDevice* device, TDisplayHost* host)
{
    // The constructor does the global registration, so the returned handler is already what
    // GetDisplayHandler gives back.
    return new TDisplayHandler(device, host);
}

// ---------------------------------------------------------------------------
// Lifetime

TPlatformData::TPlatformData(TDisplayHandler* h, IGfxDevice* d) : handler(h), device(d)
{
    // The context gets both the handler and the device, so it is made only after handler and
    // device are stored.
    context = std::make_unique<TDXContext>(h, d);
}

TPlatformData::~TPlatformData()
{
    indexBuffer.clear();
    viewportStack.clear();
    // Buffers are emptied and the context is destroyed before the remaining fields, rather than in
    // declaration order.
    context.reset();
}

TDisplayHandler::TDisplayHandler(IGfxDevice* device, TDisplayHost* host)
    : device_(device), host_(host)
{
    // With no host given, the handler owns a default one, and host_ points into ownHost_ for the
    // handler's whole life.
    if (!host_)
    {
        ownHost_ = std::make_unique<TDisplayHost>();
        host_ = ownHost_.get();
    }
    gDisplayHandler = this;
    data_ = std::make_unique<TPlatformData>(this, device);
    // With the HasPqSwitch switch, the saved low-memory choice is not loaded, and lowMemoryVideo
    // stays false unless SetLowMemoryVideo sets it.
    if (!host_->HasPqSwitch()) ReadDisplaySettings();
}

TDisplayHandler::~TDisplayHandler()
{
    // The platform data and its context go first, while this handler is still the global one.
    data_.reset();
    if (gDisplayHandler == this) gDisplayHandler = nullptr;
}

void TDisplayHandler::ReadDisplaySettings()
{
    TXmlNode root;
    // A missing file, a missing Settings node or a non-numeric attribute (atoi gives 0) leaves
    // lowMemoryVideo at its current value or false.
    if (!root.LoadFile(kDisplaySettingsFile)) return;
    TXmlNode* settings = root.FindChild("Settings");
    if (!settings) return;
    data_->lowMemoryVideo = atoi(settings->GetAttribute("LowMemoryVideo").CStr()) != 0;
    if (data_->lowMemoryVideo) LogPrintf("Low memory video card setting enabled!");
}

// ---------------------------------------------------------------------------
// Mode set

void TDisplayHandler::Fatal(const char* text, const char* caption)
{
    // The message comes before the exit. Callers still return right after Fatal, so nothing else
    // runs if the host's ExitProcess comes back.
    host_->ShowMessage(text, caption);
    host_->ExitProcess(-1);
}

void TDisplayHandler::SetDisplay(const TDisplayRequest& request)
{
    int width = request.width;
    int height = request.height;
    bool fullScreen = request.fullScreen;
    bool force = request.force;
    bool quiet = request.quiet;
    bool keepWindowStyle = request.keepWindowStyle;
    TPlatformData& d = *data_;
    TDXContext& ctx = *d.context;
    // ready is cleared before any refusal below, so every early return except the unchanged-mode
    // case leaves the handler not ready.
    d.ready = false;
    // The mouse mutex is held for the whole mode set. It is recursive, so the nested SetDisplay
    // calls made from SetDisplayFallback on the same thread can take it again.
    std::lock_guard<std::recursive_timed_mutex> lock(ctx.GetMouseMutex());
    // A call that arrives while a mode set is under way on this thread, without SetDisplayFallback
    // clearing inModeSet first, waits briefly and gives up.
    if (d.inModeSet)
    {
        host_->Sleep(50);
        return;
    }
    FlagGuard inModeSet(d.inModeSet);

    // In this host mode every request becomes a quiet windowed one, although the later rescues can
    // still switch it to full screen.
    if (host_->IsZylomMode())
    {
        fullScreen = false;
        quiet = true;
    }
    if (host_->IsSuspended())
    {
        host_->Sleep(100);
        return;
    }
    if (d.lowMemoryVideo)
    {
        if (host_->HasPqSwitch())
        {
            Fatal(kM1, "Error");
            return;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
        fullScreen = true;
    }
    bool active = host_->IsActive();
    bool pendingState = false;
    // When the host reports a pending activation, both it and IsActive must be true. Without
    // force, an inactive application never changes mode.
    if (!host_->GetPendingActivation(&pendingState))
    {
        if (!active && !force) return;
    }
    else
    {
        active = active && pendingState;
        if (!active && !force) return;
    }
    const bool external = host_->HasExternalParent();
    if (external && !host_->IsExternalParentAlive())
    {
        LogPrintf("Error: mExternalWindowParent is lost, exiting!");
        host_->ExitProcess(-1);
        return;
    }
    // An embedded window keeps its style in windowed mode, because the parent owns the window's
    // layout.
    if (external && !fullScreen) keepWindowStyle = true;
    if (d.fatal)
    {
        host_->ExitProcess(-1);
        return;
    }
    // Give a just-broken embedded device a second before making it again.
    if (external && d.brokenOnce && host_->GetTime() - d.lastBrokenTime < 1000u) return;
    // Every mode set that gets this far restarts the working count that Restore checks.
    d.workingCount = 0;

    // Any desktop colour count other than -1 rules out a window. An embedded window cannot go full
    // screen, so it is fatal there.
    if (!fullScreen && ctx.GetDesktopColourCount() != -1)
    {
        if (external)
        {
            Fatal(kM2, "Error");
            return;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (PALLETTED)");
        fullScreen = true;
    }
    // A run that must stay in a window asks for windows only. The display's
    // own rescues below (a desktop that cannot hold the window) still apply.
    if (fullScreen && !force && platform::IsFullScreenRefused()) fullScreen = false;
    // Same kind and same size without force: the display is kept and only marked ready. For
    // example, a windowed 800x600 screen asked for 800x600 windowed returns here.
    if (fullScreen == d.fullScreen && width == d.screen.right - d.screen.left &&
        height == d.screen.bottom - d.screen.top && !force)
    {
        d.ready = true;
        return;
    }
    if (!fullScreen && !host_->HasPqSwitch())
    {
        const float s = host_->GetViewportScale();
        // The fit test uses the scaled size. A scale of 1.5 checks 800x600 as 1200x900, whereas
        // SetDisplayFallback and SetWindowed test the unscaled size.
        if (ctx.DesktopTooSmall(int(width * s), int(height * s)))
        {
            if (external)
            {
                Fatal(kM3, "Error");
                return;
            }
            LogPrintf("SetDisplay Forcing Fullscreen (SMALL)");
            fullScreen = true;
        }
    }
    if (!fullScreen && ctx.HasNoWindowVideoMemory())
    {
        if (external)
        {
            Fatal(kM1b, "Error");
            return;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
        fullScreen = true;
    }

    // Assets are released before the device is made again, and RestoreAssets rebuilds them once
    // the new device is valid.
    host_->ReleaseAllAssets();
    host_->SetDisplayModeChanged();

    d.fullScreen = fullScreen;
    // All four rectangles restart at the full requested size with their origin at 0,0.
    d.viewport = d.screen = d.savedViewport = d.clip = TRect(0, 0, width, height);
    d.hasDisplay = false;
    d.dxBroken = false;
    // The saved kSettingDxBroken value mirrors dxBroken; SetBroken writes "1" and Restore writes
    // "0".
    SetSetting(kSettingDxBroken, "0");
    ctx.ResetDisplayState();

    if (d.lowMemoryNotice)
    {
        host_->ShowMessage(kM4, "Reconfiguring");
        d.lowMemoryNotice = false;
    }

    // A low-memory video card gets 16 bits per pixel instead of 32.
    const int depth = d.lowMemoryVideo ? 16 : 32;
    // keepWindowStyle picks between the two base flag values handed to Create.
    uint32_t flags = keepWindowStyle ? 3u : 1u;
    if (d.antialiasHint) flags |= GFX_DISPLAY_ANTIALIAS;
    void* window = host_->GetMainWindow();
    bool ok = ctx.Create(window, fullScreen, width, height, depth, flags);
    // Antialiasing is dropped for good after a failed attempt with it on, so this loop retries at
    // most once more.
    while (!ok && (flags & GFX_DISPLAY_ANTIALIAS))
    {
        d.antialias = false;
        d.antialiasHint = false;
        flags &= ~GFX_DISPLAY_ANTIALIAS;
        ok = ctx.Create(window, fullScreen, width, height, depth, flags);
    }
    // Every failure path, with or without antialiasing, goes through SetDisplayFallback with the
    // values as they stand after the rescues above.
    if (!ok)
    {
        SetDisplayFallback(width, height, fullScreen, quiet, active);
        return;
    }

    // A successful mode set re-arms the one fall-back attempt for later failures.
    d.fallbackTried = false;
    if (!keepWindowStyle)
    {
        GfxRect wr = device_->GetWindowClientRect();
        // A windowed client area at the origin is moved by ClampWindowToMonitor before the window
        // is shown.
        if (wr.left == 0 && wr.top == 0 && !fullScreen) ClampWindowToMonitor(device_, 1);
        device_->ShowWindow();
    }
    d.hasDisplay = true;
    d.separateTextureMemories = false;
    d.noSpecularGouraud = true;
    d.squareTexturesOnly = false;
    d.renderTarget = nullptr;
    d.screenRenderTarget = nullptr;

    ApplyDefaultState();

    // A frame is presented straight away only when assets exist, a window manager is present and
    // the host is not holding presentation.
    if (host_->GetAssetCount() > 0 && host_->HasWindowManager() && !host_->HoldsPresentation())
        ctx.Present();

    // If the new device fails this check, IsDeviceValid marks it broken and ready stays false, so
    // Restore must try again.
    if (IsDeviceValid())
    {
        device_->SetTransform(GFX_TRANSFORM_WORLD, GfxMatrix::Identity());
        device_->SetTransform(GFX_TRANSFORM_VIEW, GfxMatrix::Identity());
        SetPerspective(0.1f, 1000.0f, 0.7853982f, 0.0f);
        SetAmbient(TFloatVector4(1, 1, 1, 1));
        GfxMaterial m = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 1.0f};
        SetMaterial(m);
        // The default cursor is installed once per handler, not once per mode set.
        if (!d.defaultCursorInstalled)
        {
            d.defaultCursorInstalled = true;
            host_->InstallDefaultCursor();
        }
        RestoreAssets();
        host_->InvalidateWindows();
        // Once full screen has worked, a later full-screen failure is treated as passing in
        // SetDisplayFallback.
        if (fullScreen) d.fullScreenSucceeded = true;
        SetSetting(kSettingMonitorFrequency, TString::Format("%d", device_->GetRefreshRate()));
        d.screenBitDepth = ctx.GetDisplayBitsPerPixel();
        d.ready = true;
    }
}

void TDisplayHandler::SetDisplayFallback(int width, int height, bool fullScreen, bool quiet,
                                         bool active)
{
    TPlatformData& d = *data_;
    TDXContext& ctx = *d.context;
    // Fall-backs are tried in this order: too few colours, an embedded window, a full screen that
    // worked before, an application not active in the foreground, a windowed request the desktop
    // cannot hold, a repeated failure, and finally one switch to the other kind of display.
    if (ctx.HasTooFewColours())
    {
        if (!quiet) host_->ShowMessage(kM5, "Error");
        d.fatal = true;
        host_->ExitProcess(-1);
        return;
    }
    // An embedded window cannot change kind, so the device is only marked broken for Restore to
    // handle.
    if (host_->HasExternalParent())
    {
        SetBroken();
        return;
    }
    if (d.fullScreenSucceeded && fullScreen)
    {
        SetBroken();
        host_->Sleep(150);
        return;
    }
    const bool foreground = host_->IsForeground();
    // Before any fall-back has been tried, a failure while inactive or in the background is left
    // to Restore rather than switching modes.
    if (!d.fallbackTried && !(active && foreground))
    {
        LogPrintf("SetDisplay marking DirectX Broken: %s, %s", active ? "ACTIVE" : "INACTIVE",
                  foreground ? "FOREGROUND" : "BACKGROUND");
        SetBroken();
        return;
    }
    if (!fullScreen)
    {
        const char* why = nullptr;
        if (ctx.GetDesktopColourCount() != -1)
            why = kM6;
        else if (ctx.DesktopTooSmall(width, height))
            why = kM7;
        else if (ctx.HasNoWindowVideoMemory())
            why = kM8;
        if (why)
        {
            if (!quiet) host_->ShowMessage(why, "Error");
            d.fallbackTried = true;
            // inModeSet is cleared so that the nested SetDisplay is not refused. That nested
            // call's guard and the outer guard both clear it again on return.
            d.inModeSet = false;
            // Forced full screen at the same size. fallbackTried is already set, so if this also
            // fails, the next pass reaches the fatal branch.
            SetDisplay({.width = width, .height = height, .fullScreen = true, .force = true});
            return;
        }
    }
    // A second failure after a fall-back ends the program through PostQuit and marks it fatal, so
    // the next SetDisplay exits at once.
    if (d.fallbackTried)
    {
        LogPrintf("ERROR FALLBACK FAILED");
        host_->ShowMessage(kM9, "Error");
        host_->PostQuit(0);
        d.fatal = true;
        return;
    }
    d.fallbackTried = true;
    d.inModeSet = false;
    if (fullScreen)
    {
        // A full-screen failure retries as a forced window, and its message is shown only after
        // that attempt.
        SetDisplay({.width = width, .height = height, .force = true});
        if (!quiet) host_->ShowMessage(kM10, "Error");
    }
    else
    {
        if (!quiet) host_->ShowMessage(kM11, "Error");
        // A windowed failure retries full screen without force; the message comes first.
        SetDisplay({.width = width, .height = height, .fullScreen = true});
    }
}

bool TDisplayHandler::RS(GfxRenderState s, uint32_t v, int line)
{
    // Returns CheckDX's result on the device's answer. The int argument is only passed on with
    // kDisplayHandlerFile for the error log.
    return CheckDX(device_->SetRenderState(s, v), kDisplayHandlerFile, line);
}

bool TDisplayHandler::TSS(GfxStageState s, uint32_t v, int line)
{
    // Texture stage states always go to stage 0.
    return CheckDX(device_->SetTextureStageState(0, s, v), kDisplayHandlerFile, line);
}

// Called after each successful Create, so every new device starts from these states whatever was
// set before the mode change.
void TDisplayHandler::ApplyDefaultState()
{
    TPlatformData& d = *data_;
    RS(GFX_RS_AMBIENT, 0xFFFFFFFFu, 705);
    RS(GFX_RS_ZENABLE, 1, 706);
    RS(GFX_RS_ZWRITEENABLE, 1, 707);
    // The cached depth flags follow the values just sent to the device.
    d.depthTest = d.depthWrite = true;
    RS(GFX_RS_COLORVERTEX, 1, 708);
    RS(GFX_RS_LIGHTING, 1, 709);
    RS(GFX_RS_NORMALIZENORMALS, 1, 710);
    RS(GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL, 711);
    RS(GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_MATERIAL, 712);
    RS(GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_MATERIAL, 713);
    RS(GFX_RS_EMISSIVEMATERIALSOURCE, GFX_MCS_MATERIAL, 714);
    RS(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA, 715);
    RS(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA, 716);
    RS(GFX_RS_ALPHABLENDENABLE, 1, 717);
    RS(GFX_RS_WRAP0, 0, 718);
    TSS(GFX_TSS_MAGFILTER, GFX_TFILTER_LINEAR, 719);
    TSS(GFX_TSS_MINFILTER, GFX_TFILTER_LINEAR, 720);
    TSS(GFX_TSS_MIPFILTER, GFX_TFILTER_LINEAR, 721);
    TSS(GFX_TSS_COLORARG1, GFX_TA_TEXTURE, 722);
    TSS(GFX_TSS_COLORARG2, GFX_TA_CURRENT, 723);
    TSS(GFX_TSS_COLOROP, GFX_TOP_MODULATE, 724);
    TSS(GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE, 725);
    TSS(GFX_TSS_ALPHAARG2, GFX_TA_CURRENT, 726);
    TSS(GFX_TSS_ALPHAOP, GFX_TOP_MODULATE, 727);
    RS(GFX_RS_ALPHATESTENABLE, 1, 728);
    RS(GFX_RS_ALPHAREF, 1, 729);
    RS(GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL, 730);
    RS(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD, 740);
    // blendMode goes back to -1, its initial value, once the states are rewritten.
    d.blendMode = -1;
}

bool TDisplayHandler::SetWindowed(bool fullScreen)
{
    TPlatformData& d = *data_;
    TDXContext& ctx = *d.context;
    const int w = d.screen.right - d.screen.left, h = d.screen.bottom - d.screen.top;
    // Both kinds are refused for the same reasons SetDisplay would override, so the caller learns
    // of the refusal instead of getting a silent switch.
    if (fullScreen && platform::IsFullScreenRefused()) return false;
    if (!fullScreen)
    {
        if (ctx.GetDesktopColourCount() != -1 || ctx.DesktopTooSmall(w, h) ||
            ctx.HasNoWindowVideoMemory() || d.lowMemoryVideo)
            return false;
    }
    // Keeps the current screen size and does not force, so asking for the kind already in use
    // changes nothing.
    SetDisplay({.width = w, .height = h, .fullScreen = fullScreen});
    return true;
}

// ---------------------------------------------------------------------------
// Device state

bool TDisplayHandler::IsDeviceValid()
{
    TPlatformData& d = *data_;
    // Once broken, the device stays invalid without rechecking until SetDisplay or Restore clears
    // dxBroken.
    if (d.dxBroken) return false;
    if (d.hasDisplay && device_ && device_->HasDisplay() && d.context->HasDevice()) return true;
    // A failed check also marks the device broken, which records the time and saves
    // kSettingDxBroken.
    SetBroken();
    return false;
}

TString TDisplayHandler::GetCreateFailure() const
{
    return data_->context->GetCreateFailure();
}

void TDisplayHandler::SetBroken()
{
    // brokenOnce and lastBrokenTime drive the one-second wait for embedded windows in SetDisplay
    // and the throttle in SetBrokenThrottled.
    data_->lastBrokenTime = host_->GetTime();
    data_->brokenOnce = true;
    data_->dxBroken = true;
    SetSetting(kSettingDxBroken, "1");
}

void TDisplayHandler::SetBrokenThrottled()
{
    const uint32_t now = host_->GetTime();
    // Unsigned subtraction keeps the gap right across a wrap of the time counter. With
    // lastBrokenTime 1000 and now 1200, the gap is 200, which is within 250, so nothing happens.
    if (data_->brokenOnce && now - data_->lastBrokenTime <= 250u) return;
    SetBroken();
    data_->lastBrokenTime = now;
}

void TDisplayHandler::RestoreAssets()
{
    // Assets are rebuilt only on a valid device, and this check itself marks a bad device broken.
    if (!IsDeviceValid())
    {
        LogPrintf("RestoreAssets: DX broken");
        return;
    }
    host_->RestoreAllAssets();
    host_->RunIdleTasks();
    host_->InvalidateWindows();
}

void TDisplayHandler::OutOfVideoMemory()
{
    TPlatformData& d = *data_;
    // Acts only once, and only after a display has existed; a handler already in low-memory mode
    // has nothing further to give up.
    if (d.lowMemoryVideo || !d.hasDisplay) return;
    LogPrintf("OutOfVideoMemory triggered!");
    d.lowMemoryVideo = true;
    // Marking the device broken plus lowMemoryNotice makes the next Restore call SetDisplay. That
    // mode set shows kM4 once, forces full screen and uses 16 bits.
    SetBroken();
    d.lowMemoryNotice = true;

    TXmlNode settings("Settings");
    settings.SetAttribute("LowMemoryVideo", "1");
    TString text;
    int pos = 0;
    settings.Write(text, pos, 0);
    // Written beside and renamed over, so a crash never leaves half a file.
    const TString tmpName = TString(kDisplaySettingsFile) + ".tmp";
    TFileHandle* f = OpenFileByName(tmpName, 3);
    if (!f)
    {
        LogPrintf("Could not write %s", kDisplaySettingsFile);
        return;
    }
    const int written = WriteFileHandle(f, text.CStr(), text.Length());
    CloseFileHandle(f);
    const TString from = ResolveFileName(tmpName, false),
                  to = ResolveFileName(kDisplaySettingsFile, false);
    // A short write or a failed rename removes the temporary file and leaves any earlier display
    // settings file in place.
    if (written != text.Length() || std::rename(from.CStr(), to.CStr()) != 0)
    {
        LogPrintf("Could not write %s", kDisplaySettingsFile);
        DeleteFileByName(tmpName);
    }
}

void TDisplayHandler::ReadDesktopMode()
{
    // Without a device, a default GfxDesktopInfo is handed to the context.
    GfxDesktopInfo info = device_ ? device_->GetDesktop() : GfxDesktopInfo();
    data_->context->SetDesktopMode(info.colourCount, info.width, info.height);
}

void TDisplayHandler::GetScreenSize(int* width, int* height, bool* fullScreen) const
{
    if (width) *width = data_->screen.right - data_->screen.left;
    if (height) *height = data_->screen.bottom - data_->screen.top;
    if (fullScreen) *fullScreen = data_->fullScreen;
}

void TDisplayHandler::GetViewport(int* x, int* y, int* right, int* bottom) const
{
    const TRect& v = data_->viewport;
    if (x) *x = v.left;
    if (y) *y = v.top;
    if (right) *right = v.left + (v.right - v.left);
    if (bottom) *bottom = v.top + (v.bottom - v.top);
}

void TDisplayHandler::SetRenderSetting(const TString& key, const TString& value)
{
    TPlatformData& d = *data_;
    // Any value that atoi reads as above zero turns a setting on; "0", text or negatives turn it
    // off.
    const bool on = atoi(value.CStr()) > 0;
    if (key == kRenderSettingAntialias)
    {
        d.antialias = on;
        // Antialiasing is sent to the device only while a display exists; otherwise only the flag
        // is kept.
        if (d.hasDisplay)
            RS(GFX_RS_ANTIALIAS, on ? GFX_ANTIALIAS_SORTINDEPENDENT : GFX_ANTIALIAS_NONE, 2270);
    }
    else if (key == kRenderSettingHintAntialias)
    {
        d.antialiasHint = on;
    }
    else if (key == kRenderSettingNewSubtractive)
    {
        d.newSubtractive = on;
    }
    else if (key == kRenderSettingNewRenderBlend)
    {
        d.newRenderBlend = on;
    }
}

TString TDisplayHandler::GetRenderSetting(const TString& key) const
{
    const TPlatformData& d = *data_;
    // Unlisted keys, including kRenderSettingNewRenderBlend, give an empty string.
    if (key == kRenderSettingAntialias) return d.antialias ? "1" : "0";
    if (key == kRenderSettingHintAntialias) return d.antialiasHint ? "1" : "0";
    if (key == kRenderSettingNewSubtractive) return d.newSubtractive ? "1" : "0";
    if (key == kRenderSetting16BitMode)
        return (d.lowMemoryVideo || d.screenBitDepth == 16 || d.screenBitDepth == 15) ? "1" : "0";
    return TString();
}

void TDisplayHandler::SetVsync(bool on)
{
    data_->context->SetVsync(on);
}

bool TDisplayHandler::IsPresentDone()
{
    if (!device_ || !device_->HasDisplay()) return false;
    // Any flip status other than still drawing counts as done, including errors.
    return device_->GetFlipStatus() != GFX_E_WASSTILLDRAWING;
}

void TDisplayHandler::WaitForFlip()
{
    if (!device_ || !device_->HasDisplay()) return;
    while (device_->GetFlipStatus() == GFX_E_WASSTILLDRAWING) host_->Sleep(1);
}

// ---------------------------------------------------------------------------
// Restore

bool TPlatformData::Restore()
{
    TDisplayHost* host = handler->GetHost();
    // Re-entry counts as a failure: the device is marked broken and the caller is told nothing was
    // restored.
    if (inRestore)
    {
        handler->SetBroken();
        host->Sleep(50);
        return false;
    }
    FlagGuard guard(inRestore);
    if (host->IsSuspended())
    {
        host->Sleep(100);
        return false;
    }
    const int w = screen.right - screen.left, h = screen.bottom - screen.top;
    // Before the first mode set there is no size to make a display of; a
    // forced 0 x 0 mode would only walk the fall-backs into a fatal end.
    if (w <= 0 || h <= 0) return false;
    host->ReleaseAllAssets();
    // No display yet, or a pending low-memory notice, means a forced quiet mode set instead of a
    // surface restore.
    if (!hasDisplay || lowMemoryNotice)
    {
        LogPrintf("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        handler->SetDisplay(
            {.width = w, .height = h, .fullScreen = fullScreen, .force = true, .quiet = true});
        return true;
    }
    // The renderer has no exclusive mode to lose; only the working count
    // decides between restoring surfaces and making the display again.
    if (workingCount < 3)
    {
        if (host->IsActive())
        {
            LogPrintf("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()",
                      workingCount);
            handler->SetDisplay({.width = w, .height = h, .fullScreen = fullScreen, .force = true});
        }
        else
        {
            handler->SetBroken();
        }
        return true;
    }
    // The count restarts, so the next loss must again reach 3 before surfaces are restored instead
    // of the mode being set.
    workingCount = 0;
    dxBroken = false;
    SetSetting(kSettingDxBroken, "0");
    GfxResult r = device->RestoreSurfaces();
    if (!GfxFailed(r))
    {
        handler->RestoreAssets();
        host->ReapplyCursors();
        host->InvalidateWindows();
        return true;
    }
    // Both a wrong mode and any other failure end in a forced mode set; they differ only in what
    // gets logged.
    if (r == GFX_E_WRONGMODE)
    {
        LogPrintf("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
    }
    else
    {
        LogPrintf("RestoreAllSurfaces failed!\n");
        ReportDXError(r, kDisplayHandlerFile, 1080);
    }
    handler->SetDisplay({.width = w, .height = h, .fullScreen = fullScreen, .force = true});
    // Returns true once a mode set has been started, even if it failed, because SetDisplay reports
    // nothing back.
    return true;
}
