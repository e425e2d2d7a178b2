// Text drawn headless: the calibration, the drawing context's line lists
// against the same text written into a target, and the debug overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/FontRegistry.h"
#include "graphics/TextGraphic.h"
#include "graphics/VecDraw.h"
#include "support/TextDisplay.h"

namespace
{

class TextDrawTest : public TextDisplayTest
{
protected:
    TextDrawTest() : TextDisplayTest(320, 120) {}
};

}  // namespace

TEST_F(TextDrawTest, CalibrationFindsACorrectCase)
{
    EXPECT_GE(draw_->GetCalibrationCase(), 0);
    EXPECT_EQ(draw_->GetBatchSize(), 256);
}

TEST_F(TextDrawTest, DrawnThroughTheContextEqualsWrittenIntoATarget)
{
    auto text = TTextGraphic::Create("Quick <b>brown</b> <i>fox</i> <u>jumps</u> 0123", 300, 100, 0,
                                     "__DEFAULT", 20, TFloatVector4(1, 0.8f, 0.2f, 1));
    display_.Clear();
    ASSERT_TRUE(display_.dc->BeginDraw(false));
    text->Draw(TFloatPoint(7.5f, 10.25f), 100, 1.0f);
    display_.dc->EndDraw(false);
    const std::vector<uint32_t> drawn = ReadBack(320, 120);

    std::vector<uint32_t> target(320 * 120, 0xFF000000u);
    // The same text, written by the drawer into a pixel block outside any
    // frame, fresh from the rasteriser.
    draw_->ClearCache();
    draw_->BeginPixelTarget(0, 0, target.data(), 320, 120, 320);
    text->Draw(TFloatPoint(7.5f, 10.25f), 100, 1.0f, 0.0f, 1.0f, true);
    draw_->EndPixelTarget();
    int lit = 0, worst = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        for (int s = 0; s < 24; s += 8)
            worst =
                std::max(worst, std::abs(int((drawn[i] >> s) & 255) - int((target[i] >> s) & 255)));
        lit += (target[i] & 0xFF00) > 0x8000;
    }
    EXPECT_GT(lit, 200);
    EXPECT_LE(worst, 1);
}

// A text far taller than its box, centred in it (a 4 MB name in a profile
// row): every line above the box was drawn each frame, and the list froze.
// Lines are drawn only where they reach into the box, above it as below.
TEST_F(TextDrawTest, OnlyTheLinesThatReachIntoTheBoxAreDrawn)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Line\n";
    auto t = TTextGraphic::Create(text.c_str(), 300, 20, 5, "__DEFAULT", 20, TFloatVector4(1, 1, 1, 1));
    ASSERT_GT(t->GetLineCount(), 30);
    const int lineHeight = t->GetLines()[0]->height;
    constexpr int kBoxTop = 50, kBoxHeight = 20;
    std::vector<uint32_t> target(320 * 120, 0xFF000000u);
    draw_->BeginPixelTarget(0, 0, target.data(), 320, 120, 320);
    t->Draw(TFloatPoint(10.0f, float(kBoxTop)), kBoxHeight, 1.0f, 0.0f, 1.0f, true);
    draw_->EndPixelTarget();
    auto litRows = [&](int from, int to)
    {
        int rows = 0;
        for (int y = std::max(from, 0); y < std::min(to, 120); ++y)
        {
            bool lit = false;
            for (int x = 0; x < 320; ++x) lit = lit || (target[size_t(y) * 320 + size_t(x)] & 0xFF00) > 0x4000;
            rows += lit;
        }
        return rows;
    };
    EXPECT_GT(litRows(kBoxTop, kBoxTop + kBoxHeight), 0);
    // A line partly in the box is drawn whole, so up to a line above it and
    // below it; nothing further.
    EXPECT_EQ(litRows(0, kBoxTop - lineHeight), 0);
    EXPECT_EQ(litRows(kBoxTop + kBoxHeight + lineHeight, 120), 0);
}

TEST_F(TextDrawTest, OverlayShowsRedTextAfterToggle)
{
    display_.Clear();
    EXPECT_FALSE(display_.dc->ToggleDebugOverlay());
    ASSERT_TRUE(display_.dc->BeginDraw(false));
    display_.dc->EndDraw(false);
    const std::vector<uint32_t> px = ReadBack(300, 64);
    int red = 0, other = 0;
    for (uint32_t p : px)
    {
        const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
        if (r > 128 && g < 32 && b < 32) ++red;
        if (g > 32 || b > 32) ++other;
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
}

namespace
{

// The number after label in the overlay's text, in kB; -1 when missing.
long long OverlayKb(const TString& text, const char* label)
{
    const std::string s = text.CStr();
    const size_t at = s.find(std::string(label) + ": ");
    if (at == std::string::npos) return -1;
    return std::atoll(s.c_str() + at + std::strlen(label) + 2);
}

}  // namespace

TEST_F(TextDrawTest, OverlayCountsTheProcessMemoryAndTheDeviceTextures)
{
    const TString before = display_.dc->GetOverlayText();
    EXPECT_GT(OverlayKb(before, "Mem"), 0);
    EXPECT_GE(OverlayKb(before, "MaxMem"), OverlayKb(before, "Mem"));
    GfxTexture* texture = display_.Device()->CreateTexture(128, 256, GFX_TEXTURE_STATIC);
    ASSERT_NE(texture, nullptr);
    const TString holding = display_.dc->GetOverlayText();
    EXPECT_EQ(OverlayKb(holding, "TexMem"), OverlayKb(before, "TexMem") + 128);
    EXPECT_GE(OverlayKb(holding, "MaxTexMem"), OverlayKb(holding, "TexMem"));
    display_.Device()->DestroyTexture(texture);
    const TString after = display_.dc->GetOverlayText();
    EXPECT_EQ(OverlayKb(after, "TexMem"), OverlayKb(before, "TexMem"));
    EXPECT_EQ(OverlayKb(after, "MaxTexMem"), OverlayKb(holding, "MaxTexMem"));
}
