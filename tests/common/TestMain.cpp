// Entry of every unit-test program: headless defaults first, so a test
// program behaves the same under ctest, the IDE or a plain shell. Values
// already set in the environment win. Before each test, the globals of every
// library the program links go back to how the program starts with them.
//
// Leak detection is on in every test program, with nothing waived. The
// software GL driver behind the headless display keeps allocations past the
// end of its context; unloaded when the display closes, it would leave them
// unreachable, reported as leaks. So a process that starts SDL's video keeps
// the driver's libraries loaded to the end of the process: their data stays
// mapped and is scanned, and what it points to is still reachable at exit.
// Only such processes load the driver: it is large, and loading it in every
// test's process cost most of their start-up.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Generated per test folder (orvelle_tests) for the libraries it links.
void ResetLinkedGlobals();

// Read by AddressSanitizer before main; ASAN_OPTIONS in the environment wins.
// The runtime's watch on the loader's thread-local blocks is off: it guesses
// a block's extent from its address, and a block of a library opened at run
// time (the GL driver's) that starts 16 bytes into a page is taken for one
// with a header in front, so the leak check scans a range read from the
// heap's bookkeeping and crashes at exit, now and then. Those blocks are
// still scanned: the loader made them, and the check scans what it made.
extern "C" const char* __asan_default_options()
{
    return ORVELLE_ASAN_OPTIONS;
}

namespace
{

class ResetGlobalsBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { ResetLinkedGlobals(); }
};

// The folder a loaded library was found in, or "" when it is not loaded.
[[maybe_unused]] std::string FolderOf(void* handle)
{
    link_map* map = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    const std::string path = map->l_name;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Loads the GL libraries now and marks them never to be unloaded; SDL and
// the GL loader then find them loaded, and what they keep stays reachable.
// Only where leaks are checked.
void KeepGlDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    static bool done = false;
    if (done) return;
    done = true;
    const int flags = RTLD_LAZY | RTLD_NODELETE;
    void* egl = dlopen("libEGL.so.1", flags);
    for (const char* name : {"libGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "libgbm.so.1"})
        dlopen(name, flags);
    const std::string folder = FolderOf(egl);
    if (folder.empty()) return;
    // Every Mesa driver name is the same library; the headless display asks
    // for the software ones.
    for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
        dlopen((folder + "/dri/" + driver).c_str(), flags);
#endif
}

}  // namespace

// The code under test starts SDL's video only through SDL_InitSubSystem (the
// window and the drawing device). This definition stands in front of SDL's
// own for the program's code: it keeps the GL driver loaded first, then calls
// SDL's. A program that does not link SDL never calls it.
extern "C" int SDL_InitSubSystem(uint32_t flags)
{
    constexpr uint32_t kInitVideo = 0x20;  // SDL_INIT_VIDEO
    using InitFn = int (*)(uint32_t);
    static const InitFn sdlInit = reinterpret_cast<InitFn>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    if (sdlInit == nullptr) return -1;
    if ((flags & kInitVideo) != 0) KeepGlDriverLoaded();
    return sdlInit(flags);
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "opengl", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software rasteriser draws on this thread: the tests run many
    // programs side by side, and its worker threads only add handovers
    // (each read-back of a hit test waits for them).
    setenv("LP_NUM_THREADS", "0", 0);
    // A new profile asks for full screen; tests stay in their window.
    setenv("ORVELLE_WINDOWED", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobalsBeforeEachTest);
    return RUN_ALL_TESTS();
}
