// The profile: first start and the shared defaults, users and the current
// slot, level results in the three modes, comics and map-effect counters,
// the map mode read back at start-up, the saved level in the store, the
// screen stack, the script functions, and a closed store.
#include "game/app/Player.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/FileTestSupport.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "core/Utf8.h"
#include "game/app/Log.h"
#include "game/app/MyCursor.h"
#include "game/app/Singleton.h"
#include "sound/SoundManager.h"
#include "script/Script.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptLink.h"

namespace
{

// Reads as "key absent" in the expectations below.
constexpr int kAbsent = INT_MIN;

struct KeyValue
{
    const char* key;
    int value;
};

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSetting("encryptionkey", "playerkey");
        SetSetting("installkey", "game");
        SetUserDataFolder((tree / "user").c_str());
    }
    void TearDown() override { TPrefs::SetSaveHookForTest(nullptr); }

    // Writes a store: the shared values, then one value set per user.
    void WriteStore(const std::vector<KeyValue>& shared,
                    const std::vector<std::vector<KeyValue>>& users)
    {
        TPrefs prefs(true);
        for (const KeyValue& kv : shared) prefs.SetInt(kv.key, kv.value, -1);
        for (size_t slot = 0; slot < users.size(); ++slot)
        {
            prefs.SetValue("name", TString::Format("user%zu", slot), static_cast<int>(slot));
            for (const KeyValue& kv : users[slot])
                prefs.SetInt(kv.key, kv.value, static_cast<int>(slot));
        }
        ASSERT_TRUE(prefs.Save());
    }
    // A store of its own in a fresh folder, for one case of a table.
    std::unique_ptr<filetest::TempTree> FreshStore(const std::vector<KeyValue>& shared,
                                                   const std::vector<std::vector<KeyValue>>& users)
    {
        auto own = std::make_unique<filetest::TempTree>();
        SetUp();  // the new tree starts without settings
        SetUserDataFolder((*own / "user").c_str());
        WriteStore(shared, users);
        return own;
    }
    // The stored value as the file holds it now.
    static int Stored(const char* key, int slot)
    {
        TPrefs prefs(false);
        return prefs.GetInt(key, kAbsent, slot);
    }
    static TString StoredText(const char* key, int slot)
    {
        TPrefs prefs(false);
        return prefs.GetValue(key, "<absent>", slot);
    }
    std::string File() const { return filetest::ReadAll(tree / "user/prefs.dat"); }
    // The damaged-file sweeps' profile: the players of kSweepNames, each
    // with the saved level of its place when that is valid, and nothing
    // but the names and the saved levels (a shorter file to go through).
    // Returns the file's bytes and what it reads as; the file is removed.
    std::string SweepProfile(const LevelSnapshot (&levels)[3],
                             std::map<TString, TPrefsSlots, TPrefsLess>& written);

    filetest::TempTree tree;
};

LevelSnapshot FullSnapshot()
{
    LevelSnapshot s;
    s.level = 12;
    s.valid = true;
    s.levelTime = 123456;
    s.money = 40;
    s.mana = 7;
    s.workers = 3;
    s.slots = {{3, true, false}, {7, false, true}};
    s.gameObjects = {{1, 4, 0, true, 2, false, 18}, {0, 2, 1, false, 0, true, 0}};
    s.payDrafts = {{1, 4}, {2, 0}};
    s.tradeTasks = {{1, 2, 3, 4, 5, 6, 7}};
    s.bonusTasks = {{0, 0, 0, 0, 0, 0, -1}, {9, 8, 7, 6, 5, 4, 3}};
    s.attrTasks = {};
    s.goodsSold = 31;
    s.slotsBought = 2;
    s.monsters = {{5000, 30000, 2, 0, 100, 100, 20, 4321}, {9000, -1, 1, 1, 2, 3, 4, 5}};
    s.monsterKills = {2, 0, 5};
    s.taskGroup = 2;
    return s;
}

// The levels of a three-player file: Ann with level 13 in progress, Bob with
// level 5, Cy with none.
void PlayerTestTwoLevelsInProgress(LevelSnapshot (&levels)[3])
{
    levels[0] = FullSnapshot();
    levels[0].level = 13;
    levels[0].money = 2600;
    levels[1] = FullSnapshot();
    levels[1].level = 5;
    levels[1].money = 1520;
    levels[1].monsterKills = {1};
}

TEST_F(PlayerTest, FirstStartPutsTheSettingsInTheSharedSlotForTheFirstProfile)
{
    {
        TPlayer player;
        EXPECT_EQ(player.GetNumUsers(), 0);
        EXPECT_EQ(player.GetCurrentUser(), -1);
        // Changed before any profile exists, as the options screen may.
        player.SetSoundLevel(312.9f);
        player.SetFullScreen(false);
        player.CreateNewUser("Ann");
        player.CreateNewUser("Bob");
        EXPECT_EQ(player.GetCurrentUser(), -1);  // creating does not select
    }
    const struct
    {
        const char* key;
        int shared, ann, bob;
    } rows[] = {
        {"soundlevel", 312, 312, 800},
        {"musiclevel", 640, 640, 640},
        {"soundoff", 0, 0, 0},
        {"fullscreen", 0, 0, 1},
        {"gamecursor", 1, 1, 1},
        {"cnt_complete_level", kAbsent, 0, 0},
        {"total_money", kAbsent, 0, 0},
        {"look_comics", kAbsent, 0, 0},
        {"look_map_effect", kAbsent, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Stored(row.key, -1), row.shared);
        EXPECT_EQ(Stored(row.key, 0), row.ann);
        EXPECT_EQ(Stored(row.key, 1), row.bob);
    }
    EXPECT_STREQ(StoredText("name", 1).CStr(), "Bob");

    // A later start with profiles takes nothing from the shared slot.
    TPlayer again;
    again.CreateNewUser("Cy");
    EXPECT_EQ(Stored("soundlevel", 2), 800);
    EXPECT_EQ(Stored("fullscreen", 2), 1);
}

TEST_F(PlayerTest, SettersWriteIntoTheCurrentSlot)
{
    WriteStore({{"curuser", 1}}, {{}, {}});
    TPlayer player;
    player.SetSoundLevel(250.7f);
    player.SetMusicLevel(99.99f);
    player.SetSoundOff(true);
    player.SetGameCursor(false);
    EXPECT_EQ(Stored("soundlevel", 1), 250);
    EXPECT_EQ(Stored("musiclevel", 1), 99);
    EXPECT_EQ(Stored("soundoff", 1), 1);
    EXPECT_EQ(Stored("gamecursor", 1), 0);
    EXPECT_EQ(Stored("soundlevel", 0), kAbsent);
    EXPECT_EQ(Stored("soundlevel", -1), kAbsent);
    EXPECT_EQ(player.GetSoundLevel(), 250);
    EXPECT_EQ(player.GetMusicLevel(), 99);
    EXPECT_TRUE(player.GetSoundOff());
    EXPECT_FALSE(player.GetGameCursor());
    EXPECT_TRUE(player.GetFullScreen());  // read default 1
    EXPECT_STREQ(player.GetName().CStr(), "user1");
}

TEST_F(PlayerTest, SelectingAUser)
{
    const struct
    {
        const char* what;
        int start;
        int select;
        int curuser;
    } cases[] = {
        {"a listed slot", 0, 2, 2},
        {"the number of users is out of range", 1, 3, 1},
        {"far out of range", 1, 40, 1},
        {"-1 selects nobody", 1, -1, -1},
        {"any negative slot is stored as nobody", 1, -7, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", c.start}}, {{}, {}, {}});
        TPlayer player;
        player.SetCurrentUser(c.select);
        EXPECT_EQ(player.GetCurrentUser(), c.curuser);
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetInt("curuser", kAbsent, -1), c.curuser);
        EXPECT_EQ(prefs.GetUserCount(), 3);
    }
}

// ApplySound and the trail's part of ApplyCursor, on selecting a user and
// on the first start.
TEST_F(PlayerTest, SoundAndCursorSettingsReachTheSoundManagerAndTheTrail)
{
    TSoundManager framework;
    TMyCursor* cursor = TMyCursor::GetInstance();
    ASSERT_NE(cursor, nullptr);
    WriteStore({{"curuser", 0}},
               {{{"soundlevel", 300}, {"musiclevel", 700}, {"soundoff", 0}, {"gamecursor", 0}},
                {{"soundlevel", 900}, {"musiclevel", 100}, {"soundoff", 1}, {"gamecursor", 1}},
                {}});
    struct Case
    {
        int select;
        float effects, music, master;
        bool systemCursor;
    };
    const Case cases[] = {
        {0, 0.3f, 0.7f, 1.0f, true},
        {1, 0.9f, 0.1f, 0.0f, false},
        {2, 0.5f, 0.5f, 1.0f, false},  // nothing stored: the read defaults
    };
    TPlayer player;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.select);
        player.SetCurrentUser(c.select);
        // A group's volume in force is the master's times the group's; an
        // unknown group reads the master alone.
        EXPECT_FLOAT_EQ(framework.GetGroupVolume(1000), c.effects * c.master);
        EXPECT_FLOAT_EQ(framework.GetGroupVolume(0), c.effects * c.master);
        EXPECT_FLOAT_EQ(framework.GetGroupVolume(1001), c.music * c.master);
        EXPECT_FLOAT_EQ(framework.GetGroupVolume(77), c.master);
        EXPECT_EQ(cursor->IsSystemCursor(), c.systemCursor);
    }

    // The first start applies the shared defaults: 800, 640, sound on, the
    // game's pointer with its trail.
    const auto own = FreshStore({}, {});
    cursor->SetSystemCursor(true);
    TPlayer first;
    EXPECT_EQ(first.GetNumUsers(), 0);
    EXPECT_FLOAT_EQ(framework.GetGroupVolume(1000), 0.8f);
    EXPECT_FLOAT_EQ(framework.GetGroupVolume(1001), 0.64f);
    EXPECT_FALSE(cursor->IsSystemCursor());
    DestroySingletons();
}

// A damaged file that lost players' names: a nameless slot is kept but not
// taken as the current player; with no named player left the game asks for
// a name.
// A damaged name chunk lost a player's name: the game opened as the next
// player while the notice said "What could be read is kept", and the lost
// player's progress stayed in a nameless slot "Who is playing?" does not
// show (in a one-player file a blank entry). The player keeps the progress
// under a made-up name that can be changed, stays the current one, and the
// notice says which player it was.
TEST_F(PlayerTest, APlayerWhoseNameWasLostKeepsTheProgressUnderAMadeUpName)
{
    struct Case
    {
        const char* what;
        int current;
        std::vector<unsigned> lost;  // slots whose name chunk is damaged
        std::vector<const char*> names;
        const char* notice;
    } const cases[] = {
        {"the current player's name lost", 0, {0}, {"Player 1", "user1", "user2"},
         " profile_damaged_name"},
        {"another player's name lost", 0, {1}, {"user0", "Player 2", "user2"},
         " profile_damaged_name"},
        {"every name lost", 1, {0, 1, 2}, {"Player 1", "Player 2", "Player 3"},
         " profile_damaged_name profile_damaged_name profile_damaged_name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", c.current}}, {{{"total_money", 10}}, {}, {}});
        std::string file = filetest::ReadAll(*own / "user/prefs.dat");
        for (unsigned slot : c.lost)
        {
            const size_t at = filetest::FindPrefsValueChunk(file, "playerkey", slot + 1, "name");
            ASSERT_NE(at, std::string::npos);
            file.replace(at, 4, "JUNK");  // a chunk the reader does not know: passed over
        }
        filetest::WriteAll(*own / "user/prefs.dat", file);
        {
            TPlayer player;
            EXPECT_EQ(player.GetNumUsers(), 3);
            EXPECT_EQ(player.GetCurrentUser(), c.current);
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_STREQ(player.GetUserName(slot).CStr(), c.names[static_cast<size_t>(slot)]);
            EXPECT_EQ(player.GetCompletedStory(), 0);
            ASSERT_EQ(player.GetProfileRepair().renamed.size(), c.lost.size());
            EXPECT_EQ(player.GetProfileRepair().renamed.front().first, static_cast<int>(c.lost.front()));
            EXPECT_TRUE(player.IsProfileDamageDue());
            // No string table here: the notice's labels stand for its words.
            EXPECT_STREQ(player.GetProfileDamageText().CStr(),
                         (std::string("profile_damaged_text") + c.notice).c_str());
            // The made-up name is the player's own to change.
            player.SetUserName(static_cast<int>(c.lost.front()), "Renamed");
        }
        EXPECT_STREQ(StoredText("name", static_cast<int>(c.lost.front())).CStr(), "Renamed");
        EXPECT_EQ(Stored("total_money", 0), 10);
    }
    // A made-up name already in use takes the next number.
    const auto own = FreshStore({{"curuser", 0}}, {{}, {}});
    {
        TPlayer player;
        player.SetUserName(0, "Player 2");
    }
    std::string file = filetest::ReadAll(*own / "user/prefs.dat");
    file.replace(filetest::FindPrefsValueChunk(file, "playerkey", 2, "name"), 4, "JUNK");
    filetest::WriteAll(*own / "user/prefs.dat", file);
    TPlayer player;
    EXPECT_STREQ(player.GetUserName(1).CStr(), "Player 3");
}

// A chunk of a profile file: where it starts, its tag and its length.
struct PlayerTestChunk
{
    size_t at;
    std::string tag;
    uint32_t length;
};

std::vector<PlayerTestChunk> PlayerTestChunks(const std::string& file)
{
    std::vector<PlayerTestChunk> chunks;
    for (size_t at = 0; at + 8 <= file.size();)
    {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(static_cast<unsigned char>(file[at + 4 + i])) << (8 * i);
        chunks.push_back({at, file.substr(at, 4), length});
        at += 8 + length;
    }
    return chunks;
}

// The players of the damaged-file sweeps, in their places.
constexpr const char* kSweepNames[3] = {"Ann", "Bob", "Cy"};

// Reads a damaged file as the game does (its reader, the mending, each
// player's load): a read that changed anything is flagged; every player has
// a name of its own; a saved level that is offered is exactly the one that
// player left (levels, by place in kSweepNames; no other player's, none for
// a player without one).
void ExpectNoChangedLevelOffered(const std::string& where, const std::string& bytes,
                                 const std::map<TString, TPrefsSlots, TPrefsLess>& written,
                                 const LevelSnapshot (&levels)[3])
{
    TPrefs prefs(false);
    prefs.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    // A read that changed anything is flagged (kept as ".bad", told).
    if (!prefs.IsDamaged())
    {
        EXPECT_TRUE(prefs.GetStore() == written) << where << ": read as sound, changed";
        return;
    }
    RepairProfile(prefs);
    const int users = prefs.GetUserCount();
    for (int slot = 0; slot < users; ++slot)
    {
        const TString name = prefs.GetValue("name", "", slot);
        EXPECT_FALSE(name.IsEmpty()) << where << ": player " << slot << " has no name";
        for (int other = 0; other < slot; ++other)
            EXPECT_FALSE(prefs.GetValue("name", "", other) == name)
                << where << ": players " << other << " and " << slot << " share a name";
        // Heavy damage may move a player (name and values) to another
        // place in the list; the level goes with the player it is offered
        // to, by name. One named anew has the level of that place or none.
        const LevelSnapshot offered = ReadStoredLevel(prefs, slot);
        if (!offered.valid) continue;
        int owner = slot;
        for (int player = 0; player < 3; ++player)
            if (name == TString(kSweepNames[player])) owner = player;
        if (owner >= 3)
        {
            ADD_FAILURE() << where << ": a level for player " << slot << " (" << name.CStr() << ")";
            continue;
        }
        EXPECT_EQ(offered, levels[owner]) << where << ": " << name.CStr() << " in place " << slot
                                          << " is offered a changed level or another player's";
    }
}

std::string PlayerTest::SweepProfile(const LevelSnapshot (&levels)[3],
                                     std::map<TString, TPrefsSlots, TPrefsLess>& written)
{
    {
        TPlayer player;
        for (const char* name : kSweepNames) player.CreateNewUser(name);
        for (int slot = 0; slot < 3; ++slot)
        {
            if (!levels[slot].valid) continue;
            player.SetCurrentUser(slot);
            EXPECT_TRUE(player.SaveLevelState(levels[slot]));
        }
    }
    {
        TPrefs prefs(true);
        for (int slot = 0; slot < 3; ++slot)
        {
            std::vector<TString> others;
            for (const auto& [key, value] : prefs.GetStore().at("game")[static_cast<size_t>(slot) + 1])
                if (key != TString("name") && key != TString("is_save_level") &&
                    key.Find("save_level_") != 0)
                    others.push_back(key);
            for (const TString& key : others) prefs.RemoveValue(key, slot);
        }
        EXPECT_TRUE(prefs.Save());
    }
    const std::string whole = File();
    {
        TPrefs prefs(false);
        EXPECT_FALSE(prefs.IsDamaged());
        written = prefs.GetStore();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_TRUE(ReadStoredLevel(prefs, slot) == levels[slot]) << "player " << slot;
    }
    std::filesystem::remove(tree / "user/prefs.dat");
    return whole;
}

// The two single-bit flips that lost a player without a word: the player's
// user index (read as 0, the player's values joined the shared ones and the
// game asked "Who is playing?") and a value chunk's length (grown to end
// exactly where a later chunk begins, the chunks between were dropped). Both
// are read as written, logged, and the damaged file is kept beside the new.
TEST_F(PlayerTest, OneFlippedBitInTheProfileLosesNoPlayer)
{
    {
        TPlayer player;
        player.CreateNewUser("Ann");
        player.SetCurrentUser(0);
        player.SetSoundLevel(300);
    }
    const std::string good = File();
    const std::vector<PlayerTestChunk> chunks = PlayerTestChunks(good);
    size_t annUser = 0;
    for (const PlayerTestChunk& c : chunks)
        if (c.tag == "USER" && good[c.at + 8] == 1) annUser = c.at;
    ASSERT_NE(annUser, 0u);
    // Of Ann's value chunks, the length bit whose flip swallows the most.
    size_t lengthByte = 0;
    int lengthBit = -1, swallowed = 0;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        if (chunks[i].at < annUser || chunks[i].tag != "KVPR") continue;
        for (int bit = 0; bit < 16; ++bit)
        {
            const uint32_t flipped = chunks[i].length ^ (1u << bit);
            for (size_t j = i + 1; j < chunks.size(); ++j)
                if (chunks[j].at == chunks[i].at + 8 + flipped && static_cast<int>(j - i - 1) > swallowed)
                {
                    swallowed = static_cast<int>(j - i - 1);
                    lengthByte = chunks[i].at + 4 + static_cast<size_t>(bit / 8);
                    lengthBit = bit % 8;
                }
        }
    }
    ASSERT_GE(lengthBit, 0);
    ASSERT_GE(swallowed, 2);
    std::map<TString, TPrefsSlots, TPrefsLess> written;
    {
        TPrefs prefs(false);
        written = prefs.GetStore();
    }
    const struct
    {
        const char* what;
        size_t at;
        int bit;
    } cases[] = {
        {"Ann's user index", annUser + 8, 0},
        {"a value chunk's length", lengthByte, lengthBit},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ (1 << c.bit));
        filetest::WriteAll(tree / "user/prefs.dat", damaged);
        {
            TPlayer player;
            EXPECT_EQ(player.GetNumUsers(), 1);
            EXPECT_EQ(player.GetCurrentUser(), 0);
            EXPECT_STREQ(player.GetName().CStr(), "Ann");
            EXPECT_EQ(player.GetSoundLevel(), 300);
        }
        EXPECT_NE(tree.Log().find("prefs: user:prefs.dat is damaged"), std::string::npos);
        EXPECT_EQ(filetest::ReadAll(tree / "user/prefs.dat.bad"), damaged);
        std::filesystem::remove(tree / "user/prefs.dat.bad");
        TPrefs reread(false);
        EXPECT_FALSE(reread.IsDamaged());
        EXPECT_TRUE(reread.GetStore() == written);
    }
}

// One flipped bit that read as sound: in the key of the install that holds
// the player (in a file written before the file had its check, the flip at
// byte 40 of a profile whose install key is 18 letters long; the game asked
// "Who is playing?" and logged nothing), and inside a saved level's list
// text (the level was offered with other stalls than were left). The
// player and the progress are kept, a saved level that was hit is not
// offered, the damage is logged, the file is kept as ".bad" at the next
// save, and the player is told once.
TEST_F(PlayerTest, AFlippedBitThatReadAsSoundIsFoundAndKeepsThePlayer)
{
    SetSetting("installkey", "/usr/games/orvelle");
    WriteStore({{"curuser", 0}}, {{{"cnt_complete_level", 12}}});
    {
        TPlayer player;
        ASSERT_EQ(player.GetCurrentUser(), 0);
        ASSERT_TRUE(player.SaveLevelState(FullSnapshot()));
    }
    const std::string whole = File();
    // The same file as written before the check: the chunks that follow
    // the head up to the install's own key are the check's.
    std::string before = whole;
    const std::vector<PlayerTestChunk> chunks = PlayerTestChunks(whole);
    ASSERT_GE(chunks.size(), 3u);
    if (chunks[1].tag == "USER") before.erase(chunks[1].at, chunks[3].at - chunks[1].at);
    ASSERT_EQ(before.compare(32, 4, "IKEY"), 0);  // the install's own key at 32
    size_t section = 0;
    for (size_t i = 1; i < chunks.size() && section == 0; ++i)
        if (chunks[i].tag == "IKEY") section = chunks[i].at;
    const size_t objects =
        filetest::FindPrefsValueChunk(whole, "playerkey", 1, "save_level_game_object_info");
    ASSERT_NE(objects, std::string::npos);
    const struct
    {
        const char* what;
        std::string file;
        size_t at;
        bool savedLevelKept;
    } cases[] = {
        {"byte 40 of a file written before the check", before, 40, true},
        {"the install's key in a file with its check", whole, section + 8, true},
        {"inside the saved level's list text", whole, objects + 8 + 32, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = c.file;
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ 1);
        filetest::WriteAll(tree / "user/prefs.dat", damaged);
        std::filesystem::remove(tree / "user/prefs.dat.bad");
        const size_t logBefore = tree.Log().size();
        {
            TPlayer player;
            EXPECT_EQ(player.GetNumUsers(), 1);
            EXPECT_EQ(player.GetCurrentUser(), 0);
            EXPECT_STREQ(player.GetName().CStr(), "user0");
            EXPECT_EQ(player.GetCompletedStory(), 12);
            EXPECT_EQ(player.GetSavedLevel().valid, c.savedLevelKept);
            if (c.savedLevelKept)
            {
                EXPECT_EQ(player.GetSavedLevel(), FullSnapshot());
            }
            EXPECT_TRUE(player.IsProfileDamageDue());
            EXPECT_TRUE(player.TakeProfileDamageNotice());
            EXPECT_FALSE(player.TakeProfileDamageNotice());
            EXPECT_FALSE(player.IsProfileDamageDue());
            // A level saved later in the run is whole: offered when the
            // player is chosen again.
            const LevelSnapshot held = player.GetSavedLevel();
            ASSERT_TRUE(player.SaveLevelState(FullSnapshot()));
            player.SetCurrentUser(0);
            EXPECT_EQ(player.GetSavedLevel(), FullSnapshot());
            if (held.valid)
            {
                ASSERT_TRUE(player.SaveLevelState(held));
            }
            else
                player.ForgetSavedLevel();  // (another level's save would be refused)
        }
        const std::string log = tree.Log().substr(logBefore);
        EXPECT_NE(log.find("prefs: user:prefs.dat is damaged"), std::string::npos) << log;
        if (!c.savedLevelKept)
        {
            EXPECT_NE(log.find("the saved level of player 1 may have lost a value to the damaged "
                               "profile file; it is not offered"),
                      std::string::npos)
                << log;
        }
        EXPECT_EQ(filetest::ReadAll(tree / "user/prefs.dat.bad"), damaged);
        // Written again whole: read as sound, the player still there.
        TPlayer again;
        EXPECT_FALSE(again.IsProfileDamageDue());
        EXPECT_STREQ(again.GetName().CStr(), "user0");
        EXPECT_EQ(again.GetSavedLevel().valid, c.savedLevelKept);
    }
}

// Every one-bit flip and every cut of a three-player file with a level in
// progress, read by the game's own reader and loaded as the
// game loads a player: a saved level that is offered is the one that was
// left, a read that changed anything is flagged, and every player has a
// name. (A flip in the header of a saved-level value's chunk dropped the
// value without naming whose it was, and "Go on" resumed the level with 1
// coin; a file cut after its head read as a sound profile with no players.)
TEST_F(PlayerTest, NoFlipOrCutOffersAChangedLevelOrLeavesAPlayerNameless)
{
    LevelSnapshot levels[3];
    levels[1] = FullSnapshot();
    levels[1].level = 5;
    levels[1].money = 1520;
    std::map<TString, TPrefsSlots, TPrefsLess> written;
    const std::string whole = SweepProfile(levels, written);
    auto check = [&](const std::string& where, const std::string& bytes)
    { ExpectNoChangedLevelOffered(where, bytes, written, levels); };
    for (size_t bit = 0; bit < whole.size() * 8; ++bit)
    {
        std::string flipped = whole;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        check("byte " + std::to_string(bit / 8) + " bit " + std::to_string(bit % 8), flipped);
    }
    // Two flipped bits, a fixed sample: more damage may move values, but it
    // is flagged, and a saved level that may have been hit is not offered
    // (with the file's check damaged too, a changed value read unchecked
    // was offered).
    uint32_t seed = 74;
    auto random = [&seed](size_t below)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>(seed >> 8) % below;
    };
    for (int n = 0; n < 2000; ++n)
    {
        const size_t a = random(whole.size() * 8);
        const size_t b = random(whole.size() * 8);
        std::string flipped = whole;
        flipped[a / 8] = static_cast<char>(flipped[a / 8] ^ (1 << (a % 8)));
        flipped[b / 8] = static_cast<char>(flipped[b / 8] ^ (1 << (b % 8)));
        check("bits " + std::to_string(a) + " and " + std::to_string(b), flipped);
    }
    // A cut file is never read as sound (that would differ from the whole).
    for (size_t cut = 0; cut < whole.size(); ++cut)
        check("cut at " + std::to_string(cut), whole.substr(0, cut));
}

// Every swap, double, drop and copy of the chunks of a three-player file
// with two levels in progress. Missing values read as 1 (157 variants
// offered a changed level, 2 another player's), and a check chunk moved
// from its place read as a file written before the check (59 variants
// changed the store without a word; one resumed Ann's level 13 with 1 coin
// instead of 2,600).
TEST_F(PlayerTest, NoSwapDoubleDropOrCopyOfChunksOffersAChangedOrAnotherPlayersLevel)
{
    LevelSnapshot levels[3];
    PlayerTestTwoLevelsInProgress(levels);
    std::map<TString, TPrefsSlots, TPrefsLess> written;
    const std::string whole = SweepProfile(levels, written);
    std::vector<std::string> pieces;
    for (const PlayerTestChunk& c : PlayerTestChunks(whole)) pieces.push_back(whole.substr(c.at, 8 + c.length));
    ASSERT_GT(pieces.size(), 40u);
    auto joined = [&](const std::vector<std::string>& parts)
    {
        std::string out;
        for (const std::string& part : parts) out += part;
        return out;
    };
    size_t variants = 0;
    auto check = [&](const std::string& where, const std::vector<std::string>& parts)
    {
        ++variants;
        ExpectNoChangedLevelOffered(where, joined(parts), written, levels);
    };
    const size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i)
    {
        std::vector<std::string> parts = pieces;
        parts.erase(parts.begin() + static_cast<ptrdiff_t>(i));
        check("chunk " + std::to_string(i) + " dropped", parts);
        for (size_t j = 0; j <= n; ++j)
        {
            // Chunk i copied in before chunk j (before itself or after it:
            // doubled).
            parts = pieces;
            parts.insert(parts.begin() + static_cast<ptrdiff_t>(j), pieces[i]);
            check("chunk " + std::to_string(i) + " copied before " + std::to_string(j), parts);
        }
        for (size_t j = i + 1; j < n; ++j)
        {
            parts = pieces;
            std::swap(parts[i], parts[j]);
            check("chunks " + std::to_string(i) + " and " + std::to_string(j) + " swapped", parts);
        }
    }
    EXPECT_GT(variants, n * n);
}

// The chunks of a sweep profile, each with whose it is: a player's place,
// kPlayerTestFileOwn (the head, the section's key and shared values) or
// kPlayerTestCheckOwn (the file's check: its user chunk and its value).
constexpr int kPlayerTestFileOwn = -1;
constexpr int kPlayerTestCheckOwn = -2;
struct PlayerTestPieces
{
    std::vector<std::string> pieces;
    std::vector<int> owner;
    size_t userStart[3] = {0, 0, 0};
};

PlayerTestPieces PlayerTestPiecesOf(const std::string& whole)
{
    PlayerTestPieces out;
    int current = kPlayerTestFileOwn;
    for (const PlayerTestChunk& c : PlayerTestChunks(whole))
    {
        const size_t i = out.pieces.size();
        if (c.tag == "USER" && i > 2)
        {
            const int index = static_cast<unsigned char>(whole[c.at + 8]);
            current = index - 1;
            if (current >= 0 && current < 3) out.userStart[current] = i;
        }
        if (c.tag == "IKEY") current = kPlayerTestFileOwn;
        out.pieces.push_back(whole.substr(c.at, 8 + c.length));
        out.owner.push_back(i == 1 || i == 2 ? kPlayerTestCheckOwn : current);
    }
    return out;
}

// What a sweep of damaged files found against the rules (for the message).
struct PlayerTestSweepCount
{
    int variants = 0;
    int untouchedLost = 0;
    int madeUp = 0;
    int untold = 0;
};

// Reads a damaged sweep profile as the game does (its reader, the mending,
// each player's load) and holds it to the rules, given the players whose
// chunks the damage touched (by place in kSweepNames; kPlayerTestCheckOwn
// for the file's check): a read that changed anything is flagged; no player
// is made up; a saved level offered is the one that player left; while the
// check holds, every untouched player reads back whole with the saved level
// and is named nowhere; every player who lost anything is named, and "kept"
// is said only of what was kept. When the check is lost, the notice says
// the progress could not be checked and says "kept" of no player.
void ExpectUntouchedPlayersWhole(const std::string& where, const std::string& bytes, const std::set<int>& touched,
                                 const std::map<TString, TPrefsSlots, TPrefsLess>& written,
                                 const LevelSnapshot (&levels)[3], PlayerTestSweepCount& count)
{
    SCOPED_TRACE(where);
    ++count.variants;
    TPrefs prefs(false);
    prefs.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    if (!prefs.IsDamaged())
    {
        EXPECT_TRUE(prefs.GetStore() == written) << "read as sound, changed";
        return;
    }
    const TPrefsSlots& writtenSlots = written.at("game");
    const TPrefsSlots before = prefs.GetStore().count("game") ? prefs.GetStore().at("game") : TPrefsSlots();
    const TProfileRepair repair = RepairProfile(prefs);
    const std::vector<TProfileNoticeLine> lines = ProfileDamageLines(&prefs, repair);
    std::string notice;
    bool unchecked = false;
    for (const TProfileNoticeLine& line : lines)
    {
        notice += std::string(line.label) + "(" + line.first.CStr() + "," + line.second.CStr() + ") ";
        unchecked = unchecked || std::strcmp(line.label, "profile_damaged_unchecked") == 0;
    }
    auto has = [](const std::vector<int>& slots, int slot)
    { return std::find(slots.begin(), slots.end(), slot) != slots.end(); };
    auto renamedAs = [&](int slot) -> const TString*
    {
        for (const auto& [renamedSlot, name] : repair.renamed)
            if (renamedSlot == slot) return &name;
        return nullptr;
    };
    const int users = prefs.GetUserCount();
    EXPECT_LE(users, 3) << notice;
    if (users > 3) ++count.madeUp;
    for (int slot = 0; slot < users; ++slot)
    {
        // Each in their place, or named anew when touched; read unchecked,
        // a player may have moved in the list (the notice says the list was
        // lost), but is none other than one of the three, once.
        const TString name = prefs.GetValue("name", "", slot);
        int owner = slot;
        if (unchecked)
            for (int p = 0; p < 3; ++p)
                if (name == TString(kSweepNames[p])) owner = p;
        for (int other = 0; other < slot; ++other)
            EXPECT_FALSE(prefs.GetValue("name", "", other) == name) << "players " << other << " and " << slot;
        if (name != TString(owner < 3 ? kSweepNames[owner] : "") &&
            (renamedAs(slot) == nullptr || (!unchecked && touched.count(slot) == 0)))
        {
            ++count.madeUp;
            ADD_FAILURE() << "player " << slot << " read as '" << name.CStr() << "': " << notice;
        }
        const LevelSnapshot offered = ReadStoredLevel(prefs, slot);
        if (offered.valid)
        {
            EXPECT_TRUE(owner < 3 && offered == levels[owner]) << "player " << slot << " is offered a changed level";
        }
    }
    if (unchecked)
    {
        EXPECT_TRUE(touched.count(kPlayerTestCheckOwn)) << "unchecked with the check untouched: " << notice;
        for (const TProfileNoticeLine& line : lines)
            EXPECT_STRNE(line.label, "profile_damaged_name") << "'kept' said of an unchecked player: " << notice;
        return;
    }
    EXPECT_EQ(users + static_cast<int>(repair.lostPlayers.size()), 3) << notice;
    for (int p = 0; p < 3; ++p)
    {
        const TString name(kSweepNames[p]);
        const TString place = TString::Format("%d", p + 1);
        bool named = false;
        for (const TProfileNoticeLine& line : lines)
            named = named || line.first == name || (std::strcmp(line.label, "profile_damaged_text") != 0 &&
                                                    line.first == place);
        if (touched.count(p) == 0)
        {
            const bool whole = p < users && prefs.GetValue("name", "", p) == name &&
                               ReadStoredLevel(prefs, p) == levels[p] && !named;
            if (!whole)
            {
                ++count.untouchedLost;
                ADD_FAILURE() << kSweepNames[p] << " untouched, not read back whole, or named: " << notice;
            }
            continue;
        }
        const bool lostSomething = p >= users || static_cast<size_t>(p) + 1 >= before.size() ||
                                   before[static_cast<size_t>(p) + 1] != writtenSlots[static_cast<size_t>(p) + 1];
        if (lostSomething && !named)
        {
            ++count.untold;
            ADD_FAILURE() << kSweepNames[p] << " lost something, named nowhere: " << notice;
        }
        // "Kept" of a player named anew: everything but the name came back.
        const TString* made = renamedAs(p);
        if (made == nullptr || has(repair.partlyLost, p)) continue;
        TPrefsSlot kept = static_cast<size_t>(p) + 1 < before.size() ? before[static_cast<size_t>(p) + 1] : TPrefsSlot();
        TPrefsSlot left = writtenSlots[static_cast<size_t>(p) + 1];
        kept.erase("name");
        left.erase("name");
        if (!(kept == left))
        {
            ++count.untold;
            ADD_FAILURE() << kSweepNames[p] << " told 'kept' as " << made->CStr() << " having lost more: " << notice;
        }
    }
}

// One dropped or doubled chunk of a three-player file (Ann with level 13 in
// progress, Bob with level 5, Cy with none) lost every player after it: the
// check failed every chunk behind the one out of step, and the players came
// back as "Player 1" to "Player 3" with nothing, while the notice said their
// progress was kept. A cut where Cy begins withdrew Bob's level; the check's
// pair of chunks moved to the end made up a "Player 4". Every drop and
// double of one chunk, a cut where each player begins and the moved check,
// through the game's reader and the player's load: each player none of whose
// chunks was touched reads back whole with the saved level, also after the
// next save; no player is made up; the notice names only what was lost.
TEST_F(PlayerTest, DamageToOnePlayersChunksKeepsEveryOtherPlayerWhole)
{
    LevelSnapshot levels[3];
    PlayerTestTwoLevelsInProgress(levels);
    std::map<TString, TPrefsSlots, TPrefsLess> written;
    const std::string whole = SweepProfile(levels, written);
    const PlayerTestPieces split = PlayerTestPiecesOf(whole);
    const std::vector<std::string>& pieces = split.pieces;
    const std::vector<int>& owner = split.owner;
    const size_t(&userStart)[3] = split.userStart;
    ASSERT_NE(userStart[2], 0u);
    struct Variant
    {
        std::string what;
        std::vector<std::string> parts;
        int touched;           // the player whose chunk it was; -1 none
        std::vector<int> cut;  // players cut off whole
    };
    std::vector<Variant> variants;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Variant drop{"chunk " + std::to_string(i) + " dropped", pieces, owner[i], {}};
        drop.parts.erase(drop.parts.begin() + static_cast<ptrdiff_t>(i));
        variants.push_back(drop);
        Variant twice{"chunk " + std::to_string(i) + " doubled", pieces, owner[i], {}};
        twice.parts.insert(twice.parts.begin() + static_cast<ptrdiff_t>(i), pieces[i]);
        variants.push_back(twice);
    }
    for (int player = 0; player < 3; ++player)
    {
        Variant cut{std::string("cut where ") + kSweepNames[player] + " begins", {}, -1, {}};
        cut.parts.assign(pieces.begin(), pieces.begin() + static_cast<ptrdiff_t>(userStart[player]));
        for (int later = player; later < 3; ++later) cut.cut.push_back(later);
        variants.push_back(cut);
    }
    Variant moved{"the check's pair moved to the end", pieces, -1, {}};
    moved.parts.erase(moved.parts.begin() + 1, moved.parts.begin() + 3);
    moved.parts.push_back(pieces[1]);
    moved.parts.push_back(pieces[2]);
    variants.push_back(moved);

    int lostBefore = 0;  // players lost that no damage touched (for the message)
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.what);
        std::string bytes;
        for (const std::string& part : v.parts) bytes += part;
        filetest::WriteAll(tree / "user/prefs.dat", bytes);
        for (const char* bad : {"prefs.dat.bad", "prefs.dat.bad.2"}) std::filesystem::remove(tree / "user" / bad);
        // The check lost: every player is read unchecked.
        const bool checkLost = v.touched == kPlayerTestCheckOwn && v.what.find("dropped") != std::string::npos;
        auto untouched = [&](int player)
        {
            return !checkLost && player != v.touched &&
                   std::find(v.cut.begin(), v.cut.end(), player) == v.cut.end();
        };
        {
            TPlayer player;
            // No player made up, none lost but those cut off.
            EXPECT_EQ(player.GetNumUsers(), 3 - static_cast<int>(v.cut.size()));
            const std::vector<TProfileNoticeLine> lines = player.GetProfileDamageLines();
            std::string notice;
            for (const TProfileNoticeLine& line : lines)
                notice += std::string(line.label) + "(" + line.first.CStr() + "," + line.second.CStr() + ") ";
            auto told = [&](const char* label, const TString& first, const TString& second)
            {
                for (const TProfileNoticeLine& line : lines)
                    if (std::strcmp(line.label, label) == 0 && line.first == first &&
                        (second.IsEmpty() || line.second == second))
                        return true;
                return false;
            };
            if (player.IsProfileDamageDue())
            {
                ASSERT_FALSE(lines.empty());
                EXPECT_STREQ(lines[0].label, "profile_damaged_text");
                EXPECT_NE(std::string(lines[0].first.CStr()).find("prefs.dat.bad"), std::string::npos) << notice;
            }
            for (int p = 0; p < 3; ++p)
            {
                if (!untouched(p))
                {
                    if (std::find(v.cut.begin(), v.cut.end(), p) != v.cut.end())
                    {
                        EXPECT_TRUE(told("profile_damaged_lost", TString::Format("%d", p + 1), TString())) << notice;
                    }
                    continue;
                }
                const TString name(kSweepNames[p]);
                if (player.GetUserName(p) != name)
                {
                    ++lostBefore;
                    ADD_FAILURE() << kSweepNames[p] << " untouched, read as '" << player.GetUserName(p).CStr()
                                  << "'";
                    continue;
                }
                // Named nowhere in the notice.
                for (const TProfileNoticeLine& line : lines)
                    EXPECT_FALSE(line.first == name || line.first == TString::Format("%d", p + 1))
                        << kSweepNames[p] << " untouched, named: " << notice;
                player.SetCurrentUser(p);
                EXPECT_EQ(player.GetSavedLevel().valid, levels[p].valid);
                if (levels[p].valid)
                {
                    EXPECT_EQ(player.GetSavedLevel(), levels[p]) << kSweepNames[p];
                }
            }
            // A touched player's withdrawn level is named with its player.
            const TProfileRepair& repair = player.GetProfileRepair();
            for (size_t i = 0; i < repair.withdrawn.size(); ++i)
            {
                const int slot = repair.withdrawn[i];
                if (!checkLost)
                {
                    EXPECT_EQ(slot, v.touched) << notice;
                }
                EXPECT_TRUE(told("profile_damaged_level", player.GetUserName(slot),
                                 TString::Format("%d", levels[slot < 3 && slot >= 0 ? slot : 0].level)) ||
                            told("profile_damaged_level_any", player.GetUserName(slot), TString()))
                    << notice;
            }
            // Every renamed player is the touched one; "kept" is said only
            // of a player who lost nothing but the name.
            for (const auto& [slot, made] : repair.renamed)
            {
                if (!checkLost)
                {
                    EXPECT_EQ(slot, v.touched) << notice;
                }
                const bool onlyName = std::find(repair.partlyLost.begin(), repair.partlyLost.end(), slot) ==
                                      repair.partlyLost.end();
                EXPECT_TRUE(told(onlyName ? "profile_damaged_name" : "profile_damaged_name_part",
                                 TString::Format("%d", slot + 1), made))
                    << notice;
            }
            for (int slot : repair.partlyLost)
                if (!checkLost)
                {
                    EXPECT_EQ(slot, v.touched) << notice;
                }
        }
        // The next save keeps them.
        TPrefs saved(false);
        EXPECT_FALSE(saved.IsDamaged());
        for (int p = 0; p < 3; ++p)
        {
            if (!untouched(p)) continue;
            EXPECT_STREQ(saved.GetValue("name", "", p).CStr(), kSweepNames[p]);
            EXPECT_EQ(ReadStoredLevel(saved, p), levels[p]) << kSweepNames[p] << " after the save";
        }
    }
    EXPECT_EQ(lostBefore, 0);
}

// A sweep of damaged copies of the three-player file with two levels in
// progress (Ann with level 13, Bob with level 5, Cy with none), each held to
// ExpectUntouchedPlayersWhole.
class PlayerSweepTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        PlayerTestTwoLevelsInProgress(levels_);
        whole_ = SweepProfile(levels_, written_);
        split_ = PlayerTestPiecesOf(whole_);
        ASSERT_GT(split_.pieces.size(), 40u);
    }
    size_t Count() const { return split_.pieces.size(); }
    // The file with the pieces as listed (indices into the whole file's).
    std::string Joined(const std::vector<size_t>& order) const
    {
        std::string out;
        for (size_t i : order) out += split_.pieces[i];
        return out;
    }
    std::vector<size_t> Whole() const
    {
        std::vector<size_t> order(Count());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        return order;
    }
    void Expect(const std::string& where, const std::string& bytes, std::initializer_list<size_t> touchedPieces)
    {
        std::set<int> touched;
        for (size_t i : touchedPieces) touched.insert(split_.owner[i]);
        ExpectUntouchedPlayersWhole(where, bytes, touched, written_, levels_, count_);
    }
    void ExpectNoneLost() const
    {
        EXPECT_EQ(count_.untouchedLost, 0) << "untouched players lost over " << count_.variants << " variants";
        EXPECT_EQ(count_.madeUp, 0) << "players made up over " << count_.variants << " variants";
        EXPECT_EQ(count_.untold, 0) << "losses untold over " << count_.variants << " variants";
    }

    LevelSnapshot levels_[3];
    std::map<TString, TPrefsSlots, TPrefsLess> written_;
    std::string whole_;
    PlayerTestPieces split_;
    PlayerTestSweepCount count_;
};

// Every swap of two chunks and every move of one: each chunk is placed where
// the file's check lists it, whatever lies before it. (68 untouched players
// were lost and 61 made up over the swaps, 18 lost over the moves: Ann's
// first value swapped with Cy's user chunk lost Bob and made up an empty
// "Player 1" told the progress was kept.)
TEST_F(PlayerSweepTest, ASwapOrAMoveLosesNoPlayerItDidNotTouch)
{
    const size_t n = Count();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
        {
            std::vector<size_t> order = Whole();
            std::swap(order[i], order[j]);
            Expect("chunks " + std::to_string(i) + " and " + std::to_string(j) + " swapped", Joined(order), {i, j});
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= n; ++j)
        {
            if (j == i || j == i + 1) continue;
            std::vector<size_t> order = Whole();
            order.erase(order.begin() + static_cast<ptrdiff_t>(i));
            order.insert(order.begin() + static_cast<ptrdiff_t>(j > i ? j - 1 : j), i);
            Expect("chunk " + std::to_string(i) + " moved before " + std::to_string(j), Joined(order), {i});
        }
    ExpectNoneLost();
}

// Every pair of dropped chunks and every chunk dropped with another doubled.
// (Bob's user chunk and one of his values dropped lost Ann, whose chunks were
// all there, with her level 13, and the notice named only Bob.)
TEST_F(PlayerSweepTest, TwoDamagedChunksLoseNoThirdPlayer)
{
    const size_t n = Count();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
        {
            if (i == j) continue;
            std::vector<size_t> order = Whole();
            if (i < j)
            {
                std::vector<size_t> dropped = order;
                dropped.erase(dropped.begin() + static_cast<ptrdiff_t>(j));
                dropped.erase(dropped.begin() + static_cast<ptrdiff_t>(i));
                Expect("chunks " + std::to_string(i) + " and " + std::to_string(j) + " dropped", Joined(dropped),
                       {i, j});
            }
            order.insert(order.begin() + static_cast<ptrdiff_t>(j), j);
            order.erase(order.begin() + static_cast<ptrdiff_t>(i > j ? i + 1 : i));
            Expect("chunk " + std::to_string(i) + " dropped, " + std::to_string(j) + " doubled", Joined(order),
                   {i, j});
        }
    ExpectNoneLost();
}

// A file whose head shows it was written with its check (the check's user
// chunk right after the head) and lacks the check is damaged, read
// unchecked, and offers no saved level. (The check and Ann's
// save_level_task_group dropped read as a sound file written before the
// check, and Ann's level 13 was offered with its task group defaulted.) One
// without the check's user chunk as well reads as a file written before the
// check: it is sound when nothing else is missing.
TEST_F(PlayerSweepTest, ACheckDroppedWithAValueIsFoundAndOffersNoLevel)
{
    const size_t annTaskGroup =
        filetest::FindPrefsValueChunk(whole_, "playerkey", 1, "save_level_task_group");
    ASSERT_NE(annTaskGroup, std::string::npos);
    size_t taskGroupPiece = 0;
    for (size_t i = 0, at = 0; i < Count(); at += split_.pieces[i].size(), ++i)
        if (at == annTaskGroup) taskGroupPiece = i;
    ASSERT_EQ(split_.owner[taskGroupPiece], 0);
    const struct
    {
        const char* what;
        std::vector<size_t> dropped;
        bool damaged;
    } cases[] = {
        {"the check", {2}, true},
        {"the check and Ann's save_level_task_group", {2, taskGroupPiece}, true},
        {"the check and its user chunk", {1, 2}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<size_t> order = Whole();
        for (auto it = c.dropped.rbegin(); it != c.dropped.rend(); ++it)
            order.erase(order.begin() + static_cast<ptrdiff_t>(*it));
        const std::string bytes = Joined(order);
        TPrefs prefs(false);
        prefs.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
        EXPECT_EQ(prefs.IsDamaged(), c.damaged);
        const TProfileRepair repair = RepairProfile(prefs);
        EXPECT_EQ(repair.unchecked, c.damaged);
        for (int slot = 0; slot < 3; ++slot)
        {
            EXPECT_STREQ(prefs.GetValue("name", "", slot).CStr(), kSweepNames[slot]);
            EXPECT_EQ(ReadStoredLevel(prefs, slot).valid, !c.damaged && levels_[slot].valid) << slot;
        }
    }
    // And every other chunk dropped with the check.
    for (size_t i = 3; i < Count(); ++i)
    {
        std::vector<size_t> order = Whole();
        order.erase(order.begin() + static_cast<ptrdiff_t>(i));
        order.erase(order.begin() + 2);
        Expect("the check and chunk " + std::to_string(i) + " dropped", Joined(order), {2, i});
    }
    ExpectNoneLost();
}

// Every cut: the players the cut took whole are named by their place, one
// it took part of is not told its progress is kept, and a cut inside the
// head (the check lost with every player) says that the players could not
// be checked. (544 of 2,698 cuts left an empty "Player 1" told "the
// progress is kept", 30 cuts inside the head lost all three players while
// the notice named none.)
TEST_F(PlayerSweepTest, ACutSaysKeptOnlyOfWhatWasKept)
{
    for (size_t cut = 0; cut < whole_.size(); ++cut)
    {
        std::set<int> touched;
        for (size_t i = 0, at = 0; i < Count(); at += split_.pieces[i].size(), ++i)
            if (at + split_.pieces[i].size() > cut) touched.insert(split_.owner[i]);
        ExpectUntouchedPlayersWhole("cut at " + std::to_string(cut), whole_.substr(0, cut), touched, written_,
                                    levels_, count_);
    }
    ExpectNoneLost();
    // Cut inside the head: the notice says the players could not be checked.
    for (size_t cut : {split_.pieces[0].size() + 4, split_.pieces[0].size() + split_.pieces[1].size() + 20})
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string bytes = whole_.substr(0, cut);
        TPrefs prefs(false);
        prefs.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
        EXPECT_TRUE(prefs.IsDamaged());
        const TProfileRepair repair = RepairProfile(prefs);
        EXPECT_TRUE(repair.unchecked);
        bool told = false;
        for (const TProfileNoticeLine& line : ProfileDamageLines(&prefs, repair))
            told = told || std::strcmp(line.label, "profile_damaged_unchecked") == 0;
        EXPECT_TRUE(told);
    }
}

// A cut that drops whole players gave the damage notice without naming
// them, and the next save wrote the file without Cy (only the ".bad" copy
// kept Cy). The notice names every player the file's check says was there.
TEST_F(PlayerTest, PlayersACutTookWholeAreNamedInTheNotice)
{
    {
        TPlayer player;
        for (const char* name : kSweepNames) player.CreateNewUser(name);
        player.SetCurrentUser(0);
    }
    const std::string whole = File();
    size_t user[4] = {0, 0, 0, 0};  // where each user chunk begins, by index
    for (const PlayerTestChunk& c : PlayerTestChunks(whole))
        if (c.tag == "USER" && static_cast<unsigned char>(whole[c.at + 8]) < 4 && c.at > 64)
            user[static_cast<unsigned char>(whole[c.at + 8])] = c.at;
    ASSERT_NE(user[3], 0u);
    const struct
    {
        const char* what;
        size_t cut;
        std::vector<int> lost;
        int usersLeft;
    } cases[] = {
        {"before Cy's user chunk", user[3], {2}, 2},
        {"inside Cy's user chunk", user[3] + 9, {2}, 2},
        {"inside Bob's values", user[2] + 10 + 20, {2}, 2},
        {"before Bob's user chunk", user[2], {1, 2}, 1},
        {"after Cy's user chunk", user[3] + 10, {}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string cut = whole.substr(0, c.cut);
        filetest::WriteAll(tree / "user/prefs.dat", cut);
        std::filesystem::remove(tree / "user/prefs.dat.bad");
        {
            TPlayer player;
            EXPECT_EQ(player.GetNumUsers(), c.usersLeft);
            EXPECT_TRUE(player.IsProfileDamageDue());
            EXPECT_EQ(player.GetProfileRepair().lostPlayers, c.lost);
            const std::string notice = player.GetProfileDamageText().CStr();
            size_t named = 0;
            for (size_t at = notice.find("profile_damaged_lost"); at != std::string::npos;
                 at = notice.find("profile_damaged_lost", at + 1))
                ++named;
            EXPECT_EQ(named, c.lost.size()) << notice;
        }
        EXPECT_EQ(filetest::ReadAll(tree / "user/prefs.dat.bad"), cut);
    }
}

TEST_F(PlayerTest, ACurrentUserBeyondTheStoredSlotsWritesNoGhostSlot)
{
    WriteStore({{"curuser", 5}}, {{}, {}});
    TPlayer player;
    EXPECT_EQ(player.GetCurrentUser(), -1);
    player.SetSoundLevel(100);
    player.SaveLevelState(FullSnapshot());
    EXPECT_EQ(player.GetNumUsers(), 2);
    EXPECT_EQ(Stored("soundlevel", -1), 100);
}

TEST_F(PlayerTest, DeletingAUserKeepsTheCurrentSlotOnTheSameProfile)
{
    const struct
    {
        const char* what;
        int current;
        int deleted;
        int curuserAfter;
        const char* currentNameAfter;  // "" when nobody is selected
        int usersAfter;
        bool snapshotKept;
    } cases[] = {
        {"below the current one", 2, 0, 1, "user2", 2, true},
        {"above the current one", 0, 2, 0, "user0", 2, true},
        {"the current one", 1, 1, -1, "", 2, false},
        {"the last current one", 2, 2, -1, "", 2, false},
        {"out of range", 1, 3, 1, "user1", 3, true},
        {"negative", 1, -1, 1, "user1", 3, true},
        {"with nobody selected", -1, 0, -1, "", 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", c.current}}, {{}, {}, {}});
        TPlayer player;
        player.SaveLevelState(FullSnapshot());
        player.DeleteUser(c.deleted);
        EXPECT_EQ(player.GetNumUsers(), c.usersAfter);
        EXPECT_EQ(player.GetCurrentUser(), c.curuserAfter);
        EXPECT_EQ(Stored("curuser", -1), c.curuserAfter);
        if (c.curuserAfter >= 0)
        {
            EXPECT_STREQ(player.GetUserName(c.curuserAfter).CStr(), c.currentNameAfter);
        }
        EXPECT_EQ(player.GetSavedLevel().valid, c.snapshotKept);
        if (!c.snapshotKept)
        {
            EXPECT_EQ(player.GetSavedLevel(), LevelSnapshot());
        }
    }
}

TEST_F(PlayerTest, NamesAndLookups)
{
    WriteStore({{"curuser", 0}}, {{}, {}});
    TPlayer player;
    player.SetUserName(1, "Zoë");
    EXPECT_TRUE(player.IsNameInUse("Zoë"));
    EXPECT_FALSE(player.IsNameInUse("zoë"));
    EXPECT_EQ(player.FindUser("Zoë"), 1);
    EXPECT_EQ(player.FindUser("user0"), 0);
    EXPECT_EQ(player.FindUser("nobody"), -1);
    EXPECT_STREQ(player.GetUserName(7).CStr(), "");
    // Naming a slot that does not exist makes no users.
    player.SetUserName(4, "ghost");
    player.SetUserName(-1, "ghost");
    EXPECT_EQ(player.GetNumUsers(), 2);
    EXPECT_FALSE(player.IsNameInUse("ghost"));
    EXPECT_EQ(TPrefs(false).GetUserCount(), 2);
}

std::string PlayerTestRepeat(const char* text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A name is at most what the name box takes (sixteen characters), whoever
// gives it: CreateNewUser from a script stored a 4 MB name, and every later
// "Change player" froze drawing it. The name is cut by characters, never
// inside one, and a lookup by the long name finds the player kept under it.
TEST_F(PlayerTest, ANameIsKeptToWhatTheNameBoxTakesWhereverItComesFrom)
{
    WriteStore({{"curuser", 0}}, {{}});
    TWindowManager wm;
    wm.CreateWindowScript();
    auto* script = dynamic_cast<TScript*>(wm.GetScript());
    ASSERT_NE(script, nullptr);
    TPlayer player;
    ASSERT_EQ(script->DoLuaString("CreateNewUser(string.rep('N', 4000000))"), 0);
    ASSERT_EQ(player.GetNumUsers(), 2);
    EXPECT_STREQ(player.GetUserName(1).CStr(), "NNNNNNNNNNNNNNNN");
    EXPECT_LT(File().size(), 64u * 1024u);
    EXPECT_EQ(player.FindUser(std::string(4000000, 'N').c_str()), 1);
    EXPECT_TRUE(player.IsNameInUse(std::string(17, 'N').c_str()));
    EXPECT_FALSE(player.IsNameInUse(std::string(15, 'N').c_str()));

    struct Case
    {
        const char* what;
        std::string given;
        std::string kept;
    } const cases[] = {
        {"sixteen letters stay", std::string(16, 'x'), std::string(16, 'x')},
        {"seventeen lose the last", std::string(17, 'x'), std::string(16, 'x')},
        {"two-byte letters count as one", PlayerTestRepeat("\xC3\xA9", 20), PlayerTestRepeat("\xC3\xA9", 16)},
        {"no letter is split", std::string(15, 'a') + "\xE2\x82\xAC\xE2\x82\xAC", std::string(15, 'a') + "\xE2\x82\xAC"},
        {"stray bytes count one each", std::string(20, '\xFF'), std::string(16, '\xFF')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.SetUserName(0, c.given.c_str());
        EXPECT_EQ(std::string(player.GetUserName(0).CStr()), c.kept);
        EXPECT_EQ(std::string(StoredText("name", 0).CStr()), c.kept);
        EXPECT_EQ(player.FindUser(c.given.c_str()), 0);
    }
}

// A stored name longer than a name can be (a file an older game wrote) is
// cut when the profile is read, another name's when the cut one is taken;
// the player keeps the progress, the notice says so, and the file as it was
// is kept beside it.
TEST_F(PlayerTest, AStoredNameTooLongIsCutAndTheFileKeptAsItWas)
{
    const std::string e20 = PlayerTestRepeat("\xC3\xA9", 20);
    {
        TPrefs prefs(true);
        prefs.SetInt("curuser", 1, -1);
        const std::string names[] = {"Ann", std::string(4000000, 'N'), std::string(16, 'N'), e20};
        for (int slot = 0; slot < 4; ++slot)
        {
            prefs.SetValue("name", names[slot].c_str(), slot);
            prefs.SetInt("total_money", 10 + slot, slot);
        }
        ASSERT_TRUE(prefs.Save());
    }
    const std::string written = File();
    {
        TPlayer player;
        EXPECT_STREQ(player.GetUserName(0).CStr(), "Ann");
        EXPECT_STREQ(player.GetUserName(1).CStr(), "NNNNNNNNNNNNNN 2");
        EXPECT_STREQ(player.GetUserName(2).CStr(), "NNNNNNNNNNNNNNNN");
        EXPECT_EQ(std::string(player.GetUserName(3).CStr()), e20.substr(0, 32));
        EXPECT_EQ(player.GetCurrentUser(), 1);
        const TProfileRepair& repair = player.GetProfileRepair();
        ASSERT_EQ(repair.shortened.size(), 2u);
        EXPECT_EQ(repair.shortened[0].first, 1);
        EXPECT_EQ(repair.shortened[1].first, 3);
        EXPECT_TRUE(repair.renamed.empty());
        EXPECT_TRUE(player.IsProfileDamageDue());
        EXPECT_STREQ(player.GetProfileDamageText().CStr(),
                     "profile_damaged_text profile_damaged_long_name profile_damaged_long_name");
        // Saved by the first change.
        player.SetSoundOff(true);
    }
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Stored("total_money", slot), 10 + slot);
    EXPECT_STREQ(StoredText("name", 1).CStr(), "NNNNNNNNNNNNNN 2");
    EXPECT_LT(File().size(), 64u * 1024u);
    // Compared whole, not printed: megabytes.
    EXPECT_TRUE(filetest::ReadAll(tree / "user/prefs.dat.bad") == written);
    // Read again, the file is sound.
    TPlayer again;
    EXPECT_FALSE(again.IsProfileDamageDue());
    EXPECT_TRUE(again.GetProfileRepair().shortened.empty());
}

namespace
{

// The characters of text, as a name's bound counts them.
size_t PlayerTestChars(const TString& text)
{
    size_t chars = 0;
    for (size_t i = 0; i < size_t(text.Length()); i += Utf8CharBytesAt(text.CStr(), size_t(text.Length()), i))
        ++chars;
    return chars;
}

}  // namespace

// No two players share a name, wherever a name comes in: a second "Ann"
// was one player to every list that finds a player by the name (choosing it
// opened the first Ann's saved level). A name another player holds is
// numbered, the lowest number free, within what a name can be.
TEST_F(PlayerTest, ANameAnotherPlayerHoldsIsNumbered)
{
    const std::string e16 = PlayerTestRepeat("\xC3\xA9", 16);
    const std::string p16 = "ABCDEFGHIJKLMNOP";
    enum class How
    {
        kCreate,
        kScript,
        kRename,
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> held;
        How how;
        int slot;  // the slot renamed
        std::string given;
        std::string kept;
    } const cases[] = {
        {"a name taken", {"Ann"}, How::kCreate, 0, "Ann", "Ann 2"},
        {"a script's name taken", {"Ann"}, How::kScript, 0, "Ann", "Ann 2"},
        {"the lowest number free", {"Ann", "Ann 3"}, How::kCreate, 0, "Ann", "Ann 2"},
        {"a number taken", {"Ann", "Ann 2"}, How::kCreate, 0, "Ann", "Ann 3"},
        {"another case is another name", {"Ann"}, How::kCreate, 0, "ann", "ann"},
        {"two names that cut alike", {p16}, How::kCreate, 0, p16 + "Q", "ABCDEFGHIJKLMN 2"},
        {"a script's names that cut alike", {p16}, How::kScript, 0, p16 + "QRS", "ABCDEFGHIJKLMN 2"},
        {"the cut keeps whole letters", {e16}, How::kCreate, 0, e16 + "x", e16.substr(0, 28) + " 2"},
        {"ten and on cut one more",
         {p16, "ABCDEFGHIJKLMN 2", "ABCDEFGHIJKLMN 3", "ABCDEFGHIJKLMN 4", "ABCDEFGHIJKLMN 5",
          "ABCDEFGHIJKLMN 6", "ABCDEFGHIJKLMN 7", "ABCDEFGHIJKLMN 8", "ABCDEFGHIJKLMN 9"},
         How::kCreate, 0, p16, "ABCDEFGHIJKLM 10"},
        {"a rename to a name taken", {"Ann", "Bob"}, How::kRename, 1, "Ann", "Ann 2"},
        {"a rename to a cut name taken", {p16, "Bob"}, How::kRename, 1, p16 + "Z", "ABCDEFGHIJKLMN 2"},
        {"a rename to the player's own name", {"Ann", "Bob"}, How::kRename, 0, "Ann", "Ann"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto own = FreshStore({{"curuser", 0}}, std::vector<std::vector<KeyValue>>(c.held.size()));
        {
            TPrefs prefs(true);
            for (size_t slot = 0; slot < c.held.size(); ++slot)
                prefs.SetValue("name", c.held[slot].c_str(), int(slot));
            ASSERT_TRUE(prefs.Save());
        }
        TWindowManager wm;
        wm.CreateWindowScript();
        auto* script = dynamic_cast<TScript*>(wm.GetScript());
        ASSERT_NE(script, nullptr);
        TPlayer player;
        ASSERT_EQ(player.GetNumUsers(), int(c.held.size()));
        int slot = c.slot;
        switch (c.how)
        {
            case How::kCreate:
                player.CreateNewUser(c.given.c_str());
                slot = int(c.held.size());
                break;
            case How::kScript:
                {
                    const std::string text = "CreateNewUser('" + c.given + "')";
                    ASSERT_EQ(script->DoLuaString(text.c_str()), 0);
                }
                slot = int(c.held.size());
                break;
            case How::kRename:
                player.SetUserName(c.slot, c.given.c_str());
                break;
        }
        ASSERT_EQ(player.GetNumUsers(), int(c.held.size()) + (c.how == How::kRename ? 0 : 1));
        EXPECT_EQ(std::string(player.GetUserName(slot).CStr()), c.kept);
        EXPECT_EQ(std::string(StoredText("name", slot).CStr()), c.kept);
        EXPECT_LE(PlayerTestChars(player.GetUserName(slot)), kMaxPlayerNameChars);
        std::set<std::string> names;
        for (int i = 0; i < player.GetNumUsers(); ++i) names.insert(player.GetUserName(i).CStr());
        EXPECT_EQ(names.size(), size_t(player.GetNumUsers()));
        EXPECT_EQ(player.FindUser(c.kept.c_str()), slot);
    }
}

// A file an older game wrote, holding a name twice (or a long name and the
// name it cuts to): the first of a kind keeps it, each later one is
// numbered; the players keep their progress, the notice says so, and the
// file as it was is kept beside it.
TEST_F(PlayerTest, AStoredNameAnEarlierPlayerHoldsIsNumbered)
{
    const std::string written = [&]
    {
        TPrefs prefs(true);
        prefs.SetInt("curuser", 2, -1);
        const char* names[] = {"Ann", "Bob", "Ann", "Ann 2", "Ann", "Bob", "BobBobBobBobBobBobBob"};
        for (int slot = 0; slot < 7; ++slot)
        {
            prefs.SetValue("name", names[slot], slot);
            prefs.SetInt("total_money", 10 + slot, slot);
        }
        EXPECT_TRUE(prefs.Save());
        return File();
    }();
    const char* kept[] = {"Ann", "Bob", "Ann 3", "Ann 2", "Ann 4", "Bob 2", "BobBobBobBobBobB"};
    {
        TPlayer player;
        for (int slot = 0; slot < 7; ++slot)
            EXPECT_STREQ(player.GetUserName(slot).CStr(), kept[slot]) << slot;
        EXPECT_EQ(player.GetCurrentUser(), 2);
        EXPECT_EQ(player.FindUser("Ann 3"), 2);
        const TProfileRepair& repair = player.GetProfileRepair();
        ASSERT_EQ(repair.distinguished.size(), 3u);
        EXPECT_EQ(repair.distinguished[0].first, 2);
        EXPECT_EQ(repair.distinguished[1].first, 4);
        EXPECT_EQ(repair.distinguished[2].first, 5);
        EXPECT_EQ(repair.shortened.size(), 1u);
        EXPECT_TRUE(player.IsProfileDamageDue());
        EXPECT_STREQ(player.GetProfileDamageText().CStr(),
                     "profile_damaged_text profile_damaged_long_name profile_damaged_same_name "
                     "profile_damaged_same_name profile_damaged_same_name");
        player.SetSoundOff(true);
    }
    for (int slot = 0; slot < 7; ++slot)
    {
        EXPECT_EQ(Stored("total_money", slot), 10 + slot);
        EXPECT_STREQ(StoredText("name", slot).CStr(), kept[slot]);
    }
    EXPECT_TRUE(filetest::ReadAll(tree / "user/prefs.dat.bad") == written);
    TPlayer again;
    EXPECT_FALSE(again.IsProfileDamageDue());
    EXPECT_TRUE(again.GetProfileRepair().distinguished.empty());
}

// Many players of one name: each is numbered once, in one pass.
TEST_F(PlayerTest, AThousandStoredNamesAlikeAreEachNumbered)
{
    {
        TPrefs prefs(true);
        for (int slot = 0; slot < 1000; ++slot) prefs.SetValue("name", "ABCDEFGHIJKLMNOP", slot);
        ASSERT_TRUE(prefs.Save());
    }
    TPlayer player;
    std::set<std::string> names;
    for (int slot = 0; slot < 1000; ++slot)
    {
        const TString name = player.GetUserName(slot);
        EXPECT_LE(PlayerTestChars(name), kMaxPlayerNameChars);
        names.insert(name.CStr());
    }
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_STREQ(player.GetUserName(1).CStr(), "ABCDEFGHIJKLMN 2");
    EXPECT_STREQ(player.GetUserName(9).CStr(), "ABCDEFGHIJKLM 10");
    EXPECT_STREQ(player.GetUserName(999).CStr(), "ABCDEFGHIJK 1000");
}

TEST_F(PlayerTest, LevelResults)
{
    struct Case
    {
        const char* what;
        std::vector<KeyValue> before;
        int index;
        int result;
        int money;
        std::vector<KeyValue> after;  // kAbsent: not written
        int recordTotal;
    };
    // One case per paragraph: the store before, the call, the store after.
    // clang-format off
    const Case cases[] = {
        {"the next story level",
         {{"cnt_complete_level", 3}, {"total_money", 100}},
         3,
         2,
         50,
         {{"cnt_complete_level", 4}, {"3_state", 2}, {"3_money", 50}, {"total_money", 150}},
         150},
        {"a replay with more money",
         {{"cnt_complete_level", 4}, {"2_state", 0}, {"2_money", 40}, {"total_money", 150}},
         2,
         1,
         60,
         {{"cnt_complete_level", 4}, {"2_state", 1}, {"2_money", 60}, {"total_money", 170}},
         170},
        {"a replay with less money and result 1",
         {{"cnt_complete_level", 4}, {"2_state", 0}, {"2_money", 40}, {"total_money", 150}},
         2,
         1,
         30,
         {{"2_state", 1}, {"2_money", 40}, {"total_money", 150}},
         0},
        {"a replay with equal money and result 0",
         {{"cnt_complete_level", 4}, {"2_state", 2}, {"2_money", 40}, {"total_money", 150}},
         2,
         0,
         40,
         {{"2_state", 2}, {"2_money", 40}, {"total_money", 150}},
         0},
        {"above the count",
         {{"cnt_complete_level", 3}, {"total_money", 100}},
         7,
         2,
         50,
         {{"cnt_complete_level", 3},
          {"7_state", kAbsent},
          {"7_money", kAbsent},
          {"total_money", 100}},
         0},
        {"result -1",
         {{"cnt_complete_level", 3}, {"total_money", 100}},
         3,
         -1,
         50,
         {{"cnt_complete_level", 3}, {"3_state", kAbsent}, {"total_money", 100}},
         0},
        {"a sandbox level for the first time",
         {{"cnt_complete_sandbox_level", 0}, {"total_money", 100}},
         51,
         0,
         20,
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 0},
          {"51_money", 20},
          {"total_money", 120}},
         0},
        {"a sandbox level again, odd result after state 0",
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 0},
          {"51_money", 20},
          {"total_money", 120}},
         51,
         1,
         15,
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 1},
          {"51_money", 15},
          {"total_money", 115}},
         0},
        {"a sandbox level again, even result after state 0",
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 0},
          {"51_money", 20},
          {"total_money", 120}},
         51,
         2,
         99,
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 0},
          {"51_money", 20},
          {"total_money", 120}},
         0},
        {"a sandbox level again after state 1",
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 1},
          {"51_money", 20},
          {"total_money", 120}},
         51,
         3,
         99,
         {{"51_state", 1}, {"51_money", 20}, {"total_money", 120}},
         0},
        {"a sandbox level again after state 2",
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 2},
          {"51_money", 20},
          {"total_money", 120}},
         51,
         0,
         5,
         {{"cnt_complete_sandbox_level", 1},
          {"51_state", 0},
          {"51_money", 5},
          {"total_money", 105}},
         0},
        {"a defender level for the first time fills in the total",
         {{"cnt_complete_defender_level", 2}, {"total_money", 100}},
         56,
         0,
         30,
         {{"cnt_complete_defender_level", 3},
          {"56_state", 0},
          {"56_money", 30},
          {"total_money", 130},
          {"cnt_complete_sandbox_level", kAbsent}},
         130},
        {"the first defender level counts as defender",
         {{"total_money", 0}},
         55,
         1,
         10,
         {{"cnt_complete_defender_level", 1}, {"cnt_complete_sandbox_level", kAbsent}},
         10},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", 0}}, {c.before});
        TPlayer player;
        SCompleteLevel record{c.index, c.result, 11, c.money, 0, 22, 33};
        player.SetLevelResult(c.index, record);
        for (const KeyValue& kv : c.after)
        {
            SCOPED_TRACE(kv.key);
            EXPECT_EQ(Stored(kv.key, 0), kv.value);
        }
        EXPECT_EQ(Stored("last_played_level", 0), c.index + 1);
        SCompleteLevel expected = record;
        expected.totalMoney = c.recordTotal;
        EXPECT_EQ(player.GetLastResult(), expected);
    }
}

TEST_F(PlayerTest, ModeFromTheLastPlayedLevel)
{
    const std::pair<int, int> cases[] = {{0, 0},  {50, 0}, {51, 1}, {55, 1},
                                         {56, 2}, {60, 2}, {61, 0}, {-3, 0}};
    for (const auto& [last, mode] : cases)
    {
        SCOPED_TRACE(last);
        const auto own = FreshStore({{"curuser", 0}}, {{{"last_played_level", last}}});
        TPlayer player;
        EXPECT_EQ(player.GetMode(), mode);
        EXPECT_EQ(player.GetLevelToPlay(), 1);
    }

    // The first sandbox and the first defender level, recorded and read back
    // at the next start.
    for (const auto& [index, mode] : {std::pair{50, 1}, std::pair{55, 2}, std::pair{49, 0}})
    {
        SCOPED_TRACE(index);
        const auto own = FreshStore({{"curuser", 0}}, {{{"cnt_complete_level", 49}}});
        {
            TPlayer player;
            player.SetLevelResult(index, SCompleteLevel{index, 0, 0, 10, 0, 0, 0});
        }
        TPlayer player;
        EXPECT_EQ(player.GetMode(), mode);
    }
}

TEST_F(PlayerTest, ComicsAndMapEffectCounters)
{
    const struct
    {
        int completed, seen, due;
    } dues[] = {{0, 0, 1},  {10, 1, 2}, {10, 2, -1}, {10, 0, -1},
                {9, 0, -1}, {20, 2, 3}, {25, 2, -1}};
    for (const auto& d : dues)
    {
        SCOPED_TRACE(testing::Message() << d.completed << " completed, " << d.seen << " seen");
        const auto own = FreshStore(
            {{"curuser", 0}}, {{{"cnt_complete_level", d.completed}, {"look_comics", d.seen}}});
        TPlayer player;
        EXPECT_EQ(player.GetComicDue(), d.due);
    }

    WriteStore({{"curuser", 0}}, {{{"look_comics", 2}, {"look_map_effect", 4}}});
    TPlayer player;
    player.NoteComicsSeen(3);
    player.NoteMapEffectSeen(5);
    EXPECT_EQ(player.GetComicsSeen(), 2);
    EXPECT_EQ(player.GetMapEffectSeen(), 4);
    player.NoteComicsSeen(2);
    player.NoteMapEffectSeen(4);
    EXPECT_EQ(player.GetComicsSeen(), 3);
    EXPECT_EQ(player.GetMapEffectSeen(), 5);
    EXPECT_EQ(Stored("look_comics", 0), 3);
    EXPECT_EQ(Stored("look_map_effect", 0), 5);
    EXPECT_EQ(player.GetLevelState(4).level, 4);
    EXPECT_EQ(player.GetLevelState(4).state, -1);
}

TEST_F(PlayerTest, TheSavedLevelRoundTrips)
{
    WriteStore({{"curuser", 0}}, {{}});
    const LevelSnapshot saved = FullSnapshot();
    {
        TPlayer player;
        player.SaveLevelState(saved);
        EXPECT_EQ(player.GetSavedLevel(), saved);
    }
    EXPECT_STREQ(StoredText("save_level_slot_info", 0).CStr(), "3,1,0,#7,0,1,#");
    EXPECT_STREQ(StoredText("save_level_monster_info", 0).CStr(),
                 "5000,30000,2,0,100,100,20,4321,#9000,-1,1,1,2,3,4,5,#");
    EXPECT_STREQ(StoredText("save_level_attr_task_info", 0).CStr(), "");
    EXPECT_STREQ(StoredText("save_level_monster_kill", 0).CStr(), "2,0,5,#");
    EXPECT_STREQ(StoredText("save_level_task_group", 0).CStr(), "2,12,123456,#");
    EXPECT_EQ(Stored("last_played_level", 0), 12);
    EXPECT_EQ(Stored("is_save_level", 0), 1);

    TPlayer player;  // selecting the stored user reads the saved level
    EXPECT_EQ(player.GetSavedLevel(), saved);

    // No kills store "#" and read back as none.
    LevelSnapshot noKills = saved;
    noKills.monsterKills.clear();
    player.SaveLevelState(noKills);
    EXPECT_STREQ(StoredText("save_level_monster_kill", 0).CStr(), "#");
    player.LoadLevelState();
    EXPECT_EQ(player.GetSavedLevel(), noKills);
}

// A saved level is taken whole or not at all. Missing values read as 1: a
// profile whose chunks were swapped brought back level 13 with 1 coin
// instead of 2,600, or "You left level 1 unfinished" with 1 coin, 1 mana and
// 1 worker. One that is not whole is withdrawn at the start, the notice
// names whose it was, and the file is kept as ".bad"; the player and the
// progress stay.
TEST_F(PlayerTest, ASavedLevelIsTakenWholeOrNotAtAll)
{
    struct Case
    {
        const char* key;
        const char* stored;  // nullptr: the key removed
        bool offered;
    };
    const std::string longList = [] {
        std::string text;
        for (size_t i = 0; i <= kMaxSavedRecords; ++i) text += "5000,-1,1,1,2,3,4,5,#";
        return text;
    }();
    const Case cases[] = {
        // What earlier files hold still reads: seven values a monster, no
        // kept task, no kills as an empty text.
        {"save_level_monster_info", "1,2,3,4,5,6,7,#8,9,10,11,12,13,14,#", true},
        {"save_level_task_group", nullptr, true},
        {"save_level_monster_kill", "", true},
        {"save_level_monster_kill", "#", true},
        {"save_level_slot_info", "", true},
        {"save_level_money", "0", true},
        // Each value missing.
        {"save_level_num", nullptr, false},
        {"save_level_time", nullptr, false},
        {"save_level_money", nullptr, false},
        {"save_level_mana", nullptr, false},
        {"save_level_worker", nullptr, false},
        {"save_level_slot_info", nullptr, false},
        {"save_level_game_object_info", nullptr, false},
        {"save_level_pay_draft_info", nullptr, false},
        {"save_level_monster_info", nullptr, false},
        {"save_level_attr_task_info", nullptr, false},
        {"save_level_trade_task_info", nullptr, false},
        {"save_level_bonus_task_info", nullptr, false},
        {"save_level_sold_good", nullptr, false},
        {"save_level_buy_slot", nullptr, false},
        {"save_level_monster_kill", nullptr, false},
        // Not read whole.
        {"is_save_level", "2", false},
        {"save_level_money", "", false},
        {"save_level_money", "2600x", false},
        {"save_level_money", " 2600", false},
        {"save_level_money", "99999999999", false},
        {"save_level_num", "12,", false},
        // Out of range.
        {"save_level_num", "0", false},
        {"save_level_num", "61", false},
        {"save_level_time", "-5000", false},
        {"save_level_money", "-1500", false},
        {"save_level_mana", "-2147483648", false},
        {"save_level_worker", "-5", false},
        {"save_level_sold_good", "-1", false},
        {"save_level_buy_slot", "-2", false},
        // Lists that do not parse or hold more than a level can.
        {"save_level_slot_info", "4,#5,1,1,#", false},
        {"save_level_slot_info", "5,1,1,9,#", false},
        {"save_level_slot_info", "5,1,1,", false},
        {"save_level_slot_info", "5,1,,1,#", false},
        {"save_level_game_object_info", "1,4,0,1,2,0,x,#", false},
        {"save_level_pay_draft_info", "1,#", false},
        {"save_level_attr_task_info", "1,2,3,4,5,6,#", false},
        {"save_level_monster_info", "1,2,3,4,5,6,#", false},
        {"save_level_monster_info", longList.c_str(), false},
        {"save_level_monster_kill", "2,0,5,#1,#", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.stored != nullptr ? std::string(c.stored).substr(0, 40) : "missing"));
        const auto own = FreshStore({{"curuser", 1}}, {{{"cnt_complete_level", 14}}, {}});
        {
            TPlayer player;
            ASSERT_TRUE(player.SaveLevelState(FullSnapshot()));
        }
        {
            TPrefs prefs(true);
            if (c.stored != nullptr)
                prefs.SetValue(c.key, c.stored, 1);
            else
                prefs.RemoveValue(c.key, 1);
            ASSERT_TRUE(prefs.Save());
        }
        const size_t logBefore = own->Log().size();
        {
            TPlayer player;
            EXPECT_EQ(player.GetCurrentUser(), 1);
            EXPECT_EQ(player.GetSavedLevel().valid, c.offered);
            EXPECT_EQ(player.IsProfileDamageDue(), !c.offered);
            if (c.offered)
            {
                EXPECT_EQ(player.GetSavedLevel().level, 12);
                EXPECT_EQ(player.GetSavedLevel().money, std::string(c.stored ? c.stored : "") == "0" ? 0 : 40);
                continue;
            }
            EXPECT_EQ(player.GetProfileRepair().withdrawn, std::vector<int>{1});
            // Named with its level, unless the level's number is what failed.
            EXPECT_STREQ(player.GetProfileDamageText().CStr(),
                         std::string(c.key) == "save_level_num" ? "profile_damaged_text profile_damaged_level_any"
                                                                : "profile_damaged_text profile_damaged_level");
            // The player and the progress stay; choosing the player again
            // offers nothing.
            player.SetCurrentUser(0);
            player.SetCurrentUser(1);
            EXPECT_FALSE(player.GetSavedLevel().valid);
        }
        const std::string log = own->Log().substr(logBefore);
        EXPECT_NE(log.find(std::string("the saved level of player 2: ") + c.key), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::exists(*own / "user/prefs.dat.bad"));
        EXPECT_EQ(Stored("is_save_level", 1), 0);
        EXPECT_EQ(Stored("cnt_complete_level", 0), 14);
    }
}

// The task shown when the level was left has a key of its own, which a
// game from before it passes over: such a game's save has none, or the
// text of an earlier save of the newer game left standing.
// The reader takes a saved level's lists up to kMaxSavedRecords records;
// the writer stored a level of 300 pending monster waves, which came back as
// damage. A list at the limit comes back whole; a longer one is not stored
// for resuming, and the log says why.
TEST_F(PlayerTest, ASavedLevelComesBackWholeOrIsNotStoredForResuming)
{
    const struct
    {
        const char* what;
        size_t monsters;
        size_t kills;
        bool resumable;
    } cases[] = {
        {"as many monster waves as the reader takes", kMaxSavedRecords, 3, true},
        {"as many kill counts as the reader takes", 2, kMaxSavedRecords, true},
        {"300 monster waves", 300, 3, false},
        {"one kill count more", 2, kMaxSavedRecords + 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", 0}}, {{}});
        LevelSnapshot s = FullSnapshot();
        s.monsters.resize(c.monsters, s.monsters.front());
        s.monsterKills.resize(c.kills, 4);
        {
            TPlayer player;
            EXPECT_TRUE(player.SaveLevelState(s));
            EXPECT_TRUE(player.GetSavedLevel().valid);  // held for this run
        }
        TPrefs prefs(false);
        EXPECT_FALSE(prefs.IsDamaged());
        const LevelSnapshot back = ReadStoredLevel(prefs, 0);
        EXPECT_EQ(back.valid, c.resumable);
        if (c.resumable)
        {
            EXPECT_EQ(back, s);
        }
        else
        {
            EXPECT_EQ(prefs.GetInt("is_save_level", -1, 0), 0);
            EXPECT_NE(own->Log().find("is not saved for resuming"), std::string::npos) << own->Log();
        }
        EXPECT_EQ(own->Log().find("not offered"), std::string::npos) << own->Log();
    }
}

TEST_F(PlayerTest, TheTaskALevelWasLeftAtIsTakenOnlyFromItsOwnSave)
{
    struct Case
    {
        const char* stored;  // nullptr: no key
        int32_t taskGroup;
        bool logged;
    };
    // The saved level is level 12 at 123,456 ms.
    const Case cases[] = {
        {nullptr, 0, false},            // saved before the key
        {"2,12,123456,#", 2, false},    // its own
        {"0,12,123456,#", 0, false},
        {"2,12,99000,#", 0, true},      // an earlier save of level 12
        {"2,7,123456,#", 0, true},      // of another level
        {"-1,12,123456,#", 0, true},    // damaged or edited
        {"2,12,#", 0, true},
        {"2,12,123456,#3,12,123456,#", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "no key");
        const auto own = FreshStore({{"curuser", 0}}, {{}});
        {
            TPlayer player;
            ASSERT_TRUE(player.SaveLevelState(FullSnapshot()));
        }
        {
            TPrefs prefs(true);
            if (c.stored != nullptr)
                prefs.SetValue("save_level_task_group", c.stored, 0);
            else
                prefs.RemoveValue("save_level_task_group", 0);
            ASSERT_TRUE(prefs.Save());
        }
        TPlayer player;
        const LevelSnapshot& s = player.GetSavedLevel();
        ASSERT_TRUE(s.valid);
        EXPECT_EQ(s.taskGroup, c.taskGroup);
        const std::string log = own->Log();
        EXPECT_EQ(log.find("save_level_task_group") != std::string::npos, c.logged) << log;
    }
}

TEST_F(PlayerTest, AnInvalidSnapshotMarksTheSavedLevelGone)
{
    WriteStore({{"curuser", 0}}, {{}});
    TPlayer player;
    player.SaveLevelState(FullSnapshot());
    // The level's own end (won, lost): another level's would be refused.
    LevelSnapshot invalid;
    invalid.level = 12;
    invalid.money = 999;
    player.SaveLevelState(invalid);
    EXPECT_EQ(Stored("is_save_level", 0), 0);
    EXPECT_EQ(Stored("last_played_level", 0), 12);
    EXPECT_EQ(Stored("save_level_num", 0), 12);  // the earlier lists stay...
    EXPECT_STREQ(StoredText("save_level_monster_kill", 0).CStr(), "2,0,5,#");
    player.LoadLevelState();  // ...and are not read
    EXPECT_FALSE(player.GetSavedLevel().valid);
    EXPECT_EQ(player.GetSavedLevel().money, 999);

    player.SaveLevelState(FullSnapshot());
    player.ForgetSavedLevel();
    EXPECT_FALSE(player.GetSavedLevel().valid);
    EXPECT_EQ(Stored("is_save_level", 0), 0);
}

// The map asks before another level ends the one held, but a level started
// any other way (a later screen, the editor, a script) replaced it at its
// first save. The profile refuses that save until the player's word (the
// map's "Start new", "No" to the question) has ended the held level.
TEST_F(PlayerTest, AnotherLevelsSaveDoesNotReplaceTheHeldLevelWithoutThePlayersWord)
{
    LevelSnapshot other = FullSnapshot();
    other.level = 5;
    other.money = 77;
    LevelSnapshot otherEnded;
    otherEnded.level = 5;
    const struct
    {
        const char* what;
        const LevelSnapshot* save;
        bool word;  // the held level ended by the player first
        bool saved;
    } cases[] = {
        {"another level in progress", &other, false, false},
        {"another level ended (nothing to resume)", &otherEnded, false, false},
        {"another level once the player ended the held one", &other, true, true},
        {"the held level itself", nullptr, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", 0}}, {{}});
        {
            TPlayer player;
            ASSERT_TRUE(player.SaveLevelState(FullSnapshot()));
            if (c.word) player.ForgetSavedLevel();
            LevelSnapshot again = FullSnapshot();
            again.money = 1;
            const LevelSnapshot& save = c.save != nullptr ? *c.save : again;
            EXPECT_EQ(player.RefusesLevelSave(save.level), !c.saved);
            EXPECT_EQ(player.SaveLevelState(save), c.saved);
            EXPECT_EQ(player.GetSavedLevel(), c.saved ? save : FullSnapshot());
            EXPECT_FALSE(player.IsSaveFailing());
        }
        TPrefs prefs(false);
        const LevelSnapshot stored = ReadStoredLevel(prefs, 0);
        if (c.saved)
        {
            EXPECT_EQ(stored.valid, c.save == nullptr || c.save->valid);
            if (c.save != nullptr && c.save->valid)
            {
                EXPECT_EQ(stored, *c.save);
            }
        }
        else
        {
            EXPECT_EQ(stored, FullSnapshot());
            EXPECT_EQ(prefs.GetInt("last_played_level", 0, 0), 12);
            EXPECT_NE(own->Log().find("TPlayer: level 5 is not saved: player 1 holds level 12 unfinished"),
                      std::string::npos);
        }
    }
}

TEST_F(PlayerTest, ASavedLevelStaysStoredUntilANewerSaveOrItsLevelEnds)
{
    struct Case
    {
        const char* what;
        bool resumed;    // the level went on from it (held copy forgotten)
        int ended;       // the level that ended afterwards; 0 none
        bool stored;     // still stored afterwards
        bool held;       // still held afterwards
    };
    const Case cases[] = {
        {"resumed, still running", true, 0, true, false},
        {"resumed, then its level ended", true, 12, false, false},
        {"resumed, then another level ended", true, 13, true, false},
        {"not resumed, another level ended", false, 13, true, true},
        {"not resumed, its level ended (a restart)", false, 12, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", 0}}, {{}});
        {
            TPlayer player;
            player.SaveLevelState(FullSnapshot());
            if (c.resumed) player.ReleaseSavedLevel();
            if (c.ended != 0) player.EndSavedLevel(c.ended);
            EXPECT_EQ(player.GetSavedLevel().valid, c.held);
            EXPECT_EQ(Stored("is_save_level", 0), c.stored ? 1 : 0);
        }
        // What the next run of the game offers.
        TPlayer again;
        EXPECT_EQ(again.GetSavedLevel().valid, c.stored);
        if (c.stored)
        {
            EXPECT_EQ(again.GetSavedLevel(), FullSnapshot());
        }
    }

    // Nothing stored: an ended level writes nothing.
    const auto own = FreshStore({{"curuser", 0}}, {{}});
    TPlayer player;
    const std::string before = File();
    player.EndSavedLevel(1);
    EXPECT_EQ(File(), before);
}

TEST_F(PlayerTest, ASavedLevelStoredForACancelledCloseIsPutBack)
{
    // The level resumed from the earlier save (another level would not be
    // saved over it), further on.
    LevelSnapshot running = FullSnapshot();
    running.levelTime += 5000;
    running.monsterKills = {9};
    struct Case
    {
        const char* what;
        bool earlier;  // a saved level was stored before the question
    };
    for (const Case& c :
         {Case{"over an earlier saved level", true}, Case{"with none before", false}})
    {
        SCOPED_TRACE(c.what);
        const auto own = FreshStore({{"curuser", 0}}, {{}});
        {
            TPlayer player;
            if (c.earlier) player.SaveLevelState(FullSnapshot());
            const LevelSnapshot heldBefore = player.GetSavedLevel();
            const TPlayer::TKeptSavedLevel kept = player.KeepSavedLevel();
            player.SaveLevelState(running);  // the close request stores the level
            ASSERT_EQ(player.GetSavedLevel(), running);
            player.PutBackSavedLevel(kept);  // "No"
            EXPECT_EQ(player.GetSavedLevel(), heldBefore);
        }
        EXPECT_EQ(Stored("last_played_level", 0), c.earlier ? 12 : kAbsent);
        EXPECT_EQ(Stored("is_save_level", 0), c.earlier ? 1 : kAbsent);
        EXPECT_EQ(Stored("save_level_num", 0), c.earlier ? 12 : kAbsent);
        EXPECT_STREQ(StoredText("save_level_monster_kill", 0).CStr(),
                     c.earlier ? "2,0,5,#" : "<absent>");
        TPlayer again;
        EXPECT_EQ(again.GetSavedLevel().valid, c.earlier);
        if (c.earlier)
        {
            EXPECT_EQ(again.GetSavedLevel(), FullSnapshot());
        }
    }

    // Kept for another user: nothing is put back into the one now current.
    WriteStore({{"curuser", 0}}, {{}, {}});
    TPlayer player;
    const TPlayer::TKeptSavedLevel kept = player.KeepSavedLevel();
    player.SetCurrentUser(1);
    player.SaveLevelState(running);
    player.PutBackSavedLevel(kept);
    EXPECT_EQ(Stored("save_level_num", 1), 12);
    EXPECT_EQ(Stored("save_level_num", 0), kAbsent);
}

int gSaveAttempts = 0;
bool CountAndAbandon(const char*)
{
    ++gSaveAttempts;
    return false;
}

TEST_F(PlayerTest, ASaveAbandonedHalfWayKeepsTheEarlierSavedLevel)
{
    WriteStore({{"curuser", 0}}, {{}});
    const LevelSnapshot first = FullSnapshot();
    LevelSnapshot second = first;
    second.levelTime += 9000;
    second.slots.push_back({9, false, false});
    second.monsterKills = {1};
    {
        TPlayer player;
        player.SaveLevelState(first);
        const std::string before = File();
        gSaveAttempts = 0;
        TPrefs::SetSaveHookForTest(&CountAndAbandon);
        player.SaveLevelState(second);
        // One save for all keys: no moment at which the file held some of
        // the new keys over the old ones.
        EXPECT_EQ(gSaveAttempts, 1);
        EXPECT_EQ(File(), before);
        player.ClosePlayerData();  // its save is abandoned as well
        TPrefs::SetSaveHookForTest(nullptr);
    }
    TPlayer player;
    EXPECT_EQ(player.GetSavedLevel(), first);
}

// Saves that fail (a folder that cannot be written, a full disk) leave the
// profile read as it was; the failure is noted for one notice to the player
// per spell of failures, and a save that works again ends the spell.
TEST_F(PlayerTest, FailingSavesAreNotedForOneNoticeASpell)
{
    WriteStore({{"curuser", 0}}, {{{"cnt_complete_level", 3}}});
    TPrefs::SetSaveHookForTest(&CountAndAbandon);
    TPlayer player;
    // Read as stored, though selecting the player could not be saved.
    EXPECT_EQ(player.GetNumUsers(), 1);
    EXPECT_EQ(player.GetCurrentUser(), 0);
    EXPECT_STREQ(player.GetName().CStr(), "user0");
    EXPECT_EQ(player.GetCompletedStory(), 3);
    EXPECT_TRUE(player.IsSaveFailing());
    EXPECT_TRUE(player.TakeSaveFailureNotice());
    EXPECT_FALSE(player.TakeSaveFailureNotice());
    LevelSnapshot left = FullSnapshot();
    EXPECT_FALSE(player.SaveLevelState(left));
    player.SetSoundOff(true);
    EXPECT_TRUE(player.IsSaveFailing());
    EXPECT_FALSE(player.TakeSaveFailureNotice());  // told once for the spell

    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_TRUE(player.SaveLevelState(left));
    EXPECT_FALSE(player.IsSaveFailing());
    EXPECT_FALSE(player.TakeSaveFailureNotice());
    EXPECT_EQ(Stored("save_level_num", 0), left.level);

    TPrefs::SetSaveHookForTest(&CountAndAbandon);
    player.SetSoundOff(false);
    EXPECT_TRUE(player.TakeSaveFailureNotice());  // a new spell is told again
    player.ClosePlayerData();
    TPrefs::SetSaveHookForTest(nullptr);
}

// A profile in a folder this user cannot write is read, not taken for a
// first start, and the failing save is noted. Run as another user when the
// test runs as the superuser, whom permissions do not bind.
TEST_F(PlayerTest, AProfileInAFolderThatCannotBeWrittenIsRead)
{
    WriteStore({{"curuser", 0}}, {{{"cnt_complete_level", 3}}});
    const std::filesystem::path user = tree / "user";
    const std::filesystem::path file = user / "prefs.dat";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string before = File();
    // The other user must reach the tree.
    chmod(tree.Root().c_str(), 0755);
    chmod(file.c_str(), 0444);
    chmod(user.c_str(), 0555);
    constexpr int kCannotBeOtherUser = 100;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kCannotBeOtherUser);
        if (access(file.c_str(), R_OK) != 0) _exit(kCannotBeOtherUser);
        // As in a new run: no name looked up yet (the folder set afresh
        // forgets the names this process resolved while writing the store).
        SetUserDataFolder("");
        SetUserDataFolder(user.c_str());
        int failed = 0;
        {
            TPlayer player;
            if (player.GetNumUsers() != 1) failed |= 1;
            if (player.GetName() != TString("user0")) failed |= 2;
            if (player.GetCompletedStory() != 3) failed |= 4;
            if (!player.IsSaveFailing()) failed |= 8;
            if (!player.TakeSaveFailureNotice() || player.TakeSaveFailureNotice()) failed |= 16;
            player.ClosePlayerData();
        }
        // No leak check in the copy of the test process.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(user.c_str(), 0755);
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotBeOtherUser) GTEST_SKIP() << "no other user can reach " << tree.Root();
    // 1 users, 2 name, 4 progress, 8 failure noted, 16 told once.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(File(), before);
}

// The game's data folder on a read-only file system (a read-only bind
// mount, where even the superuser cannot write) holding only the profile:
// the folders beside it cannot be made, yet the profile is read and played,
// the failing save is noted for one notice, and the file stays as it was.
// The mount lives in a mount namespace of a child process of its own.
TEST_F(PlayerTest, AProfileOnAReadOnlyFileSystemIsRead)
{
    const std::filesystem::path game = tree / "xdg/Hollvane-Plomet/Orvelle";
    SetUserDataFolder((game / "users").c_str());
    WriteStore({{"curuser", 1}}, {{{"cnt_complete_level", 3}}, {{"cnt_complete_level", 7}}});
    const std::string before = filetest::ReadAll(game / "users/prefs.dat");
    ASSERT_FALSE(before.empty());
    constexpr int kCannotMount = 100;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(game.c_str(), game.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, game.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(kCannotMount);
        // As in a new run: the framework's folders first, then the game's.
        setenv("XDG_DATA_HOME", (tree / "xdg").c_str(), 1);
        SetSetting("publisher", "Hollvane-Plomet");
        SetSetting("gamename", "Orvelle");
        SetUserDataFolder((tree / "framework").c_str());
        int failed = 0;
        {
            TLog log;
            TPlayer player;
            if (player.GetNumUsers() != 2) failed |= 1;
            if (player.GetCurrentUser() != 1 || player.GetName() != TString("user1")) failed |= 2;
            if (player.GetCompletedStory() != 7) failed |= 4;
            if (!player.IsSaveFailing()) failed |= 8;
            if (!player.TakeSaveFailureNotice() || player.TakeSaveFailureNotice()) failed |= 16;
            player.SetSoundLevel(123);  // played on: kept in memory
            if (player.GetSoundLevel() != 123) failed |= 32;
            player.ClosePlayerData();
        }
        // No leak check in the copy of the test process.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no read-only bind mount here (needs the superuser and a mount namespace)";
    // 1 users, 2 current player, 4 progress, 8 failure noted, 16 told once,
    // 32 played on.
    EXPECT_EQ(WEXITSTATUS(status), 0) << tree.Log();
    EXPECT_EQ(filetest::ReadAll(game / "users/prefs.dat"), before);
}

TEST_F(PlayerTest, AClosedStoreReadsDefaultsAndWritesNothing)
{
    WriteStore({{"curuser", 0}}, {{{"soundlevel", 300}, {"cnt_complete_level", 10}}});
    TPlayer player;
    player.ClosePlayerData();
    const std::string before = File();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.GetNumUsers(), 0);
    EXPECT_EQ(player.GetSoundLevel(), 500);
    EXPECT_EQ(player.GetCompletedStory(), 0);
    player.SetSoundLevel(10);
    player.CreateNewUser("late");
    player.SetCurrentUser(0);
    player.DeleteUser(0);
    player.SetLevelResult(0, SCompleteLevel{0, 1, 0, 5, 0, 0, 0});
    player.SaveLevelState(FullSnapshot());
    player.ForgetSavedLevel();
    player.ClosePlayerData();
    EXPECT_EQ(File(), before);
}

TEST_F(PlayerTest, TheScreenStack)
{
    TPlayer player;
    auto a = std::make_unique<TWindow>();
    auto b = std::make_unique<TWindow>();
    auto c = std::make_unique<TWindow>();
    a->SetName("map");
    b->SetName("comics");
    c->SetName("map");
    EXPECT_EQ(player.TopScreen(), nullptr);
    player.PushScreen(a.get());
    player.PushScreen(b.get());
    player.PushScreen(c.get());
    player.PushScreen(nullptr);
    EXPECT_EQ(player.TopScreen(), c.get());
    // The newer of two screens of one name leaves: the older keeps its place.
    player.RemoveScreen(c.get());
    EXPECT_EQ(player.TopScreen(), b.get());
    player.RemoveScreen(b.get());
    EXPECT_EQ(player.TopScreen(), a.get());
    player.RemoveScreen(nullptr);
    player.PushScreen(c.get());
    // A screen destroyed without leaving the stack is never handed out.
    c.reset();
    EXPECT_EQ(player.TopScreen(), a.get());
    player.RemoveScreen(a.get());
    EXPECT_EQ(player.TopScreen(), nullptr);
}

TEST_F(PlayerTest, HandOverValues)
{
    TPlayer player;
    EXPECT_EQ(player.GetComicsNumber(), -1);
    EXPECT_FALSE(player.HoldsClock());
    EXPECT_EQ(player.GetHeldClock(), nullptr);
    EXPECT_FALSE(player.GetHelpPause());
    EXPECT_TRUE(player.GetReturnScript().IsEmpty());
    TClock clock;
    player.SetHeldClock(&clock);
    EXPECT_TRUE(player.HoldsClock());
    EXPECT_EQ(player.GetHeldClock(), &clock);
    player.SetHeldClock(nullptr);
    EXPECT_FALSE(player.HoldsClock());
}

TEST_F(PlayerTest, ScriptFunctions)
{
    TWindowManager wm;
    wm.CreateWindowScript();
    auto* script = dynamic_cast<TScript*>(wm.GetScript());
    ASSERT_NE(script, nullptr);
    auto player = std::make_unique<TPlayer>();
    auto run = [&](const char* text) { EXPECT_EQ(script->DoLuaString(text), 0) << text; };
    run("n0 = GetNumUsers(); CreateNewUser('Ann'); CreateNewUser(42); n2 = GetNumUsers()");
    run("used = IsNameInUse('Ann'); unused = IsNameInUse('Bob'); SetCurrentUser(1.9)");
    EXPECT_EQ(script->GetGlobalNumber("n0"), 0);
    EXPECT_EQ(script->GetGlobalNumber("n2"), 2);
    EXPECT_STREQ(player->GetUserName(1).CStr(), "42");
    EXPECT_EQ(player->GetCurrentUser(), 1);
    run("assert(used == true and unused == false)");
    player->SaveLevelState(FullSnapshot());
    run("NoNeededLoad()");
    EXPECT_FALSE(player->GetSavedLevel().valid);
    EXPECT_EQ(Stored("is_save_level", 1), 0);

    // After the profile is gone the functions do nothing rather than reach
    // freed memory.
    player.reset();
    run("CreateNewUser('ghost'); SetCurrentUser(0)");
    EXPECT_EQ(TPrefs(false).GetUserCount(), 2);
}

}  // namespace
