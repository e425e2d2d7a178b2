// Texture data over the graphics device: the image loader with its options,
// fall-backs and masks; surface creation, upload, lock, copies and restore.
#include "graphics/TextureData.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "core/FileNames.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/DXError.h"
#include "graphics/DisplayHandler.h"
#include "graphics/ImageDecoder.h"
#include "graphics/Texture.h"

namespace
{

// The file tag passed with every error report from this file.
constexpr const char* kFile = "dxtexturedata";
// The largest surface side allowed unless the image is loaded with "slow".
constexpr int kMaxPlainSide = 1024;

// Every texture data object is in this set from its constructor to its destructor, so
// ReleaseAllSurfaces reaches all of them.
std::set<TDxTextureData*>& LiveData()
{
    static std::set<TDxTextureData*> live;
    return live;
}

// A substring test anywhere in the text, used as the extension check.
bool Contains(const TString& text, const char* needle)
{
    return text.Find(needle) >= 0;
}

// The device when a display exists to make surfaces on, else null.
IGfxDevice* DisplayDevice()
{
    TDisplayHandler* h = GetDisplayHandler();
    if (!h || !h->GetDevice() || !h->GetPlatformData()->hasDisplay || !h->GetDevice()->HasDisplay())
        return nullptr;
    return h->GetDevice();
}

bool SquareTexturesOnly()
{
    TDisplayHandler* h = GetDisplayHandler();
    return h && h->GetPlatformData()->squareTexturesOnly;
}

void SetBrokenThrottled()
{
    if (TDisplayHandler* h = GetDisplayHandler()) h->SetBrokenThrottled();
}

// The name without a "?" suffix exists as given or with an image extension.
bool ImageFileExists(const TString& name)
{
    TString bare = name;
    const int q = bare.FindChar('?');
    if (q >= 0) bare = bare.Substring(0, q);
    return FileExists(bare) || FileExists(bare + ".jp2") || FileExists(bare + ".png") ||
           FileExists(bare + ".jpg");
}

// A side x side copy of a block of across x down pixels; right of and below
// it each row repeats its last pixel and the last row repeats (repeatEdges),
// or all is 0. Null when memory runs out.
uint8_t* SquareImageBlock(const uint8_t* block, int across, int down, int side, bool repeatEdges)
{
    // The size is worked out in size_t: side × side × 4 bytes.
    uint8_t* squared = AllocateImageBlock(size_t(side) * size_t(side) * 4u);
    if (!squared) return nullptr;
    const size_t from = size_t(across) * 4u, to = size_t(side) * 4u;
    for (int y = 0; y < side; ++y)
    {
        uint8_t* row = squared + size_t(y) * to;
        // With across 2, down 1 and side 4, row 0 becomes p0 p1 p1 p1 and rows 1 to 3 copy it, or
        // with no edge repeat they are zero.
        if (y >= down)
        {
            if (repeatEdges)
                std::memcpy(row, squared + size_t(down - 1) * to, to);
            else
                std::memset(row, 0, to);
            continue;
        }
        std::memcpy(row, block + size_t(y) * from, from);
        for (int x = across; x < side; ++x)
        {
            if (repeatEdges)
                std::memcpy(row + size_t(x) * 4u, row + size_t(across - 1) * 4u, 4u);
            else
                std::memset(row + size_t(x) * 4u, 0, 4u);
        }
    }
    return squared;
}

}  // namespace

int TexturePowerOfTwo(int value, int minimum)
{
    // Never below minimum, so a texture side of 1 becomes 2 when minimum is 2.
    return std::max(ImageBlockSide(value), minimum);
}

TDxTextureData::TDxTextureData()
{
    LiveData().insert(this);
}

TDxTextureData::~TDxTextureData()
{
    // The surface is released before the object leaves the set.
    ReleaseSurface();
    LiveData().erase(this);
}

void TDxTextureData::ReleaseAllSurfaces()
{
    // Frees device surfaces but keeps names and sizes, so Restore can make them again.
    for (TDxTextureData* d : LiveData()) d->ReleaseSurface();
}

// ---------------------------------------------------------------------------
// Loader

bool TDxTextureData::Load(const TString& nameArg, const TString& maskArg)
{
    // Names written for another file system may use '\'; asset names use '/'.
    TString full = nameArg;
    full.Replace("\\", "/", kReplaceAll);
    TString mask = maskArg;
    mask.Replace("\\", "/", kReplaceAll);
    bool hasMask = !mask.IsEmpty();

    TString options;
    // Options start at the last '?' and are taken off the file name. Flags are added to the ones
    // already set and never cleared.
    if (const char* q = std::strrchr(full.CStr(), '?'))
    {
        const int at = int(q - full.CStr());
        options = full.Substring(at);
        full = full.Substring(0, at);
        // "slow" also implies "simple".
        if (Contains(options, "slow")) flags |= kSlow | kSimple;
        if (Contains(options, "simple")) flags |= kSimple;
        // "alpha" forces alpha and stops it from being taken from the file.
        if (Contains(options, "alpha")) flags = uint8_t((flags & ~kAlphaFromFile) | kAlpha);
        if (Contains(options, "mipmap")) flags |= kMipmap;
    }

    if (!FileExists(full))
    {
        // Extensions are tried in this order: png, jpg, jp2, each with the options added again.
        if (!Contains(full, ".png") && !Contains(full, ".jpg") && !Contains(full, ".jp2"))
            return Load(full + ".png" + options, maskArg) ||
                   Load(full + ".jpg" + options, maskArg) || Load(full + ".jp2" + options, maskArg);
        // A name that has an extension but no file fails.
        return false;
    }
    if (hasMask && !FileExists(mask))
    {
        if (!Contains(mask, ".png") && !Contains(mask, ".jpg"))
            return Load(full, mask + ".jpg") || Load(full, mask + ".png");
        return false;
    }

    uint8_t* pixels = nullptr;
    int w = 0, h = 0, side = 0;
    bool edgesRepeat = false;  // the decoder pads by repeating the picture's edges
    if (Contains(full, ".png"))
    {
        uint32_t key = 0;
        int alpha = 0;
        if (!LoadPngImage(this, 0, full, &pixels, &w, &h, &side, &key, &alpha)) return false;
        // When alpha comes from the file, the PNG decoder's report decides it.
        if (HasFlag(kAlphaFromFile)) SetFlag(kAlpha, alpha != 0);
    }
    else if (Contains(full, ".jpg"))
    {
        const TString base = full.Substring(0, full.Find(".jpg"));
        // A file foo.jpg with foo.mask.png beside it uses that mask and forces alpha, replacing
        // any mask passed in.
        if (GetSettingBool(kSettingAutoMergeMask) && FileExists(base + ".mask.png"))
        {
            flags = uint8_t((flags & ~kAlphaFromFile) | kAlpha);
            mask = base + ".mask.png";
            hasMask = true;
        }
        if (!LoadJpegImage(full, &pixels, &w, &h, &side)) return false;
    }
    else if (Contains(full, ".jp2"))
    {
        int alpha = 0;
        if (!LoadJp2Image(full, &pixels, &w, &h, &side, &alpha)) return false;
        edgesRepeat = true;
        if (HasFlag(kAlphaFromFile)) SetFlag(kAlpha, alpha != 0);
    }
    else
    {
        return false;
    }

    int blockAcross = ImageBlockSide(w), blockDown = ImageBlockSide(h);
    // The decoders' block is already a surface of the picture's powers of two.
    int sw = blockAcross, sh = blockDown;
    // A square surface is needed only on square-only platforms for textures that are not simple.
    const bool square = !HasFlag(kSimple) && SquareTexturesOnly();
    if (square) sw = sh = side;
    // A surface side over 1024 without "slow" fails, and the pixels are freed first.
    if ((sw > kMaxPlainSide || sh > kMaxPlainSide) && !HasFlag(kSlow))
    {
        ReleaseImageBlock(pixels);
        return false;
    }
    if (square && (blockAcross != side || blockDown != side))
    {
        // Only square surfaces need the square block (at most the plain limit,
        // as a slow texture is never square). Its padding continues the
        // block's: repeated edges for JPEG-2000, zeros for the others.
        uint8_t* squared = SquareImageBlock(pixels, blockAcross, blockDown, side, edgesRepeat);
        ReleaseImageBlock(pixels);
        if (!squared) return false;
        pixels = squared;
        blockAcross = blockDown = side;
    }

    if (hasMask)
    {
        uint8_t* maskPixels = nullptr;
        int mw = 0, mh = 0, mside = 0;
        bool decoded = true;
        if (Contains(mask, ".png"))
        {
            uint32_t key = 0;
            int alpha = 0;
            decoded = LoadPngImage(this, 0, mask, &maskPixels, &mw, &mh, &mside, &key, &alpha);
        }
        else if (Contains(mask, ".jpg"))
        {
            decoded = LoadJpegImage(mask, &maskPixels, &mw, &mh, &mside);
        }
        if (!decoded)
        {
            ReleaseImageBlock(pixels);
            return false;
        }
        // The mask is used only when its square side matches the image's; otherwise it is freed
        // and ignored. Byte 2 of each mask pixel becomes byte 3 of the image pixel.
        if (maskPixels && mside == side)
        {
            // Both blocks stand for the same S x S square: what lies outside
            // the mask's block is the mask's zero padding.
            const int maskAcross = ImageBlockSide(mw), maskDown = ImageBlockSide(mh);
            for (int y = 0; y < blockDown; ++y)
                for (int x = 0; x < blockAcross; ++x)
                    pixels[(size_t(y) * size_t(blockAcross) + size_t(x)) * 4u + 3u] =
                        x < maskAcross && y < maskDown
                            ? maskPixels[(size_t(y) * size_t(maskAcross) + size_t(x)) * 4u + 2u]
                            : 0;
        }
        ReleaseImageBlock(maskPixels);
    }

    // The name is kept as given, options included, so Restore reloads with the same options.
    name = nameArg;
    maskName = mask;
    // Without a display, creation fails but Load still returns true with the sizes kept; nothing
    // is uploaded until Restore.
    const bool created = CreateSurface(sw, sh, false);
    // The picture is centred in the surface: a width of 300 in a surface of 512 gives a border of
    // 106.
    borderX = (sw - w) / 2;
    borderY = (sh - h) / 2;
    width = w;
    height = h;
    if (created && surface_) Upload(sw, sh, reinterpret_cast<const uint32_t*>(pixels));
    ReleaseImageBlock(pixels);
    return true;
}

// ---------------------------------------------------------------------------
// Surface

bool TDxTextureData::CreateSurface(int w, int h, bool clear)
{
    // The image keeps the size asked for; a square surface only adds borders.
    const int requestedW = w, requestedH = h;
    borderX = borderY = 0;
    // On a square-only platform, 100 × 40 becomes a 128 square with borders of 14 and 44.
    if (!HasFlag(kSimple) && SquareTexturesOnly() && w != h)
    {
        const int side = std::max(TexturePowerOfTwo(w, 2), TexturePowerOfTwo(h, 2));
        borderX = (side - w) >> 1;
        borderY = (side - h) >> 1;
        w = h = side;
    }
    IGfxDevice* device = DisplayDevice();
    // Without a device, the sizes round up to powers of two. This succeeds only for textures with
    // no file.
    if (!device)
    {
        width = TexturePowerOfTwo(w, 2);
        height = TexturePowerOfTwo(h, 2);
        return HasFlag(kNoFile);
    }
    ReleaseSurface();
    // Textures with no file that are not simple are made as render targets; all others are static.
    const GfxTextureUsage usage =
        HasFlag(kNoFile) && !HasFlag(kSimple) ? GFX_TEXTURE_TARGET : GFX_TEXTURE_STATIC;
    surface_ = device->CreateTexture(w, h, usage);
    // The serial increases on every attempt, including failed ones.
    static uint32_t serials = 0;
    surfaceSerial_ = ++serials;
    width = requestedW;
    height = requestedH;
    if (!surface_)
    {
        // The device refused the size or ran out of memory; the loader keeps the
        // image data's sizes, and Restore tries again.
        ReportDXError(GFX_E_INVALIDARG, kFile, 560);
        return false;
    }
    device_ = device;
    int sw = w, sh = h;
    // The device may give another size. The sizes it gives are the ones used as row pitch.
    device->GetTextureSize(surface_, &sw, &sh);
    surfaceWidth = sw;
    surfaceHeight = sh;
    // -1 asks for mipmaps; 0 asks for none.
    mipRequest_ = HasFlag(kMipmap) ? -1 : 0;
    if (clear) CheckLost();
    return true;
}

void TDxTextureData::ReleaseSurface()
{
    if (!surface_) return;
    // A device that has gone away has taken its textures with it.
    TDisplayHandler* h = GetDisplayHandler();
    // The texture is destroyed only when the handler's current device is the one that made it.
    if (h && h->GetDevice() == device_ && device_) device_->DestroyTexture(surface_);
    surface_ = nullptr;
    device_ = nullptr;
}

bool TDxTextureData::Upload(int rowLength, int rows, const uint32_t* pixels)
{
    if (!surface_ || !pixels || rowLength <= 0 || rows <= 0) return false;
    uint32_t* dst = device_->LockTexture(surface_);
    if (!dst)
    {
        ReportDXError(GFX_E_FAIL, kFile, 700);
        return false;
    }
    // Source rows are rowLength pixels apart and surface rows surfaceWidth apart. The copy is
    // clipped to the surface.
    const int cols = std::min(rowLength, surfaceWidth), lines = std::min(rows, surfaceHeight);
    // Without alpha, each pixel's top byte is set to make it opaque. With alpha, whole rows are
    // copied.
    const uint32_t fill = HasFlag(kAlpha) ? 0u : 0xFF000000u;
    for (int y = 0; y < lines; ++y)
    {
        const uint32_t* s = pixels + size_t(y) * size_t(rowLength);
        uint32_t* d = dst + size_t(y) * size_t(surfaceWidth);
        if (fill == 0)
            std::memcpy(d, s, size_t(cols) * 4u);
        else
            for (int x = 0; x < cols; ++x) d[x] = s[x] | fill;
    }
    device_->UnlockTexture(surface_);
    return true;
}

bool TDxTextureData::Lock(uint32_t** pixels, int* pitch)
{
    if (!surface_) return false;
    uint32_t* p = device_->LockTexture(surface_);
    if (!p)
    {
        ReportDXError(GFX_E_FAIL, kFile, 820);
        return false;
    }
    if (pixels) *pixels = p;
    // The pitch is in pixels, not bytes. Each successful Lock needs an Unlock.
    if (pitch) *pitch = surfaceWidth;
    return true;
}

void TDxTextureData::Unlock()
{
    if (surface_) device_->UnlockTexture(surface_);
}

void TDxTextureData::CheckLost()
{
    if (!surface_) return;
    const GfxRect all{0, 0, surfaceWidth, surfaceHeight};
    GfxResult r = device_->ColorFill(surface_, all, 0u);
    // A lost surface makes the device restore its surfaces, and the fill is tried once more.
    if (r == GFX_E_SURFACELOST)
    {
        CheckDX(device_->RestoreSurfaces(), kFile, 905);
        r = device_->ColorFill(surface_, all, 0u);
    }
    CheckDX(r, kFile, 910);
}

void TDxTextureData::Blit(int x, int y, const TRect* rect, const TTextureRef& dest)
{
    if (!surface_) return;
    // With no rectangle, the copy covers the image's size, which is then clipped to the surface.
    TRect src = rect ? *rect : TRect(0, 0, width, height);
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    src.right = std::min(src.right, surfaceWidth);
    src.bottom = std::min(src.bottom, surfaceHeight);
    const int w = src.right - src.left, h = src.bottom - src.top;
    if (w <= 0 || h <= 0) return;
    // Shared by every texture: only the first error that is not a lost surface is reported. A lost
    // surface marks the display as broken instead.
    static bool errorLogged = false;
    auto fail = [&](GfxResult r, int line)
    {
        if (r == GFX_E_SURFACELOST)
        {
            SetBrokenThrottled();
        }
        else if (!errorLogged)
        {
            errorLogged = true;
            ReportDXError(r, kFile, line);
        }
    };

    if (dest)
    {
        auto* target = dynamic_cast<TDxTextureData*>(dest->GetData());
        if (!target || !target->surface_) return;
        uint32_t* from = device_->LockTexture(surface_);
        if (!from) return fail(GFX_E_FAIL, 1010);
        // The same surface as source and target copies through a scratch row set.
        std::vector<uint32_t> copy;
        // When source and target are the same surface, it is copied to memory and unlocked, so
        // only one lock is held and overlapping copies read the original pixels.
        if (target->surface_ == surface_)
        {
            copy.assign(from, from + size_t(surfaceWidth) * size_t(surfaceHeight));
            device_->UnlockTexture(surface_);
            from = copy.data();
        }
        uint32_t* to = target->device_->LockTexture(target->surface_);
        if (!to)
        {
            // The source is unlocked only when it is still locked.
            if (copy.empty()) device_->UnlockTexture(surface_);
            return fail(GFX_E_FAIL, 1020);
        }
        // Each pixel is clipped to the target on its own.
        for (int row = 0; row < h; ++row)
        {
            const int ty = y + row;
            if (ty < 0 || ty >= target->surfaceHeight) continue;
            for (int col = 0; col < w; ++col)
            {
                const int tx = x + col;
                if (tx < 0 || tx >= target->surfaceWidth) continue;
                to[size_t(ty) * size_t(target->surfaceWidth) + size_t(tx)] =
                    from[size_t(src.top + row) * size_t(surfaceWidth) + size_t(src.left + col)];
            }
        }
        target->device_->UnlockTexture(target->surface_);
        if (copy.empty()) device_->UnlockTexture(surface_);
        return;
    }

    // To the back buffer: the device copies area-to-same-area, so a copy that
    // moves the rectangle goes through a scratch texture laid out like the
    // back buffer.
    IGfxDevice* device = DisplayDevice();
    // Only the device of the current display can copy to the back buffer.
    if (!device || device != device_) return;
    if (x == src.left && y == src.top)
    {
        const GfxResult r =
            device->CopyTextureToBack(surface_, {src.left, src.top, src.right, src.bottom});
        if (GfxFailed(r)) fail(r, 1060);
        return;
    }
    int bw = 0, bh = 0;
    if (!device->GetBackBufferSize(&bw, &bh)) return;
    // The destination is clipped to the back buffer. The scratch covers from (0,0) to the clipped
    // corner, so its rows are right pixels apart.
    const int right = std::min(x + w, bw), bottom = std::min(y + h, bh);
    const int left = std::max(x, 0), top = std::max(y, 0);
    if (right <= left || bottom <= top) return;
    GfxTexture* scratch = device->CreateTexture(right, bottom, GFX_TEXTURE_STATIC);
    if (!scratch) return fail(GFX_E_FAIL, 1070);
    uint32_t* to = device->LockTexture(scratch);
    // The source is locked only after the scratch has been locked.
    uint32_t* from = to ? device->LockTexture(surface_) : nullptr;
    if (to && from)
    {
        for (int ty = top; ty < bottom; ++ty)
            for (int tx = left; tx < right; ++tx)
                to[size_t(ty) * size_t(right) + size_t(tx)] =
                    from[size_t(src.top + ty - y) * size_t(surfaceWidth) +
                         size_t(src.left + tx - x)];
    }
    if (from) device->UnlockTexture(surface_);
    if (to) device->UnlockTexture(scratch);
    if (to && from)
    {
        const GfxResult r = device->CopyTextureToBack(scratch, {left, top, right, bottom});
        if (GfxFailed(r)) fail(r, 1080);
    }
    // A new scratch texture is made for every moved copy.
    device->DestroyTexture(scratch);
}

// ---------------------------------------------------------------------------
// Restore

bool TDxTextureData::Restore()
{
    if (!name.IsEmpty() && !maskName.IsEmpty())
    {
        const TString n = name, m = maskName;
        if (Load(n, m)) return true;
        LogPrintf("TDxTextureData::Restore: Failed to restore from file %s and %s.", n.CStr(),
                  m.CStr());
        // When neither file exists, Restore gives up without marking the display broken. Files
        // that exist but fail to load fall through and mark it broken.
        if (!ImageFileExists(n) && !ImageFileExists(m)) return false;
    }
    else if (!name.IsEmpty())
    {
        const TString n = name;
        if (Load(n, TString())) return true;
        LogPrintf("TDxTextureData::Restore: Failed to restore from file %s.", n.CStr());
        if (!ImageFileExists(n)) return false;
    }
    else
    {
        // A texture with no file gets a new cleared surface of its size. Its earlier pixels are
        // gone.
        if (CreateSurface(width, height, true)) return true;
        LogPrintf("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", width, height,
                  surfaceWidth, surfaceHeight);
    }
    SetBrokenThrottled();
    return false;
}
