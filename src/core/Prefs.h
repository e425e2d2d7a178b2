// TPrefs: the player's persistent data in the enciphered chunk file
// "user:prefs.dat": per install key, one shared slot (-1) and numbered user
// slots, each a map from key to value. The older XML form is still imported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Cipher.h"
#include "core/PrefsChunks.h"
#include "core/String.h"

struct TPrefsLess
{
    bool operator()(const TString& a, const TString& b) const { return a < b; }
};

// One slot: key -> value bytes (the text and its NUL, as stored in the file).
using TPrefsSlot = std::map<TString, std::string, TPrefsLess>;
// Index 0 is the shared slot (-1), index n + 1 user slot n.
using TPrefsSlots = std::vector<TPrefsSlot>;

// A value that a damaged file lost while it was read: its install section
// ("" when not known), its slot (-1 shared, -2 not known) and its key (""
// when the damage hid it).
struct TPrefsLost
{
    TString section;
    int slot;
    TString key;
};

class TPrefs
{
public:
    // Builds the cipher from the setting "encryptionkey" (logged when empty),
    // takes the install key from the setting "installkey" ("unknown" when
    // empty) and loads "user:prefs.dat". A store that saves first removes
    // the temporary files a save that did not finish left beside it.
    explicit TPrefs(bool saveEnabled);
    // Saves (when enabled).
    ~TPrefs();
    TPrefs(const TPrefs&) = delete;
    TPrefs& operator=(const TPrefs&) = delete;

    // The stored text, or def when the slot or key is missing or the slot is
    // below -1 (logged).
    TString GetValue(const TString& key, const TString& def, int slot = -1) const;
    int GetInt(const TString& key, int def, int slot = -1) const;

    // Stores value in slot (-1 = shared), then saves when saveNow. Refused
    // (false, logged, nothing stored) for a slot below -1 or above
    // kMaxUserSlot, the key of the file's check, a key too long for the file's 16-bit length, or a value
    // whose chunk would exceed the reader's 4 MiB limit.
    bool SetValue(const TString& key, const TString& value, int slot = -1, bool saveNow = false);
    bool SetInt(const TString& key, int value, int slot = -1, bool saveNow = false);
    // Removes key from slot (a missing key or slot is fine), then saves when
    // saveNow. False (logged) only for a slot below -1.
    bool RemoveValue(const TString& key, int slot = -1, bool saveNow = false);

    // Number of user slots; 0 when there are none.
    int GetUserCount() const;
    // Removes user slot n; later slots move down by one. Returns the user
    // count afterwards (unchanged for n below 0, logged, or not below it).
    int DeleteUser(int slot);

    // Writes the whole file atomically: a temporary file in the same folder,
    // flushed and synced, renamed over the old one, folder synced. False
    // (logged, the old file untouched) on any failure; true and nothing
    // written when saving is disabled or the file's reading was stopped
    // (IsReadStopped). When the loaded file was damaged
    // (chunks skipped, reading stopped early, stray bytes, a legacy file that
    // failed its check), the first successful save also keeps its bytes, unchanged, as
    // "<name>.bad" in the same atomic commit; when that exists, as the first
    // free one of "<name>.bad.2" to "<name>.bad.9", or over ".bad.9" when
    // none is free.
    bool Save();

    // Reads chunk-form data into the store (what loading does after opening
    // the file). installTextEmpty: "install.txt" exists but is empty, so the
    // file's first install key becomes the current one.
    // The file's check (see BuildImage) lists a CRC-32 of every chunk in
    // file order: it tells which sections and players the file held, and
    // which places were whose. A file written before it is read unchecked;
    // one whose head shows it had its check (the check's user chunk right
    // after the head) and that lacks it is damaged and read unchecked
    // (IsReadUnchecked). Reading goes in steps (PrefsChunks.h): the chunks
    // are found, the check is found wherever damage put it, the chunks are
    // matched to its list, and then placed in the sections and slots
    // (TPrefsPlacer). With the check held, each chunk goes where the place
    // it matches in the list puts it, never by where it lies in the file or
    // by the user chunk it follows: a chunk dropped, doubled, swapped, moved
    // or damaged loses at most its own place, and a player is whole when
    // every place of theirs is matched. Every fault is logged and marks the
    // store damaged (IsDamaged):
    // - a chunk whose header or payload is not one the writer makes is
    //   passed over to the first chunk header found behind its own header
    //   (its length is not trusted); reading stops only where no further
    //   chunk can be found. A damaged length is read up to the next chunk
    //   when the chunk is whole that way.
    // - a chunk's kind is taken from its tag before its length is looked at
    //   (one damaged letter still names it): a user chunk's index stands in
    //   its two bytes whatever its length says.
    // - read unchecked, a user index off the writer's count 0, 1, 2, ... (by
    //   any amount) is taken as counted; a section whose install key failed
    //   is read as the file's head names it when that section is missing,
    //   else its values are dropped.
    // - a file that ends early is read as far as it goes; players it lost
    //   whole behind every player it kept are not made up (GetLostUsers). A
    //   file that ends at its head (or is empty) is damaged too: the writer
    //   always writes the check or the install's own key after it.
    // - what was lost is listed (GetLostValues): a value of a known slot
    //   (its key is not known: a lost place tells only whose it was), or,
    //   where the slot is not known, slot -2 (any slot of the section, ""
    //   when that is not known either).
    // Reading costs in proportion to the file whatever its headers claim; a
    // large file is read with a look, after each megabyte or so of work, at
    // whether the program is asked to end (IsTerminationPending): then the
    // reading stops and nothing of the file is used (IsReadStopped).
    void ReadChunks(const unsigned char* data, size_t size, bool installTextEmpty);
    // The whole file image in chunk form: the head (the current install key),
    // the check (user chunk 0 and one value chunk under a key of its own,
    // which a reader without the check keeps as a shared value of the head's
    // section), then every section.
    std::vector<unsigned char> BuildImage() const;

    // Where the damaged file is kept (a path when the name resolves): the
    // copy the last save made, or the one the next save makes.
    TString GetBadCopyPath() const;
    // The loaded file was damaged and has not yet been kept as "<name>.bad".
    bool IsDamaged() const { return damaged_; }
    // The program was asked to end while the file was read (a large file
    // takes a while): the store holds nothing of it and never writes it.
    bool IsReadStopped() const { return readStopped_; }
    // The loaded chunk file holds what its reader took as sound but its
    // user found wrong (a value out of its range): it is damaged like any
    // other, kept as "<name>.bad" at the next save. Nothing once the store
    // has been saved since it was loaded.
    void MarkDamaged();
    // The values the damaged file lost while it was read (for the run).
    const std::vector<TPrefsLost>& GetLostValues() const { return lost_; }
    // The user slots of the current install that the damaged file lost
    // whole, behind every player it kept (a cut took them): known from the
    // file's check, when it has one.
    const std::vector<int>& GetLostUsers() const { return lostUsers_; }
    // The damaged file lost its check, or its head (it ends at its head, or
    // does not begin with one): which players it held is not known, and
    // what was read of them was read unchecked.
    bool IsReadUnchecked() const { return unchecked_; }
    // What reading chunk files cost so far (for the run): in proportion to
    // the file, whatever its headers claim.
    size_t GetDecipheredBytes() const { return readCost_.deciphered; }
    const TPrefsReadCost& GetReadCost() const { return readCost_; }
    const TString& GetInstallKey() const { return installKey_; }
    const std::map<TString, TPrefsSlots, TPrefsLess>& GetStore() const { return store_; }

    // Largest user slot: the reader accepts slot-vector indices up to 1024.
    static constexpr int kMaxUserSlot = 1023;
    static constexpr size_t kMaxChunk = 0x400000;
    // Kept copies of damaged files: ".bad" and ".bad.2" to ".bad.9" (nine;
    // the newest replaces ".bad.9" when all are taken).
    static constexpr int kMaxBadCopies = 9;

    // Test seam: runs after the temporary file is written and synced, before
    // the rename. Returning false abandons the save there, as a crash would.
    using TSaveHook = bool (*)(const char* temporaryPath);
    static void SetSaveHookForTest(TSaveHook hook);

private:
    friend class TPrefsPlacer;

    enum class InstallText
    {
        kMissing,
        kEmpty,
        kText
    };

    void Load();
    void ImportLegacyXml(const std::vector<unsigned char>& file, InstallText installState,
                         const TString& installText);
    TPrefsSlots& GetSlots(const TString& installKey);
    // Logs the players the file holds for other installations when it holds
    // none for this one: they stay in the file, and are not listed here.
    void NoteOtherInstalls() const;
    TString BadCopyName() const;
    // Removes what a save that did not finish left beside the file.
    void RemoveLeftovers() const;

    StringCipher cipher_;
    std::map<TString, TPrefsSlots, TPrefsLess> store_;
    TPrefsSlots* current_ = nullptr;
    TString keyText_;
    TString fileName_;
    TString installKey_;
    bool saveEnabled_;
    bool damaged_ = false;
    bool readStopped_ = false;
    // The file as it was loaded is to be kept as ".bad" (it may be empty).
    bool badCopyDue_ = false;
    // damagedFile_ holds the file as loaded (no save since).
    bool fileHeld_ = false;
    std::vector<unsigned char> damagedFile_;
    TString keptBadName_;
    std::vector<TPrefsLost> lost_;
    std::vector<int> lostUsers_;
    bool unchecked_ = false;
    TPrefsReadCost readCost_;
};

// The legacy checksum: XOR of each byte (signed, widened) shifted left by
// 8 * (i mod 4), in unsigned 32-bit arithmetic.
uint32_t LegacyPrefsChecksum(const char* text, size_t len);
