// TPlayer: profile keys, users, settings, level results and the saved level
// in the preferences store; the screen stack and hand-over values.
#include "game/app/Player.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <set>

#include "core/Clock.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "core/SettingKeys.h"
#include "core/StringTable.h"
#include "core/Settings.h"
#include "core/Utf8.h"
#include "game/app/MyCursor.h"
#include "game/app/MySoundManager.h"
#include "game/app/screens/MapScreen.h"
#include "graphics/Texture.h"
#include "host/App.h"
#include "script/Binding.h"
#include "script/Script.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptLink.h"

namespace
{

constexpr int kShared = -1;

// Who is told of a failing save (TPlayer::SetSaveFailureReport).
void (*gSaveFailureReport)() = nullptr;

// Story levels are indices 0-49, sandbox 50-54, defender 55-59.
constexpr int kFirstSandboxIndex = 50;
constexpr int kFirstDefenderIndex = 55;
// The game's levels, numbered from 1: 50 story, 5 sandbox, 5 defender.
constexpr int kLevelCount = 60;

// State of an open-mode level that was never finished.
constexpr int kNeverFinished = -10;

// A new user's settings, in the order the first user takes them over from
// the shared slot.
struct SettingDefault
{
    const char* key;
    int newUser;
    int sharedReadDefault;
};
constexpr SettingDefault kNewUserSettings[] = {
    {"soundlevel", 800, 800}, {"musiclevel", 640, 640}, {"soundoff", 0, 1},
    {"fullscreen", 1, 1},     {"gamecursor", 1, 1},
};
constexpr const char* kNewUserCounters[] = {
    "cnt_complete_level",
    "cnt_complete_sandbox_level",
    "cnt_complete_defender_level",
    "total_money",
    "look_comics",
    "look_map_effect",
};

// Every key a saved level writes.
constexpr const char* kSavedLevelKeys[] = {
    "last_played_level",
    "is_save_level",
    "save_level_num",
    "save_level_time",
    "save_level_money",
    "save_level_mana",
    "save_level_worker",
    "save_level_slot_info",
    "save_level_game_object_info",
    "save_level_pay_draft_info",
    "save_level_monster_info",
    "save_level_attr_task_info",
    "save_level_trade_task_info",
    "save_level_bonus_task_info",
    "save_level_sold_good",
    "save_level_buy_slot",
    "save_level_monster_kill",
    "save_level_task_group",
};

// Marks a key that is not stored; a stored value never holds a NUL.
const TString kMissing("\x01missing");

TString StateKey(int index)
{
    return TString::Format("%d_state", index);
}

TString MoneyKey(int index)
{
    return TString::Format("%d_money", index);
}

// The name a player is given, bounded; a cut is logged.
TString NameToKeep(const TString& name)
{
    TString kept = BoundPlayerName(name);
    if (kept.Length() != name.Length())
        LogPrintf("TPlayer: a player name of %d bytes is cut to its first %zu characters, '%s'",
                  name.Length(), kMaxPlayerNameChars, kept.CStr());
    return kept;
}

}  // namespace

TString BoundPlayerName(const TString& name)
{
    return Utf8Prefix(name, kMaxPlayerNameChars);
}

void TPlayerNames::Add(const TString& name)
{
    names_.insert(name);
}

bool TPlayerNames::Holds(const TString& name) const
{
    return names_.count(name) != 0;
}

TString TPlayerNames::Distinct(const TString& name)
{
    const TString bound = BoundPlayerName(name);
    if (bound.IsEmpty() || !Holds(bound)) return bound;
    // Numbers of one count of digits share the characters kept before them;
    // a number found taken stays taken (names are only added), so each
    // (characters, digits) pair goes on where it stopped: a file of
    // thousands of names alike is named in one pass.
    int64_t first = 2;
    for (size_t digits = 1; digits + 1 < kMaxPlayerNameChars; ++digits)
    {
        const int64_t last = first * 10 - (digits == 1 ? 11 : 1);  // 9, 99, 999, ...
        const TString kept = Utf8Prefix(bound, kMaxPlayerNameChars - digits - 1);
        int64_t& next = nextNumber_[{kept, digits}];
        for (int64_t n = std::max(next, first); n <= last; ++n)
        {
            const TString candidate = kept + TString::Format(" %lld", static_cast<long long>(n));
            if (!Holds(candidate))
            {
                next = n + 1;
                return candidate;
            }
        }
        next = last + 1;
        first = last + 1;
    }
    return bound;  // not reached: there are never that many players
}

TPlayer::TPlayer() : scriptFunctions_(GetWindowManagerScript())
{
    prefs_ = std::make_unique<TPrefs>(true);
    // Asked to end while the file was read: the game ends before anything
    // of the profile is used or shown (IsProfileReadStopped).
    if (prefs_->IsReadStopped()) return;
    repair_ = RepairProfile(*prefs_);
    profileDamaged_ = prefs_->IsDamaged() || !repair_.renamed.empty() || !repair_.shortened.empty() ||
                      !repair_.distinguished.empty() || !repair_.withdrawn.empty();
    BindScriptFunctions();
    if (GetNumUsers() > 0)
    {
        SetCurrentUser(ReadInt("curuser", -1, kShared));
    }
    else
    {
        // Settings changed before the first profile exists (the options
        // screen) live in the shared slot until that profile takes them.
        sharedDefaultsPending_ = true;
        WriteInt("fullscreen", 1, kShared);
        WriteInt("soundoff", 0, kShared);
        WriteInt("musiclevel", 640, kShared);
        WriteInt("soundlevel", 800, kShared);
        WriteInt("gamecursor", 1, kShared);
        Save();
        ApplySound();
        ApplyFullScreen();
        ApplyCursor();
    }
    const int last = ReadInt("last_played_level", 0, GetCurrentUser());
    if (last > 50) mode_ = kModeSandbox;
    if (last > 55) mode_ = kModeDefender;
    if (last > 60) mode_ = kModeStory;
}

TPlayer::~TPlayer()
{
    ClosePlayerData();
}

void TPlayer::BindScriptFunctions()
{
    scriptFunctions_.Member("IsNameInUse", this, &TPlayer::IsNameInUse);
    scriptFunctions_.Member("GetNumUsers", this, &TPlayer::GetNumUsers);
    scriptFunctions_.Member("NoNeededLoad", this, &TPlayer::ForgetSavedLevel);
    scriptFunctions_.Member("CreateNewUser", this, &TPlayer::CreateNewUser);
    scriptFunctions_.Member("SetCurrentUser", this, &TPlayer::SetCurrentUser);
    scriptFunctions_.Member("GetProfileDamageText", this, &TPlayer::GetProfileDamageText);
    scriptFunctions_.Member("IsSaveFailing", this, &TPlayer::IsSaveFailing);
}

// --- store access ---

int TPlayer::ReadInt(const char* key, int def, int slot) const
{
    return prefs_ ? prefs_->GetInt(key, def, slot) : def;
}

TString TPlayer::ReadText(const char* key, const TString& def, int slot) const
{
    return prefs_ ? prefs_->GetValue(key, def, slot) : def;
}

void TPlayer::WriteInt(const char* key, int value, int slot)
{
    if (prefs_) prefs_->SetInt(key, value, slot);
}

void TPlayer::WriteText(const char* key, const TString& value, int slot)
{
    if (prefs_) prefs_->SetValue(key, value, slot);
}

bool TPlayer::Save()
{
    if (!prefs_) return true;
    if (prefs_->Save())
    {
        saveFailing_ = false;
        saveFailureTold_ = false;
        return true;
    }
    if (!saveFailing_)
    {
        // Said on stderr as well: the log may live in the very folder that
        // cannot be written.
        const TString text = TString::Format(
            "the profile cannot be saved in %s; the game goes on, but what changes is not kept "
            "until a save works",
            GetUserDataFolder().CStr());
        LogPrintf("TPlayer: %s", text.CStr());
        std::fprintf(stderr, "%s: %s\n", GetSetting(kSettingGameName, "Orvelle").CStr(), text.CStr());
    }
    saveFailing_ = true;
    if (!saveFailureTold_ && gSaveFailureReport != nullptr) gSaveFailureReport();
    return false;
}

void TPlayer::SetSaveFailureReport(void (*report)())
{
    gSaveFailureReport = report;
}

std::vector<TProfileNoticeLine> ProfileDamageLines(const TPrefs* prefs, const TProfileRepair& repair)
{
    TStringTable* strings = GetApp() != nullptr ? GetApp()->GetStringTable() : nullptr;
    std::vector<TProfileNoticeLine> lines;
    lines.push_back({"profile_damaged_text", prefs ? prefs->GetBadCopyPath() : TString(), TString()});
    auto has = [](const std::vector<int>& slots, int slot)
    { return std::find(slots.begin(), slots.end(), slot) != slots.end(); };
    auto nameOf = [prefs](int slot) { return prefs ? prefs->GetValue("name", "", slot) : TString(); };
    std::set<int> told;
    // Read unchecked, nothing is known to be kept: a player named anew is
    // told the new name only.
    if (repair.unchecked) lines.push_back({"profile_damaged_unchecked", TString(), TString()});
    for (const auto& [slot, name] : repair.shortened)
        lines.push_back({repair.unchecked ? "profile_damaged_long_name_unchecked" : "profile_damaged_long_name",
                         TString::Format("%d", slot + 1), name});
    for (const auto& [slot, name] : repair.distinguished)
        lines.push_back({repair.unchecked ? "profile_damaged_same_name_unchecked" : "profile_damaged_same_name",
                         TString::Format("%d", slot + 1), name});
    for (const auto& [slot, name] : repair.renamed)
    {
        told.insert(slot);
        lines.push_back({repair.unchecked                  ? "profile_damaged_name_unchecked"
                         : has(repair.partlyLost, slot) ? "profile_damaged_name_part"
                                                        : "profile_damaged_name",
                         TString::Format("%d", slot + 1), name});
    }
    for (int slot : repair.partlyLost)
        if (told.count(slot) == 0) lines.push_back({"profile_damaged_values", nameOf(slot), TString()});
    for (size_t i = 0; i < repair.withdrawn.size(); ++i)
    {
        const int level = i < repair.withdrawnLevels.size() ? repair.withdrawnLevels[i] : 0;
        const TString name = nameOf(repair.withdrawn[i]);
        if (level <= 0)
        {
            lines.push_back({"profile_damaged_level_any", name, TString()});
            continue;
        }
        const TMapScreen::SSavedLevelWords words = TMapScreen::LevelNameWords(level);
        lines.push_back({"profile_damaged_level", name,
                         strings != nullptr ? strings->GetString(words.label, TString::Format("%d", int(words.number)))
                                            : TString::Format("%d", level)});
    }
    for (int slot : repair.lostPlayers)
        lines.push_back({"profile_damaged_lost", TString::Format("%d", slot + 1), TString()});
    if (repair.unplacedLost && !repair.unchecked) lines.push_back({"profile_damaged_unplaced", TString(), TString()});
    return lines;
}

std::vector<TProfileNoticeLine> TPlayer::GetProfileDamageLines() const
{
    return ProfileDamageLines(prefs_.get(), repair_);
}

TString TPlayer::GetProfileDamageText() const
{
    TStringTable* strings = GetApp() != nullptr ? GetApp()->GetStringTable() : nullptr;
    TString out;
    for (const TProfileNoticeLine& line : GetProfileDamageLines())
    {
        if (!out.IsEmpty()) out += " ";
        out += strings != nullptr ? strings->GetString(line.label, line.first, line.second) : TString(line.label);
    }
    return out;
}

bool TPlayer::TakeProfileDamageNotice()
{
    if (!IsProfileDamageDue()) return false;
    profileDamageTold_ = true;
    return true;
}

bool TPlayer::TakeSaveFailureNotice()
{
    if (!saveFailing_ || saveFailureTold_) return false;
    saveFailureTold_ = true;
    return true;
}

bool TPlayer::IsProfileReadStopped() const
{
    return prefs_ && prefs_->IsReadStopped();
}

void TPlayer::ClosePlayerData()
{
    prefs_.reset();
}

// --- users ---

int TPlayer::GetCurrentUser() const
{
    const int slot = ReadInt("curuser", -1, kShared);
    // A damaged file may name a slot that does not exist; writing into it
    // would make a ghost user.
    return slot >= 0 && slot < GetNumUsers() ? slot : kShared;
}

TString TPlayer::GetName() const
{
    const int slot = ReadInt("curuser", 0, kShared);
    return ReadText("name", "", slot < kShared ? kShared : slot);
}

TString TPlayer::GetUserName(int slot) const
{
    return ReadText("name", "", slot);
}

void TPlayer::SetUserName(int slot, const TString& name)
{
    // Naming a slot past the last would pad the store with empty users.
    if (slot < 0 || slot >= GetNumUsers())
    {
        if (prefs_) LogPrintf("TPlayer: no user slot %d to name", slot);
        return;
    }
    WriteText("name", DistinctName(NameToKeep(name), slot), slot);
    Save();
}

TString TPlayer::DistinctName(const TString& name, int slot) const
{
    TPlayerNames others;
    const int count = GetNumUsers();
    for (int other = 0; other < count; ++other)
        if (other != slot) others.Add(GetUserName(other));
    const TString distinct = others.Distinct(name);
    // The profile screen, the map and the saved level find a player by the
    // name: two alike would be one player to them.
    if (distinct != name)
        LogPrintf("TPlayer: another player is named '%s'; the player is named '%s'", name.CStr(),
                  distinct.CStr());
    return distinct;
}

int TPlayer::GetNumUsers() const
{
    return prefs_ ? prefs_->GetUserCount() : 0;
}

void TPlayer::DeleteUser(int slot)
{
    if (!prefs_ || slot < 0 || slot >= GetNumUsers()) return;
    const int current = GetCurrentUser();
    prefs_->DeleteUser(slot);
    if (current == slot)
    {
        WriteInt("curuser", kShared, kShared);
        saved_.Clear();
    }
    else if (current > slot)
    {
        WriteInt("curuser", current - 1, kShared);
    }
    Save();
}

bool TPlayer::IsNameInUse(const TString& name) const
{
    return FindUser(name) >= 0;
}

int TPlayer::FindUser(const TString& name) const
{
    const TString wanted = BoundPlayerName(name);
    const int count = GetNumUsers();
    for (int slot = 0; slot < count; ++slot)
        if (GetUserName(slot) == wanted) return slot;
    return -1;
}

void TPlayer::CreateNewUser(const TString& name)
{
    if (!prefs_) return;
    const int slot = GetNumUsers();
    WriteText("name", DistinctName(NameToKeep(name), slot), slot);
    for (const SettingDefault& setting : kNewUserSettings)
    {
        const int value = sharedDefaultsPending_
                              ? ReadInt(setting.key, setting.sharedReadDefault, kShared)
                              : setting.newUser;
        WriteInt(setting.key, value, slot);
    }
    sharedDefaultsPending_ = false;
    for (const char* key : kNewUserCounters) WriteInt(key, 0, slot);
    Save();
}

void TPlayer::SetCurrentUser(int slot)
{
    if (!prefs_ || slot >= GetNumUsers()) return;
    WriteInt("curuser", slot < 0 ? kShared : slot, kShared);
    Save();
    if (slot < 0) return;
    ApplySound();
    ApplyFullScreen();
    ApplyCursor();
    LoadLevelState();
}

// --- settings ---

bool TPlayer::GetSoundOff() const
{
    return ReadInt("soundoff", 0, GetCurrentUser()) != 0;
}

void TPlayer::SetSoundOff(bool off)
{
    WriteInt("soundoff", off ? 1 : 0, GetCurrentUser());
    Save();
}

int TPlayer::GetSoundLevel() const
{
    return ReadInt("soundlevel", 500, GetCurrentUser());
}

void TPlayer::SetSoundLevel(float level)
{
    WriteInt("soundlevel", static_cast<int>(level), GetCurrentUser());
    Save();
}

int TPlayer::GetMusicLevel() const
{
    return ReadInt("musiclevel", 500, GetCurrentUser());
}

void TPlayer::SetMusicLevel(float level)
{
    WriteInt("musiclevel", static_cast<int>(level), GetCurrentUser());
    Save();
}

bool TPlayer::GetFullScreen() const
{
    return ReadInt("fullscreen", 1, GetCurrentUser()) == 1;
}

void TPlayer::SetFullScreen(bool fullScreen)
{
    WriteInt("fullscreen", fullScreen ? 1 : 0, GetCurrentUser());
    Save();
}

bool TPlayer::GetGameCursor() const
{
    return ReadInt("gamecursor", 1, GetCurrentUser()) == 1;
}

void TPlayer::SetGameCursor(bool gameCursor)
{
    WriteInt("gamecursor", gameCursor ? 1 : 0, GetCurrentUser());
    Save();
}

void TPlayer::ApplyFullScreen()
{
    const int slot = GetCurrentUser();
    const bool fullScreen = ReadInt("fullscreen", 1, slot) != 0;
    WriteInt("fullscreen", fullScreen ? 1 : 0, slot);
    Save();
    TApp* app = GetApp();
    if (app && app->IsFullScreen() != fullScreen) app->SetFullScreen(fullScreen);
}

void TPlayer::ApplySound()
{
    const int slot = GetCurrentUser();
    TMySoundManager* sounds = TMySoundManager::GetInstance();
    if (!sounds) return;
    sounds->SetSoundVolume(float(ReadInt("soundlevel", 500, slot)) / 1000.0f);
    sounds->SetMusicVolume(float(ReadInt("musiclevel", 500, slot)) / 1000.0f);
    sounds->SetMute(ReadInt("soundoff", 0, slot) != 0);
}

void TPlayer::ApplyCursor()
{
    const bool gameCursor = ReadInt("gamecursor", 1, GetCurrentUser()) != 0;
    // The trail goes with the game's own pointer image only.
    if (TMyCursor* cursor = TMyCursor::GetIfMade()) cursor->SetSystemCursor(!gameCursor);
    TApp* app = GetApp();
    if (!app) return;
    if (gameCursor)
        app->SetCursor(TTexture::Get("images/kursor", 0), 7, 6, true);
    else
        app->SetCursor(TTexture::Get("images/kursor_sys", 0), 1, 1, true);
}

// --- progress ---

void TPlayer::SetLevelResult(int index, const SCompleteLevel& record)
{
    const int slot = GetCurrentUser();
    // The level's number, as a saved level stores it, so the map mode read
    // from it at start-up is right for every level.
    WriteInt("last_played_level", index + 1, slot);
    // Won or lost, the level has nothing more to go on with; forgotten in the
    // one save below, so the result and the saved level never disagree on
    // disk.
    ForgetSavedLevelOf(index + 1);
    if (record.result == -1)
    {
        lastResult_ = record;
        Save();
        return;
    }
    if (index >= kFirstSandboxIndex)
    {
        const bool defender = index >= kFirstDefenderIndex;
        RecordOpenModeResult(
            index, record, defender ? "cnt_complete_defender_level" : "cnt_complete_sandbox_level",
            defender);
        Save();
        return;
    }

    SCompleteLevel kept = record;
    const int completed = ReadInt("cnt_complete_level", 0, slot);
    if (index < completed)
    {
        if (record.result == 1) WriteInt(StateKey(index).CStr(), 1, slot);
        const int old = ReadInt(MoneyKey(index).CStr(), -1, slot);
        if (old < record.money)
        {
            const int total = ReadInt("total_money", -1, slot) - old + record.money;
            WriteInt(MoneyKey(index).CStr(), record.money, slot);
            WriteInt("total_money", total, slot);
            kept.totalMoney = total;
        }
    }
    else if (index == completed)
    {
        const int total = ReadInt("total_money", -1, slot) + record.money;
        kept.totalMoney = total;
        WriteInt("cnt_complete_level", completed + 1, slot);
        WriteInt(StateKey(index).CStr(), record.result, slot);
        WriteInt(MoneyKey(index).CStr(), record.money, slot);
        WriteInt("total_money", total, slot);
    }
    lastResult_ = kept;
    Save();
}

void TPlayer::RecordOpenModeResult(int index, const SCompleteLevel& record, const char* counterKey,
                                   bool storeTotal)
{
    const int slot = GetCurrentUser();
    lastResult_ = record;
    const int state = ReadInt(StateKey(index).CStr(), kNeverFinished, slot);
    if (state == kNeverFinished)
    {
        WriteInt(counterKey, ReadInt(counterKey, 0, slot) + 1, slot);
        const int total = ReadInt("total_money", -1, slot) + record.money;
        WriteInt(StateKey(index).CStr(), record.result, slot);
        WriteInt(MoneyKey(index).CStr(), record.money, slot);
        WriteInt("total_money", total, slot);
        if (storeTotal) lastResult_.totalMoney = total;
        return;
    }
    if (state == 1) return;
    if (state == 0 && record.result % 2 == 0) return;
    const int total =
        ReadInt("total_money", -1, slot) - ReadInt(MoneyKey(index).CStr(), -1, slot) + record.money;
    WriteInt(StateKey(index).CStr(), record.result, slot);
    WriteInt(MoneyKey(index).CStr(), record.money, slot);
    WriteInt("total_money", total, slot);
}

int TPlayer::GetCompletedStory() const
{
    return ReadInt("cnt_complete_level", 0, GetCurrentUser());
}

int TPlayer::GetCompletedSandbox() const
{
    return ReadInt("cnt_complete_sandbox_level", 0, GetCurrentUser());
}

int TPlayer::GetCompletedDefender() const
{
    return ReadInt("cnt_complete_defender_level", 0, GetCurrentUser());
}

TPlayer::SLevelState TPlayer::GetLevelState(int index) const
{
    return {index, ReadInt(StateKey(index).CStr(), -1, GetCurrentUser())};
}

int TPlayer::GetComicsSeen() const
{
    return ReadInt("look_comics", 0, GetCurrentUser());
}

void TPlayer::NoteComicsSeen(int n)
{
    NoteSeen("look_comics", n);
}

void TPlayer::NoteSeen(const char* key, int n)
{
    const int slot = GetCurrentUser();
    // Counted only in order: a comics shown again does not count twice.
    if (ReadInt(key, 0, slot) != n) return;
    WriteInt(key, n + 1, slot);
    Save();
}

int TPlayer::GetMapEffectSeen() const
{
    return ReadInt("look_map_effect", 0, GetCurrentUser());
}

void TPlayer::NoteMapEffectSeen(int n)
{
    NoteSeen("look_map_effect", n);
}

int TPlayer::GetComicDue() const
{
    const int slot = GetCurrentUser();
    const int completed = ReadInt("cnt_complete_level", 0, slot);
    const int seen = ReadInt("look_comics", 0, slot);
    if (completed % 10 == 0 && seen == completed / 10) return completed / 10 + 1;
    return -1;
}

// --- saved level ---

bool TPlayer::RefusesLevelSave(int level) const
{
    if (!prefs_) return false;
    const int slot = GetCurrentUser();
    return HasStoredLevel(*prefs_, slot) && ReadInt("save_level_num", 0, slot) != level;
}

bool TPlayer::SaveLevelState(const LevelSnapshot& snapshot)
{
    const int slot = GetCurrentUser();
    // The profile holds one level in progress, and only the player ends it
    // for another (the map asks, and "Start new" forgets it): a level
    // started any other way must not replace it at its first save.
    if (RefusesLevelSave(snapshot.level))
    {
        LogPrintf("TPlayer: level %d is not saved: player %d holds level %d unfinished, which only "
                  "the player's word ends",
                  snapshot.level, slot + 1, ReadInt("save_level_num", 0, slot));
        return false;
    }
    saved_ = snapshot;
    WriteInt("last_played_level", snapshot.level, slot);
    const char* overLimit = snapshot.valid ? SavedListOverLimit(snapshot) : nullptr;
    if (overLimit != nullptr)
    {
        // Written, it would read back as damage: not stored for a later run,
        // and said so (the held copy serves this run).
        LogPrintf("TPlayer: level %d is not saved for resuming: %s would hold more than %zu records",
                  snapshot.level, overLimit, kMaxSavedRecords);
    }
    if (!snapshot.valid || overLimit != nullptr)
    {
        WriteInt("is_save_level", 0, slot);
        return Save();
    }
    // Every key is stored before the one save, so the file on disk holds
    // either the earlier saved level or this one whole, never a valid flag
    // over half-written lists.
    WriteInt("is_save_level", 1, slot);
    WriteInt("save_level_num", snapshot.level, slot);
    WriteInt("save_level_time", snapshot.levelTime, slot);
    WriteInt("save_level_money", snapshot.money, slot);
    WriteInt("save_level_mana", snapshot.mana, slot);
    WriteInt("save_level_worker", snapshot.workers, slot);
    WriteText("save_level_slot_info", SlotListText(snapshot), slot);
    WriteText("save_level_game_object_info", GameObjectListText(snapshot), slot);
    WriteText("save_level_pay_draft_info", PayDraftListText(snapshot), slot);
    WriteText("save_level_monster_info", MonsterListText(snapshot), slot);
    WriteText("save_level_attr_task_info", TaskListText(snapshot.attrTasks), slot);
    WriteText("save_level_trade_task_info", TaskListText(snapshot.tradeTasks), slot);
    WriteText("save_level_bonus_task_info", TaskListText(snapshot.bonusTasks), slot);
    WriteInt("save_level_sold_good", snapshot.goodsSold, slot);
    WriteInt("save_level_buy_slot", snapshot.slotsBought, slot);
    WriteText("save_level_monster_kill", MonsterKillText(snapshot), slot);
    WriteText("save_level_task_group", TaskGroupText(snapshot), slot);
    return Save();
}

void TPlayer::LoadLevelState()
{
    if (!prefs_)
    {
        saved_.valid = false;
        return;
    }
    LevelSnapshot read = ReadStoredLevel(*prefs_, GetCurrentUser());
    if (read.valid)
        saved_ = std::move(read);
    else
        saved_.valid = false;
}

namespace
{

// The lost values that may be a saved level's, by slot: -2 stands for any
// slot (the damage hid it).
std::set<int> SlotsThatLostLevelValues(const TPrefs& prefs)
{
    std::set<int> slots;
    for (const TPrefsLost& lost : prefs.GetLostValues())
    {
        const bool ours = lost.section.IsEmpty() || lost.section == prefs.GetInstallKey();
        const bool savedLevelKey = lost.key.IsEmpty() || lost.key == TString("is_save_level") ||
                                   lost.key.Find("save_level_") == 0;
        if (ours && savedLevelKey) slots.insert(lost.slot);
    }
    return slots;
}

// Whether the damaged file lost a value of slot's saved level, or may have:
// one of its keys, or one whose key, slot or install is not known (slots as
// SlotsThatLostLevelValues gives them).
bool IsStoredLevelLost(const std::set<int>& slotsThatLost, int slot)
{
    return slotsThatLost.count(slot) != 0 || slotsThatLost.count(-2) != 0;
}

// A stored number as the writer makes it ("%d"): the whole text, nothing
// after it, within 32 bits.
bool ReadWholeNumber(const TString& text, int32_t& value)
{
    SavedGroups groups;
    if (!ParseSavedListExactly(text + ",#", 1, 1, 1, groups)) return false;
    value = groups[0][0];
    return true;
}

// Cuts the stored names longer than a name can be, and numbers a name
// another player holds (RepairProfile). Names that fit and are the first of
// their kind stay; the others give way (TPlayerNames::Distinct).
void DistinguishNames(TPrefs& prefs, TProfileRepair& repair)
{
    const int count = prefs.GetUserCount();
    TPlayerNames names;
    std::vector<int> toName;
    for (int slot = 0; slot < count; ++slot)
    {
        const TString name = prefs.GetValue("name", "", slot);
        // A player without a name is named later, in the game's words.
        if (name.IsEmpty()) continue;
        if (BoundPlayerName(name).Length() == name.Length() && !names.Holds(name))
            names.Add(name);
        else
            toName.push_back(slot);
    }
    for (int slot : toName)
    {
        const TString stored = prefs.GetValue("name", "", slot);
        const bool tooLong = BoundPlayerName(stored).Length() != stored.Length();
        const TString name = names.Distinct(stored);
        names.Add(name);
        prefs.SetValue("name", name, slot);
        if (tooLong)
        {
            repair.shortened.push_back({slot, name});
            LogPrintf("TPlayer: player %d's name of %d bytes is longer than a name can be; the player "
                      "is named '%s'",
                      slot + 1, stored.Length(), name.CStr());
        }
        else
        {
            repair.distinguished.push_back({slot, name});
            LogPrintf("TPlayer: player %d's name '%s' is an earlier player's too; the player is named "
                      "'%s'",
                      slot + 1, stored.CStr(), name.CStr());
        }
    }
    if (!toName.empty()) prefs.MarkDamaged();
}

}  // namespace

bool HasStoredLevel(const TPrefs& prefs, int slot)
{
    const TString flag = prefs.GetValue("is_save_level", kMissing, slot);
    return flag != kMissing && flag != TString("0");
}

LevelSnapshot ReadStoredLevel(const TPrefs& prefs, int slot)
{
    LevelSnapshot saved;
    if (!HasStoredLevel(prefs, slot)) return saved;
    // Taken whole or not at all: a value missing, not read whole or out of
    // its range would bring back a level that was never played (a missing
    // value read as 1 gave level 13 with 1 coin).
    const char* faultKey = nullptr;
    TString fault;
    auto fail = [&](const char* key, const TString& why)
    {
        if (faultKey != nullptr) return;
        faultKey = key;
        fault = why;
    };
    auto stored = [&](const char* key)
    {
        const TString text = prefs.GetValue(key, kMissing, slot);
        if (text == kMissing) fail(key, "is missing");
        return text;
    };
    auto number = [&](const char* key, int32_t lowest, int32_t highest)
    {
        int32_t value = 0;
        const TString text = stored(key);
        if (text == kMissing) return value;
        if (!ReadWholeNumber(text, value))
            fail(key, TString::Format("'%.40s' is not a whole number", text.CStr()));
        else if (value < lowest || value > highest)
            fail(key, TString::Format("%d is out of its range %d to %d", value, lowest, highest));
        return value;
    };
    auto list = [&](const char* key, size_t minFields, size_t maxFields, void (*read)(const TString&, LevelSnapshot&))
    {
        const TString text = stored(key);
        if (text == kMissing) return;
        SavedGroups groups;
        if (!ParseSavedListExactly(text, minFields, maxFields, kMaxSavedRecords, groups))
            fail(key, TString::Format("is not a list of up to %zu records of %zu values", kMaxSavedRecords, maxFields));
        else
            read(text, saved);
    };
    auto tasks = [&](const char* key, std::vector<LevelSnapshot::TaskCounters>& into)
    {
        const TString text = stored(key);
        if (text == kMissing) return;
        SavedGroups groups;
        if (!ParseSavedListExactly(text, 7, 7, kMaxSavedRecords, groups))
            fail(key, TString::Format("is not a list of up to %zu records of 7 values", kMaxSavedRecords));
        else
            ReadTaskList(text, into);
    };
    number("is_save_level", 1, 1);
    saved.level = number("save_level_num", 1, kLevelCount);
    saved.levelTime = number("save_level_time", 0, INT32_MAX);
    saved.money = number("save_level_money", 0, INT32_MAX);
    saved.mana = number("save_level_mana", 0, INT32_MAX);
    saved.workers = number("save_level_worker", 0, INT32_MAX);
    list("save_level_slot_info", 3, 3, ReadSlotList);
    list("save_level_game_object_info", 7, 7, ReadGameObjectList);
    list("save_level_pay_draft_info", 2, 2, ReadPayDraftList);
    // Files from before a monster's last value was stored hold seven.
    list("save_level_monster_info", 7, 8, ReadMonsterList);
    tasks("save_level_attr_task_info", saved.attrTasks);
    tasks("save_level_trade_task_info", saved.tradeTasks);
    tasks("save_level_bonus_task_info", saved.bonusTasks);
    saved.goodsSold = number("save_level_sold_good", 0, INT32_MAX);
    saved.slotsBought = number("save_level_buy_slot", 0, INT32_MAX);
    {
        // One record of kills; an empty text is read as none, as ever.
        const TString text = stored("save_level_monster_kill");
        SavedGroups groups;
        if (text != kMissing && !text.IsEmpty() &&
            !ParseSavedListExactly(text, 0, kMaxSavedRecords, 1, groups))
            fail("save_level_monster_kill",
                 TString::Format("is not one record of up to %zu values", kMaxSavedRecords));
        else if (text != kMissing)
            ReadMonsterKills(text, saved);
    }
    if (faultKey != nullptr)
    {
        LogPrintf("prefs.dat: the saved level of player %d: %s %s; not offered", slot + 1, faultKey,
                  fault.CStr());
        return LevelSnapshot();
    }
    saved.valid = true;
    // A save from before the shown task was kept counts its tasks from the
    // first, as it did; so does one whose kept task is another save's.
    const TString taskGroup = prefs.GetValue("save_level_task_group", "", slot);
    if (ReadTaskGroup(taskGroup, saved) == TTaskGroupRead::kOther)
        LogPrintf("prefs.dat: save_level_task_group '%s' is not that of saved level %d at %d ms; its tasks "
                  "are counted from the first",
                  taskGroup.CStr(), saved.level, saved.levelTime);
    return saved;
}

TProfileRepair RepairProfile(TPrefs& prefs)
{
    TProfileRepair repair;
    const int count = prefs.GetUserCount();
    DistinguishNames(prefs, repair);
    // The names in use, once: a made-up name is looked up here, not against
    // every player (a file of a thousand nameless players took seconds).
    std::set<TString, TPrefsLess> names;
    for (int slot = 0; slot < count; ++slot) names.insert(prefs.GetValue("name", "", slot));
    const std::set<int> lostLevelValues = SlotsThatLostLevelValues(prefs);
    TStringTable* strings = GetApp() != nullptr ? GetApp()->GetStringTable() : nullptr;
    // Numbers tried only go up: a taken one is not tried again.
    int nextNumber = 1;
    for (int slot = 0; slot < count; ++slot)
    {
        // A player whose name the damage took keeps the progress under a
        // name "Who is playing?" shows, which the player can change: a slot
        // without one is passed over by every list and cannot be chosen.
        if (prefs.GetValue("name", "", slot).IsEmpty())
        {
            TString name;
            for (int n = std::max(slot + 1, nextNumber); name.IsEmpty() || names.count(name) != 0; ++n)
            {
                name = strings != nullptr
                           ? strings->GetString("profile_lost_name", TString::Format("%d", n))
                           : TString::Format("Player %d", n);
                nextNumber = n + 1;
            }
            names.insert(name);
            prefs.SetValue("name", name, slot);
            repair.renamed.push_back({slot, name});
            LogPrintf("TPlayer: player %d's name was lost; the player is named '%s'", slot + 1,
                      name.CStr());
        }
        if (!HasStoredLevel(prefs, slot)) continue;
        // A saved level that lost a value (or may have), or does not read
        // whole and within its ranges, would restore a level that was never
        // played: it is withdrawn, the player and the progress stay.
        const bool lost = IsStoredLevelLost(lostLevelValues, slot);
        if (lost)
            LogPrintf("TPlayer: the saved level of player %d may have lost a value to the damaged "
                      "profile file; it is not offered",
                      slot + 1);
        if (lost || !ReadStoredLevel(prefs, slot).valid)
        {
            int32_t level = 0;
            if (!ReadWholeNumber(prefs.GetValue("save_level_num", "", slot), level) || level < 1 ||
                level > kLevelCount)
                level = 0;
            prefs.SetInt("is_save_level", 0, slot);
            repair.withdrawn.push_back(slot);
            repair.withdrawnLevels.push_back(level);
        }
    }
    repair.lostPlayers = prefs.GetLostUsers();
    repair.unchecked = prefs.IsReadUnchecked();
    // Who lost what besides a name: by slot, or not known. A renamed
    // player's lost name may be one lost value whose key was hidden.
    std::map<int, int> lostBySlot;
    for (const TPrefsLost& lost : prefs.GetLostValues())
    {
        if (!lost.section.IsEmpty() && lost.section != prefs.GetInstallKey()) continue;
        if (lost.slot == -2)
            repair.unplacedLost = true;
        else if (lost.slot >= 0 && lost.slot < count && lost.key != TString("name"))
            ++lostBySlot[lost.slot];
    }
    for (const auto& [slot, name] : repair.renamed)
        if (lostBySlot.count(slot) != 0 && --lostBySlot[slot] == 0) lostBySlot.erase(slot);
    for (const auto& [slot, values] : lostBySlot) repair.partlyLost.push_back(slot);
    if (!repair.withdrawn.empty() || !repair.lostPlayers.empty()) prefs.MarkDamaged();
    return repair;
}

void TPlayer::ForgetSavedLevel()
{
    saved_.valid = false;
    WriteInt("is_save_level", 0, GetCurrentUser());
    Save();
}

void TPlayer::EndSavedLevel(int level)
{
    if (ForgetSavedLevelOf(level)) Save();
}

bool TPlayer::ForgetSavedLevelOf(int level)
{
    const int slot = GetCurrentUser();
    // No level 0: a saved level without its number is no level's.
    if (ReadInt("is_save_level", 0, slot) == 0 || ReadInt("save_level_num", 0, slot) != level)
        return false;
    LogPrintf("TPlayer: level %d ended; its saved level is forgotten", level);
    saved_.valid = false;
    WriteInt("is_save_level", 0, slot);
    return true;
}

TPlayer::TKeptSavedLevel TPlayer::KeepSavedLevel() const
{
    TKeptSavedLevel kept;
    kept.slot = GetCurrentUser();
    kept.held = saved_;
    for (const char* key : kSavedLevelKeys)
    {
        const TString value = ReadText(key, kMissing, kept.slot);
        if (value == kMissing)
            kept.absent.push_back(key);
        else
            kept.present.emplace_back(key, value);
    }
    return kept;
}

void TPlayer::PutBackSavedLevel(const TKeptSavedLevel& kept)
{
    if (!prefs_ || kept.slot != GetCurrentUser()) return;
    for (const auto& [key, value] : kept.present) prefs_->SetValue(key, value, kept.slot);
    for (const TString& key : kept.absent) prefs_->RemoveValue(key, kept.slot);
    saved_ = kept.held;
    Save();
}

// --- screens and hand-over values ---

void TPlayer::PushScreen(TWindow* window)
{
    if (window) screens_.push_back(window->GetScriptHandle());
}

void TPlayer::RemoveScreen(const TWindow* window)
{
    // By the window itself: another screen of the same name (a menu built
    // again while the old one goes) keeps its place.
    if (window == nullptr) return;
    const uint64_t own = window->GetScriptHandle().ToWord();
    std::erase_if(screens_, [own](TScriptHandle entry) { return entry.ToWord() == own; });
}

TWindow* TPlayer::TopScreen() const
{
    // Entries of screens destroyed without leaving the stack resolve to null
    // and are passed over instead of being handed out.
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it)
        if (TWindow* window = dynamic_cast<TWindow*>(TScriptObject::FromHandle(*it))) return window;
    return nullptr;
}

void TPlayer::SetHeldClock(TClock* clock)
{
    heldClock_ = clock;
    holdsClock_ = clock != nullptr;
}
