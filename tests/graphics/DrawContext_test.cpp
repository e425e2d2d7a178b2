// The drawing context over a headless SDL display: block rules with their
// refusal lines, clip and viewport handling, the current texture, render
// targets, the frame-rate ring and the overlay switch.
#include <gtest/gtest.h>

#include <functional>

#include "core/Settings.h"
#include "graphics/DrawContext.h"
#include "graphics/support/ImageAssets.h"
#include "graphics/support/ImageDisplay.h"

namespace
{

// Each test gets its own ImageAssets and a 400 x 300 ImageDisplay. Members are built in
// declaration order, so dc_ reads display_.dc only after display_ exists; moving dc_ above
// display_ would read an unbuilt member.
class DrawContextTest : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, so no test runs against a display that failed to
    // come up.
    void SetUp() override { ASSERT_TRUE(display_.Ready()); }

    // Each call hands back what was logged since the previous call. Calling it before a step drops
    // earlier lines, and calling it after gives only that step's lines.
    std::string NewLog() { return assets_.NewLog(); }

    ImageAssets assets_;
    ImageDisplay display_{400, 300};
    TDrawContext* dc_ = display_.dc;
};

// Each case puts the shared context in a state, makes one call that must be refused, and checks
// the log line and that the 2D and 3D flags still match the setup. For example, "Begin2d in 3D"
// must leave Is3d true and Is2d false.
TEST_F(DrawContextTest, RefusedBlocksLogTheirLineAndKeepState)
{
    struct Case
    {
        const char* what;
        std::function<void(TDrawContext*)> setup;
        std::function<bool(TDrawContext*)> call;  // returns the call's result (true for void calls)
        const char* line;
        bool in2d, in3d;
        const char* absent = nullptr;  // text the line must not carry
    } const cases[] = {
        {"Begin2d twice", [](TDrawContext* d) { d->BeginDraw(false), d->Begin2d(); },
         [](TDrawContext* d) { return d->Begin2d(); },
         "Begin2d called when already in Begin2d state", true, false},
        {"Begin2d in 3D", [](TDrawContext* d) { d->BeginDraw(false), d->Begin3d(); },
         [](TDrawContext* d) { return d->Begin2d(); },
         "Begin2d called when already in Begin3d state", false, true},
        {"Begin2d outside a frame", [](TDrawContext*) {},
         [](TDrawContext* d) { return d->Begin2d(); },
         "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!", false, false},
        {"Begin3d in 2D", [](TDrawContext* d) { d->BeginDraw(false), d->Begin2d(); },
         [](TDrawContext* d) { return d->Begin3d(); },
         "Begin3d called when already in Begin2d state", true, false},
        {"Begin3d twice", [](TDrawContext* d) { d->BeginDraw(false), d->Begin3d(); },
         [](TDrawContext* d) { return d->Begin3d(); },
         "Begin3d called when already in Begin3d state", false, true},
        {"Begin3d outside a frame", [](TDrawContext*) {},
         [](TDrawContext* d) { return d->Begin3d(); },
         "ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!", false, false},
        {"End2d without a block", [](TDrawContext* d) { d->BeginDraw(false); },
         [](TDrawContext* d) { return d->End2d(), true; }, "End2d called when not in Begin2d state",
         false, false},
        {"End3d without a block", [](TDrawContext* d) { d->BeginDraw(false); },
         [](TDrawContext* d) { return d->End3d(), true; }, "End3d called when not in Begin3d state",
         false, false},
        {"End2d after EndDraw",
         [](TDrawContext* d) { d->BeginDraw(false), d->Begin2d(), d->EndDraw(false); },
         [](TDrawContext* d) { return d->End2d(), true; },
         "ERROR: Calling End2d after EndDraw or EndRenderTarget!", false, false},
        {"End3d after EndDraw",
         [](TDrawContext* d) { d->BeginDraw(false), d->Begin3d(), d->EndDraw(false); },
         [](TDrawContext* d) { return d->End3d(), true; },
         "Calling End3d after EndDraw or EndRenderTarget!", false, false, "ERROR: Calling End3d"},
        {"DrawVertices outside a block", [](TDrawContext* d) { d->BeginDraw(false); },
         [](TDrawContext* d)
         {
             TVertexSet s;
             // The comma operator turns the void call into true, so this lambda fits the
             // bool-returning call member like the others.
             return d->DrawVertices(6, s), true;
         },
         "DrawVertices called when not in Begin2d or Begin3d state", false, false},
    };
    // Every case drives the same dc_, so the cleanup at the end of the loop must bring it back to
    // idle before the next case's setup runs.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.setup(dc_);
        // Drops whatever the setup logged, so the checks below see only the refused call's lines.
        NewLog();
        const bool result = c.call(dc_);
        const std::string log = NewLog();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // The "End3d after EndDraw" case expects its line without the "ERROR: " prefix, so it also
        // checks that "ERROR: Calling End3d" is absent.
        if (c.absent)
        {
            EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
        }
        // rfind with position 0 is a starts-with test. Only the Begin cases have a real result to
        // check; the other lambdas return true whatever happens.
        if (std::string(c.what).rfind("Begin", 0) == 0)
        {
            EXPECT_FALSE(result);
        }
        EXPECT_EQ(dc_->Is2d(), c.in2d);
        EXPECT_EQ(dc_->Is3d(), c.in3d);
        // Close whatever the case left open, quietly.
        if (dc_->Is2d()) dc_->End2d();
        if (dc_->Is3d()) dc_->End3d();
        if (dc_->IsDrawing()) dc_->EndDraw(false);
    }
}

// EndDraw clears IsDrawing but leaves the 2D flag set. The next frame's Begin2d is then refused
// until End2d closes the stale block.
TEST_F(DrawContextTest, EndDrawLeavesAnOpenBlockOpenForTheNextFrameToTripOver)
{
    ASSERT_TRUE(dc_->BeginDraw(false));
    ASSERT_TRUE(dc_->Begin2d());
    dc_->EndDraw(false);
    EXPECT_TRUE(dc_->Is2d());
    EXPECT_FALSE(dc_->IsDrawing());
    ASSERT_TRUE(dc_->BeginDraw(false));
    NewLog();
    EXPECT_FALSE(dc_->Begin2d());
    EXPECT_NE(NewLog().find("Begin2d called when already in Begin2d state"), std::string::npos);
    dc_->End2d();
    dc_->EndDraw(false);
}

TEST_F(DrawContextTest, ClipStackKeepsItsLastEntry)
{
    EXPECT_EQ(dc_->GetClipRect(), TRect(0, 0, 0, 0));
    // An empty stack reports the zero rectangle and ignores the pop.
    dc_->PopClipRect();  // empty: nothing happens
    dc_->PushClipRect(TRect(1, 2, 30, 40));
    dc_->PushClipRect(TRect(5, 6, 7, 8));
    EXPECT_EQ(dc_->GetClipRect(), TRect(5, 6, 7, 8));
    dc_->PopClipRect();
    EXPECT_EQ(dc_->GetClipRect(), TRect(1, 2, 30, 40));
    // The second pop leaves the bottom entry in place: the stack never shrinks below one entry
    // once something has been pushed.
    dc_->PopClipRect();
    EXPECT_EQ(dc_->GetClipRect(), TRect(1, 2, 30, 40));
    EXPECT_EQ(dc_->GetState().clipStack.size(), 1u);
}

TEST_F(DrawContextTest, TheClipRectangleLimitsDrawing)
{
    display_.Clear();
    // A frame starts on the whole viewport; clips are pushed inside it.
    ASSERT_TRUE(dc_->BeginDraw(false));
    // The outer full-size clip gives the stack a bottom entry to return to, which the last check
    // reads back after the inner clip is popped.
    dc_->PushClipRect(TRect(0, 0, 400, 300));
    dc_->PushClipRect(TRect(50, 40, 150, 140));
    ASSERT_TRUE(dc_->Begin2d());
    dc_->FillRect(TRect(0, 0, 400, 300), TFloatVector4(1, 1, 1, 1), TTextureRef());
    dc_->End2d();
    dc_->EndDraw(false);
    // Corners are exclusive. (149,139) is the last pixel inside the 50,40 to 150,140 clip, and
    // (40,50) lies left of it.
    EXPECT_TRUE(RgbNear(display_.Pixel(60, 50), 0xFFFFFF));
    EXPECT_TRUE(RgbNear(display_.Pixel(149, 139), 0xFFFFFF));
    EXPECT_TRUE(RgbNear(display_.Pixel(40, 50), 0x000000));
    EXPECT_TRUE(RgbNear(display_.Pixel(200, 200), 0x000000));
    dc_->PopClipRect();
    EXPECT_EQ(dc_->GetClipRect(), TRect(0, 0, 400, 300));
}

// The clock is fixed before each frame and advanced 20 ms after it. At frame 15 the ring holds
// stamps from 5000 to 5280, and 15 frames over 280 ms gives 53.57.
TEST_F(DrawContextTest, FpsIsRecomputedEveryFifteenthFrame)
{
    uint32_t now = 5000;
    for (int frame = 1; frame <= 30; ++frame)
    {
        display_.host.SetFixedTime(true, now);
        dc_->BeginDraw(false);
        dc_->EndDraw(false);
        now += 20;
        if (frame < 15)
        {
            EXPECT_EQ(dc_->GetState().fps, 0.0f) << frame;
        }
        if (frame == 15)
        {
            EXPECT_NEAR(dc_->GetState().fps, 53.57f, 0.01f);
        }
    }
    EXPECT_NEAR(dc_->GetState().fps, 53.57f, 0.01f);
    // A frame that takes longer shows only at the next multiple of 15.
    for (int frame = 31; frame <= 45; ++frame)
    {
        display_.host.SetFixedTime(true, now);
        // EndDraw alone counts a frame, with no BeginDraw needed. Frames 31 to 45 are stamped 5600
        // to 6160, so the value at frame 45 is 15 / 0.56 s, about 26.8.
        dc_->EndDraw(false);
        now += 40;
        if (frame < 45)
        {
            EXPECT_NEAR(dc_->GetState().fps, 53.57f, 0.01f);
        }
    }
    EXPECT_LT(dc_->GetState().fps, 53.0f);
}

TEST_F(DrawContextTest, FramesAtTheSameMillisecondDoNotDivideByZero)
{
    // With every stamp equal, the span is zero and fps keeps its initial 0.
    display_.host.SetFixedTime(true, 7);
    for (int i = 0; i < 30; ++i) dc_->EndDraw(false);
    EXPECT_EQ(dc_->GetState().fps, 0.0f);
}

TEST_F(DrawContextTest, ToggleDebugOverlayReportsHidden)
{
    // The return value tells whether the overlay is now hidden. The first toggle shows it and
    // returns false; the second hides it and returns true.
    EXPECT_FALSE(dc_->ToggleDebugOverlay());
    EXPECT_TRUE(dc_->GetState().overlayVisible);
    // The overlay draws in its own 2D block at the end of the frame.
    ASSERT_TRUE(dc_->BeginDraw(false));
    dc_->EndDraw(false);
    EXPECT_FALSE(dc_->Is2d());
    EXPECT_NE(dc_->GetState().overlayText, nullptr);
    EXPECT_TRUE(dc_->ToggleDebugOverlay());
}

TEST_F(DrawContextTest, FillRectWithoutTextureIsRelativeToTheViewport)
{
    display_.Clear();
    // A TRect is left, top, right, bottom. The viewport starts at (100,50), so the fill from 0,0
    // to 10,10 lands on pixels 100..109 and 50..59, and (110,60) stays black.
    dc_->PushViewport(TRect(100, 50, 400, 300));
    EXPECT_EQ(dc_->GetViewport(), TRect(100, 50, 400, 300));
    ASSERT_TRUE(dc_->BeginDraw(false));
    ASSERT_TRUE(dc_->Begin2d());
    dc_->FillRect(TRect(0, 0, 10, 10), TFloatVector4(0, 1, 0, 1), TTextureRef());
    dc_->End2d();
    dc_->EndDraw(false);
    dc_->PopViewport();
    EXPECT_TRUE(RgbNear(display_.Pixel(100, 50), 0x00FF00));
    EXPECT_TRUE(RgbNear(display_.Pixel(109, 59), 0x00FF00));
    EXPECT_TRUE(RgbNear(display_.Pixel(110, 60), 0x000000));
    EXPECT_TRUE(RgbNear(display_.Pixel(5, 5), 0x000000));
}

TEST_F(DrawContextTest, SimpleTexturesAreNeverCurrentOrRenderTargets)
{
    assets_.Put("s.png", imagefx::PngFromArgb(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u)));
    TTextureRef simple = TTexture::GetCursorImage("s.png");
    ASSERT_NE(simple, nullptr);
    ASSERT_TRUE(simple->IsSimple());
    TTextureRef target = TTexture::CreateEmpty(16, 16, true);
    ASSERT_NE(target, nullptr);

    NewLog();
    // A simple texture is refused as a render target even with no frame open, and, as the final
    // log check shows, without logging a line.
    EXPECT_FALSE(dc_->BeginRenderTarget(simple, 0));
    ASSERT_TRUE(dc_->BeginDraw(false));
    EXPECT_FALSE(dc_->BeginRenderTarget(target, 0));  // a frame is open
    ASSERT_TRUE(dc_->Begin2d());
    dc_->SetTexture(target);
    EXPECT_EQ(dc_->GetTexture(), target);
    // Setting a simple texture leaves no current texture rather than keeping the previous one.
    dc_->SetTexture(simple);
    EXPECT_EQ(dc_->GetTexture(), nullptr);
    dc_->SetTexture(target);
    dc_->End2d();
    EXPECT_EQ(dc_->GetTexture(), nullptr);  // ending the block clears it
    dc_->EndDraw(false);
    EXPECT_EQ(NewLog(), "");
}

TEST_F(DrawContextTest, RenderTargetDrawsIntoTheTexture)
{
    TTextureRef target = TTexture::CreateEmpty(32, 32, true);
    ASSERT_NE(target, nullptr);
    // BeginRenderTarget opens a drawing state just as BeginDraw does, and EndRenderTarget closes
    // it.
    ASSERT_TRUE(dc_->BeginRenderTarget(target, 1));
    EXPECT_TRUE(dc_->IsDrawing());
    ASSERT_TRUE(dc_->Begin2d());
    dc_->FillRect(TRect(0, 0, 32, 32), TFloatVector4(0, 0, 0, 1), TTextureRef());
    dc_->FillRect(TRect(8, 8, 16, 16), TFloatVector4(1, 0, 0, 1), TTextureRef());
    dc_->End2d();
    dc_->EndRenderTarget();
    EXPECT_FALSE(dc_->IsDrawing());

    {
        // The inner block ends the lock at its closing brace.
        const TLockedPixels locked(target);
        ASSERT_TRUE(locked);
        uint32_t* const px = locked.GetPixels();
        const int pitch = locked.GetPitch();
        // Pitch is counted in 32-bit pixels: it indexes px directly, and for a 32-pixel-wide
        // texture it equals 32.
        EXPECT_EQ(pitch, 32);
        // (10,10) lies inside the red 8..16 square and (2,2) only under the black fill. The mask
        // drops the alpha byte.
        EXPECT_TRUE(RgbNear(px[10 * pitch + 10] & 0xFFFFFF, 0xFF0000));
        EXPECT_TRUE(RgbNear(px[2 * pitch + 2] & 0xFFFFFF, 0x000000));
    }
}

TEST_F(DrawContextTest, RenderSettingsGoThroughTheDisplayHandler)
{
    dc_->OnSettingChanged("new_subtractive", "1");
    EXPECT_STREQ(dc_->GetRenderSetting("new_subtractive").CStr(), "1");
    dc_->OnSettingChanged("new_subtractive", "0");
    EXPECT_STREQ(dc_->GetRenderSetting("new_subtractive").CStr(), "0");
    EXPECT_STREQ(dc_->GetRenderSetting("16bitmode").CStr(), "0");
    // A name the handler does not know reads back as an empty string.
    EXPECT_STREQ(dc_->GetRenderSetting("unknown").CStr(), "");
    EXPECT_FALSE(dc_->RequiresSquareTextures());
}

TEST(DrawContextWithoutDisplay, AFailedBeginDrawRefusesEveryBlock)
{
    ImageAssets assets;
    ImageTestHost host;
    // With no device the context comes up but cannot draw. The host still takes the log that
    // ImageAssets captures.
    TDrawContext::UseDevice(nullptr, &host);
    TDrawContext* dc = TDrawContext::GetInstance();
    EXPECT_FALSE(dc->BeginDraw(false));
    EXPECT_FALSE(dc->Begin2d());
    {
        // With the block refused, the guard records began as false. The absence of any "End2d
        // called" line below shows its exit did not try to close the block.
        TScoped2d guard;
        EXPECT_FALSE(guard.began);
    }
    // The frame is still counted even though BeginDraw failed.
    dc->EndDraw(false);  // still counts the frame
    EXPECT_EQ(dc->GetState().frameIndex, 1u);
    EXPECT_TRUE(
        assets.LogHas("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!"));
    EXPECT_FALSE(assets.LogHas("End2d called"));
    TDrawContext::Destroy();
    // Destroying the context and clearing the device leaves no instance behind, as GetIfMade
    // confirms.
    TDrawContext::UseDevice(nullptr, nullptr);
    EXPECT_EQ(TDrawContext::GetIfMade(), nullptr);
}

}  // namespace

#ifndef NDEBUG
// Made before its device is chosen, the context would open an SDL device of
// its own; debug builds stop there instead.
TEST(DrawContextDeathTest, GetBeforeUseDeviceAsserts)
{
    // gtest's threadsafe style re-runs the test binary, limited to this test, in the child
    // process, so the child has called UseDevice nowhere before GetInstance.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(TDrawContext::GetInstance(), "UseDevice must come first");
}
#endif
