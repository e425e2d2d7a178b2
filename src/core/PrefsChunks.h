// The steps that read the preferences file's chunks, before TPrefs places
// what they found in its slots: finding the chunks (FindPrefsChunks), finding
// the file's check (FindPrefsCheck) and matching the chunks to the check's
// list (MatchPrefsChunks). Each step logs what it finds wrong; none decides
// whose a value is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Cipher.h"
#include "core/String.h"

enum class TPrefsChunkKind
{
    kInstall,
    kUser,
    kValue,
    kUnknown
};

// One chunk as found in the file, or a stretch of it that could not be read
// as one (passed over to the next chunk header found behind its own).
struct TPrefsChunk
{
    size_t at = 0;
    // As its tag names it (one damaged letter still names it).
    TPrefsChunkKind kind = TPrefsChunkKind::kUnknown;
    // Header and payload are as the writer makes them: the payload and the
    // CRC are known.
    bool read = false;
    // Not read, though its header was sound: the payload does not decipher
    // as the writer's.
    bool payloadFault = false;
    // Plain payload: a user chunk's two index bytes; an install key's text
    // and NUL; a value chunk's key length, key, NUL, value and NUL.
    std::vector<unsigned char> payload;
    size_t keyBytes = 0;  // a value chunk's key with its NUL
    uint32_t crc = 0;     // of the tag and the stored payload

    size_t UserIndex() const;
    TString Key() const;    // a value chunk's
    TString Text() const;   // an install key's, or a value chunk's value
    bool IsCheck() const;   // a value chunk under the check's own key
};

struct TPrefsChunks
{
    std::vector<TPrefsChunk> chunks;
    size_t strayBytes = 0;  // at the end, too few for a chunk header
    int notRead = 0;
    int mended = 0;  // headers read after mending a damaged tag or length
    // Where the reading stopped because the program was asked to end
    // (IsTerminationPending): what was found is not the file's; kRead when
    // it was read to its end.
    static constexpr size_t kRead = SIZE_MAX;
    size_t stoppedAt = kRead;
};

// What reading chunks cost, in bytes: deciphered (each enciphered again for
// its padding check), and looked at for a chunk header.
struct TPrefsReadCost
{
    size_t deciphered = 0;
    size_t searched = 0;
};

// Finds every chunk of data: a chunk whose header or payload is not one the
// writer makes is listed as not read, and reading goes on at the first chunk
// header behind its own header (its length is not trusted); a damaged length
// is read up to the next chunk when the chunk is whole that way. Deciphering
// costs at most about twice the file, and the search for headers looks at
// each byte once, whatever the headers claim (added to cost). After each
// megabyte or so of that work, the reading asks whether the program is to
// end (IsTerminationPending), and stops there when it is (stoppedAt).
TPrefsChunks FindPrefsChunks(const unsigned char* data, size_t size, const StringCipher& cipher,
                             TPrefsReadCost& cost);

// The file's check: right after the head's install-key chunk, a user chunk
// 0 and one value chunk under the key kPrefsCheckKey, holding a CRC-32 of
// every other chunk's tag and stored payload, in file order.
extern const char kPrefsCheckKey[];

enum class TPrefsCheckState
{
    kNone,  // a file written before the check: read unchecked
    kHeld,
    // The file had its check (a copy of it, or its user chunk right after
    // the head followed by a section's key or user chunk 0, which a file
    // written before the check never holds there) and it is damaged or
    // missing: read unchecked, flagged.
    kLost
};

struct TPrefsCheck
{
    TPrefsCheckState state = TPrefsCheckState::kNone;
    std::vector<uint32_t> crcs;
    // The chunks that are the check's own (its value, its user chunk, a copy
    // of it), by index: no player's.
    std::vector<size_t> own;
    // Found, whole, elsewhere than its place (damage moved it).
    bool outOfPlace = false;
    // Anything of the check's own not as the writer wrote it (out of its
    // place, a copy, its user chunk damaged or missing, the check lost).
    bool damaged = false;
};

// Finds the check among the chunks, wherever damage put it.
TPrefsCheck FindPrefsCheck(const TPrefsChunks& found);

// One step of the chunks matched to the check's list, in file order.
struct TPrefsMatchStep
{
    static constexpr size_t kNoPlace = SIZE_MAX;
    // The chunk (an index into the chunks), or kNoPlace for a place of the
    // check's list whose chunk the file lacks (dropped).
    size_t chunk = kNoPlace;
    // The place in the check's list the chunk takes; kNoPlace for a chunk
    // the writer did not write there (a copy, one out of its place) or for
    // every chunk when the file has no check held.
    size_t place = kNoPlace;
    // The chunk is the one written at its place (always, unchecked).
    bool sound = false;
};

struct TPrefsMatch
{
    std::vector<TPrefsMatchStep> steps;
    // The first place of the check's list that the file lost at its end (a
    // cut); the list's size when none.
    size_t cutFrom = 0;
    // With a check held, by place of its list: the chunk read there, whose
    // CRC is the one listed (kNoPlace: the place's chunk is lost). Each
    // chunk takes at most one place.
    std::vector<size_t> chunkAt;
};

// Matches the chunks (the check's own left out) to the check's list: a chunk
// that is not at the place it is looked for is looked for a little further
// on, and so is the place, so that a chunk dropped, doubled, or damaged
// before another does not fail every chunk after it. Without a check held,
// every chunk is taken as sound. Then every chunk read that did not match
// where it lies takes the place its CRC holds (a chunk swapped or moved):
// of several such places still empty, the nearest to the place after the
// chunk before it.
TPrefsMatch MatchPrefsChunks(const TPrefsChunks& found, const TPrefsCheck& check);

// The CRC the check lists for a chunk, and its own value's text.
uint32_t PrefsChunkCrc(const char* tag, const unsigned char* payload, size_t size);
// The CRC the check lists for an install key's chunk.
uint32_t PrefsInstallKeyCrc(const StringCipher& cipher, const TString& installKey);
// Appends v as the file stores its numbers: 4 bytes, least significant first.
void PutLe32(std::vector<unsigned char>& out, uint32_t v);
TString EncodePrefsCheck(const std::vector<uint32_t>& crcs);
// The user index whose user chunk has that CRC, or -1.
int PrefsUserIndexOfCrc(uint32_t crc);
