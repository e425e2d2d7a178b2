// Speed of the script compiler on a generated script of typical shape
// (functions, loops, tables, calls, string building). Baseline in the same
// run: scanning the same text with the lexer alone. Also: long chains of one
// construct, and interning strings, alike or ordinary, and short strings
// computed to collide under the hash short strings once had, against random
// ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/lang/lexer.h"
#include "script/lang/lua.h"
#include "script/lang/parser.h"
#include "script/lib/auxlib.h"
#include "KeepHeapBlocks.h"

namespace
{

std::string MakeScript(int functions)
{
    std::string s;
    for (int i = 0; i < functions; i++)
    {
        std::string n = std::to_string(i);
        s += "local function f" + n + "(a, b, ...)\n";
        s += "  local t = {&4 &8 1, 2, 3, x = a, y = \"s" + n + "\", z = L\"w" + n + "\"}\n";
        s += "  for i = 1, 10 do\n";
        s += "    if i == 3 then continue end\n";
        s += "    t[i] = (a * i & 0xFF) + (b or 0) << 2\n";
        s += "  end\n";
        s += "  for k, v in pairs(t) do print(k, v .. \"!\") end\n";
        s += "  while a > 0 and not b do a = a - 1 if a == 5 then break end end\n";
        s += "  return function() return t, a, b end\n";
        s += "end\n";
    }
    return s;
}

const std::string& Script()
{
    static const std::string s = MakeScript(200);  // about 2,000 lines
    return s;
}

struct Input
{
    const std::string* text;
    size_t pos;
    static int Next(void* ud)
    {
        auto* in = static_cast<Input*>(ud);
        if (in->pos >= in->text->size()) return -1;
        return static_cast<unsigned char>((*in->text)[in->pos++]);
    }
};

// Scans the whole text; returns the token count.
int LexAll(const std::string& src)
{
    Input in{&src, 0};
    LexState ls;
    LexSetInput(&ls, LexInput{Input::Next, &in}, false, "=bench");
    int n = 0;
    for (LexNext(&ls); ls.t.token != TK_EOS; LexNext(&ls)) n++;
    return n;
}

void BM_LexOnly(benchmark::State& state)
{
    const std::string& src = Script();
    for (auto _ : state) benchmark::DoNotOptimize(LexAll(src));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_LexOnly)->Unit(benchmark::kMillisecond);

void BM_Compile(benchmark::State& state)
{
    const std::string& src = Script();
    for (auto _ : state)
    {
        auto f = CompileString(src, "=bench");
        benchmark::DoNotOptimize(f.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond);

struct Reader
{
    const std::string* text;
    bool done;
    static const char* Read(lua_State*, void* ud, size_t* size)
    {
        auto* r = static_cast<Reader*>(ud);
        if (r->done)
        {
            *size = 0;
            return nullptr;
        }
        r->done = true;
        *size = r->text->size();
        return r->text->data();
    }
};

// The whole load: compile plus engine prototypes with interned strings.
void BM_Load(benchmark::State& state)
{
    const std::string& src = Script();
    lua_State* L = lua_open();
    for (auto _ : state)
    {
        Reader r{&src, false};
        if (lua_load(L, Reader::Read, &r, "=bench") != 0)
        {
            state.SkipWithError("load failed");
            break;
        }
        lua_settop(L, 0);
    }
    lua_close(L);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

int AppendChunk(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 0;
}

// Loading the same script's precompiled chunk: reading, every size checked
// against the bytes left, and the bytecode checker on every function.
void BM_LoadChunk(benchmark::State& state)
{
    lua_State* L = lua_open();
    Reader src{&Script(), false};
    std::string chunk;
    if (lua_load(L, Reader::Read, &src, "=bench") != 0 || lua_dump(L, AppendChunk, &chunk) != 1)
    {
        state.SkipWithError("dump failed");
        lua_close(L);
        return;
    }
    lua_settop(L, 0);
    for (auto _ : state)
    {
        Reader r{&chunk, false};
        if (lua_load(L, Reader::Read, &r, "=bench") != 0)
        {
            state.SkipWithError("load failed");
            break;
        }
        lua_settop(L, 0);
    }
    lua_close(L);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}
BENCHMARK(BM_LoadChunk)->Unit(benchmark::kMillisecond);

// Long chains, as a hostile or generated script may hold them: 8,000 and
// 64,000 terms of `or' (the longer one is refused at its end, "control
// structure too long", after the whole compile) and of `elseif'. Baseline in
// the same run: lexing the same text.
std::string Chain(int kind, int terms)
{
    const char* piece = kind == 0 ? "a or " : "elseif a then ";
    std::string s = kind == 0 ? "x = " : "if a then ";
    for (int i = 1; i < terms; i++) s += piece;
    return s + (kind == 0 ? "a" : "end");
}

void BM_LexChain(benchmark::State& state)
{
    const std::string src =
        Chain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(LexAll(src));
}
BENCHMARK(BM_LexChain)->ArgsProduct({{0, 1}, {8000, 64000}})->Unit(benchmark::kMillisecond);

void BM_CompileChain(benchmark::State& state)
{
    const std::string src =
        Chain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        try
        {
            auto f = CompileString(src, "=bench");
            benchmark::DoNotOptimize(f.get());
        }
        catch (const CompileError&)
        {
        }
    }
}
BENCHMARK(BM_CompileChain)->ArgsProduct({{0, 1}, {8000, 64000}})->Unit(benchmark::kMillisecond);

// Interning 64,000 strings of 64 bytes into a new state, each kept in a
// table: strings that differ only in bytes 0 to 2 (which a hash sampling every
// third byte from the end never read) against strings that differ in bytes
// that sample read (baseline).
void InternSet(benchmark::State& state, size_t len, int count, bool alike)
{
    std::string s(len, 'x');
    for (auto _ : state)
    {
        state.PauseTiming();
        lua_State* L = lua_open();
        lua_newtable(L);
        state.ResumeTiming();
        for (int i = 0; i < count; i++)
        {
            // Alike: bytes 0 to 2. Otherwise the last byte and those one and
            // two sample steps before it, which the sampling hash read.
            size_t stride = alike ? 1 : (len >> 5) + 1;
            size_t at = alike ? 0 : len - 1 - 2 * stride;
            s[at] = static_cast<char>('A' + i % 40);
            s[at + stride] = static_cast<char>('A' + i / 40 % 40);
            s[at + 2 * stride] = static_cast<char>('A' + i / 1600 % 40);
            lua_pushlstring(L, s.data(), s.size());
            lua_rawseti(L, -2, i + 1);
        }
        state.PauseTiming();
        lua_close(L);
        state.ResumeTiming();
    }
}

void BM_InternAlike(benchmark::State& state)
{
    InternSet(state, 64, 64000, true);
}
BENCHMARK(BM_InternAlike)->Unit(benchmark::kMillisecond);

void BM_InternDistinct(benchmark::State& state)
{
    InternSet(state, 64, 64000, false);
}
BENCHMARK(BM_InternDistinct)->Unit(benchmark::kMillisecond);

// 9-byte strings that all shared one hash when short strings were hashed
// from their length alone (every byte from the last shifted and added in):
// three blocks of three bytes (1 to 127), each one of the 47 or 48 that take
// the running hash to the same value, found ahead as a script's author
// could. Random ones of the same length and bytes are the baseline.
std::vector<std::string> ShortStrings(size_t count, bool colliding)
{
    std::vector<std::string> out;
    std::string s(9, ' ');
    if (!colliding)
    {
        uint32_t x = 12345;
        while (out.size() < count)
        {
            for (char& c : s)
            {
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(1 + (x >> 16) % 127);
            }
            out.push_back(s);
        }
        return out;
    }
    const auto step = [](uint32_t h, uint32_t c) { return h ^ ((h << 5) + (h >> 2) + c); };
    const uint32_t reached[3] = {0x00060918u, 0x1E4113E2u, 0x2A50B630u};
    uint32_t h = 9;
    std::vector<uint32_t> blocks[3];
    for (int b = 0; b < 3; b++)
    {
        for (uint32_t x = 1; x < 128; x++)
            for (uint32_t y = 1; y < 128; y++)
                for (uint32_t z = 1; z < 128; z++)
                    if (step(step(step(h, x), y), z) == reached[b])
                        blocks[b].push_back(x | y << 7 | z << 14);
        h = reached[b];
    }
    for (uint32_t a : blocks[0])
        for (uint32_t b : blocks[1])
            for (uint32_t c : blocks[2])
            {
                if (out.size() == count) return out;
                const uint32_t packed[3] = {a, b, c};
                for (int k = 0; k < 3; k++)
                    for (int j = 0; j < 3; j++)
                        s[8 - 3 * k - j] = static_cast<char>(packed[k] >> (7 * j) & 127);
                out.push_back(s);
            }
    return out;
}

// Interns every string into a new state's table each round; only the
// interning is timed.
void InternIntoFreshStates(benchmark::State& state, const std::vector<std::string>& strings)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        lua_State* L = lua_open();
        lua_newtable(L);
        state.ResumeTiming();
        for (size_t i = 0; i < strings.size(); i++)
        {
            lua_pushlstring(L, strings[i].data(), strings[i].size());
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        state.PauseTiming();
        lua_close(L);
        state.ResumeTiming();
    }
}

// Interning 64,000 short strings into a new state, each kept in a table:
// state.range(0) 1 for the colliding set, 0 for random ones.
void BM_InternShort(benchmark::State& state)
{
    const std::vector<std::string> strings = ShortStrings(64000, state.range(0) != 0);
    InternIntoFreshStates(state, strings);
}
BENCHMARK(BM_InternShort)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Loading a chunk that is one table of the same 64,000 strings as literals
// (each byte escaped).
void BM_LoadShortLiterals(benchmark::State& state)
{
    std::string chunk = "return {";
    for (const std::string& s : ShortStrings(64000, state.range(0) != 0))
    {
        chunk += '"';
        for (char c : s) chunk += "\\" + std::to_string(static_cast<unsigned char>(c));
        chunk += "\",";
    }
    chunk += "}";
    for (auto _ : state)
    {
        state.PauseTiming();
        lua_State* L = lua_open();
        state.ResumeTiming();
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=literals") != 0)
            state.SkipWithError("the chunk did not load");
        state.PauseTiming();
        lua_close(L);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadShortLiterals)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 65,536 strings of 384 bytes of 'a' with a subset of 16 changes, each a
// pair of words eight apart (of one lane of a hash that runs eight): the
// first word's top bit flipped, the second lowered by 2^30. A lane hash
// that added each word in, multiplied and rotated let each change cancel
// for half of all keys. state.range(0) 1 for those, 0 for the same
// changes made where they cannot cancel (the baseline).
void BM_InternCancelling(benchmark::State& state)
{
    const bool crafted = state.range(0) != 0;
    std::vector<std::string> strings;
    for (uint32_t i = 0; i < 65536; i++)
    {
        std::string s(384, 'a');
        for (int c = 0; c < 16; c++)
        {
            if (!(i >> c & 1)) continue;
            const size_t word = size_t(16 * (c / 8) + c % 8), next = word + 8;
            if (crafted)
            {
                s[word * 8 + 7] = static_cast<char>(s[word * 8 + 7] ^ 0x80);
                s[next * 8 + 3] = static_cast<char>(s[next * 8 + 3] - 0x40);
            }
            else
            {
                s[word * 8] = 'b';
                s[next * 8 + 7] = 'b';
            }
        }
        strings.push_back(s);
    }
    InternIntoFreshStates(state, strings);
}
BENCHMARK(BM_InternCancelling)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Ordinary interning, for the cost of hashing every byte of a long string:
// 4,000 distinct strings of 16, of 64 and of 1,024 bytes, and 64 of 65,536
// bytes.
void BM_InternOrdinary(benchmark::State& state)
{
    InternSet(state, static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)), false);
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_InternOrdinary)
    ->Args({16, 4000})
    ->Args({64, 4000})
    ->Args({1024, 4000})
    ->Args({65536, 64})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// As in bench_vm: the C heap keeps its blocks, so that the code vectors of
// a long chain (a few MB) are not mapped afresh and faulted in page by page
// on every round, which made the 64,000-term rows three times their
// length's share on this machine.
int main(int argc, char** argv)
{
    return RunBenchmarksKeepingHeapBlocks(argc, argv);
}
