// The steps of reading the preferences file, each on its own: finding the
// chunks, finding the file's check, matching the chunks to it.
#include "core/PrefsChunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "core/Cipher.h"
#include "core/Prefs.h"
#include "core/Settings.h"

namespace
{

constexpr char kChunksKey[] = "chunkskey";

// Chunks read whole with the given CRCs (0 stands for one not read).
TPrefsChunks ChunksWithCrcs(const std::vector<uint32_t>& crcs)
{
    TPrefsChunks found;
    for (size_t i = 0; i < crcs.size(); ++i)
    {
        TPrefsChunk chunk;
        chunk.at = i * 16;
        chunk.kind = TPrefsChunkKind::kValue;
        chunk.read = crcs[i] != 0;
        chunk.crc = crcs[i];
        found.chunks.push_back(chunk);
    }
    return found;
}

// A step written as "c3@4" (chunk 3 sound at place 4), "c3!4" (chunk 3
// failed at place 4), "c3" (chunk 3 at no place), "@4" (place 4 missing).
std::string StepsText(const TPrefsMatch& match)
{
    std::string out;
    for (const TPrefsMatchStep& step : match.steps)
    {
        if (!out.empty()) out += " ";
        if (step.chunk != TPrefsMatchStep::kNoPlace) out += "c" + std::to_string(step.chunk);
        if (step.place != TPrefsMatchStep::kNoPlace)
            out += (step.sound || step.chunk == TPrefsMatchStep::kNoPlace ? "@" : "!") + std::to_string(step.place);
    }
    return out;
}

}  // namespace

// Chunks out of step with the check's list (one dropped, doubled, damaged,
// moved; players' values alike) are matched again right after, so that no
// chunk behind them fails; a cut is where the list's places run out.
TEST(PrefsChunks, MatchingFindsTheStepAgainAfterADropADoubleOrDamage)
{
    // The list as written: a head, a section key, user 0, two values, user
    // 1 and values alike in players (7, 8), user 2 and the same values.
    const std::vector<uint32_t> list = {11, 12, 20, 31, 32, 21, 7, 8, 41, 22, 7, 8, 42};
    const struct
    {
        const char* what;
        std::vector<uint32_t> file;
        const char* steps;
        size_t cutFrom;
    } cases[] = {
        {"whole", list, "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 c6@6 c7@7 c8@8 c9@9 c10@10 c11@11 c12@12", 13},
        {"a value dropped", {11, 12, 20, 31, 21, 7, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 @4 c4@5 c5@6 c6@7 c7@8 c8@9 c9@10 c10@11 c11@12", 13},
        {"a user chunk dropped", {11, 12, 20, 31, 32, 7, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 c4@4 @5 c5@6 c6@7 c7@8 c8@9 c9@10 c10@11 c11@12", 13},
        {"a value doubled", {11, 12, 20, 31, 31, 32, 21, 7, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 c4 c5@4 c6@5 c7@6 c8@7 c9@8 c10@9 c11@10 c12@11 c13@12", 13},
        {"a value damaged", {11, 12, 20, 31, 99, 21, 7, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 c4!4 c5@5 c6@6 c7@7 c8@8 c9@9 c10@10 c11@11 c12@12", 13},
        {"a value not read", {11, 12, 20, 31, 0, 21, 7, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 c4!4 c5@5 c6@6 c7@7 c8@8 c9@9 c10@10 c11@11 c12@12", 13},
        {"one of the values alike dropped", {11, 12, 20, 31, 32, 21, 8, 41, 22, 7, 8, 42},
         "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 @6 c6@7 c7@8 c8@9 c9@10 c10@11 c11@12", 13},
        {"a value copied to the end", {11, 12, 20, 31, 32, 21, 7, 8, 41, 22, 7, 8, 42, 32},
         "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 c6@6 c7@7 c8@8 c9@9 c10@10 c11@11 c12@12 c13", 13},
        {"cut where user 2 begins", {11, 12, 20, 31, 32, 21, 7, 8, 41},
         "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 c6@6 c7@7 c8@8", 9},
        {"cut inside user 2's chunk", {11, 12, 20, 31, 32, 21, 7, 8, 41, 0},
         "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 c6@6 c7@7 c8@8 c9", 9},
    };
    TPrefsCheck check;
    check.state = TPrefsCheckState::kHeld;
    check.crcs = list;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TPrefsMatch match = MatchPrefsChunks(ChunksWithCrcs(c.file), check);
        EXPECT_EQ(StepsText(match), c.steps);
        EXPECT_EQ(match.cutFrom, c.cutFrom);
    }
    // Without a check every chunk is taken as it stands.
    const TPrefsMatch unchecked = MatchPrefsChunks(ChunksWithCrcs({5, 0, 6}), TPrefsCheck());
    ASSERT_EQ(unchecked.steps.size(), 3u);
    for (const TPrefsMatchStep& step : unchecked.steps)
    {
        EXPECT_TRUE(step.sound);
        EXPECT_EQ(step.place, TPrefsMatchStep::kNoPlace);
    }
}

// Each chunk read takes the place its CRC holds in the check's list, not the
// place where it lies or the one after the chunk it follows: a chunk
// swapped or moved fills its own place, and only the places whose chunk is
// gone stay empty. Of places alike, a chunk takes the one nearest to where
// the chunks around it are.
TEST(PrefsChunks, EachChunkTakesThePlaceItsCrcHolds)
{
    const std::vector<uint32_t> list = {11, 12, 20, 31, 32, 21, 7, 8, 41, 22, 7, 8, 42};
    auto placesText = [](const TPrefsMatch& match)
    {
        std::string out;
        for (size_t chunk : match.chunkAt)
            out += (out.empty() ? "" : " ") + (chunk == TPrefsMatchStep::kNoPlace ? std::string("-")
                                                                                 : std::to_string(chunk));
        return out;
    };
    const struct
    {
        const char* what;
        std::vector<uint32_t> file;
        const char* places;  // the chunk at each place, "-" for none
    } cases[] = {
        {"whole", list, "0 1 2 3 4 5 6 7 8 9 10 11 12"},
        {"a value swapped with a later user chunk", {11, 12, 20, 22, 32, 21, 7, 8, 41, 31, 7, 8, 42},
         "0 1 2 9 4 5 6 7 8 3 10 11 12"},
        {"a user chunk moved two places earlier", {11, 12, 20, 31, 21, 32, 7, 8, 41, 22, 7, 8, 42},
         "0 1 2 3 5 4 6 7 8 9 10 11 12"},
        {"a user chunk and a value dropped", {11, 12, 20, 31, 32, 7, 41, 22, 7, 8, 42},
         "0 1 2 3 4 - 5 - 6 7 8 9 10"},
        {"one of the values alike dropped in user 2", {11, 12, 20, 31, 32, 21, 7, 8, 41, 22, 8, 42},
         "0 1 2 3 4 5 6 7 8 9 - 10 11"},
        {"a value changed", {11, 12, 20, 31, 99, 21, 7, 8, 41, 22, 7, 8, 42},
         "0 1 2 3 - 5 6 7 8 9 10 11 12"},
        {"cut inside user 2's values", {11, 12, 20, 31, 32, 21, 7, 8, 41, 22, 7},
         "0 1 2 3 4 5 6 7 8 9 10 - -"},
    };
    TPrefsCheck check;
    check.state = TPrefsCheckState::kHeld;
    check.crcs = list;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placesText(MatchPrefsChunks(ChunksWithCrcs(c.file), check)), c.places);
    }
}

// Finding the chunks of a file the store wrote, with damage: a stretch that
// is no chunk is listed as not read and the chunks after it are found; the
// check is found at its place, or where damage moved it, and its copies are
// its own.
TEST(PrefsChunks, FindingTheChunksAndTheCheckWhereverItIs)
{
    filetest::TempTree tree;
    SetSetting("encryptionkey", kChunksKey);
    SetSetting("installkey", "game");
    SetUserDataFolder((tree / "user").c_str());
    std::vector<unsigned char> image;
    {
        TPrefs prefs(false);
        prefs.SetValue("name", "Ann", 0);
        prefs.SetValue("name", "Bob", 1);
        image = prefs.BuildImage();
    }
    const StringCipher cipher{TString(kChunksKey)};
    TPrefsReadCost cost;
    const TPrefsChunks whole = FindPrefsChunks(image.data(), image.size(), cipher, cost);
    // Head, check (user 0 and its value), section key, user 0 and its
    // shared values (none), user 1, Ann's name, user 2, Bob's name.
    ASSERT_EQ(whole.chunks.size(), 9u);
    for (const TPrefsChunk& chunk : whole.chunks) EXPECT_TRUE(chunk.read);
    EXPECT_EQ(whole.notRead, 0);
    EXPECT_STREQ(whole.chunks[6].Key().CStr(), "name");
    EXPECT_STREQ(whole.chunks[6].Text().CStr(), "Ann");
    EXPECT_EQ(whole.chunks[7].UserIndex(), 2u);
    const TPrefsCheck check = FindPrefsCheck(whole);
    EXPECT_EQ(check.state, TPrefsCheckState::kHeld);
    EXPECT_EQ(check.own, (std::vector<size_t>{1, 2}));
    EXPECT_FALSE(check.damaged);
    EXPECT_EQ(check.crcs.size(), 7u);

    auto bytesOf = [&](size_t i)
    {
        const size_t end = i + 1 < whole.chunks.size() ? whole.chunks[i + 1].at : image.size();
        return std::vector<unsigned char>(image.begin() + static_cast<ptrdiff_t>(whole.chunks[i].at),
                                          image.begin() + static_cast<ptrdiff_t>(end));
    };
    // Junk between Ann's name and Bob's user chunk.
    std::vector<unsigned char> junk;
    for (size_t i = 0; i < 7; ++i)
    {
        const std::vector<unsigned char> part = bytesOf(i);
        junk.insert(junk.end(), part.begin(), part.end());
    }
    junk.insert(junk.end(), {'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4});
    for (size_t i = 7; i < 9; ++i)
    {
        const std::vector<unsigned char> part = bytesOf(i);
        junk.insert(junk.end(), part.begin(), part.end());
    }
    const TPrefsChunks withJunk = FindPrefsChunks(junk.data(), junk.size(), cipher, cost);
    ASSERT_EQ(withJunk.chunks.size(), 10u);
    EXPECT_FALSE(withJunk.chunks[7].read);
    EXPECT_EQ(withJunk.notRead, 1);
    EXPECT_TRUE(withJunk.chunks[9].read);
    EXPECT_STREQ(withJunk.chunks[9].Text().CStr(), "Bob");

    // The check's pair moved to the end: found there, all its own.
    std::vector<unsigned char> moved = bytesOf(0);
    for (size_t i : {3, 4, 5, 6, 7, 8, 1, 2})
    {
        const std::vector<unsigned char> part = bytesOf(i);
        moved.insert(moved.end(), part.begin(), part.end());
    }
    const TPrefsChunks movedFound = FindPrefsChunks(moved.data(), moved.size(), cipher, cost);
    const TPrefsCheck movedCheck = FindPrefsCheck(movedFound);
    EXPECT_EQ(movedCheck.state, TPrefsCheckState::kHeld);
    EXPECT_TRUE(movedCheck.outOfPlace);
    EXPECT_TRUE(movedCheck.damaged);
    EXPECT_EQ(movedCheck.own, (std::vector<size_t>{7, 8}));
    // Matched, nothing is missing or out of place but the check itself.
    const TPrefsMatch match = MatchPrefsChunks(movedFound, movedCheck);
    EXPECT_EQ(StepsText(match), "c0@0 c1@1 c2@2 c3@3 c4@4 c5@5 c6@6");
    EXPECT_EQ(match.cutFrom, 7u);
}
