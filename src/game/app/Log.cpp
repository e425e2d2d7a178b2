// TLog: the game's three data folders under its per-user data folder.
#include "game/app/Log.h"

#include <filesystem>
#include <system_error>

#include "core/Folders.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"

namespace
{

bool IsFolder(const TString& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path.CStr(), error);
}

}  // namespace

TLog::TLog()
{
    TString folder;
    if (GetAppDataFolder(false, folder, GetSetting(kSettingGameName)) != 0)
    {
        LogPrintf("TLog: no per-user data folder; the data folders stay as they are");
        return;
    }
    while (folder.Length() > 1 && folder.CStr()[folder.Length() - 1] == '/')
        folder = TString(folder.CStr(), folder.Length() - 1);
    const TString users = folder + "/users";
    const TString common = folder + "/common";
    const TString desktop = folder + "/desktop";
    for (const TString* path : {&users, &common, &desktop}) CreateFolderChain(*path);
    // The profile decides: a folder that holds it but where the others
    // cannot be made (a read-only one) is still the profile's folder, or the
    // player would be asked for a name with the profile right there.
    if (!IsFolder(users))
    {
        LogPrintf("TLog: cannot make the data folders under %s; the data folders stay as they are",
                  folder.CStr());
        return;
    }
    for (const TString* path : {&common, &desktop})
        if (!IsFolder(*path))
            LogPrintf("TLog: cannot make %s; nothing is kept there", path->CStr());
    base_ = folder;
    SetUserDataFolder(users);
    SetCommonDataFolder(common);
    SetDesktopFolder(desktop);
}

void TLog::Write(const TString&) {}
