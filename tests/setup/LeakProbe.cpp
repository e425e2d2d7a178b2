// Run by LeakCheck_test as a child, one case at a time: each case opens and
// closes the headless display (so the GL driver is loaded and its
// allocations stay behind), and one of them also loses an object made the way
// the game makes its objects: a script-visible object made with new, named
// in the live set of script objects. Another holds an object only from the
// thread-local block of a library opened at run time, a block placed where
// the leak check once misread it.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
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

// The loader makes the opened library's thread-local block on the heap, at
// its first use. A block starting 16 bytes into a page was once taken by the
// leak check for a block with a header in front, whose "start" and "size" it
// read from the heap's own bookkeeping and scanned: the check crashed. Heap
// blocks of one size come one after the other, so blocks of the library's
// size are taken until the next one falls on that spot.
TEST(LeakProbe, HoldsAnObjectFromAThreadBlockAtAPageStartPlusSixteen)
{
    void* library = dlopen(TLS_MODULE, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto blockSize = reinterpret_cast<size_t (*)()>(dlsym(library, "TlsModuleBlockSize"));
    auto block = reinterpret_cast<void* (*)()>(dlsym(library, "TlsModuleBlock"));
    auto hold = reinterpret_cast<void (*)(void*)>(dlsym(library, "TlsModuleHold"));
    ASSERT_TRUE(blockSize && block && hold);
    const size_t size = blockSize();
    std::vector<void*> taken;
    taken.reserve(100000);
    uintptr_t last = 0;
    uintptr_t step = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const auto at = reinterpret_cast<uintptr_t>(std::malloc(size));
        taken.push_back(reinterpret_cast<void*>(at));
        const uintptr_t nextStep = at - last;
        last = at;
        if (nextStep == step && (at + step) % 4096 == 16) break;
        step = nextStep;
    }
    const auto placed = reinterpret_cast<uintptr_t>(block());
    for (void* p : taken) std::free(p);
    ASSERT_EQ(placed % 4096, 16u) << "the block did not fall where the check misread it: " << std::hex << placed << " after " << last << " step " << step << " taken " << std::dec << taken.size();
    hold(new TProbeStall);
}
