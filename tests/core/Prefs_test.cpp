// The preferences store: slots and values, the chunk file and every way it
// can be damaged, the legacy XML import, install keys and the atomic save.
#include "core/Prefs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "core/Cipher.h"
#include "core/FileNames.h"
#include "core/MainLoopWatch.h"
#include "core/Settings.h"
#include "core/Xml.h"

namespace
{

const char kKey[] = "prefskey";

// Builds chunk files by hand, enciphered as the store does.
class ChunkWriter
{
public:
    explicit ChunkWriter(const char* keyText = kKey) : cipher_(keyText) {}

    ChunkWriter& Raw(const char* tag, uint32_t length, const std::string& payload)
    {
        bytes_.append(tag, 4);
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(length >> (8 * i)));
        bytes_ += payload;
        return *this;
    }
    ChunkWriter& Enciphered(const char* tag, const std::string& plain)
    {
        const std::vector<unsigned char> c = cipher_.EncryptBytes(plain.data(), plain.size());
        return Raw(tag, static_cast<uint32_t>(c.size()), std::string(c.begin(), c.end()));
    }
    ChunkWriter& Install(const std::string& key)
    {
        return Enciphered("IKEY", key + std::string(1, '\0'));
    }
    ChunkWriter& User(unsigned index)
    {
        return Raw("USER", 2,
                   std::string{static_cast<char>(index & 0xFF), static_cast<char>(index >> 8)});
    }
    ChunkWriter& Value(const std::string& key, const std::string& value)
    {
        const size_t n = key.size() + 1;
        std::string plain{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        plain += key + std::string(1, '\0') + value + std::string(1, '\0');
        return Enciphered("KVPR", plain);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    StringCipher cipher_;
    std::string bytes_;
};

class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserDataFolder((tree / "user").c_str());
        SetSetting("encryptionkey", kKey);
        SetSetting("installkey", "Game");
    }
    void TearDown() override { TPrefs::SetSaveHookForTest(nullptr); }

    void WritePrefs(const std::string& bytes) { tree.Write("user/prefs.dat", bytes); }
    std::string ReadPrefs() { return filetest::ReadAll(tree / "user/prefs.dat"); }
    void WriteInstallText(const std::string& text)
    {
        tree.Write("assets/install.txt", text);
        BuildAssetIndex();
    }

    filetest::TempTree tree;
};

TEST_F(PrefsTest, SlotsValuesAndUsers)
{
    TPrefs prefs(false);
    EXPECT_EQ(prefs.GetUserCount(), 0);
    EXPECT_TRUE(prefs.SetValue("name", "Ann", 0));
    EXPECT_STREQ(prefs.GetValue("name", "dflt", 0).CStr(), "Ann");
    EXPECT_STREQ(prefs.GetValue("name", "dflt", 1).CStr(), "dflt");
    EXPECT_STREQ(prefs.GetValue("name", "dflt", -1).CStr(), "dflt");
    EXPECT_EQ(prefs.GetUserCount(), 1);

    EXPECT_TRUE(prefs.SetInt("score", -5, -1));
    EXPECT_STREQ(prefs.GetValue("score", "", -1).CStr(), "-5");
    EXPECT_EQ(prefs.GetInt("score", 0, -1), -5);
    EXPECT_EQ(prefs.GetInt("missing", 7, -1), 7);

    prefs.SetValue("name", "Bob", 1);
    prefs.SetValue("name", "Cy", 2);
    EXPECT_EQ(prefs.GetUserCount(), 3);
    EXPECT_EQ(prefs.DeleteUser(0), 2);
    EXPECT_STREQ(prefs.GetValue("name", "", 0).CStr(), "Bob");
    EXPECT_STREQ(prefs.GetValue("name", "", 1).CStr(), "Cy");
    EXPECT_STREQ(prefs.GetValue("score", "", -1).CStr(), "-5");  // shared slot untouched

    EXPECT_TRUE(prefs.RemoveValue("name", 0));
    EXPECT_STREQ(prefs.GetValue("name", "gone", 0).CStr(), "gone");
    EXPECT_STREQ(prefs.GetValue("name", "", 1).CStr(), "Cy");
    EXPECT_TRUE(prefs.RemoveValue("never", -1));
    EXPECT_TRUE(prefs.RemoveValue("name", 40));
    EXPECT_EQ(prefs.GetUserCount(), 2);  // removing makes no slot
    EXPECT_FALSE(prefs.RemoveValue("score", -2));
    EXPECT_STREQ(prefs.GetValue("score", "", -1).CStr(), "-5");
}

TEST_F(PrefsTest, SlotAndSizeLimitsAreRefused)
{
    TPrefs prefs(false);
    struct Case
    {
        const char* what;
        std::string key;
        size_t valueSize;
        int slot;
        bool stored;
    };
    const Case cases[] = {
        {"slot -2", "k", 1, -2, false},
        {"slot far below", "k", 1, -1000, false},
        {"last readable slot", "k", 1, TPrefs::kMaxUserSlot, true},
        {"slot beyond what the reader accepts", "k", 1, TPrefs::kMaxUserSlot + 1, false},
        {"key too long for 16 bits", std::string(70000, 'k'), 1, -1, false},
        {"longest key", std::string(0xFFFE, 'k'), 1, -1, true},
        {"value over 4 MiB", "big", 0x400000, -1, false},
        {"value just under the chunk limit", "big", 0x400000 - 16, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TString value(std::string(c.valueSize, 'v').c_str());
        EXPECT_EQ(prefs.SetValue(c.key.c_str(), value, c.slot), c.stored);
        EXPECT_EQ(prefs.GetValue(c.key.c_str(), "none", c.slot).Length(),
                  c.stored ? static_cast<int>(c.valueSize) : 4);
    }
    EXPECT_EQ(prefs.GetUserCount(), TPrefs::kMaxUserSlot + 1);
    EXPECT_EQ(prefs.DeleteUser(-1), TPrefs::kMaxUserSlot + 1);
    EXPECT_EQ(prefs.DeleteUser(TPrefs::kMaxUserSlot + 1), TPrefs::kMaxUserSlot + 1);
}

TEST_F(PrefsTest, RoundTripThroughTheFile)
{
    {
        TPrefs prefs(true);
        prefs.SetValue("zeta", "last", 1);
        prefs.SetValue("alpha", "first", 1);
        prefs.SetValue("shared", "s", -1);
        prefs.SetValue("utf8", "\xC3\xA9t\xC3\xA9", 0);
        prefs.SetValue("empty", "", 0);
    }
    SetSetting("installkey", "Other");
    {
        TPrefs other(true);  // reads Game's data, adds its own section
        EXPECT_EQ(other.GetUserCount(), 0);
        other.SetValue("mine", "yes", 0);
    }
    SetSetting("installkey", "GAME");  // letter case does not matter
    TPrefs back(false);
    EXPECT_STREQ(back.GetInstallKey().CStr(), "game");
    EXPECT_EQ(back.GetUserCount(), 2);
    EXPECT_STREQ(back.GetValue("zeta", "", 1).CStr(), "last");
    EXPECT_STREQ(back.GetValue("alpha", "", 1).CStr(), "first");
    EXPECT_STREQ(back.GetValue("shared", "", -1).CStr(), "s");
    EXPECT_STREQ(back.GetValue("utf8", "", 0).CStr(), "\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(back.GetValue("empty", "x", 0).CStr(), "");
    ASSERT_EQ(back.GetStore().count("other"), 1u);
    const TPrefsSlots& other = back.GetStore().at("other");
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[1].at("mine"), std::string("yes", 4));

    // The image written now reads back into the same store.
    TPrefs again(false);
    EXPECT_EQ(again.BuildImage(), back.BuildImage());
}

TEST_F(PrefsTest, ChunkLengthsAreEncipheredLengths)
{
    TPrefs prefs(false);
    prefs.SetValue("k", "abc", -1);  // 2 + "k\0" + "abc\0" = 8 plain bytes
    const std::vector<unsigned char> image = prefs.BuildImage();
    const std::string bytes(image.begin(), image.end());
    // The first value after the file's own check, the chunks that begin it.
    const size_t kvpr = bytes.find("KVPR", bytes.find("KVPR") + 4);
    ASSERT_NE(kvpr, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes[kvpr + 4]), 16);
    EXPECT_EQ(bytes.compare(0, 4, "IKEY"), 0);
}

TEST_F(PrefsTest, DamagedFilesKeepWhatCameBefore)
{
    struct Case
    {
        const char* what;
        std::string damage;  // inserted between value a and value b
        bool keepsA;
        bool keepsB;  // the chunks after the damage are still read
    };
    ChunkWriter wrongKey("anotherkey");
    wrongKey.Value("x", "y");
    const Case cases[] = {
        {"intact", "", true, true},
        {"zero length", ChunkWriter().Raw("KVPR", 0, "").Bytes(), true, true},
        {"over 4 MiB", ChunkWriter().Raw("KVPR", 0x400001, "").Bytes(), true, true},
        {"length beyond the file", ChunkWriter().Raw("KVPR", 64, "short").Bytes(), true, true},
        {"unknown tag", ChunkWriter().Enciphered("XXXX", "abcdefgh").Bytes(), true, true},
        {"wrong key", wrongKey.Bytes(), true, true},
        {"key longer than its chunk",
         ChunkWriter().Enciphered("KVPR", std::string("\xff\x00k\0v\0", 6)).Bytes(), true, true},
        // b then belongs to the section "fresh".
        {"value for a missing slot", ChunkWriter().Install("fresh").Value("x", "y").Bytes(), true,
         false},
        {"user index 1025", ChunkWriter().User(1025).Bytes(), true, true},
        {"short user chunk", ChunkWriter().Raw("USER", 1, "\x01").Bytes(), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChunkWriter file;
        file.Install("game").User(0).Value("a", "1");
        std::string bytes = file.Bytes() + c.damage;
        bytes += ChunkWriter().User(1).Value("b", "2").Bytes();
        WritePrefs(bytes);
        TPrefs prefs(false);
        EXPECT_STREQ(prefs.GetValue("a", "-", -1).CStr(), c.keepsA ? "1" : "-");
        EXPECT_STREQ(prefs.GetValue("b", "-", 0).CStr(), c.keepsB ? "2" : "-");
        EXPECT_EQ(prefs.IsDamaged(), !c.damage.empty());
    }

    // Truncation at every byte never crashes and keeps a prefix.
    ChunkWriter whole;
    whole.Install("game").User(0).Value("a", "1").Value("b", "2");
    for (size_t cut = 0; cut < whole.Bytes().size(); ++cut)
    {
        WritePrefs(whole.Bytes().substr(0, cut));
        TPrefs prefs(false);
        EXPECT_STREQ(prefs.GetValue("b", "-", -1).CStr(), "-");
    }
}

size_t FindValueChunk(const std::string& file, unsigned user, const std::string& key)
{
    return filetest::FindPrefsValueChunk(file, kKey, user, key);
}

// Two players and shared keys, written by the store itself.
std::string TwoPlayerFile(const std::filesystem::path& file)
{
    {
        TPrefs prefs(true);
        prefs.SetValue("fullscreen", "1", -1);
        prefs.SetValue("curuser", "0", -1);
        prefs.SetValue("name", "Alice", 0);
        prefs.SetValue("total_money", "120", 0);
        prefs.SetValue("name", "Bob", 1);
        prefs.SetValue("total_money", "75", 1);
        EXPECT_TRUE(prefs.Save());
    }
    return filetest::ReadAll(file);
}

TEST_F(PrefsTest, DamageInTheFirstPlayersNameKeepsEverythingElse)
{
    const std::string whole = TwoPlayerFile(tree / "user/prefs.dat");
    const size_t name = FindValueChunk(whole, 1, "name");
    ASSERT_NE(name, std::string::npos);
    struct Case
    {
        const char* what;
        size_t at;  // the byte whose low bit flips
        const char* nameRead;
    } const cases[] = {
        {"bit in the name's last block", name + 8 + 15, "-"},
        {"bit in the name chunk's length", name + 5, "-"},
        // One damaged letter still names the tag it was.
        {"bit in the name chunk's tag", name, "Alice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0x01);
        WritePrefs(damaged);
        {
            TPrefs prefs(true);
            EXPECT_TRUE(prefs.IsDamaged());
            EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), c.nameRead);
            EXPECT_STREQ(prefs.GetValue("total_money", "-", 0).CStr(), "120");
            EXPECT_STREQ(prefs.GetValue("name", "-", 1).CStr(), "Bob");
            EXPECT_STREQ(prefs.GetValue("total_money", "-", 1).CStr(), "75");
            EXPECT_STREQ(prefs.GetValue("fullscreen", "-", -1).CStr(), "1");
            EXPECT_EQ(prefs.GetUserCount(), 2);
            ASSERT_TRUE(prefs.Save());
        }
        // The nameless slot stays in the file as it was read.
        TPrefs reader(false);
        EXPECT_FALSE(reader.IsDamaged());
        EXPECT_EQ(reader.GetUserCount(), 2);
        EXPECT_STREQ(reader.GetValue("total_money", "-", 0).CStr(), "120");
        EXPECT_STREQ(reader.GetValue("name", "-", 1).CStr(), "Bob");
        std::filesystem::remove(tree / "user/prefs.dat.bad");
    }
}

// One bit flipped anywhere in a file the store wrote is either found (the
// store is marked damaged, so the file is kept as ".bad" and the damage
// logged) or changes nothing read; never a silent change.
TEST_F(PrefsTest, EveryOneBitFlipIsFoundOrChangesNothing)
{
    const std::string whole = TwoPlayerFile(tree / "user/prefs.dat");
    std::filesystem::remove(tree / "user/prefs.dat");
    auto read = [](const std::string& bytes, TPrefs& into)
    { into.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false); };
    TPrefs sound(false);
    read(whole, sound);
    ASSERT_FALSE(sound.IsDamaged());
    ASSERT_EQ(sound.GetUserCount(), 2);
    int found = 0;
    for (size_t bit = 0; bit < whole.size() * 8; ++bit)
    {
        std::string flipped = whole;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        TPrefs prefs(false);
        read(flipped, prefs);
        if (prefs.IsDamaged())
            ++found;
        else
            EXPECT_TRUE(prefs.GetStore() == sound.GetStore()) << "byte " << bit / 8 << " bit " << bit % 8;
    }
    EXPECT_GT(found, 0);
}

// Three players (one with a saved level's long list text) and shared
// values, written by the store itself.
std::string ThreePlayerFile(const std::filesystem::path& file)
{
    {
        TPrefs prefs(true);
        prefs.SetValue("curuser", "1", -1);
        prefs.SetValue("fullscreen", "0", -1);
        const char* const names[] = {"Ann", "Bob", "Cy"};
        for (int slot = 0; slot < 3; ++slot)
        {
            prefs.SetValue("name", names[slot], slot);
            prefs.SetInt("cnt_complete_level", 10 * slot + 3, slot);
        }
        prefs.SetValue("is_save_level", "1", 1);
        prefs.SetValue("save_level_game_object_info",
                       "1,4,0,1,2,0,18,#0,2,1,0,0,1,0,#3,3,3,1,3,1,3,#", 1);
        EXPECT_TRUE(prefs.Save());
    }
    return filetest::ReadAll(file);
}

// Every one-bit flip of a three-player file: none is read as sound with
// changed data, and none loses a player, moves one into another's slot or
// mixes two: each slot keeps its own values, at most the one value the flip
// hit is missing, it is named among the lost values (a flip in the header
// of a saved-level value's chunk dropped it unnamed, and the level was
// offered without it), and no other install section appears.
TEST_F(PrefsTest, NoOneBitFlipLosesMovesOrMixesAPlayer)
{
    const std::string whole = ThreePlayerFile(tree / "user/prefs.dat");
    std::filesystem::remove(tree / "user/prefs.dat");
    auto read = [](const std::string& bytes, TPrefs& into)
    { into.ReadChunks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false); };
    TPrefs sound(false);
    read(whole, sound);
    ASSERT_FALSE(sound.IsDamaged());
    ASSERT_EQ(sound.GetStore().size(), 1u);
    const TPrefsSlots& written = sound.GetStore().at("game");
    ASSERT_EQ(written.size(), 4u);
    int flagged = 0;
    for (size_t bit = 0; bit < whole.size() * 8; ++bit)
    {
        std::string flipped = whole;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        TPrefs prefs(false);
        read(flipped, prefs);
        const std::string where = "byte " + std::to_string(bit / 8) + " bit " + std::to_string(bit % 8);
        if (prefs.IsDamaged())
            ++flagged;
        else
            EXPECT_TRUE(prefs.GetStore() == sound.GetStore()) << where << ": read as sound, changed";
        ASSERT_EQ(prefs.GetStore().size(), 1u) << where;
        ASSERT_EQ(prefs.GetStore().count("game"), 1u) << where;
        const TPrefsSlots& got = prefs.GetStore().at("game");
        ASSERT_EQ(got.size(), written.size()) << where;
        size_t missing = 0;
        for (size_t slot = 0; slot < written.size(); ++slot)
        {
            for (const auto& [key, value] : got[slot])
            {
                const auto it = written[slot].find(key);
                EXPECT_TRUE(it != written[slot].end() && it->second == value)
                    << where << ": slot " << slot << " key " << key.CStr();
            }
            for (const auto& entry : written[slot])
            {
                if (got[slot].count(entry.first) != 0) continue;
                ++missing;
                // The value lost is named for its slot, or for every slot
                // when its place is not known (a saved level that lost a
                // value is not offered).
                const auto named = [&](const TPrefsLost& lost)
                {
                    return (lost.section.IsEmpty() || lost.section == TString("game")) &&
                           (lost.slot == static_cast<int>(slot) - 1 || lost.slot == -2) &&
                           (lost.key.IsEmpty() || lost.key == entry.first);
                };
                EXPECT_TRUE(std::any_of(prefs.GetLostValues().begin(), prefs.GetLostValues().end(), named))
                    << where << ": slot " << slot << " lost " << entry.first.CStr() << " unnamed";
            }
        }
        EXPECT_LE(missing, 1u) << where;
    }
    EXPECT_EQ(flagged, static_cast<int>(whole.size() * 8));
}

// What a flip in a user index or a chunk length would change is mended:
// the index the file's check lists, the length up to the next chunk.
TEST_F(PrefsTest, DamagedIndexAndLengthAreMended)
{
    const std::string whole = TwoPlayerFile(tree / "user/prefs.dat");
    const size_t bobName = FindValueChunk(whole, 2, "name");
    ASSERT_NE(bobName, std::string::npos);
    // Bob's user chunk is the ten bytes before his first value chunk.
    const size_t bobUser = whole.rfind("USER", bobName);
    ASSERT_NE(bobUser, std::string::npos);
    // Alice's money chunk follows her name chunk.
    const size_t aliceName = FindValueChunk(whole, 1, "name");
    const size_t aliceMoney = FindValueChunk(whole, 1, "total_money");
    const unsigned nameLength = static_cast<unsigned char>(whole[aliceName + 4]);
    const unsigned moneyLength = static_cast<unsigned char>(whole[aliceMoney + 4]);
    ASSERT_EQ(aliceMoney, aliceName + 8 + nameLength);
    struct Case
    {
        const char* what;
        size_t at;
        unsigned value;  // the byte's new value
        std::string logged;
    } const cases[] = {
        {"Bob's index 2 read as 0 (the shared values)", bobUser + 8, 0, "the user chunk of user slot 1 is lost"},
        {"Bob's index 2 read as 3 (behind an empty slot)", bobUser + 8, 3, "the user chunk of user slot 1 is lost"},
        {"Bob's index 2 read as 258", bobUser + 9, 1, "the user chunk of user slot 1 is lost"},
        {"user chunk length 2 read as 34", bobUser + 4, 34, "user chunk of 34 bytes read as 2"},
        // Alice's name chunk swallows her money chunk: it ends where the
        // chunk after that begins.
        {"name chunk's length over the money chunk", aliceName + 4, nameLength + 8 + moneyLength,
         std::string(TString::Format("chunk length %u read as %u", nameLength + 8 + moneyLength,
                                     nameLength)
                         .CStr())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        damaged[c.at] = static_cast<char>(c.value);
        WritePrefs(damaged);
        {
            TPrefs prefs(true);
            EXPECT_TRUE(prefs.IsDamaged());
            EXPECT_EQ(prefs.GetUserCount(), 2);
            EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Alice");
            EXPECT_STREQ(prefs.GetValue("total_money", "-", 0).CStr(), "120");
            EXPECT_STREQ(prefs.GetValue("name", "-", 1).CStr(), "Bob");
            EXPECT_STREQ(prefs.GetValue("total_money", "-", 1).CStr(), "75");
            EXPECT_STREQ(prefs.GetValue("curuser", "-", -1).CStr(), "0");
            ASSERT_TRUE(prefs.Save());
        }
        EXPECT_NE(tree.Log().find(c.logged), std::string::npos) << tree.Log();
        EXPECT_EQ(filetest::ReadAll(tree / "user/prefs.dat.bad"), damaged);
        std::filesystem::remove(tree / "user/prefs.dat.bad");
        EXPECT_EQ(ReadPrefs(), whole);  // everything is back as it was written
    }
}

// A file that ends early is damaged wherever it ends: a three-player file
// cut right after its install key (and the check's user chunk) read as a
// sound profile with no players, and an empty one as a first start; no
// ".bad", no notice, and the next save made the loss final. A missing file
// is a first start.
TEST_F(PrefsTest, AFileThatEndsEarlyIsDamagedAndKept)
{
    const std::string whole = ThreePlayerFile(tree / "user/prefs.dat");
    const size_t head = 8 + (static_cast<unsigned char>(whole[4]) | (static_cast<unsigned char>(whole[5]) << 8));
    ASSERT_EQ(whole.compare(head, 4, "USER"), 0);
    const struct
    {
        const char* what;
        size_t size;
    } cases[] = {
        {"empty", 0},
        {"cut after the install key", head},
        {"cut after the install key and the check's user chunk", head + 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string cut = whole.substr(0, c.size);
        WritePrefs(cut);
        {
            TPrefs prefs(true);
            EXPECT_TRUE(prefs.IsDamaged());
            EXPECT_EQ(prefs.GetUserCount(), 0);
            ASSERT_FALSE(prefs.GetLostValues().empty());
            EXPECT_EQ(prefs.GetLostValues().front().slot, -2);
            ASSERT_TRUE(prefs.Save());
        }
        ASSERT_TRUE(std::filesystem::exists(tree / "user/prefs.dat.bad"));
        EXPECT_EQ(filetest::ReadAll(tree / "user/prefs.dat.bad"), cut);
        std::filesystem::remove(tree / "user/prefs.dat.bad");
    }
    std::filesystem::remove(tree / "user/prefs.dat");
    {
        TPrefs prefs(true);
        EXPECT_FALSE(prefs.IsDamaged());
        EXPECT_TRUE(prefs.GetLostValues().empty());
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_FALSE(std::filesystem::exists(tree / "user/prefs.dat.bad"));
}

TEST_F(PrefsTest, ChunkLengthPastTheEndKeepsTheChunksAfterIt)
{
    const std::string whole = TwoPlayerFile(tree / "user/prefs.dat");
    const size_t money = FindValueChunk(whole, 1, "total_money");
    ASSERT_NE(money, std::string::npos);
    for (uint32_t length : {0x00100000u, 0x003FFFF8u, 0xFFFFFFF0u})
    {
        SCOPED_TRACE(length);
        std::string damaged = whole;
        for (int i = 0; i < 4; ++i) damaged[money + 4 + i] = static_cast<char>(length >> (8 * i));
        WritePrefs(damaged);
        TPrefs prefs(false);
        EXPECT_TRUE(prefs.IsDamaged());
        EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Alice");
        EXPECT_STREQ(prefs.GetValue("total_money", "-", 0).CStr(), "-");
        EXPECT_STREQ(prefs.GetValue("name", "-", 1).CStr(), "Bob");
        EXPECT_STREQ(prefs.GetValue("total_money", "-", 1).CStr(), "75");
    }
    // With no chunk behind the damage, reading stops there.
    WritePrefs(whole.substr(0, money) + ChunkWriter().Raw("KVPR", 64, "short").Bytes());
    TPrefs prefs(false);
    EXPECT_TRUE(prefs.IsDamaged());
    EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Alice");
    EXPECT_EQ(tree.Log().find("no further chunk, reading stops") != std::string::npos, true);
}

// A file of chunk headers every 8 bytes, each claiming the rest of the
// file, was deciphered whole at each header: 16 KB took 0.3 s, 512 KB 143 s
// at start-up. The bytes deciphered grow with the file, not its square.
TEST_F(PrefsTest, HeadersThatEachClaimTheRestOfTheFileCostInProportion)
{
    auto headers = [](size_t size, const char* tag)
    {
        ChunkWriter file;
        file.Install("game");
        while (file.Bytes().size() + 8 <= size)
            file.Raw(tag, static_cast<uint32_t>(size - file.Bytes().size() - 8), "");
        return file.Bytes();
    };
    for (const char* tag : {"KVPR", "IKEY"})
    {
        SCOPED_TRACE(tag);
        size_t deciphered[2] = {0, 0};
        const size_t sizes[2] = {16 * 1024, 64 * 1024};
        for (int i = 0; i < 2; ++i)
        {
            const std::string file = headers(sizes[i], tag);
            TPrefs prefs(false);
            const size_t before = prefs.GetDecipheredBytes();
            prefs.ReadChunks(reinterpret_cast<const unsigned char*>(file.data()), file.size(), false);
            EXPECT_TRUE(prefs.IsDamaged());
            deciphered[i] = prefs.GetDecipheredBytes() - before;
            EXPECT_LE(deciphered[i], 3 * file.size());
        }
        // Four times the file, about four times the work (its square: 16).
        EXPECT_LE(deciphered[1], 5 * deciphered[0]);
    }
}

// Whole value chunks whose tags each have one letter changed: each damaged
// chunk had the rest of the file searched for the next exact header (16 KB
// 0.11 s, 1 MB 66 s, 4 MB not done in 20 minutes). The bytes looked at for
// headers and the bytes deciphered grow with the file, not its square, and
// every value is read as with exact tags.
TEST_F(PrefsTest, DamagedTagsCostInProportion)
{
    // The head, user chunk 0 and shared values up to about size bytes; with
    // damaged, every value chunk's tag has one letter changed (which one
    // goes round).
    auto valueFile = [](size_t size, bool damaged)
    {
        ChunkWriter file;
        file.Install("game").User(0);
        for (int i = 0; file.Bytes().size() < size; ++i)
        {
            ChunkWriter value;
            value.Value("key_" + std::to_string(i), std::string(40, 'v') + std::to_string(i));
            std::string bytes = value.Bytes();
            if (damaged) bytes[static_cast<size_t>(i) % 4] = 'x';
            file.Raw(bytes.substr(0, 4).c_str(), static_cast<uint32_t>(bytes.size() - 8),
                     bytes.substr(8));
        }
        return file.Bytes();
    };
    const size_t sizes[2] = {16 * 1024, 64 * 1024};
    TPrefsReadCost cost[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(sizes[i]);
        const std::string exact = valueFile(sizes[i], false);
        const std::string damaged = valueFile(sizes[i], true);
        ASSERT_EQ(exact.size(), damaged.size());
        TPrefs sound(false);
        sound.ReadChunks(reinterpret_cast<const unsigned char*>(exact.data()), exact.size(), false);
        TPrefs prefs(false);
        const TPrefsReadCost before = prefs.GetReadCost();
        prefs.ReadChunks(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size(),
                         false);
        cost[i].searched = prefs.GetReadCost().searched - before.searched;
        cost[i].deciphered = prefs.GetReadCost().deciphered - before.deciphered;
        EXPECT_TRUE(prefs.IsDamaged());
        EXPECT_EQ(prefs.GetStore(), sound.GetStore());
        EXPECT_LE(cost[i].searched, damaged.size());
        EXPECT_LE(cost[i].deciphered, damaged.size());
    }
    // Four times the file, about four times the work (its square: 16).
    EXPECT_LE(cost[1].searched, 5 * cost[0].searched);
    EXPECT_LE(cost[1].deciphered, 5 * cost[0].deciphered);
}

// Asked to end while a large file is read (a termination during the
// game's start): the reading stops there, the store holds nothing of the
// file and never writes it, so nothing of the file is lost. Unasked, the
// same file reads whole.
TEST_F(PrefsTest, AReadAskedToEndStopsAndLeavesTheFileAsItWas)
{
    ChunkWriter head;
    head.Install("game").User(0);
    ChunkWriter value;
    value.Value("name", std::string(64, 'v'));
    std::string chunk = value.Bytes();
    chunk[3] = 'x';  // a damaged tag
    std::string file = head.Bytes();
    while (file.size() < 2 * 1024 * 1024) file += chunk;
    WritePrefs(file);
    static int asked;
    asked = 0;
    struct SAskGuard
    {
        ~SAskGuard() { SetTerminationCheck(nullptr); }
    } guard;
    SetTerminationCheck(
        []
        {
            ++asked;
            return true;
        });
    {
        TPrefs prefs(true);
        EXPECT_TRUE(prefs.IsReadStopped());
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(prefs.IsDamaged());
        EXPECT_STREQ(prefs.GetValue("name", "-", -1).CStr(), "-");
        // Asked after about the first megabyte.
        EXPECT_LT(prefs.GetReadCost().deciphered, file.size() / 2);
        prefs.SetValue("name", "Ann", 0);
        EXPECT_TRUE(prefs.Save());
    }
    EXPECT_TRUE(ReadPrefs() == file) << "the file was written over";
    EXPECT_FALSE(std::filesystem::exists(tree / "user/prefs.dat.bad"));
    EXPECT_NE(tree.Log().find("stopped at byte"), std::string::npos) << tree.Log();
    // Unasked to end, the read asks after every megabyte of its work: one
    // that looks at the file more than four times over (a read whose cost
    // grows with the file's square) is stopped there and fails here, rather
    // than taking minutes.
    static size_t asksAllowed;
    asksAllowed = 4 * (file.size() >> 20) + 2;
    asked = 0;
    SetTerminationCheck([] { return size_t(++asked) > asksAllowed; });
    TPrefs prefs(false);
    SetTerminationCheck(nullptr);
    EXPECT_FALSE(prefs.IsReadStopped()) << "the read's work passed four times the file";
    EXPECT_TRUE(prefs.IsDamaged());
    EXPECT_STREQ(prefs.GetValue("name", "-", -1).CStr(), std::string(64, 'v').c_str());
}

TEST_F(PrefsTest, EveryDamagedFileIsKept)
{
    const std::string whole = TwoPlayerFile(tree / "user/prefs.dat");
    const auto kept = [&](int n)
    {
        return tree / (n == 1 ? std::string("user/prefs.dat.bad")
                              : "user/prefs.dat.bad." + std::to_string(n));
    };
    // Eleven damaged files in a row, each different.
    for (int n = 1; n <= 11; ++n)
    {
        SCOPED_TRACE(n);
        const std::string damaged = whole + std::string(static_cast<size_t>(n), 'x');
        WritePrefs(damaged);
        {
            TPrefs prefs(true);
            EXPECT_TRUE(prefs.IsDamaged());
            ASSERT_TRUE(prefs.Save());
        }
        EXPECT_EQ(filetest::ReadAll(kept(std::min(n, 9))), damaged);
        // The earlier copies stay as they were.
        for (int earlier = 1; earlier < std::min(n, 9); ++earlier)
            EXPECT_EQ(filetest::ReadAll(kept(earlier)),
                      whole + std::string(static_cast<size_t>(earlier), 'x'));
    }
    EXPECT_FALSE(std::filesystem::exists(kept(10)));
}

TEST_F(PrefsTest, FirstChunkAndUserIndexRules)
{
    WritePrefs(ChunkWriter().User(0).Install("game").User(0).Value("a", "1").Bytes());
    {
        TPrefs prefs(false);
        EXPECT_STREQ(prefs.GetValue("a", "-", -1).CStr(), "-");  // must begin with IKEY
    }
    ChunkWriter counted;
    counted.Install("game");
    for (unsigned index = 0; index <= 1024; ++index) counted.User(index);
    WritePrefs(counted.Value("top", "1").User(1025).Value("over", "1").Bytes());
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetValue("top", "-", 1023).CStr(), "1");
    EXPECT_EQ(prefs.GetUserCount(), 1024);

    // Mixed-case install keys in the file share one section.
    WritePrefs(ChunkWriter()
                   .Install("GaMe")
                   .User(0)
                   .Value("a", "1")
                   .Install("GAME")
                   .User(0)
                   .Value("b", "2")
                   .Bytes());
    TPrefs mixed(false);
    EXPECT_STREQ(mixed.GetValue("a", "-", -1).CStr(), "1");
    EXPECT_STREQ(mixed.GetValue("b", "-", -1).CStr(), "2");
    EXPECT_EQ(mixed.GetStore().size(), 1u);
}

TEST_F(PrefsTest, InstallTextChoosesTheSection)
{
    WritePrefs(ChunkWriter()
                   .Install("fromfile")
                   .User(0)
                   .Value("a", "file")
                   .Install("named")
                   .User(0)
                   .Value("a", "named")
                   .Bytes());
    WriteInstallText("");
    {
        TPrefs prefs(false);  // empty install.txt: the file's first key
        EXPECT_STREQ(prefs.GetInstallKey().CStr(), "fromfile");
        EXPECT_STREQ(prefs.GetValue("a", "-", -1).CStr(), "file");
    }
    WriteInstallText("NAMED");
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetInstallKey().CStr(), "named");
    EXPECT_STREQ(prefs.GetValue("a", "-", -1).CStr(), "named");
}

// A file whose players all belong to copies of the game in other folders
// lists none here: the log says whose they are, and the file keeps them. A
// file with players of this copy says nothing of the others.
TEST_F(PrefsTest, PlayersOfOtherInstallsOnlyAreLoggedAndKept)
{
    const std::string others = ChunkWriter()
                                   .Install("/elsewhere/game")
                                   .User(0)
                                   .Value("shared", "1")
                                   .User(1)
                                   .Value("name", "Ann")
                                   .Install("/elsewhere/game")
                                   .User(0)
                                   .User(1)
                                   .Value("name", "Ann")
                                   .User(2)
                                   .Value("name", "Bob")
                                   .Bytes();
    WritePrefs(others);
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetUserCount(), 0);
        EXPECT_NE(tree.Log().find("prefs: user:prefs.dat holds 2 players of 1 other installations ('/elsewhere/game') "
                                  "and none of this one ('game')"),
                  std::string::npos)
            << tree.Log();
        prefs.SetInt("volume", 5, -1);
        EXPECT_TRUE(prefs.Save());
    }
    {
        const size_t before = tree.Log().size();
        SetSetting("installkey", "/elsewhere/game");
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetUserCount(), 2);
        EXPECT_STREQ(prefs.GetValue("name", "", 1).CStr(), "Bob");
        EXPECT_EQ(tree.Log().find("other installations", before), std::string::npos) << tree.Log().substr(before);
    }
}

std::string LegacyFile(const std::string& document, const char* keyText, int checksumDelta)
{
    StringCipher cipher(keyText);
    const int needed =
        cipher.Encrypt(document.data(), static_cast<int>(document.size()), nullptr, 0, true);
    std::vector<char> b64(static_cast<size_t>(needed));
    cipher.Encrypt(document.data(), static_cast<int>(document.size()), b64.data(), needed, true);
    const uint32_t sum = LegacyPrefsChecksum(document.data(), document.size()) +
                         static_cast<uint32_t>(checksumDelta);
    TXmlNode root;
    root.AddChild("data1")->SetAttribute("data", b64.data());
    root.AddChild("data2")->SetAttribute("data", TString::Format("%d", static_cast<int>(sum)));
    return root.ToString().CStr();
}

const char kLegacyDocument[] =
    "<>\n<install qvinstallkey=\"Game\"><shared volume=\"7\"/><u0 name=\"Ann\" "
    "city=\"M\xC3\xBCnchen\"/></install>\n"
    "<install qvinstallkey=\"old\"><s a=\"1\"/></install>\n</>\n";

TEST_F(PrefsTest, LegacyImportWithChecksum)
{
    WritePrefs(LegacyFile(kLegacyDocument, kKey, 0));
    {
        TPrefs prefs(true);
        EXPECT_STREQ(prefs.GetValue("volume", "-", -1).CStr(), "7");
        EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Ann");
        EXPECT_STREQ(prefs.GetValue("city", "-", 0).CStr(), "M\xC3\xBCnchen");
        EXPECT_EQ(prefs.GetStore().count("old"), 1u);
    }
    // Rewritten at once in the chunk form.
    EXPECT_EQ(ReadPrefs().compare(0, 4, "IKEY"), 0);
    TPrefs again(false);
    EXPECT_STREQ(again.GetValue("name", "-", 0).CStr(), "Ann");
}

TEST_F(PrefsTest, LegacyImportRefusesABadChecksum)
{
    WritePrefs(LegacyFile(kLegacyDocument, kKey, 1));
    TPrefs prefs(true);
    EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "-");
    EXPECT_EQ(prefs.GetUserCount(), 0);
    EXPECT_EQ(ReadPrefs().compare(0, 4, "IKEY"), 0);
}

TEST_F(PrefsTest, LegacyImportWithoutKeyAndEmptyInstallText)
{
    SetSetting("encryptionkey", "");
    WriteInstallText("");
    WritePrefs(std::string("<>") + (kLegacyDocument + 2));
    TPrefs prefs(false);
    EXPECT_NE(tree.Log().find("ERROR: No encryption key set before TPrefs construction!"),
              std::string::npos);
    EXPECT_STREQ(prefs.GetInstallKey().CStr(), "game");  // the first install element's key
    EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Ann");
}

TEST_F(PrefsTest, LegacyPairsTheChunkFormCannotCarryAreLeftBehind)
{
    // Imported and saved at once: a value over the chunk limit or a key too
    // long for its 16-bit length must not become a chunk that hides the rest.
    SetSetting("encryptionkey", "");
    const std::string bigValue(0x400000, 'v');
    const std::string longKey(70000, 'k');
    WritePrefs("<>\n<install qvinstallkey=\"Game\"><s a=\"1\" big=\"" + bigValue + "\"/><u " +
               longKey + "=\"x\" name=\"Ann\"/></install>\n<install qvinstallkey=\"" +
               std::string(0x400000, 'i') + "\"><s c=\"1\"/></install>\n</>\n");
    {
        TPrefs prefs(true);
        EXPECT_STREQ(prefs.GetValue("big", "-", -1).CStr(), "-");
        EXPECT_STREQ(prefs.GetValue(longKey.c_str(), "-", 0).CStr(), "-");
        EXPECT_EQ(prefs.GetStore().size(), 1u);  // the oversized install key is not imported
    }
    EXPECT_NE(tree.Log().find("too large to store"), std::string::npos);
    EXPECT_NE(tree.Log().find("too long to store"), std::string::npos);
    TPrefs back(false);
    EXPECT_STREQ(back.GetValue("a", "-", -1).CStr(), "1");
    EXPECT_STREQ(back.GetValue("name", "-", 0).CStr(), "Ann");
}

TEST(PrefsChecksum, SignedBytesInUnsignedArithmetic)
{
    EXPECT_EQ(LegacyPrefsChecksum("", 0), 0u);
    EXPECT_EQ(LegacyPrefsChecksum("\xff\x01", 2), 0xFFFFFEFFu);
    EXPECT_EQ(LegacyPrefsChecksum(std::string("\0\0\0\x80", 4).c_str(), 4), 0x80000000u);
    EXPECT_EQ(LegacyPrefsChecksum("abcde", 5), (0x64636261u ^ 0x65u));
}

bool AbandonBeforeRename(const char*)
{
    return false;
}

TEST_F(PrefsTest, InterruptedSaveLeavesThePreviousFileWhole)
{
    {
        TPrefs prefs(true);
        prefs.SetValue("name", "Ann", 0, true);
    }
    const std::string before = ReadPrefs();
    ASSERT_FALSE(before.empty());

    TPrefs::SetSaveHookForTest(AbandonBeforeRename);
    {
        TPrefs prefs(true);
        prefs.SetValue("name", "Zed", 0);
        for (int i = 0; i < 200; ++i)
            prefs.SetValue(TString::Format("k%d", i), "a longer file than before", 0);
        EXPECT_FALSE(prefs.Save());
        TPrefs reader(false);
        EXPECT_STREQ(reader.GetValue("name", "-", 0).CStr(), "Ann");
        EXPECT_EQ(ReadPrefs(), before);
    }  // the destructor's save is abandoned too
    TPrefs::SetSaveHookForTest(nullptr);
    EXPECT_EQ(ReadPrefs(), before);

    TPrefs prefs(true);
    prefs.SetValue("name", "Eve", 0);
    EXPECT_TRUE(prefs.Save());
    TPrefs reader(false);
    EXPECT_STREQ(reader.GetValue("name", "-", 0).CStr(), "Eve");
}

bool ExitBeforeRename(const char*)
{
    _exit(0);  // killed there: no destructor, no cleanup
}

// A save killed while writing its temporary file, or after writing it and
// before the rename, leaves that file beside the profile: the next start
// removes it (the file in place is whole; that save did not count).
TEST_F(PrefsTest, ASaveKilledHalfWayLeavesNoTemporaryFileAfterTheNextStart)
{
    {
        TPrefs prefs(true);
        prefs.SetValue("name", "Ann", 0, true);
    }
    const std::string before = ReadPrefs();
    const auto temporary = tree / "user/prefs.dat.tmp";
    const struct
    {
        const char* what;
        void (*kill)(const std::filesystem::path& temporary);
    } cases[] = {
        {"killed at the write",
         [](const std::filesystem::path& temporary) { filetest::WriteAll(temporary, "IKEY\x18"); }},
        {"killed at the rename",
         [](const std::filesystem::path&)
         {
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0)
             {
                 TPrefs::SetSaveHookForTest(&ExitBeforeRename);
                 TPrefs prefs(true);
                 prefs.SetValue("name", "Zed", 0, true);
                 _exit(1);
             }
             int status = 0;
             ASSERT_EQ(waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status));
             ASSERT_EQ(WEXITSTATUS(status), 0);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.kill(temporary);
        ASSERT_TRUE(std::filesystem::exists(temporary));
        EXPECT_EQ(ReadPrefs(), before);
        const size_t logBefore = tree.Log().size();
        {
            TPrefs prefs(true);
            EXPECT_FALSE(std::filesystem::exists(temporary));
            EXPECT_STREQ(prefs.GetValue("name", "-", 0).CStr(), "Ann");
            EXPECT_FALSE(prefs.IsDamaged());
        }
        EXPECT_NE(tree.Log().find("prefs.dat.tmp, left by a save that did not finish, is removed",
                                  logBefore),
                  std::string::npos)
            << tree.Log().substr(logBefore);
        EXPECT_EQ(ReadPrefs(), before);
    }
}

TEST_F(PrefsTest, ADamagedFileIsKeptOnceBeforeItIsOverwritten)
{
    ChunkWriter good;
    good.Install("game").User(0).Value("a", "1").User(1).Value("name", "Ann");
    ChunkWriter wrongKey("anotherkey");
    wrongKey.Install("game").User(0).Value("a", "1");
    struct Case
    {
        const char* what;
        std::string file;
        bool damaged;
        bool savedAtLoad;  // a legacy file is rewritten as soon as it is read
    };
    const Case cases[] = {
        {"intact", good.Bytes(), false, false},
        {"written with another key", wrongKey.Bytes(), true, false},
        {"cut short", good.Bytes().substr(0, good.Bytes().size() - 3), true, false},
        {"stray bytes at the end", good.Bytes() + "xyz", true, false},
        {"not a chunk file", std::string(40, '\x17'), true, false},
        {"legacy file failing its check", LegacyFile(kLegacyDocument, kKey, 1), true, true},
    };
    const auto bad = tree / "user/prefs.dat.bad";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(bad);
        WritePrefs(c.file);
        {
            TPrefs prefs(true);
            EXPECT_EQ(prefs.IsDamaged(), c.damaged && !c.savedAtLoad);
            prefs.SetValue("new", "v", -1);
            if (!c.savedAtLoad)
            {
                // A save that fails keeps nothing and leaves the damaged file.
                TPrefs::SetSaveHookForTest(AbandonBeforeRename);
                EXPECT_FALSE(prefs.Save());
                TPrefs::SetSaveHookForTest(nullptr);
                EXPECT_FALSE(std::filesystem::exists(bad));
                EXPECT_EQ(ReadPrefs(), c.file);
            }

            ASSERT_TRUE(prefs.Save());
            EXPECT_EQ(std::filesystem::exists(bad), c.damaged);
            if (!c.damaged) continue;
            EXPECT_EQ(filetest::ReadAll(bad), c.file);
            EXPECT_FALSE(prefs.IsDamaged());
            // Kept once: later saves leave the kept copy alone.
            tree.Write("user/prefs.dat.bad", "mine");
            prefs.SetValue("later", "w", -1);
            ASSERT_TRUE(prefs.Save());
            EXPECT_EQ(filetest::ReadAll(bad), "mine");
        }
        TPrefs reader(false);
        EXPECT_STREQ(reader.GetValue("new", "-", -1).CStr(), "v");
        EXPECT_FALSE(reader.IsDamaged());
    }
}

TEST_F(PrefsTest, SaveWithoutAFolderFailsLoudly)
{
    SetUserDataFolder("");
    ClearAssetIndex();
    TPrefs prefs(true);
    prefs.SetValue("a", "1");
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(tree.Log().find("prefs: cannot save"), std::string::npos);

    TPrefs disabled(false);
    EXPECT_TRUE(disabled.Save());
}

}  // namespace
