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

// Below this length (in bytes) a string is hashed with a keyed
// pseudo-random function; longer ones by eight lanes (below).
constexpr size_t kBlockHashFrom = 32;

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
struct HashKey
{
    uint64_t k[4];
};

const HashKey& Key()
{
    static const HashKey key = []
    {
        HashKey made{};
        auto* bytes = reinterpret_cast<unsigned char*>(made.k);
        size_t got = 0;
        while (got < sizeof made.k)
        {
            ssize_t n = getrandom(bytes + got, sizeof made.k - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < sizeof made.k)
        {
            std::random_device device;
            for (uint64_t& w : made.k) w = (uint64_t{device()} << 32) ^ device();
        }
        return made;
    }();
    return key;
}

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

// Short strings (names, keys, most texts): a keyed pseudo-random function of
// every byte and the length (one round per word, three to finish), so no
// set of texts can be computed ahead to share one chain.
lu_hash ShortHash(const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    const HashKey& key = Key();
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
    uint64_t last = uint64_t{bytes & 0xFF} << 56;
    for (size_t k = 0; i + k < bytes; k++) last |= uint64_t{p[i + k]} << (8 * k);
    v3 ^= last;
    SipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int r = 0; r < 3; r++) SipRound(v0, v1, v2, v3);
    uint64_t h = v0 ^ v1 ^ v2 ^ v3;
    return static_cast<lu_hash>(h ^ (h >> 32));
}

// One word into a lane: each step is one-to-one in the word, so two texts
// that differ in one word differ in that lane. The word is added rather than
// XORed in: a difference in a word's top bit alone, which passes a multiply
// unchanged whatever the lane holds, then changes the next step's carries,
// which depend on the (secret) lane.
uint64_t Step(uint64_t lane, uint64_t w)
{
    lane = (lane + w) * 0xFF51AFD7ED558CCDull;
    return Rotl(lane, 31);
}

uint64_t Fold(uint64_t h, uint64_t lane)
{
    h = (h ^ lane) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

// Longer strings hash every byte too, eight at a time in eight independent
// lanes (which the compiler can run side by side), each started from the
// secret key: a string that differs from another in any byte lands in a
// chain of its own, for a few times the cost of copying it.
lu_hash BlockHash(const void* data, size_t bytes, size_t len)
{
    const auto* p = static_cast<const unsigned char*>(data);
    const HashKey& key = Key();
    constexpr int kLanes = 8;
    uint64_t lane[kLanes];
    for (int k = 0; k < kLanes; k++)
        lane[k] = (len + k * 0x9E3779B97F4A7C15ull) ^ key.k[k % 4] ^ Rotl(key.k[(k + 1) % 4], k);
    size_t i = 0;
    for (; i + 8 * kLanes <= bytes; i += 8 * kLanes)
        for (int k = 0; k < kLanes; k++) lane[k] = Step(lane[k], Load64(p + i + 8 * k));
    for (int k = 0; i + 8 <= bytes; i += 8, k++) lane[k] = Step(lane[k], Load64(p + i));
    uint64_t rest = 0;  // the last bytes (the length in the seeds tells how many)
    for (size_t k = 0; i + k < bytes; k++) rest |= uint64_t{p[i + k]} << (8 * k);
    lane[kLanes - 1] = Step(lane[kLanes - 1], rest);
    uint64_t h = lane[0];
    for (int k = 1; k < kLanes; k++) h = Fold(h, lane[k]);
    h = (h ^ key.k[2]) * 0x9E3779B97F4A7C15ull;
    return static_cast<lu_hash>(h ^ (h >> 29));
}

}  // namespace

lu_hash StrHash(const char* s, size_t len)
{
    if (len >= kBlockHashFrom) return BlockHash(s, len, len);
    return ShortHash(s, len);
}

lu_hash StrHashWide(const lua_WChar* s, size_t len)
{
    if (len >= kBlockHashFrom) return BlockHash(s, len * sizeof(lua_WChar), len);
    return ShortHash(s, len * sizeof(lua_WChar));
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
