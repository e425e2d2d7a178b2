// The PNG, JPEG and JPEG-2000 loaders: every colour layout they meet, the
// S x S block with its padding, size limits and damaged files.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (its own header is not installed
// with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "common/TestDeadline.h"
#include "core/FileTestSupport.h"
#include "graphics/ImageDecoder.h"
#include "support/ImageAssets.h"

namespace
{

using imagefx::EncodeJp2;
using imagefx::EncodeJpeg;
using imagefx::EncodePng;
using imagefx::Jp2Spec;
using imagefx::PngSpec;

struct Decoded
{
    bool ok = false;
    uint8_t* px = nullptr;
    int w = -1, h = -1, s = -1, alpha = -1;
    ~Decoded() { std::free(px); }
    // The block's sides: each of the picture's rounded up to a power of two.
    int Across() const { return ImageBlockSide(w); }
    int Down() const { return ImageBlockSide(h); }
    uint32_t At(int x, int y) const
    {
        EXPECT_TRUE(x < Across() && y < Down()) << x << "," << y;
        uint32_t v;
        std::memcpy(&v, px + (size_t(y) * size_t(Across()) + size_t(x)) * 4, 4);
        return v;
    }
};

// The largest single allocation made while one is alive (0 where the
// allocator cannot be watched: a build without the address sanitizer).
class LargestAllocation
{
public:
    LargestAllocation()
    {
        Largest() = 0;
        Watching() = true;
    }
    ~LargestAllocation() { Watching() = false; }
    static bool Available() { return Installed(); }
    size_t Bytes() const { return Largest(); }

private:
    static std::atomic<size_t>& Largest()
    {
        static std::atomic<size_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Watching()
    {
        static std::atomic<bool> watching{false};
        return watching;
    }
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!Watching()) return;
        size_t seen = Largest();
        while (size > seen && !Largest().compare_exchange_weak(seen, size)) {}
    }
    static void OnFree(const volatile void*) {}
    static bool Installed()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
};

class ImageDecoder : public ::testing::Test
{
protected:
    void TearDown() override { SetMaxImageSide(8192); }

    void Png(Decoded& d, const std::string& name)
    {
        uint32_t key = 1;
        d.ok = LoadPngImage(nullptr, 0, name.c_str(), &d.px, &d.w, &d.h, &d.s, &key, &d.alpha);
        if (d.ok)
        {
            EXPECT_EQ(key, 0u);
        }
    }
    void Jpeg(Decoded& d, const std::string& name)
    {
        d.ok = LoadJpegImage(name.c_str(), &d.px, &d.w, &d.h, &d.s);
    }
    // Loads a PNG or a JPEG; gives the largest allocation made meanwhile.
    size_t LoadWatched(Decoded& d, const std::string& name, bool png)
    {
        const LargestAllocation watch;
        png ? Png(d, name) : Jpeg(d, name);
        return watch.Bytes();
    }
    // Loads the picture named name, made of bytes, with load, expecting it
    // refused with a log line that names it and says logged; gives the log.
    std::string Refused(const std::string& name, const std::string& bytes,
                        const std::string& logged, const std::function<void(Decoded&)>& load)
    {
        assets_.Put(name, bytes);
        assets_.NewLog();
        Decoded d;
        load(d);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.px, nullptr);
        const std::string log = assets_.NewLog();
        EXPECT_NE(log.find(logged), std::string::npos) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;
        return log;
    }
    std::string Jp2Refused(const std::string& name, const std::string& bytes,
                           const std::string& logged)
    {
        return Refused(name, bytes, logged, [&](Decoded& d) { Jp2(d, name, 0); });
    }
    std::string JpegRefused(const std::string& name, const std::string& bytes,
                            const std::string& logged)
    {
        return Refused(name, bytes, logged, [&](Decoded& d) { Jpeg(d, name); });
    }

    void Jp2(Decoded& d, const std::string& name, int alphaIn = -1)
    {
        d.alpha = alphaIn;
        d.ok = LoadJp2Image(name.c_str(), &d.px, &d.w, &d.h, &d.s, &d.alpha);
    }

    ImageAssets assets_;
};

PngSpec Rows(int w, int h, int type, int depth, std::vector<std::vector<uint8_t>> rows)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    return s;
}

TEST_F(ImageDecoder, SquareSideIsTheNextPowerOfTwoOfTheLargerSide)
{
    struct Case
    {
        int w, h, side;
    } const cases[] = {{300, 200, 512}, {1, 1, 1}, {512, 512, 512}, {2, 3, 4},
                       {1024, 1, 1024}, {0, 5, 0}, {8193, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(ImageSquareSide(c.w, c.h), c.side) << c.w << "x" << c.h;
}

TEST_F(ImageDecoder, PngColourTypesBecomeBlueGreenRedAlpha)
{
    PngSpec palette = Rows(2, 1, 3, 8, {{0, 1}});
    palette.paletteRgb = {255, 0, 0, 0, 0, 255};
    PngSpec paletteTrns = palette;
    paletteTrns.trns = {128, 255};
    PngSpec rgbKey = Rows(2, 1, 2, 8, {{10, 20, 30, 1, 2, 3}});
    rgbKey.trns = {10, 20, 30};
    PngSpec interlaced = Rows(2, 1, 6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}});
    interlaced.interlace = true;
    struct Case
    {
        const char* what;
        PngSpec spec;
        uint32_t first, second;
        int hasAlpha;
    } const cases[] = {
        {"rgba", Rows(2, 1, 6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}), 0x04010203u, 0x08050607u, 1},
        {"rgb", Rows(2, 1, 2, 8, {{1, 2, 3, 4, 5, 6}}), 0xFF010203u, 0xFF040506u, 0},
        {"palette", palette, 0xFFFF0000u, 0xFF0000FFu, 0},
        {"palette with tRNS", paletteTrns, 0x80FF0000u, 0xFF0000FFu, 1},
        {"grey", Rows(2, 1, 0, 8, {{7, 200}}), 0xFF070707u, 0xFFC8C8C8u, 0},
        {"grey with alpha", Rows(2, 1, 4, 8, {{7, 9, 200, 255}}), 0x09070707u, 0xFFC8C8C8u, 1},
        {"grey 1-bit", Rows(2, 1, 0, 1, {{0x40}}), 0xFF000000u, 0xFFFFFFFFu, 0},
        {"rgb 16-bit",
         Rows(2, 1, 2, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0xFF, 0xFF, 0x80, 0}}),
         0xFF12569Au, 0xFF00FF80u, 0},
        {"rgb with tRNS key", rgbKey, 0x000A141Eu, 0xFF010203u, 0},
        {"interlaced", interlaced, 0x04010203u, 0x08050607u, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        assets_.Put("t.png", EncodePng(c.spec));
        Decoded d;
        Png(d, "t.png");
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.w, 2);
        EXPECT_EQ(d.h, 1);
        EXPECT_EQ(d.s, 2);
        EXPECT_EQ(d.At(0, 0), c.first);
        EXPECT_EQ(d.At(1, 0), c.second);
        EXPECT_EQ(d.Down(), 1);  // a strip's block has no padding rows
        EXPECT_EQ(d.alpha, c.hasAlpha);
    }
}

TEST_F(ImageDecoder, PngGammaIsCorrectedForAScreenOf22)
{
    PngSpec linear = Rows(1, 1, 0, 8, {{128}});
    linear.gamma = 1.0;
    PngSpec display = linear;
    display.gamma = 1.0 / 2.2;
    assets_.Put("lin.png", EncodePng(linear));
    assets_.Put("disp.png", EncodePng(display));
    Decoded a, b;
    Png(a, "lin.png");
    Png(b, "disp.png");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_NEAR(int(a.At(0, 0) & 0xFF), 186, 1);  // 255 * (128/255)^(1/2.2)
    EXPECT_NEAR(int(b.At(0, 0) & 0xFF), 128, 1);
}

TEST_F(ImageDecoder, PngBlockPadsEachSideToItsPowerOfTwoWithZeros)
{
    std::vector<uint32_t> px(300 * 200, 0xFF336699u);
    assets_.Put("big.png", imagefx::PngFromArgb(300, 200, px, false));
    Decoded d;
    Png(d, "big.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.s, 512);
    EXPECT_EQ(d.Across(), 512);
    EXPECT_EQ(d.Down(), 256);
    EXPECT_EQ(d.At(299, 199), 0xFF336699u);
    EXPECT_EQ(d.At(300, 0), 0u);
    EXPECT_EQ(d.At(0, 200), 0u);
    EXPECT_EQ(d.At(511, 255), 0u);
}

TEST_F(ImageDecoder, PngFailuresReleaseEverythingAndNullThePointer)
{
    std::vector<uint32_t> px(16 * 16, 0xFF00FF00u);
    const std::string good = imagefx::PngFromArgb(16, 16, px);
    assets_.Put("trunc.png", imagefx::Truncated(good, good.size() / 2));
    assets_.Put("sig.png", imagefx::Truncated(good, 6));
    assets_.Put("corrupt.png", imagefx::Corrupted(good, 40, 7));
    assets_.Put("notpng.png", "GIF89a not a png at all");
    for (const char* name : {"trunc.png", "sig.png", "corrupt.png", "notpng.png", "missing.png"})
    {
        SCOPED_TRACE(name);
        Decoded d;
        d.px = static_cast<uint8_t*>(std::malloc(64));  // a buffer the loader takes over
        Png(d, name);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.px, nullptr);
    }
}

TEST_F(ImageDecoder, HeadersAboveTheSizeLimitAreRefusedBeforeAllocating)
{
    SetMaxImageSide(16);
    std::vector<uint32_t> px(17, 0xFFFFFFFFu);
    assets_.Put("wide.png", imagefx::PngFromArgb(17, 1, px));
    assets_.Put("wide.jpg", imagefx::JpegFromArgb(17, 1, px));
    Jp2Spec j;
    j.width = 17;
    j.grey = true;
    j.components = {std::vector<int32_t>(17, 3)};
    assets_.Put("wide.jp2", EncodeJp2(j));
    Decoded a, b, c;
    Png(a, "wide.png");
    Jpeg(b, "wide.jpg");
    Jp2(c, "wide.jp2");
    EXPECT_FALSE(a.ok);
    EXPECT_FALSE(b.ok);
    EXPECT_FALSE(c.ok);
    SetMaxImageSide(8192);
    Decoded again;
    Png(again, "wide.png");
    EXPECT_TRUE(again.ok);
}

// --- JPEG ---

TEST_F(ImageDecoder, JpegColourAndGreyLoadOpaqueWithZeroedPadding)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 3 * 2; ++i)
    {
        rgb.push_back(200);
        rgb.push_back(100);
        rgb.push_back(50);
    }
    assets_.Put("c.jpg", EncodeJpeg(3, 2, 3, rgb));
    assets_.Put("g.jpg", EncodeJpeg(3, 2, 1, std::vector<uint8_t>(6, 90)));
    assets_.Put("p.jpg", EncodeJpeg(3, 2, 3, rgb, 90, true));
    for (const char* name : {"c.jpg", "p.jpg"})
    {
        SCOPED_TRACE(name);
        Decoded d;
        Jpeg(d, name);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.w, 3);
        EXPECT_EQ(d.h, 2);
        EXPECT_EQ(d.s, 4);
        const uint32_t p = d.At(1, 1);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 4);
        EXPECT_NEAR(int((p >> 8) & 0xFF), 100, 4);
        EXPECT_NEAR(int(p & 0xFF), 50, 4);
        ASSERT_EQ(d.Down(), 2);
        for (int y = 0; y < 2; ++y) EXPECT_EQ(d.At(3, y), 0u) << y;
    }
    Decoded g;
    Jpeg(g, "g.jpg");
    ASSERT_TRUE(g.ok);
    const uint32_t p = g.At(2, 1);
    EXPECT_EQ(p, 0xFF000000u | (p & 0xFF) * 0x010101u);
    EXPECT_NEAR(int(p & 0xFF), 90, 2);
}

// A released block is handed to the next load of that size: its padding
// must be cleared again, not left as the previous picture.
TEST_F(ImageDecoder, ReusedBlocksStartWithZeroPaddingAgain)
{
    const std::vector<uint32_t> full(4 * 4, 0xFFFFFFFFu), small(3 * 3, 0xFF808080u);
    assets_.Put("full.png", imagefx::PngFromArgb(4, 4, full));
    assets_.Put("small.png", imagefx::PngFromArgb(3, 3, small));
    assets_.Put("full.jpg", imagefx::JpegFromArgb(4, 4, full));
    assets_.Put("small.jpg", imagefx::JpegFromArgb(3, 3, small));
    struct Case
    {
        const char* what;
        const char* full;
        const char* small;
        bool png;
    } const cases[] = {{"png", "full.png", "small.png", true},
                       {"jpeg", "full.jpg", "small.jpg", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Decoded first;
        c.png ? Png(first, c.full) : Jpeg(first, c.full);
        ASSERT_TRUE(first.ok);
        ASSERT_EQ(first.s, 4);
        uint8_t* const recycled = first.px;
        c.png ? FreePngImage(first.px) : FreeJpegImage(first.px);
        first.px = nullptr;
        Decoded second;
        c.png ? Png(second, c.small) : Jpeg(second, c.small);
        ASSERT_TRUE(second.ok);
        ASSERT_EQ(second.s, 4);
        EXPECT_EQ(second.px, recycled);  // the block really was reused
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (x >= 3 || y >= 3)
                {
                    EXPECT_EQ(second.At(x, y), 0u) << x << "," << y;
                }
    }
}

TEST_F(ImageDecoder, JpegCutAfterItsHeaderStillLoads)
{
    std::vector<uint8_t> rgb(64 * 64 * 3, 77);
    const std::string full = EncodeJpeg(64, 64, 3, rgb, 90);
    // Keep the headers and a little scan data: the rest reads as end of image.
    size_t sos = full.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    assets_.Put("cut.jpg", imagefx::Truncated(full, sos + 40));
    Decoded d;
    Jpeg(d, "cut.jpg");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.w, 64);
}

TEST_F(ImageDecoder, CorruptJpegFailsCleanlyInsteadOfEndingTheProgram)
{
    std::vector<uint8_t> rgb(32 * 32 * 3, 77);
    const std::string full = EncodeJpeg(32, 32, 3, rgb, 90);
    std::string badMarker = full;
    // A frame type the decoder does not support.
    const size_t sof = badMarker.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    badMarker[sof + 1] = char(0xC3);
    struct Case
    {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"empty.jpg", ""},
        {"soi.jpg", "\xFF\xD8"},
        {"marker.jpg", badMarker},
        {"header-only.jpg", imagefx::Truncated(full, 20)},
        {"text.jpg", "this is not a jpeg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        assets_.Put(c.name, c.bytes);
        Decoded d;
        Jpeg(d, c.name);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.px, nullptr);
    }
    EXPECT_TRUE(assets_.LogHas("LoadJpegImage: cannot decode"));
    Decoded missing;
    Jpeg(missing, "nothing.jpg");
    EXPECT_FALSE(missing.ok);
}

// --- JPEG-2000 ---

TEST_F(ImageDecoder, Jp2ColourImagePadsByRepeatingTheLastColumn)
{
    Jp2Spec s;
    s.width = 3;
    s.height = 2;
    s.components = {{10, 20, 30, 40, 50, 60}, {1, 2, 3, 4, 5, 6}, {100, 110, 120, 130, 140, 150}};
    assets_.Put("rgb.jp2", EncodeJp2(s));
    Decoded d;
    Jp2(d, "rgb.jp2", 1);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.w, 3);
    EXPECT_EQ(d.h, 2);
    EXPECT_EQ(d.s, 4);
    EXPECT_EQ(d.alpha, 0);  // no opacity component
    EXPECT_EQ(d.At(0, 0), 0xFF0A0164u);
    EXPECT_EQ(d.At(2, 1), 0xFF3C0696u);
    ASSERT_EQ(d.Down(), 2);
    EXPECT_EQ(d.At(3, 0), d.At(2, 0));
    EXPECT_EQ(d.At(3, 1), d.At(2, 1));
}

TEST_F(ImageDecoder, Jp2SamplesAreScaledToEightBits)
{
    struct Case
    {
        const char* what;
        int precision;
        bool isSigned;
        int32_t sample;
        uint32_t grey;
    } const cases[] = {
        {"4-bit 15", 4, false, 15, 0xF0},          {"4-bit 1", 4, false, 1, 0x10},
        {"12-bit max", 12, false, 4095, 0xFF},     {"12-bit half", 12, false, 2048, 0x80},
        {"16-bit", 16, false, 0x1234, 0x12},       {"signed 8-bit zero", 8, true, 0, 0x80},
        {"signed 8-bit min", 8, true, -128, 0x00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Jp2Spec s;
        s.grey = true;
        s.precision = c.precision;
        s.isSigned = c.isSigned;
        s.components = {{c.sample}};
        assets_.Put("g.jp2", EncodeJp2(s));
        Decoded d;
        Jp2(d, "g.jp2", 7);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.At(0, 0), 0xFF000000u | c.grey * 0x010101u);
        EXPECT_EQ(d.alpha, 7);  // grey without opacity leaves the caller's value
    }
}

TEST_F(ImageDecoder, Jp2OpacityComponentsGiveAlpha)
{
    Jp2Spec rgba;
    rgba.width = 2;
    rgba.components = {{255, 0}, {0, 255}, {0, 0}, {128, 64}};
    rgba.lastIsAlpha = true;
    Jp2Spec greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.grey = true;
    greyAlpha.components = {{50, 60}, {255, 0}};
    greyAlpha.lastIsAlpha = true;
    Jp2Spec subsampled;  // opacity at half resolution
    subsampled.width = 4;
    subsampled.height = 2;
    subsampled.grey = true;
    subsampled.components = {{1, 2, 3, 4, 5, 6, 7, 8}, {10, 200}};
    subsampled.lastIsAlpha = true;
    subsampled.subsampleLast = 2;
    Jp2Spec stream = rgba;
    stream.codestream = true;
    stream.lastIsAlpha =
        false;  // a bare codestream has no channel definitions: the fourth is opacity
    struct Case
    {
        const char* what;
        Jp2Spec spec;
        uint32_t first, second;
    } const cases[] = {
        {"rgba", rgba, 0x80FF0000u, 0x4000FF00u},
        {"grey+alpha", greyAlpha, 0xFF323232u, 0x003C3C3Cu},
        {"subsampled alpha", subsampled, 0x0A010101u, 0x0A020202u},
        {"codestream", stream, 0x80FF0000u, 0x4000FF00u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        assets_.Put("a.jp2", EncodeJp2(c.spec));
        Decoded d;
        Jp2(d, "a.jp2", 0);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.alpha, 1);
        EXPECT_EQ(d.At(0, 0), c.first);
        EXPECT_EQ(d.At(1, 0), c.second);
    }
}

// A colour component stored at half resolution is spread over the pixels it
// covers, not read past its own smaller sample grid.
TEST_F(ImageDecoder, Jp2SubsampledColourIsUpsampled)
{
    Jp2Spec s;
    s.width = 4;
    s.height = 2;
    s.components = {{1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 40, 50, 60, 70, 80}, {100, 200}};
    s.subsampleLast = 2;  // blue: one sample per 2 x 2 pixels
    assets_.Put("sub.jp2", EncodeJp2(s));
    Decoded d;
    Jp2(d, "sub.jp2", 1);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.alpha, 0);
    const uint32_t expected[2][4] = {{0xFF010A64u, 0xFF021464u, 0xFF031EC8u, 0xFF0428C8u},
                                     {0xFF053264u, 0xFF063C64u, 0xFF0746C8u, 0xFF0850C8u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(d.At(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(ImageDecoder, DamagedJp2FilesFail)
{
    Jp2Spec s;
    s.width = 32;
    s.height = 32;
    s.components = {std::vector<int32_t>(1024, 9), std::vector<int32_t>(1024, 99),
                    std::vector<int32_t>(1024, 199)};
    const std::string good = EncodeJp2(s);
    ASSERT_FALSE(good.empty());
    struct Case
    {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"trunc.jp2", imagefx::Truncated(good, good.size() / 3)},
        {"sig.jp2", imagefx::Truncated(good, 10)},
        {"corrupt.jp2", imagefx::Corrupted(good, 30, 5)},
        {"text.jp2", "plain text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        assets_.Put(c.name, c.bytes);
        Decoded d;
        Jp2(d, c.name, 0);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.px, nullptr);
    }
}

// An 83-byte codestream: the size segment of a grey picture of width x height
// cut into tiles of tileWidth x tileHeight, a coding and a quantisation
// segment, and the start of a tile.
std::string GridHeaderJ2k(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileHeight)
{
    std::string bytes("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
    for (uint32_t v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
    bytes += std::string("\x00\x01\x0B\x01\x01\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x01\x04\x04\x00"
                         "\x01\xFF\x5C\x00\x07\x40\x60\x68\x68\x70\xFF\x90\x30\xFF\x00\x2E\x35\x0A"
                         "\xD8\x34\x3F\x2D\xC5\x55\x03",
                         43);
    return bytes;
}

// A grey JPEG-2000 picture of side x side samples of value, its last one last.
Jp2Spec GreySquare(int side, int32_t value, int32_t last)
{
    Jp2Spec s;
    s.width = s.height = side;
    s.grey = true;
    s.components = {std::vector<int32_t>(size_t(side) * size_t(side), value)};
    s.components[0].back() = last;
    return s;
}

// The codestream in a JP2 file (signature, file type, header boxes); with
// longBox its box gives its length in the 64-bit field.
std::string GridHeaderInJp2(const std::string& codestream, bool longBox)
{
    auto box = [](const char* type, const std::string& body)
    {
        const uint32_t n = uint32_t(body.size() + 8);
        std::string b = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return b + type + body;
    };
    std::string file = box("jP  ", "\r\n\x87\n") + box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12)) +
                       box("jp2h", box("ihdr", std::string("\0\0\x03\xFC\0\0\x04\0\0\x01\x07\x07\0\0", 14)) +
                                       box("colr", std::string("\x01\0\0\0\0\0\x11", 7)));
    if (!longBox) return file + box("jp2c", codestream);
    const uint64_t n = codestream.size() + 16;
    file += std::string("\0\0\0\x01jp2c", 8);
    for (int shift = 56; shift >= 0; shift -= 8) file += char((n >> shift) & 0xFF);
    return file + codestream;
}

// The decoder keeps bookkeeping for every tile once it has read the header:
// a few bytes that cut a picture into tens of thousands of tiles cost
// seconds and hundreds of megabytes before any pixel. The grid is read first
// and such a picture refused, in a codestream or a JP2 file; a tiled picture
// whose tiles are few for its pixels still loads.
TEST_F(ImageDecoder, Jp2WithMoreTilesThanItsPixelsWarrantIsRefused)
{
    Jp2Spec wide;  // 256 tiles of 16x16
    wide.width = wide.height = 256;
    wide.grey = true;
    wide.tileSide = 16;
    wide.components = {std::vector<int32_t>(256 * 256, 40)};
    const std::string grid = GridHeaderJ2k(1024, 1020, 4, 4);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"grid.j2k", grid, "256x255 tiles of 4x4 over a picture of 1024x1020"},
        {"grid.jp2", GridHeaderInJp2(grid, false), "256x255 tiles of 4x4"},
        {"long-box.jp2", GridHeaderInJp2(grid, true), "256x255 tiles of 4x4"},
        {"tall.j2k", GridHeaderJ2k(5, 1000, 5, 3), "1x334 tiles of 5x3"},
        {"small-tiles.jp2", EncodeJp2(wide), "16x16 tiles of 16x16 over a picture of 256x256"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        Jp2Refused(c.name, c.bytes, c.logged);
    }

    struct Loads
    {
        int side, tileSide;
    } const loads[] = {{64, 8}, {128, 32}, {96, 40}};
    for (const Loads& c : loads)
    {
        SCOPED_TRACE(c.tileSide);
        Jp2Spec s = GreySquare(c.side, 200, 7);
        s.tileSide = c.tileSide;
        assets_.Put("tiled.jp2", EncodeJp2(s));
        Decoded d;
        Jp2(d, "tiled.jp2", 0);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.w, c.side);
        EXPECT_EQ(d.At(0, 0), 0xFFC8C8C8u);
        EXPECT_EQ(d.At(c.side - 1, c.side - 1), 0xFF070707u);
    }
}

// A size segment alone: a picture of width x height in square tiles of
// tileSide, with `components` components of 8 bits, then the end marker.
std::string SizeSegmentJ2k(uint32_t width, uint32_t height, uint32_t tileSide, uint32_t components)
{
    const uint32_t length = 38 + 3 * components;
    std::string bytes("\xFF\x4F\xFF\x51", 4);
    bytes += {char(length >> 8), char(length & 0xFF), 0, 0};
    for (uint32_t v : {width, height, 0u, 0u, tileSide, tileSide, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
    bytes += {char(components >> 8), char(components & 0xFF)};
    for (uint32_t i = 0; i < components; ++i) bytes += std::string("\x07\x01\x01", 3);
    return bytes + "\xFF\xD9";
}

// A JP2 file's bytes with the picture size in its image header box replaced.
std::string WithImageHeaderSize(std::string file, uint32_t width, uint32_t height)
{
    const size_t at = file.find("ihdr");
    if (at == std::string::npos) return {};
    for (int i = 0; i < 4; ++i)
    {
        file[at + 4 + size_t(i)] = char((height >> (24 - 8 * i)) & 0xFF);
        file[at + 8 + size_t(i)] = char((width >> (24 - 8 * i)) & 0xFF);
    }
    return file;
}

// A JP2 file of one 8-bit codestream component of width x height shown
// through a palette of 256 entries in `columns` columns (entry i of column c
// is i + c) as a colour picture.
std::string PaletteJp2(const std::string& codestream, uint32_t width, uint32_t height, int columns)
{
    auto box = [](const char* type, const std::string& body)
    {
        const uint32_t n = uint32_t(body.size() + 8);
        std::string b = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return b + type + body;
    };
    std::string ihdr;
    for (uint32_t v : {height, width})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr += char((v >> shift) & 0xFF);
    ihdr += std::string("\0\x01\x07\x07\0\0", 6);
    std::string pclr = {'\x01', '\0', char(columns)};  // 256 entries
    pclr += std::string(size_t(columns), '\x07');
    std::string cmap;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < columns; ++c) pclr += char(i + c);
    for (int c = 0; c < columns; ++c) cmap += std::string("\0\0\x01", 3) + char(c);
    return box("jP  ", "\r\n\x87\n") + box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12)) +
           box("jp2h", box("ihdr", ihdr) + box("colr", std::string("\x01\0\0\0\0\0\x10", 7)) +
                           box("pclr", pclr) + box("cmap", cmap)) +
           box("jp2c", codestream);
}

// The decoder builds its bookkeeping for every tile and component as it
// reads the header, before the picture's size can be checked on what it
// read: the kept 45-byte codestream (2174 x 8978435 pixels in tiles of
// 69 x 7683) took seconds and hundreds of megabytes, the kept 83-byte one
// (16384 x 16320 in 64 x 64 tiles) several times that. The loader reads the
// header itself first, in a codestream and in a JP2 file's boxes, and
// refuses a side above the limit, more components than it takes and more
// tiles than the picture needs; refused so, each of these takes a few
// milliseconds. A palette box makes a full-size component of each of its
// columns (255 columns over the kept 1024 x 1024 picture took 10 s and a
// gigabyte): more columns than the loader takes are refused the same way.
// Pictures within the limits, palette pictures among them, still load.
TEST_F(ImageDecoder, Jp2HeadersBeyondTheLimitsAreRefusedBeforeTheDecoderReadsThem)
{
    const std::string corpus = ORVELLE_SOURCE_DIR "/fuzz/corpus/jp2/";
    const std::string tall = filetest::ReadAll(corpus + "tiles-69x7683-of-2174x8978435.j2k");
    const std::string scaled = filetest::ReadAll(corpus + "tiles-64x64-of-16384x16320.j2k");
    ASSERT_EQ(tall.size(), 45u);
    ASSERT_EQ(scaled.size(), 83u);
    Jp2Spec small;
    small.width = 4;
    small.height = 3;
    small.grey = true;
    small.components = {std::vector<int32_t>(12, 90)};
    const std::string smallJp2 = EncodeJp2(small);
    Jp2Spec bare = small;
    bare.codestream = true;
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"tall.j2k", tall, "size segment claims a picture of 2174x8978435"},
        {"tall.jp2", GridHeaderInJp2(tall, false), "size segment claims a picture of 2174x8978435"},
        {"scaled.j2k", scaled, "size segment claims a picture of 16384x16320"},
        {"scaled.jp2", GridHeaderInJp2(scaled, true),
         "size segment claims a picture of 16384x16320"},
        {"wide-box.jp2", WithImageHeaderSize(smallJp2, 8193, 3),
         "image header box claims a picture of 8193x3"},
        {"empty-box.jp2", WithImageHeaderSize(smallJp2, 4, 0),
         "image header box claims a picture of 4x0"},
        {"many-tiles.j2k", GridHeaderJ2k(8192, 8192, 128, 128),
         "64x64 tiles of 128x128 over a picture of 8192x8192"},
        {"past-the-cap.j2k", GridHeaderJ2k(8192, 8192, 256, 248),
         "32x34 tiles of 256x248 over a picture of 8192x8192"},
        {"components.j2k", SizeSegmentJ2k(8192, 8192, 256, 16384), "16384 components"},
        {"five.j2k", SizeSegmentJ2k(64, 64, 64, 5), "5 components"},
        {"palette.jp2", filetest::ReadAll(corpus + "palette-255-of-1024x1024.jp2"),
         "a palette of 255 components"},
        {"five-columns.jp2", PaletteJp2(EncodeJp2(bare), 4, 3, 5), "a palette of 5 components"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string log = Jp2Refused(c.name, c.bytes, c.logged);
        // Refused before the decoder read a byte: it logged nothing.
        EXPECT_EQ(log.find("JPEG-2000:"), std::string::npos) << log;
    }

    // At the limit, in a JP2 file and in a bare codestream, a picture loads.
    SetMaxImageSide(4);
    struct Loads
    {
        const char* name;
        std::string bytes;
        uint32_t pixel;
    } const loads[] = {
        {"small.jp2", smallJp2, 0xFF5A5A5Au},
        {"small.j2k", EncodeJp2(bare), 0xFF5A5A5Au},
        {"colours.jp2", PaletteJp2(EncodeJp2(bare), 4, 3, 3), 0xFF5A5B5Cu},
        {"opacity.jp2", PaletteJp2(EncodeJp2(bare), 4, 3, 4), 0x5D5A5B5Cu},
    };
    for (const Loads& c : loads)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        assets_.Put(c.name, c.bytes);
        Decoded d;
        Jp2(d, c.name, 0);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.w, 4);
        EXPECT_EQ(d.h, 3);
        EXPECT_EQ(d.At(3, 2), c.pixel);
    }
    SetMaxImageSide(3);
    Decoded over;
    Jp2(over, "small.j2k", 0);
    EXPECT_FALSE(over.ok);
}

// A one-tile grey codestream of width x height whose coding segment asks for
// `levels` decomposition levels, `layers` layers, code-blocks of
// 2^blockExp x 2^blockExp and (with precinctExp >= 0) precincts of
// 2^precinctExp (at least 2 x 2 above the lowest level, as the decoder
// requires); the tile holds a few bytes of data. In
// tilePart the coding segment sits in the tile-part header instead, after a
// harmless one in the main header.
std::string CodingJ2k(uint32_t width, uint32_t height, int levels, int layers, int blockExp,
                      int precinctExp, bool tilePart = false)
{
    auto be32 = [](uint32_t v)
    { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto cod = [&](int nl, int ly, int cb, int pp)
    {
        std::string body{char(pp >= 0 ? 1 : 0), 0, char(ly >> 8), char(ly & 0xFF), 0, char(nl),
                         char(cb - 2), char(cb - 2), 0, 1};
        if (pp >= 0)
            for (int r = 0; r <= nl; ++r) body += char((r == 0 ? pp : std::max(pp, 1)) * 0x11);
        const size_t n = body.size() + 2;
        return std::string("\xFF\x52", 2) + char(n >> 8) + char(n & 0xFF) + body;
    };
    std::string bytes("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
    for (uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) bytes += be32(v);
    bytes += std::string("\x00\x01\x07\x01\x01", 5);
    bytes += tilePart ? cod(1, 1, 6, -1) : cod(levels, layers, blockExp, precinctExp);
    std::string qcd{char(0x40)};
    qcd += std::string(size_t(1 + 3 * levels), char(0x48));
    bytes += std::string("\xFF\x5C", 2) + char((qcd.size() + 2) >> 8) + char((qcd.size() + 2) & 0xFF) + qcd;
    const std::string tileHead = tilePart ? cod(levels, layers, blockExp, precinctExp) : std::string();
    const std::string data("\x80\x00\x00\x00", 4);
    const uint32_t psot = uint32_t(12 + tileHead.size() + 2 + data.size());
    bytes += std::string("\xFF\x90\x00\x0A\x00\x00", 6) + be32(psot) + std::string("\x00\x01", 2);
    return bytes + tileHead + std::string("\xFF\x93", 2) + data + std::string("\xFF\xD9", 2);
}

// What the decoder builds for each tile follows the coding segments, not the
// picture: about a hundred bytes asking for 1 x 1 precincts over 8192 x 8192
// took over 100 s and 11 GB, 4 x 4 code-blocks 17 s and 1.9 GB, 65,535
// layers seconds.
// Those are counted from the main and tile-part headers before the decoder
// reads them and refused past what the picture's size and the file's bytes
// warrant; pictures coded with small code-blocks, small precincts and many
// layers at their own size still load.
TEST_F(ImageDecoder, Jp2CodingThatBuildsMoreThanThePictureNeedsIsRefused)
{
    // Each refusal is at once; a coding let through decodes for minutes.
    const testdeadline::TTestDeadline deadline(120, "a coding that builds too much was decoded, not refused");
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"precincts.j2k", CodingJ2k(8192, 8192, 5, 1, 6, 0), "precinct and code-block records"},
        {"blocks.j2k", CodingJ2k(8192, 8192, 5, 1, 2, -1), "precinct and code-block records"},
        {"layers.j2k", CodingJ2k(8192, 8192, 5, 65535, 6, -1), "packets (at most"},
        {"in-tile.j2k", CodingJ2k(8192, 8192, 5, 1, 2, -1, true), "precinct and code-block records"},
        {"in-tile.jp2", GridHeaderInJp2(CodingJ2k(4096, 4096, 3, 1, 6, 0, true), false),
         "precinct and code-block records"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        const std::string log = Jp2Refused(c.name, c.bytes, c.logged);
        EXPECT_EQ(log.find("JPEG-2000:"), std::string::npos) << log;
    }

    struct Loads
    {
        int side, blockSide, precinctSide, layers;
    } const loads[] = {{256, 16, 0, 1}, {128, 4, 0, 1}, {128, 64, 16, 1}, {64, 0, 0, 12}};
    for (const Loads& c : loads)
    {
        SCOPED_TRACE(c.blockSide);
        Jp2Spec s = GreySquare(c.side, 120, 9);
        s.blockSide = c.blockSide;
        s.precinctSide = c.precinctSide;
        s.layers = c.layers;
        const std::string bytes = EncodeJp2(s);
        ASSERT_FALSE(bytes.empty());
        assets_.Put("coded.jp2", bytes);
        assets_.NewLog();
        Decoded d;
        Jp2(d, "coded.jp2", 0);
        ASSERT_TRUE(d.ok) << assets_.NewLog();
        EXPECT_EQ(d.At(0, 0), 0xFF787878u);
        EXPECT_EQ(d.At(c.side - 1, c.side - 1), 0xFF090909u);
    }
}

// Codestream segments for the tests below: a marker and its body; a COD of
// `levels` levels, code-blocks of 2^blockExp and (with precinctExp >= 0)
// precincts of 2^precinctExp (2 x 2 at least above the lowest level); the
// same for one component as a COC.
std::string J2kSegment(unsigned marker, const std::string& body)
{
    const size_t n = body.size() + 2;
    return std::string{char(0xFF), char(marker & 0xFF), char(n >> 8), char(n & 0xFF)} + body;
}

std::string J2kStyle(int levels, int blockExp, int precinctExp)
{
    std::string s{char(levels), char(blockExp - 2), char(blockExp - 2), 0, 1};
    if (precinctExp >= 0)
        for (int r = 0; r <= levels; ++r) s += char((r == 0 ? precinctExp : std::max(precinctExp, 1)) * 0x11);
    return s;
}

std::string J2kCod(int levels, int blockExp, int precinctExp)
{
    return J2kSegment(0x52, std::string{char(precinctExp >= 0 ? 1 : 0), 0, 0, 1, 0} +
                                J2kStyle(levels, blockExp, precinctExp));
}

std::string J2kCoc(int component, int levels, int blockExp, int precinctExp)
{
    return J2kSegment(0x53, std::string{char(component), char(precinctExp >= 0 ? 1 : 0)} +
                                J2kStyle(levels, blockExp, precinctExp));
}

// A one-tile grey codestream of side x side whose main header holds
// mainHead (before its quantization segment) and whose tile comes in one
// tile-part for each of tileHeads, each with a few bytes of data.
std::string J2kWithHeaders(uint32_t side, const std::string& mainHead,
                           const std::vector<std::string>& tileHeads)
{
    auto be32 = [](uint32_t v)
    { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string bytes("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
    for (uint32_t v : {side, side, 0u, 0u, side, side, 0u, 0u}) bytes += be32(v);
    bytes += std::string("\x00\x01\x07\x01\x01", 5) + mainHead;
    bytes += J2kSegment(0x5C, std::string{char(0x40)} + std::string(16, char(0x48)));
    const std::string data("\x80\x00\x00\x00", 4);
    for (size_t i = 0; i < tileHeads.size(); ++i)
    {
        const uint32_t psot = uint32_t(12 + tileHeads[i].size() + 2 + data.size());
        bytes += std::string("\xFF\x90\x00\x0A\x00\x00", 6) + be32(psot) + char(i) +
                 char(tileHeads.size()) + tileHeads[i] + std::string("\xFF\x93", 2) + data;
    }
    return bytes + std::string("\xFF\xD9", 2);
}

// The coding is counted as the decoder reads it. The decoder takes coding
// style segments in their order, a COD after a COC applying to every
// component, and reads an unknown marker not by its length but by searching
// on for a marker it knows, so a segment inside one counts. A COC and then a
// COD with 1 x 1 precincts (94 bytes at 2048 x 2048: 16.5 s and 2.36 GB) was
// counted at the COC; so was the same in a JP2 file or a tile-part header,
// and a COC inside an unknown marker was not counted at all. (At 512 x 512
// here: what the decoder builds is still past the limit, and loads take
// seconds instead of minutes where the count is wrong.)
TEST_F(ImageDecoder, Jp2CodingIsCountedAsTheDecoderReadsIt)
{
    const std::string plain = J2kCod(5, 6, -1), costly = J2kCod(5, 4, 0);
    const std::string plainCoc = J2kCoc(0, 5, 6, -1), costlyCoc = J2kCoc(0, 5, 4, 0);
    const std::string cocThenCod = J2kWithHeaders(512, plainCoc + costly, {""});
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"coc-then-cod.j2k", cocThenCod, "precinct and code-block records"},
        {"coc-then-cod.jp2", WithImageHeaderSize(GridHeaderInJp2(cocThenCod, false), 512, 512),
         "precinct and code-block records"},
        {"coc-then-cod-in-tile.j2k", J2kWithHeaders(512, plain, {plainCoc + costly}),
         "precinct and code-block records"},
        {"cod-then-coc.j2k", J2kWithHeaders(512, plain + costlyCoc, {""}),
         "precinct and code-block records"},
        {"second-cod.j2k", J2kWithHeaders(512, plain + costly, {""}), "precinct and code-block records"},
        // The worst of a tile's tile-part headers counts.
        {"tile-parts.j2k", J2kWithHeaders(512, plain, {costly, plain}), "precinct and code-block records"},
        {"coc-in-unknown.j2k",
         J2kWithHeaders(512, plain + J2kSegment(0x70, std::string(2, '\0') + costlyCoc), {""}),
         "marker 0xFF70 in a main header"},
        {"cod-after-end.j2k",
         J2kWithHeaders(512, plain + J2kSegment(0xD9, std::string(2, '\0') + costly), {""}),
         "marker 0xFFD9 in a main header"},
        {"unknown-in-tile.j2k", J2kWithHeaders(512, plain, {J2kSegment(0x70, std::string(2, '\0'))}),
         "marker 0xFF70 in a tile-part header"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        const std::string log = Jp2Refused(c.name, c.bytes, c.logged);
        EXPECT_EQ(log.find("JPEG-2000:"), std::string::npos) << log;
    }

    // Coded at their own size, the same headers load: the check reads them
    // as the decoder does, a COC after the COD, a comment between them.
    struct Loads
    {
        const char* name;
        std::string bytes;
    } const loads[] = {
        {"cod-then-coc.j2k", J2kWithHeaders(64, plain + plainCoc, {""})},
        {"coc-then-cod.j2k", J2kWithHeaders(64, plainCoc + plain, {""})},
        {"comment.j2k", J2kWithHeaders(64, plain + J2kSegment(0x64, std::string("\0\x01note", 6)), {plainCoc})},
    };
    for (const Loads& c : loads)
    {
        SCOPED_TRACE(c.name);
        assets_.Put(c.name, c.bytes);
        assets_.NewLog();
        Decoded d;
        Jp2(d, c.name, 0);
        EXPECT_TRUE(d.ok) << assets_.NewLog();
        EXPECT_EQ(d.w, 64);
    }
}

// One tile-part of tile 0 for J2kTileParts: its header, its data, its
// tile-part length (kExactLength: what header and data take) and the count
// of tile-parts it gives for the tile (0: not given).
constexpr uint32_t kExactLength = 0xFFFFFFFFu;
struct J2kPart
{
    std::string head;
    std::string data = std::string("\x80\x00\x00\x00", 4);
    uint32_t length = kExactLength;
    int parts = 0;
};

// A one-tile grey codestream of side x side with a plain coding style in
// its main header and tile 0 in the tile-parts given.
std::string J2kTileParts(uint32_t side, const std::vector<J2kPart>& tileParts)
{
    auto be32 = [](uint32_t v)
    { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string bytes("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
    for (uint32_t v : {side, side, 0u, 0u, side, side, 0u, 0u}) bytes += be32(v);
    bytes += std::string("\x00\x01\x07\x01\x01", 5) + J2kCod(5, 6, -1);
    bytes += J2kSegment(0x5C, std::string{char(0x40)} + std::string(16, char(0x48)));
    for (size_t i = 0; i < tileParts.size(); ++i)
    {
        const J2kPart& p = tileParts[i];
        const uint32_t length =
            p.length == kExactLength ? uint32_t(12 + p.head.size() + 2 + p.data.size()) : p.length;
        bytes += std::string("\xFF\x90\x00\x0A\x00\x00", 6) + be32(length) + char(i) + char(p.parts) +
                 p.head + std::string("\xFF\x93", 2) + p.data;
    }
    return bytes + std::string("\xFF\xD9", 2);
}

// The decoder reads every tile-part of a codestream, each from where the
// length of the one before it says, by its own rules for that length: 12
// (a tile-part of its header alone) and lengths that leave no room for the
// start of data take the tile-part on past its start of data; 0 runs the
// tile-part to the end of the codestream. The count stopped at a length
// below 14 and missed the coding of the tile-parts behind it: an empty
// tile-part (length 12, start of data alone) before one asking for 1 x 1
// precincts and 4 x 4 code-blocks cost 6.9 s and 594 MB at 1024 x 1024 and
// asked for 4 GB at 4096 x 4096. (At 512 x 512 here: still past the limit,
// a second and more where the count is wrong.)
TEST_F(ImageDecoder, Jp2EveryTilePartTheDecoderReadsIsCounted)
{
    const testdeadline::TTestDeadline deadline(120, "a tile-part's coding was decoded, not refused");
    (void)LargestAllocation::Available();
    const std::string costly = J2kCod(5, 4, 0);
    const std::string comment = J2kSegment(0x64, std::string("\0\x01note", 6));
    const J2kPart empty{"", "", 12, 0};
    const J2kPart last{costly, std::string("\x80\x00\x00\x00", 4), kExactLength, 0};
    struct Case
    {
        const char* name;
        std::vector<J2kPart> parts;
    } const refused[] = {
        {"empty-first", {{"", "", 12, 2}, {costly, std::string("\x80\x00\x00\x00", 4), kExactLength, 2}}},
        {"parts-not-given", {empty, last}},
        {"several-empty", {empty, empty, empty, last}},
        // A byte of data past a length of 12 (the decoder takes 13 for no
        // length at all, and refuses the file, so 12 + 1 needs a header).
        {"one-byte-over-its-header", {{comment, "\x80", uint32_t(12 + comment.size() + 1)}, last}},
        {"header-fills-its-length", {{comment, "", uint32_t(12 + comment.size())}, last}},
        {"length-zero-last", {J2kPart{}, {costly, std::string("\x80\x00\x00\x00", 4), 0}}},
        {"past-the-end-last", {J2kPart{}, {costly, std::string("\x80\x00\x00\x00", 4), 100000}}},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".j2k";
        const LargestAllocation watch;
        const std::string log =
            Jp2Refused(name, J2kTileParts(512, c.parts), "precinct and code-block records");
        EXPECT_EQ(log.find("JPEG-2000:"), std::string::npos) << log;
        EXPECT_LE(watch.Bytes(), size_t(1) << 20);
    }

    // The same tile-parts ahead of plain coding load, and the coding the
    // decoder never reads (behind a tile-part that runs to the end, or one
    // it gives up on) is not counted against the picture.
    const std::string plain = J2kCod(5, 6, -1);
    struct Loads
    {
        const char* name;
        std::vector<J2kPart> parts;
        bool decodes;
    } const loads[] = {
        {"empty-then-plain", {{"", "", 12, 2}, {plain, std::string("\x80\x00\x00\x00", 4), kExactLength, 2}}, true},
        {"several-empty-then-plain", {empty, empty, empty, J2kPart{plain}}, true},
        {"header-fills-then-plain", {{comment, "", uint32_t(12 + comment.size())}, J2kPart{plain}}, true},
        {"length-zero-then-plain", {J2kPart{}, {plain, std::string("\x80\x00\x00\x00", 4), 0}}, true},
        {"length-zero-before-costly", {{"", std::string("\x80\x00\x00\x00", 4), 0}, last}, true},
        {"length-13-before-costly", {{"", "\x80", 13}, last}, false},
        {"past-the-end-before-costly", {{"", std::string("\x80\x00\x00\x00", 4), 100000}, last}, false},
    };
    for (const Loads& c : loads)
    {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".j2k";
        assets_.Put(name, J2kTileParts(512, c.parts));
        assets_.NewLog();
        Decoded d;
        Jp2(d, name, 0);
        const std::string log = assets_.NewLog();
        EXPECT_EQ(d.ok, c.decodes) << log;
        EXPECT_EQ(log.find("precinct and code-block records"), std::string::npos) << log;
        if (d.ok)
        {
            EXPECT_EQ(d.w, 512);
        }
    }
}

// A JPEG's bytes with the picture size in its frame header replaced and its
// scan data cut to `keep` bytes.
std::string ClaimingJpeg(std::string file, uint16_t width, uint16_t height, size_t keep)
{
    size_t sof = file.find("\xFF\xC0");
    if (sof == std::string::npos) return {};
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xFF);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xFF);
    const size_t sos = file.find("\xFF\xDA");
    if (sos == std::string::npos) return {};
    const size_t data = sos + 2 + (size_t(uint8_t(file[sos + 2])) << 8 | uint8_t(file[sos + 3]));
    return keep == std::string::npos ? file : file.substr(0, data + keep);
}

// A PNG's bytes with the height in its header replaced (and the header's
// check value made again).
std::string WithPngHeight(std::string file, uint32_t height)
{
    const size_t at = file.find("IHDR");
    if (at == std::string::npos || file.size() < at + 21) return {};
    for (int i = 0; i < 4; ++i) file[at + 8 + size_t(i)] = char((height >> (24 - 8 * i)) & 0xFF);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at; i < at + 17; ++i)
    {
        crc ^= uint8_t(file[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) file[at + 17 + size_t(i)] = char((crc >> (24 - 8 * i)) & 0xFF);
    return file;
}

// A picture's block costs what the picture holds: a strip one pixel high
// took a square of its long side (8192 x 8192, 256 MB), and a header claiming
// 8192 x 8192 over two bytes of data took the whole block before a row
// arrived. Now a strip costs its own rows, and a file that cannot hold the
// picture it claims is refused (a PNG from its size, as deflate shrinks at
// most 1032 times; a JPEG once its data has ended and the rows still to be
// made up are far more than the file gave), each with a log line naming it
// and none with a large allocation. (A JPEG of several scans is read whole
// into the library's own arrays, which its memory limit holds.) A JPEG cut short whose picture is small
// still loads (JpegCutAfterItsHeaderStillLoads), and so does a picture
// large enough for its block to grow as rows arrive.
TEST_F(ImageDecoder, EveryLoadCostsWhatItsPictureHolds)
{
    (void)LargestAllocation::Available();  // hooks installed before the loads
    const std::vector<uint32_t> strip(8192, 0xFF204060u);
    assets_.Put("strip.png", imagefx::PngFromArgb(1, 8192, strip, false));
    assets_.Put("strip.jpg", EncodeJpeg(1, 8192, 1, std::vector<uint8_t>(8192, 120)));
    assets_.Put("wide.png", imagefx::PngFromArgb(8192, 1, strip, false));
    struct Strip
    {
        const char* name;
        bool png;
        int w, h;
    } const strips[] = {{"strip.png", true, 1, 8192}, {"strip.jpg", false, 1, 8192},
                        {"wide.png", true, 8192, 1}};
    for (const Strip& c : strips)
    {
        SCOPED_TRACE(c.name);
        Decoded d;
        const size_t largest = LoadWatched(d, c.name, c.png);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.w, c.w);
        EXPECT_EQ(d.h, c.h);
        EXPECT_EQ(d.s, 8192);
        EXPECT_EQ(size_t(d.Across()) * size_t(d.Down()), 8192u);
        EXPECT_LE(largest, size_t(1) << 20);
        EXPECT_NEAR(int(d.At(c.w - 1, c.h - 1) & 0xFF), c.png ? 0x60 : 120, 2);
    }

    // A 16 x 16 grey picture whose header claims 8192 x 8192, its data cut to
    // two bytes; a PNG of 8192 x 8192 whose rows are a few bytes.
    const std::string claiming =
        ClaimingJpeg(EncodeJpeg(16, 16, 1, std::vector<uint8_t>(256, 90)), 8192, 8192, 2);
    // Its data whole, ended by its end marker: the decoder makes the rest up
    // without reading past the file's end.
    const std::string claimingWhole = ClaimingJpeg(
        EncodeJpeg(16, 16, 1, std::vector<uint8_t>(256, 90)), 8192, 8192, std::string::npos);
    ASSERT_FALSE(claiming.empty());
    ASSERT_FALSE(claimingWhole.empty());
    PngSpec row;
    row.width = 8192;
    row.colorType = 0;
    row.bitDepth = 1;
    row.rows.assign(1, std::vector<uint8_t>(1024, 0));
    const std::string hugePng = WithPngHeight(EncodePng(row), 8192);
    struct Refused
    {
        const char* name;
        std::string bytes;
        bool png;
        const char* logged;
    } const refused[] = {
        {"claims.jpg", claiming, false, "the data ends after row"},
        {"claims-whole.jpg", claimingWhole, false, "the data ends after row"},
        {"claims.png", hugePng, true, "too small for the picture its header claims"},
    };
    for (const Refused& c : refused)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        assets_.Put(c.name, c.bytes);
        assets_.NewLog();
        Decoded d;
        const size_t largest = LoadWatched(d, c.name, c.png);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.px, nullptr);
        const std::string log = assets_.NewLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find(c.name), std::string::npos) << log;
        EXPECT_LE(largest, size_t(1) << 20);
    }

    // Large and whole: the block grows with its rows and the picture loads.
    std::vector<uint8_t> grey(size_t(4096) * 300);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i / 4096 % 200);
    assets_.Put("large.jpg", EncodeJpeg(4096, 300, 1, grey));
    Decoded large;
    Jpeg(large, "large.jpg");
    ASSERT_TRUE(large.ok);
    EXPECT_EQ(large.Down(), 512);
    EXPECT_NEAR(int(large.At(4095, 299) & 0xFF), 299 % 200, 3);
    EXPECT_EQ(large.At(0, 300), 0u);
    EXPECT_EQ(large.At(4095, 511), 0u);
}

// A JPEG marker segment.
std::string JpegSegment(unsigned marker, const std::string& body)
{
    const size_t n = body.size() + 2;
    return std::string{char(0xFF), char(marker & 0xFF), char(n >> 8), char(n & 0xFF)} + body;
}

// The start of a JPEG of side x side in `components` components (each
// sampled 1 x 1) with frame marker `frame`: a quantization table of ones,
// the frame and, for a Huffman frame, a DC table whose one code (0) says
// "no change" and an AC table whose codes 0 to 14 (four bits each) are the
// runs of 2^r or more blocks with nothing in the band.
std::string JpegHead(uint16_t side, unsigned frame, int components)
{
    std::string b("\xFF\xD8", 2);
    b += JpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    std::string sof{8, char(side >> 8), char(side & 0xFF), char(side >> 8), char(side & 0xFF),
                    char(components)};
    for (int c = 1; c <= components; ++c) sof += std::string{char(c), 0x11, 0};
    b += JpegSegment(frame, sof);
    if (frame == 0xC0 || frame == 0xC2)
    {
        std::string dc(1, '\0');
        dc += std::string{1} + std::string(15, '\0') + std::string(1, '\0');
        std::string ac(1, '\x10');
        ac += std::string(3, '\0') + char(15) + std::string(12, '\0');
        for (int r = 0; r < 15; ++r) ac += char(r << 4);
        b += JpegSegment(0xC4, dc) + JpegSegment(0xC4, ac);
    }
    return b;
}

// A scan header of the given components (1-based ids) over band ss..se.
std::string JpegScan(int firstComponent, int count, int ss, int se)
{
    std::string sos(1, char(count));
    for (int c = firstComponent; c < firstComponent + count; ++c) sos += std::string{char(c), 0};
    return JpegSegment(0xDA, sos + std::string{char(ss), char(se), 0});
}

// A JPEG whose one scan of every component holds no data: the end follows.
std::string EmptyScanJpeg(uint16_t side, unsigned frame, int components)
{
    const bool progressive = frame == 0xC2 || frame == 0xCA;
    return JpegHead(side, frame, components) + JpegScan(1, components, 0, progressive ? 0 : 63) +
           std::string("\xFF\xD9", 2);
}

// Bits written as a scan's entropy-coded data (0xFF stuffed, the last byte
// filled with ones).
struct ScanBits
{
    std::string bytes;
    uint32_t acc = 0;
    int count = 0;
    void Put(uint32_t bits, int n)
    {
        for (int i = n - 1; i >= 0; --i)
        {
            acc = acc << 1 | ((bits >> i) & 1u);
            if (++count == 8)
            {
                bytes += char(acc);
                if (acc == 0xFF) bytes += '\0';
                acc = 0;
                count = 0;
            }
        }
    }
    std::string Done()
    {
        if (count > 0) Put(0xFF, 8 - count);
        return bytes;
    }
};

// A flat grey progressive JPEG of side x side (a multiple of 8): a DC scan
// saying "no change" for every block, then `acScans` scans of the whole AC
// band each saying in runs that no block has anything in it (a few bytes
// each), or with `empty` holding no data at all.
std::string ManyScanJpeg(uint16_t side, int acScans, bool empty = false)
{
    const uint32_t blocks = uint32_t(side / 8) * uint32_t(side / 8);
    ScanBits dc;
    for (uint32_t i = 0; i < blocks; ++i) dc.Put(0, 1);
    ScanBits ac;
    for (uint32_t left = blocks; left > 0;)
    {
        const uint32_t run = std::min<uint32_t>(left, 32767);
        int r = 0;
        while ((2u << r) <= run) ++r;
        ac.Put(uint32_t(r), 4);
        ac.Put(run - (1u << r), r);
        left -= run;
    }
    const std::string acData = empty ? std::string() : ac.Done();
    std::string b = JpegHead(side, 0xC2, 1) + JpegScan(1, 1, 0, 0) + dc.Done();
    for (int i = 0; i < acScans; ++i) b += JpegScan(1, 1, 1, 63) + acData;
    return b + std::string("\xFF\xD9", 2);
}

// A scan whose data ends at once is made up from nothing: the Huffman
// decoder warns when it needs bits past the end and such a picture was
// refused, but the arithmetic decoder goes on with zeros silently, and 96
// bytes (a frame of 8192 x 8192, a scan, the end) gave the whole picture
// (1.5 s, 266 MB). The end of a scan's data is now taken where the decoder
// reaches a marker, whatever the coding, and the rows made up from there
// count against the file's bytes as for a file cut short. Real pictures
// coded either way still load.
TEST_F(ImageDecoder, JpegScanDataThatEndsAtOnceIsRefusedWhateverItsCoding)
{
    const std::string arithmetic = EmptyScanJpeg(8192, 0xC9, 1);
    EXPECT_EQ(arithmetic.size(), 96u);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"arithmetic.jpg", arithmetic, "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        {"arithmetic-colour.jpg", EmptyScanJpeg(4096, 0xC9, 3),
         "an arithmetic-coded picture of 4096x4096 from 0 bytes"},
        {"arithmetic-progressive.jpg", EmptyScanJpeg(2048, 0xCA, 1),
         "an arithmetic-coded picture of 2048x2048 from 0 bytes"},
        {"huffman.jpg", EmptyScanJpeg(8192, 0xC0, 1), "the data ends after row 0"},
        {"huffman-progressive.jpg", EmptyScanJpeg(2048, 0xC2, 1), "the data ends after row 0"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        JpegRefused(c.name, c.bytes, c.logged);
    }

    // Arithmetic coding ends a scan's data early where the rest is plain: a
    // picture whose lower seven eighths are one grey ends its data at row
    // 264 of 2048, and loads.
    std::vector<uint8_t> grey(size_t(2048) * 2048, 100);
    for (size_t i = 0; i < grey.size() / 8; ++i) grey[i] = uint8_t((i % 2048) / 16 + (i / 2048) / 4);
    for (const bool progressive : {false, true})
    {
        SCOPED_TRACE(progressive);
        assets_.Put("coded.jpg", EncodeJpeg(2048, 2048, 1, grey, 90, progressive, true));
        Decoded d;
        Jpeg(d, "coded.jpg");
        ASSERT_TRUE(d.ok) << assets_.NewLog();
        for (int y : {0, 200, 255, 1000, 2047})
            for (int x : {0, 1024, 2047})
                EXPECT_NEAR(int(d.At(x, y) & 0xFF), int(grey[size_t(y) * 2048 + size_t(x)]), 4);
    }
}

// An arithmetic-coded picture (or with `frame` another) of side x side grey
// samples in restart intervals of `interval` blocks, its scan's data given
// as `data` (restart markers, bytes of data).
std::string ArithmeticIntervalsJpeg(uint16_t side, uint16_t interval, const std::string& data,
                                    unsigned frame = 0xC9)
{
    return JpegHead(side, frame, 1) +
           JpegSegment(0xDD, std::string{char(interval >> 8), char(interval & 0xFF)}) +
           JpegScan(1, 1, 0, 63) + data + std::string("\xFF\xD9", 2);
}

// A JPEG's bytes with a segment put in after its start marker.
std::string WithSegment(std::string file, unsigned marker, size_t segmentBytes)
{
    return file.insert(2, JpegSegment(marker, std::string(segmentBytes - 4, 'c')));
}

// `count` restart markers in their turn, each after `bytes` of scan data.
std::string RestartMarkers(int count, const std::string& bytes = {})
{
    std::string b;
    for (int i = 0; i < count; ++i) b += bytes + std::string{char(0xFF), char(0xD0 + i % 8)};
    return b;
}

// An arithmetic-coded scan codes any number of plain blocks in next to no
// bytes, so where its data ends tells nothing: 136 bytes (an 8192 x 8192
// frame in restart intervals of 65,535 blocks, 17 restart markers where its
// data should be) gave the whole picture (2.7 s, 259 MB), and a 16,400-byte
// comment before a frame whose data ends at once bought the same (1.4 s,
// 260 MB), as every byte of the file counted. An arithmetic-coded picture
// now costs at most so much for each byte of its scans' entropy-coded data
// (what a comment, a table or a marker holds does not count), whatever its
// restart intervals; the Huffman form of the first was and is refused.
TEST_F(ImageDecoder, JpegArithmeticPicturesCostWhatTheirScanDataHolds)
{
    const testdeadline::TTestDeadline deadline(60, "an arithmetic picture of no data was decoded, not refused");
    const std::string markers = ArithmeticIntervalsJpeg(8192, 65535, RestartMarkers(17));
    ASSERT_EQ(markers.size(), 136u);
    const std::string comment = WithSegment(EmptyScanJpeg(8192, 0xC9, 1), 0xFE, 16400);
    ASSERT_EQ(comment.size(), 16400u + 96u);
    const std::string corpus = ORVELLE_SOURCE_DIR "/fuzz/corpus/jpeg/";
    EXPECT_EQ(filetest::ReadAll(corpus + "arithmetic-restart-markers-only-of-8192x8192.jpg"), markers);
    EXPECT_EQ(filetest::ReadAll(corpus + "arithmetic-comment-16400-of-8192x8192.jpg"), comment);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } const refused[] = {
        {"markers.jpg", markers, "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        {"comment.jpg", comment, "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        // A byte of data before each restart marker.
        {"a-byte-each.jpg", ArithmeticIntervalsJpeg(8192, 65535, RestartMarkers(17, "\x5A")),
         "an arithmetic-coded picture of 8192x8192 from 17 bytes"},
        // Application data does not count, nor what follows the image's
        // end, nor a scan after the one that codes the whole picture (the
        // decoder reads it only after the last row).
        {"application-data.jpg", WithSegment(markers, 0xE1, 20000),
         "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        {"after-the-end.jpg", markers + std::string(20000, '\x5A'),
         "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        {"second-scan.jpg",
         ArithmeticIntervalsJpeg(
             8192, 65535, RestartMarkers(17) + JpegScan(1, 1, 0, 63) + std::string(20000, '\x5A')),
         "an arithmetic-coded picture of 8192x8192 from 0 bytes"},
        {"huffman.jpg", ArithmeticIntervalsJpeg(8192, 65535, RestartMarkers(17), 0xC0),
         "the data ends after row 0"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        JpegRefused(c.name, c.bytes, c.logged);
    }

    // Small enough to be made up whole, the same coding loads; so does a
    // real arithmetic-coded picture in restart intervals, its data counted
    // across them.
    assets_.Put("small.jpg", ArithmeticIntervalsJpeg(1024, 4095, RestartMarkers(4)));
    Decoded small;
    Jpeg(small, "small.jpg");
    ASSERT_TRUE(small.ok) << assets_.NewLog();
    EXPECT_EQ(small.w, 1024);

    std::vector<uint8_t> grey(size_t(2048) * 2048);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((i % 2048) / 16 + (i / 2048) / 16 + (i * 2654435761u >> 29));
    assets_.Put("coded.jpg", EncodeJpeg(2048, 2048, 1, grey, 95, false, true, 4));
    Decoded coded;
    Jpeg(coded, "coded.jpg");
    ASSERT_TRUE(coded.ok) << assets_.NewLog();
    for (int y : {0, 1000, 2047})
        for (int x : {0, 1024, 2047})
            EXPECT_NEAR(int(coded.At(x, y) & 0xFF), int(grey[size_t(y) * 2048 + size_t(x)]), 4);
}

// Each scan costs the decoder its blocks however little data it holds: a
// progressive file of 25,000 scans in 250 KB took 18 s at 2048 x 2048. The
// blocks the scans cover are bounded by the picture's (plus a free share
// for small ones); a progressive picture of a few scans still loads.
TEST_F(ImageDecoder, JpegScansAreBoundedByThePicture)
{
    const std::string few = ManyScanJpeg(512, 10);
    assets_.Put("few.jpg", few);
    Decoded d;
    Jpeg(d, "few.jpg");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.At(0, 0), 0xFF808080u);
    EXPECT_EQ(d.At(511, 511), 0xFF808080u);

    struct Case
    {
        const char* name;
        std::string bytes;
    } const refused[] = {
        {"many.jpg", ManyScanJpeg(512, 400)},
        // Empty scans of a picture small enough to be made up whole.
        {"many-empty.jpg", ManyScanJpeg(1024, 400, true)},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        JpegRefused(c.name, c.bytes, "scans of a");
    }
}

}  // namespace
