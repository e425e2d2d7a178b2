// Speed of the script compiler on a generated script of typical shape
// (functions, loops, tables, calls, string building). Baseline in the same
// run: scanning the same text with the lexer alone. Also: long chains of one
// construct, and interning strings, alike or ordinary.
#include <benchmark/benchmark.h>

#include <string>

#include "script/lang/lexer.h"
#include "script/lang/lua.h"
#include "script/lang/parser.h"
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

// Ordinary interning, for the cost of hashing every byte of a long string:
// 4,000 distinct strings of 16 bytes (hashed as always), of 64 and of 1,024
// bytes, and 64 of 65,536 bytes.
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
