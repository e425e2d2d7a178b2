// The device context: display creation with its refusals, the quirk table and
// the renderer report.
#include "graphics/DXContext.h"

#include <cmath>
#include <cstring>

#include "core/Folders.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/DXError.h"
#include "graphics/DisplayHandler.h"

// The desktop is read at once, so DesktopTooSmall has real sizes before the first Create; without
// a device the header's edge, frame and caption defaults stay and the desktop size stays 0 x 0.
TDXContext::TDXContext(TDisplayHandler* handler, IGfxDevice* device)
    : handler_(handler), device_(device), display_(device)
{
    ReadDesktop();
    // The mutex name carries the four words of a newly made GUID, so each context builds its own
    // name.
    const TGuid g = NewGuid();
    const uint32_t* w = g.words;
    mouseMutexName_ = TString::Format("TDXContextMouseMutex:%x:%x:%x:%x", w[0], w[1], w[2], w[3]);
}

// The mouse images are released before the display objects are destroyed.
TDXContext::~TDXContext()
{
    ReleaseMouseImage();
    ReleaseDevice();
}

void TDXContext::ReadDesktop()
{
    if (!device_) return;
    // Example: after a depth refusal set 32, a desktop reporting -1 leaves 32 in place, while one
    // reporting 256 replaces it with 256.
    GfxDesktopInfo d = device_->GetDesktop();
    // A colour count set after a refused device (32) stays until the desktop
    // itself reports a palette.
    if (!(desktopColours_ == 32 && d.colourCount == -1)) desktopColours_ = d.colourCount;
    desktopWidth_ = d.width;
    desktopHeight_ = d.height;
    edgeX_ = d.edgeX;
    edgeY_ = d.edgeY;
    frameX_ = d.frameX;
    frameY_ = d.frameY;
    caption_ = d.caption;
}

void TDXContext::SetDesktopMode(int colourCount, int width, int height)
{
    desktopColours_ = colourCount;
    desktopWidth_ = width;
    desktopHeight_ = height;
}

// Example with the defaults (edges 2, frames 4, caption 23): an 800 x 600 client area needs a
// desktop of at least 806 x 629, so an 800 x 600 desktop is too small.
bool TDXContext::DesktopTooSmall(int width, int height) const
{
    return desktopWidth_ < width + edgeX_ + frameX_ ||
           desktopHeight_ < height + edgeY_ + frameY_ + caption_;
}

void TDXContext::SetVsync(bool on)
{
    vsync_ = on;
    if (device_) device_->SetVsync(on);
}

// Rounds half up: with scale 1.5, x = 3 gives floor(4.5 + 0.5) = 5.
void TDXContext::ToScreen(int x, int y, int* outX, int* outY) const
{
    float s = handler_ ? handler_->GetHost()->GetViewportScale() : 1.0f;
    if (outX) *outX = int(std::floor(x * s + 0.5f));
    if (outY) *outY = int(std::floor(y * s + 0.5f));
}

// Truncates toward zero: with scale 1.5, x = 5 gives 3; a zero scale counts as 1 so the division
// stays defined.
void TDXContext::FromScreen(int x, int y, int* outX, int* outY) const
{
    float s = handler_ ? handler_->GetHost()->GetViewportScale() : 1.0f;
    if (s == 0.0f) s = 1.0f;
    if (outX) *outX = int(x / s);
    if (outY) *outY = int(y / s);
}

// The mouse mutex keeps pointer drawing out while the display objects go; it is recursive, so
// Create can call this while already holding it.
void TDXContext::ReleaseDevice()
{
    std::lock_guard<std::recursive_timed_mutex> lock(mouseMutex_);
    deviceReady_ = false;
    display_.DestroyObjects();
    if (handler_) handler_->GetHost()->InvalidateWindows();
}

// Under an external parent the display is forced into a window, and an earlier out-of-memory
// refusal is forgotten so it cannot block that window.
bool TDXContext::Create(void* window, bool fullScreen, int width, int height, int depth,
                        uint32_t flags)
{
    if (handler_ && handler_->GetHost()->HasExternalParent())
    {
        fullScreen = false;
        noWindowVideoMemory_ = false;
    }
    // The lock is held across the release and the new display, so pointer drawing never sees a
    // half-made display.
    std::lock_guard<std::recursive_timed_mutex> lock(mouseMutex_);
    ReleaseDevice();
    return CreateLocked(window, fullScreen, width, height, depth, flags);
}

bool TDXContext::CreateLocked(void* window, bool fullScreen, int width, int height, int depth,
                              uint32_t flags)
{
    TDisplayHost* host = handler_ ? handler_->GetHost() : nullptr;
    const bool embedded = host && host->IsEmbedded();
    // Cleared first, so a successful Create leaves an empty reason.
    createFailure_ = TString();
    ReadDesktop();
    if (!fullScreen && !embedded && DesktopTooSmall(width, height))
    {
        createFailure_ = TString::Format("the desktop (%d x %d) cannot hold a window of %d x %d",
                                         desktopWidth_, desktopHeight_, width, height);
        return false;
    }
    // -1 means above 256 colours; 16 or fewer refuses any display, and more than 16 refuses only a
    // window (for example 256 colours: windowed is refused, full screen goes on).
    if (desktopColours_ != -1)
    {
        if (desktopColours_ <= 16)
        {
            tooFewColours_ = true;
            createFailure_ =
                TString::Format("the desktop shows too few colours (%d)", desktopColours_);
            return false;
        }
        if (!fullScreen)
        {
            createFailure_ = "the desktop's colours leave no room for a window";
            return false;
        }
    }
    if (!device_)
    {
        createFailure_ = "there is no graphics device";
        return false;
    }

    GfxResult r;
    if (!fullScreen)
    {
        if (noWindowVideoMemory_)
        {
            createFailure_ = "there is too little video memory for a window";
            return false;
        }
        // Embedded windows are sized in screen pixels: 640 at scale 1.25 becomes 800.
        if (embedded && host)
        {
            float s = host->GetViewportScale();
            width = int(width * s + 0.5f);
            height = int(height * s + 0.5f);
        }
        r = display_.CreateWindowedDisplay(window, nullptr, width, height, altBackBuffer_, flags);
        // Remembered, so the next windowed Create is refused above without asking the device,
        // until SetNoWindowVideoMemory clears it or an external parent does.
        if (r == GFX_E_OUTOFVIDEOMEMORY) noWindowVideoMemory_ = true;
    }
    else
    {
        r = display_.CreateFullScreenDisplay(window, width, height, depth, flags);
    }
    if (GfxFailed(r))
    {
        // Two refusals shape the next request: one asks for the other kind of
        // window back buffer; the other means the desktop's depth cannot take a
        // window, and the colour count set here refuses later windows at once.
        if (r == GFX_E_ALTBACKBUFFER)
        {
            // The new back-buffer choice only takes effect when the caller calls Create again,
            // since this attempt still returns false.
            altBackBuffer_ = true;
        }
        else if (r == GFX_E_BADDESKTOPDEPTH)
        {
            desktopColours_ = 32;
        }
        else
        {
            ReportDXError(r, kDeviceContextFile, 6);
        }
        createFailure_ = TString::Format("the display could not be made (error 0x%08x)", uint32_t(r));
        return false;
    }
    // Example: depth 24 gives 32 bits, depth 15 gives 16.
    displayBits_ = depth <= 16 ? 16 : 32;

    info_ = device_->GetInfo();
    // Each renderer refusal releases the display it has just made, so no display outlives a false
    // return.
    if (!info_.hardware && !embedded)
    {
        LogPrintf("TDXContext::Create failed! Could not find a hardware renderer.");
        createFailure_ = TString::Format(
            "no hardware renderer was found (the renderer offered, '%s', is not accelerated)",
            info_.driver.c_str());
        ReleaseDevice();
        return false;
    }
    // Every blend mode is a custom blend; a renderer without them cannot draw the game.
    if (!info_.customBlend)
    {
        LogPrintf("TDXContext::Create failed! The renderer does not support custom blending.");
        createFailure_ = TString::Format("the renderer '%s' does not support custom blending",
                                         info_.driver.c_str());
        ReleaseDevice();
        return false;
    }
    if (info_.maxTextureWidth < 1024 || info_.maxTextureHeight < 1024)
    {
        LogPrintf("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
        createFailure_ = TString::Format(
            "the renderer '%s' takes textures of %d x %d at most (1024 x 1024 are needed)",
            info_.driver.c_str(), info_.maxTextureWidth, info_.maxTextureHeight);
        ReleaseDevice();
        return false;
    }

    uint32_t g[4] = {0, 0, 0, 0};
    TString ident = TString::Format(
        "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %x:%x\n  Vendor ID: "
        "%x (%d)\n  Device ID: "
        "%x (%d)\n  SubSys:  : %x (%d)\n  Revision:  %x (%d)\n  GUID:      %x:%x:%x:%x\n",
        info_.driver.c_str(), info_.description.c_str(), info_.versionHigh, info_.versionLow,
        info_.vendorId, int(info_.vendorId), info_.deviceId, int(info_.deviceId), info_.subSysId,
        int(info_.subSysId), info_.revision, int(info_.revision), g[0], g[1], g[2], g[3]);
    LogPrintf("%s", ident.CStr());
    report_ += ident;

    // A matching description turns on the setting that makes DrawVertices send every list through
    // an index list; one exact description makes the handler split indexed requests.
    if (info_.description.find("Intel") != std::string::npos)
        SetSetting(kSettingBrokenIndexedVerts, "1");
    if (info_.description == "SiS Mirage 3 Graphics" && handler_)
        handler_->SetSplitIndexedRequest(true);

    // The retry asks for depth 16, which fails the depth > 16 test, so it recurses at most once.
    if (GetSettingBool(kSettingLargeVramUsage) && handler_ && handler_->GetSplitIndexedRequest() &&
        host && host->IsWindowsVistaOrLater() && !host->HasPqSwitch() && !embedded && depth > 16)
    {
        handler_->SetLowMemoryVideo(true);
        return CreateLocked(window, fullScreen, width, height, 16, flags);
    }

    // The renderer's numbers stand where the display and device caps records
    // were dumped: maximum texture size, hardware flag, custom blending, video memory.
    const int32_t caps[5] = {info_.maxTextureWidth, info_.maxTextureHeight, info_.hardware ? 1 : 0,
                             info_.customBlend ? 1 : 0, int32_t(info_.videoMemory)};
    // The record is written as hex of the five numbers' bytes, followed by the vendor bytes.
    report_ += TString::Format("DDCAPS: %s\n", BytesToHex(caps, int(sizeof caps)).CStr());
    report_ += TString::Format("D3DDESC: %s\n",
                               BytesToHex(info_.vendor.data(), int(info_.vendor.size())).CStr());
    // Set only here, so HasDevice is false after every refusal; the stored vsync wish is handed to
    // the device.
    deviceReady_ = true;
    device_->SetVsync(vsync_);
    return true;
}

GfxResult TDXContext::Present()
{
    std::lock_guard<std::recursive_timed_mutex> lock(mouseMutex_);
    // A pending restore runs first, so the pointer placed next comes from the rebuilt images.
    if (restorePending_) RestoreMouseImage();
    PlacePointer();
    display_.UpdateBounds();
    return display_.Present();
}

void TDXContext::ClearDepth(uint32_t flags)
{
    if (!device_) return;
    GfxResult r = device_->ClearDepth(flags);
    // The flags value is passed through unchanged; errors are only reported, never returned.
    if (GfxFailed(r)) ReportDXError(r, kDeviceContextFile, 0);
}
