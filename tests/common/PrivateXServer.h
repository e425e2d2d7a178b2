// A private X server for tests that need a real X display (what the
// offscreen driver does not have: the X clipboard, a display that goes
// away). It starts Xvfb on a display number the server picks itself among
// the free ones, so runs beside each other never share one, and kills it
// in its destructor. Where Xvfb is not installed, or does not come up,
// Available() is false and Why() says why (the test skips saying so).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace testx
{

class PrivateXServer
{
public:
    static constexpr const char* kServer = "/usr/bin/Xvfb";

    PrivateXServer()
    {
        if (access(kServer, X_OK) != 0)
        {
            why_ = std::string(kServer) + " is not installed (Debian package xvfb)";
            return;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
        {
            why_ = "no pipe for the server's display number";
            return;
        }
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0)
        {
            // Never outlives the test, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(126);
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            // The write end kept open across exec, as the server's own.
            const int writeFd = dup(fds[1]);
            const std::string fd = std::to_string(writeFd);
            execl(kServer, kServer, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0)
        {
            close(fds[0]);
            why_ = "the server could not be started";
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until)
        {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
        {
            why_ = "Xvfb did not come up within 30 s";
            Kill();
            return;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
    }

    ~PrivateXServer()
    {
        Kill();
        if (!saved_) return;
        for (size_t i = 0; i < kVariables.size(); ++i)
        {
            if (was_[i])
                setenv(kVariables[i], was_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Available() const { return !display_.empty(); }
    const std::string& Why() const { return why_; }
    // ":N"; "" when not available.
    const std::string& Display() const { return display_; }

    // Points this process's environment (and what it starts) at the server:
    // DISPLAY, SDL's X11 driver, and no session bus (without one, the bus
    // library looks for a bus through the X display and keeps a buffer it
    // never frees, a leak the sanitizer would report in every case).
    // The environment as it was comes back when the server goes: the next
    // case of the process draws on the display it was given, not on this
    // one, gone.
    void UseInThisProcess()
    {
        if (!saved_)
        {
            for (size_t i = 0; i < kVariables.size(); ++i)
            {
                const char* value = getenv(kVariables[i]);
                was_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            }
            saved_ = true;
        }
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }

    // The server ends at once (SIGKILL), as a server that crashes or a
    // session that is torn down; waits for it to be gone.
    void Kill()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // A killed server leaves its lock and socket behind.
        if (!display_.empty())
        {
            const std::string number = display_.substr(1);
            std::remove(("/tmp/.X" + number + "-lock").c_str());
            std::remove(("/tmp/.X11-unix/X" + number).c_str());
        }
    }

private:
    static constexpr std::array<const char*, 3> kVariables = {"DISPLAY", "SDL_VIDEODRIVER",
                                                               "DBUS_SESSION_BUS_ADDRESS"};
    std::array<std::optional<std::string>, 3> was_;
    bool saved_ = false;
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

}  // namespace testx
