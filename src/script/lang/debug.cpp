// The debug interface (stack levels, function information, locals, upvalues,
// hooks) and run-time error messages with positions and variable names.
#include "script/lang/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "script/lang/do.h"
#include "script/lang/func.h"
#include "script/lang/opcodes.h"
#include "script/lang/strings.h"
#include "script/lang/table.h"

namespace
{

// A call record runs script code exactly when its CI_C bit is clear.
inline bool IsLuaCI(const CallInfo* ci)
{
    return !(ci->state & CI_C);
}

// The called closure sits one slot below the record's base; this cast assumes a script record, so
// callers check IsLuaCI first.
inline Proto* ProtoOf(CallInfo* ci)
{
    return AsL(ci->base[-1].Cl())->p;
}

const char* TypeNameOf(const TValue* o)
{
    // Indexed by type tag up to LUA_TUPVAL; two tags share "userdata", which DebugOrderError
    // relies on, and a tag outside the range gives "?".
    static const char* const names[] = {"nil",    "boolean", "userdata", "number",
                                        "string", "table",   "function", "userdata",
                                        "thread", "wstring", "proto",    "upval"};
    return (o->tt >= 0 && o->tt <= LUA_TUPVAL) ? names[o->tt] : "?";
}

// The instruction that last set register reg before lastpc, found by
// running through the code and taking every forward jump that does not pass
// lastpc (so a value only set on a skipped path gets no name); -1 when none.
int LastSetter(const Proto* p, int lastpc, int reg)
{
    int last = -1;
    for (int pc = 0; pc < lastpc && pc < p->sizecode; pc++)
    {
        Instruction i = p->code[pc];
        OpCode op = GET_OPCODE(i);
        int a = GETARG_A(i);
        switch (op)
        {
            case OP_JMP:
            case OP_FORLOOP:
            case OP_TFORPREP:
            {
                // Only forward jumps landing at or before lastpc are followed; pc is set one short
                // because the loop adds one. Example: a JMP at pc 3 with sBx 4 and lastpc 10 gives
                // dest 8, so pc becomes 7, 4..7 are never read and a setter among them is not
                // recorded.
                int dest = pc + 1 + GETARG_sBx(i);
                if (pc < dest && dest <= lastpc) pc = dest - 1;
                break;
            }
            case OP_LOADNIL:
                // LOADNIL clears registers A through B inclusive.
                if (a <= reg && reg <= GETARG_B(i)) last = pc;
                break;
            case OP_CALL:
            case OP_TAILCALL:
                // A call leaves its results from A upward, so any register at or above A counts as
                // overwritten.
                if (reg >= a) last = pc;
                break;
            case OP_TFORLOOP:
                // The generic for writes its loop variables from A+2 upward.
                if (reg >= a + 2) last = pc;
                break;
            case OP_SELF:
                // SELF fills two registers: the method in A and the object in A+1.
                if (reg == a || reg == a + 1) last = pc;
                break;
            case OP_CLOSURE:
                if (reg == a) last = pc;
                // A closure is followed by one pseudo-instruction per upvalue; they are stepped
                // over, not decoded.
                pc += p->p[GETARG_Bx(i)]->nups;
                break;
            default:
                // Any other opcode counts as a setter when the mode table says it writes A.
                if (testOpMode(op, OpModesetA) && reg == a) last = pc;
                break;
        }
    }
    return last;
}

const char* KName(const Proto* p, int c)
{
    // c is an RK operand: only a constant holding a string yields a name; a register or a number
    // key gives "?".
    if (ISK(c) && INDEXK(c) < p->sizek && p->k[INDEXK(c)].IsString())
        return p->k[INDEXK(c)].Str()->Data();
    return "?";
}

const char* GetObjName(CallInfo* ci, int stackpos, const char** name, int depth = 0)
{
    // Returns the kind of name ("local", "global", "field", "method") and sets *name; native
    // records have no code to inspect, and depth bounds the chain of MOVEs followed.
    if (!IsLuaCI(ci) || depth > 20) return nullptr;
    Proto* p = ProtoOf(ci);
    int pc = DebugCurrentPc(nullptr, ci);
    *name = GetLocalName(p, stackpos + 1, pc);
    if (*name) return "local";
    int setter = LastSetter(p, pc, stackpos);
    if (setter < 0) return nullptr;
    Instruction i = p->code[setter];
    switch (GET_OPCODE(i))
    {
        case OP_GETGLOBAL:
        {
            int g = GETARG_Bx(i);
            if (g < p->sizek && p->k[g].IsString())
            {
                *name = p->k[g].Str()->Data();
                return "global";
            }
            return nullptr;
        }
        case OP_MOVE:
        {
            int a = GETARG_A(i), b = GETARG_B(i);
            // Only a copy from a lower register is followed, so each step moves down the frame.
            if (b < a) return GetObjName(ci, b, name, depth + 1);
            return nullptr;
        }
        case OP_GETTABLE:
            *name = KName(p, GETARG_C(i));
            return "field";
        case OP_SELF:
            *name = KName(p, GETARG_C(i));
            return "method";
        default:
            return nullptr;
    }
}

const char* GetFuncName(CallInfo* ci, const char** name)
{
    // The name comes from the caller's CALL instruction; a frame that replaced others by tail
    // calls has lost its real caller, and a native caller has no instruction to read.
    if ((IsLuaCI(ci) && ci->tailcalls > 0) || !IsLuaCI(ci - 1)) return nullptr;
    ci--;
    Proto* p = ProtoOf(ci);
    int pc = DebugCurrentPc(nullptr, ci);
    if (pc < 0 || pc >= p->sizecode) return nullptr;
    Instruction i = p->code[pc];
    // Handlers and iterators are called by other operations: they have no name.
    if (GET_OPCODE(i) != OP_CALL && GET_OPCODE(i) != OP_TAILCALL) return nullptr;
    return GetObjName(ci, GETARG_A(i), name);
}

bool IsInStack(CallInfo* ci, const TValue* o)
{
    // GetObjName's register number only means something for a value inside the current frame, so
    // the pointer is checked against base..top first.
    for (StkId p = ci->base; p < ci->top; p++)
        if (o == p) return true;
    return false;
}

void AddInfo(lua_State* L, const char* msg)
{
    CallInfo* ci = L->ci;
    // Pushes "source:line: msg" above msg only for a running script record other than the base
    // one; otherwise the bare message stays on top.
    if (IsLuaCI(ci) && ci != L->base_ci)
    {
        char buff[LUA_IDSIZE];
        int line = DebugCurrentLine(L, ci);
        ChunkId(buff, ProtoOf(ci)->source ? ProtoOf(ci)->source->Data() : "?", LUA_IDSIZE);
        PushFString(L, "%s:%d: %s", buff, line, msg);
    }
}

void FuncInfo(lua_Debug* ar, const TValue* func)
{
    Closure* cl = func->Cl();
    if (cl->isC)
    {
        ar->source = "=[C]";
        ar->linedefined = -1;
        ar->what = "C";
    }
    else
    {
        Proto* p = AsL(cl)->p;
        ar->source = p->source ? p->source->Data() : "=?";
        ar->linedefined = p->lineDefined;
        ar->what = (ar->linedefined == 0) ? "main" : "Lua";
    }
    ChunkId(ar->short_src, ar->source, LUA_IDSIZE);
}

}  // namespace

// ---------------------------------------------------------------------------
// Positions

int DebugCurrentPc(lua_State*, CallInfo* ci)
{
    // savedpc points past the current instruction, hence the -1; native records have no pc.
    if (!IsLuaCI(ci)) return -1;
    // The interpreter publishes its position in savedpc before anything that
    // can look at it.
    return static_cast<int>(ci->savedpc - ProtoOf(ci)->code) - 1;
}

int DebugCurrentLine(lua_State* L, CallInfo* ci)
{
    int pc = DebugCurrentPc(L, ci);
    if (pc < 0) return -1;
    Proto* p = ProtoOf(ci);
    // 0 when the prototype has no line table or pc lies beyond it.
    return (p->lineinfo && pc < p->sizelineinfo) ? p->lineinfo[pc] : 0;
}

// ---------------------------------------------------------------------------
// Errors

// A string error carries its place in its text; any other value has it
// noted beside it, for the host that reports it (lua_errorwhere).
static void NoteErrorPlace(lua_State* L)
{
    const TValue* v = L->top - 1;
    // errwhere is emptied before the walk, so if no level has a line the value keeps no place.
    if (v->IsString() || v->IsNumber()) return;
    global_State* g = G(L);
    g->errvalue = *v;
    g->errwhere[0] = '\0';
    lua_Debug ar;
    // Levels run outward from the innermost; native levels report line -1, so the first script
    // level with a positive line wins.
    for (int level = 0; lua_getstack(L, level, &ar); ++level)
    {
        if (lua_getinfo(L, "Sl", &ar) != 0 && ar.currentline > 0)
        {
            std::snprintf(g->errwhere, sizeof g->errwhere, "%s:%d", ar.short_src, ar.currentline);
            return;
        }
    }
}

void DebugNoteError(lua_State* L, int status)
{
    global_State* g = G(L);
    char* out = g->lasterror;
    const size_t room = sizeof g->lasterror;
    // Memory and handler errors get fixed text rather than the value on top.
    if (status == LUA_ERRMEM)
    {
        std::snprintf(out, room, "not enough memory");
        return;
    }
    if (status == LUA_ERRERR)
    {
        std::snprintf(out, room, "error in error handling");
        return;
    }
    // An empty stack leaves the text empty.
    if (L->stack == nullptr || L->top <= L->stack)
    {
        out[0] = '\0';
        return;
    }
    const TValue* v = L->top - 1;
    // The precision is capped at room and snprintf keeps room-1 characters plus the terminator;
    // the recorded place is used only when this is the very value NoteErrorPlace saw, so a stale
    // place is never attached.
    if (v->IsString())
        std::snprintf(out, room, "%.*s",
                      static_cast<int>(v->Str()->len < room ? v->Str()->len : room),
                      v->Str()->Data());
    else if (v->IsNumber())
        std::snprintf(out, room, "%.14g", v->Num());
    else if (g->errwhere[0] != '\0' && RawEqualObj(v, &g->errvalue))
        std::snprintf(out, room, "%s: (error value: %s)", g->errwhere, TypeNameOf(v));
    else
        std::snprintf(out, room, "(error value: %s)", TypeNameOf(v));
}

void DebugErrorMsg(lua_State* L)
{
    // The text is kept before the handler runs, since the handler may replace the value.
    NoteErrorPlace(L);
    DebugNoteError(L, LUA_ERRRUN);
    if (L->errfunc != 0)
    {
        // errfunc is kept as a stack offset because the stack can move.
        StkId errfunc = RestoreStack(L, L->errfunc);
        // A handler that is not a function turns this into an error in error handling.
        if (!errfunc->IsFunction()) DoThrow(L, LUA_ERRERR);
        *L->top = *(L->top - 1);
        *(L->top - 1) = *errfunc;
        DoIncrTop(L);
        DoCall(L, L->top - 2, 1);
    }
    DoThrow(L, LUA_ERRRUN);
}

void DebugRunError(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    // The plain message stays on the stack under the placed copy AddInfo pushes; the top one is
    // what is raised.
    const char* msg = PushVFString(L, fmt, argp);
    va_end(argp);
    AddInfo(L, msg);
    DebugErrorMsg(L);
}

void DebugPlacedError(lua_State* L, bool runHandler, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    const char* msg = PushVFString(L, fmt, argp);
    va_end(argp);
    lua_Debug ar;
    // Unlike DebugRunError this skips native levels, so an error inside a native function gets the
    // position of the nearest script line; with no such level the bare message is raised.
    for (int level = 0; lua_getstack(L, level, &ar); ++level)
    {
        if (lua_getinfo(L, "Sl", &ar) != 0 && ar.currentline > 0)
        {
            PushFString(L, "%s:%d: %s", ar.short_src, ar.currentline, msg);
            break;
        }
    }
    if (runHandler) DebugErrorMsg(L);
    // DebugErrorMsg never returns, so these two lines run only without the handler.
    DebugNoteError(L, LUA_ERRRUN);
    DoThrow(L, LUA_ERRRUN);
}

void DebugPlainError(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    PushVFString(L, fmt, argp);
    va_end(argp);
    DebugErrorMsg(L);
}

void DebugTypeError(lua_State* L, const TValue* o, const char* op)
{
    const char* name = nullptr;
    const char* t = TypeNameOf(o);
    // The register index is the value's offset from the frame base. Example: a nil at base+3 last
    // set by GETGLOBAL of "foo" with op "call" gives "attempt to call global `foo' (a nil value)".
    const char* kind =
        IsInStack(L->ci, o) ? GetObjName(L->ci, static_cast<int>(o - L->base), &name) : nullptr;
    if (kind)
        DebugRunError(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
    else
        DebugRunError(L, "attempt to %s a %s value", op, t);
}

void DebugConcatError(lua_State* L, StkId p1, StkId p2)
{
    // If the first operand is a string the second is blamed, otherwise the first.
    if (p1->IsString()) p1 = p2;
    DebugTypeError(L, p1, "concatenate");
}

void DebugArithError(lua_State* L, const TValue* p1, const TValue* p2)
{
    lua_Number n;
    bool firstConverts = p1->IsNumber() ||
                         (p1->IsString() && TextToNumber(p1->Str()->Data(), p1->Str()->len, &n)) ||
                         (p1->IsWString() && WideToNumber(p1->Str()->WData(), p1->Str()->len, &n));
    // The second operand is blamed only when the first converts to a number. Example: "10" + {}
    // converts "10", so the table is reported.
    if (!firstConverts) p2 = p1;
    DebugTypeError(L, p2, "perform arithmetic on");
}

void DebugOrderError(lua_State* L, const TValue* p1, const TValue* p2)
{
    const char* t1 = TypeNameOf(p1);
    const char* t2 = TypeNameOf(p2);
    // By name: a light and a full userdata are both "userdata".
    if (std::strcmp(t1, t2) == 0)
        DebugRunError(L, "attempt to compare two %s values", t1);
    else
        DebugRunError(L, "attempt to compare %s with %s", t1, t2);
}

// ---------------------------------------------------------------------------
// Public debug API

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count)
{
    // Unknown bits are dropped, a count hook overrides the loop mask, and a null hook or empty
    // mask turns hooks off entirely; the countdown restarts at count.
    mask &= LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT | LUA_MASKLOOP;
    if (mask & LUA_MASKCOUNT) mask &= ~LUA_MASKLOOP;
    if (func == nullptr || mask == 0)
    {
        mask = 0;
        func = nullptr;
    }
    L->hook = func;
    L->basehookcount = count;
    L->hookcount = count;
    L->hookmask = static_cast<lu_byte>(mask);
    L->hookinit = 0;
    return 1;
}

lua_Hook lua_gethook(lua_State* L)
{
    return L->hook;
}
int lua_gethookmask(lua_State* L)
{
    // kHookCountDue is an internal flag and is hidden from callers.
    return L->hookmask & ~kHookCountDue;
}
int lua_gethookcount(lua_State* L)
{
    return L->basehookcount;
}

void lua_countsteps(lua_State* L, int steps)
{
    // The hook runs as soon as the countdown reaches zero. Example: base 1000, count 30, steps 50
    // gives -20, so the count resets to 1000 and the hook runs.
    if (!(L->hookmask & (LUA_MASKLOOP | LUA_MASKCOUNT))) return;
    L->hookcount -= steps;
    if (L->hookcount > 0) return;
    L->hookcount = L->basehookcount;
    DoCallHook(L, LUA_HOOKCOUNT, -1);
}

// A stretch of bytes as steps: one each 256 bytes.
static int BytesAsSteps(size_t bytes)
{
    // One step per 256 bytes, clamped to the int range: 1000 bytes is 3 steps, under 256 is none.
    const size_t steps = bytes / 256;
    return steps > 0x7fffffff ? 0x7fffffff : static_cast<int>(steps);
}

void lua_countbytes(lua_State* L, size_t bytes)
{
    if (const int steps = BytesAsSteps(bytes); steps > 0) lua_countsteps(L, steps);
}

void lua_chargesteps(lua_State* L, int steps)
{
    // Unlike lua_countsteps this never calls the hook: reaching the count zeroes it and raises
    // kHookCountDue instead. Example: count 30 and 30 steps sets the flag.
    if (!(L->hookmask & (LUA_MASKLOOP | LUA_MASKCOUNT)) || steps <= 0) return;
    if (steps < L->hookcount)
    {
        L->hookcount -= steps;
        return;
    }
    L->hookcount = 0;
    L->hookmask = static_cast<lu_byte>(L->hookmask | kHookCountDue);
}

void lua_chargebytes(lua_State* L, size_t bytes)
{
    lua_chargesteps(L, BytesAsSteps(bytes));
}

int lua_getstack(lua_State* L, int level, lua_Debug* ar)
{
    CallInfo* ci;
    // Each script record's tailcalls add lost levels. Example: the current record has 2 tail calls
    // and level is 2: level becomes 1, then -1, so i_ci is 0, the "(tail call)" placeholder
    // lua_getinfo reports.
    for (ci = L->ci; level > 0 && ci > L->base_ci; ci--)
    {
        level--;
        if (IsLuaCI(ci)) level -= ci->tailcalls;
    }
    // Reaching the base record means the level does not exist.
    if (level > 0 || ci == L->base_ci) return 0;
    ar->i_ci = level < 0 ? 0 : static_cast<int>(ci - L->base_ci);
    return 1;
}

int lua_getdepth(lua_State* L)
{
    return static_cast<int>(L->ci - L->base_ci);
}

int lua_getstackat(lua_State* L, int depth, lua_Debug* ar)
{
    // Depth indexes records directly, 1 being the outermost, without counting tail calls.
    if (depth < 1 || depth > L->ci - L->base_ci) return 0;
    ar->i_ci = depth;
    return 1;
}

int lua_iscalledbyscript(lua_State* L, int depth)
{
    if (depth < 1 || depth > L->ci - L->base_ci) return 0;
    CallInfo* ci = L->base_ci + depth;
    // A record with tail calls replaced a script frame, so it counts as called by script;
    // functions started by other operations, such as handlers or iterators, give 0.
    if (IsLuaCI(ci) && ci->tailcalls > 0) return 1;
    CallInfo* caller = ci - 1;
    if (!IsLuaCI(caller)) return 0;
    Proto* p = ProtoOf(caller);
    const int pc = DebugCurrentPc(nullptr, caller);
    if (pc < 0 || pc >= p->sizecode) return 0;
    const OpCode op = GET_OPCODE(p->code[pc]);
    return op == OP_CALL || op == OP_TAILCALL ? 1 : 0;
}

unsigned lua_getentrycount(lua_State* L)
{
    return L->entries;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar)
{
    StkId f = nullptr;
    CallInfo* ci = nullptr;
    // With '>' the function is taken from the top and popped; i_ci 0 is a tail-call level with no
    // function or record.
    if (*what == '>')
    {
        f = L->top - 1;
        if (!f->IsFunction()) DebugRunError(L, "value for `lua_getinfo' is not a function");
        what++;
        L->top--;
    }
    else if (ar->i_ci != 0)
    {
        ci = L->base_ci + ar->i_ci;
        f = ci->base - 1;
    }
    int status = 1;
    TValue fv;
    // The function is copied because 'f' pushes and can move the stack under f.
    if (f) fv = *f;
    for (; *what; what++)
    {
        switch (*what)
        {
            case 'S':
                if (f == nullptr)
                {
                    ar->source = "=(tail call)";
                    ar->linedefined = -1;
                    ar->what = "tail";
                    ChunkId(ar->short_src, ar->source, LUA_IDSIZE);
                }
                else
                {
                    FuncInfo(ar, &fv);
                }
                break;
            case 'l':
                ar->currentline = ci ? DebugCurrentLine(L, ci) : -1;
                break;
            case 'u':
                ar->nups = f ? fv.Cl()->nupvalues : 0;
                break;
            case 'n':
                ar->namewhat = ci ? GetFuncName(ci, &ar->name) : nullptr;
                if (ar->namewhat == nullptr)
                {
                    ar->namewhat = "";
                    ar->name = nullptr;
                }
                break;
            case 'f':
                if (f)
                    *L->top = fv;
                else
                    L->top->SetNil();
                DoIncrTop(L);
                break;
            // An unknown letter only makes the result 0; the other letters are still filled in.
            default:
                status = 0;
        }
    }
    return status;
}

const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n)
{
    CallInfo* ci = L->base_ci + ar->i_ci;
    if (ar->i_ci == 0 || !IsLuaCI(ci)) return nullptr;
    // n is 1-based and maps to register n-1; a value is pushed only when a live local has that
    // name.
    const char* name = GetLocalName(ProtoOf(ci), n, DebugCurrentPc(L, ci));
    if (name)
    {
        *L->top = ci->base[n - 1];
        DoIncrTop(L);
    }
    return name;
}

const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n)
{
    CallInfo* ci = L->base_ci + ar->i_ci;
    // The new value is popped in every case, even when nothing is set.
    L->top--;
    if (ar->i_ci == 0 || !IsLuaCI(ci)) return nullptr;
    const char* name = GetLocalName(ProtoOf(ci), n, DebugCurrentPc(L, ci));
    // Names starting with '(' are the loops' own state: not writable.
    if (name == nullptr || name[0] == '(') return nullptr;
    ci->base[n - 1] = *L->top;
    return name;
}

static const char* AuxUpvalue(lua_State* L, int funcindex, int n, TValue** val)
{
    lua_pushvalue(L, funcindex);
    TValue f = *(L->top - 1);
    L->top--;
    // The value at funcindex is pushed and popped only to resolve the index to a function.
    if (!f.IsFunction()) return nullptr;
    Closure* cl = f.Cl();
    if (n < 1 || n > cl->nupvalues) return nullptr;
    if (cl->isC)
    {
        *val = &AsC(cl)->Upvalues()[n - 1];
        return "";
    }
    LClosure* l = AsL(cl);
    *val = l->Upvals()[n - 1]->v;
    Proto* p = l->p;
    return (n - 1 < p->sizeupvalues && p->upvalues[n - 1]) ? p->upvalues[n - 1]->Data() : "";
}

const char* lua_getupvalue(lua_State* L, int funcindex, int n)
{
    TValue* val = nullptr;
    const char* name = AuxUpvalue(L, funcindex, n, &val);
    if (name)
    {
        *L->top = *val;
        DoIncrTop(L);
    }
    return name;
}

const char* lua_setupvalue(lua_State* L, int funcindex, int n)
{
    TValue* val = nullptr;
    const char* name = AuxUpvalue(L, funcindex, n, &val);
    // The new value is popped even when n is out of range.
    L->top--;
    if (name) *val = *L->top;
    return name;
}
