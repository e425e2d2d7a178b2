// The graphics device over SDL2's renderer (OpenGL/GLES2 backends): an
// off-screen back buffer presented into the window, fixed-function state
// mapped to custom blend modes, vertices converted to SDL_Vertex.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/DisplayLoss.h"
#include "platform/TerminationWatch.h"
#include "platform/gfx/Device.h"

namespace
{

// Pairs a texture's CPU pixel copy with the SDL textures made from it. The two flags decide the
// direction of the next transfer: Upload sends the pixels while cpuNewer is set, and LockTexture,
// ColorFill and CopyBackToTexture read the GPU contents back first while gpuNewer is set.
class SdlTexture final : public GfxTexture
{
public:
    // The main SDL texture. Upload makes it as a render target for GFX_TEXTURE_TARGET usage and as
    // a static texture otherwise; it is null before first use and after DropGpuObjects.
    SDL_Texture* handle = nullptr;
    // Copies in which fully transparent texels are white or black: alpha-0
    // texels must leave the destination alone under the multiply and
    // subtractive factors, which ignore alpha.
    SDL_Texture* variant[2] = {nullptr, nullptr};
    // Per variant, whether the pixels changed since that copy was built. Unlock, ColorFill,
    // CopyBackToTexture and DropGpuObjects set it, and UploadVariant rebuilds the copy and clears
    // it.
    bool variantStale[2] = {true, true};
    bool cpuNewer = true;   // pixels changed since the last upload
    bool gpuNewer = false;  // drawn into on the GPU since the last read-back
    // Compared with the device's generation_ in Upload. A mismatch drops the handles made before
    // the last CreateDisplay or RestoreSurfaces. A new texture starts at 0 against the device's 1,
    // so its first Upload always takes that path while it has no handles yet.
    unsigned generation = 0;
    // Last modes handed to SDL for the texture in use: the GL backend applies
    // a scale mode at once, so unchanged ones are not sent again.
    SDL_Texture* modesFor = nullptr;
    // Kept per texture with modesFor: Draw resends the blend or scale mode only when the SDL
    // texture in use or the wanted mode differs from these.
    SDL_BlendMode lastBlend = SDL_BLENDMODE_INVALID;
    SDL_ScaleMode lastScale = SDL_ScaleModeBest;
};

// Maps one fixed-function blend factor to SDL's. A value outside the listed ones becomes
// SDL_BLENDFACTOR_ONE.
SDL_BlendFactor ToSdlFactor(uint32_t f)
{
    switch (f)
    {
        case GFX_BLEND_ZERO:
            return SDL_BLENDFACTOR_ZERO;
        case GFX_BLEND_ONE:
            return SDL_BLENDFACTOR_ONE;
        case GFX_BLEND_SRCCOLOR:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case GFX_BLEND_INVSRCCOLOR:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case GFX_BLEND_SRCALPHA:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case GFX_BLEND_INVSRCALPHA:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case GFX_BLEND_DESTALPHA:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case GFX_BLEND_INVDESTALPHA:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case GFX_BLEND_DESTCOLOR:
            return SDL_BLENDFACTOR_DST_COLOR;
        case GFX_BLEND_INVDESTCOLOR:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        default:
            return SDL_BLENDFACTOR_ONE;
    }
}

// Drawing into a texture's alpha: the stage set-up replicates the texel alpha
// into the colour (call it v) and makes the source alpha 1. Only the
// destination alpha may change, so the factors are re-read in those terms:
// the shader's source alpha is v.
SDL_BlendFactor ToCaptureFactor(uint32_t f)
{
    // In the capture set-up the source alpha is 1 in the program's terms but v in SDL's, so
    // SRCALPHA becomes ONE and SRCCOLOR (which carries v) becomes SRC_ALPHA. For example, SRCALPHA
    // with INVSRCALPHA becomes ONE, ZERO: the destination alpha takes v outright. The default also
    // covers INVDESTALPHA and INVDESTCOLOR.
    switch (f)
    {
        case GFX_BLEND_ZERO:
            return SDL_BLENDFACTOR_ZERO;
        case GFX_BLEND_ONE:
            return SDL_BLENDFACTOR_ONE;
        case GFX_BLEND_SRCALPHA:
            return SDL_BLENDFACTOR_ONE;
        case GFX_BLEND_INVSRCALPHA:
            return SDL_BLENDFACTOR_ZERO;
        case GFX_BLEND_SRCCOLOR:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case GFX_BLEND_INVSRCCOLOR:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case GFX_BLEND_DESTALPHA:
        case GFX_BLEND_DESTCOLOR:
            return SDL_BLENDFACTOR_DST_ALPHA;
        default:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
}

// Row-major 4x4 product a times b. Draw applies the result to row vectors (vertex times matrix),
// so world, then view, then projection act in that order.
GfxMatrix Multiply(const GfxMatrix& a, const GfxMatrix& b)
{
    GfxMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Unpacks 0xAARRGGBB into SDL's r, g, b, a order. For example, 0x80FF0000 gives r 255, g 0, b 0, a
// 128.
inline SDL_Color ToSdlColor(uint32_t argb)
{
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                     static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

using GlGetString = const unsigned char* (*)(unsigned int);

// True when the window had to change size.
bool ResizeWindow(SDL_Window* window, int width, int height)
{
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(window, &oldWidth, &oldHeight);
    // An unchanged size returns false, so CreateDisplay does not move a window the user or the
    // caller already placed.
    if (oldWidth == width && oldHeight == height) return false;
    SDL_SetWindowSize(window, width, height);
    return true;
}

// A window that changed size is centred on its display again: kept where it
// was, a window placed for a smaller size grows over the display's right and
// bottom edges. One that keeps its size keeps the place it was given.
void CentreWindow(SDL_Window* window)
{
    // SDL_GetWindowDisplayIndex is negative on failure, and the clamp then centres on display 0.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_SetWindowPosition(window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

// Implements IGfxDevice by recording render and stage-0 states in rs_ and tss_, with dirty flags.
// Draw turns those states into a cached SDL blend mode and the vertices into SDL_Vertex, drawing
// into the off-screen back_. Present letterboxes back_ into the window. Textures live as CPU
// copies and are uploaded lazily. lost_ is set by SDL's reset events and cleared by
// RestoreSurfaces or CreateDisplay.
class SdlDevice final : public IGfxDevice
{
public:
    // Defaults match a fixed-function start: no blending (ONE, ZERO), a white texture factor,
    // stage 0 modulating texture by current colour with alpha from the texture, and linear
    // filtering.
    SdlDevice()
    {
        for (auto& s : rs_) s = 0;
        for (auto& s : tss_) s = 0;
        rs_[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
        rs_[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
        rs_[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
        tss_[GFX_TSS_COLOROP] = GFX_TOP_MODULATE;
        tss_[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        tss_[GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        tss_[GFX_TSS_ALPHAOP] = GFX_TOP_SELECTARG1;
        tss_[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        tss_[GFX_TSS_MAGFILTER] = GFX_TFILTER_LINEAR;
        tss_[GFX_TSS_MINFILTER] = GFX_TFILTER_LINEAR;
        for (int i = 0; i < 3; ++i) transforms_[i] = GfxMatrix::Identity();
        // The watch receives SDL's render reset events with this device as its data. The
        // destructor removes it before anything is torn down.
        SDL_AddEventWatch(&SdlDevice::EventWatch, this);
    }

    ~SdlDevice() override
    {
        // Removed first, so no reset event can reach the device while its display is being
        // destroyed.
        SDL_DelEventWatch(&SdlDevice::EventWatch, this);
        DestroyDisplay();
        // A cursor is freed only while SDL's display is still in use; a display that is gone or
        // left to the system takes it with the process.
        if (cursor_ && !platform::IsDisplayLeftToTheSystem()) SDL_FreeCursor(cursor_);
        // Every texture made by CreateTexture and not yet destroyed is deleted here, after
        // DestroyDisplay has dropped its GPU objects.
        for (SdlTexture* t : textures_) delete t;
    }

    // ----- display -----
    GfxDesktopInfo GetDesktop() override
    {
        GfxDesktopInfo d;
        SDL_DisplayMode mode;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            d.width = mode.w;
            d.height = mode.h;
            int bpp = SDL_BITSPERPIXEL(mode.format);
            // A 24-bit format stored in 4 bytes per pixel is reported as 32 bits. colourCount is
            // -1 above 8 bits and 2^bpp otherwise, so 8 bits gives 256. Without video, d keeps its
            // defaults.
            if (bpp == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) bpp = 32;
            d.bitsPerPixel = bpp;
            d.colourCount = bpp > 8 ? -1 : (1 << bpp);
        }
        return d;
    }

    std::vector<GfxMonitor> GetMonitors() override
    {
        std::vector<GfxMonitor> out;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return out;
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i)
        {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            // SDL's x, y, w, h become left, top, right, bottom: a 1920x1080 display at (0,0) gives
            // {0,0,1920,1080}. Usable bounds fall back to the full bounds when SDL cannot give
            // them.
            out.push_back({{b.x, b.y, b.x + b.w, b.y + b.h}, {u.x, u.y, u.x + u.w, u.y + u.h}});
        }
        return out;
    }

    std::vector<GfxDisplayMode> GetDisplayModes() override
    {
        std::vector<GfxDisplayMode> out;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return out;
        // Only display 0's modes are listed, matching the single adapter GetAdapterCount reports.
        int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i)
        {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) == 0)
            {
                int bpp = SDL_BITSPERPIXEL(m.format);
                if (bpp == 24 && SDL_BYTESPERPIXEL(m.format) == 4) bpp = 32;
                out.push_back({m.w, m.h, bpp, m.refresh_rate});
            }
        }
        return out;
    }

    int GetAdapterCount() override { return 1; }

    GfxResult CreateDisplay(void* window, bool fullScreen, int width, int height, int /*depth*/,
                            uint32_t flags) override
    {
        DestroyDisplay();
        SDL_Window* win = static_cast<SDL_Window*>(window);
        if (!win || width <= 0 || height <= 0) return GFX_E_POINTER;
        // The adapter number sits in the upper 16 flag bits: 0x10000 asks for adapter 1 and fails.
        if ((flags >> 16) >= 1) return GFX_E_FAIL;  // one adapter
        window_ = win;
        fullScreen_ = fullScreen;
        bool resized = false;
        // Full screen uses the desktop's mode, so the window takes the desktop size while the back
        // buffer stays width x height; Present then letterboxes it.
        if (fullScreen)
        {
            SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        else
        {
            SDL_SetWindowFullscreen(win, 0);
            if (!(flags & GFX_DISPLAY_KEEP_WINDOW)) resized = ResizeWindow(win, width, height);
        }
        // Geometry of many small quads is only fast when SDL may batch.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // An accelerated renderer is tried first. The second attempt accepts any renderer able to
        // render to textures, such as the software one, and either way the back buffer needs
        // target textures.
        renderer_ =
            SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_)
        {
            window_ = nullptr;
            return GFX_E_FAIL;
        }
        // Only now: making the renderer may make the window again (X11 does
        // for a window without GL), which drops a place given before.
        if (resized) CentreWindow(win);
        // vsync_ may have been set by SetVsync before any renderer existed, so it is applied here.
        SDL_RenderSetVSync(renderer_, vsync_ ? 1 : 0);
        back_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
        if (!back_)
        {
            // DestroyDisplay also clears renderer_ and window_, leaving the device without a
            // display.
            DestroyDisplay();
            return GFX_E_OUTOFVIDEOMEMORY;
        }
        backW_ = width;
        backH_ = height;
        // Textures uploaded to an earlier renderer compare unequal now, and their next Upload
        // drops and remakes their SDL textures.
        ++generation_;
        blendCache_.clear();
        blendDirty_ = true;
        lost_ = false;
        deviceReset_ = false;
        // ClearBack leaves back_ as the render target with a full viewport, which the two flags
        // below record as still to be set.
        ClearBack();
        viewport_ = {0, 0, width, height, 0.0f, 1.0f};
        viewportDirty_ = true;
        appliedFull_ = false;
        return GFX_OK;
    }

    void DestroyDisplay() override
    {
        // Objects of a display that is gone, or left to the system as the
        // process ends, go with the process: no call reaches it (nothing is
        // read back either).
        const bool lost = platform::IsDisplayLeftToTheSystem();
        // With a live display, ForgetGpu first reads back textures drawn into on the GPU so their
        // pixels survive into the next display. With a display that is gone, handles are only
        // forgotten.
        for (SdlTexture* t : textures_)
            if (lost)
                DropGpuObjects(t);
            else
                ForgetGpu(t);
        DropGpuObjects(&pointer_);
        if (back_ && !lost) SDL_DestroyTexture(back_);
        back_ = nullptr;
        if (renderer_ && !lost) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        // Full screen is undone only if CreateDisplay set it. The window itself is not destroyed
        // here; GfxDestroyWindow does that.
        if (window_ && fullScreen_ && !lost) SDL_SetWindowFullscreen(window_, 0);
        window_ = nullptr;
        backW_ = backH_ = 0;
    }

    bool HasDisplay() const override { return renderer_ != nullptr; }

    GfxDeviceInfo GetInfo() override
    {
        GfxDeviceInfo info;
        if (!renderer_) return info;
        SDL_RendererInfo ri;
        if (SDL_GetRendererInfo(renderer_, &ri) == 0)
        {
            info.driver = ri.name ? ri.name : "";
            info.maxTextureWidth = ri.max_texture_width;
            info.maxTextureHeight = ri.max_texture_height;
            info.hardware = (ri.flags & SDL_RENDERER_ACCELERATED) != 0;
        }
        // rfind at position 0 tests for a prefix, so both "opengl" and "opengles2" drivers qualify
        // for the GL strings.
        if (info.driver.rfind("opengl", 0) == 0)
        {
            auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
            if (getString)
            {
                const unsigned char* s = getString(0x1F01);  // GL_RENDERER
                if (s) info.description = reinterpret_cast<const char*>(s);
                s = getString(0x1F00);  // GL_VENDOR
                if (s) info.vendor = reinterpret_cast<const char*>(s);
            }
        }
        if (info.description.empty()) info.description = info.driver;
        // ProbeCustomBlend sets back_'s blend mode as a side effect; Present sets NONE on back_
        // before using it.
        info.customBlend = ProbeCustomBlend();
        return info;
    }

    // Switches the target to the window, clears it black for the bars, and scales back_ into the
    // fitted rectangle. It then draws the pointer in window pixels, captures if asked, presents,
    // and makes back_ the target again for the next frame's draws. lost_ is checked again at the
    // end because a reset event can arrive during the present.
    GfxResult Present() override
    {
        if (!renderer_ || !back_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        // The program ends for a termination request: a frame shown now
        // would only hold its end up.
        if (platform::IsTerminationRequested()) return GFX_OK;
        // The driver's work on the frame (all of it, with a software
        // renderer) is done here: the termination watch waits for it.
        platform::TPresentingFrame presenting;
        SDL_SetRenderTarget(renderer_, nullptr);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        // Letterbox: the whole picture at the largest scale that fits, centred.
        SDL_Rect dst{0, 0, backW_, backH_};
        // For example, a 640x480 back buffer in a 1920x1080 window gives s = min(3, 2.25) = 2.25,
        // so dst is 1440x1080 at x 240, y 0. An unknown or equal output size draws 1:1.
        if (ow > 0 && oh > 0 && (ow != backW_ || oh != backH_))
        {
            double s = std::min(double(ow) / backW_, double(oh) / backH_);
            dst.w = int(std::lround(backW_ * s));
            dst.h = int(std::lround(backH_ * s));
            dst.x = (ow - dst.w) / 2;
            dst.y = (oh - dst.h) / 2;
        }
        // NONE copies back_ as it is, so its alpha channel cannot let the black clear show
        // through.
        SDL_SetTextureBlendMode(back_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(back_, SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer_, back_, nullptr, &dst);
        DrawPointer(dst);
        if (capture_) CaptureWindow(ow, oh);
        SDL_RenderPresent(renderer_);
        // The window target had a full viewport, so the game's viewport must be applied again
        // before the next clipped draw.
        SDL_SetRenderTarget(renderer_, back_);
        viewportDirty_ = true;
        appliedFull_ = false;
        return lost_ ? GFX_E_SURFACELOST : GFX_OK;
    }

    GfxResult GetFlipStatus() override { return GFX_OK; }
    GfxResult TestLost() override { return lost_ ? GFX_E_SURFACELOST : GFX_OK; }

    // A device reset rebuilds the whole display at the same size with GFX_DISPLAY_KEEP_WINDOW, so
    // the window keeps its size and place. A targets reset keeps the renderer and only refreshes
    // texture contents and the back buffer.
    GfxResult RestoreSurfaces() override
    {
        if (!renderer_) return GFX_E_POINTER;
        if (!lost_) return GFX_OK;
        if (deviceReset_)
        {
            // The renderer's own objects are gone with the GL context.
            SDL_Window* win = window_;
            bool fs = fullScreen_;
            int w = backW_, h = backH_;
            // The depth argument is ignored by CreateDisplay; 32 only fills the slot.
            return CreateDisplay(win, fs, w, h, 32, GFX_DISPLAY_KEEP_WINDOW);
        }
        // Target contents are undefined after a reset: every texture uploads its
        // copy again, and the back buffer starts black.
        ++generation_;
        for (SdlTexture* t : textures_) ForgetGpu(t);
        lost_ = false;
        ClearBack();
        viewportDirty_ = true;
        appliedFull_ = false;
        return GFX_OK;
    }

    void SetVsync(bool on) override
    {
        // Kept for displays made later, as well as applied to the current renderer.
        vsync_ = on;
        if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
    }

    int GetRefreshRate() override
    {
        SDL_DisplayMode m;
        // A failed display index falls back to display 0; 0 is returned when no mode can be read.
        int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_WasInit(SDL_INIT_VIDEO) &&
            SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &m) == 0)
            return m.refresh_rate;
        return 0;
    }

    GfxRect GetWindowClientRect() override
    {
        if (!window_) return {0, 0, 0, 0};
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        // Position plus size as left, top, right, bottom: a window at (100,50) of 800x600 gives
        // {100,50,900,650}.
        return {x, y, x + w, y + h};
    }

    void MoveWindow(int x, int y) override
    {
        if (window_) SDL_SetWindowPosition(window_, x, y);
    }
    void ShowWindow() override
    {
        if (window_) SDL_ShowWindow(window_);
    }
    // Only lost_ is set, so RestoreSurfaces takes the lighter targets-reset path.
    void SimulateLoss() override { lost_ = true; }

    // ----- scene and state -----
    GfxResult BeginScene() override
    {
        if (!renderer_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        inScene_ = true;
        return GFX_OK;
    }
    GfxResult EndScene() override
    {
        if (!renderer_) return GFX_E_POINTER;
        inScene_ = false;
        return lost_ ? GFX_E_SURFACELOST : GFX_OK;
    }

    // Any state change marks the blend dirty, even one unrelated to blending. The recomputation is
    // cheap because results are cached in blendCache_.
    GfxResult SetRenderState(GfxRenderState state, uint32_t value) override
    {
        if (state < 0 || state >= GFX_RS_COUNT) return GFX_E_INVALIDARG;
        if (rs_[state] != value) blendDirty_ = true;
        rs_[state] = value;
        return GFX_OK;
    }
    uint32_t GetRenderState(GfxRenderState state) const override
    {
        return (state >= 0 && state < GFX_RS_COUNT) ? rs_[state] : 0;
    }
    GfxResult SetTextureStageState(int stage, GfxStageState state, uint32_t value) override
    {
        // Stages 1 to 7 are accepted but ignored: only stage 0 is stored and used, and reading
        // another stage gives 0.
        if (state < 0 || state >= GFX_TSS_COUNT || stage < 0 || stage > 7) return GFX_E_INVALIDARG;
        if (stage == 0 && tss_[state] != value)
        {
            tss_[state] = value;
            blendDirty_ = true;
        }
        return GFX_OK;
    }
    uint32_t GetTextureStageState(int stage, GfxStageState state) const override
    {
        return (stage == 0 && state >= 0 && state < GFX_TSS_COUNT) ? tss_[state] : 0;
    }
    GfxResult SetTransform(GfxTransformKind kind, const GfxMatrix& matrix) override
    {
        // The kind indexes transforms_ directly; the product is rebuilt lazily in Draw's
        // untransformed path.
        if (kind < 0 || kind > 2) return GFX_E_INVALIDARG;
        transforms_[kind] = matrix;
        combinedDirty_ = true;
        return GFX_OK;
    }
    // Materials matter only with lighting, and Draw does not draw vertices that need lighting.
    GfxResult SetMaterial(const GfxMaterial&) override { return GFX_OK; }

    GfxResult SetViewport(const GfxViewport& vp) override
    {
        if (vp.width < 0 || vp.height < 0 || vp.x < 0 || vp.y < 0) return GFX_E_INVALIDARG;
        // With a back buffer the viewport must fit inside it: for 640x480, x 600 with width 100
        // reaches 700 and is refused. Without one, only signs are checked.
        if (backW_ > 0 && (vp.x + vp.width > backW_ || vp.y + vp.height > backH_))
            return GFX_E_INVALIDARG;
        viewport_ = vp;
        viewportDirty_ = true;
        return GFX_OK;
    }
    GfxViewport GetViewport() const override { return viewport_; }

    GfxResult SetTexture(int stage, GfxTexture* texture) override
    {
        // Only stage 0 is used. A null texture makes Draw use the untextured draw blend mode.
        if (stage == 0) texture_ = static_cast<SdlTexture*>(texture);
        return GFX_OK;
    }
    // There is no depth buffer, so clearing it only reports whether a display exists.
    GfxResult ClearDepth(uint32_t) override { return renderer_ ? GFX_OK : GFX_E_POINTER; }

    GfxResult DrawPrimitive(GfxPrimitive type, uint32_t fvf, const void* vertices,
                            int count) override
    {
        // Without indices, the vertex count also serves as the index count, which Draw uses for
        // the triangle count.
        return Draw(type, fvf, vertices, count, nullptr, count);
    }
    GfxResult DrawIndexedPrimitive(GfxPrimitive type, uint32_t fvf, const void* vertices,
                                   int vertexCount, const uint16_t* indices,
                                   int indexCount) override
    {
        if (!indices) return GFX_E_INVALIDARG;
        return Draw(type, fvf, vertices, vertexCount, indices, indexCount);
    }

    // ----- textures -----
    GfxTexture* CreateTexture(int width, int height, GfxTextureUsage usage) override
    {
        // The CPU copy starts as zeroed pixels (transparent black); no SDL texture exists until
        // the first Upload, so textures can be made before any display.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
        auto* t = new SdlTexture;
        t->width = width;
        t->height = height;
        t->usage = usage;
        t->pixels.assign(size_t(width) * height, 0u);
        textures_.push_back(t);
        textureMemory_.Add(width, height);
        return t;
    }

    void DestroyTexture(GfxTexture* tex) override
    {
        auto* t = static_cast<SdlTexture*>(tex);
        if (!t) return;
        // A pointer not made by this device is ignored. The current stage-0 texture is unbound
        // before deletion so Draw cannot use it.
        auto it = std::find(textures_.begin(), textures_.end(), t);
        if (it == textures_.end()) return;
        textures_.erase(it);
        textureMemory_.Remove(t->width, t->height);
        if (texture_ == t) texture_ = nullptr;
        if (renderer_) ForgetGpu(t);
        delete t;
    }

    GfxTextureMemory GetTextureMemory() const override { return textureMemory_; }

    bool GetTextureSize(const GfxTexture* t, int* w, int* h) const override
    {
        if (!t) return false;
        if (w) *w = t->width;
        if (h) *h = t->height;
        return true;
    }

    uint32_t* LockTexture(GfxTexture* tex) override
    {
        auto* t = static_cast<SdlTexture*>(tex);
        // One lock at a time: a second lock returns null. The returned rows are width pixels
        // apart, that is, width x 4 bytes.
        if (!t || t->locked) return nullptr;
        if (t->gpuNewer) ReadTextureBack(t);
        t->locked = true;
        return t->pixels.data();
    }

    void UnlockTexture(GfxTexture* tex) override
    {
        auto* t = static_cast<SdlTexture*>(tex);
        if (!t || !t->locked) return;
        t->locked = false;
        // The next Upload sends the edited pixels, and both neutral variants are rebuilt on their
        // next use.
        t->cpuNewer = true;
        t->variantStale[0] = t->variantStale[1] = true;
    }

    // ----- back buffer -----
    GfxResult ColorFill(GfxTexture* tex, const GfxRect& r, uint32_t argb) override
    {
        auto* target = static_cast<SdlTexture*>(tex);
        // A texture target is filled in its CPU copy alone, with no SDL call, so this works
        // without a display; the back buffer is filled on the GPU instead.
        if (target)
        {
            GfxRect c = r.ClippedTo(target->width, target->height);
            if (c.right <= c.left || c.bottom <= c.top) return GFX_OK;
            if (target->gpuNewer) ReadTextureBack(target);
            for (int y = c.top; y < c.bottom; ++y)
                std::fill_n(target->pixels.begin() + size_t(y) * target->width + c.left,
                            c.right - c.left, argb);
            target->cpuNewer = true;
            target->variantStale[0] = target->variantStale[1] = true;
            return GFX_OK;
        }
        if (!renderer_ || !back_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        GfxRect c = r.ClippedTo(backW_, backH_);
        if (c.right <= c.left || c.bottom <= c.top) return GFX_OK;
        UseBackFull();
        // NONE writes the colour's alpha as given rather than blending it over the back buffer.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb),
                               Uint8(argb >> 24));
        SDL_Rect sr{c.left, c.top, c.right - c.left, c.bottom - c.top};
        SDL_RenderFillRect(renderer_, &sr);
        return GFX_OK;
    }

    GfxResult CopyBackToTexture(const GfxRect& area, GfxTexture* tex) override
    {
        auto* t = static_cast<SdlTexture*>(tex);
        if (!t) return GFX_E_POINTER;
        if (!renderer_ || !back_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        // The area is clipped to both the texture and the back buffer, and pixels keep their
        // coordinates: back buffer (x,y) lands at texture (x,y).
        GfxRect c = area.ClippedTo(std::min(t->width, backW_), std::min(t->height, backH_));
        if (c.right <= c.left || c.bottom <= c.top) return GFX_OK;
        if (t->gpuNewer) ReadTextureBack(t);
        // A tight buffer, c.Width() pixels per row, which the loop below spreads into the
        // texture's rows.
        std::vector<uint32_t> rows(size_t(c.Width()) * c.Height());
        GfxResult r = ReadBack(c, rows.data());
        if (GfxFailed(r)) return r;
        for (int y = 0; y < c.Height(); ++y)
            std::memcpy(&t->pixels[size_t(c.top + y) * t->width + c.left],
                        &rows[size_t(y) * c.Width()], size_t(c.Width()) * 4);
        t->cpuNewer = true;
        t->variantStale[0] = t->variantStale[1] = true;
        return GFX_OK;
    }

    GfxResult CopyTextureToBack(GfxTexture* tex, const GfxRect& area) override
    {
        auto* t = static_cast<SdlTexture*>(tex);
        if (!t) return GFX_E_POINTER;
        if (!renderer_ || !back_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        GfxRect c = area.ClippedTo(std::min(t->width, backW_), std::min(t->height, backH_));
        if (c.right <= c.left || c.bottom <= c.top) return GFX_OK;
        // Upload makes sure the SDL texture holds the current CPU pixels before copying.
        SDL_Texture* h = Upload(t);
        if (!h) return GFX_E_OUTOFVIDEOMEMORY;
        UseBackFull();
        SDL_SetTextureBlendMode(h, SDL_BLENDMODE_NONE);
        // The modes set here bypass Draw's per-texture record, so clearing modesFor makes the next
        // Draw send its own modes again.
        t->modesFor = nullptr;
        SDL_SetTextureColorMod(h, 255, 255, 255);
        SDL_SetTextureAlphaMod(h, 255);
        SDL_SetTextureScaleMode(h, SDL_ScaleModeNearest);
        SDL_Rect sr{c.left, c.top, c.Width(), c.Height()};
        // Same rectangle as source and destination, nearest filtering and no blend, so texels land
        // unchanged at their own coordinates.
        SDL_RenderCopy(renderer_, h, &sr, &sr);
        return GFX_OK;
    }

    GfxResult ReadBack(const GfxRect& area, uint32_t* out) override
    {
        if (!out) return GFX_E_POINTER;
        if (!renderer_ || !back_) return GFX_E_POINTER;
        GfxRect c = area.ClippedTo(backW_, backH_);
        // The area must already lie inside the back buffer; one reaching outside is refused rather
        // than clipped. An empty area succeeds without reading.
        if (c.left != area.left || c.top != area.top || c.right != area.right ||
            c.bottom != area.bottom)
            return GFX_E_INVALIDARG;
        if (c.Width() <= 0 || c.Height() <= 0) return GFX_OK;
        // SDL reads relative to the current viewport, so a full viewport makes the rectangle
        // back-buffer coordinates.
        UseBackFull();
        SDL_Rect sr{c.left, c.top, c.Width(), c.Height()};
        // The output buffer's rows are the area's width apart.
        if (SDL_RenderReadPixels(renderer_, &sr, SDL_PIXELFORMAT_ARGB8888, out, c.Width() * 4) != 0)
            return GFX_E_FAIL;
        return GFX_OK;
    }

    bool GetBackBufferSize(int* w, int* h) const override
    {
        if (!back_) return false;
        if (w) *w = backW_;
        if (h) *h = backH_;
        return true;
    }

    // ----- pointer -----
    bool SetPointerImage(const uint32_t* argb, int width, int height) override
    {
        // The pointer image is a texture kept outside textures_, so it is dropped here and in
        // DestroyDisplay explicitly. A null or empty image clears the pointer and succeeds; one
        // over 1024 on a side fails with the pointer cleared.
        DropGpuObjects(&pointer_);
        pointer_.pixels.clear();
        pointer_.width = pointer_.height = 0;
        if (!argb || width <= 0 || height <= 0) return true;
        if (width > 1024 || height > 1024) return false;
        pointer_.width = width;
        pointer_.height = height;
        pointer_.pixels.assign(argb, argb + size_t(width) * height);
        pointer_.cpuNewer = true;
        return true;
    }

    void SetPointerPlacement(int x, int y, const GfxRect& clip, bool visible) override
    {
        // Position and clip are in back-buffer pixels; DrawPointer scales them to the window at
        // each Present.
        pointerX_ = x;
        pointerY_ = y;
        pointerClip_ = clip;
        pointerVisible_ = visible;
    }

    bool SetColorCursor(const uint32_t* argb, int hotX, int hotY) override
    {
        SDL_Cursor* made = nullptr;
        if (argb)
        {
            // The surface wraps the caller's 32x32 image without copying; SDL_CreateColorCursor
            // takes its own copy, so the surface is freed at once.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(argb), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
            if (!surface) return false;
            made = SDL_CreateColorCursor(surface, hotX, hotY);
            SDL_FreeSurface(surface);
            if (!made) return false;
            SDL_SetCursor(made);
            SDL_ShowCursor(SDL_ENABLE);
        }
        else
        {
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
        // The old cursor is freed only after the new one is active, so SDL never holds a freed
        // cursor. With a null image, cursor_ becomes null and the default cursor shows.
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = made;
        return true;
    }

    // While on, each Present reads the whole window picture, bars and pointer included, just
    // before showing it.
    void CapturePresentedPicture(bool on) override { capture_ = on; }

    bool GetPresentedPicture(std::vector<uint32_t>* pixels, int* width, int* height) const override
    {
        // Nothing is returned before the first successful capture or after a failed one.
        if (captured_.empty()) return false;
        if (pixels) *pixels = captured_;
        if (width) *width = capturedW_;
        if (height) *height = capturedH_;
        return true;
    }

private:
    // The pointer over the picture placed at dst (window pixels), scaled as
    // the picture is, and cut to its clip area.
    void DrawPointer(const SDL_Rect& dst)
    {
        if (!pointerVisible_ || pointer_.pixels.empty() || backW_ <= 0 || backH_ <= 0) return;
        SDL_Texture* h = Upload(&pointer_);
        if (!h) return;
        // For example, a 640x480 buffer shown at 1440x1080 at x 240 gives sx = sy = 2.25. A 32x32
        // pointer at (100,100) then goes to {465,225} at 72x72. Nearest filtering is used only at
        // 1:1 so the image stays sharp.
        const double sx = double(dst.w) / backW_, sy = double(dst.h) / backH_;
        const GfxRect c = pointerClip_.ClippedTo(backW_, backH_);
        if (c.right <= c.left || c.bottom <= c.top) return;
        SDL_Rect clip{dst.x + int(std::lround(c.left * sx)), dst.y + int(std::lround(c.top * sy)),
                      int(std::lround(c.Width() * sx)), int(std::lround(c.Height() * sy))};
        SDL_Rect to{dst.x + int(std::lround(pointerX_ * sx)),
                    dst.y + int(std::lround(pointerY_ * sy)), int(std::lround(pointer_.width * sx)),
                    int(std::lround(pointer_.height * sy))};
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_SetTextureBlendMode(h, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(h, 255, 255, 255);
        SDL_SetTextureAlphaMod(h, 255);
        SDL_SetTextureScaleMode(
            h, sx == 1.0 && sy == 1.0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer_, h, nullptr, &to);
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    void CaptureWindow(int w, int h)
    {
        if (w <= 0 || h <= 0) return;
        // The buffer is sized before the read; a failed read empties it, so GetPresentedPicture
        // then reports nothing. The size fields change only on success.
        captured_.assign(size_t(w) * h, 0u);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, captured_.data(),
                                 w * 4) != 0)
        {
            captured_.clear();
            return;
        }
        capturedW_ = w;
        capturedH_ = h;
    }

    static int SDLCALL EventWatch(void* self, SDL_Event* e)
    {
        auto* d = static_cast<SdlDevice*>(self);
        // A targets reset leads RestoreSurfaces to re-upload textures. A device reset also sets
        // deviceReset_, so the whole display is made again.
        if (e->type == SDL_RENDER_TARGETS_RESET) d->lost_ = true;
        if (e->type == SDL_RENDER_DEVICE_RESET)
        {
            d->lost_ = true;
            d->deviceReset_ = true;
        }
        return 0;
    }

    bool ProbeCustomBlend()
    {
        // A multiply-style mode; SDL refuses modes its backend cannot do, and the probe reports
        // that refusal.
        SDL_BlendMode m = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        return back_ && SDL_SetTextureBlendMode(back_, m) == 0;
    }

    void ClearBack()
    {
        // Leaves back_ as target with a full viewport; both callers then mark the viewport state
        // so it is applied again.
        SDL_SetRenderTarget(renderer_, back_);
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }

    // The back buffer as target with a full-size viewport (for fills and copies).
    void UseBackFull()
    {
        // Unlike UseBackUnclipped, the viewport is always reset here. viewportDirty_ makes the
        // next clipped draw apply the game's viewport again.
        if (SDL_GetRenderTarget(renderer_) != back_) SDL_SetRenderTarget(renderer_, back_);
        SDL_RenderSetViewport(renderer_, nullptr);
        viewportDirty_ = true;
        appliedFull_ = true;
    }

    // Geometry that lies wholly inside the viewport is not clipped by it, so
    // it can be drawn in the whole target: consecutive draws in different
    // viewports then stay in one batch of the renderer.
    void UseBackUnclipped()
    {
        if (SDL_GetRenderTarget(renderer_) != back_)
        {
            SDL_SetRenderTarget(renderer_, back_);
            appliedFull_ = false;
        }
        // Skipping the call while the full viewport is known to be set keeps consecutive unclipped
        // draws in one renderer batch. viewportDirty_ still makes a later clipped draw apply the
        // game's viewport.
        if (!appliedFull_)
        {
            SDL_RenderSetViewport(renderer_, nullptr);
            appliedFull_ = true;
        }
        viewportDirty_ = true;
    }

    // The converted vertices (viewport-relative, in SDL's space where pixel
    // centres sit on halves) lie within the viewport's own rectangle: no
    // pixel centre outside it can be covered, so clipping changes nothing.
    bool InsideViewport() const
    {
        // Positions are still viewport-relative here. For a 640x480 viewport, a vertex at x 639.5
        // is inside and one at 640.5 is not. An empty vertex list counts as inside.
        const float w = float(viewport_.width), h = float(viewport_.height);
        for (const SDL_Vertex& v : verts_)
        {
            if (!(v.position.x >= 0.0f && v.position.x <= w && v.position.y >= 0.0f &&
                  v.position.y <= h))
                return false;
        }
        return true;
    }

    void UseBackViewport()
    {
        if (SDL_GetRenderTarget(renderer_) != back_)
        {
            SDL_SetRenderTarget(renderer_, back_);
            viewportDirty_ = true;
            appliedFull_ = false;
        }
        // The game's viewport is set only when it changed or another target or viewport came in
        // between.
        if (viewportDirty_)
        {
            SDL_Rect r{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
            SDL_RenderSetViewport(renderer_, &r);
            viewportDirty_ = false;
            appliedFull_ = false;
        }
    }

    // Destroys the texture's GPU objects; the CPU copy is uploaded again on
    // next use.
    static void DropGpuObjects(SdlTexture* t)
    {
        // cpuNewer is set so the next Upload rebuilds from the CPU copy. Anything that lived only
        // on the GPU is lost unless ForgetGpu read it back first.
        const bool lost = platform::IsDisplayLeftToTheSystem();
        if (t->handle && !lost) SDL_DestroyTexture(t->handle);
        for (auto& v : t->variant)
            if (v && !lost) SDL_DestroyTexture(v);
        t->handle = t->variant[0] = t->variant[1] = nullptr;
        t->modesFor = nullptr;
        t->cpuNewer = true;
        t->variantStale[0] = t->variantStale[1] = true;
    }

    void ForgetGpu(SdlTexture* t)
    {
        // The read-back needs both a renderer and a handle; without them the CPU copy is kept as
        // it is.
        if (t->gpuNewer && renderer_ && t->handle) ReadTextureBack(t);
        DropGpuObjects(t);
        t->gpuNewer = false;
    }

    void ReadTextureBack(SdlTexture* t)
    {
        // Cleared first, so a failed read is not retried on each later lock. A texture that cannot
        // be a render target keeps its CPU pixels unchanged.
        t->gpuNewer = false;
        if (!renderer_ || !t->handle) return;
        SDL_Texture* old = SDL_GetRenderTarget(renderer_);
        if (SDL_SetRenderTarget(renderer_, t->handle) == 0)
        {
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, t->pixels.data(),
                                 t->width * 4);
        }
        // The previous target comes back, but SDL resets the viewport on a target change, so both
        // viewport flags are marked stale.
        SDL_SetRenderTarget(renderer_, old);
        viewportDirty_ = true;
        appliedFull_ = false;
    }

    SDL_Texture* Upload(SdlTexture* t)
    {
        if (!renderer_) return nullptr;
        // Handles made for an older generation belong to a replaced renderer or predate a reset,
        // so they are dropped before a new handle is made.
        if (t->generation != generation_)
        {
            DropGpuObjects(t);
            t->generation = generation_;
        }
        if (!t->handle)
        {
            t->handle = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          t->usage == GFX_TEXTURE_TARGET ? SDL_TEXTUREACCESS_TARGET
                                                                         : SDL_TEXTUREACCESS_STATIC,
                                          t->width, t->height);
            if (!t->handle) return nullptr;
            t->modesFor = nullptr;
            t->cpuNewer = true;
        }
        if (t->cpuNewer)
        {
            // The whole texture is sent, with rows width x 4 bytes apart.
            SDL_UpdateTexture(t->handle, nullptr, t->pixels.data(), t->width * 4);
            t->cpuNewer = false;
        }
        return t->handle;
    }

    SDL_Texture* UploadVariant(SdlTexture* t, int which)
    {
        // Upload runs first so a generation change drops stale variants along with the main
        // handle.
        if (!Upload(t)) return nullptr;
        SDL_Texture*& v = t->variant[which];
        if (!v)
        {
            v = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  t->width, t->height);
            if (!v) return nullptr;
            t->modesFor = nullptr;
            t->variantStale[which] = true;
        }
        if (t->variantStale[which])
        {
            std::vector<uint32_t> copy(t->pixels);
            // Under ZERO, SRCCOLOR the destination is multiplied by the source colour, and a white
            // texel leaves it unchanged. Under ZERO, INVSRCCOLOR it is multiplied by one minus the
            // colour, and a black texel leaves it unchanged. Only texels with alpha exactly 0 are
            // replaced.
            const uint32_t neutral = which == 0 ? 0x00FFFFFFu : 0x00000000u;
            for (uint32_t& p : copy)
                if ((p >> 24) == 0) p = neutral;
            SDL_UpdateTexture(v, nullptr, copy.data(), t->width * 4);
            t->variantStale[which] = false;
        }
        return v;
    }

    // The alpha test (alpha >= reference) drops every pixel of a draw whose
    // output alpha is scaled by the vertex alpha when that alpha is below the
    // reference at every vertex: interpolation cannot raise it, and texel
    // alpha only lowers it. SDL has no alpha test, and blends such as multiply
    // ignore alpha, so such a draw (a sprite faded out) must be dropped here.
    bool AlphaTestDropsAll(const GfxVertex* v, int count) const
    {
        // Only the GREATEREQUAL test is recognised. A reference of 0 passes every pixel, so
        // nothing can be dropped.
        if (!rs_[GFX_RS_ALPHATESTENABLE] || rs_[GFX_RS_ALPHAFUNC] != GFX_CMP_GREATEREQUAL)
            return false;
        const uint32_t ref = rs_[GFX_RS_ALPHAREF];
        if (ref == 0) return false;
        auto isDiffuse = [](uint32_t arg)
        {
            // The low four bits select the argument; higher bits are modifiers such as
            // GFX_TA_ALPHAREPLICATE.
            arg &= 0xF;
            return arg == GFX_TA_DIFFUSE ||
                   arg == GFX_TA_CURRENT;  // stage 0: current is the diffuse colour
        };
        const uint32_t op = tss_[GFX_TSS_ALPHAOP];
        const bool scaled = (op == GFX_TOP_MODULATE && (isDiffuse(tss_[GFX_TSS_ALPHAARG1]) ||
                                                        isDiffuse(tss_[GFX_TSS_ALPHAARG2]))) ||
                            (op == GFX_TOP_SELECTARG1 && isDiffuse(tss_[GFX_TSS_ALPHAARG1]));
        if (!scaled) return false;
        // For example, with reference 0x80 and every vertex alpha at 0x40 the draw is dropped; one
        // vertex at 0x80 or above keeps it. With no vertices the draw is dropped too.
        for (int i = 0; i < count; ++i)
            if ((v[i].diffuse >> 24) >= ref) return false;
        return true;
    }

    // The stage set-up of drawing into a texture's alpha: the colour carries a
    // replicated alpha (or the white texture factor) and the alpha is 1.
    bool CaptureMode() const
    {
        const uint32_t arg1 = tss_[GFX_TSS_COLORARG1];
        // Either the first colour argument replicates alpha, or both colour and alpha come from
        // the texture factor.
        return (arg1 & GFX_TA_ALPHAREPLICATE) != 0 ||
               ((arg1 & 0xF) == GFX_TA_TFACTOR && tss_[GFX_TSS_ALPHAARG1] == GFX_TA_TFACTOR);
    }

    // Which blend the state asks for, and whether transparent texels must be
    // made neutral (-1 no, 0 white, 1 black).
    SDL_BlendMode CurrentBlend(int* variant)
    {
        *variant = -1;
        const bool capture = CaptureMode();
        const bool enable = rs_[GFX_RS_ALPHABLENDENABLE] != 0;
        // Disabled blending is treated as ONE, ZERO, which replaces the destination.
        uint32_t src = enable ? rs_[GFX_RS_SRCBLEND] : GFX_BLEND_ONE;
        uint32_t dst = enable ? rs_[GFX_RS_DESTBLEND] : GFX_BLEND_ZERO;
        // The key combines the source factor times 256, the destination factor, and 65536 in
        // capture mode. The variant is not part of the key and is worked out before the cache
        // lookup, so a cache hit still reports it.
        uint64_t key = (uint64_t(src) << 8) | dst | (capture ? 1u << 16 : 0u);
        if (!capture && enable && rs_[GFX_RS_ALPHATESTENABLE] && src == GFX_BLEND_ZERO)
        {
            if (dst == GFX_BLEND_SRCCOLOR) *variant = 0;
            if (dst == GFX_BLEND_INVSRCCOLOR) *variant = 1;
        }
        auto it = blendCache_.find(key);
        if (it != blendCache_.end()) return it->second;
        SDL_BlendMode mode;
        if (capture)
        {
            // Colour factors ZERO and ONE keep the destination colour unchanged; only the alpha
            // follows the re-read factors.
            mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDOPERATION_ADD, ToCaptureFactor(src),
                                              ToCaptureFactor(dst), SDL_BLENDOPERATION_ADD);
        }
        else
        {
            // The destination alpha gathers coverage: a source weighted by its
            // alpha adds that alpha once, not squared, so what is drawn over a
            // transparent area leaves the alpha it was drawn with (the colour
            // then holds colour x alpha), and an opaque area stays opaque.
            const uint32_t alphaSrc = src == GFX_BLEND_SRCALPHA ? uint32_t(GFX_BLEND_ONE) : src;
            // With SRCALPHA, INVSRCALPHA and source alpha a over destination alpha d, the alpha
            // becomes a + d(1-a). Over transparent (d 0) that leaves a; over opaque (d 1) it stays
            // 1. The colour's factor would have given a x a.
            mode = SDL_ComposeCustomBlendMode(ToSdlFactor(src), ToSdlFactor(dst),
                                              SDL_BLENDOPERATION_ADD, ToSdlFactor(alphaSrc),
                                              ToSdlFactor(dst), SDL_BLENDOPERATION_ADD);
        }
        blendCache_[key] = mode;
        return mode;
    }

    GfxResult Draw(GfxPrimitive type, uint32_t fvf, const void* vertices, int count,
                   const uint16_t* indices, int indexCount)
    {
        if (!renderer_ || !back_) return GFX_E_POINTER;
        if (lost_) return GFX_E_SURFACELOST;
        if (!vertices || count < 0 || indexCount < 0) return GFX_E_INVALIDARG;
        // Line lists carry the vector drawer's spans, one pixel row a pair.
        if (type == GFX_PT_LINELIST && fvf == GFX_FVF_TLVERTEX)
        {
            // The quads come back as a non-indexed triangle list in lineQuads_ and are drawn
            // through this same method.
            GfxLineListToQuads(static_cast<const GfxVertex*>(vertices), count, indices, indexCount,
                               lineQuads_);
            const int n = int(lineQuads_.size());
            return Draw(GFX_PT_TRIANGLELIST, fvf, lineQuads_.data(), n, nullptr, n);
        }
        // Lit vertices need lighting; points and strips have no use here.
        if (fvf == GFX_FVF_VERTEX || type < GFX_PT_TRIANGLELIST || type > GFX_PT_TRIANGLEFAN)
            return GFX_OK;
        // Only the pre-lit (LVERTEX) and pre-transformed (TLVERTEX) formats remain drawable.
        if (fvf != GFX_FVF_LVERTEX && fvf != GFX_FVF_TLVERTEX) return GFX_E_INVALIDARG;
        // Fewer than three indices, or vertices when unindexed, make no triangle; an empty
        // viewport shows nothing. Both count as success.
        if (indexCount < 3 || viewport_.width <= 0 || viewport_.height <= 0) return GFX_OK;

        const auto* src = static_cast<const GfxVertex*>(vertices);
        // Run before any conversion, so a fully dropped draw costs no work.
        if (AlphaTestDropsAll(src, count)) return GFX_OK;
        // Captured into alpha is the shader's texel alpha times vertex alpha.
        // A set-up that selects one argument alone must not be scaled by the
        // other: the texel's alone (vertex alpha made 1), the vertex's alone (no
        // texel), or the white factor (neither).
        uint32_t alphaOr = 0;
        bool untextured = false;
        if (tss_[GFX_TSS_COLOROP] == GFX_TOP_SELECTARG1 && CaptureMode())
        {
            const uint32_t arg = tss_[GFX_TSS_COLORARG1] & 0xF;
            // A texel or factor argument alone forces the vertex alpha to 0xFF, so the captured
            // product is the texel alpha, or 1 for the factor. The factor and diffuse cases also
            // draw without a texture, so no texel alpha scales them.
            if (arg == GFX_TA_TEXTURE || arg == GFX_TA_TFACTOR) alphaOr = 0xFF000000u;
            untextured = arg == GFX_TA_TFACTOR || arg == GFX_TA_DIFFUSE;
        }
        // verts_ is reused across draws to avoid allocating each time.
        verts_.resize(size_t(count));
        // Pixel centres lie on integers in our vertex space and on halves in SDL's.
        if (fvf == GFX_FVF_TLVERTEX)
        {
            // For example, with the viewport at x 100, a vertex at x 100 becomes 0.5: the centre
            // of the viewport's first pixel column.
            const float ox = 0.5f - float(viewport_.x), oy = 0.5f - float(viewport_.y);
            for (int i = 0; i < count; ++i)
            {
                const GfxVertex& v = src[i];
                verts_[i] =
                    SDL_Vertex{{v.x + ox, v.y + oy}, ToSdlColor(v.diffuse | alphaOr), {v.u, v.v}};
            }
        }
        else
        {
            // The product is rebuilt only after SetTransform, giving vertex times world times view
            // times projection.
            if (combinedDirty_)
            {
                combined_ = Multiply(
                    Multiply(transforms_[GFX_TRANSFORM_WORLD], transforms_[GFX_TRANSFORM_VIEW]),
                    transforms_[GFX_TRANSFORM_PROJECTION]);
                combinedDirty_ = false;
            }
            const auto& m = combined_.m;
            const float hw = viewport_.width * 0.5f, hh = viewport_.height * 0.5f;
            for (int i = 0; i < count; ++i)
            {
                const GfxVertex& v = src[i];
                float cx = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
                float cy = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
                float cw = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
                // A zero w would divide by zero; the tiny value sends the vertex far off-screen
                // instead.
                if (cw == 0.0f) cw = 1e-6f;
                // Normalised x -1 maps to 0.5 and +1 to width + 0.5, so with width 640, x 0 lands
                // on 320.5. Y is flipped, so +1 is the top row. The result stays viewport-relative
                // like the TL path, and z is unused because there is no depth test.
                const float px = (cx / cw + 1.0f) * hw + 0.5f;
                const float py = (1.0f - cy / cw) * hh + 0.5f;
                verts_[i] = SDL_Vertex{{px, py}, ToSdlColor(v.diffuse | alphaOr), {v.u, v.v}};
            }
        }

        // SDL draws triangle lists only.
        const int n = indices ? indexCount : count;
        // A list uses n/3 triangles, dropping leftovers; a strip or fan uses n-2. For example, a
        // five-vertex fan gives (0,1,2), (0,2,3), (0,3,4).
        const int tris = type == GFX_PT_TRIANGLELIST ? n / 3 : std::max(0, n - 2);
        idx_.resize(size_t(tris) * 3);
        int* out = idx_.data();
        for (int t = 0; t < tris; ++t, out += 3)
        {
            if (type == GFX_PT_TRIANGLELIST)
            {
                out[0] = 3 * t;
                out[1] = 3 * t + 1;
                out[2] = 3 * t + 2;
            }
            else
            {
                out[0] = type == GFX_PT_TRIANGLEFAN ? 0 : t;
                out[1] = t + 1;
                out[2] = t + 2;
            }
        }
        // Without indices every entry is in range by construction.
        if (indices)
        {
            for (int& k : idx_)
            {
                // Each entry so far is a position in the index list; it is replaced by the vertex
                // number found there. A number at or beyond count fails the draw before anything
                // is sent.
                k = indices[k];
                if (k >= count) return GFX_E_INVALIDARG;
            }
        }

        if (blendDirty_)
        {
            // Recomputed only after a render or stage state change.
            cachedBlend_ = CurrentBlend(&cachedVariant_);
            blendDirty_ = false;
        }
        const int variant = cachedVariant_;
        const SDL_BlendMode blend = cachedBlend_;
        SDL_Texture* tex = nullptr;
        if (texture_ && !untextured)
        {
            // In the multiply cases with alpha test on, a neutral variant replaces the texture so
            // alpha-0 texels leave the destination alone.
            tex = variant >= 0 ? UploadVariant(texture_, variant) : Upload(texture_);
            if (!tex) return GFX_E_OUTOFVIDEOMEMORY;
            const SDL_ScaleMode scale = tss_[GFX_TSS_MAGFILTER] == GFX_TFILTER_POINT
                                            ? SDL_ScaleModeNearest
                                            : SDL_ScaleModeLinear;
            // modesFor names the SDL texture the modes were last sent to: the main handle and a
            // variant are separate SDL textures and each needs its own.
            if (texture_->modesFor != tex || texture_->lastBlend != blend)
                SDL_SetTextureBlendMode(tex, blend);
            if (texture_->modesFor != tex || texture_->lastScale != scale)
                SDL_SetTextureScaleMode(tex, scale);
            texture_->modesFor = tex;
            texture_->lastBlend = blend;
            texture_->lastScale = scale;
        }
        else
        {
            // Untextured geometry takes SDL's draw blend mode instead of a texture's.
            SDL_SetRenderDrawBlendMode(renderer_, blend);
        }
        if (InsideViewport())
        {
            // Geometry fully inside the viewport is shifted into back-buffer coordinates and drawn
            // with the full viewport. Anything else is left viewport-relative and clipped by SDL
            // to the game's viewport.
            const float dx = float(viewport_.x), dy = float(viewport_.y);
            for (SDL_Vertex& v : verts_)
            {
                v.position.x += dx;
                v.position.y += dy;
            }
            UseBackUnclipped();
        }
        else
        {
            UseBackViewport();
        }
        // All converted vertices are passed; the triangle indices decide which are used.
        if (SDL_RenderGeometry(renderer_, tex, verts_.data(), count, idx_.data(),
                               int(idx_.size())) != 0)
            return GFX_E_FAIL;
        return GFX_OK;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* back_ = nullptr;
    int backW_ = 0, backH_ = 0;
    bool fullScreen_ = false;
    bool vsync_ = false;
    bool lost_ = false;
    bool deviceReset_ = false;
    bool inScene_ = false;
    // Starts at 1, so a texture's initial generation of 0 never matches.
    unsigned generation_ = 1;
    // Indexed by GfxRenderState; tss_ holds stage 0 only.
    uint32_t rs_[GFX_RS_COUNT];
    uint32_t tss_[GFX_TSS_COUNT];
    GfxMatrix transforms_[3];
    GfxMatrix combined_{};
    bool combinedDirty_ = true;
    GfxViewport viewport_{0, 0, 0, 0, 0.0f, 1.0f};
    bool viewportDirty_ = true;
    // Together with viewportDirty_ this lets UseBackUnclipped and UseBackViewport skip viewport
    // calls SDL already has.
    bool appliedFull_ = false;  // SDL's viewport is known to be the whole back buffer
    SdlTexture* texture_ = nullptr;
    std::vector<SdlTexture*> textures_;
    GfxTextureMemory textureMemory_;
    std::vector<SDL_Vertex> verts_;
    std::vector<GfxVertex> lineQuads_;
    std::vector<int> idx_;
    // Blend modes by the key built in CurrentBlend; cleared on each CreateDisplay.
    std::map<uint64_t, SDL_BlendMode> blendCache_;
    bool blendDirty_ = true;
    SDL_BlendMode cachedBlend_ = SDL_BLENDMODE_NONE;
    int cachedVariant_ = -1;
    // Kept outside textures_; Upload still applies the generation check to it.
    SdlTexture pointer_;
    int pointerX_ = 0, pointerY_ = 0;
    GfxRect pointerClip_{0, 0, 0, 0};
    bool pointerVisible_ = false;
    SDL_Cursor* cursor_ = nullptr;
    bool capture_ = false;
    std::vector<uint32_t> captured_;
    int capturedW_ = 0, capturedH_ = 0;
};

}  // namespace

std::unique_ptr<IGfxDevice> GfxCreateSdlDevice()
{
    // The device has no display until CreateDisplay is given a window.
    return std::make_unique<SdlDevice>();
}

void* GfxCreateHiddenWindow(int width, int height)
{
    // Video is started on demand. Null is returned if it cannot start or SDL cannot make the
    // window.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // The OpenGL flag lets an OpenGL renderer use the window as it is. The window starts hidden
    // until ShowWindow.
    return SDL_CreateWindow("gfx", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
}

void GfxDestroyWindow(void* window)
{
    // A null window is ignored.
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void GfxQuitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL_Quit runs even when video was never started, shutting down every SDL subsystem still
    // running.
    SDL_Quit();
}
