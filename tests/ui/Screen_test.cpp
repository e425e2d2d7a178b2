// A screen and a dialog of filling windows drawn through the real device
// (SDL offscreen): stacking order, clipping to parents, the screen's clear.
#include <gtest/gtest.h>

#include "graphics/support/ImageDisplay.h"
#include "ui/support/UiTestSupport.h"

using namespace uitest;

namespace
{

class ScreenTest : public UiTest
{
protected:
    // Makes a recording window under parent with the given rectangle and the colour it fills with.
    RecWindow* Fill(TWindow* parent, const char* name, TRect rect, TFloatVector4 colour)
    {
        RecWindow* w = Window(parent, name, rect);
        w->colour = colour;
        return w;
    }
    ImageDisplay display{800, 600};
};

const TFloatVector4 kScreenRed(1, 0, 0, 1), kScreenGreen(0, 1, 0, 1), kScreenBlue(0, 0, 1, 1),
    kScreenYellow(1, 1, 0, 1), kScreenMagenta(1, 0, 1, 1);

TEST_F(ScreenTest, WindowsComeOutInStackingOrderClippedToTheirParents)
{
    ASSERT_TRUE(display.Ready());
    TScreen* screen = MakeScreen();
    ASSERT_EQ(800, screen->GetWidth());
    // The screen is cleared on every frame to a grey of 0.25, which comes out as about 0x40 per
    // channel, the grey expected wherever no window draws.
    screen->SetClearAlways(true);
    screen->SetClearColor(TFloatVector4(0.25f, 0.25f, 0.25f, 1));
    RecWindow* red = Fill(screen, "red", TRect(100, 100, 300, 300), kScreenRed);
    // A child's rectangle is relative to its parent: green covers 250..350 on the screen, but red
    // ends at 300, so 320 must come out grey.
    Fill(red, "green", TRect(150, 150, 250, 250), kScreenGreen);
    Fill(screen, "magenta", TRect(350, 50, 450, 150), kScreenMagenta);
    // The dialog covers 400..600 by 100..300 and overlaps magenta (350..450 by 50..150); pushed as
    // a modal, it must draw above it at 420,120.
    RecModal* dialog = Modal("dialog", 200, 200);
    dialog->SetPosition(400, 100);
    dialog->colour = kScreenBlue;
    wm->PushModal(dialog);
    // Yellow lands at 550..650 by 250..350 on the screen; 580,280 lies inside the dialog, while
    // 620,320 lies past its right edge and is clipped.
    Fill(dialog, "yellow", TRect(150, 150, 250, 250), kScreenYellow);

    display.Clear();
    // The idle event draws the frame that the probes then read.
    Send(kEventIdle);
    const uint32_t grey = 0x404040;
    const struct
    {
        const char* what;
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {"cleared screen", 50, 50, grey},
        {"red window", 150, 150, 0xFF0000},
        {"green child inside its parent", 260, 260, 0x00FF00},
        {"green child clipped by its parent", 320, 320, grey},
        {"magenta beside the dialog", 370, 70, 0xFF00FF},
        {"dialog above the magenta window", 420, 120, 0x0000FF},
        {"yellow inside the dialog", 580, 280, 0xFFFF00},
        {"yellow clipped by the dialog", 620, 320, grey},
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(RgbNear(display.Pixel(p.x, p.y), p.rgb));
    }
}

}  // namespace
