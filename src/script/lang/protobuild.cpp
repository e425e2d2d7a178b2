// protobuild.cpp - the bridge between the compiler and the engine: the
// loader's entry ParseChunk, engine prototypes built from compiled trees, and
// the reserved words interned when a state is made.
#include <cstring>
#include <memory>
#include <new>

#include "script/lang/do.h"
#include "script/lang/func.h"
#include "script/lang/lua.h"
#include "script/lang/memory.h"
#include "script/lang/object.h"
#include "script/lang/parser.h"
#include "script/lang/stream.h"
#include "script/lang/strings.h"

void LexInitReserved(lua_State* L)
{
    for (int i = 0; i < NUM_RESERVED; i++)
    {
        LString* ts = StrNewZ(L, luaX_tokens[i]);
        StrFix(ts);
        ts->reserved = static_cast<lu_byte>(i + 1);
    }
}

namespace
{

// Source bytes read per step counted toward the loop-counting hook.
constexpr int kSourceBytesPerStep = 256;

// The compiler's input. Its reading counts toward the hook, so that a
// compile a script asked for is watched from inside as the script's own
// loops are; a hook that raises there unwinds through the compiler, whose
// tree is its own memory and goes with it.
struct CountedInput
{
    Stream* z;
    int left = kSourceBytesPerStep;
};

// A loaded compile's meter: its work counts toward the hook as the reading
// does, and what its tree and tables hold is in use in the state (refused
// past its ceiling) until the compile is over, however it ends.
struct LoaderMeter final : CompileMeter
{
    explicit LoaderMeter(lua_State* state) : L(state) {}
    LoaderMeter(const LoaderMeter&) = delete;
    LoaderMeter& operator=(const LoaderMeter&) = delete;
    ~LoaderMeter() { MemRelease(L, held); }

    void Steps(size_t steps) override
    {
        lua_countsteps(L, static_cast<int>(steps > 0x7fffffff ? 0x7fffffff : steps));
    }
    void Hold(size_t bytes) override
    {
        MemCharge(L, bytes);
        held += bytes;
    }

    lua_State* L;
    size_t held = 0;
};

int StreamNext(void* ud)
{
    CountedInput* in = static_cast<CountedInput*>(ud);
    if (--in->left == 0)
    {
        in->left = kSourceBytesPerStep;
        lua_countsteps(in->z->L, 1);
    }
    return StreamGetc(in->z);
}

}  // namespace

namespace
{

// Bytes of prototypes built per step counted toward the loop-counting hook.
constexpr size_t kBuiltBytesPerStep = 256;

struct Builder
{
    lua_State* L;
    size_t built = 0;  // bytes built not yet counted

    void Count(size_t bytes)
    {
        built += bytes;
        if (built < kBuiltBytesPerStep) return;
        size_t steps = built / kBuiltBytesPerStep;
        built %= kBuiltBytesPerStep;
        lua_countsteps(L, static_cast<int>(steps > 0x7fffffff ? 0x7fffffff : steps));
    }

    Proto* Build(const CompiledProto& c, const CompiledProto* parent, LString* parentSource);
};

Proto* Builder::Build(const CompiledProto& c, const CompiledProto* parent, LString* parentSource)
{
    Proto* f = ProtoNew(L);
    // Keep the prototype reachable from the stack while its parts are made.
    L->top->SetObj(f);
    DoIncrTop(L);
    // Nested functions share their chunk's name: it is interned once.
    if (parent != nullptr && c.source == parent->source)
        f->source = parentSource;
    else if (c.source)
        f->source = StrNew(L, c.source->data(), c.source->size());
    else
        f->source = StrNew(L, "?", 1);
    f->lineDefined = c.lineDefined;
    f->numparams = static_cast<lu_byte>(c.numparams);
    f->is_vararg = c.is_vararg ? 1 : 0;
    f->maxstacksize = static_cast<lu_byte>(c.maxstacksize);
    f->nups = static_cast<lu_byte>(c.upvalues.size());

    size_t ncode = c.code.size();
    f->code = MemNewVector<Instruction>(L, ncode);
    f->sizecode = static_cast<int>(ncode);
    std::memcpy(f->code, c.code.data(), ncode * sizeof(Instruction));
    f->lineinfo = MemNewVector<int>(L, c.lineinfo.size());
    f->sizelineinfo = static_cast<int>(c.lineinfo.size());
    std::memcpy(f->lineinfo, c.lineinfo.data(), c.lineinfo.size() * sizeof(int));

    size_t nk = c.k.size();
    f->k = MemNewVector<TValue>(L, nk);
    for (size_t i = 0; i < nk; i++) f->k[i].SetNil();
    f->sizek = static_cast<int>(nk);
    for (size_t i = 0; i < nk; i++)
    {
        const KConstant& k = c.k[i];
        switch (k.type)
        {
            case LUA_TNUMBER:
                f->k[i].SetNum(k.n);
                break;
            case LUA_TSTRING:
                f->k[i].SetStr(StrNew(L, k.s.data(), k.s.size()));
                break;
            case LUA_TWSTRING:
                f->k[i].SetStr(
                    StrNewWide(L, reinterpret_cast<const lua_WChar*>(k.w.data()), k.w.size()));
                break;
            default:
                break;  // nil
        }
    }

    size_t nloc = c.locvars.size();
    f->locvars = MemNewVector<LocVar>(L, nloc);
    for (size_t i = 0; i < nloc; i++)
        f->locvars[i] = LocVar{nullptr, c.locvars[i].startpc, c.locvars[i].endpc};
    f->sizelocvars = static_cast<int>(nloc);
    for (size_t i = 0; i < nloc; i++)
        f->locvars[i].varname = StrNew(L, c.locvars[i].name.data(), c.locvars[i].name.size());

    size_t nup = c.upvalues.size();
    f->upvalues = MemNewVector<LString*>(L, nup);
    for (size_t i = 0; i < nup; i++) f->upvalues[i] = nullptr;
    f->sizeupvalues = static_cast<int>(nup);
    for (size_t i = 0; i < nup; i++)
        f->upvalues[i] = StrNew(L, c.upvalues[i].data(), c.upvalues[i].size());

    size_t np = c.p.size();
    f->p = MemNewVector<Proto*>(L, np);
    for (size_t i = 0; i < np; i++) f->p[i] = nullptr;
    f->sizep = static_cast<int>(np);
    for (size_t i = 0; i < np; i++) f->p[i] = Build(*c.p[i], &c, f->source);

    Count(sizeof(Proto) + ncode * (sizeof(Instruction) + sizeof(int)) + nk * sizeof(TValue) +
          nloc * sizeof(LocVar) + (nup + np) * sizeof(void*));
    L->top--;
    return f;
}

}  // namespace

Proto* MakeProto(lua_State* L, const CompiledProto& c)
{
    Builder builder{L};
    return builder.Build(c, nullptr, nullptr);
}

Proto* ParseChunk(lua_State* L, Stream* z, TextBuffer* buff)
{
    (void)buff;  // the lexer keeps its own token text
    std::unique_ptr<CompiledProto> compiled;
    const char* name = z->name ? z->name : "?";
    LoaderMeter meter(L);
    int status = 0;
    std::string message;
    try
    {
        CountedInput in{z};
        compiled = CompileSource(LexInput{StreamNext, &in}, z->wide != 0,
                                 std::make_shared<const std::string>(name), &meter);
    }
    catch (CompileError& e)
    {
        status = e.status;
        message = std::move(e.message);
    }
    catch (std::bad_alloc&)
    {
        status = LUA_ERRMEM;
    }
    // Raise outside the handlers: the engine's error unwinding is itself an
    // exception and must not start from inside a catch block of ours.
    if (status == LUA_ERRMEM) DoThrow(L, LUA_ERRMEM);
    if (status != 0)
    {
        PushFString(L, "%s", message.c_str());
        DoThrow(L, status);
    }
    return MakeProto(L, *compiled);
}
