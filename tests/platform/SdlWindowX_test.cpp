// The SDL window on a real X display (a private Xvfb the test starts; the
// cases skip, saying why, where Xvfb is not installed): the clipboard takes
// what the display can carry and refuses the rest, saying so, and the
// program goes on; an error the X server answers ends nothing; a display
// lost as the window goes is logged.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/PrivateXServer.h"
#include "core/Log.h"
#include "platform/DisplayLoss.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/X11Display.h"

using namespace platform;

namespace
{

// The log of this case, in a folder of its own.
class SdlWindowOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server_.Available()) GTEST_SKIP() << "no X server for the case: " << server_.Why();
        server_.UseInThisProcess();
        logFolder_ = std::filesystem::temp_directory_path() /
                     ("orvelle-sdlwindowx-" + std::to_string(getpid()));
        std::filesystem::create_directories(logFolder_);
        SetLogFolder(logFolder_.c_str());
    }
    void TearDown() override
    {
        SetLogFolder(nullptr);
        std::error_code ec;
        if (!logFolder_.empty()) std::filesystem::remove_all(logFolder_, ec);
    }
    std::string XWindowLog() const
    {
        std::ifstream in(logFolder_ / "logfile.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testx::PrivateXServer server_;
    std::filesystem::path logFolder_;
};

}  // namespace

// 20 MB is more than the server takes in one request (16 MB with the
// big-requests extension): it used to answer BadLength, and libX11 ended
// the process with exit() from inside the call, its exit handlers running
// against the live game. The text is refused with a log line instead, and
// what fits is still taken, up to the byte.
TEST_F(SdlWindowOnX, AClipboardTextTooLargeForTheDisplayIsRefusedAndTheGameGoesOn)
{
    auto window = CreateSdlWindow();
    ASSERT_TRUE(window->Create(WindowParams()));
    ASSERT_STREQ("x11", SDL_GetCurrentVideoDriver());
    const size_t limit = GetX11ClipboardLimit(GetSdlWindow(*window));
    ASSERT_GT(limit, 8000000u);
    ASSERT_LT(limit, 20000000u);

    EXPECT_FALSE(window->SetClipboardText(std::string(20000000, 'x')));
    EXPECT_NE(XWindowLog().find("a text of 20000000 bytes is not put on the clipboard"), std::string::npos)
        << XWindowLog();

    const std::string eight(8000000, 'e');
    EXPECT_TRUE(window->SetClipboardText(eight));
    EXPECT_TRUE(window->GetClipboardText() == eight);

    const std::string largest(limit, 'l');
    EXPECT_TRUE(window->SetClipboardText(largest));
    EXPECT_EQ(largest.size(), window->GetClipboardText().size());
    EXPECT_FALSE(window->SetClipboardText(largest + "m"));
    // The last text taken is still there.
    EXPECT_EQ(largest.size(), window->GetClipboardText().size());

    // The connection works on.
    window->SetTitle("after");
    EXPECT_STREQ("after", SDL_GetWindowTitle(GetSdlWindow(*window)));
    EXPECT_TRUE(window->SetClipboardText("short"));
    EXPECT_EQ("short", window->GetClipboardText());
    window->Destroy();
}

// A request the server refuses for any other reason is logged, and the
// connection and the program go on.
TEST_F(SdlWindowOnX, ARequestTheServerRefusesIsLoggedAndEndsNothing)
{
    auto window = CreateSdlWindow();
    ASSERT_TRUE(window->Create(WindowParams()));
    ASSERT_STREQ("x11", SDL_GetCurrentVideoDriver());
    // A window id that names no window: the server answers BadWindow.
    SDL_Window* bogus = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(0x1fffff0)));
    if (bogus != nullptr) SDL_DestroyWindow(bogus);
    window->SetTitle("after");
    EXPECT_TRUE(window->SetClipboardText("still here"));
    EXPECT_EQ("still here", window->GetClipboardText());
    EXPECT_NE(XWindowLog().find("the X server refused a request"), std::string::npos) << XWindowLog();
    window->Destroy();
}

// The display lost once the program has taken its own handler away (its end
// has begun: the host lets the handler go before the window): the window's
// end is the first call to find the display gone, and the process ends with
// the display's exit code, saying why in the log as on stderr (the log used
// to say nothing). In a child process, which the loss ends.
TEST_F(SdlWindowOnX, ADisplayLostAsTheWindowGoesIsLoggedWithoutTheProgramsHandler)
{
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(toChild));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        SetDisplayLostHandler(nullptr);
        auto window = CreateSdlWindow();
        if (!window->Create(WindowParams())) _exit(3);
        (void)!write(toParent[1], "r", 1);
        char c = 0;
        (void)!read(toChild[0], &c, 1);
        window->Destroy();
        SDL_Quit();
        _exit(0);
    }
    char c = 0;
    pollfd p{toParent[0], POLLIN, 0};
    const bool ready = poll(&p, 1, 60000) > 0 && read(toParent[0], &c, 1) == 1 && c == 'r';
    if (ready) server_.Kill();
    (void)!write(toChild[1], "k", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
    ASSERT_TRUE(ready) << "the window did not open";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(kDisplayLostExitCode, WEXITSTATUS(status));
    EXPECT_NE(XWindowLog().find("was lost (its X server no longer answers): the program ends with exit code 255"),
              std::string::npos)
        << XWindowLog();
}

// A case on the private server leaves the process's environment as it found
// it: the cases after it in the process draw on the display they were given
// (a window on the server's display, gone with the server, failed to open).
TEST(SdlWindowOnXEnvironment, TheServerGoneTheEnvironmentIsAsBefore)
{
    const char* const names[] = {"DISPLAY", "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS"};
    std::vector<std::optional<std::string>> before;
    for (const char* name : names)
    {
        const char* value = getenv(name);
        before.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    {
        testx::PrivateXServer server;
        if (!server.Available()) GTEST_SKIP() << "no X server for the case: " << server.Why();
        server.UseInThisProcess();
        EXPECT_EQ(std::string(getenv("DISPLAY")), server.Display());
    }
    for (size_t i = 0; i < before.size(); ++i)
    {
        const char* value = getenv(names[i]);
        EXPECT_EQ(value != nullptr ? std::optional<std::string>(value) : std::nullopt, before[i])
            << names[i];
    }
}
