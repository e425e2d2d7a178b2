// TPlayer: the player profiles (settings, progress in the three level modes,
// comics and map effects seen, the saved level) kept in the enciphered
// preferences store, one value set per user slot plus the shared slot (-1)
// that holds "curuser"; and the values screens hand each other (level to
// play, map mode, comics, return script, the screen stack, the held clock).
//
// Every operation that writes saves the store once, atomically, when it has
// written all of its keys. Reads of missing keys give the documented
// defaults and report nothing. After ClosePlayerData the store is gone:
// reads give their defaults and writes do nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/String.h"
#include "game/app/CompleteLevel.h"
#include "game/app/LevelSnapshot.h"
#include "game/app/Singleton.h"
#include "script/ScriptFunctions.h"
#include "script/ScriptObject.h"

class TClock;
class TPrefs;
class TWindow;

// What loading a profile mends in the store (not saved): the players whose
// name was lost (slot, the name given) and the players whose saved level was
// withdrawn.
struct TProfileRepair
{
    std::vector<std::pair<int, TString>> renamed;
    // The players whose stored name was longer than a name can be (slot, the
    // name kept: its first characters).
    std::vector<std::pair<int, TString>> shortened;
    // The players whose stored name an earlier player holds too (a file an
    // older game wrote), by slot, with the numbered name they now have.
    std::vector<std::pair<int, TString>> distinguished;
    std::vector<int> withdrawn;
    // The level of each withdrawn saved level (as stored; 0 when that does
    // not read as a level).
    std::vector<int> withdrawnLevels;
    // Players the damaged file lost whole (a cut), by their slot: the file's
    // check tells how many there were, not their names.
    std::vector<int> lostPlayers;
    // Players that lost values besides a name (or may have: the key was
    // hidden), by slot.
    std::vector<int> partlyLost;
    // Values were lost whose player is not known.
    bool unplacedLost = false;
    // The damaged file lost its check: which players it held, and whether
    // what was read of them is what was written, is not known.
    bool unchecked = false;
};

// The longest player name, in characters: what the name box takes
// (profile_name.lua's "length").
constexpr size_t kMaxPlayerNameChars = 16;
// The name as a profile keeps it: its first kMaxPlayerNameChars characters.
// Every name the profile takes in (a script's, a renaming, a lookup) goes
// through it, so a name too long is kept and found as the same name.
TString BoundPlayerName(const TString& name);

// The names the players hold, for a name that no other player holds: the
// profile screen, the map and the saved level find a player by the name.
class TPlayerNames
{
public:
    void Add(const TString& name);
    bool Holds(const TString& name) const;
    // The name bounded (BoundPlayerName) when no player holds that; else
    // its first characters followed by " 2" (" 3", ...: the lowest number
    // that gives a name nobody holds), as many characters as leave the whole
    // within kMaxPlayerNameChars. An empty name stays empty.
    TString Distinct(const TString& name);

private:
    std::set<TString> names_;
    // Per characters kept and count of digits: the next number to try.
    std::map<std::pair<TString, size_t>, int64_t> nextNumber_;
};

// One sentence of the damage notice: its string-table label and arguments.
struct TProfileNoticeLine
{
    const char* label;
    TString first;
    TString second;
};
// Cuts every stored name longer than a name can be to its first characters
// (another name's when those are taken, its last characters giving way to a
// number) and notes the player (shortened); numbers the name of a player
// that an earlier player holds (TPlayerNames::Distinct) and notes the player
// (distinguished): the player and the progress stay; the store is flagged
// damaged, so the file as it was is kept beside it.
// Gives every player without a name (a damaged file lost it) a made-up one
// in the game's words ("profile_lost_name" with the player's place in the
// list; another number when that name is taken), and marks the saved level
// of every player that lost a value of it, or may have (GetLostValues), or
// whose saved level does not read whole (ReadStoredLevel), as gone; the
// store is then flagged damaged. Notes the players a cut took whole
// (GetLostUsers). Logged.
TProfileRepair RepairProfile(TPrefs& prefs);
// Whether slot claims a saved level (is_save_level stored and not 0).
bool HasStoredLevel(const TPrefs& prefs, int slot);
// The saved level stored in slot as the player's load reads it, taken whole
// or not at all: valid false when none is stored, or when any of its values
// is missing, does not read whole as the writer writes it, or lies outside
// its range (a level of the game; amounts not negative; lists of records of
// their size, at most kMaxSavedRecords each; logged naming the player and
// the key). save_level_task_group alone may be missing (older saves). What a
// damaged file lost is withdrawn before, by RepairProfile, once: a level
// saved later in the run is whole.
LevelSnapshot ReadStoredLevel(const TPrefs& prefs, int slot);
// The damage notice's sentences for what RepairProfile found (see
// TPlayer::GetProfileDamageLines); players are named as prefs holds them.
std::vector<TProfileNoticeLine> ProfileDamageLines(const TPrefs* prefs, const TProfileRepair& repair);

class TPlayer : public Singleton<TPlayer>, public TScriptObject
{
public:
    // Opens the store ("user:prefs.dat"), publishes the script functions
    // "IsNameInUse", "GetNumUsers", "NoNeededLoad", "CreateNewUser",
    // "GetProfileDamageText", "IsSaveFailing" and
    // "SetCurrentUser" into the window manager's script (when there is
    // one), mends a damaged profile (RepairProfile), selects the stored
    // current user (or, with no users, writes the
    // five settings' defaults into the shared slot and applies them) and
    // takes the map mode from "last_played_level".
    TPlayer();
    // Closes the store. The published functions outlive it as calls that do
    // nothing.
    ~TPlayer() override;

    // Level modes.
    enum : int32_t
    {
        kModeStory = 0,
        kModeSandbox = 1,
        kModeDefender = 2
    };

    // --- users ---
    // "name" of the current slot ("curuser" read with default 0).
    TString GetName() const;
    // "" when the slot has no name.
    TString GetUserName(int slot) const;
    // Only for an existing slot (logged otherwise). Names are bounded
    // (BoundPlayerName) here and wherever a name comes in, and numbered when
    // another player holds the name (TPlayerNames::Distinct), here, in
    // CreateNewUser and in a stored file (RepairProfile).
    void SetUserName(int slot, const TString& name);
    int GetNumUsers() const;
    // Erases the slot; later slots move down by one. A current slot above it
    // moves down with it; deleting the current slot leaves no current user
    // (-1) and clears the held snapshot. Out-of-range slots change nothing.
    void DeleteUser(int slot);
    bool IsNameInUse(const TString& name) const;
    // First slot with that name; -1 when none.
    int FindUser(const TString& name) const;
    // Appends a slot with the name and a new user's values (the shared
    // settings instead, for the first user of an empty store). Does not make
    // it current.
    void CreateNewUser(const TString& name);
    // Ignored for a slot at or above the number of users. A negative slot
    // leaves no current user; otherwise the user's display and cursor
    // settings are applied and the saved level is read.
    void SetCurrentUser(int slot);
    // The current slot: "curuser" when it names an existing slot, else -1.
    int GetCurrentUser() const;

    // --- settings of the current user (the shared slot when none) ---
    bool GetSoundOff() const;
    void SetSoundOff(bool off);
    int GetSoundLevel() const;
    void SetSoundLevel(float level);  // truncated
    int GetMusicLevel() const;
    void SetMusicLevel(float level);  // truncated
    bool GetFullScreen() const;
    void SetFullScreen(bool fullScreen);
    bool GetGameCursor() const;
    void SetGameCursor(bool gameCursor);
    // Writes "fullscreen" back as 1 or 0 and switches the display when its
    // state differs. Without a facade only the write happens.
    void ApplyFullScreen();
    // The profile's effect and music volumes (thousandths) and mute to the
    // game sound manager.
    void ApplySound();
    // The game's cursor image ("images/kursor", hot spot 7, 6) with the
    // cursor trail, or the system-style one ("images/kursor_sys", 1, 1)
    // without it. Without a facade only the trail is told.
    void ApplyCursor();

    // --- saving ---
    // The last save of the profile failed (a folder that cannot be written,
    // a full disk): what changed since the last good save is not on disk.
    // Cleared by the next save that works.
    bool IsSaveFailing() const { return saveFailing_; }
    // True once for each spell of failing saves, for the one notice the
    // player gets (the quit question counts as one).
    bool TakeSaveFailureNotice();
    // Called by a failing save while the spell has not been told (the
    // notice's opener); null for none.
    static void SetSaveFailureReport(void (*report)());
    // The profile file was damaged when it was read (what it lost is
    // logged, the file is kept beside it as a ".bad" copy): true until the
    // player has been told, once a run.
    // A player whose name was lost (named anew) counts as damage too.
    bool IsProfileDamageDue() const { return profileDamaged_ && !profileDamageTold_; }
    // The program was asked to end while the profile file was read (a large
    // file takes a while): the profile holds nothing of it and never writes
    // it, and the game ends at once.
    bool IsProfileReadStopped() const;
    // The damage notice's sentences: where the damaged file is kept; that
    // the file's check was lost (its players read unchecked); each player
    // named anew (and whether more than the name was lost), each
    // whose progress could not all be read, each withdrawn unfinished level
    // (naming its player and the level), each player lost whole, and values
    // lost whose player is not known.
    std::vector<TProfileNoticeLine> GetProfileDamageLines() const;
    // Those sentences in the game's words (their labels without a string
    // table).
    TString GetProfileDamageText() const;
    const TProfileRepair& GetProfileRepair() const { return repair_; }
    bool TakeProfileDamageNotice();

    // --- progress ---
    // Records a finished level (see Player.cpp); writes "last_played_level"
    // as the level's number (index + 1). A saved level of that level is
    // forgotten in the same save: the level ended, won or lost, and a kill
    // between two saves would offer it again as unfinished.
    void SetLevelResult(int index, const SCompleteLevel& record);
    const SCompleteLevel& GetLastResult() const { return lastResult_; }
    int GetCompletedStory() const;
    int GetCompletedSandbox() const;
    int GetCompletedDefender() const;
    struct SLevelState
    {
        int level = 0;
        int state = -1;  // -1 or -10: never finished
    };
    SLevelState GetLevelState(int index) const;
    int GetComicsSeen() const;
    // Counts one more only when the stored count equals n.
    void NoteComicsSeen(int n);
    int GetMapEffectSeen() const;
    void NoteMapEffectSeen(int n);
    // The number of the comics due now, or -1.
    int GetComicDue() const;

    // --- saved level ---
    // Held snapshot := snapshot; stores it in the current slot (or only
    // marks the saved level gone when it is not valid). All keys are saved
    // together: a failed save leaves the earlier file whole. False when the
    // save failed, or when it was refused (RefusesLevelSave; logged, nothing
    // written, the held snapshot unchanged). A snapshot with a list longer
    // than the reader takes (SavedListOverLimit) is held for this run but
    // stored as nothing to resume (logged).
    bool SaveLevelState(const LevelSnapshot& snapshot);
    // Whether a save of that level would be refused: the current slot holds
    // another level unfinished, which only the player's word ends
    // (ForgetSavedLevel, the map's "Start new"), or that level's own end.
    bool RefusesLevelSave(int level) const;
    // Reads the current slot's saved level into the held snapshot; when none
    // is stored, or what is stored does not read whole (ReadStoredLevel),
    // only the valid flag is cleared.
    void LoadLevelState();
    // The saved level is gone, held and stored ("New start").
    void ForgetSavedLevel();
    // A resumed level: the held snapshot is forgotten, the stored one stays
    // until a newer save replaces it or the level ends, so a crash or a kill
    // before then loses nothing.
    void ReleaseSavedLevel() { saved_.valid = false; }
    // The level ended (won, lost, restarted): a saved level of that number
    // still stored is forgotten, held and stored. One of another level stays.
    void EndSavedLevel(int level);
    const LevelSnapshot& GetSavedLevel() const { return saved_; }
    // The saved level as it stands (the current slot's "last_played_level",
    // is_save_level and save_level_* keys, and the held snapshot), so that a
    // level stored for a close request that is then cancelled can be taken
    // back: the level goes on and must not be offered for resuming later.
    struct TKeptSavedLevel
    {
        int slot = -1;
        std::vector<std::pair<TString, TString>> present;  // key, stored text
        std::vector<TString> absent;
        LevelSnapshot held;
    };
    TKeptSavedLevel KeepSavedLevel() const;
    // Puts those keys and the held snapshot back (a key that was missing is
    // removed again) and saves once. Nothing when the current slot has
    // changed since.
    void PutBackSavedLevel(const TKeptSavedLevel& kept);

    // --- screens ---
    void PushScreen(TWindow* window);
    // Removes the window's entries.
    void RemoveScreen(const TWindow* window);
    // The newest screen still alive; null when none.
    TWindow* TopScreen() const;

    // --- hand-over values ---
    int32_t GetLevelToPlay() const { return levelToPlay_; }
    void SetLevelToPlay(int32_t level) { levelToPlay_ = level; }
    int32_t GetMode() const { return mode_; }
    void SetMode(int32_t mode) { mode_ = mode; }
    int32_t GetComicsNumber() const { return comicsNumber_; }
    void SetComicsNumber(int32_t n) { comicsNumber_ = n; }
    const TString& GetReturnScript() const { return returnScript_; }
    void SetReturnScript(const TString& script) { returnScript_ = script; }
    bool GetHelpPause() const { return helpPause_; }
    void SetHelpPause(bool on) { helpPause_ = on; }
    // The clock the pause rules stop and start; null clears it.
    void SetHeldClock(TClock* clock);
    bool HoldsClock() const { return holdsClock_; }
    TClock* GetHeldClock() const { return heldClock_; }

    // Destroys the store (it writes itself out). Idempotent.
    void ClosePlayerData();
    bool IsOpen() const { return prefs_ != nullptr; }

private:
    int ReadInt(const char* key, int def, int slot) const;
    TString ReadText(const char* key, const TString& def, int slot) const;
    // name, or the name TPlayerNames::Distinct gives it when a player other
    // than slot holds it (logged).
    TString DistinctName(const TString& name, int slot) const;
    void WriteInt(const char* key, int value, int slot);
    void WriteText(const char* key, const TString& value, int slot);
    // Writes the store; a failure is noted (IsSaveFailing) and logged once
    // per spell. False when it failed.
    bool Save();
    // The writes that forget a saved level of that number, without saving.
    bool ForgetSavedLevelOf(int level);
    void NoteSeen(const char* key, int n);
    void BindScriptFunctions();
    void RecordOpenModeResult(int index, const SCompleteLevel& record, const char* counterKey,
                              bool storeTotal);

    // Taken back when the profile goes (declared first: it goes last).
    TScriptFunctions scriptFunctions_;
    std::unique_ptr<TPrefs> prefs_;
    TProfileRepair repair_;
    bool saveFailing_ = false;
    bool saveFailureTold_ = false;
    bool profileDamaged_ = false;
    bool profileDamageTold_ = false;
    SCompleteLevel lastResult_;
    int32_t levelToPlay_ = 1;
    int32_t mode_ = kModeStory;
    LevelSnapshot saved_;
    bool sharedDefaultsPending_ = false;
    bool holdsClock_ = false;
    TClock* heldClock_ = nullptr;
    int32_t comicsNumber_ = -1;
    std::vector<TScriptHandle> screens_;
    TString returnScript_;
    bool helpPause_ = false;
};
