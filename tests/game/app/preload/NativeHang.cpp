// A hang in native code, for the robustness test's runs of the program
// (preloaded): once the file named by ORVELLE_TEST_HANG_FILE exists, the next
// frame's present never returns. The file's name with ".held" appended is
// made when the hang begins. No script runs meanwhile, so the runaway guard
// cannot see it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct SDL_Renderer;

extern "C" __attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const char* trigger = std::getenv("ORVELLE_TEST_HANG_FILE");
    if (trigger != nullptr && access(trigger, F_OK) == 0)
    {
        const std::string held = std::string(trigger) + ".held";
        const int fd = open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) close(fd);
        for (;;) pause();  // a signal's handler runs, and the hang goes on
    }
    if (real != nullptr) real(renderer);
}
