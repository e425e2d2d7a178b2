// The intern table of strings and wide strings: one table of chains, the tag
// part of every match.
#include "script/lang/strings.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "script/lang/gc.h"
#include "script/lang/memory.h"
#include "script/lang/sharedchunk.h"
#include "script/lang/state.h"

namespace
{

uint64_t Load64(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

uint64_t Rotl(uint64_t x, int b)
{
    return (x << b) | (x >> ((64 - b) & 63));
}

// The process's secret hash key, drawn once from the kernel. Every state of
// the process hashes with it (a shared chunk's strings carry their hash from
// one state to another); nothing stores a hash beyond the process, so a
// script cannot know which texts would share a chain, and interning costs
// the same whatever its bytes. (Tables walk their string keys in hash
// order, which is therefore not the same from one run to the next.)
constexpr int kLanes = 8;

struct HashKey
{
    uint64_t k[4];
    // Long strings: each lane's start and multiplier (odd, top bit set),
    // and the multiplier the lanes are folded with. All drawn from k.
    uint64_t start[kLanes];
    uint64_t mul[kLanes];
    uint64_t foldStart, foldMul;
};

void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = Rotl(v1, 13) ^ v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = Rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = Rotl(v1, 17) ^ v2;
    v2 = Rotl(v2, 32);
}

// The key's derived words: a keyed pseudo-random function of their index,
// so that they are unrelated to each other whatever the key (all zeros
// included).
HashKey MakeKey(const uint64_t k[4])
{
    HashKey key{};
    std::memcpy(key.k, k, sizeof key.k);
    uint64_t v0 = k[2] ^ 0x736F6D6570736575ull, v1 = k[3] ^ 0x646F72616E646F6Dull;
    uint64_t v2 = k[2] ^ 0x6C7967656E657261ull, v3 = k[3] ^ 0x7465646279746573ull;
    auto next = [&](uint64_t index)
    {
        v3 ^= index;
        for (int r = 0; r < 4; r++) SipRound(v0, v1, v2, v3);
        v0 ^= index;
        return v0 ^ v1 ^ v2 ^ v3;
    };
    const uint64_t high = uint64_t{1} << 63;
    for (int l = 0; l < kLanes; l++)
    {
        key.start[l] = next(uint64_t(2 * l));
        key.mul[l] = next(uint64_t(2 * l + 1)) | high | 1;
    }
    key.foldStart = next(2 * kLanes);
    key.foldMul = next(2 * kLanes + 1) | high | 1;
    return key;
}

const HashKey& Key()
{
    static const HashKey key = []
    {
        uint64_t drawn[4] = {};
        auto* bytes = reinterpret_cast<unsigned char*>(drawn);
        size_t got = 0;
        while (got < sizeof drawn)
        {
            ssize_t n = getrandom(bytes + got, sizeof drawn - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < sizeof drawn)
        {
            std::random_device device;
            for (uint64_t& w : drawn) w = (uint64_t{device()} << 32) ^ device();
        }
        return MakeKey(drawn);
    }();
    return key;
}

// Strings below kLanesFrom bytes (names, keys, most texts), narrow or wide,
// are hashed by a keyed pseudo-random function of all their bytes, their
// length and their kind: a compression round for each eight bytes, three
// to finish. The last word carries the length's low seven bits and the
// kind, which with the count of words tell every length and both kinds
// apart.
lu_hash ShortHash(const HashKey& key, const unsigned char* p, size_t bytes, bool wide)
{
    uint64_t v0 = key.k[0] ^ 0x736F6D6570736575ull;
    uint64_t v1 = key.k[1] ^ 0x646F72616E646F6Dull;
    uint64_t v2 = key.k[0] ^ 0x6C7967656E657261ull;
    uint64_t v3 = key.k[1] ^ 0x7465646279746573ull;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
    {
        uint64_t m = Load64(p + i);
        v3 ^= m;
        SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last = uint64_t{(bytes & 0x7F) | (wide ? 0x80u : 0u)} << 56;
    for (size_t k = 0; i + k < bytes; k++) last |= uint64_t{p[i + k]} << (8 * k);
    v3 ^= last;
    SipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int r = 0; r < 3; r++) SipRound(v0, v1, v2, v3);
    uint64_t h = v0 ^ v1 ^ v2 ^ v3;
    return static_cast<lu_hash>(h ^ (h >> 32));
}

// The 128-bit product folded to 64 bits. With a secret odd multiplier m,
// what a change of x does to the result depends on m and on x (both
// unknown to a script), whatever the change: a flipped top bit of x, which
// leaves the low half's other bits alone, adds m / 2 to the high half.
uint64_t MulFold(uint64_t x, uint64_t m)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(x) * m;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// From this length on, eight words at a time in eight independent lanes
// (which the processor runs side by side: several times the speed of the
// rounds above on long texts). Each word is XORed into its lane, which is
// then folded with the lane's secret multiplier; the lanes are folded in
// turn, and the length and the kind last. A change in any word leaves its
// lane different by an amount that depends on the key and the lane, so no
// change of a later word can be chosen to cancel it. (The lanes used to
// add each word in, multiply by a constant and rotate: a flipped top bit
// passed the multiply unchanged, and a later word lowered by 2^30
// cancelled it whenever one bit of the lane was 0, for half of all keys,
// so sets of such changes collided whatever the key.)
constexpr size_t kLanesFrom = 128;

lu_hash LaneHash(const HashKey& key, const unsigned char* p, size_t bytes, bool wide)
{
    uint64_t lane[kLanes];
    for (int k = 0; k < kLanes; k++) lane[k] = key.start[k];
    size_t i = 0;
    for (; i + 8 * kLanes <= bytes; i += 8 * kLanes)
        for (int k = 0; k < kLanes; k++) lane[k] = MulFold(lane[k] ^ Load64(p + i + 8 * k), key.mul[k]);
    for (int k = 0; i + 8 <= bytes; i += 8, k++) lane[k] = MulFold(lane[k] ^ Load64(p + i), key.mul[k]);
    uint64_t rest = 0;  // the last bytes (the length tells how many)
    for (size_t k = 0; i + k < bytes; k++) rest |= uint64_t{p[i + k]} << (8 * k);
    lane[kLanes - 1] = MulFold(lane[kLanes - 1] ^ rest, key.mul[kLanes - 1]);
    uint64_t h = key.foldStart;
    for (int k = 0; k < kLanes; k++) h = MulFold(h ^ lane[k], key.foldMul);
    h = MulFold(h ^ (uint64_t{bytes} << 1 | (wide ? 1u : 0u)), key.foldMul);
    return static_cast<lu_hash>(h ^ (h >> 32));
}

lu_hash KeyedHash(const HashKey& key, const void* data, size_t bytes, bool wide)
{
    const auto* p = static_cast<const unsigned char*>(data);
    return bytes < kLanesFrom ? ShortHash(key, p, bytes, wide) : LaneHash(key, p, bytes, wide);
}

lu_hash NarrowHash(const HashKey& key, const char* s, size_t len)
{
    return KeyedHash(key, s, len, false);
}

lu_hash WideHash(const HashKey& key, const lua_WChar* s, size_t len)
{
    return KeyedHash(key, s, len * sizeof(lua_WChar), true);
}


}  // namespace

lu_hash StrHash(const char* s, size_t len)
{
    return NarrowHash(Key(), s, len);
}

lu_hash StrHashWide(const lua_WChar* s, size_t len)
{
    return WideHash(Key(), s, len);
}

lu_hash StrHashUnderKey(const uint64_t key[4], const char* s, size_t len)
{
    return NarrowHash(MakeKey(key), s, len);
}

lu_hash StrHashWideUnderKey(const uint64_t key[4], const lua_WChar* s, size_t len)
{
    return WideHash(MakeKey(key), s, len);
}

void StrResize(lua_State* L, int newsize)
{
    StringTable* tb = &G(L)->strt;
    GCObject** newhash = MemNewVector<GCObject*>(L, static_cast<size_t>(newsize));
    for (int i = 0; i < newsize; i++) newhash[i] = nullptr;
    for (int i = 0; i < tb->size; i++)
    {
        GCObject* p = tb->hash[i];
        while (p)
        {
            GCObject* next = p->next;
            lu_hash h = static_cast<LString*>(p)->hash;
            int h1 = static_cast<int>(h & static_cast<lu_hash>(newsize - 1));
            p->next = newhash[h1];
            newhash[h1] = p;
            p = next;
        }
    }
    MemFreeVector(L, tb->hash, static_cast<size_t>(tb->size));
    tb->size = newsize;
    tb->hash = newhash;
}

// Fills in a string object at ts and interns it.
static LString* LinkObject(lua_State* L, LString* ts, const void* data, size_t len, size_t unit,
                           lu_byte tt, lu_hash h, uint32_t groupAt)
{
    ts->tt = tt;
    ts->marked = 0;
    ts->reserved = 0;
    ts->hash = h;
    ts->len = static_cast<uint32_t>(len);
    ts->groupAt = groupAt;
    if (len) std::memcpy(ts->Data(), data, len * unit);
    std::memset(ts->Data() + len * unit, 0, unit);
    StringTable* tb = &G(L)->strt;
    int h1 = static_cast<int>(h & static_cast<lu_hash>(tb->size - 1));
    ts->next = tb->hash[h1];
    tb->hash[h1] = ts;
    tb->nuse++;
    if (tb->nuse > static_cast<uint32_t>(tb->size) && tb->size <= 0x3FFFFFFE)
        StrResize(L, tb->size * 2);
    return ts;
}

static LString* NewObject(lua_State* L, const void* data, size_t len, size_t unit, lu_byte tt,
                          lu_hash h)
{
    if (len >= MAX_BLOCK_SIZE / unit)
        MemRealloc(L, nullptr, 0, MAX_BLOCK_SIZE);  // raises "block too big"
    size_t bytes = sizeof(LString) + (len + 1) * unit;
    LString* ts = static_cast<LString*>(MemRealloc(L, nullptr, 0, bytes));
    return LinkObject(L, ts, data, len, unit, tt, h, 0);
}

LString* StrFind(lua_State* L, const void* s, size_t len, lu_byte tt, lu_hash h)
{
    size_t bytes = tt == LUA_TWSTRING ? len * 2 : len;
    StringTable* tb = &G(L)->strt;
    for (GCObject* o = tb->hash[h & static_cast<lu_hash>(tb->size - 1)]; o; o = o->next)
    {
        LString* ts = static_cast<LString*>(o);
        if (ts->tt == tt && ts->len == len &&
            (bytes == 0 || std::memcmp(s, ts->Data(), bytes) == 0))
            return ts;
    }
    return nullptr;
}

void StrReserve(lua_State* L, size_t n)
{
    StringTable* tb = &G(L)->strt;
    int size = tb->size;
    while (tb->nuse + n > static_cast<uint32_t>(size) && size <= 0x3FFFFFFE) size *= 2;
    if (size != tb->size) StrResize(L, size);
}

LString* StrPlace(lua_State* L, void* at, uint32_t groupAt, const void* s, size_t len, lu_byte tt,
                  lu_hash h)
{
    return LinkObject(L, static_cast<LString*>(at), s, len, tt == LUA_TWSTRING ? 2 : 1, tt, h,
                      groupAt);
}

LString* StrNew(lua_State* L, const char* s, size_t len)
{
    return StrNewHashed(L, s, len, StrHash(s, len));
}

LString* StrNewHashed(lua_State* L, const char* s, size_t len, lu_hash h)
{
    if (LString* ts = StrFind(L, s, len, LUA_TSTRING, h)) return ts;
    return NewObject(L, s, len, 1, LUA_TSTRING, h);
}

LString* StrNewWide(lua_State* L, const lua_WChar* s, size_t len)
{
    lu_hash h = StrHashWide(s, len);
    StringTable* tb = &G(L)->strt;
    for (GCObject* o = tb->hash[h & static_cast<lu_hash>(tb->size - 1)]; o; o = o->next)
    {
        LString* ts = static_cast<LString*>(o);
        if (ts->tt == LUA_TWSTRING && ts->len == len &&
            (len == 0 || std::memcmp(s, ts->WData(), len * 2) == 0))
            return ts;
    }
    return NewObject(L, s, len, 2, LUA_TWSTRING, h);
}

void StrFix(LString* s)
{
    s->marked |= GC_FIXED;
}

void StrFree(lua_State* L, LString* s)
{
    G(L)->strt.nuse--;
    if (s->groupAt != 0)
        SharedGroupRelease(L, reinterpret_cast<char*>(s) - s->groupAt);
    else
        MemFree(L, s, s->AllocSize());
}
