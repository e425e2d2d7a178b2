// What a group's runner (tests/common/GroupRunner.cpp) and the test entry
// (tests/common/TestMain.cpp) share: the files a case's output and verdict
// go to, and the lines the test program sends the runner.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace groupfiles
{

// The environment that tells a test program it runs for a group's runner:
// the folder of the case files and the descriptor of the runner's pipe.
inline constexpr const char* kFolderVariable = "ORVELLE_GROUP_FOLDER";
inline constexpr const char* kPipeVariable = "ORVELLE_GROUP_PIPE";

// A case's name as a file name: '/' (parameterized names) and '%' escaped.
// cmake/OrvelleTestGroups.cmake names the files the same way.
inline std::string FileName(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

// Writes text to path in one step: the reader never sees half a verdict.
inline void WriteWhole(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(part.c_str(), path.c_str());
}

// One line to the runner: "plan NAME" for each case in the order it will
// run, "planned", "start NAME", "end VERDICT NAME", "done".
inline void WriteLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace groupfiles
