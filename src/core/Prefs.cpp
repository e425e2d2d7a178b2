// The preferences store: loading the chunk file and the legacy XML form,
// slot access, and the atomic save.
#include "core/Prefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>

#include "core/Base64.h"
#include "core/FileNames.h"
#include "core/FileReplace.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Xml.h"
#include "core/XmlFileAccess.h"

namespace
{

TString Lowered(const TString& text)
{
    TString out = text;
    out.ToLower();
    return out;
}

// Text of bytes up to the first NUL (or all of them).
TString TextOf(const unsigned char* bytes, size_t size)
{
    size_t n = 0;
    while (n < size && bytes[n] != 0) ++n;
    return TString(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
}

TString TextOf(const std::string& bytes)
{
    return TextOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ValueBytes(const TString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()) + 1);
}

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Enciphered chunk length for a plain payload of n bytes.
size_t EncipheredLength(size_t n)
{
    return n / 8 * 8 + 8;
}

// Reads "install.txt" (text mode) when it can be opened.
void ReadInstallText(int& state, TString& text)
{
    TFileHandle* file = OpenFileByName(TString("install.txt"), kFileReadText);
    state = 0;
    if (!file) return;
    std::string bytes;
    char buffer[512];
    for (;;)
    {
        const int got = ReadFileHandle(file, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > 4096) break;  // an install key is a short name, not a document
    }
    CloseFileHandle(file);
    text = TextOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    state = text.IsEmpty() ? 1 : 2;
}

// Whether a key/value pair can be written so that the reader takes it back:
// the key's length travels in 16 bits and every chunk must stay within the
// reader's limit, or one oversized chunk would hide all the chunks after it.
// Logs the reason when it cannot.
bool IsStorable(const TString& key, const TString& value)
{
    const size_t keyBytes = static_cast<size_t>(key.Length()) + 1;
    if (keyBytes > 0xFFFF)
    {
        LogPrintf("prefs: key of %zu bytes is too long to store", keyBytes - 1);
        return false;
    }
    const size_t plain = 2 + keyBytes + static_cast<size_t>(value.Length()) + 1;
    if (EncipheredLength(plain) > TPrefs::kMaxChunk)
    {
        LogPrintf("prefs: value of %d bytes for key '%s' is too large to store", value.Length(),
                  key.CStr());
        return false;
    }
    return true;
}

// The same for an install key, which travels alone in its chunk.
bool IsStorableInstallKey(const TString& installKey)
{
    if (EncipheredLength(static_cast<size_t>(installKey.Length()) + 1) <= TPrefs::kMaxChunk)
        return true;
    LogPrintf("prefs: install key of %d bytes is too long to store", installKey.Length());
    return false;
}

}  // namespace

uint32_t LegacyPrefsChecksum(const char* text, size_t len)
{
    uint32_t c = 0;
    for (size_t i = 0; i < len; ++i)
    {
        const uint32_t b =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
        c ^= b << (8 * (i % 4));
    }
    return c;
}

void TPrefs::SetSaveHookForTest(TSaveHook hook)
{
    SetFileReplaceHookForTest(hook);
}

TPrefs::TPrefs(bool saveEnabled)
    : cipher_(GetSetting(kSettingEncryptionKey)),
      keyText_(GetSetting(kSettingEncryptionKey)),
      fileName_("user:prefs.dat"),
      saveEnabled_(saveEnabled)
{
    if (keyText_.IsEmpty()) LogPrintf("ERROR: No encryption key set before TPrefs construction!");
    installKey_ = GetSetting(kSettingInstallKey);
    if (installKey_.IsEmpty()) installKey_ = "unknown";
    Load();
}

TPrefs::~TPrefs()
{
    Save();
}

TPrefsSlots& TPrefs::GetSlots(const TString& installKey)
{
    return store_[installKey];
}

void TPrefs::Load()
{
    int stateCode = 0;
    TString installText;
    ReadInstallText(stateCode, installText);
    const InstallText state = static_cast<InstallText>(stateCode);
    if (state == InstallText::kText) installKey_ = installText;

    installKey_.ToLower();
    current_ = &GetSlots(installKey_);
    if (saveEnabled_) RemoveLeftovers();

    std::vector<unsigned char> file;
    if (!XmlReadWholeFile(fileName_, file))
    {
        if (state == InstallText::kText)
        {
            installKey_ = installText;
            current_ = &GetSlots(installKey_);
        }
        return;
    }
    if (file.empty())
    {
        // Nothing this store writes is empty: a profile lost to a crash or a
        // full disk, not a first start. Damaged like any cut file: the empty
        // file is kept as the ".bad" copy and the player is told.
        LogPrintf("prefs: %s is empty", fileName_.CStr());
        ReadChunks(file.data(), 0, false);
        badCopyDue_ = true;
        return;
    }
    if (file.size() >= 2 && file[0] == '<' && file[1] == '>')
    {
        ImportLegacyXml(file, state, installText);
        badCopyDue_ = damaged_;
        if (damaged_) damagedFile_ = std::move(file);
        Save();
        return;
    }
    ReadChunks(file.data(), file.size(), state == InstallText::kEmpty);
    badCopyDue_ = damaged_;
    // Held until the first save also when it read as sound: what reads
    // sound here may still fail the game's own checks (MarkDamaged).
    damagedFile_ = std::move(file);
    fileHeld_ = true;
}

void TPrefs::MarkDamaged()
{
    if (!fileHeld_) return;
    damaged_ = true;
    badCopyDue_ = true;
}

namespace
{

// A chunk header as the writer makes them: one of its three tags and a length
// the reader takes that fits in the rest of the data.
bool IsChunkAt(const unsigned char* data, size_t size, size_t pos)
{
    if (pos > size || size - pos < 8) return false;
    const unsigned char* tag = data + pos;
    const bool user = std::memcmp(tag, "USER", 4) == 0;
    if (!user && std::memcmp(tag, "IKEY", 4) != 0 && std::memcmp(tag, "KVPR", 4) != 0)
        return false;
    const uint32_t length = Le32(data + pos + 4);
    if (length == 0 || length > TPrefs::kMaxChunk || size - pos - 8 < length) return false;
    return user ? length == 2 : length % 8 == 0;
}

// Where reading goes on after the failed chunk at pos: at the first chunk
// header behind its own header. That is where its length leads when the
// length is sound (ciphertext does not hold a header by chance), and the
// chunks a damaged length would swallow are read after all. size when there
// is none.
size_t NextChunkAfter(const unsigned char* data, size_t size, size_t pos)
{
    for (size_t at = pos + 8; at + 8 <= size; ++at)
        if (IsChunkAt(data, size, at)) return at;
    return size;
}

enum class ChunkKind
{
    kInstall,
    kUser,
    kValue,
    kUnknown
};

// The writer's three tags differ from each other in at least three of their
// four letters, so a tag with one damaged letter is still known for what it
// was. A tag further from all three is a user chunk when it is two bytes
// long (the enciphered chunks are multiples of 8), else unknown.
ChunkKind KindOf(const unsigned char* tag, uint32_t length, bool* exact)
{
    static const struct
    {
        const char* tag;
        ChunkKind kind;
    } kTags[] = {{"IKEY", ChunkKind::kInstall}, {"USER", ChunkKind::kUser}, {"KVPR", ChunkKind::kValue}};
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
    return length == 2 ? ChunkKind::kUser : ChunkKind::kUnknown;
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

}  // namespace

namespace
{

// The file's check: right after the head's install-key chunk, a user chunk
// 0 and one value chunk under this key, holding a CRC-32 of every other
// chunk's tag and stored payload, in file order. A reader that does not know
// it takes it for a shared value; this store neither keeps nor writes it as
// one (SetValue refuses the key).
const char kCheckKey[] = "#filecheck";
constexpr unsigned char kCheckVersion = 1;
// How far ahead in the list a chunk is looked for when chunks before it
// were lost.
constexpr size_t kCheckResync = 64;

uint32_t ChunkCrc(const char* tag, const unsigned char* payload, size_t size)
{
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(tag), 4);
    // zlib takes at most a uInt at a time; chunks stay far below.
    crc = crc32(crc, payload, static_cast<uInt>(size));
    return static_cast<uint32_t>(crc);
}

// The check's value: base64 of the version, the count, the CRCs and a CRC
// over all of that (the value carries its own check).
TString EncodeCheck(const std::vector<uint32_t>& crcs)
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

const char* TagOf(ChunkKind kind)
{
    return kind == ChunkKind::kInstall ? "IKEY" : kind == ChunkKind::kUser ? "USER" : "KVPR";
}

}  // namespace

void TPrefs::ReadChunks(const unsigned char* data, size_t size, bool installTextEmpty)
{
    const size_t decipheredBefore = decipheredBytes_;
    size_t pos = 0;
    TString section;
    size_t index = 0;
    // The slot vector the chunks go to: the section's, or one kept aside for
    // a section whose install key failed the file's check.
    TPrefsSlots* slots = nullptr;
    std::list<TPrefsSlots> unnamed;
    std::set<TString, TPrefsLess> namedSections;
    // Chunks that belong to a failed install-key or user chunk have no known
    // home: they are passed over until the next good chunk of that kind.
    bool sectionLost = true;  // none yet
    bool slotLost = false;
    // The writer numbers a section's user chunks 0, 1, 2, ... in order, so
    // the next one's index is known unless a user chunk was lost. An index
    // off that count is a damaged one: taken as counted, since read as it
    // stands it would move a player into the shared values or behind empty
    // slots (gone from the game, and the next save would make that final).
    size_t nextIndex = 0;
    bool countKnown = true;
    int dropped = 0;
    int mended = 0;
    // The chunks as the writer counted them, and the file's check.
    size_t ordinal = 0;
    enum class CheckState
    {
        kNone,      // a file written before the check: read unchecked
        kExpected,  // the head was followed by the check's user chunk
        kHeld,
        kLost       // the check is damaged: read unchecked, flagged
    } checkState = CheckState::kNone;
    std::vector<uint32_t> crcs;
    size_t nextCrc = 0;
    // The head's install key, applied once it is known whether the file has
    // a check that covers it.
    bool headPending = false;
    bool headKnown = false;
    TString head;
    uint32_t headCrc = 0;

    // A failed chunk is passed over to the first chunk header behind its
    // own header (where a sound length leads; a damaged length would swallow
    // the chunks after it); reading stops only where no further chunk can be
    // found, so one damaged value does not take the rest.
    auto skip = [&](size_t at, const TString& what)
    {
        damaged_ = true;
        ++dropped;
        pos = NextChunkAfter(data, size, at);
        if (pos < size)
            LogPrintf("prefs: %s at byte %zu; chunk dropped", what.CStr(), at);
        else
            LogPrintf("prefs: %s at byte %zu; no further chunk, reading stops", what.CStr(), at);
    };
    auto mend = [&](size_t at, const TString& what)
    {
        damaged_ = true;
        ++mended;
        LogPrintf("prefs: %s at byte %zu", what.CStr(), at);
    };
    // A chunk the damage took whose place is not known (its header was
    // damaged, or its user chunk or install key was): it may have been a
    // value of any slot of the section being read, or of one that follows.
    auto loseUnplaced = [&]
    { lost_.push_back({sectionLost ? TString() : section, -2, TString()}); };
    // A value of the slot being read that the damage took.
    auto lose = [&](const TString& key)
    {
        if (!sectionLost && !slotLost)
            lost_.push_back({section, static_cast<int>(index) - 1, key});
        else
            loseUnplaced();
    };
    auto slotName = [&](size_t slotIndex)
    {
        return slotIndex == 0 ? TString("the shared values")
                              : TString::Format("user slot %zu", slotIndex - 1);
    };
    // A chunk dropped for its header: a value chunk (its tag at most one
    // letter off) was one of the slot being read; any other may have been
    // a user chunk or an install key, and its place is not known.
    auto loseHeader = [&](ChunkKind kind)
    {
        if (kind == ChunkKind::kValue)
            lose(TString());
        else
            loseUnplaced();
    };
    bool passedOver = false;
    // Whether a chunk is the one the writer wrote at its place: looked for
    // a little further on when chunks before it were lost. True without a
    // check.
    auto passes = [&](uint32_t crc)
    {
        if (checkState != CheckState::kHeld) return true;
        // Only behind chunks that were passed over may the place be off
        // (user chunks of one index are alike in every section).
        const size_t last = std::min(crcs.size(), nextCrc + (passedOver ? kCheckResync : 1));
        passedOver = false;
        for (size_t j = nextCrc; j < last; ++j)
        {
            if (crcs[j] != crc) continue;
            nextCrc = j + 1;
            return true;
        }
        ++nextCrc;
        return false;
    };
    // Where the chunks not read begin when the file ends here: a chunk cut
    // short was passed over as if read.
    size_t unreadFrom = SIZE_MAX;
    auto consume = [&]
    {
        if (checkState == CheckState::kHeld)
        {
            if (unreadFrom == SIZE_MAX) unreadFrom = nextCrc;
            ++nextCrc;
        }
        passedOver = true;
    };
    auto enterSection = [&](const TString& name)
    {
        section = name;
        slots = &GetSlots(section);
        sectionLost = false;
        slotLost = false;
        nextIndex = 0;
        countKnown = true;
    };
    // Its values are kept aside: the install they belong to is known only
    // at the end, if at all.
    auto enterUnnamed = [&]
    {
        section = TString();
        slots = &unnamed.emplace_back();
        sectionLost = false;
        slotLost = false;
        nextIndex = 0;
        countKnown = true;
    };
    auto applyHead = [&](bool sound)
    {
        if (!headPending) return;  // it was dropped
        headPending = false;
        if (!sound)
        {
            sectionLost = true;
            mend(0, "the install key at the head of the file failed its check; not used");
            return;
        }
        headKnown = true;
        enterSection(head);
        if (installTextEmpty)
        {
            installKey_ = head;
            current_ = &GetSlots(installKey_);
        }
    };

    // A user chunk's index (sound: it passed the check, or there is none).
    auto readUser = [&](size_t at, const unsigned char* bytes, bool sound)
    {
        if (sectionLost) return;
        const size_t resume = pos;  // the skips below only log
        const size_t read = static_cast<size_t>(bytes[0]) | (static_cast<size_t>(bytes[1]) << 8);
        index = countKnown ? nextIndex : read;
        // One off the count followed by the user chunk the count expects is
        // not one the writer wrote here: passed over, the count goes on.
        const bool extra = countKnown && read != nextIndex && size - resume >= 10 &&
                           std::memcmp(data + resume, "USER", 4) == 0 &&
                           Le32(data + resume + 4) == 2 &&
                           (static_cast<size_t>(data[resume + 8]) |
                            (static_cast<size_t>(data[resume + 9]) << 8)) == nextIndex;
        if (extra)
        {
            skip(at, TString::Format("user index %zu where %zu comes next, and %zu follows", read,
                                     nextIndex, nextIndex));
            pos = resume;
            return;
        }
        if (!countKnown && !sound)
            skip(at, TString::Format("user index %zu failed the file's check", read));
        else if (index > static_cast<size_t>(kMaxUserSlot) + 1)
            skip(at, TString::Format("user index %zu out of range", read));
        else
        {
            if (countKnown && (read != nextIndex || !sound))
                mend(at, read != nextIndex
                             ? TString::Format("user index %zu where %zu comes next; read as %s",
                                               read, nextIndex, slotName(index).CStr())
                             : TString::Format("user index %zu failed the file's check; read as %s",
                                               read, slotName(index).CStr()));
            nextIndex = index + 1;
            countKnown = true;
            slotLost = false;
            if (slots->size() < index + 1) slots->resize(index + 1);
            pos = resume;
            return;
        }
        slotLost = true;
        countKnown = false;
        pos = resume;
    };
    struct
    {
        size_t at = 0;
        unsigned char index[2] = {0, 0};
    } pendingUser;

    while (size - pos >= 8)
    {
        const size_t at = pos;
        const size_t chunk = ordinal++;
        if (chunk == 3 && checkState == CheckState::kExpected)
        {
            // What followed the first user chunk was passed over (logged):
            // whether the file has a check is not known.
            checkState = CheckState::kLost;
            applyHead(true);
            readUser(pendingUser.at, pendingUser.index, true);
        }
        const unsigned char* tag = data + at;
        uint32_t length = Le32(data + at + 4);
        // The kind first: a user chunk's index stands in its two bytes
        // whatever its length says, and dropping it would move every later
        // player into the slot before.
        bool exact = false;
        const ChunkKind kind = KindOf(tag, length, &exact);
        if (kind == ChunkKind::kUser && length != 2)
        {
            // Unless the next chunk begins within its two bytes: then the
            // index is not there.
            if (size - at < 10 || IsChunkAt(data, size, at + 8) || IsChunkAt(data, size, at + 9))
            {
                slotLost = true;
                countKnown = false;
                loseUnplaced();
                skip(at, "short user chunk");
                consume();
                continue;
            }
            // The chunks it swallowed are read after all.
            mend(at, TString::Format("user chunk of %u bytes read as 2", length));
            length = 2;
        }
        if (length == 0 || length > kMaxChunk)
        {
            loseHeader(kind);
            skip(at, TString::Format("chunk of %u bytes refused", length));
            consume();
            continue;
        }
        if (size - at - 8 < length)
        {
            loseHeader(kind);
            skip(at, "chunk longer than the file");
            consume();
            continue;
        }
        if (kind == ChunkKind::kUnknown)
        {
            loseUnplaced();
            skip(at, TString::Format("unknown chunk '%.4s'", reinterpret_cast<const char*>(tag)));
            consume();
            continue;
        }
        if (!exact)
            mend(at, TString::Format("damaged tag '%.4s' read as %s",
                                     reinterpret_cast<const char*>(tag), TagOf(kind)));
        const unsigned char* body = data + at + 8;
        pos = at + 8 + length;

        std::vector<unsigned char> payload;
        size_t keyBytes = 0;
        if (kind == ChunkKind::kUser)
        {
            payload.assign(body, body + length);
            if (!IsChunkAt(data, size, pos) && pos < size && length != Le32(data + at + 4))
                pos = NextChunkAfter(data, size, at);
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
                    decipheredBytes_ += bytes;
                    plain = cipher_.DecryptBytes(body, bytes);
                }
                if (!plain.empty() && cipher_.EncryptBytes(plain.data(), plain.size()) !=
                                          std::vector<unsigned char>(body, body + bytes))
                    plain.clear();
                return plain;
            };
            auto faultOf = [&](const std::vector<unsigned char>& plain) -> const char*
            {
                if (plain.empty()) return "chunk cannot be deciphered";
                if (kind == ChunkKind::kInstall)
                    return IsInstallPayload(plain) ? nullptr : "install key damaged";
                return ValueChunkFault(plain, &keyBytes);
            };
            // A chunk header inside the payload: a damaged length that
            // swallowed the chunks after this one (ciphertext holds a header
            // only by rare chance). Read with the length up to the first of
            // them, the chunk may still be whole. The whole length is tried
            // only while the reading has deciphered less than twice the
            // file: headers that each claim the rest of the file would have
            // it deciphered whole at every one of them.
            const char* fault = "chunk cannot be deciphered";
            const size_t inner = NextChunkAfter(data, size, at);
            if (inner < pos)
            {
                const uint32_t shorter = static_cast<uint32_t>(inner - at - 8);
                std::vector<unsigned char> retry = decipher(shorter);
                if (!faultOf(retry))
                {
                    payload = std::move(retry);
                    fault = nullptr;
                    pos = inner;
                    mend(at, TString::Format("chunk length %u read as %u", length, shorter));
                }
            }
            if (fault && (inner >= pos || decipheredBytes_ - decipheredBefore + length <= 2 * size))
            {
                payload = decipher(length);
                fault = faultOf(payload);
            }
            if (fault)
            {
                consume();
                if (chunk == 2 && checkState == CheckState::kExpected)
                {
                    checkState = CheckState::kLost;
                    skip(at, TString::Format("the file's check: %s", fault));
                    applyHead(true);
                    readUser(pendingUser.at, pendingUser.index, true);
                    continue;
                }
                if (kind == ChunkKind::kInstall && chunk > 0)
                    enterUnnamed();
                else if (kind == ChunkKind::kInstall)
                    sectionLost = true;
                if (kind == ChunkKind::kValue) lose(TString());
                skip(at, kind == ChunkKind::kInstall
                             ? TString(fault)
                             : TString::Format("%s (a value of %s)", fault, slotName(index).CStr()));
                continue;
            }
        }
        const uint32_t crc = ChunkCrc(TagOf(kind), body, pos - at - 8 < length ? pos - at - 8 : length);

        if (chunk == 0)
        {
            if (kind != ChunkKind::kInstall)
            {
                LogPrintf("prefs: file does not begin with an install key; nothing read");
                damaged_ = true;
                loseUnplaced();
                return;
            }
            head = Lowered(TextOf(payload.data(), payload.size()));
            headCrc = crc;
            headPending = true;
            continue;
        }
        if (chunk == 1 && kind == ChunkKind::kUser)
        {
            // The check's user chunk when the check follows; else an
            // ordinary one, read once that is known.
            checkState = CheckState::kExpected;
            pendingUser = {at, payload[0], payload[1]};
            continue;
        }
        if (chunk == 2 && checkState == CheckState::kExpected)
        {
            const bool isCheck = kind == ChunkKind::kValue && keyBytes == sizeof kCheckKey &&
                                 std::memcmp(payload.data() + 2, kCheckKey, sizeof kCheckKey) == 0;
            if (isCheck)
            {
                const std::vector<unsigned char> value(
                    payload.begin() + 2 + static_cast<ptrdiff_t>(keyBytes), payload.end());
                if (pendingUser.index[0] != 0 || pendingUser.index[1] != 0)
                    mend(pendingUser.at, "the file check's user chunk damaged");
                if (DecodeCheck(value, crcs))
                {
                    checkState = CheckState::kHeld;
                    if (headPending)
                        applyHead(passes(headCrc));
                    else
                        nextCrc = 1;  // the head was dropped
                }
                else
                {
                    checkState = CheckState::kLost;
                    mend(at, "the file's check is damaged: what follows is read unchecked");
                    applyHead(true);
                }
                continue;
            }
            // A file without the check.
            checkState = CheckState::kNone;
            applyHead(true);
            readUser(pendingUser.at, pendingUser.index, true);
        }
        applyHead(true);
        if (kind == ChunkKind::kValue && keyBytes == sizeof kCheckKey &&
            std::memcmp(payload.data() + 2, kCheckKey, sizeof kCheckKey) == 0)
        {
            // The check anywhere but its place: moved there by damage. Only
            // a file with no check at all is one written before it; with
            // the check held, this copy is merely one chunk too many.
            damaged_ = true;
            ++dropped;
            if (checkState == CheckState::kNone) checkState = CheckState::kLost;
            LogPrintf("prefs: the file's check at byte %zu, out of its place; %s", at,
                      checkState == CheckState::kHeld ? "dropped" : "the file is read unchecked");
            continue;
        }
        const bool sound = passes(crc);
        unreadFrom = SIZE_MAX;

        if (kind == ChunkKind::kInstall)
        {
            if (sound)
            {
                enterSection(Lowered(TextOf(payload.data(), payload.size())));
                namedSections.insert(section);
                continue;
            }
            mend(at, "an install key failed the file's check");
            enterUnnamed();
            continue;
        }

        if (kind == ChunkKind::kUser)
        {
            readUser(at, payload.data(), sound);
            continue;
        }

        // A value chunk.
        if (sectionLost || slotLost)
        {
            // Its user chunk was lost (logged): the value has no known home.
            ++dropped;
            loseUnplaced();
            continue;
        }
        const size_t n = keyBytes;
        const TString key = TextOf(payload.data() + 2, n);
        if (!sound)
        {
            // Which block the damage hit is not known: the key read may be
            // another than the one written, so the value lost is not named.
            damaged_ = true;
            ++dropped;
            lose(TString());
            LogPrintf("prefs: the value read as '%s' of %s failed the file's check at byte %zu; "
                      "dropped",
                      key.CStr(), slotName(index).CStr(), at);
            continue;
        }
        if (!slots || slots->size() <= index)
        {
            loseUnplaced();
            skip(at, "value for a missing user slot");
            continue;
        }
        (*slots)[index][key] =
            std::string(payload.begin() + 2 + static_cast<ptrdiff_t>(n), payload.end());
    }
    applyHead(true);
    // The writer always writes the head, then the check or the current
    // install's own key: a file that ends before that was cut (or is empty).
    const bool endsAtHead = ordinal < 2 || (ordinal == 2 && checkState == CheckState::kExpected);
    if (endsAtHead)
    {
        damaged_ = true;
        loseUnplaced();
        LogPrintf(size == 0 ? "prefs: the file is empty"
                            : "prefs: the file ends after its head; what followed is lost");
    }
    if (checkState == CheckState::kExpected)
    {
        // The file ends after its first user chunk, or a chunk after it was
        // passed over: the check cannot be told from an ordinary one.
        checkState = CheckState::kNone;
        readUser(pendingUser.at, pendingUser.index, true);
    }
    if (pos < size)
    {
        LogPrintf("prefs: %zu stray bytes at the end ignored", size - pos);
        damaged_ = true;
    }
    if (checkState == CheckState::kLost)
    {
        // The file had its check, and the check was damaged: a value the
        // damage changed may have been read as it stands, in any slot.
        damaged_ = true;
        lost_.push_back({TString(), -2, TString()});
    }
    if (checkState == CheckState::kHeld && nextCrc < crcs.size())
    {
        // Cut: the slot being read may have lost its last values.
        damaged_ = true;
        lose(TString());
        LogPrintf("prefs: the file ends %zu chunks before its end as written", crcs.size() - nextCrc);
        NoteUsersCut(crcs, std::min(nextCrc, unreadFrom), !sectionLost && section == installKey_);
    }
    if (headKnown && unnamed.empty() && !namedSections.count(head) && GetSlots(head).empty())
    {
        // The writer always writes the head's install key as a section of
        // its own: without the check a damaged key reads as another one.
        // The one section of a file written by this install is its own.
        damaged_ = true;
        const TString only = namedSections.size() == 1 ? *namedSections.begin() : TString();
        if (!only.IsEmpty() && head == installKey_)
        {
            GetSlots(head) = std::move(GetSlots(only));
            store_.erase(only);
            LogPrintf("prefs: the install '%s' named at the head has no section; the file's one "
                      "section is read as its own",
                      head.CStr());
        }
        else
            LogPrintf("prefs: the install '%s' named at the head has no section", head.CStr());
    }
    if (!unnamed.empty())
    {
        // The writer always writes the head's install key as a section of
        // its own: when that section is missing, the one whose key failed is
        // that one.
        if (unnamed.size() == 1 && headKnown && !namedSections.count(head) && GetSlots(head).empty())
        {
            GetSlots(head) = std::move(unnamed.front());
            for (TPrefsLost& entry : lost_)
                if (entry.section.IsEmpty()) entry.section = head;
            LogPrintf("prefs: the values under the damaged install key are read as those of '%s'",
                      head.CStr());
        }
        else
        {
            for (const TPrefsSlots& lost : unnamed)
            {
                dropped += static_cast<int>(lost.size());
                lost_.push_back({TString(), -2, TString()});
                LogPrintf("prefs: %zu slots of an install whose key failed the file's check are "
                          "dropped",
                          lost.size());
            }
        }
    }
    if (damaged_)
        LogPrintf("prefs: %s is damaged: %d chunks dropped, %d mended; the file as read is kept "
                  "as a .bad copy beside it at the next save",
                  fileName_.CStr(), dropped, mended);
}

void TPrefs::NoteUsersCut(const std::vector<uint32_t>& crcs, size_t from, bool inOwnSection)
{
    // The check lists every chunk: the user chunks among those the cut took
    // are known by their CRC (a user chunk holds nothing but its index), and
    // so is the install's own key, which starts its section.
    std::map<uint32_t, size_t> userIndex;
    for (size_t i = 0; i <= static_cast<size_t>(kMaxUserSlot) + 1; ++i)
    {
        const unsigned char index[2] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)};
        userIndex.emplace(ChunkCrc("USER", index, 2), i);
    }
    const TString ownKey = installKey_;
    const std::vector<unsigned char> ownCipher =
        cipher_.EncryptBytes(reinterpret_cast<const unsigned char*>(ownKey.CStr()),
                             static_cast<size_t>(ownKey.Length()) + 1);
    const uint32_t ownCrc = ChunkCrc("IKEY", ownCipher.data(), ownCipher.size());
    bool ours = inOwnSection;
    bool afterOwnKey = false;
    for (size_t j = from; j < crcs.size(); ++j)
    {
        const auto user = userIndex.find(crcs[j]);
        if (crcs[j] == ownCrc)
        {
            afterOwnKey = true;
            continue;
        }
        if (user != userIndex.end())
        {
            // Index 0 begins a section: ours only right after our own key.
            if (user->second == 0) ours = afterOwnKey;
            else if (ours)
            {
                lostUsers_.push_back(static_cast<int>(user->second) - 1);
                LogPrintf("prefs: user slot %zu was cut off the file whole", user->second - 1);
            }
        }
        afterOwnKey = false;
    }
}

void TPrefs::ImportLegacyXml(const std::vector<unsigned char>& file, InstallText installState,
                             const TString& installText)
{
    TXmlNode document;
    if (!keyText_.IsEmpty())
    {
        TXmlNode scratch;
        scratch.Parse(file.data(), file.size());
        TXmlNode* data1 = scratch.FindChild("data1");
        TXmlNode* data2 = scratch.FindChild("data2");
        if (data1 && data2)
        {
            const TString text = cipher_.DecryptText(data1->GetAttribute("data"));
            const uint32_t checksum =
                LegacyPrefsChecksum(text.CStr(), static_cast<size_t>(text.Length()));
            // Written as a signed 32-bit number; its low 32 bits are what counts.
            const uint32_t expected = static_cast<uint32_t>(
                std::strtoll(data2->GetAttribute("data").CStr(), nullptr, 10));
            if (checksum == expected)
                document.Parse(text.CStr());
            else
            {
                LogPrintf("prefs: legacy file checksum mismatch; nothing imported");
                damaged_ = true;
            }
        }
        else
        {
            LogPrintf("prefs: legacy file without its data; nothing imported");
            damaged_ = true;
        }
    }
    else
    {
        document.Parse(file.data(), file.size());
    }

    if (installState == InstallText::kEmpty)
    {
        TXmlNode* install = document.FindChild("install");
        if (install && IsStorableInstallKey(install->GetAttribute("qvinstallkey")))
            installKey_ = Lowered(install->GetAttribute("qvinstallkey"));
    }
    else if (installState == InstallText::kText)
    {
        installKey_ = Lowered(installText);
    }

    for (TXmlNode* install : document.Children())
    {
        if (std::strcmp(install->name.CStr(), "install") != 0) continue;
        // Whatever is imported is saved at once in the chunk form: pairs that
        // form could not carry are left behind here rather than written as
        // chunks that would hide the rest of the file.
        const TString section = Lowered(install->GetAttribute("qvinstallkey"));
        if (!IsStorableInstallKey(section)) continue;
        TPrefsSlots& slots = GetSlots(section);
        size_t i = 0;
        for (TXmlNode* slotNode : install->Children())
        {
            if (i > static_cast<size_t>(kMaxUserSlot) + 1) break;
            slots.resize(i + 1);
            for (const XmlAttribute* attribute : slotNode->Attributes())
            {
                if (IsStorable(attribute->name, attribute->value))
                    slots[i][attribute->name] = ValueBytes(attribute->value);
            }
            ++i;
        }
    }
    current_ = &GetSlots(installKey_);
}

TString TPrefs::GetValue(const TString& key, const TString& def, int slot) const
{
    if (slot < -1)
    {
        LogPrintf("prefs: slot %d refused for key '%s'", slot, key.CStr());
        return def;
    }
    if (!current_) return def;
    const size_t index = static_cast<size_t>(slot + 1);
    if (index >= current_->size()) return def;
    const TPrefsSlot& values = (*current_)[index];
    auto it = values.find(key);
    if (it == values.end()) return def;
    return TextOf(it->second);
}

int TPrefs::GetInt(const TString& key, int def, int slot) const
{
    return GetValue(key, TString::Format("%d", def), slot).ToInt();
}

bool TPrefs::SetValue(const TString& key, const TString& value, int slot, bool saveNow)
{
    if (slot < -1 || slot > kMaxUserSlot)
    {
        LogPrintf("prefs: slot %d refused for key '%s'", slot, key.CStr());
        return false;
    }
    if (key == TString(kCheckKey))
    {
        LogPrintf("prefs: the key '%s' is the file's own; refused", key.CStr());
        return false;
    }
    if (!IsStorable(key, value)) return false;
    if (!current_) current_ = &GetSlots(installKey_);
    const size_t index = static_cast<size_t>(slot + 1);
    if (current_->size() < index + 1) current_->resize(index + 1);
    (*current_)[index][key] = ValueBytes(value);
    if (saveNow) Save();
    return true;
}

bool TPrefs::SetInt(const TString& key, int value, int slot, bool saveNow)
{
    return SetValue(key, TString::Format("%d", value), slot, saveNow);
}

bool TPrefs::RemoveValue(const TString& key, int slot, bool saveNow)
{
    if (slot < -1)
    {
        LogPrintf("prefs: slot %d refused for key '%s'", slot, key.CStr());
        return false;
    }
    const size_t index = static_cast<size_t>(slot + 1);
    if (current_ && index < current_->size()) (*current_)[index].erase(key);
    if (saveNow) Save();
    return true;
}

int TPrefs::GetUserCount() const
{
    if (!current_ || current_->empty()) return 0;
    return static_cast<int>(current_->size()) - 1;
}

int TPrefs::DeleteUser(int slot)
{
    const int count = GetUserCount();
    if (slot < 0)
    {
        LogPrintf("prefs: cannot delete user slot %d", slot);
        return count;
    }
    if (slot >= count) return count;
    current_->erase(current_->begin() + slot + 1);
    return GetUserCount();
}

std::vector<unsigned char> TPrefs::BuildImage() const
{
    std::vector<unsigned char> head;
    std::vector<unsigned char> out;
    std::vector<uint32_t> crcs;
    auto enciphered = [&](std::vector<unsigned char>& into, const char* tag,
                          const std::vector<unsigned char>& plain)
    {
        const std::vector<unsigned char> cipher = cipher_.EncryptBytes(plain.data(), plain.size());
        into.insert(into.end(), tag, tag + 4);
        PutLe32(into, static_cast<uint32_t>(cipher.size()));
        into.insert(into.end(), cipher.begin(), cipher.end());
        crcs.push_back(ChunkCrc(tag, cipher.data(), cipher.size()));
    };
    auto installChunk = [&](std::vector<unsigned char>& into, const TString& key)
    {
        const char* text = key.CStr();
        enciphered(into, "IKEY", std::vector<unsigned char>(text, text + key.Length() + 1));
    };
    auto userChunk = [&](std::vector<unsigned char>& into, size_t i)
    {
        const unsigned char index[2] = {static_cast<unsigned char>(i),
                                        static_cast<unsigned char>(i >> 8)};
        into.insert(into.end(), {'U', 'S', 'E', 'R'});
        PutLe32(into, 2);
        into.insert(into.end(), index, index + 2);
        return ChunkCrc("USER", index, 2);
    };
    auto valueChunk = [&](std::vector<unsigned char>& into, const TString& key,
                          const std::string& value)
    {
        const size_t n = static_cast<size_t>(key.Length()) + 1;
        std::vector<unsigned char> plain;
        plain.reserve(2 + n + value.size());
        plain.push_back(static_cast<unsigned char>(n));
        plain.push_back(static_cast<unsigned char>(n >> 8));
        plain.insert(plain.end(), key.CStr(), key.CStr() + n);
        plain.insert(plain.end(), value.begin(), value.end());
        enciphered(into, "KVPR", plain);
    };

    installChunk(head, installKey_);
    for (const auto& [installKey, slots] : store_)
    {
        installChunk(out, installKey);
        for (size_t i = 0; i < slots.size(); ++i)
        {
            crcs.push_back(userChunk(out, i));
            for (const auto& [key, value] : slots[i]) valueChunk(out, key, value);
        }
    }
    // The check after the head, as a shared value of the head's section
    // under user chunk 0.
    const TString check = EncodeCheck(crcs);
    if (IsStorable(kCheckKey, check))
    {
        userChunk(head, 0);
        valueChunk(head, kCheckKey, ValueBytes(check));
    }
    head.insert(head.end(), out.begin(), out.end());
    return head;
}

void TPrefs::RemoveLeftovers() const
{
    // A save killed after writing its temporary files and before the last
    // rename leaves them (and the second names that keep the old files
    // during a commit of two) beside the files; the file in place is whole
    // either way, and what that save would have written did not count.
    const TString path = ResolveFileName(fileName_, false);
    if (path.IsEmpty()) return;
    std::vector<TString> names = {path + ".tmp", path + ".old", path + ".bad.tmp", path + ".bad.old"};
    for (int n = 2; n <= kMaxBadCopies; ++n)
    {
        names.push_back(path + TString::Format(".bad.%d.tmp", n));
        names.push_back(path + TString::Format(".bad.%d.old", n));
    }
    for (const TString& name : names)
    {
        struct stat info;
        if (lstat(name.CStr(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(name.CStr()) == 0)
            LogPrintf("prefs: %s, left by a save that did not finish, is removed", name.CStr());
        else
            LogPrintf("prefs: cannot remove %s, left by a save that did not finish: %s",
                      name.CStr(), std::strerror(errno));
    }
}

TString TPrefs::BadCopyName() const
{
    // An earlier copy may be the only whole one left: each is kept, up to
    // the last name, which the newest then replaces.
    // Asked of the disk itself: the name index may not know of a copy made
    // since it was built.
    auto onDisk = [](const TString& logical)
    {
        const TString path = ResolveFileName(logical, false);
        struct stat info;
        return !path.IsEmpty() && stat(path.CStr(), &info) == 0;
    };
    TString name = fileName_ + ".bad";
    for (int n = 2; n <= kMaxBadCopies && onDisk(name); ++n)
        name = fileName_ + TString::Format(".bad.%d", n);
    return name;
}

bool TPrefs::Save()
{
    if (!saveEnabled_) return true;
    const std::vector<unsigned char> image = BuildImage();
    const bool keepBad = damaged_ && badCopyDue_;
    TString badName;
    std::vector<TPreparedFile> files;
    files.reserve(2);
    // A file that could not be read whole is kept beside the new one the
    // first time it would be overwritten, in the same commit, so what the
    // reader dropped stays recoverable.
    if (keepBad)
    {
        TPreparedFile& bad = files.emplace_back();
        badName = BadCopyName();
        if (!PrepareFileReplace("prefs", badName, damagedFile_.data(), damagedFile_.size(), bad))
            return false;
    }
    TPreparedFile& prefs = files.emplace_back();
    if (!PrepareFileReplace("prefs", fileName_, image.data(), image.size(), prefs))
    {
        if (keepBad) DiscardFileReplace(files.front());
        return false;
    }
    if (CommitFileReplace("prefs", files) >= 0) return false;
    if (keepBad) LogPrintf("prefs: the damaged file is kept as %s", badName.CStr());
    damaged_ = false;
    badCopyDue_ = false;
    fileHeld_ = false;
    damagedFile_.clear();
    damagedFile_.shrink_to_fit();
    return true;
}
