// Runs a group of a test program's cases for ctest (cmake/OrvelleTestGroups.cmake):
//
//   orvelle_group_runner FOLDER PROGRAM --gtest_filter=A.x:A.y ...
//
// The program (its test entry, tests/common/TestMain.cpp) writes each case's
// output and verdict into FOLDER and tells the runner through a pipe which
// cases it will run and when each starts and ends. A case that ends the
// process (a crash, an abort, an exit) is told as crashed, and the cases not
// run yet run in a new process, so none of the group goes unrun or untold.
// ctest's test of each case reads its verdict (cmake/OrvelleCaseVerdict.sh).
// The cases run shuffled, the seed changing once a day, and printed with the
// command that runs the same order again (GTEST_RANDOM_SEED=N replays an
// order under ctest, GTEST_SHUFFLE=0 keeps the written one).
//
// A program of its own, plain (no sanitizer): a group costs the test
// program's start once, as without it; this program starts in a
// millisecond. The group's own exit code is 0 when every case was told,
// whatever its verdict, and 1 for a fault of the process outside every case
// (the leak check at its end, a crash before its first case).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/GroupFiles.h"

namespace
{

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
    {
        const int sig = WTERMSIG(status);
        return "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    return "ended (status " + std::to_string(status) + ")";
}

std::string Join(const std::vector<std::string>& names, const char* between)
{
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : between) + n;
    return out;
}

// What one run of the program told.
struct SRound
{
    std::vector<std::string> plan;
    bool planned = false;
    std::vector<std::string> started;
    std::string current;  // started, not ended
    bool done = false;
    int status = 0;
    double cpuSeconds = 0;
};

// Runs the program once with args, reading its lines into round and its
// verdicts into told.
bool RunOnce(const std::string& folder, const std::vector<std::string>& args,
             std::map<std::string, std::string>& told, SRound& round)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        std::perror("pipe");
        return false;
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::perror("fork");
        return false;
    }
    if (pid == 0)
    {
        // Gone with the runner (a ctest time-out ends the runner).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        const int writeFd = fcntl(fds[1], F_DUPFD, 3);  // kept across exec
        setenv(groupfiles::kFolderVariable, folder.c_str(), 1);
        setenv(groupfiles::kPipeVariable, std::to_string(writeFd).c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "could not start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    close(fds[1]);
    std::string buffer;
    char chunk[4096];
    for (;;)
    {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t eol;
        while ((eol = buffer.find('\n')) != std::string::npos)
        {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (line.rfind("plan ", 0) == 0)
                round.plan.push_back(line.substr(5));
            else if (line == "planned")
                round.planned = true;
            else if (line.rfind("start ", 0) == 0)
            {
                round.current = line.substr(6);
                round.started.push_back(round.current);
            }
            else if (line.rfind("end ", 0) == 0)
            {
                const size_t space = line.find(' ', 4);
                if (space == std::string::npos) continue;
                told[line.substr(space + 1)] = line.substr(4, space - 4);
                round.current.clear();
            }
            else if (line == "done")
                round.done = true;
        }
    }
    close(fds[0]);
    rusage usage{};
    while (wait4(pid, &round.status, 0, &usage) < 0 && errno == EINTR)
    {
    }
    round.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s FOLDER PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);

    size_t filterAt = args.size();
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].rfind("--gtest_filter=", 0) == 0) filterAt = i;
    if (filterAt == args.size())
    {
        args.push_back("--gtest_filter=*");
        filterAt = args.size() - 1;
    }
    const std::string filter = args[filterAt].substr(std::strlen("--gtest_filter="));

    // Shuffled by default with a seed of the day: an order dependence shows
    // within days, and a failure replays the same day.
    const char* shuffle = getenv("GTEST_SHUFFLE");
    if (shuffle == nullptr || std::strcmp(shuffle, "0") != 0)
    {
        const char* given = getenv("GTEST_RANDOM_SEED");
        int seed = given != nullptr ? std::atoi(given) : 0;
        if (seed <= 0) seed = static_cast<int>(time(nullptr) / 86400 % 99989 + 1);
        args.push_back("--gtest_shuffle");
        args.push_back("--gtest_random_seed=" + std::to_string(seed));
        std::printf("The cases run shuffled with seed %d; the same order again: %s "
                    "--gtest_filter='%s' --gtest_shuffle --gtest_random_seed=%d\n",
                    seed, args[0].c_str(), filter.c_str(), seed);
    }

    std::vector<std::string> plan;
    std::map<std::string, std::string> told;  // case -> passed, failed, skipped, crashed
    int groupCode = 0;
    double cpuSeconds = 0;
    for (;;)
    {
        SRound round;
        if (!RunOnce(folder, args, told, round)) return 1;
        cpuSeconds += round.cpuSeconds;
        const std::string how = HowItEnded(round.status);
        if (plan.empty()) plan = round.plan;
        if (!round.planned)
        {
            std::printf("The group's process %s before it listed its cases.\n", how.c_str());
            groupCode = 1;
            break;
        }
        if (round.done)
        {
            if (!(WIFEXITED(round.status) && WEXITSTATUS(round.status) == 0))
            {
                std::printf("The group's process %s after its last case: a fault of the process "
                            "(see above), not of one case.\n",
                            how.c_str());
                groupCode = 1;
            }
            break;
        }
        // The process ended inside a case, or between two.
        if (!round.current.empty())
        {
            told[round.current] = "crashed";
            const std::string file = groupfiles::FileName(round.current);
            groupfiles::WriteWhole(folder + "/" + file + ".result",
                                   "crashed: its process " + how + "\n");
            std::printf("[ CRASHED  ] %s: its process %s; its output: %s/%s.log\n",
                        round.current.c_str(), how.c_str(), folder.c_str(), file.c_str());
        }
        std::vector<std::string> left;
        for (const std::string& name : plan)
            if (told.count(name) == 0) left.push_back(name);
        if (left.empty()) break;
        if (round.current.empty() && round.started.empty())
        {
            // No case to blame and none ran: a new process would end the same.
            for (const std::string& name : left)
                groupfiles::WriteWhole(folder + "/" + groupfiles::FileName(name) + ".result",
                                       "not run: the group's process " + how + " before it\n");
            std::printf("The group's process %s between cases; not run: %s\n", how.c_str(),
                        Join(left, " ").c_str());
            groupCode = 1;
            break;
        }
        std::printf("The %zu cases not run yet run in a new process: %s\n", left.size(),
                    Join(left, " ").c_str());
        args[filterAt] = "--gtest_filter=" + Join(left, ":");
    }

    std::vector<std::string> failed, skipped, crashed;
    size_t passed = 0;
    for (const std::string& name : plan)
    {
        const std::string& verdict = told[name];
        if (verdict == "passed")
            ++passed;
        else if (verdict == "skipped")
            skipped.push_back(name);
        else if (verdict == "crashed")
            crashed.push_back(name);
        else
            failed.push_back(name);
    }
    std::printf("The group's %zu cases: %zu passed", plan.size(), passed);
    if (!failed.empty()) std::printf("; failed: %s", Join(failed, " ").c_str());
    if (!crashed.empty()) std::printf("; crashed: %s", Join(crashed, " ").c_str());
    if (!skipped.empty()) std::printf("; skipped: %s", Join(skipped, " ").c_str());
    std::printf(" (%.2f s of CPU). ctest tells each case as a test of its own name.\n", cpuSeconds);
    return groupCode;
}
