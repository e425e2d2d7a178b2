// Run by LeakCheck_test as a child, one case at a time: each case opens and
// closes the headless display (so the GL driver is loaded and its
// allocations stay behind), and one of them also loses an object made the way
// the game makes its objects: a script-visible object made with new, named
// in the live set of script objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "script/ScriptObject.h"

namespace
{

class TProbeStall : public TScriptObject
{
public:
    std::string name_ = "probe stall";
    std::vector<int> goods_ = std::vector<int>(64, 7);
};

// Opens the headless display, draws one frame and closes it all again.
void DrawOneFrame()
{
    void* window = GfxCreateHiddenWindow(64, 64);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<IGfxDevice> device = GfxCreateSdlDevice();
        ASSERT_EQ(device->CreateDisplay(window, false, 64, 64, 32, 1), GFX_OK);
        ASSERT_EQ(device->ColorFill(nullptr, {0, 0, 64, 64}, 0xFF336699), GFX_OK);
        uint32_t pixel = 0;
        ASSERT_EQ(device->ReadBack({1, 1, 2, 2}, &pixel), GFX_OK);
        EXPECT_EQ(pixel, 0xFF336699u);
    }
    GfxDestroyWindow(window);
    GfxQuitVideo();
}

// Not inlined, so the report names it in the allocation's stack.
[[gnu::noinline]] TScriptHandle MakeAndLoseAStall()
{
    auto* stall = new TProbeStall;
    return stall->GetScriptHandle();
}

}  // namespace

TEST(LeakProbe, DrawsAndLosesNothing)
{
    DrawOneFrame();
}

TEST(LeakProbe, DrawsAndLosesAStall)
{
    DrawOneFrame();
    const TScriptHandle handle = MakeAndLoseAStall();
    // The live set still names the lost object.
    EXPECT_NE(TScriptObject::FromHandle(handle), nullptr);
}
