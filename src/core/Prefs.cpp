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
#include "core/PrefsChunks.h"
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
        NoteOtherInstalls();
        badCopyDue_ = damaged_;
        if (damaged_) damagedFile_ = std::move(file);
        Save();
        return;
    }
    ReadChunks(file.data(), file.size(), state == InstallText::kEmpty);
    NoteOtherInstalls();
    badCopyDue_ = damaged_;
    // Held until the first save also when it read as sound: what reads
    // sound here may still fail the game's own checks (MarkDamaged).
    damagedFile_ = std::move(file);
    fileHeld_ = true;
}

void TPrefs::NoteOtherInstalls() const
{
    if (current_ != nullptr && current_->size() > 1) return;
    TString others;
    int installs = 0;
    int players = 0;
    for (const auto& [key, slots] : store_)
    {
        if (key == installKey_ || slots.size() <= 1) continue;
        ++installs;
        players += static_cast<int>(slots.size()) - 1;
        if (installs <= 3) others += TString::Format("%s'%s'", installs > 1 ? ", " : "", key.CStr());
    }
    if (installs == 0) return;
    // The same data folder serves every copy of the game: a profile written
    // by a copy in another folder is not this one's, and the player would
    // otherwise find no players without a word why.
    LogPrintf("prefs: %s holds %d players of %d other installations (%s%s) and none of this one ('%s'); "
              "they are kept in the file and not listed",
              fileName_.CStr(), players, installs, others.CStr(), installs > 3 ? ", ..." : "",
              installKey_.CStr());
}

void TPrefs::MarkDamaged()
{
    if (!fileHeld_) return;
    damaged_ = true;
    badCopyDue_ = true;
}

// Places the chunks found in the store's sections and slots. With the
// file's check held, by the check's list (PlaceChecked): it names every
// chunk the writer wrote, in order, so each chunk read goes where its place
// in the list puts it, and each place whose chunk is lost is lost to the
// slot the list puts it in. Without it, as the chunks lie in the file
// (PlaceUnchecked): install key, user chunk 0, its values, user chunk 1, ...
// Either way it mends what the damage allows to be mended and lists what it
// lost (GetLostValues).
class TPrefsPlacer
{
public:
    TPrefsPlacer(TPrefs& prefs, const TPrefsChunks& found, const TPrefsCheck& check, bool installTextEmpty,
                 size_t fileSize)
        : prefs_(prefs),
          found_(found),
          check_(check),
          installTextEmpty_(installTextEmpty),
          fileSize_(fileSize),
          ownKeyCrc_(PrefsInstallKeyCrc(prefs.cipher_, prefs.installKey_))
    {
    }

    void Place(const TPrefsMatch& match);

private:
    // What damage did, counted once each for the log's last line: chunks
    // dropped (besides those not read at all), chunks mended.
    void Mend(size_t at, const TString& what)
    {
        prefs_.damaged_ = true;
        ++mended_;
        LogPrintf("prefs: %s at byte %zu", what.CStr(), at);
    }
    void Drop(size_t at, const TString& what)
    {
        prefs_.damaged_ = true;
        ++dropped_;
        LogPrintf("prefs: %s at byte %zu; dropped", what.CStr(), at);
    }
    // A chunk the damage took whose place is not known (its header was
    // damaged, or its user chunk or install key was): it may have been a
    // value of any slot of the section being read, or of one that follows.
    void LoseUnplaced() { prefs_.lost_.push_back({sectionLost_ ? TString() : section_, -2, TString()}); }
    // A value of the slot being read that the damage took.
    void Lose(const TString& key)
    {
        if (!sectionLost_ && !slotLost_)
            prefs_.lost_.push_back({section_, static_cast<int>(index_) - 1, key});
        else
            LoseUnplaced();
    }
    static TString SlotName(size_t slotIndex)
    {
        return slotIndex == 0 ? TString("the shared values") : TString::Format("user slot %zu", slotIndex - 1);
    }
    void EnterSection(const TString& name)
    {
        section_ = name;
        slots_ = &prefs_.GetSlots(section_);
        namedSections_.insert(section_);
        sectionLost_ = false;
        slotLost_ = false;
        index_ = 0;
        nextIndex_ = 0;
        countKnown_ = true;
    }
    // Its values are kept aside: the install they belong to is known only
    // at the end, if at all.
    void EnterUnnamed()
    {
        section_ = TString();
        slots_ = &unnamed_.emplace_back();
        sectionLost_ = false;
        slotLost_ = false;
        nextIndex_ = 0;
        countKnown_ = true;
    }
    void EnterSlot(size_t index)
    {
        index_ = index;
        nextIndex_ = index + 1;
        countKnown_ = true;
        slotLost_ = false;
        if (slots_->size() < index + 1) slots_->resize(index + 1);
    }
    void TakeHead(const TPrefsChunk& chunk)
    {
        head_ = Lowered(chunk.Text());
        headKnown_ = true;
        if (installTextEmpty_)
        {
            prefs_.installKey_ = head_;
            prefs_.current_ = &prefs_.GetSlots(prefs_.installKey_);
        }
    }
    void TakeValue(const TPrefsChunk& chunk)
    {
        (*slots_)[index_][chunk.Key()] =
            std::string(chunk.payload.begin() + 2 + static_cast<ptrdiff_t>(chunk.keyBytes), chunk.payload.end());
    }

    // By the check's list.
    void PlaceChecked(const TPrefsMatch& match);
    // A place of the list that begins a section: the head's, the install's
    // own, or one whose chunk is lost and that user chunk 0 follows.
    bool KeyPlace(size_t place, const TPrefsChunk* chunk) const;
    // The players of the current install the damage left without any
    // chunk, behind every player that kept one, are gone from its slots
    // (no player is made up): the list names them by place (GetLostUsers).
    void DropPlayersLostWhole(const std::vector<int>& readOf, const std::vector<int>& lostOf);

    // As the chunks lie in the file.
    void PlaceUnchecked(const TPrefsMatch& match);
    void PlaceUser(size_t i, const TPrefsChunk& chunk);
    void PlaceValue(const TPrefsChunk& chunk);
    void PlaceNotRead(size_t i, const TPrefsChunk& chunk);
    // The sections named by the head when their own key was damaged.
    void SettleSections();

    void Settle();

    TPrefs& prefs_;
    const TPrefsChunks& found_;
    const TPrefsCheck& check_;
    const bool installTextEmpty_;
    const size_t fileSize_;
    const uint32_t ownKeyCrc_;

    TString section_;
    size_t index_ = 0;
    // The slot vector the chunks go to: the section's, or one kept aside for
    // a section whose install key failed (read unchecked).
    TPrefsSlots* slots_ = nullptr;
    std::list<TPrefsSlots> unnamed_;
    std::set<TString, TPrefsLess> namedSections_;
    // Chunks that belong to a lost install key or user chunk have no known
    // home: they are passed over until the next good chunk of that kind.
    bool sectionLost_ = true;  // none yet
    bool slotLost_ = false;
    // Read unchecked: the writer numbers a section's user chunks 0, 1, 2,
    // ... in order, so the next one's index is known unless a user chunk was
    // lost. An index off that count is a damaged one: taken as counted,
    // since read as it stands it would move a player into the shared values
    // or behind empty slots (gone from the game, and the next save would
    // make that final).
    size_t nextIndex_ = 0;
    bool countKnown_ = true;
    bool headKnown_ = false;
    TString head_;
    int dropped_ = 0;
    int mended_ = 0;
};

bool TPrefsPlacer::KeyPlace(size_t place, const TPrefsChunk* chunk) const
{
    if (chunk != nullptr) return chunk->kind == TPrefsChunkKind::kInstall;
    const std::vector<uint32_t>& crcs = check_.crcs;
    return crcs[place] == ownKeyCrc_ || crcs[place] == crcs[0] ||
           (place + 1 < crcs.size() && PrefsUserIndexOfCrc(crcs[place + 1]) == 0);
}

void TPrefsPlacer::PlaceChecked(const TPrefsMatch& match)
{
    constexpr size_t kLostPlacesLogged = 16;
    const std::vector<uint32_t>& crcs = check_.crcs;
    // The chunks read that take no place: copies, or chunks damage changed
    // so that they read as sound (the place they left is lost).
    std::vector<bool> placed(found_.chunks.size(), false);
    for (size_t chunk : match.chunkAt)
        if (chunk != TPrefsMatchStep::kNoPlace) placed[chunk] = true;
    for (size_t i = 0; i < found_.chunks.size(); ++i)
        if (found_.chunks[i].read && !placed[i] && !std::binary_search(check_.own.begin(), check_.own.end(), i))
            Drop(found_.chunks[i].at, "a chunk the file's check does not list (a copy, or one damage changed)");
    // Where each place's chunk would have been (for the log): where the
    // chunk of the next place found begins.
    std::vector<size_t> atOf(crcs.size() + 1, fileSize_);
    for (size_t place = crcs.size(); place-- > 0;)
        atOf[place] = match.chunkAt[place] != TPrefsMatchStep::kNoPlace ? found_.chunks[match.chunkAt[place]].at
                                                                         : atOf[place + 1];
    // Chunks out of the order written (swapped, moved, doubled) lose
    // nothing, but the file is not as written.
    size_t outOfStep = 0;
    for (const TPrefsMatchStep& step : match.steps)
        if (!step.sound && step.chunk != TPrefsMatchStep::kNoPlace) ++outOfStep;
    if (outOfStep > 0)
    {
        prefs_.damaged_ = true;
        LogPrintf("prefs: %zu chunks out of the order written; each is read at the place the file's check lists "
                  "for it",
                  outOfStep);
    }
    // Of the current install's players, by slot index: places read, places
    // lost.
    std::vector<int> readOf;
    std::vector<int> lostOf;
    bool ours = false;
    size_t lostPlaces = 0;
    for (size_t place = 0; place < crcs.size(); ++place)
    {
        const TPrefsChunk* chunk =
            match.chunkAt[place] == TPrefsMatchStep::kNoPlace ? nullptr : &found_.chunks[match.chunkAt[place]];
        if (chunk == nullptr)
        {
            prefs_.damaged_ = true;
            ++lostPlaces;
        }
        // The first lost places are logged one by one (a cut may take
        // thousands), the rest counted.
        const bool tell = chunk == nullptr && lostPlaces <= kLostPlacesLogged;
        if (place == 0)
        {
            if (chunk != nullptr)
                TakeHead(*chunk);
            else if (tell)
                LogPrintf("prefs: the install key at the head of the file is lost");
            continue;
        }
        if (KeyPlace(place, chunk))
        {
            TString name;
            if (chunk != nullptr)
                name = Lowered(chunk->Text());
            else if (crcs[place] == crcs[0] && headKnown_)
                name = head_;
            else if (crcs[place] == ownKeyCrc_)
                name = prefs_.installKey_;
            if (tell && name.IsEmpty())
                LogPrintf("prefs: the key of a section is lost at byte %zu; its values are dropped", atOf[place]);
            else if (tell)
                LogPrintf("prefs: the key of the section '%s' is lost at byte %zu; the check names it", name.CStr(),
                          atOf[place]);
            if (name.IsEmpty())
                sectionLost_ = true;
            else
                EnterSection(name);
            ours = !sectionLost_ && section_ == prefs_.installKey_;
            continue;
        }
        const int user = PrefsUserIndexOfCrc(crcs[place]);
        if (user >= 0 && (chunk == nullptr || chunk->kind == TPrefsChunkKind::kUser))
        {
            if (sectionLost_) continue;
            if (tell)
                LogPrintf("prefs: the user chunk of %s is lost at byte %zu; the check names it",
                          SlotName(static_cast<size_t>(user)).CStr(), atOf[place]);
            EnterSlot(static_cast<size_t>(user));
            if (ours && readOf.size() < index_ + 1)
            {
                readOf.resize(index_ + 1);
                lostOf.resize(index_ + 1);
            }
            if (ours) ++(chunk == nullptr ? lostOf : readOf)[index_];
            continue;
        }
        if (chunk == nullptr)
        {
            Lose(TString());
            if (tell) LogPrintf("prefs: a value of %s is lost at byte %zu", SlotName(index_).CStr(), atOf[place]);
        }
        else if (!sectionLost_)
            TakeValue(*chunk);
        else
        {
            // A value of a section whose key is lost and not named by the
            // check: of no known install.
            ++dropped_;
            LoseUnplaced();
        }
        if (ours && !sectionLost_ && index_ < readOf.size()) ++(chunk == nullptr ? lostOf : readOf)[index_];
    }
    if (lostPlaces > 0)
        LogPrintf("prefs: %zu of the %zu chunks the file's check lists are lost", lostPlaces, crcs.size());
    DropPlayersLostWhole(readOf, lostOf);
}

void TPrefsPlacer::DropPlayersLostWhole(const std::vector<int>& readOf, const std::vector<int>& lostOf)
{
    size_t keep = readOf.size();
    while (keep > 1 && readOf[keep - 1] == 0 && lostOf[keep - 1] > 0) --keep;
    if (keep == readOf.size()) return;
    TPrefsSlots& slots = prefs_.GetSlots(prefs_.installKey_);
    for (size_t index = keep; index < readOf.size(); ++index)
    {
        prefs_.lostUsers_.push_back(static_cast<int>(index) - 1);
        LogPrintf("prefs: user slot %zu was lost whole", index - 1);
    }
    // Its lost values are told as the player's loss.
    std::erase_if(prefs_.lost_, [&](const TPrefsLost& lost)
                  { return lost.section == prefs_.installKey_ && lost.slot >= static_cast<int>(keep) - 1; });
    if (slots.size() > keep) slots.resize(keep);
}

void TPrefsPlacer::PlaceUser(size_t i, const TPrefsChunk& chunk)
{
    if (sectionLost_) return;
    const size_t read = chunk.UserIndex();
    const size_t index = countKnown_ ? nextIndex_ : read;
    // One off the count followed by the user chunk the count expects, or
    // by one of its own index (a copy), is not one the writer wrote here:
    // passed over, the count goes on.
    const TPrefsChunk* next = i + 1 < found_.chunks.size() ? &found_.chunks[i + 1] : nullptr;
    const bool nextUser = next != nullptr && next->read && next->kind == TPrefsChunkKind::kUser;
    if (countKnown_ && nextUser && (read != nextIndex_ || read == next->UserIndex()) &&
        (next->UserIndex() == nextIndex_ || next->UserIndex() == read))
    {
        Drop(chunk.at, TString::Format("user index %zu where %zu comes next, and %zu follows", read,
                                       nextIndex_, next->UserIndex()));
        return;
    }
    if (index > static_cast<size_t>(TPrefs::kMaxUserSlot) + 1)
    {
        Drop(chunk.at, TString::Format("user index %zu out of range", read));
        slotLost_ = true;
        countKnown_ = false;
        return;
    }
    if (countKnown_ && read != nextIndex_)
        Mend(chunk.at, TString::Format("user index %zu where %zu comes next; read as %s", read, nextIndex_,
                                       SlotName(index).CStr()));
    EnterSlot(index);
}

void TPrefsPlacer::PlaceValue(const TPrefsChunk& chunk)
{
    if (sectionLost_ || slotLost_)
    {
        // Its user chunk was lost (logged): the value has no known home.
        ++dropped_;
        prefs_.damaged_ = true;
        LoseUnplaced();
        return;
    }
    if (!slots_ || slots_->size() <= index_)
    {
        LoseUnplaced();
        Drop(chunk.at, "value for a missing user slot");
        return;
    }
    TakeValue(chunk);
}

void TPrefsPlacer::PlaceNotRead(size_t i, const TPrefsChunk& chunk)
{
    prefs_.damaged_ = true;
    if (chunk.payloadFault)
    {
        if (chunk.kind == TPrefsChunkKind::kInstall && i > 0)
            EnterUnnamed();
        else if (chunk.kind == TPrefsChunkKind::kInstall)
            sectionLost_ = true;
        else if (chunk.kind == TPrefsChunkKind::kValue)
            Lose(TString());
        return;
    }
    // Its header was damaged: a value chunk (its tag at most one letter off)
    // was one of the slot being read; a short user chunk loses its slot;
    // any other may have been a user chunk or an install key, and its place
    // is not known.
    if (chunk.kind == TPrefsChunkKind::kUser)
    {
        slotLost_ = true;
        countKnown_ = false;
        LoseUnplaced();
    }
    else if (chunk.kind == TPrefsChunkKind::kValue)
        Lose(TString());
    else
        LoseUnplaced();
}

void TPrefsPlacer::PlaceUnchecked(const TPrefsMatch& match)
{
    for (const TPrefsMatchStep& step : match.steps)
    {
        const size_t i = step.chunk;
        const TPrefsChunk& chunk = found_.chunks[i];
        if (!chunk.read)
        {
            PlaceNotRead(i, chunk);
            continue;
        }
        if (i == 0)
        {
            if (chunk.kind != TPrefsChunkKind::kInstall)
            {
                LogPrintf("prefs: file does not begin with an install key; nothing read");
                prefs_.damaged_ = true;
                prefs_.unchecked_ = true;  // which players it held is not known
                LoseUnplaced();
                return;
            }
            TakeHead(chunk);
            EnterSection(head_);
            namedSections_.erase(head_);  // the head is no section of its own
            continue;
        }
        if (chunk.kind == TPrefsChunkKind::kInstall)
            EnterSection(Lowered(chunk.Text()));
        else if (chunk.kind == TPrefsChunkKind::kUser)
            PlaceUser(i, chunk);
        else if (chunk.IsCheck())
            // A copy of the check (found damaged): the file is read
            // unchecked (FindPrefsCheck).
            Drop(chunk.at, "the file's check, out of its place");
        else
            PlaceValue(chunk);
    }
    SettleSections();
}

void TPrefsPlacer::Place(const TPrefsMatch& match)
{
    if (check_.damaged) prefs_.damaged_ = true;
    if (found_.notRead > 0 || found_.mended > 0) prefs_.damaged_ = true;
    if (check_.state == TPrefsCheckState::kHeld)
        PlaceChecked(match);
    else
        PlaceUnchecked(match);
    Settle();
}

void TPrefsPlacer::SettleSections()
{
    if (headKnown_ && unnamed_.empty() && !namedSections_.count(head_) && prefs_.GetSlots(head_).empty())
    {
        // The writer always writes the head's install key as a section of
        // its own: without the check a damaged key reads as another one.
        // The one section of a file written by this install is its own.
        prefs_.damaged_ = true;
        const TString only = namedSections_.size() == 1 ? *namedSections_.begin() : TString();
        if (!only.IsEmpty() && head_ == prefs_.installKey_)
        {
            prefs_.GetSlots(head_) = std::move(prefs_.GetSlots(only));
            prefs_.store_.erase(only);
            LogPrintf("prefs: the install '%s' named at the head has no section; the file's one "
                      "section is read as its own",
                      head_.CStr());
        }
        else
            LogPrintf("prefs: the install '%s' named at the head has no section", head_.CStr());
    }
    if (unnamed_.empty()) return;
    // The writer always writes the head's install key as a section of its
    // own: when that section is missing, the one whose key failed is that
    // one.
    if (unnamed_.size() == 1 && headKnown_ && !namedSections_.count(head_) && prefs_.GetSlots(head_).empty())
    {
        prefs_.GetSlots(head_) = std::move(unnamed_.front());
        for (TPrefsLost& entry : prefs_.lost_)
            if (entry.section.IsEmpty()) entry.section = head_;
        LogPrintf("prefs: the values under the damaged install key are read as those of '%s'", head_.CStr());
        return;
    }
    for (const TPrefsSlots& lost : unnamed_)
    {
        dropped_ += static_cast<int>(lost.size());
        prefs_.lost_.push_back({TString(), -2, TString()});
        LogPrintf("prefs: %zu slots of an install whose key failed are dropped", lost.size());
    }
}

void TPrefsPlacer::Settle()
{
    const std::vector<TPrefsChunk>& chunks = found_.chunks;
    // The writer always writes the head, then the check or the current
    // install's own key: a file that ends before that was cut (or is empty),
    // and which players it held is not known.
    const bool endsAtHead = chunks.size() < 2 || (chunks.size() == 2 && (!chunks[1].read ||
                                                                       chunks[1].kind == TPrefsChunkKind::kUser));
    if (endsAtHead)
    {
        prefs_.damaged_ = true;
        prefs_.unchecked_ = true;
        LoseUnplaced();
        LogPrintf(chunks.empty() && found_.strayBytes == 0 ? "prefs: the file is empty"
                                                           : "prefs: the file ends after its head; what followed is lost");
    }
    if (found_.strayBytes > 0)
    {
        LogPrintf("prefs: %zu stray bytes at the end ignored", found_.strayBytes);
        prefs_.damaged_ = true;
    }
    if (check_.state == TPrefsCheckState::kLost)
    {
        // The file had its check, and the check was lost: a value the
        // damage changed or dropped may have been read as it stands, in
        // any slot.
        prefs_.damaged_ = true;
        prefs_.unchecked_ = true;
        prefs_.lost_.push_back({TString(), -2, TString()});
    }
    if (prefs_.damaged_)
        LogPrintf("prefs: %s is damaged: %d chunks dropped, %d mended; the file as read is kept "
                  "as a .bad copy beside it at the next save",
                  prefs_.fileName_.CStr(), dropped_ + found_.notRead, mended_ + found_.mended);
}

void TPrefs::ReadChunks(const unsigned char* data, size_t size, bool installTextEmpty)
{
    const TPrefsChunks found = FindPrefsChunks(data, size, cipher_, readCost_);
    if (found.stoppedAt != TPrefsChunks::kRead)
    {
        // What was read is not the file: nothing of it is used, and the file
        // is never written over.
        readStopped_ = true;
        LogPrintf(
            "prefs: reading %s stopped at byte %zu of %zu: the program is ending; the file is "
            "left as it is",
            fileName_.CStr(), found.stoppedAt, size);
        return;
    }
    const TPrefsCheck check = FindPrefsCheck(found);
    const TPrefsMatch match = MatchPrefsChunks(found, check);
    TPrefsPlacer(*this, found, check, installTextEmpty, size).Place(match);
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
    if (key == TString(kPrefsCheckKey))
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
        crcs.push_back(PrefsChunkCrc(tag, cipher.data(), cipher.size()));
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
        return PrefsChunkCrc("USER", index, 2);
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
    const TString check = EncodePrefsCheck(crcs);
    if (IsStorable(kPrefsCheckKey, check))
    {
        userChunk(head, 0);
        valueChunk(head, kPrefsCheckKey, ValueBytes(check));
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

TString TPrefs::GetBadCopyPath() const
{
    const TString name = badCopyDue_ || keptBadName_.IsEmpty() ? BadCopyName() : keptBadName_;
    const TString path = ResolveFileName(name, false);
    return path.IsEmpty() ? name : path;
}

bool TPrefs::Save()
{
    if (!saveEnabled_ || readStopped_) return true;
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
    if (keepBad)
    {
        keptBadName_ = badName;
        LogPrintf("prefs: the damaged file is kept as %s", badName.CStr());
    }
    damaged_ = false;
    badCopyDue_ = false;
    fileHeld_ = false;
    damagedFile_.clear();
    damagedFile_.shrink_to_fit();
    return true;
}
