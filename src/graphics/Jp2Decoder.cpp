// JPEG-2000 loader: OpenJPEG fed from a framework file handle, grey and
// colour images (with an optional opacity component) turned into the
// blue-green-red-alpha block with edge-repeating padding.
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/FileHandle.h"
#include "core/FileNames.h"
#include "core/Log.h"
#include "graphics/ImageDecoder.h"

namespace
{

constexpr OPJ_SIZE_T kStreamBuffer = 1u << 16;

// Every function the decoder library calls back is noexcept: an exception
// thrown through the library's frames ends the process. What cannot be done
// (a log line when memory has run out) is noted and the load fails.
struct DecoderNotes
{
    bool failed = false;  // the library reported an error
    bool lost = false;    // a callback could not finish its work
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) noexcept
{
    auto* file = static_cast<TFileHandle*>(user);
    const int want = count > 0x40000000u ? 0x40000000 : int(count);
    int got = -1;
    try
    {
        got = ReadFileHandle(file, buffer, want);
    }
    catch (...)
    {
    }
    return got > 0 ? OPJ_SIZE_T(got) : OPJ_SIZE_T(-1);
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) noexcept
{
    auto* file = static_cast<TFileHandle*>(user);
    try
    {
        const int here = file->Tell(), length = file->GetLength();
        if (here < 0) return -1;
        // Skips are clamped to the file; the library treats a short skip as the end.
        const OPJ_OFF_T target =
            std::clamp<OPJ_OFF_T>(OPJ_OFF_T(here) + count, 0, OPJ_OFF_T(length));
        file->Seek(int(target), 1);
        return target - here;
    }
    catch (...)
    {
        return -1;
    }
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) noexcept
{
    auto* file = static_cast<TFileHandle*>(user);
    try
    {
        if (offset < 0 || offset > OPJ_OFF_T(file->GetLength())) return OPJ_FALSE;
        file->Seek(int(offset), 1);
        return OPJ_TRUE;
    }
    catch (...)
    {
        return OPJ_FALSE;
    }
}

void StreamClose(void* user) noexcept
{
    try
    {
        CloseFileHandle(static_cast<TFileHandle*>(user));
    }
    catch (...)
    {
    }
}

void LogError(const char* message, void* user) noexcept
{
    auto* notes = static_cast<DecoderNotes*>(user);
    notes->failed = true;
    try
    {
        LogPrintf("JPEG-2000: %s", message ? message : "");
    }
    catch (...)
    {
        notes->lost = true;
    }
}
void Quiet(const char*, void*) noexcept {}

// Sample of component c at image pixel (x, y) scaled to 8 bits. Subsampled
// components are read at the covering sample (nearest upsampling).
struct Channel
{
    const opj_image_comp_t* comp = nullptr;
    int shiftLeft = 0, shiftRight = 0;
    // 64-bit: a signed 31-bit sample plus its offset does not fit an int.
    int64_t offset = 0, maxValue = 255;

    explicit Channel(const opj_image_comp_t* c) : comp(c)
    {
        if (!c) return;
        const int prec = int(std::clamp<OPJ_UINT32>(c->prec, 1, 31));
        if (prec <= 8)
            shiftLeft = 8 - prec;
        else
            shiftRight = prec - 8;
        offset = c->sgnd ? (int64_t(1) << (prec - 1)) : 0;
        maxValue = (int64_t(1) << prec) - 1;
    }

    uint8_t At(int x, int y) const
    {
        const int cx =
            std::min(int(OPJ_UINT32(x) / std::max<OPJ_UINT32>(comp->dx, 1)), int(comp->w) - 1);
        const int cy =
            std::min(int(OPJ_UINT32(y) / std::max<OPJ_UINT32>(comp->dy, 1)), int(comp->h) - 1);
        const int64_t v = std::clamp<int64_t>(
            int64_t(comp->data[size_t(cy) * comp->w + size_t(cx)]) + offset, 0, maxValue);
        return uint8_t(((v << shiftLeft) >> shiftRight) & 0xFF);
    }
};

bool Usable(const opj_image_comp_t* c)
{
    return c && c->data && c->w > 0 && c->h > 0;
}

// The block of a width x height picture: its sides and row stride.
struct BlockShape
{
    int width, height;       // the picture's
    int across, down;        // the block's
    size_t stride;
    BlockShape(int w, int h)
        : width(w), height(h), across(ImageBlockSide(w)), down(ImageBlockSide(h)),
          stride(size_t(ImageBlockSide(w)) * 4u)
    {
    }
};

// Fills byte position pos (0 blue .. 3 alpha) of every image pixel.
void FillByte(uint8_t* block, const BlockShape& b, int pos, const Channel& ch)
{
    for (int y = 0; y < b.height; ++y)
    {
        uint8_t* row = block + size_t(y) * b.stride + size_t(pos);
        for (int x = 0; x < b.width; ++x) row[size_t(x) * 4u] = ch.At(x, y);
    }
}

void FillConstant(uint8_t* block, const BlockShape& b, int pos, uint8_t value)
{
    for (size_t i = 0, n = size_t(b.across) * size_t(b.down); i < n; ++i)
        block[i * 4u + size_t(pos)] = value;
}

// Right of the image each row repeats its last pixel; below it every row
// repeats the last image row.
void PadByte(uint8_t* block, const BlockShape& b, int pos)
{
    for (int y = 0; y < b.height; ++y)
    {
        uint8_t* row = block + size_t(y) * b.stride + size_t(pos);
        const uint8_t last = row[size_t(b.width - 1) * 4u];
        for (int x = b.width; x < b.across; ++x) row[size_t(x) * 4u] = last;
    }
    const uint8_t* lastRow = block + size_t(b.height - 1) * b.stride + size_t(pos);
    for (int y = b.height; y < b.down; ++y)
    {
        uint8_t* row = block + size_t(y) * b.stride + size_t(pos);
        for (int x = 0; x < b.across; ++x) row[size_t(x) * 4u] = lastRow[size_t(x) * 4u];
    }
}

// Brings YCbCr samples (sYCC) to RGB in place, so the channel pass below can
// treat the image as RGB.
void SyccToRgb(opj_image_t* image)
{
    opj_image_comp_t* c = image->comps;
    if (!c[0].data || !c[1].data || !c[2].data || c[0].dx != 1 || c[0].dy != 1 ||
        c[1].w != c[0].w || c[2].w != c[0].w || c[1].h != c[0].h || c[2].h != c[0].h)
        return;  // subsampled chroma: left as is and read as colour channels
    const int prec = int(std::clamp<OPJ_UINT32>(c[0].prec, 1, 31));
    const double half = double(int64_t(1) << (prec - 1)), top = double((int64_t(1) << prec) - 1);
    const size_t n = size_t(c[0].w) * c[0].h;
    for (size_t i = 0; i < n; ++i)
    {
        const double y = c[0].data[i], cb = c[1].data[i] - half, cr = c[2].data[i] - half;
        // Clamped as doubles: a damaged file's samples can reach far past int.
        c[0].data[i] = int(std::clamp(y + 1.402 * cr, 0.0, top));
        c[1].data[i] = int(std::clamp(y - 0.344136 * cb - 0.714136 * cr, 0.0, top));
        c[2].data[i] = int(std::clamp(y + 1.772 * cb, 0.0, top));
    }
    c[1].prec = c[2].prec = c[0].prec;
    c[0].sgnd = c[1].sgnd = c[2].sgnd = 0;
    image->color_space = OPJ_CLRSPC_SRGB;
}

// A decoder keeps bookkeeping for every tile, and within it for every
// component, as soon as it has read the header, whatever the tiles hold: a
// header of a few bytes that cuts a picture into tens of thousands of tiles
// costs seconds and most of a gigabyte before a pixel is decoded, and the
// picture's size is known to the caller only after that. A palette box of
// many columns makes as many full-size components out of one. So the
// header is read here first, and each of a side above the image limit, more
// components (or palette columns) than the loader takes and more tiles than
// such a picture needs is refused before the decoder sees the file. A
// picture may have up to kFreeTiles tiles, beyond that one for every
// kPixelsPerTile pixels, and never more than kMaxTiles: the largest picture
// the limit lets through by default, 8192 x 8192, cut into tiles of
// 256 x 256 (the header of that many costs the decoder about a tenth of a
// second and 14 MB).
constexpr uint64_t kFreeTiles = 64;
constexpr uint64_t kPixelsPerTile = 64 * 64;
constexpr uint64_t kMaxTiles = 1024;
constexpr uint32_t kMaxComponents = 4;

uint32_t BigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool ReadAt(TFileHandle* file, int64_t offset, unsigned char* out, int count)
{
    if (offset < 0 || offset + count > int64_t(file->GetLength())) return false;
    file->Seek(int(offset), 1);
    return ReadFileHandle(file, out, count) == count;
}

unsigned long long Ull(uint64_t v)
{
    return static_cast<unsigned long long>(v);
}

// A side of 1 to GetMaxImageSide() pixels; both within it also keep the
// pixel count within the limit's square, as for the other loaders.
bool SidesFit(uint64_t width, uint64_t height, const char* where, const TString& name)
{
    const uint64_t limit = uint64_t(GetMaxImageSide());
    if (width >= 1 && height >= 1 && width <= limit && height <= limit) return true;
    LogPrintf(
        "LoadJp2Image: %s refused: its %s claims a picture of %llux%llu (the limit is "
        "%llu on a side)",
        name.CStr(), where, Ull(width), Ull(height), Ull(limit));
    return false;
}

// One box of a JP2 file: its type and where its contents start and end.
struct Jp2Box
{
    char type[4];
    int64_t body = 0, end = 0;
};

// Reads the box header at `at` of a box that must end by `limit`. A length
// of 0 runs the box to `limit` where allowed (at the top level only). The
// end is not checked for the codestream box, whose contents the decoder
// reads on regardless of its length.
bool ReadBox(TFileHandle* file, int64_t at, int64_t limit, bool openEnded, Jp2Box* box)
{
    unsigned char head[16];
    if (!ReadAt(file, at, head, 8)) return false;
    std::memcpy(box->type, head + 4, 4);
    uint64_t length = BigEndian32(head);
    int64_t headLength = 8;
    if (length == 1)
    {
        if (!ReadAt(file, at + 8, head + 8, 8)) return false;
        length = uint64_t(BigEndian32(head + 8)) << 32 | BigEndian32(head + 12);
        headLength = 16;
    }
    else if (length == 0)
    {
        if (!openEnded) return false;
        length = uint64_t(limit - at);
    }
    box->body = at + headLength;
    if (std::memcmp(box->type, "jp2c", 4) == 0) return true;
    if (length < uint64_t(headLength) || length > uint64_t(limit - at)) return false;
    box->end = at + int64_t(length);
    return true;
}

// Checks the image header boxes (ihdr) and palette boxes (pclr) in a
// header box (jp2h).
bool ImageHeadersFit(TFileHandle* file, const Jp2Box& header, const TString& name)
{
    for (int64_t at = header.body; at < header.end;)
    {
        Jp2Box box;
        if (!ReadBox(file, at, header.end, false, &box) || std::memcmp(box.type, "jp2c", 4) == 0)
        {
            LogPrintf("LoadJp2Image: %s has a damaged header box; refused", name.CStr());
            return false;
        }
        if (std::memcmp(box.type, "ihdr", 4) == 0)
        {
            unsigned char ihdr[8];  // height, then width
            if (box.end - box.body < 8 || !ReadAt(file, box.body, ihdr, 8))
            {
                LogPrintf("LoadJp2Image: %s has a damaged image header box; refused", name.CStr());
                return false;
            }
            if (!SidesFit(BigEndian32(ihdr + 4), BigEndian32(ihdr), "image header box", name))
                return false;
        }
        else if (std::memcmp(box.type, "pclr", 4) == 0)
        {
            // The decoder turns the picture into one component for every
            // palette column, each the picture's full size.
            unsigned char pclr[3];  // entry count, column count
            if (box.end - box.body < 3 || !ReadAt(file, box.body, pclr, 3))
            {
                LogPrintf("LoadJp2Image: %s has a damaged palette box; refused", name.CStr());
                return false;
            }
            if (pclr[2] > kMaxComponents)
            {
                LogPrintf("LoadJp2Image: %s refused: a palette of %u components (at most %u)",
                          name.CStr(), unsigned(pclr[2]), kMaxComponents);
                return false;
            }
        }
        at = box.end;
    }
    return true;
}

// Offset of the codestream in a JP2 file, the contents of the first
// top-level contiguous-codestream box, as the decoder takes it; the image
// header boxes before it are checked on the way. -1 when there is none or a
// header refuses the picture (logged).
int64_t FindCodestream(TFileHandle* file, const TString& name)
{
    const int64_t length = file->GetLength();
    for (int64_t at = 0; at + 8 <= length;)
    {
        Jp2Box box;
        if (!ReadBox(file, at, length, true, &box)) break;
        if (std::memcmp(box.type, "jp2c", 4) == 0) return box.body;
        if (std::memcmp(box.type, "jp2h", 4) == 0 && !ImageHeadersFit(file, box, name)) return -1;
        at = box.end;
    }
    LogPrintf("LoadJp2Image: %s has no codestream box; refused", name.CStr());
    return -1;
}

// Checks the size segment that opens the codestream at offset `at`: the
// picture's sides, its component count and its tile grid. False (with a log
// line) for a picture to refuse; a grid the decoder itself refuses before
// building it (no tile size, tiles off the picture) is left to it.
bool SizeSegmentFits(TFileHandle* file, int64_t at, const TString& name)
{
    // SOC, SIZ, Lsiz, Rsiz, the eight 32-bit sizes and offsets, Csiz.
    unsigned char siz[42];
    if (!ReadAt(file, at, siz, 42) || siz[0] != 0xFF || siz[1] != 0x4F || siz[2] != 0xFF ||
        siz[3] != 0x51)
    {
        LogPrintf("LoadJp2Image: %s has no image size segment; refused", name.CStr());
        return false;
    }
    const uint64_t right = BigEndian32(siz + 8), bottom = BigEndian32(siz + 12);
    const uint64_t left = BigEndian32(siz + 16), top = BigEndian32(siz + 20);
    const uint64_t tileWidth = BigEndian32(siz + 24), tileHeight = BigEndian32(siz + 28);
    const uint64_t tileLeft = BigEndian32(siz + 32), tileTop = BigEndian32(siz + 36);
    const uint32_t components = uint32_t(siz[40]) << 8 | siz[41];
    const uint64_t width = right > left ? right - left : 0;
    const uint64_t height = bottom > top ? bottom - top : 0;
    if (!SidesFit(width, height, "size segment", name)) return false;
    if (components > kMaxComponents)
    {
        LogPrintf("LoadJp2Image: %s refused: %u components (at most %u)", name.CStr(), components,
                  kMaxComponents);
        return false;
    }
    if (tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top) return true;
    const uint64_t across = (right - tileLeft + tileWidth - 1) / tileWidth;
    const uint64_t down = (bottom - tileTop + tileHeight - 1) / tileHeight;
    const uint64_t tiles = across * down;  // each factor below 2^32: no overflow
    const uint64_t pixels = width * height;
    if (tiles <= kMaxTiles && (tiles <= kFreeTiles || tiles <= pixels / kPixelsPerTile))
        return true;
    LogPrintf(
        "LoadJp2Image: %s refused: %llux%llu tiles of %llux%llu over a picture of "
        "%llux%llu (at most %llu, and past %llu one for every %llu pixels)",
        name.CStr(), Ull(across), Ull(down), Ull(tileWidth), Ull(tileHeight), Ull(width),
        Ull(height), Ull(kMaxTiles), Ull(kFreeTiles), Ull(kPixelsPerTile));
    return false;
}


// What the decoder builds for a tile comes from the coding style segments:
// for every component, resolution level and sub-band it keeps a record for
// each precinct and each code-block, and it runs through every packet (one
// for each layer, precinct, level and component) however little data the
// file holds. A header of a few bytes that asks for 1 x 1 precincts, 4 x 4
// code-blocks or 65,535 layers over a large picture costs gigabytes or tens
// of seconds. So these are counted here, from the main header and every
// tile-part header, and refused past what the picture needs: precinct and
// code-block records up to kFreeParts, beyond that one for every
// kSamplesPerPart samples (16 x 16 code-blocks over every sample still
// pass), and packets up to kFreePackets plus one for each byte of the file
// (a packet's header takes at least a byte, so a whole file never has more).
constexpr uint64_t kFreeParts = 32768;
constexpr uint64_t kSamplesPerPart = 256;
constexpr uint64_t kFreePackets = 4096;
// Coding style segments a header may give (a COD counts once for each
// component); the standard has one COD and a COC for each component.
constexpr size_t kMaxStylesPerHeader = 64;

// One coding style segment's say on a component: levels, code-block and
// precinct exponents (precinct exponents per level, 15 when not given).
struct CodingStyle
{
    bool present = false;
    uint32_t levels = 0;  // decomposition levels; resolutions are levels + 1
    uint32_t blockWidth = 6, blockHeight = 6;
    uint8_t precinctWidth[33] = {}, precinctHeight[33] = {};
};

// Reads SPcod / SPcoc from p (count bytes) after the style byte scod.
bool ReadCodingStyle(const unsigned char* p, size_t count, unsigned scod, CodingStyle* style)
{
    if (count < 5) return false;
    style->present = true;
    style->levels = p[0];
    if (style->levels > 32) return false;
    style->blockWidth = uint32_t(p[1] & 0x0F) + 2;
    style->blockHeight = uint32_t(p[2] & 0x0F) + 2;
    for (uint32_t r = 0; r <= style->levels; ++r)
    {
        style->precinctWidth[r] = 15;
        style->precinctHeight[r] = 15;
        if (!(scod & 1)) continue;
        if (5 + r >= count) return false;
        style->precinctWidth[r] = p[5 + r] & 0x0F;
        style->precinctHeight[r] = p[5 + r] >> 4;
    }
    return true;
}

uint64_t CeilDivPow2(uint64_t v, uint32_t e)
{
    return (v + (uint64_t(1) << e) - 1) >> e;
}

// What one coding style builds for one component of one tile whose sample
// area is [x0, x1) x [y0, y1).
struct Built
{
    uint64_t parts = 0;      // precinct and code-block records
    uint64_t precincts = 0;  // precincts over all levels (packets per layer)
};

Built CountBuilt(const CodingStyle& style, uint64_t x0, uint64_t y0, uint64_t x1, uint64_t y1)
{
    Built built;
    const uint32_t resolutions = style.levels + 1;
    for (uint32_t r = 0; r < resolutions; ++r)
    {
        const uint32_t level = resolutions - 1 - r;
        const uint64_t rx0 = CeilDivPow2(x0, level), rx1 = CeilDivPow2(x1, level);
        const uint64_t ry0 = CeilDivPow2(y0, level), ry1 = CeilDivPow2(y1, level);
        const uint32_t pw = style.precinctWidth[r], ph = style.precinctHeight[r];
        const uint64_t across = rx1 > rx0 ? CeilDivPow2(rx1, pw) - (rx0 >> pw) : 0;
        const uint64_t down = ry1 > ry0 ? CeilDivPow2(ry1, ph) - (ry0 >> ph) : 0;
        const uint64_t precincts = across * down;
        const int bands = r == 0 ? 1 : 3;
        built.precincts += precincts;
        built.parts += precincts * uint64_t(bands);
        // Code-blocks never cross a precinct, so they tile each sub-band on
        // the smaller of the two grids.
        const uint32_t bandPw = r == 0 ? pw : (pw > 0 ? pw - 1 : 0);
        const uint32_t bandPh = r == 0 ? ph : (ph > 0 ? ph - 1 : 0);
        const uint32_t cw = std::min(style.blockWidth, bandPw);
        const uint32_t ch = std::min(style.blockHeight, bandPh);
        for (int b = r == 0 ? 0 : 1; b <= (r == 0 ? 0 : 3); ++b)
        {
            const uint32_t shift = r == 0 ? level : level + 1;
            const uint64_t offX = r == 0 ? 0 : (uint64_t(b & 1) << level);
            const uint64_t offY = r == 0 ? 0 : (uint64_t(b >> 1) << level);
            const uint64_t bx0 = x0 > offX ? CeilDivPow2(x0 - offX, shift) : 0;
            const uint64_t bx1 = x1 > offX ? CeilDivPow2(x1 - offX, shift) : 0;
            const uint64_t by0 = y0 > offY ? CeilDivPow2(y0 - offY, shift) : 0;
            const uint64_t by1 = y1 > offY ? CeilDivPow2(y1 - offY, shift) : 0;
            if (bx1 <= bx0 || by1 <= by0) continue;
            built.parts += (CeilDivPow2(bx1, cw) - (bx0 >> cw)) * (CeilDivPow2(by1, ch) - (by0 >> ch));
        }
    }
    return built;
}

// The size segment's geometry, read again for the count.
struct Geometry
{
    uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint64_t tileWidth = 0, tileHeight = 0, tileLeft = 0, tileTop = 0;
    uint32_t components = 0, sizeLength = 0;
    uint8_t dx[kMaxComponents] = {}, dy[kMaxComponents] = {};
    uint64_t across = 0, down = 0;
};

bool ReadGeometry(TFileHandle* file, int64_t at, Geometry* g)
{
    unsigned char siz[42 + 3 * kMaxComponents];
    if (!ReadAt(file, at, siz, 42)) return false;
    g->x1 = BigEndian32(siz + 8);
    g->y1 = BigEndian32(siz + 12);
    g->x0 = BigEndian32(siz + 16);
    g->y0 = BigEndian32(siz + 20);
    g->tileWidth = BigEndian32(siz + 24);
    g->tileHeight = BigEndian32(siz + 28);
    g->tileLeft = BigEndian32(siz + 32);
    g->tileTop = BigEndian32(siz + 36);
    g->components = uint32_t(siz[40]) << 8 | siz[41];
    g->sizeLength = uint32_t(siz[4]) << 8 | siz[5];
    if (g->components == 0 || g->components > kMaxComponents || g->tileWidth == 0 ||
        g->tileHeight == 0 || g->tileLeft > g->x0 || g->tileTop > g->y0 || g->x1 <= g->x0 ||
        g->y1 <= g->y0)
        return false;
    if (!ReadAt(file, at + 42, siz + 42, int(3 * g->components))) return false;
    for (uint32_t c = 0; c < g->components; ++c)
    {
        g->dx[c] = std::max<uint8_t>(siz[42 + 3 * c + 1], 1);
        g->dy[c] = std::max<uint8_t>(siz[42 + 3 * c + 2], 1);
    }
    g->across = (g->x1 - g->tileLeft + g->tileWidth - 1) / g->tileWidth;
    g->down = (g->y1 - g->tileTop + g->tileHeight - 1) / g->tileHeight;
    return true;
}

// The markers the decoder knows in a main header and in a tile-part header,
// found by trying every code on it: it reads each of these by its length.
// Any other code it takes for an unknown marker whose length it ignores: it
// searches on from it, two bytes at a time, for a code it knows, so what
// such a marker's body holds (a coding style segment, say) is read as the
// header's own. And it reads coding style segments in their order, the last
// one for a component holding, a COD for every component even after a COC.
bool KnownInMainHeader(unsigned marker)
{
    switch (marker)
    {
    case 0xFF50:  // capabilities
    case 0xFF55:  // tile-part lengths
    case 0xFF57:  // packet lengths, main header
    case 0xFF59:  // corresponding profile
    case 0xFF5C:  // quantization default
    case 0xFF5D:  // quantization of a component
    case 0xFF5E:  // region of interest
    case 0xFF5F:  // progression order change
    case 0xFF60:  // packed packet headers, main header
    case 0xFF63:  // component registration
    case 0xFF64:  // comment
    case 0xFF74:  // multiple component transformation
    case 0xFF75:  // multiple component collection
    case 0xFF77:  // multiple component transform ordering
    case 0xFF78:  // component bit depth
        return true;
    default:
        return false;
    }
}

bool KnownInTilePartHeader(unsigned marker)
{
    switch (marker)
    {
    case 0xFF58:  // packet lengths, tile-part header
    case 0xFF5C:
    case 0xFF5D:
    case 0xFF5E:
    case 0xFF5F:
    case 0xFF61:  // packed packet headers, tile-part header
    case 0xFF64:
    case 0xFF74:
    case 0xFF75:
    case 0xFF77:
        return true;
    default:
        return false;
    }
}

// A header's coding style segments, read in order as the decoder reads them.
struct HeaderStyles
{
    CodingStyle component[kMaxComponents];  // the one in force at the end
    uint32_t layers = 0;
    std::vector<std::pair<uint32_t, CodingStyle>> given;  // every one given, by component
    uint32_t maxLayers = 0;
};

// Reads the marker segments from `at` to the first `stop` (SOT in the main
// header, SOD in a tile-part header) into styles. False for a segment that is
// damaged or a marker the decoder does not read by its length (logged); a
// header cut short is left to the decoder, which fails on it.
bool ReadStyleSegments(TFileHandle* file, int64_t at, int64_t end, unsigned stop,
                       const Geometry& g, HeaderStyles* styles, int64_t* stoppedAt,
                       const TString& name)
{
    const bool mainHeader = stop == 0xFF90;
    for (;;)
    {
        unsigned char head[4];
        if (at + 2 > end || !ReadAt(file, at, head, 2)) return true;
        const unsigned marker = unsigned(head[0]) << 8 | head[1];
        if (marker == stop)
        {
            *stoppedAt = at;
            return true;
        }
        if ((marker & 0xFF00) != 0xFF00) return true;  // the decoder fails on it
        if (marker != 0xFF52 && marker != 0xFF53 &&
            !(mainHeader ? KnownInMainHeader(marker) : KnownInTilePartHeader(marker)))
        {
            LogPrintf("LoadJp2Image: %s refused: marker 0x%04X in a %s header", name.CStr(), marker,
                      mainHeader ? "main" : "tile-part");
            return false;
        }
        if (!ReadAt(file, at + 2, head + 2, 2)) return true;
        const size_t length = size_t(head[2]) << 8 | head[3];
        if (length < 2) return true;
        if (marker == 0xFF52 || marker == 0xFF53)
        {
            unsigned char body[64];
            const size_t count = std::min<size_t>(length - 2, sizeof body);
            if (!ReadAt(file, at + 4, body, int(count))) return true;
            bool fine = true;
            CodingStyle style;
            if (marker == 0xFF52)
            {
                // Scod, progression order, layers, colour transform, SPcod.
                fine = count >= 5 && ReadCodingStyle(body + 5, count - 5, body[0], &style);
                if (fine)
                {
                    styles->layers = uint32_t(body[2]) << 8 | body[3];
                    styles->maxLayers = std::max(styles->maxLayers, styles->layers);
                    for (uint32_t c = 0; c < g.components; ++c)
                    {
                        styles->component[c] = style;
                        styles->given.emplace_back(c, style);
                    }
                }
            }
            else
            {
                const size_t idBytes = g.components < 257 ? 1 : 2;
                const uint32_t c = count > idBytes ? (idBytes == 1 ? body[0] : uint32_t(body[0]) << 8 | body[1]) : 0;
                fine = count > idBytes + 1 && c < g.components &&
                       ReadCodingStyle(body + idBytes + 1, count - idBytes - 1, body[idBytes], &style);
                if (fine)
                {
                    styles->component[c] = style;
                    styles->given.emplace_back(c, style);
                }
            }
            if (!fine)
            {
                LogPrintf("LoadJp2Image: %s has a damaged coding style segment; refused", name.CStr());
                return false;
            }
            // A header of a few bytes may not make the count below run long.
            if (styles->given.size() > kMaxStylesPerHeader)
            {
                LogPrintf("LoadJp2Image: %s refused: more than %u coding style segments in a header",
                          name.CStr(), unsigned(kMaxStylesPerHeader));
                return false;
            }
        }
        at += 2 + int64_t(length);
    }
}

// The sample area of component c in tile `index`, and what a style builds
// there.
Built TileBuilt(const Geometry& g, uint64_t index, uint32_t c, const CodingStyle& style)
{
    const uint64_t p = index % g.across, q = index / g.across;
    const uint64_t tx0 = std::max(g.tileLeft + p * g.tileWidth, g.x0);
    const uint64_t tx1 = std::min(g.tileLeft + (p + 1) * g.tileWidth, g.x1);
    const uint64_t ty0 = std::max(g.tileTop + q * g.tileHeight, g.y0);
    const uint64_t ty1 = std::min(g.tileTop + (q + 1) * g.tileHeight, g.y1);
    const uint64_t dx = g.dx[c], dy = g.dy[c];
    return CountBuilt(style, (tx0 + dx - 1) / dx, (ty0 + dy - 1) / dy, (tx1 + dx - 1) / dx,
                      (ty1 + dy - 1) / dy);
}

void KeepWorse(Built* worst, const Built& b)
{
    worst->parts = std::max(worst->parts, b.parts);
    worst->precincts = std::max(worst->precincts, b.precincts);
}

// Where the decoder looks for the tile-part after the one whose start-of-tile
// segment is at `sot`, whose length is `length` and whose start of data is at
// `sod`; -1 where it reads no further. It takes the length less the header
// (in 32 bits, as it keeps it) for what remains, and less the start of data
// when that leaves 2 or more: a length of 12, or one its header fills, goes
// on right after the start of data, not at `sot` + length. It fails on what
// remains running past the end of the codestream, and reads a length of 0
// to the end.
int64_t NextTilePart(int64_t sot, uint32_t length, int64_t sod, int64_t end)
{
    if (length == 0 || sod < 0) return -1;
    uint32_t rest = length - 12u - uint32_t(sod - sot - 12);
    if (rest >= 2) rest -= 2;
    const int64_t data = sod + 2;
    if (int64_t(rest) > end - data) return -1;
    return data + int64_t(rest);
}

// Counts what the decoder will build for the codestream at `at` and refuses
// (with a log line) a picture that asks for more than its size needs. A
// header the decoder refuses by itself is left to it. Each tile is counted
// at the worst of what may be in force for it: the main header's styles as
// the decoder reads them, and every one its tile-part headers give.
// This count is the one guard on what the coding builds. The decoder's own
// reading cannot be checked against it in time: it reads a tile's
// tile-part headers only as it comes to that tile, in the same step that
// builds it, and what it reports of the main header leaves out most
// levels' precinct sizes (it copies a byte of them for each level). So
// the reading above must be the decoder's; the tests hold it to each way
// of reading a header the two were found to part on.
bool CodingFits(TFileHandle* file, int64_t at, const TString& name)
{
    Geometry g;
    if (!ReadGeometry(file, at, &g)) return true;
    const int64_t end = file->GetLength();
    const int64_t mainStart = at + 4 + int64_t(g.sizeLength);
    HeaderStyles main;
    int64_t sot = -1;
    if (!ReadStyleSegments(file, mainStart, end, 0xFF90, g, &main, &sot, name)) return false;
    struct TileCost
    {
        Built worst[kMaxComponents];
        uint32_t layers = 0;
    };
    const uint64_t tileCount = g.across * g.down;  // at most kMaxTiles, checked before
    std::vector<TileCost> tiles(size_t(tileCount), TileCost{});
    for (uint64_t i = 0; i < tileCount; ++i)
    {
        tiles[size_t(i)].layers = main.layers;
        for (uint32_t c = 0; c < g.components; ++c)
            tiles[size_t(i)].worst[c] = TileBuilt(g, i, c, main.component[c]);
    }
    // Every tile-part header the decoder reads, each from its start-of-tile
    // segment, the next where the decoder looks for it.
    while (sot >= 0 && sot + 12 <= end)
    {
        unsigned char head[12];
        if (!ReadAt(file, sot, head, 12) || head[0] != 0xFF || head[1] != 0x90) break;
        const uint32_t tile = uint32_t(head[4]) << 8 | head[5];
        const uint32_t length = BigEndian32(head + 6);
        // Lengths of 1 to 13 but 12 the decoder refuses before the header.
        if (length != 0 && length != 12 && length < 14) break;
        HeaderStyles part;
        int64_t sod = -1;
        if (!ReadStyleSegments(file, sot + 12, end, 0xFF93, g, &part, &sod, name)) return false;
        if (tile < tileCount)
        {
            TileCost& t = tiles[tile];
            t.layers = std::max(t.layers, part.maxLayers);
            for (const auto& [c, style] : part.given) KeepWorse(&t.worst[c], TileBuilt(g, tile, c, style));
        }
        const int64_t next = NextTilePart(sot, length, sod, end);
        if (next < 0) break;
        sot = next;
    }

    uint64_t samples = 0, parts = 0, packets = 0;
    for (uint32_t c = 0; c < g.components; ++c)
        samples += ((g.x1 + g.dx[c] - 1) / g.dx[c] - (g.x0 + g.dx[c] - 1) / g.dx[c]) *
                   ((g.y1 + g.dy[c] - 1) / g.dy[c] - (g.y0 + g.dy[c] - 1) / g.dy[c]);
    for (const TileCost& t : tiles)
        for (uint32_t c = 0; c < g.components; ++c)
        {
            parts += t.worst[c].parts;
            packets += t.worst[c].precincts * t.layers;
        }

    const uint64_t partLimit = kFreeParts + samples / kSamplesPerPart;
    const uint64_t packetLimit = kFreePackets + uint64_t(std::max<int64_t>(end, 0));
    if (parts <= partLimit && packets <= packetLimit) return true;
    LogPrintf(
        "LoadJp2Image: %s refused: its coding asks for %llu precinct and code-block records "
        "(at most %llu for %llux%llu) and %llu packets (at most %llu for %lld bytes)",
        name.CStr(), Ull(parts), Ull(partLimit), Ull(g.x1 - g.x0), Ull(g.y1 - g.y0), Ull(packets),
        Ull(packetLimit), static_cast<long long>(end));
    return false;
}

}  // namespace

bool LoadJp2Image(const TString& name, uint8_t** pixels, int* width, int* height, int* side,
                  int* hasAlpha)
{
    uint8_t* none = nullptr;
    uint8_t** out = pixels ? pixels : &none;
    *out = nullptr;
    TFileHandle* file = OpenFileByName(name, 0);
    if (!file) return false;

    unsigned char magic[12] = {};
    const int got = ReadFileHandle(file, magic, 12);
    file->Seek(0, 1);
    static const unsigned char kJp2Sig[12] = {0,   0,   0,    0x0C, 'j',  'P',
                                              ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    OPJ_CODEC_FORMAT format;
    if (got == 12 && std::memcmp(magic, kJp2Sig, 12) == 0)
        format = OPJ_CODEC_JP2;
    else if (got >= 4 && magic[0] == 0xFF && magic[1] == 0x4F && magic[2] == 0xFF &&
             magic[3] == 0x51)
        format = OPJ_CODEC_J2K;
    else
    {
        CloseFileHandle(file);
        return false;
    }
    // The header is checked before the decoder reads it.
    const int64_t codestream = format == OPJ_CODEC_JP2 ? FindCodestream(file, name) : 0;
    const bool headerFits = codestream >= 0 && SizeSegmentFits(file, codestream, name) &&
                            CodingFits(file, codestream, name);
    file->Seek(0, 1);
    if (!headerFits)
    {
        CloseFileHandle(file);
        return false;
    }

    opj_stream_t* stream = opj_stream_create(kStreamBuffer, OPJ_TRUE);
    if (!stream)
    {
        CloseFileHandle(file);
        return false;
    }
    // From here the stream owns the handle and closes it with itself.
    opj_stream_set_user_data(stream, file, StreamClose);
    opj_stream_set_user_data_length(stream, OPJ_UINT64(std::max(file->GetLength(), 0)));
    opj_stream_set_read_function(stream, StreamRead);
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);

    opj_codec_t* codec = opj_create_decompress(format);
    opj_image_t* image = nullptr;
    uint8_t* block = nullptr;
    bool ok = false;
    DecoderNotes notes;
    int w = 0, h = 0, s = 0, alpha = hasAlpha ? *hasAlpha : 0;
    do
    {
        if (!codec) break;
        opj_set_error_handler(codec, LogError, &notes);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (!opj_setup_decoder(codec, &params)) break;
        if (!opj_read_header(stream, codec, &image) || !image) break;
        // The size is checked on the header, before the library allocates the
        // decoded components.
        if (image->x1 <= image->x0 || image->y1 <= image->y0) break;
        w = int(std::min<OPJ_UINT32>(image->x1 - image->x0, 1u << 30));
        h = int(std::min<OPJ_UINT32>(image->y1 - image->y0, 1u << 30));
        s = ImageSquareSide(w, h);
        if (s == 0 || image->numcomps == 0 || image->numcomps > 4)
        {
            LogPrintf("LoadJp2Image: image of %dx%d refused", w, h);
            break;
        }
        if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream)) break;
        // Every byte of the block is written below (image, padding or constant).
        const BlockShape shape(w, h);
        block = AllocateImageBlock(ImageBlockBytes(w, h));
        if (!block) break;

        // Colour components first in file order; the opacity component is the
        // one marked as alpha, else a fourth (or, for grey, a second) component.
        const opj_image_comp_t* colour[3] = {nullptr, nullptr, nullptr};
        const opj_image_comp_t* opacity = nullptr;
        int colourCount = 0;
        if (image->color_space == OPJ_CLRSPC_SYCC && image->numcomps >= 3) SyccToRgb(image);
        for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
        {
            const opj_image_comp_t* c = &image->comps[i];
            if (c->alpha && !opacity)
                opacity = c;
            else if (colourCount < 3)
                colour[colourCount++] = c;
            else if (!opacity)
                opacity = c;
        }
        const bool grey = image->color_space == OPJ_CLRSPC_GRAY || colourCount < 3;
        if (grey && !opacity && colourCount == 2) opacity = colour[1];

        if (grey)
        {
            if (Usable(colour[0]))
            {
                const Channel g(colour[0]);
                for (int y = 0; y < h; ++y)
                {
                    uint32_t* row = reinterpret_cast<uint32_t*>(block + size_t(y) * shape.stride);
                    for (int x = 0; x < w; ++x)
                        row[x] = 0xFF000000u + uint32_t(g.At(x, y)) * 0x010101u;
                }
                for (int pos = 0; pos < 4; ++pos) PadByte(block, shape, pos);
            }
            else
            {
                std::memset(block, 0, ImageBlockBytes(w, h));
            }
            if (Usable(opacity))
            {
                alpha = 1;
                FillByte(block, shape, 3, Channel(opacity));
                PadByte(block, shape, 3);
            }
        }
        else
        {
            for (int pos = 0; pos < 3; ++pos)
            {
                const opj_image_comp_t* c = colour[2 - pos];
                if (Usable(c))
                {
                    FillByte(block, shape, pos, Channel(c));
                    PadByte(block, shape, pos);
                }
                else
                {
                    FillConstant(block, shape, pos, 0);
                }
            }
            if (Usable(opacity))
            {
                alpha = 1;
                FillByte(block, shape, 3, Channel(opacity));
                PadByte(block, shape, 3);
            }
            else
            {
                alpha = 0;
                FillConstant(block, shape, 3, 0xFF);
            }
        }
        ok = true;
    } while (false);

    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    opj_stream_destroy(stream);  // closes the file
    if (!ok)
    {
        // The decoder's own message may have been lost to a failed allocation;
        // this line says which file failed in any case.
        try
        {
            if ((w > 0 && s != 0) || notes.failed)
                LogPrintf("LoadJp2Image: cannot decode %s%s", name.CStr(),
                          notes.lost ? " (out of memory)" : "");
        }
        catch (...)
        {
            // Out of memory even for the line: the failure itself is the report.
        }
        ReleaseImageBlock(block);
        return false;
    }
    *out = block;
    if (width) *width = w;
    if (height) *height = h;
    if (side) *side = s;
    if (hasAlpha) *hasAlpha = alpha;
    return true;
}

void FreeJp2Image(uint8_t* pixels)
{
    ReleaseImageBlock(pixels);
}
