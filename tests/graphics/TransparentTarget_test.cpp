// Drawing into a transparent render target, read back on the headless
// display: text, fills and textured quads keep their colours and their
// coverage, and what was not drawn stays transparent over the background.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "graphics/TextGraphic.h"
#include "graphics/Texture.h"
#include "support/TextDisplay.h"

namespace
{

constexpr int kTargetW = 160, kTargetH = 120;
constexpr int kTexW = 64, kTexH = 32;
// Where a target texture lands when drawn centred on the screen's middle.
constexpr int kLeft = (kTargetW - kTexW) / 2, kTop = (kTargetH - kTexH) / 2;
constexpr uint32_t kBackground = 0x3050A0u;

uint32_t Rgb(const TFloatVector4& c)
{
    auto byte = [](float v) { return uint32_t(v * 255.0f + 0.5f); };
    return byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

class TransparentTargetTest : public TextDisplayTest
{
protected:
    TransparentTargetTest() : TextDisplayTest(kTargetW, kTargetH) {}

    // A new kTexW x kTexH texture with what draw drew into it as a
    // transparent target; the back buffer holds something else before.
    TTextureRef RenderInto(const std::function<void()>& draw)
    {
        TTextureRef target = TTexture::CreateEmpty(kTexW, kTexH, true);
        if (!target) return target;
        display_.Device()->ColorFill(nullptr, {0, 0, kTargetW, kTargetH}, 0xFFC0C0C0u);
        if (!display_.dc->BeginRenderTarget(target, kRenderTargetTransparent)) return nullptr;
        {
            TScoped2d block;
            draw();
        }
        display_.dc->EndRenderTarget();
        return target;
    }

    // The screen after draw ran over the background, rows of kTargetW pixels.
    std::vector<uint32_t> Screen(const std::function<void()>& draw)
    {
        display_.Device()->ColorFill(nullptr, {0, 0, kTargetW, kTargetH}, 0xFF000000u | kBackground);
        EXPECT_TRUE(display_.dc->BeginDraw(false));
        {
            TScoped2d block;
            draw();
        }
        display_.dc->EndDraw(false);
        std::vector<uint32_t> px = ReadBack(kTargetW, kTargetH);
        for (uint32_t& p : px) p &= 0x00FFFFFFu;
        return px;
    }

    std::vector<uint32_t> ScreenWith(const TTextureRef& texture)
    {
        return Screen([&] { texture->Draw(TDrawParams(TFloatPoint(kTargetW / 2, kTargetH / 2), 1, 1, 0)); });
    }

    std::vector<uint32_t> Texels(const TTextureRef& texture)
    {
        std::vector<uint32_t> out;
        const TLockedPixels px(texture);
        if (!px) return out;
        for (int y = 0; y < kTexH; ++y) out.insert(out.end(), px.Row(y), px.Row(y) + kTexW);
        return out;
    }
};

}  // namespace

// The intro card draws each text once into a texture and then draws the
// texture: the result must look like the text drawn straight onto the
// screen, in its colour, with the background around and between the glyphs.
TEST_F(TransparentTargetTest, TextKeepsItsColourAndCoverage)
{
    const TFloatVector4 colours[] = {{1, 1, 1, 1}, {0, 0.75f, 0.75f, 1}, {1, 0.8f, 0.2f, 1}};
    for (const TFloatVector4& colour : colours)
    {
        const uint32_t rgb = Rgb(colour);
        SCOPED_TRACE(testing::Message() << "colour 0x" << std::hex << rgb);
        auto text = TTextGraphic::Create("<b>Hx</b> go", kTexW, kTexH, 0, "__DEFAULT", 20, colour);
        TTextureRef texture =
            RenderInto([&] { text->Draw(TFloatPoint(0, 0), kTexH, 1.0f, 0.0f, 1.0f, true); });
        ASSERT_NE(texture, nullptr);

        const std::vector<uint32_t> texels = Texels(texture);
        ASSERT_EQ(texels.size(), size_t(kTexW * kTexH));
        int solid = 0, edge = 0, clear = 0;
        for (uint32_t t : texels)
        {
            const uint32_t a = t >> 24;
            if (a == 0)
            {
                ++clear;
                continue;
            }
            // Straight colours: the glyphs' edges too carry the text's colour,
            // their coverage in the alpha alone.
            a == 255 ? ++solid : ++edge;
            EXPECT_TRUE(RgbNear(t & 0x00FFFFFFu, rgb, a == 255 ? 2 : 24)) << "alpha " << a;
        }
        EXPECT_GT(solid, 40);
        EXPECT_GT(edge, 10);
        EXPECT_GT(clear, kTexW * kTexH / 2);

        const std::vector<uint32_t> shown = ScreenWith(texture);
        const std::vector<uint32_t> direct =
            Screen([&] { text->Draw(TFloatPoint(kLeft, kTop), kTexH, 1.0f, 0.0f, 1.0f, true); });
        int worst = 0;
        for (int y = 0; y < kTexH; ++y)
            for (int x = 0; x < kTexW; ++x)
            {
                const uint32_t a = texels[size_t(y * kTexW + x)] >> 24;
                const uint32_t got = shown[size_t((kTop + y) * kTargetW + kLeft + x)];
                if (a == 255)
                {
                    EXPECT_TRUE(RgbNear(got, rgb, 2)) << x << "," << y;
                }
                if (a == 0)
                {
                    EXPECT_TRUE(RgbNear(got, kBackground, 2)) << x << "," << y;
                }
                const uint32_t want = direct[size_t((kTop + y) * kTargetW + kLeft + x)];
                for (int s = 0; s < 24; s += 8)
                    worst =
                        std::max(worst, std::abs(int((got >> s) & 255) - int((want >> s) & 255)));
            }
        EXPECT_LE(worst, 8) << "the texture differs from the text drawn straight on the screen";
        // Nothing outside the texture's place changed.
        EXPECT_TRUE(RgbNear(shown[size_t(5 * kTargetW + 5)], kBackground, 0));
    }
}

// The same for plain fills and textured quads: not a matter of the text.
TEST_F(TransparentTargetTest, FillsAndQuadsKeepTheirColourAndAlpha)
{
    TTextureRef sprite = TTexture::CreateEmpty(8, 8, true);
    ASSERT_NE(sprite, nullptr);
    {
        const TLockedPixels px(sprite);
        ASSERT_TRUE(px);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) px.Row(y)[x] = x < 4 ? 0xFF20C040u : 0x8020C040u;
    }
    struct Case
    {
        const char* what;
        std::function<void()> draw;
        uint32_t texel;  // at (10, 10)
    } cases[] = {
        {"opaque fill",
         [&]
         {
             display_.dc->FillRect(TRect(4, 4, 20, 20), TFloatVector4(0.2f, 0.6f, 1.0f, 1.0f),
                                   TTextureRef());
         },
         0xFF3399FFu},
        {"half-transparent fill",
         [&]
         {
             display_.dc->FillRect(TRect(4, 4, 20, 20), TFloatVector4(1.0f, 0.4f, 0.0f, 0.5f),
                                   TTextureRef());
         },
         0x80FF6600u},
        {"opaque texels of a quad",
         [&]
         {
             TDrawParams p(TFloatPoint(12, 12), 1, 2, 0);  // 16 x 16 from (4, 4)
             sprite->Draw(p);
         },
         0xFF20C040u},
        {"translucent texels of a quad",
         [&] { sprite->Draw(TDrawParams(TFloatPoint(6, 10), 1, 2, 0)); },  // from (-2, 2)
         0x8020C040u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TTextureRef texture = RenderInto(c.draw);
        ASSERT_NE(texture, nullptr);
        const std::vector<uint32_t> texels = Texels(texture);
        const uint32_t t = texels[size_t(10 * kTexW + 10)];
        EXPECT_NEAR(int(t >> 24), int(c.texel >> 24), 2) << std::hex << t;
        EXPECT_TRUE(RgbNear(t & 0x00FFFFFFu, c.texel & 0x00FFFFFFu, 3));
        EXPECT_EQ(texels[size_t(28 * kTexW + 50)], 0u);  // never drawn: transparent

        const std::vector<uint32_t> shown = ScreenWith(texture);
        const uint32_t a = c.texel >> 24;
        auto mix = [&](int s)
        {
            const uint32_t f = (c.texel >> s) & 255, b = (kBackground >> s) & 255;
            return ((f * a + b * (255 - a) + 127) / 255) << s;
        };
        EXPECT_TRUE(
            RgbNear(shown[size_t((kTop + 10) * kTargetW + kLeft + 10)], mix(16) | mix(8) | mix(0), 4));
        EXPECT_TRUE(RgbNear(shown[size_t((kTop + 28) * kTargetW + kLeft + 50)], kBackground, 0));
    }
}
