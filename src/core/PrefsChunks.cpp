// Reading the preferences file's chunks: finding them, finding the file's
// check and matching the chunks to it.
#include "core/PrefsChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/Base64.h"
#include "core/Log.h"
#include "core/MainLoopWatch.h"
#include "core/Prefs.h"

const char kPrefsCheckKey[] = "#filecheck";

namespace
{

constexpr unsigned char kCheckVersion = 1;
// How far ahead in the list, and in the file, a chunk is looked for when it
// is not where it is looked for first.
constexpr size_t kMatchReach = 64;
// Chunks in a row that must agree before a chunk is taken for another place
// (values alike in several players make shorter runs ambiguous).
constexpr size_t kMatchRun = 3;
// The faults of a file logged one by one.
constexpr int kFaultsLogged = 32;
// How often a long reading asks whether the program is to end: after each
// so many bytes read, deciphered or searched (some 10 ms of a release build).
constexpr size_t kAskToEndBytes = 1 << 20;

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

TString TextOfBytes(const unsigned char* bytes, size_t size)
{
    size_t n = 0;
    while (n < size && bytes[n] != 0) ++n;
    return TString(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
}

// A chunk header as the writer makes them: one of its three tags and a length
// the reader takes that fits in the rest of the data.
bool IsChunkAt(const unsigned char* data, size_t size, size_t pos)
{
    if (pos > size || size - pos < 8) return false;
    const unsigned char* tag = data + pos;
    if (tag[0] != 'I' && tag[0] != 'U' && tag[0] != 'K') return false;
    const bool user = std::memcmp(tag, "USER", 4) == 0;
    if (!user && std::memcmp(tag, "IKEY", 4) != 0 && std::memcmp(tag, "KVPR", 4) != 0)
        return false;
    const uint32_t length = Le32(data + pos + 4);
    if (length == 0 || length > TPrefs::kMaxChunk || size - pos - 8 < length) return false;
    return user ? length == 2 : length % 8 == 0;
}

// The reading's look, after each kAskToEndBytes of its work (bytes passed,
// deciphered or searched), at whether the program is to end
// (IsTerminationPending): once it is, the reading stops.
class TEndAsk
{
public:
    TEndAsk(const size_t& pos, const TPrefsReadCost& cost)
        : pos_(pos), cost_(cost), askAt_(Work() + kAskToEndBytes)
    {
    }

    // True once the program is to end.
    bool Due()
    {
        if (stopped_ || Work() < askAt_) return stopped_;
        askAt_ = Work() + kAskToEndBytes;
        stopped_ = IsTerminationPending();
        return stopped_;
    }
    bool Stopped() const { return stopped_; }

private:
    size_t Work() const { return pos_ + cost_.deciphered + cost_.searched; }

    const size_t& pos_;
    const TPrefsReadCost& cost_;
    size_t askAt_;
    bool stopped_ = false;
};

// The search for the next chunk header behind a chunk's own header: where
// reading goes on after a failed chunk (where its length leads when the
// length is sound, as ciphertext does not hold a header by chance, and the
// chunks a damaged length would swallow are read after all), and whether a
// chunk's payload holds a header. The reading asks from positions that only
// go up: the stretch looked at last, up to the header it ended at (or the
// end of the data), is known to hold no other, so each byte is looked at
// once however many chunks ask (chunks whose tags are all damaged, with no
// exact header left in the file, each asked for the rest of it).
class THeaderSearch
{
public:
    THeaderSearch(const unsigned char* data, size_t size, size_t& searched, TEndAsk& ask)
        : data_(data), size_(size), searched_(searched), ask_(ask)
    {
    }

    // The first chunk header behind the header at pos; size when none, or
    // when the program is to end (the reading stops).
    size_t NextAfter(size_t pos)
    {
        const size_t from = pos + 8;
        if (known_ && from >= from_ && from <= found_) return found_;
        known_ = false;
        size_t at = from;
        for (; at + 8 <= size_; ++at)
        {
            ++searched_;
            if (IsChunkAt(data_, size_, at)) break;
            if ((searched_ & (kSearchSlice - 1)) == 0 && ask_.Due()) return size_;
        }
        known_ = true;
        from_ = from;
        found_ = at + 8 <= size_ ? at : size_;
        return found_;
    }

private:
    // Bytes searched between two looks at whether the program is to end.
    static constexpr size_t kSearchSlice = 1 << 16;

    const unsigned char* data_;
    size_t size_;
    size_t& searched_;
    TEndAsk& ask_;
    bool known_ = false;
    // No header in [from_, found_); found_ is one, or the end.
    size_t from_ = 0;
    size_t found_ = 0;
};

// The writer's three tags differ from each other in at least three of their
// four letters, so a tag with one damaged letter is still known for what it
// was. A tag further from all three is a user chunk when it is two bytes
// long (the enciphered chunks are multiples of 8), else unknown.
TPrefsChunkKind KindOf(const unsigned char* tag, uint32_t length, bool* exact)
{
    static const struct
    {
        const char* tag;
        TPrefsChunkKind kind;
    } kTags[] = {{"IKEY", TPrefsChunkKind::kInstall},
                 {"USER", TPrefsChunkKind::kUser},
                 {"KVPR", TPrefsChunkKind::kValue}};
    for (const auto& known : kTags)
    {
        int differ = 0;
        for (int i = 0; i < 4; ++i) differ += tag[i] != static_cast<unsigned char>(known.tag[i]);
        if (differ <= 1)
        {
            *exact = differ == 0;
            return known.kind;
        }
    }
    *exact = false;
    return length == 2 ? TPrefsChunkKind::kUser : TPrefsChunkKind::kUnknown;
}

const char* TagOf(TPrefsChunkKind kind)
{
    return kind == TPrefsChunkKind::kInstall ? "IKEY" : kind == TPrefsChunkKind::kUser ? "USER" : "KVPR";
}

// Why a value chunk's plain payload is not one the writer makes (nullptr when
// it is): the key's length, the key and its NUL, the value and its NUL. Keys
// are the program's own names (printable ASCII); a stored value never holds
// a NUL inside. A value chunk whose length was damaged so that it swallowed
// the chunks after it shows here too.
const char* ValueChunkFault(const std::vector<unsigned char>& payload, size_t* keyBytes)
{
    if (payload.size() < 2) return "value chunk too short";
    const size_t n = static_cast<size_t>(payload[0]) | (static_cast<size_t>(payload[1]) << 8);
    *keyBytes = n;
    if (n == 0 || payload.size() < n + 2) return "key longer than its chunk";
    for (size_t i = 2; i + 1 < n + 2; ++i)
        if (payload[i] < 0x20 || payload[i] > 0x7E) return "key damaged";
    if (payload[n + 1] != 0) return "key damaged";
    if (payload.size() == n + 2 || payload.back() != 0) return "value without its end";
    for (size_t i = n + 2; i + 1 < payload.size(); ++i)
        if (payload[i] == 0) return "value longer than its text";
    return nullptr;
}

// The same for an install key: its text and its NUL.
bool IsInstallPayload(const std::vector<unsigned char>& payload)
{
    if (payload.empty() || payload.back() != 0) return false;
    for (size_t i = 0; i + 1 < payload.size(); ++i)
        if (payload[i] == 0) return false;
    return true;
}

bool DecodeCheck(const std::vector<unsigned char>& value, std::vector<uint32_t>& crcs)
{
    const size_t textSize = value.empty() ? 0 : value.size() - 1;  // the NUL
    std::vector<unsigned char> raw(Base64DecodedLength(textSize) + 4);
    raw.resize(Base64Decode(raw.data(), reinterpret_cast<const char*>(value.data()), textSize));
    if (raw.size() < 9 || raw[0] != kCheckVersion) return false;
    const uint32_t count = Le32(raw.data() + 1);
    if ((raw.size() - 9) / 4 != count || (raw.size() - 9) % 4 != 0) return false;
    const size_t body = raw.size() - 4;
    if (Le32(raw.data() + body) != static_cast<uint32_t>(crc32(0L, raw.data(), static_cast<uInt>(body))))
        return false;
    crcs.clear();
    for (size_t i = 5; i < body; i += 4) crcs.push_back(Le32(raw.data() + i));
    return true;
}

// The places of the check's list by the chunks matched to them: the
// matching's sound steps, then each chunk read that matched nowhere (one
// swapped or moved out of its place) at an empty place its CRC holds, the
// nearest to the place after the chunk before it. A chunk is placed by what
// it is, never by what it follows: chunks alike (values alike in several
// players) are the same bytes, whichever of their places each takes.
void PlaceByCrc(const TPrefsChunks& found, const std::vector<uint32_t>& crcs, TPrefsMatch& match)
{
    match.chunkAt.assign(crcs.size(), TPrefsMatchStep::kNoPlace);
    std::vector<bool> placed(found.chunks.size(), false);
    for (const TPrefsMatchStep& step : match.steps)
        if (step.sound && step.chunk != TPrefsMatchStep::kNoPlace && step.place != TPrefsMatchStep::kNoPlace)
        {
            match.chunkAt[step.place] = step.chunk;
            placed[step.chunk] = true;
        }
    // The empty places by CRC, in list order.
    std::unordered_map<uint32_t, std::vector<size_t>> empty;
    for (size_t place = 0; place < crcs.size(); ++place)
        if (match.chunkAt[place] == TPrefsMatchStep::kNoPlace) empty[crcs[place]].push_back(place);
    size_t expected = 0;  // the place after the chunk before
    for (const TPrefsMatchStep& step : match.steps)
    {
        if (step.chunk == TPrefsMatchStep::kNoPlace) continue;
        const TPrefsChunk& chunk = found.chunks[step.chunk];
        if (!placed[step.chunk] && chunk.read)
        {
            const auto it = empty.find(chunk.crc);
            if (it != empty.end() && !it->second.empty())
            {
                std::vector<size_t>& places = it->second;
                // The nearest: the first at or after the place expected, or
                // the one before it, whichever is closer.
                auto at = std::lower_bound(places.begin(), places.end(), expected);
                if (at == places.end() || (at != places.begin() && expected - *(at - 1) < *at - expected)) --at;
                match.chunkAt[*at] = step.chunk;
                placed[step.chunk] = true;
                expected = *at + 1;
                places.erase(at);
                continue;
            }
        }
        if (placed[step.chunk] && step.sound) expected = step.place + 1;
    }
}

}  // namespace

size_t TPrefsChunk::UserIndex() const
{
    return payload.size() < 2 ? 0 : static_cast<size_t>(payload[0]) | (static_cast<size_t>(payload[1]) << 8);
}

TString TPrefsChunk::Key() const
{
    return payload.size() < 2 + keyBytes ? TString() : TextOfBytes(payload.data() + 2, keyBytes);
}

TString TPrefsChunk::Text() const
{
    if (kind == TPrefsChunkKind::kInstall) return TextOfBytes(payload.data(), payload.size());
    if (payload.size() < 2 + keyBytes) return TString();
    return TextOfBytes(payload.data() + 2 + keyBytes, payload.size() - 2 - keyBytes);
}

bool TPrefsChunk::IsCheck() const
{
    return read && kind == TPrefsChunkKind::kValue && keyBytes == sizeof kPrefsCheckKey &&
           std::memcmp(payload.data() + 2, kPrefsCheckKey, sizeof kPrefsCheckKey) == 0;
}

uint32_t PrefsChunkCrc(const char* tag, const unsigned char* payload, size_t size)
{
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(tag), 4);
    // zlib takes at most a uInt at a time; chunks stay far below.
    crc = crc32(crc, payload, static_cast<uInt>(size));
    return static_cast<uint32_t>(crc);
}

uint32_t PrefsInstallKeyCrc(const StringCipher& cipher, const TString& installKey)
{
    const std::vector<unsigned char> enciphered = cipher.EncryptBytes(
        reinterpret_cast<const unsigned char*>(installKey.CStr()), static_cast<size_t>(installKey.Length()) + 1);
    return PrefsChunkCrc("IKEY", enciphered.data(), enciphered.size());
}

void PutLe32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The check's value: base64 of the version, the count, the CRCs and a CRC
// over all of that (the value carries its own check).
TString EncodePrefsCheck(const std::vector<uint32_t>& crcs)
{
    std::vector<unsigned char> raw;
    raw.push_back(kCheckVersion);
    PutLe32(raw, static_cast<uint32_t>(crcs.size()));
    for (uint32_t crc : crcs) PutLe32(raw, crc);
    PutLe32(raw, static_cast<uint32_t>(crc32(0L, raw.data(), static_cast<uInt>(raw.size()))));
    std::string text(Base64EncodedLength(raw.size()), '\0');
    text.resize(Base64Encode(text.data(), raw.data(), raw.size()));
    return TString(text.c_str(), static_cast<int>(text.size()));
}

int PrefsUserIndexOfCrc(uint32_t crc)
{
    // A user chunk holds nothing but its index: its CRC names it.
    static const std::unordered_map<uint32_t, int> kByCrc = []
    {
        std::unordered_map<uint32_t, int> byCrc;
        for (int i = 0; i <= TPrefs::kMaxUserSlot + 1; ++i)
        {
            const unsigned char index[2] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)};
            byCrc.emplace(PrefsChunkCrc("USER", index, 2), i);
        }
        return byCrc;
    }();
    const auto it = kByCrc.find(crc);
    return it == kByCrc.end() ? -1 : it->second;
}

TPrefsChunks FindPrefsChunks(const unsigned char* data, size_t size, const StringCipher& cipher,
                             TPrefsReadCost& cost)
{
    TPrefsChunks found;
    const size_t decipheredBefore = cost.deciphered;
    size_t pos = 0;
    // A large file takes a while: the reading asks now and then whether the
    // program is to end, and stops there.
    TEndAsk ask(pos, cost);
    THeaderSearch headers(data, size, cost.searched, ask);
    // A line for each of the first faults: a file damaged all through would
    // have a line written to the log for every chunk.
    int faults = 0;
    auto logFault = [&](const TString& line)
    {
        if (++faults <= kFaultsLogged) LogPrintf("%s", line.CStr());
    };
    // A chunk not read: passed over to the first chunk header behind its own
    // header (where a sound length leads; a damaged length would swallow the
    // chunks after it); reading stops only where no further chunk can be
    // found, so one damaged value does not take the rest.
    auto notRead = [&](TPrefsChunk chunk, const TString& why)
    {
        chunk.read = false;
        pos = headers.NextAfter(chunk.at);
        if (ask.Stopped()) return;
        if (pos < size)
            logFault(
                TString::Format("prefs: %s at byte %zu; chunk not read", why.CStr(), chunk.at));
        else
            LogPrintf("prefs: %s at byte %zu; no further chunk, reading stops", why.CStr(), chunk.at);
        ++found.notRead;
        found.chunks.push_back(std::move(chunk));
    };
    auto mend = [&](size_t at, const TString& what)
    {
        ++found.mended;
        logFault(TString::Format("prefs: %s at byte %zu", what.CStr(), at));
    };
    size_t lastAt = 0;
    while (size - pos >= 8 && !ask.Due())
    {
        TPrefsChunk chunk;
        const size_t at = pos;
        lastAt = at;
        chunk.at = at;
        const unsigned char* tag = data + at;
        uint32_t length = Le32(data + at + 4);
        // The kind first: a user chunk's index stands in its two bytes
        // whatever its length says, and dropping it would move every later
        // player into the slot before.
        bool exact = false;
        chunk.kind = KindOf(tag, length, &exact);
        if (chunk.kind == TPrefsChunkKind::kUser && length != 2)
        {
            // Unless the next chunk begins within its two bytes: then the
            // index is not there.
            if (size - at < 10 || IsChunkAt(data, size, at + 8) || IsChunkAt(data, size, at + 9))
            {
                notRead(std::move(chunk), "short user chunk");
                continue;
            }
            // The chunks it swallowed are read after all.
            mend(at, TString::Format("user chunk of %u bytes read as 2", length));
            length = 2;
        }
        if (length == 0 || length > TPrefs::kMaxChunk)
        {
            notRead(std::move(chunk), TString::Format("chunk of %u bytes refused", length));
            continue;
        }
        if (size - at - 8 < length)
        {
            notRead(std::move(chunk), "chunk longer than the file");
            continue;
        }
        if (chunk.kind == TPrefsChunkKind::kUnknown)
        {
            notRead(std::move(chunk),
                    TString::Format("unknown chunk '%.4s'", reinterpret_cast<const char*>(tag)));
            continue;
        }
        if (!exact)
            mend(at, TString::Format("damaged tag '%.4s' read as %s", reinterpret_cast<const char*>(tag),
                                     TagOf(chunk.kind)));
        const unsigned char* body = data + at + 8;
        pos = at + 8 + length;

        if (chunk.kind == TPrefsChunkKind::kUser)
        {
            chunk.payload.assign(body, body + length);
            if (!IsChunkAt(data, size, pos) && pos < size && length != Le32(data + at + 4))
                pos = headers.NextAfter(at);
        }
        else
        {
            // The writer pads every enciphered chunk to whole blocks, each pad
            // byte holding the pad count: a payload that does not encipher
            // back to the same bytes was damaged in its last block.
            auto decipher = [&](uint32_t bytes)
            {
                std::vector<unsigned char> plain;
                if (bytes % 8 == 0 && bytes > 0)
                {
                    cost.deciphered += bytes;
                    plain = cipher.DecryptBytes(body, bytes);
                }
                if (!plain.empty() && cipher.EncryptBytes(plain.data(), plain.size()) !=
                                          std::vector<unsigned char>(body, body + bytes))
                    plain.clear();
                return plain;
            };
            auto faultOf = [&](const std::vector<unsigned char>& plain) -> const char*
            {
                if (plain.empty()) return "chunk cannot be deciphered";
                if (chunk.kind == TPrefsChunkKind::kInstall)
                    return IsInstallPayload(plain) ? nullptr : "install key damaged";
                return ValueChunkFault(plain, &chunk.keyBytes);
            };
            // A chunk header inside the payload: a damaged length that
            // swallowed the chunks after this one (ciphertext holds a header
            // only by rare chance). Read with the length up to the first of
            // them, the chunk may still be whole. The whole length is tried
            // only while the reading has deciphered less than twice the
            // file: headers that each claim the rest of the file would have
            // it deciphered whole at every one of them.
            const char* fault = "chunk cannot be deciphered";
            const size_t inner = headers.NextAfter(at);
            if (inner < pos)
            {
                const uint32_t shorter = static_cast<uint32_t>(inner - at - 8);
                std::vector<unsigned char> retry = decipher(shorter);
                if (!faultOf(retry))
                {
                    chunk.payload = std::move(retry);
                    fault = nullptr;
                    pos = inner;
                    mend(at, TString::Format("chunk length %u read as %u", length, shorter));
                }
            }
            if (fault && (inner >= pos || cost.deciphered - decipheredBefore + length <= 2 * size))
            {
                chunk.payload = decipher(length);
                fault = faultOf(chunk.payload);
            }
            if (fault)
            {
                chunk.payloadFault = true;
                chunk.payload.clear();
                notRead(std::move(chunk), fault);
                continue;
            }
        }
        chunk.crc = PrefsChunkCrc(TagOf(chunk.kind), body, pos - at - 8 < length ? pos - at - 8 : length);
        chunk.read = true;
        found.chunks.push_back(std::move(chunk));
    }
    if (faults > kFaultsLogged)
        LogPrintf("prefs: %d more faults like these", faults - kFaultsLogged);
    if (ask.Stopped())
        found.stoppedAt = lastAt;
    else
        found.strayBytes = size - pos;
    return found;
}

TPrefsCheck FindPrefsCheck(const TPrefsChunks& found)
{
    TPrefsCheck check;
    const std::vector<TPrefsChunk>& chunks = found.chunks;
    // The writer puts the check's user chunk right after the head, and a
    // section's key or user chunk 0 after the check: a file without the
    // check writes neither there (its head is followed by a section's key,
    // or by the values of the head's own section).
    auto isUser = [&](size_t i, bool zero)
    {
        return i < chunks.size() && chunks[i].read && chunks[i].kind == TPrefsChunkKind::kUser &&
               (!zero || chunks[i].UserIndex() == 0);
    };
    const bool checkMissing = isUser(1, false) && chunks.size() > 2 &&
                              (!chunks[2].read || chunks[2].kind == TPrefsChunkKind::kInstall || isUser(2, true));
    size_t held = TPrefsMatchStep::kNoPlace;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        if (!chunks[i].IsCheck()) continue;
        check.own.push_back(i);
        if (held != TPrefsMatchStep::kNoPlace)
        {
            check.damaged = true;
            LogPrintf("prefs: another copy of the file's check at byte %zu; dropped", chunks[i].at);
            continue;
        }
        const std::vector<unsigned char> value(
            chunks[i].payload.begin() + 2 + static_cast<ptrdiff_t>(chunks[i].keyBytes), chunks[i].payload.end());
        if (DecodeCheck(value, check.crcs))
            held = i;
        else
        {
            check.damaged = true;
            LogPrintf("prefs: the file's check at byte %zu is damaged", chunks[i].at);
        }
    }
    if (held != TPrefsMatchStep::kNoPlace)
    {
        check.state = TPrefsCheckState::kHeld;
        // Its user chunk: the one before it, as the writer puts it.
        if (held >= 1 && chunks[held - 1].read && chunks[held - 1].kind == TPrefsChunkKind::kUser &&
            (chunks[held - 1].UserIndex() == 0 || held == 2))
        {
            check.own.push_back(held - 1);
            if (chunks[held - 1].UserIndex() != 0)
            {
                check.damaged = true;
                LogPrintf("prefs: the file check's user chunk damaged at byte %zu", chunks[held - 1].at);
            }
        }
        else
            check.damaged = true;
        if (held != 2)
        {
            // Moved there by damage: it still lists the chunks (a chunk
            // left at the check's place is matched like any other).
            check.outOfPlace = true;
            check.damaged = true;
            LogPrintf("prefs: the file's check at byte %zu, out of its place; the chunks are checked "
                      "against it all the same",
                      chunks[held].at);
        }
    }
    else if (!check.own.empty() || checkMissing)
    {
        // The file had its check, and the check was damaged or is missing:
        // what follows is read unchecked.
        check.state = TPrefsCheckState::kLost;
        check.damaged = true;
        const bool seen = !check.own.empty() || (checkMissing && !chunks[2].read);
        if (checkMissing)
        {
            check.own.push_back(1);
            if (!chunks[2].read) check.own.push_back(2);
        }
        LogPrintf("prefs: the file's check is %s: what follows is read unchecked", seen ? "damaged" : "missing");
    }
    std::sort(check.own.begin(), check.own.end());
    check.own.erase(std::unique(check.own.begin(), check.own.end()), check.own.end());
    return check;
}

TPrefsMatch MatchPrefsChunks(const TPrefsChunks& found, const TPrefsCheck& check)
{
    TPrefsMatch match;
    std::vector<size_t> order;  // the chunks to match, in file order
    for (size_t i = 0; i < found.chunks.size(); ++i)
        if (!std::binary_search(check.own.begin(), check.own.end(), i)) order.push_back(i);
    const std::vector<uint32_t>& crcs = check.crcs;
    match.cutFrom = check.state == TPrefsCheckState::kHeld ? crcs.size() : 0;
    if (check.state != TPrefsCheckState::kHeld)
    {
        for (size_t i : order) match.steps.push_back({i, TPrefsMatchStep::kNoPlace, true});
        return match;
    }
    const size_t n = order.size();
    const size_t m = crcs.size();
    auto same = [&](size_t k, size_t place)
    {
        if (k >= n || place >= m) return false;
        const TPrefsChunk& chunk = found.chunks[order[k]];
        return chunk.read && chunk.crc == crcs[place];
    };
    // A run of chunks from k that agree with the list from place (shorter at
    // either end).
    auto agrees = [&](size_t k, size_t place)
    {
        for (size_t r = 0; r < kMatchRun; ++r)
        {
            if (k + r >= n || place + r >= m) return r > 0;
            if (!same(k + r, place + r)) return false;
        }
        return true;
    };
    // What the search may cost over the whole file: in proportion to it.
    size_t budget = kMatchReach * (n + m) + 4096;
    size_t k = 0;
    size_t place = 0;
    while (k < n && place < m)
    {
        if (same(k, place))
        {
            match.steps.push_back({order[k], place, true});
            ++k;
            ++place;
            continue;
        }
        // The nearest point where chunks and list agree again: skipped
        // chunks (a copy, a chunk out of its place) and skipped places (a
        // chunk lost), the fewest first; as many of each: chunks damaged at
        // their places, the commonest damage.
        size_t skipChunks = TPrefsMatchStep::kNoPlace;
        size_t skipPlaces = 0;
        for (size_t s = 1; s <= 2 * kMatchReach && skipChunks == TPrefsMatchStep::kNoPlace && budget > 0; ++s)
        {
            // As many chunks as places first, then the fewest more of either.
            for (size_t e = s % 2; e <= s && skipChunks == TPrefsMatchStep::kNoPlace; e += 2)
            {
                const size_t more = (s + e) / 2;
                const size_t fewer = s - more;
                for (int turn = 0; turn < (e == 0 ? 1 : 2); ++turn)
                {
                    const size_t a = turn == 0 ? fewer : more;
                    const size_t b = s - a;
                    if (a > kMatchReach || b > kMatchReach || budget == 0) continue;
                    --budget;
                    if (agrees(k + a, place + b))
                    {
                        skipChunks = a;
                        skipPlaces = b;
                        break;
                    }
                }
            }
        }
        if (skipChunks == TPrefsMatchStep::kNoPlace)
        {
            // Nowhere near: the chunk is taken as damaged at its place.
            match.steps.push_back({order[k], place, false});
            ++k;
            ++place;
            continue;
        }
        const size_t paired = std::min(skipChunks, skipPlaces);
        for (size_t i = 0; i < paired; ++i) match.steps.push_back({order[k + i], place + i, false});
        for (size_t i = paired; i < skipChunks; ++i)
            match.steps.push_back({order[k + i], TPrefsMatchStep::kNoPlace, false});
        for (size_t i = paired; i < skipPlaces; ++i)
            match.steps.push_back({TPrefsMatchStep::kNoPlace, place + i, false});
        k += skipChunks;
        place += skipPlaces;
    }
    // Chunks after every place the list holds were not written there.
    for (; k < n; ++k) match.steps.push_back({order[k], TPrefsMatchStep::kNoPlace, false});
    match.cutFrom = place;
    // Chunks not read at the end (the file ends inside them, or what is left
    // of them) took no place: the places from theirs on are the cut's.
    for (size_t i = match.steps.size(); i-- > 0;)
    {
        TPrefsMatchStep& step = match.steps[i];
        if (step.chunk == TPrefsMatchStep::kNoPlace || found.chunks[step.chunk].read) break;
        if (step.place != TPrefsMatchStep::kNoPlace) match.cutFrom = std::min(match.cutFrom, step.place);
        step.place = TPrefsMatchStep::kNoPlace;
    }
    PlaceByCrc(found, crcs, match);
    return match;
}
