// The display handler over the real SDL device, headless: blend modes,
// render-target modes, viewport and clip, fills, loss and restore, and the
// pixel-offset calibration, checked by reading the back buffer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Settings.h"
#include "graphics/DisplayHandler.h"
#include "platform/gfx/Device.h"
#include "support/TestDisplayHost.h"

namespace
{

// Size of the hidden window and the back buffer; every fill and pixel read stays inside it.
constexpr int kW = 160, kH = 120;

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol)
{
    // Only the three low bytes, blue, green and red, are compared, each within tol; the alpha byte
    // is ignored.
    for (int s = 0; s < 24; s += 8)
    {
        int g = int((got >> s) & 255), w = int((want >> s) & 255);
        if (std::abs(g - w) > tol)
        {
            char buf[80];
            snprintf(buf, sizeof buf, "got 0x%08X, want 0x%08X (+-%d)", got, want, tol);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

class DevicePixelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A hidden window, so the real SDL device runs headless; ready is checked before any test
        // draws.
        host_.window = GfxCreateHiddenWindow(kW, kH);
        ASSERT_NE(host_.window, nullptr);
        dev_ = GfxCreateSdlDevice();
        handler_ = std::make_unique<TDisplayHandler>(dev_.get(), &host_);
        handler_->SetDisplay({.width = kW, .height = kH, .force = true});
        ASSERT_TRUE(handler_->IsReady());
    }
    void TearDown() override
    {
        // Textures go before the device that made them, the handler before the device, and the
        // window before video is shut down.
        for (GfxTexture* t : textures_) dev_->DestroyTexture(t);
        handler_.reset();
        dev_.reset();
        GfxDestroyWindow(host_.window);
        GfxQuitVideo();
    }

    GfxTexture* Texture(int w, int h, uint32_t fill)
    {
        // A target texture, so it can also serve as a render target; it is filled through a lock
        // and recorded for TearDown.
        GfxTexture* t = dev_->CreateTexture(w, h, GFX_TEXTURE_TARGET);
        uint32_t* px = dev_->LockTexture(t);
        for (int i = 0; i < w * h; ++i) px[i] = fill;
        dev_->UnlockTexture(t);
        textures_.push_back(t);
        return t;
    }

    uint32_t Pixel(int x, int y)
    {
        uint32_t p = 0;
        // A one-pixel rectangle reads a single pixel; a failed read adds a failed expectation and
        // returns 0.
        EXPECT_EQ(dev_->ReadBack({x, y, x + 1, y + 1}, &p), GFX_OK);
        return p;
    }

    // A kind-2 quad in viewport pixels, through the pixel projection.
    void Quad(float l, float t, float r, float b, uint32_t argb)
    {
        // Corners run clockwise from top left, with texture coordinates running from (0, 0) to (1,
        // 1) in the last two fields.
        TDrawVertex v[4] = {{l, t, 0, 0, argb, 0, 0, 0},
                            {r, t, 0, 0, argb, 0, 1, 0},
                            {r, b, 0, 0, argb, 0, 1, 1},
                            {l, b, 0, 0, argb, 0, 0, 1}};
        TVertexSet s;
        s.kind = 2;
        s.vertices = v;
        s.count = 4;
        handler_->DrawVertices(GFX_PT_TRIANGLEFAN, s);
    }

    void UseTexture(GfxTexture* t)
    {
        host_.current = t;
        handler_->SetTexture(t);
    }

    TempLog log_;
    TestDisplayHost host_;
    std::unique_ptr<IGfxDevice> dev_;
    std::unique_ptr<TDisplayHandler> handler_;
    std::vector<GfxTexture*> textures_;
};

TEST_F(DevicePixelsTest, EachBlendModeOverAKnownBackground)
{
    // Background (0.8, 0.4, 0.2); the texture is (0.2, 0.6, 1.0) at alpha 0.5,
    // with a transparent texel column on its left half.
    GfxTexture* tex = Texture(2, 1, 0x803399FFu);
    // The left texel is written directly through pixels; the lock and unlock pair after it follows
    // the same path Texture uses after filling.
    tex->pixels[0] = 0x00000000u;
    dev_->LockTexture(tex);
    dev_->UnlockTexture(tex);
    struct Case
    {
        int mode;
        uint32_t want;
    } cases[] = {
        {0, 0xFF7F8099u},  // alpha blend
        {1, 0xFF3399FFu},  // opaque
        {2, 0xFFE5B3B3u},  // additive
        {3, 0xFFA32900u},  // subtractive: background times (1 - source)
        {4, 0xFF293D33u},  // multiply
    };
    ASSERT_TRUE(handler_->BeginDraw(true));
    handler_->Begin2dStates();
    // The two texels stretch over the 20-pixel quad, and the checks at x 15 and 25 expect each
    // half to show one texel's colour.
    handler_->SetTextureFilter(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // The background is refilled for every mode so that results do not stack from one case to
        // the next.
        ASSERT_TRUE(handler_->FillRect(0, 0, kW, kH, TFloatVector4(0.8f, 0.4f, 0.2f, 1), nullptr));
        UseTexture(tex);
        handler_->SetBlendMode(c.mode);
        Quad(10, 10, 30, 20, 0xFFFFFFFFu);
        EXPECT_TRUE(Near(Pixel(25, 15), c.want, 2));
        // The transparent half changes nothing but in opaque mode.
        EXPECT_TRUE(Near(Pixel(15, 15), c.mode == 1 ? 0x00000000u : 0xFFCC6633u, 2));
        // x 35 lies outside the quad and must be unchanged exactly, with no tolerance.
        EXPECT_TRUE(Near(Pixel(35, 15), 0xFFCC6633u, 0));
    }
    handler_->EndDraw(true);
}

TEST_F(DevicePixelsTest, ViewportAndClipBoundDrawing)
{
    ASSERT_TRUE(handler_->BeginDraw(true));
    handler_->Begin2dStates();
    handler_->FillRect(0, 0, kW, kH, TFloatVector4(0, 0, 0, 1), nullptr);
    // The viewport runs from (20, 20) to (120, 100) and the clip keeps x from 50 on, so the
    // visible part of the quad is x 50 to 119 and y 20 to 99.
    handler_->SetViewport(20, 20, 120, 100);
    handler_->SetClipRect(TRect(50, 0, kW, kH));
    handler_->SetBlendMode(1);
    Quad(0, 0, 100, 80, 0xFF00FF00u);  // the whole viewport, in its own coordinates
    // (49, 50) is cut by the clip, (120, 50) lies past the viewport's right edge, and (60, 100)
    // and (60, 19) lie past its bottom and top.
    EXPECT_EQ(Pixel(49, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(50, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(119, 99), 0xFF00FF00u);
    EXPECT_EQ(Pixel(120, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(60, 100), 0xFF000000u);
    EXPECT_EQ(Pixel(60, 19), 0xFF000000u);
    // Fills outside a drawing block use the clip too.
    EXPECT_TRUE(handler_->FillRect(0, 0, 60, 10, TFloatVector4(1, 0, 0, 1), nullptr));
    EXPECT_EQ(Pixel(49, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(55, 5), 0xFFFF0000u);
    handler_->EndDraw(true);
}

TEST_F(DevicePixelsTest, FillsConvertColoursExactly)
{
    ASSERT_TRUE(handler_->BeginDraw(true));
    struct Case
    {
        TFloatVector4 c;
        uint32_t want;
    } cases[] = {{{1, 0.5f, 0, 1}, 0xFFFF7F00u},
                 {{0.2f, 0.4f, 0.6f, 1}, 0xFF336699u},
                 {{0, 0, 0, 1}, 0xFF000000u}};
    for (const Case& c : cases)
    {
        // The right and bottom edges are exclusive, so the fill covers (3, 4) through (12, 13).
        ASSERT_TRUE(handler_->FillRect(3, 4, 13, 14, c.c, nullptr));
        EXPECT_EQ(Pixel(3, 4), c.want);
        EXPECT_EQ(Pixel(12, 13), c.want);
    }
    handler_->EndDraw(true);
}

TEST_F(DevicePixelsTest, RenderTargetModes)
{
    ASSERT_TRUE(handler_->BeginDraw(true));
    handler_->FillRect(0, 0, kW, kH, TFloatVector4(0, 0, 1, 1), nullptr);
    // The back buffer keeps its blue fill, which is what modes 0 and 1 show outside the drawn
    // quad.
    handler_->EndDraw(false);
    GfxTexture* src = Texture(4, 4, 0xFFFF0000u);
    struct Case
    {
        int mode;
        uint32_t drawnTexel;      // the texel under the drawn quad
        uint32_t untouchedTexel;  // a texel outside it
    } cases[] = {
        {0, 0xFFFF0000u, 0xFF0000FFu},  // the back buffer's area, made opaque
        {1, 0xFFFF0000u, 0xFF0000FFu},
        {2, 0xFFFF0000u, 0xFF00FF00u},  // starts from the texture's own picture
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        GfxTexture* t = Texture(16, 16, 0xFF00FF00u);
        ASSERT_TRUE(handler_->BeginRenderTarget(t, c.mode));
        handler_->Begin2dStates();
        UseTexture(src);
        handler_->SetBlendMode(0);
        Quad(0, 0, 8, 8, 0xFFFFFFFFu);
        handler_->End2dStates();
        handler_->EndRenderTarget();
        const uint32_t* px = dev_->LockTexture(t);
        // Texel (3, 3) is inside the 8 x 8 quad and (12, 12) is outside it.
        EXPECT_EQ(px[3 * 16 + 3], c.drawnTexel);
        EXPECT_EQ(px[12 * 16 + 12], c.untouchedTexel);
        dev_->UnlockTexture(t);
    }
}

TEST_F(DevicePixelsTest, AlphaRenderTargetReplacesOnlyAlpha)
{
    GfxTexture* shape = Texture(4, 4, 0x80FFFFFFu);
    GfxTexture* t = Texture(16, 16, 0xFF123456u);
    ASSERT_TRUE(handler_->BeginRenderTarget(t, 4));
    handler_->Begin2dStates();
    UseTexture(shape);
    // In alpha mode only the alpha channel is written, starting at 0: texel (12, 12) ends at 0
    // although the texture was filled with alpha 0xFF.
    handler_->SetBlendMode(0);  // adds the source alpha
    Quad(0, 0, 8, 8, 0xFFFFFFFFu);
    Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    handler_->End2dStates();
    handler_->EndRenderTarget();
    const uint32_t* px = dev_->LockTexture(t);
    // The 4 x 4 corner is covered by both quads, 0x80 plus 0x80, which saturates at 0xFF; (6, 6)
    // is covered once.
    EXPECT_EQ(px[1 * 16 + 1] >> 24, 0xFFu);  // two layers saturate
    EXPECT_TRUE(Near(px[6 * 16 + 6] >> 24, 0x80, 2)) << std::hex << px[6 * 16 + 6];
    EXPECT_EQ(px[12 * 16 + 12] >> 24, 0u);
    for (int i : {0, 17, 6 * 16 + 6, 255}) EXPECT_EQ(px[i] & 0x00FFFFFFu, 0x123456u) << i;
    dev_->UnlockTexture(t);
}

TEST_F(DevicePixelsTest, LossBreaksThenRestoreBringsDrawingBack)
{
    // A few normal frames first, so the loss comes to a device that has already presented.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(handler_->BeginDraw(true));
        handler_->EndDraw(true);
    }
    dev_->SimulateLoss();
    EXPECT_FALSE(handler_->BeginDraw(true));
    // A lost device makes BeginDraw fail and sets the dxbroken setting; Restore clears it and
    // tells the host once.
    EXPECT_EQ(GetSetting("dxbroken"), TString("1"));
    const int restoredBefore = host_.restored;
    EXPECT_TRUE(handler_->GetPlatformData()->Restore());
    EXPECT_EQ(GetSetting("dxbroken"), TString("0"));
    EXPECT_EQ(host_.restored, restoredBefore + 1);
    ASSERT_TRUE(handler_->BeginDraw(true));
    // After the restore the back buffer reads black until the white fill.
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    ASSERT_TRUE(handler_->FillRect(0, 0, 10, 10, TFloatVector4(1, 1, 1, 1), nullptr));
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);

    // Lost while drawing: the present notices and restores at once.
    for (int i = 0; i < 3; ++i)
    {
        // Each pass ends the open block and starts the next, so the loss below comes while a block
        // is open.
        handler_->EndDraw(true);
        ASSERT_TRUE(handler_->BeginDraw(true));
    }
    dev_->SimulateLoss();
    // The present reports the loss but restores straight away: the host counts a second restore
    // and the handler is not left broken.
    EXPECT_EQ(handler_->EndDraw(true), GFX_E_SURFACELOST);
    EXPECT_EQ(host_.restored, restoredBefore + 2);
    EXPECT_FALSE(handler_->IsBroken());
    EXPECT_TRUE(handler_->BeginDraw(true));
    handler_->EndDraw(true);
}

TEST_F(DevicePixelsTest, CalibrationKeepsTheHalfPixelOffsetAndClearsTheScreen)
{
    // Starting at 0.3, calibration settles on -0.5, and the white fill before it is cleared to
    // black.
    handler_->SetPixelOffset(0.3f);
    ASSERT_TRUE(handler_->BeginDraw(true));
    handler_->FillRect(0, 0, kW, kH, TFloatVector4(1, 1, 1, 1), nullptr);
    handler_->EndDraw(false);
    handler_->CalibratePixelOffset();
    EXPECT_FLOAT_EQ(handler_->GetPixelOffset(), -0.5f);
    ASSERT_TRUE(handler_->BeginDraw(true));
    EXPECT_EQ(Pixel(kW - 1, kH - 1), 0xFF000000u);
    handler_->EndDraw(true);
}

}  // namespace
