// The kept opening: made once under a lock, copied into each run's folders.
#include "game/run/support/KeptOpening.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/FileTestSupport.h"
#include "game/app/Player.h"
#include "game/run/support/ScreenReads.h"

namespace fs = std::filesystem;

namespace gametest
{

namespace
{

using filetest::ReadAll;

// Files of the user folder that belong to one run, not to the opening.
bool OwnToTheRun(const fs::path& file)
{
    return file.filename() == "logfile.txt";
}

// Beside the test program, so every case of one build shares it and no
// other build sees it.
fs::path ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// What the opening depends on besides the code: the test program itself
// and the assets beside it (the game's screens are scripts). Another stamp
// than the kept one's means the kept opening may be out of date.
std::string Stamp(const fs::path& folder)
{
    std::error_code ec;
    std::ostringstream out;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    out << "program " << fs::file_size(exe, ec) << " "
        << fs::last_write_time(exe, ec).time_since_epoch().count() << "\n";
    fs::file_time_type newest{};
    size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(
             folder / "assets", fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (!it->is_regular_file(ec)) continue;
        ++files;
        newest = std::max(newest, it->last_write_time(ec));
    }
    out << "assets " << files << " " << newest.time_since_epoch().count() << "\n";
    return out.str();
}

// Copies the files of from into to (made where missing), leaving out what
// belongs to one run; false when a file cannot be copied.
bool CopyOpening(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (it->is_directory(ec))
            fs::create_directories(target, ec);
        else if (!OwnToTheRun(it->path()))
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return !ec;
}

// The player as the game holds it, in one line per value read.
std::string PlayerSummary()
{
    const TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr) return "no player";
    std::ostringstream out;
    out << "players " << player->GetNumUsers() << "\nname " << player->GetName().CStr()
        << "\ncurrent " << player->GetCurrentUser() << "\nstory levels "
        << player->GetCompletedStory() << "\ncomics seen " << player->GetComicsSeen()
        << "\nnext comics " << player->GetComicsNumber() << "\nsaved level "
        << player->GetSavedLevel().valid << "\nsaves failing " << player->IsSaveFailing() << "\n";
    return out.str();
}

// Holds the lock file's lock while it lives.
class TOpeningLock
{
public:
    explicit TOpeningLock(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~TOpeningLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    TOpeningLock(const TOpeningLock&) = delete;
    TOpeningLock& operator=(const TOpeningLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// Plays the opening in a run of its own and keeps its user folder, as it is
// on disk once the menu is reached, in kept (replaced whole). Empty on
// success, else what went wrong.
std::string MakeOpening(const fs::path& kept, const std::string& stamp)
{
    const fs::path made = kept.string() + ".new";
    std::error_code ec;
    fs::remove_all(made, ec);
    bool copied = false;
    std::string failure;
    {
        TGameRun opening;
        const fs::path userData = opening.UserData();
        opening.MakeFirstPlayer().Step(
            "the kept opening's menu", [] { return TGameRun::IsTop("main_menu") && ClosedMenu(); },
            [&]
            {
                copied = CopyOpening(userData, made / "user");
                std::ofstream(made / "player", std::ios::binary) << PlayerSummary();
                TGameRun::TerminateFromOutside();
            });
        const int code = opening.Run();
        if (code != 0 || !opening.Failures().empty() || !copied)
            failure = "the opening did not play (exit " + std::to_string(code) +
                      (copied ? "" : ", not copied") + "):\n" + opening.FailureText() +
                      opening.Log();
    }
    if (!failure.empty())
    {
        fs::remove_all(made, ec);
        return failure;
    }
    std::ofstream(made / "stamp", std::ios::binary) << stamp;
    fs::remove_all(kept, ec);
    fs::rename(made, kept, ec);
    return ec ? "the kept opening could not be put in place: " + ec.message() : std::string();
}

}  // namespace

TGameRun& StartFromKeptOpening(TGameRun& run, std::function<void()> before)
{
    const fs::path folder = ProgramFolder();
    const fs::path kept = folder / "kept-opening";
    std::string opening;
    {
        // One maker at a time, and no copy of a half-made opening: the cases
        // of a parallel test run wait here for the first one's opening.
        TOpeningLock lock(folder / "kept-opening.lock");
        EXPECT_TRUE(lock.Held()) << "no lock beside the test program: " << folder;
        const std::string stamp = Stamp(folder);
        if (ReadAll(kept / "stamp") != stamp)
        {
            const std::string failure = MakeOpening(kept, stamp);
            EXPECT_EQ(failure, "");
        }
        EXPECT_TRUE(CopyOpening(kept / "user", run.UserData())) << "from " << kept;
        opening = ReadAll(kept / "player");
    }
    return run.Await(
        "the menu the kept opening left",
        [] { return TGameRun::IsTop("main_menu") && ClosedMenu(); },
        [before, opening]
        {
            // The game read the player the opening made, as the
            // opening's own game held it on its menu: the one
            // player, Ann, with nothing played.
            EXPECT_EQ(PlayerSummary(), opening);
            EXPECT_NE(opening.find("players 1\nname Ann\n"), std::string::npos) << opening;
            EXPECT_NE(opening.find("story levels 0\n"), std::string::npos) << opening;
            EXPECT_NE(opening.find("saved level 0\n"), std::string::npos) << opening;
            if (before) before();
        });
}

}  // namespace gametest
