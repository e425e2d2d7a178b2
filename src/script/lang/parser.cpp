// parser.cpp - recursive-descent parser driving the code generator in one
// pass: scopes and registers of locals, upvalue resolution, statements
// (with continue and numbered break/continue), expressions by priority, and
// table constructors with size hints.
#include "script/lang/parser.h"

#include <cmath>
#include <new>

#include "script/lang/lua.h"
#include "script/lang/object.h"

namespace
{

// ---------------------------------------------------------------------------
// Token helpers

void Next(LexState* ls)
{
    LexNext(ls);
}

// Consumes the current token only when it equals c and reports whether it did, so optional
// separators such as ';' or ',' can be skipped without raising an error.
bool TestNext(LexState* ls, int c)
{
    if (ls->t.token != c) return false;
    Next(ls);
    return true;
}

[[noreturn]] void ErrorExpected(LexState* ls, int token)
{
    // The message quotes the token's printed form between ` and ', for example "`then' expected";
    // LexSyntaxError must not return, since this function is declared [[noreturn]].
    LexSyntaxError(ls, "`" + LexToken2Str(token) + "' expected");
}

void Check(LexState* ls, int c)
{
    if (ls->t.token != c) ErrorExpected(ls, c);
}

void CheckNext(LexState* ls, int c)
{
    Check(ls, c);
    Next(ls);
}

void CheckCondition(LexState* ls, bool c, const char* msg)
{
    if (!c) LexSyntaxError(ls, msg);
}

void CheckMatch(LexState* ls, int what, int who, int where)
{
    if (TestNext(ls, what)) return;
    if (where == ls->linenumber) ErrorExpected(ls, what);
    LexSyntaxError(ls, "`" + LexToken2Str(what) + "' expected (to close `" + LexToken2Str(who) +
                           "' at line " + std::to_string(where) + ")");
}

std::string StrCheckName(LexState* ls)
{
    // The name's text is copied before Next, because advancing overwrites ls->t.
    CheckCondition(ls, ls->t.token == TK_NAME, "<name> expected");
    std::string name = ls->t.str;
    Next(ls);
    return name;
}

void CodeString(LexState* ls, expdesc* e, const std::string& s)
{
    // Interns s in the current function's constant table and makes e a constant expression (VK)
    // whose info is that constant's index.
    InitExp(e, VK, luaK_stringK(ls->fs, s));
}

void CheckName(LexState* ls, expdesc* e)
{
    CodeString(ls, e, StrCheckName(ls));
}

bool BlockFollow(int token)
{
    // Tokens that end a block: Chunk stops its statement loop on them, and RetStat takes them as
    // the sign of a bare `return'.
    switch (token)
    {
        case TK_ELSE:
        case TK_ELSEIF:
        case TK_END:
        case TK_UNTIL:
        case TK_EOS:
            return true;
        default:
            return false;
    }
}

void EnterLevel(LexState* ls)
{
    // Chunk and SubExpr, the parser's recursive entry points, both go through here, so
    // kMaxParserLevel bounds the depth of the parser's own recursion; each call must be paired
    // with LeaveLevel.
    if (++ls->nestlevel > kMaxParserLevel) LexSyntaxError(ls, "too many syntax levels");
}

void LeaveLevel(LexState* ls)
{
    ls->nestlevel--;
}

// ---------------------------------------------------------------------------
// Variables and scopes

CompiledProto::Local& GetLocVar(FuncState* fs, int i)
{
    // actvar maps the i-th active local (0 is the outermost in scope) to its entry in the
    // prototype's locvars, which keeps every local ever declared in the function, including those
    // whose scope has ended.
    return fs->f->locvars[fs->actvar[i]];
}

int RegisterLocalVar(LexState* ls, const std::string& name)
{
    FuncState* fs = ls->fs;
    CompiledProto::Local v;
    v.name = name;
    size_t had = fs->f->locvars.capacity();
    fs->f->locvars.push_back(std::move(v));
    // Only the vector's capacity growth is charged, plus the name's bytes, so a push_back into
    // space already reserved costs just the name.
    CompileHold(ls, (fs->f->locvars.capacity() - had) * sizeof(CompiledProto::Local) + name.size());
    return static_cast<int>(fs->f->locvars.size()) - 1;
}

void NewLocalVar(LexState* ls, const std::string& name, int n)
{
    FuncState* fs = ls->fs;
    // The count includes the n names of the same declaration that are not active yet; in `local a,
    // b, c' the name c is checked with n = 2.
    LexCheckLimit(ls, fs->nactvar + n + 1, kMaxVars, "local variables");
    // The local is declared but not yet active: nactvar grows only in AdjustLocalVars, so an
    // initializer such as the x in `local x = x' still resolves to the outer x.
    fs->actvar[fs->nactvar + n] = RegisterLocalVar(ls, name);
}

void AdjustLocalVars(LexState* ls, int nvars)
{
    FuncState* fs = ls->fs;
    fs->nactvar += nvars;
    // Activates the last nvars declared locals, whose scope and debug range begin at the current
    // pc.
    for (; nvars; nvars--) GetLocVar(fs, fs->nactvar - nvars).startpc = fs->pc;
}

void RemoveVars(LexState* ls, int tolevel)
{
    // Deactivates locals down to tolevel, innermost first, marking the pc where each one's debug
    // range ends.
    FuncState* fs = ls->fs;
    while (fs->nactvar > tolevel) GetLocVar(fs, --fs->nactvar).endpc = fs->pc;
}

void CreateLocal(LexState* ls, const char* name)
{
    // Declares and activates in one step; used for the implicit locals self and arg, which need no
    // initializer.
    NewLocalVar(ls, name, 0);
    AdjustLocalVars(ls, 1);
}

int IndexUpvalue(FuncState* fs, const std::string& name, const expdesc* v)
{
    // An enclosing variable already captured, matched by its kind and register or index, reuses
    // its slot, so two references to the same outer local share one upvalue.
    for (int i = 0; i < fs->nups; i++)
    {
        if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->info) return i;
    }
    LexCheckLimit(fs->ls, fs->nups + 1, kMaxUpvalues, "upvalues");
    // The name goes into the prototype's list and the descriptor into fs->upvalues at the same
    // index, so the two lists stay parallel.
    fs->f->upvalues.push_back(name);
    CompileHold(fs->ls, sizeof(std::string) + name.size());
    fs->upvalues[fs->nups].k = v->k;
    fs->upvalues[fs->nups].info = v->info;
    return fs->nups++;
}

int SearchVar(FuncState* fs, const std::string& n)
{
    // Searches from the innermost active local outward, so a shadowing declaration is found before
    // the one it hides.
    for (int i = fs->nactvar - 1; i >= 0; i--)
        if (n == GetLocVar(fs, i).name) return i;
    return -1;
}

// The block that declared local `level' keeps its upvalues open until it
// closes them.
void MarkUpval(FuncState* fs, int level)
{
    // Walks out to the innermost block that began with at most `level' active locals, which is the
    // block that declared that local.
    BlockCnt* bl = fs->bl;
    while (bl && bl->nactvar > level) bl = bl->previous;
    if (bl) bl->upval = true;
}

void SingleVarAux(FuncState* fs, const std::string& n, expdesc* var, bool base)
{
    // Past the outermost function the name is not a local anywhere, so it is global.
    if (fs == nullptr)
    {
        InitExp(var, VGLOBAL, NO_REG);
        return;
    }
    int v = SearchVar(fs, n);
    if (v >= 0)
    {
        InitExp(var, VLOCAL, v);
        // base is false when the lookup came from an inner function, so the local is captured and
        // its block must close it.
        if (!base) MarkUpval(fs, v);
        return;
    }
    // A local found in an enclosing function becomes an upvalue in every function between it and
    // the reference, as this recursion unwinds.
    SingleVarAux(fs->prev, n, var, false);
    if (var->k == VGLOBAL)
    {
        // Only the function where the name was written needs the name as a constant for its global
        // access; intermediate levels leave a global untouched.
        if (base) var->info = luaK_stringK(fs, n);
    }
    else
    {
        // var still describes the variable in the enclosing function (a local register or an
        // upvalue index there), which is what IndexUpvalue records before var becomes this
        // function's upvalue.
        var->info = IndexUpvalue(fs, n, var);
        var->k = VUPVAL;
    }
}

void SingleVar(LexState* ls, expdesc* var, bool base)
{
    SingleVarAux(ls->fs, StrCheckName(ls), var, base);
}

void AdjustAssign(LexState* ls, int nvars, int nexps, expdesc* e)
{
    FuncState* fs = ls->fs;
    // extra is the number of targets left without a value. With `local a, b, c = f()', nvars 3 and
    // nexps 1 give extra 2; the call counts, making it 3, so two more registers are reserved and f
    // is set to return 3 values.
    int extra = nvars - nexps;
    if (e->k == VCALL)
    {
        extra++;  // the call itself provides one
        if (extra <= 0)
        {
            // With more expressions than targets, a trailing call returns nothing.
            extra = 0;
        }
        else
        {
            luaK_reserveregs(fs, extra - 1);
        }
        luaK_setcallreturns(fs, e, extra);
    }
    else
    {
        if (e->k != VVOID) luaK_exp2nextreg(fs, e);
        // Targets without an expression get nil in fresh registers; `local a, b, c = 1' puts 1 in
        // one register and nil in the next two.
        if (extra > 0)
        {
            int reg = fs->freereg;
            luaK_reserveregs(fs, extra);
            luaK_nil(fs, reg, extra);
        }
    }
}

void EnterBlock(FuncState* fs, BlockCnt* bl, bool isbreakable)
{
    bl->breaklist = NO_JUMP;
    bl->continuelist = NO_JUMP;
    bl->isbreakable = isbreakable;
    // nactvar at entry marks which locals belong to this block, for RemoveVars, MarkUpval and the
    // CLOSE that breaks emit.
    bl->nactvar = fs->nactvar;
    bl->upval = false;
    bl->previous = fs->bl;
    fs->bl = bl;
}

void LeaveBlock(FuncState* fs)
{
    BlockCnt* bl = fs->bl;
    // The block is unlinked first, so the CLOSE and the patching below happen in the enclosing
    // scope.
    fs->bl = bl->previous;
    RemoveVars(fs->ls, bl->nactvar);
    // CLOSE from the block's first local closes the upvalues of every captured local the block
    // declared.
    if (bl->upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
    fs->freereg = fs->nactvar;
    // Break jumps land after the block's code, past that CLOSE; continue jumps are patched by each
    // loop itself.
    luaK_patchtohere(fs, bl->breaklist);
}

void OpenFunc(LexState* ls, FuncState* fs, CompiledProto* f)
{
    // The new FuncState is pushed onto the ls->fs chain; prev is what SingleVarAux follows outward
    // and what CloseFunc restores.
    fs->f = f;
    fs->prev = ls->fs;
    fs->ls = ls;
    ls->fs = fs;
    f->source = ls->source;
    // Every function starts with a stack size of 2.
    f->maxstacksize = 2;
    CompileHold(ls, sizeof(CompiledProto));
}

void CloseFunc(LexState* ls)
{
    FuncState* fs = ls->fs;
    // The final OP_RETURN has B = 1, meaning no values, and is always appended, even after an
    // explicit return.
    RemoveVars(ls, 0);  // locals end before the final return
    luaK_codeABC(fs, OP_RETURN, 0, 1, 0);
    ls->fs = fs->prev;
}

// ---------------------------------------------------------------------------
// Grammar

void Chunk(LexState* ls);
void Expr(LexState* ls, expdesc* v);
void Block(LexState* ls);

void PushClosure(LexState* ls, FuncState* func, std::unique_ptr<CompiledProto> proto, expdesc* v)
{
    FuncState* fs = ls->fs;
    // The closure instruction addresses the prototype by its index in Bx, so a function cannot
    // hold more nested prototypes than MAXARG_Bx.
    if (fs->f->p.size() >= static_cast<size_t>(MAXARG_Bx))
        throw CompileError{LUA_ERRRUN, "constant table overflow"};
    size_t had = fs->f->p.capacity();
    fs->f->p.push_back(std::move(proto));
    CompileHold(ls, (fs->f->p.capacity() - had) * sizeof(std::unique_ptr<CompiledProto>));
    InitExp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, static_cast<int>(fs->f->p.size()) - 1));
    // After OP_CLOSURE comes one instruction per upvalue of the new function: MOVE names a local
    // register of this function and GETUPVAL one of this function's own upvalues.
    for (int i = 0; i < func->nups; i++)
    {
        OpCode o = func->upvalues[i].k == VLOCAL ? OP_MOVE : OP_GETUPVAL;
        luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
    }
}

void Field(LexState* ls, expdesc* v)
{
    // field -> ['.' | ':'] NAME
    FuncState* fs = ls->fs;
    expdesc key;
    // The table must sit in a register before the key is attached to it as an indexed expression.
    luaK_exp2anyreg(fs, v);
    Next(ls);  // skip the dot or colon
    CheckName(ls, &key);
    luaK_indexed(fs, v, &key);
}

void YIndex(LexState* ls, expdesc* v)
{
    // index -> '[' expr ']'
    Next(ls);
    Expr(ls, v);
    // The key is made a value but not forced into a register, so a constant key can stay a
    // constant.
    luaK_exp2val(ls->fs, v);
    CheckNext(ls, ']');
}

// --- Table constructor ------------------------------------------------------

struct ConsControl
{
    expdesc v;        // last list item read
    expdesc* t;       // the table
    int nh = 0;       // record items
    int na = 0;       // list items
    int tostore = 0;  // list items pending a flush
};

void RecField(LexState* ls, ConsControl* cc)
{
    // recfield -> (NAME | '[' exp ']') '=' exp
    FuncState* fs = ls->fs;
    // The first free register is remembered so the key and value temporaries are released once
    // OP_SETTABLE is emitted.
    int reg = fs->freereg;
    expdesc key, val;
    // The count is checked before it is incremented.
    LexCheckLimit(ls, cc->nh, MAX_INT, "items in a constructor");
    cc->nh++;
    if (ls->t.token == TK_NAME)
    {
        CheckName(ls, &key);
    }
    else
    {
        YIndex(ls, &key);
    }
    CheckNext(ls, '=');
    luaK_exp2RK(fs, &key);
    Expr(ls, &val);
    int rkkey = luaK_exp2RK(fs, &key);
    int rkval = luaK_exp2RK(fs, &val);
    luaK_codeABC(fs, OP_SETTABLE, cc->t->info, rkkey, rkval);
    fs->freereg = reg;
}

void CloseListField(FuncState* fs, ConsControl* cc)
{
    // Called before each new item and never on the first, since cc->v starts as VVOID; it places
    // the previous list item in the next register.
    if (cc->v.k == VVOID) return;
    luaK_exp2nextreg(fs, &cc->v);
    cc->v.k = VVOID;
    // Once LFIELDS_PER_FLUSH items are pending, OP_SETLIST stores them, with Bx = na - 1 as the
    // index of the last one, and the registers above the table are freed.
    if (cc->tostore == LFIELDS_PER_FLUSH)
    {
        luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
        cc->tostore = 0;
        fs->freereg = cc->t->info + 1;
    }
}

void LastListField(FuncState* fs, ConsControl* cc)
{
    if (cc->tostore == 0) return;
    // A trailing call is expanded to all its results and stored with OP_SETLISTO.
    if (cc->v.k == VCALL)
    {
        luaK_setcallreturns(fs, &cc->v, LUA_MULTRET);
        luaK_codeABx(fs, OP_SETLISTO, cc->t->info, cc->na - 1);
    }
    else
    {
        if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
        luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
    }
    // Frees every register above the table, whichever branch was taken.
    fs->freereg = cc->t->info + 1;
}

void ListField(LexState* ls, ConsControl* cc)
{
    // The item stays pending in cc->v, so that if it is the last one and a call, LastListField can
    // expand it.
    Expr(ls, &cc->v);
    LexCheckLimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
    cc->na++;
    cc->tostore++;
}

// An optional "& NUMBER" size hint directly after '{'.
int SizeHint(LexState* ls)
{
    // Returns -1 when no hint is present; the first hint read by Constructor is the hash size and
    // the second the array size, so `{&5 &10}' hints 5 record and 10 list items.
    if (!TestNext(ls, '&')) return -1;
    if (ls->t.token != TK_NUMBER)
        LexSyntaxError(ls,
                       "size expected following & (line " + std::to_string(ls->linenumber) + ")");
    // Table parts never exceed 2^24 entries, so larger hints buy nothing but a
    // failed allocation.
    int n = NumberToIntClamped(ls->t.number, 0, 1 << 24);
    Next(ls);
    return n;
}

void Constructor(LexState* ls, expdesc* t)
{
    // constructor -> '{' [ '&' NUMBER [ '&' NUMBER ] ] [ fieldlist ] '}'
    FuncState* fs = ls->fs;
    int line = ls->linenumber;
    // OP_NEWTABLE is emitted with zero sizes and its B and C fields are patched at the end, once
    // the items have been counted.
    int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
    ConsControl cc;
    cc.t = t;
    InitExp(t, VRELOCABLE, pc);
    InitExp(&cc.v, VVOID, 0);
    // The new table occupies the next register, so cc.t->info names it for SETTABLE and SETLIST.
    luaK_exp2nextreg(fs, t);
    CheckNext(ls, '{');
    int hashhint = SizeHint(ls);
    // An array hint can only follow a hash hint.
    int arrayhint = hashhint >= 0 ? SizeHint(ls) : -1;
    do
    {
        TestNext(ls, ';');
        if (ls->t.token == '}') break;
        CloseListField(fs, &cc);
        switch (ls->t.token)
        {
            case TK_NAME:
                // A NAME directly followed by '=' starts a record field such as `{x = 1}';
                // otherwise it begins an expression, as in `{x, y}'.
                if (LexLookahead(ls) != '=')
                {
                    ListField(ls, &cc);
                }
                else
                {
                    RecField(ls, &cc);
                }
                break;
            case '[':
                RecField(ls, &cc);
                break;
            default:
                ListField(ls, &cc);
                break;
        }
    } while (TestNext(ls, ',') || TestNext(ls, ';'));
    CheckMatch(ls, '}', '{', line);
    LastListField(fs, &cc);
    // Each size is the larger of the counted items and the hint; an absent hint is -1, so the
    // count always wins then.
    int na = cc.na > arrayhint ? cc.na : arrayhint;
    int nh = cc.nh > hashhint ? cc.nh : hashhint;
    Instruction& nt = fs->f->code[pc];
    // B holds the array size in the packed form luaP_int2fb makes; C holds luaP_log2(nh) + 1, with
    // 0 for no record part.
    SETARG_B(nt, na > 0 ? luaP_int2fb(static_cast<unsigned>(na)) : 0);
    SETARG_C(nt, nh > 0 ? luaP_log2(static_cast<unsigned>(nh)) + 1 : 0);
}

// --- Functions --------------------------------------------------------------

void ParList(LexState* ls)
{
    // parlist -> [ param { ',' param } ]
    FuncState* fs = ls->fs;
    int nparams = 0;
    bool dots = false;
    if (ls->t.token != ')')
    {
        do
        {
            switch (ls->t.token)
            {
                case TK_DOTS:
                    dots = true;
                    Next(ls);
                    break;
                case TK_NAME:
                    // Parameters are declared at consecutive offsets and activated together after
                    // the list.
                    NewLocalVar(ls, StrCheckName(ls), nparams++);
                    break;
                default:
                    LexSyntaxError(ls, "<name> or `...' expected");
            }
        } while (!dots && TestNext(ls, ','));
    }
    AdjustLocalVars(ls, nparams);
    LexCheckLimit(ls, fs->nactvar, kMaxParams, "parameters");
    // numparams counts every active local at this point, including a self created by Body, so
    // `function o:m(a)' has two parameters.
    fs->f->numparams = fs->nactvar;
    fs->f->is_vararg = dots;
    // A vararg function also gets the local `arg', declared after the parameters and not counted
    // in numparams.
    if (dots) CreateLocal(ls, "arg");
    // Every parameter, including self and arg, occupies a register from the start.
    luaK_reserveregs(fs, fs->nactvar);
}

void Body(LexState* ls, expdesc* e, bool needself, int line)
{
    // body -> '(' parlist ')' chunk END
    FuncState newfs;
    // The proto stays owned here while its FuncState, which lives on this frame, is the current
    // one; PushClosure moves it into the enclosing function's list.
    auto proto = std::make_unique<CompiledProto>();
    OpenFunc(ls, &newfs, proto.get());
    proto->lineDefined = line;
    CheckNext(ls, '(');
    if (needself) CreateLocal(ls, "self");
    ParList(ls);
    CheckNext(ls, ')');
    Chunk(ls);
    CheckMatch(ls, TK_END, TK_FUNCTION, line);
    CloseFunc(ls);
    PushClosure(ls, &newfs, std::move(proto), e);
}

int ExpList1(LexState* ls, expdesc* v)
{
    int n = 1;
    // Every expression but the last is placed in consecutive registers; the last stays unplaced in
    // v, so callers can adjust it, for instance to expand a call.
    Expr(ls, v);
    while (TestNext(ls, ','))
    {
        luaK_exp2nextreg(ls->fs, v);
        Expr(ls, v);
        n++;
    }
    return n;
}

void FuncArgs(LexState* ls, expdesc* f)
{
    FuncState* fs = ls->fs;
    expdesc args;
    int line = ls->linenumber;
    switch (ls->t.token)
    {
        case '(':
            // A '(' on a line after the one that ended the previous expression is rejected,
            // because it could also start a new statement.
            if (line != ls->lastline)
                LexSyntaxError(ls, "ambiguous syntax (function call x new statement)");
            Next(ls);
            if (ls->t.token == ')')
            {
                args.k = VVOID;
            }
            else
            {
                ExpList1(ls, &args);
                // A trailing call among the arguments passes all its results.
                luaK_setcallreturns(fs, &args, LUA_MULTRET);
            }
            CheckMatch(ls, ')', '(', line);
            break;
        case '{':
            Constructor(ls, &args);
            break;
        case TK_STRING:
            CodeString(ls, &args, ls->t.str);
            Next(ls);
            break;
        case TK_WSTRING:
            InitExp(&args, VK, luaK_wstringK(fs, ls->t.wstr));
            Next(ls);
            break;
        default:
            LexSyntaxError(ls, "function arguments expected");
    }
    // The function value already sits in register base, and the arguments follow it in consecutive
    // registers.
    int base = f->info;
    int nparams;
    if (args.k == VCALL)
    {
        nparams = LUA_MULTRET;
    }
    else
    {
        if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
        // For `f(a, b)' with f in register 5, the arguments fill 6 and 7, freereg is 8, and
        // nparams is 8 - 6 = 2, so B becomes 3.
        nparams = fs->freereg - (base + 1);
    }
    // C = 2 asks for one result; callers change that through luaK_setcallreturns.
    InitExp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
    luaK_fixline(fs, line);
    fs->freereg = base + 1;  // the call leaves one result unless told otherwise
}

// --- Expressions ------------------------------------------------------------

void PrefixExp(LexState* ls, expdesc* v)
{
    // prefixexp -> NAME | '(' expr ')'
    switch (ls->t.token)
    {
        case '(':
        {
            int line = ls->linenumber;
            Next(ls);
            Expr(ls, v);
            CheckMatch(ls, ')', '(', line);
            // Discharging turns the parenthesized expression into a plain value, so it no longer
            // acts as a variable.
            luaK_dischargevars(ls->fs, v);
            return;
        }
        case TK_NAME:
            SingleVar(ls, v, true);
            return;
        default:
            LexSyntaxError(ls, "unexpected symbol");
    }
}

void PrimaryExp(LexState* ls, expdesc* v)
{
    // primaryexp -> prefixexp { '.' NAME | '[' exp ']' | ':' NAME funcargs | funcargs }
    FuncState* fs = ls->fs;
    PrefixExp(ls, v);
    for (;;)
    {
        switch (ls->t.token)
        {
            case '.':
                Field(ls, v);
                break;
            case '[':
            {
                expdesc key;
                // The table must sit in a register before the bracketed key is parsed.
                luaK_exp2anyreg(fs, v);
                YIndex(ls, &key);
                luaK_indexed(fs, v, &key);
                break;
            }
            case ':':
            {
                expdesc key;
                Next(ls);
                CheckName(ls, &key);
                // luaK_self prepares the method call's table and method, and the arguments then
                // follow.
                luaK_self(fs, v, &key);
                FuncArgs(ls, v);
                break;
            }
            case '(':
            case TK_STRING:
            case TK_WSTRING:
            case '{':
                // The function value must occupy the next register so its arguments land right
                // after it.
                luaK_exp2nextreg(fs, v);
                FuncArgs(ls, v);
                break;
            default:
                return;
        }
    }
}

void SimpleExp(LexState* ls, expdesc* v)
{
    // simpleexp -> NUMBER | STRING | WSTRING | NIL | TRUE | FALSE |
    //              constructor | FUNCTION body | primaryexp
    switch (ls->t.token)
    {
        case TK_NUMBER:
            InitExp(v, VK, luaK_numberK(ls->fs, ls->t.number));
            Next(ls);
            break;
        case TK_STRING:
            CodeString(ls, v, ls->t.str);
            Next(ls);
            break;
        case TK_WSTRING:
            InitExp(v, VK, luaK_wstringK(ls->fs, ls->t.wstr));
            Next(ls);
            break;
        case TK_NIL:
            InitExp(v, VNIL, 0);
            Next(ls);
            break;
        case TK_TRUE:
            InitExp(v, VTRUE, 0);
            Next(ls);
            break;
        case TK_FALSE:
            InitExp(v, VFALSE, 0);
            Next(ls);
            break;
        case '{':
            Constructor(ls, v);
            break;
        case TK_FUNCTION:
            Next(ls);
            Body(ls, v, false, ls->linenumber);
            break;
        default:
            PrimaryExp(ls, v);
            break;
    }
}

UnOpr GetUnOpr(int op)
{
    switch (op)
    {
        case TK_NOT:
            return OPR_NOT;
        case '-':
            return OPR_MINUS;
        default:
            return OPR_NOUNOPR;
    }
}

BinOpr GetBinOpr(int op)
{
    switch (op)
    {
        case '+':
            return OPR_ADD;
        case '-':
            return OPR_SUB;
        case '*':
            return OPR_MULT;
        case '/':
            return OPR_DIV;
        case '&':
            return OPR_BAND;
        case '|':
            return OPR_BOR;
        case TK_SHL:
            return OPR_SHL;
        case TK_SHR:
            return OPR_SHR;
        case '^':
            return OPR_POW;
        case TK_CONCAT:
            return OPR_CONCAT;
        case TK_NE:
            return OPR_NE;
        case TK_EQ:
            return OPR_EQ;
        case '<':
            return OPR_LT;
        case TK_LE:
            return OPR_LE;
        case '>':
            return OPR_GT;
        case TK_GE:
            return OPR_GE;
        case TK_AND:
            return OPR_AND;
        case TK_OR:
            return OPR_OR;
        default:
            return OPR_NOBINOPR;
    }
}

struct Priority
{
    int left;
    int right;
};

// Indexed by BinOpr in the order GetBinOpr maps them. A left priority above the right makes an
// operator right associative: in 2^3^2 the right operand is parsed with limit 9, and the second ^
// (left 10) is still taken there.
const Priority kPriority[] = {
    {6, 6},  {6, 6},                                  // + -
    {7, 7},  {7, 7},                                  // * /
    {8, 8},  {8, 8}, {8, 8}, {8, 8},                  // & | << >>
    {10, 9},                                          // ^ (right associative)
    {5, 4},                                           // .. (right associative)
    {3, 3},  {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3},  // comparisons
    {2, 2},  {1, 1},                                  // and, or
};

// Unary operators bind tighter than + and *, but not tighter than ^, since ^ has left priority 10
// > 8, so -x^2 is -(x^2). For & the left priority is 8, which is not > 8, so -a & b is (-a) & b.
constexpr int kUnaryPriority = 8;

// subexpr -> (simpleexp | unop subexpr) { binop subexpr }, where binop is
// any operator binding tighter than limit.
BinOpr SubExpr(LexState* ls, expdesc* v, int limit)
{
    EnterLevel(ls);
    UnOpr uop = GetUnOpr(ls->t.token);
    if (uop != OPR_NOUNOPR)
    {
        Next(ls);
        // The operand of a unary operator is parsed with the unary priority as its limit.
        SubExpr(ls, v, kUnaryPriority);
        luaK_prefix(ls->fs, uop, v);
    }
    else
    {
        SimpleExp(ls, v);
    }
    BinOpr op = GetBinOpr(ls->t.token);
    // For a + b * c with limit -1: after a, + (6) passes, and its right side is parsed with limit
    // 6; there * (7) passes, so b * c groups first.
    while (op != OPR_NOBINOPR && kPriority[op].left > limit)
    {
        expdesc v2;
        Next(ls);
        luaK_infix(ls->fs, op, v);
        BinOpr nextop = SubExpr(ls, &v2, kPriority[op].right);
        luaK_posfix(ls->fs, op, v, &v2);
        op = nextop;
    }
    LeaveLevel(ls);
    // Returns the operator that stopped the loop, so the caller's loop carries on with it instead
    // of reading the token again.
    return op;
}

void Expr(LexState* ls, expdesc* v)
{
    // Limit -1 lets every binary operator through.
    SubExpr(ls, v, -1);
}

// --- Statements -------------------------------------------------------------

void Block(LexState* ls)
{
    FuncState* fs = ls->fs;
    BlockCnt bl;
    // A plain block, which break and continue cannot target.
    EnterBlock(fs, &bl, false);
    Chunk(ls);
    LeaveBlock(fs);
}

// The earlier targets of a multiple assignment, and for each register the
// ones that index through it (as table or as key), so that a local target
// looks only at those: a long target list costs its length, not its square.
struct AssignTargets
{
    // Every target in textual order; CheckConflict may rewrite their registers.
    std::vector<expdesc> lhs;
    // For each register, the indexes in lhs of indexed targets that use it as table or key.
    std::vector<std::vector<int>> indexedBy;  // made at the first ','

    void Add(const expdesc& e)
    {
        lhs.push_back(e);
        // Before the index exists, targets are not noted; Index notes them all at once.
        if (!indexedBy.empty()) Note(static_cast<int>(lhs.size()) - 1);
    }
    void Index()
    {
        // Built lazily at the first ',', so a single-target assignment never allocates MAXSTACK
        // vectors.
        indexedBy.resize(MAXSTACK);
        for (int i = 0; i < static_cast<int>(lhs.size()); i++) Note(i);
    }
    void Note(int i)
    {
        const expdesc& e = lhs[i];
        if (e.k != VINDEXED) return;
        // info is the table's register; aux is noted only when it is below MAXSTACK, since a key
        // constant is not a register.
        if (e.info < MAXSTACK) indexedBy[e.info].push_back(i);
        // A register used both as table and as key is noted once.
        if (e.aux < MAXSTACK && e.aux != e.info) indexedBy[e.aux].push_back(i);  // not a constant
    }
};

// A local target v: earlier targets that index through it would read its
// new value, so they get a copy of the old one in a new register.
void CheckConflict(LexState* ls, AssignTargets& targets, const expdesc* v)
{
    FuncState* fs = ls->fs;
    // The copy goes into the first free register, where the MOVE below writes.
    int extra = fs->freereg;
    bool conflict = false;
    std::vector<int>& users = targets.indexedBy[v->info];
    for (int i : users)
    {
        CompileWork(ls);
        expdesc& e = targets.lhs[i];
        // For `a[i], i = 1, 2', the target a[i] has i's register as its key, so its key is moved
        // to the copy and a[i] stores through the old i.
        if (e.info == v->info)
        {
            conflict = true;
            e.info = extra;
        }
        if (e.aux == v->info)
        {
            conflict = true;
            e.aux = extra;
        }
    }
    // The rewritten targets now read the copy, which no later local target can be, so they never
    // need checking again.
    users.clear();  // they now read the copy, which no local target can be
    if (conflict)
    {
        luaK_codeABC(fs, OP_MOVE, fs->freereg, v->info, 0);
        luaK_reserveregs(fs, 1);
    }
}

void CheckAssignable(LexState* ls, const expdesc* v)
{
    // Accepts only the expression kinds from VLOCAL through VINDEXED in enum order.
    CheckCondition(ls, VLOCAL <= v->k && v->k <= VINDEXED, "syntax error");
}

void Assignment(LexState* ls, expdesc first)
{
    // The targets are kept in a list rather than on the C stack, so a long
    // target list cannot exhaust it.
    FuncState* fs = ls->fs;
    AssignTargets targets;
    std::vector<expdesc>& lhs = targets.lhs;
    CheckAssignable(ls, &first);
    targets.Add(first);
    while (TestNext(ls, ','))
    {
        if (targets.indexedBy.empty()) targets.Index();
        expdesc nv;
        PrimaryExp(ls, &nv);
        // Runs before the new target is added, so only earlier targets are checked against it.
        if (nv.k == VLOCAL) CheckConflict(ls, targets, &nv);
        CheckAssignable(ls, &nv);
        targets.Add(nv);
    }
    CheckNext(ls, '=');
    int nvars = static_cast<int>(lhs.size());
    expdesc e;
    int nexps = ExpList1(ls, &e);
    int last = nvars - 1;
    if (nexps != nvars)
    {
        AdjustAssign(ls, nvars, nexps, &e);
        // Extra values are still evaluated; only their registers are released afterwards.
        if (nexps > nvars) fs->freereg -= nexps - nvars;  // drop the extra values
    }
    else
    {
        // With equal counts, the last expression, cut to one value if it is a call, is stored
        // straight into the last target, with no register in between.
        luaK_setcallreturns(fs, &e, 1);
        luaK_storevar(fs, &lhs[last], &e);
        last--;
    }
    // The values sit in consecutive registers: store from the last down.
    for (int i = last; i >= 0; i--)
    {
        // Each store frees the top register, so freereg - 1 names the next value down; in `a, b, c
        // = 1, 2, 3', c takes 3 directly, then b and a take 2 and 1 from their registers.
        InitExp(&e, VNONRELOC, fs->freereg - 1);
        luaK_storevar(fs, &lhs[i], &e);
    }
}

int Cond(LexState* ls)
{
    // cond -> exp; returns the list of jumps taken when it is false
    expdesc v;
    Expr(ls, &v);
    // Nil becomes false, so luaK_goiftrue treats it as a constant false.
    if (v.k == VNIL) v.k = VFALSE;  // all false values are equal here
    luaK_goiftrue(ls->fs, &v);
    // Callers patch this list to wherever the false branch goes.
    return v.f;
}

// Emits the jump of break/continue towards the loop `level' loops out, first
// closing the upvalues of the locals it leaves. Returns the target loop.
BlockCnt* LoopJump(LexState* ls, bool isContinue)
{
    FuncState* fs = ls->fs;
    int level = 1;
    if (ls->t.token == TK_NUMBER)
    {
        double n = ls->t.number;
        // In `break 2' the number counts loops outward; only whole numbers from 1 to kMaxLoopLevel
        // are accepted.
        if (n != std::floor(n)) LexSyntaxError(ls, "loop block number must be integer");
        if (n < 1 || n > static_cast<double>(kMaxLoopLevel))
            LexSyntaxError(ls, "loop block number out of range");
        level = static_cast<int>(n);
        Next(ls);
    }
    BlockCnt* bl = fs->bl;
    bool upval = false;
    int seen = 0;
    while (bl)
    {
        // Only loop blocks count towards level; the upval flags of the blocks passed on the way
        // out are collected.
        if (bl->isbreakable && ++seen == level) break;
        upval |= bl->upval;
        bl = bl->previous;
    }
    if (!bl) LexSyntaxError(ls, isContinue ? "no loop to continue" : "no loop to break");
    // Leaving more than one loop: a local captured by a closure made in an
    // earlier pass of an inner loop may not be flagged yet at this point of
    // the text, so every local left behind is closed.
    if (level > 1 && fs->nactvar > bl->nactvar) upval = true;
    // The CLOSE starts at the first local of the target loop's block, so captured locals it leaves
    // get closed before the jump.
    if (upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
    int j = luaK_jump(fs);
    // The jump joins the loop's break or continue list, and the loop patches that list when its
    // position is known.
    luaK_concat(fs, isContinue ? &bl->continuelist : &bl->breaklist, j);
    return bl;
}

void WhileStat(LexState* ls, int line)
{
    // whilestat -> WHILE cond DO block END
    // The condition is compiled first, then moved behind the body so each pass
    // runs one test and one backward jump.
    FuncState* fs = ls->fs;
    BlockCnt bl;
    expdesc v;
    Next(ls);
    // The first jump skips the body and lands on the condition, which will be re-emitted after the
    // body.
    int whileinit = luaK_jump(fs);
    int expinit = luaK_getlabel(fs);
    Expr(ls, &v);
    // A constant condition is treated as true, so no test is emitted for it.
    if (v.k == VK) v.k = VTRUE;  // all true constants are equal here
    int lineexp = ls->linenumber;
    luaK_goiffalse(fs, &v);
    // Jumps still pending to the end of the condition are its false exits; they join v.f so they
    // reach the loop's exit once the code has moved.
    luaK_concat(fs, &v.f, fs->jpc);
    fs->jpc = NO_JUMP;
    int sizeexp = fs->pc - expinit;
    if (sizeexp > kMaxWhileExp) LexSyntaxError(ls, "`while' condition too complex");
    std::vector<Instruction> codeexp(fs->f->code.begin() + expinit, fs->f->code.end());
    // The condition's code and line information are cut back to expinit; the copy in codeexp is
    // emitted again after the body.
    fs->f->code.resize(expinit);
    fs->f->lineinfo.resize(expinit);
    fs->pc = expinit;
    EnterBlock(fs, &bl, true);
    CheckNext(ls, TK_DO);
    int blockinit = luaK_getlabel(fs);
    Block(ls);
    luaK_patchtohere(fs, whileinit);
    // Continue jumps also go to the condition.
    luaK_patchtohere(fs, bl.continuelist);
    bl.continuelist = NO_JUMP;
    // The jump lists hold positions inside the condition code, which moves from expinit to the
    // current pc; if it started at 10 and the body ends at 30, they shift by 20.
    if (v.t != NO_JUMP) v.t += fs->pc - expinit;
    if (v.f != NO_JUMP) v.f += fs->pc - expinit;
    // Every re-emitted instruction gets the condition's line.
    for (Instruction i : codeexp) luaK_code(fs, i, lineexp);
    CheckMatch(ls, TK_END, TK_WHILE, line);
    LeaveBlock(fs);
    // True exits jump back to the body's start and false exits fall past the loop.
    luaK_patchlist(fs, v.t, blockinit);
    luaK_patchtohere(fs, v.f);
}

void RepeatStat(LexState* ls, int line)
{
    // repeatstat -> REPEAT block UNTIL cond
    FuncState* fs = ls->fs;
    int repeatinit = luaK_getlabel(fs);
    BlockCnt bl;
    EnterBlock(fs, &bl, true);
    Next(ls);
    Block(ls);
    // Continue goes to the `until' test.
    luaK_patchtohere(fs, bl.continuelist);
    bl.continuelist = NO_JUMP;
    CheckMatch(ls, TK_UNTIL, TK_REPEAT, line);
    int flist = Cond(ls);
    // While the condition is false, control jumps back to the top of the loop.
    luaK_patchlist(fs, flist, repeatinit);
    // The loop block closes after the condition, so break jumps land past the test.
    LeaveBlock(fs);
}

int Exp1(LexState* ls)
{
    expdesc e;
    Expr(ls, &e);
    // The expression's kind is taken before it is moved into a register.
    int k = e.k;
    luaK_exp2nextreg(ls->fs, &e);
    return k;
}

void ForBody(LexState* ls, int base, int line, int nvars, bool isnum)
{
    BlockCnt bl;
    FuncState* fs = ls->fs;
    // Activates the loop's hidden control locals and its named variables before the body is
    // parsed.
    AdjustLocalVars(ls, nvars);
    CheckNext(ls, TK_DO);
    EnterBlock(fs, &bl, true);
    int prep = luaK_getlabel(fs);
    Block(ls);
    // The instruction at prep - 1 is the set-up jump (from ForNum, or TFORPREP from ForList); it
    // is patched here so the first pass enters at the loop test.
    luaK_patchtohere(fs, prep - 1);  // the set-up jump enters at the loop test
    luaK_patchtohere(fs, bl.continuelist);
    bl.continuelist = NO_JUMP;
    // Numeric loops end with OP_FORLOOP, which is patched back to the body; generic loops end with
    // OP_TFORLOOP, whose C is nvars - 3, the names after the first, followed by a jump back.
    int endfor = isnum ? luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP)
                       : luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars - 3);
    luaK_fixline(fs, line);  // the loop instruction belongs to the `for' line
    luaK_patchlist(fs, isnum ? endfor : luaK_jump(fs), prep);
    LeaveBlock(fs);
}

void ForNum(LexState* ls, const std::string& varname, int line)
{
    // fornum -> NAME = exp1, exp1 [, exp1] DO body
    FuncState* fs = ls->fs;
    // The loop variable, limit and step occupy three consecutive registers from base.
    int base = fs->freereg;
    NewLocalVar(ls, varname, 0);
    NewLocalVar(ls, "(for limit)", 1);
    NewLocalVar(ls, "(for step)", 2);
    CheckNext(ls, '=');
    Exp1(ls);
    CheckNext(ls, ',');
    Exp1(ls);
    if (TestNext(ls, ','))
    {
        Exp1(ls);
    }
    else
    {
        // Without a step, the constant 1 is loaded.
        luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
        luaK_reserveregs(fs, 1);
    }
    // The initial value has the step subtracted, so the first loop test, which adds the step,
    // starts at the initial value: `for i = 1, 10' stores 0, and the first pass sees 1.
    luaK_codeABC(fs, OP_SUB, fs->freereg - 3, fs->freereg - 3, fs->freereg - 1);
    // This jump to the loop test is patched in ForBody.
    luaK_jump(fs);
    ForBody(ls, base, line, 3, true);
}

void ForList(LexState* ls, const std::string& indexname)
{
    // forlist -> NAME {, NAME} IN explist1 DO body
    FuncState* fs = ls->fs;
    expdesc e;
    int nvars = 0;
    int base = fs->freereg;
    // The generator and its state take the two registers before the user's names.
    NewLocalVar(ls, "(for generator)", nvars++);
    NewLocalVar(ls, "(for state)", nvars++);
    NewLocalVar(ls, indexname, nvars++);
    while (TestNext(ls, ',')) NewLocalVar(ls, StrCheckName(ls), nvars++);
    CheckNext(ls, TK_IN);
    int line = ls->linenumber;
    int nexps = ExpList1(ls, &e);
    // The expression list is adjusted to fill every register of the loop's variables.
    AdjustAssign(ls, nvars, nexps, &e);
    luaK_checkstack(fs, 3);  // room to call the generator
    luaK_codeAsBx(fs, OP_TFORPREP, base, NO_JUMP);
    ForBody(ls, base, line, nvars, false);
}

void ForStat(LexState* ls, int line)
{
    // forstat -> FOR (fornum | forlist) END
    FuncState* fs = ls->fs;
    BlockCnt bl;
    // The control variables get their own non-breakable scope; ForBody opens the breakable block
    // inside it.
    EnterBlock(fs, &bl, false);  // scope of the loop variables
    Next(ls);
    std::string varname = StrCheckName(ls);
    switch (ls->t.token)
    {
        case '=':
            ForNum(ls, varname, line);
            break;
        case ',':
        case TK_IN:
            ForList(ls, varname);
            break;
        default:
            LexSyntaxError(ls, "`=' or `in' expected");
    }
    CheckMatch(ls, TK_END, TK_FOR, line);
    LeaveBlock(fs);
}

int TestThenBlock(LexState* ls)
{
    // test_then_block -> [IF | ELSEIF] cond THEN block
    Next(ls);
    int flist = Cond(ls);
    CheckNext(ls, TK_THEN);
    Block(ls);
    return flist;
}

void IfStat(LexState* ls, int line)
{
    // ifstat -> IF cond THEN block {ELSEIF cond THEN block} [ELSE block] END
    FuncState* fs = ls->fs;
    int escapelist = NO_JUMP;
    int flist = TestThenBlock(ls);
    while (ls->t.token == TK_ELSEIF)
    {
        // Each taken branch jumps past the rest of the statement.
        luaK_concat(fs, &escapelist, luaK_jump(fs));
        // The false exits of the previous test land on the next test.
        luaK_patchtohere(fs, flist);
        flist = TestThenBlock(ls);
    }
    if (ls->t.token == TK_ELSE)
    {
        luaK_concat(fs, &escapelist, luaK_jump(fs));
        luaK_patchtohere(fs, flist);
        Next(ls);  // after the patch, so the line information is right
        Block(ls);
    }
    else
    {
        // Without an else, the last test's false exits go past the whole statement.
        luaK_concat(fs, &escapelist, flist);
    }
    luaK_patchtohere(fs, escapelist);
    CheckMatch(ls, TK_END, TK_IF, line);
}

void LocalFunc(LexState* ls)
{
    FuncState* fs = ls->fs;
    expdesc v, b;
    NewLocalVar(ls, StrCheckName(ls), 0);
    // The local takes the first free register, which is reserved just below.
    InitExp(&v, VLOCAL, fs->freereg);
    // The function's own register must be taken before its body is compiled,
    // or the body's temporaries and a recursive reference would share it.
    luaK_reserveregs(fs, 1);
    // The local is active before the body is parsed, so the body can refer to the function itself.
    AdjustLocalVars(ls, 1);
    Body(ls, &b, false, ls->linenumber);
    luaK_storevar(fs, &v, &b);
    // Debug information sees the variable only once it holds the function.
    GetLocVar(fs, fs->nactvar - 1).startpc = fs->pc;
}

void LocalStat(LexState* ls)
{
    // stat -> LOCAL NAME {',' NAME} ['=' explist1]
    int nvars = 0;
    int nexps;
    expdesc e;
    do
    {
        NewLocalVar(ls, StrCheckName(ls), nvars++);
    } while (TestNext(ls, ','));
    if (TestNext(ls, '='))
    {
        nexps = ExpList1(ls, &e);
    }
    else
    {
        e.k = VVOID;
        nexps = 0;
    }
    // The values are placed before the new locals become active, so initializers see the outer
    // variables.
    AdjustAssign(ls, nvars, nexps, &e);
    AdjustLocalVars(ls, nvars);
}

bool FuncName(LexState* ls, expdesc* v)
{
    // funcname -> NAME {'.' NAME} [':' NAME]
    bool needself = false;
    // The base name is looked up like any variable; each '.' then adds a field.
    SingleVar(ls, v, true);
    while (ls->t.token == '.') Field(ls, v);
    if (ls->t.token == ':')
    {
        needself = true;
        // Field also skips the colon, and the method gets a self parameter.
        Field(ls, v);
    }
    return needself;
}

void FuncStat(LexState* ls, int line)
{
    // funcstat -> FUNCTION funcname body
    expdesc v, b;
    Next(ls);
    bool needself = FuncName(ls, &v);
    Body(ls, &b, needself, line);
    luaK_storevar(ls->fs, &v, &b);
    luaK_fixline(ls->fs, line);  // the definition happens on its first line
}

void ExprStat(LexState* ls)
{
    // stat -> func | assignment
    FuncState* fs = ls->fs;
    expdesc v;
    PrimaryExp(ls, &v);
    if (v.k == VCALL)
    {
        // Any other primary expression must begin an assignment, which rejects what cannot be
        // assigned.
        luaK_setcallreturns(fs, &v, 0);  // a call statement keeps no results
    }
    else
    {
        Assignment(ls, v);
    }
}

void RetStat(LexState* ls)
{
    // stat -> RETURN explist
    FuncState* fs = ls->fs;
    expdesc e;
    int first, nret;
    Next(ls);
    // A bare `return' is one followed by a block end or ';'.
    if (BlockFollow(ls->t.token) || ls->t.token == ';')
    {
        first = nret = 0;
    }
    else
    {
        nret = ExpList1(ls, &e);
        if (e.k == VCALL)
        {
            luaK_setcallreturns(fs, &e, LUA_MULTRET);
            // A single returned call becomes a tail call.
            if (nret == 1) SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
            // The values start at the first register above the locals, since Chunk frees the
            // temporaries after every statement.
            first = fs->nactvar;
            nret = LUA_MULTRET;
        }
        else if (nret == 1)
        {
            // A single value is returned from whatever register already holds it.
            first = luaK_exp2anyreg(fs, &e);
        }
        else
        {
            luaK_exp2nextreg(fs, &e);
            first = fs->nactvar;
        }
    }
    // B is nret + 1; `return a, b' gives B = 3.
    luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0);
}

// Returns true for a statement that must be the last of its block.
bool Statement(LexState* ls)
{
    int line = ls->linenumber;
    switch (ls->t.token)
    {
        case TK_IF:
            IfStat(ls, line);
            return false;
        case TK_WHILE:
            WhileStat(ls, line);
            return false;
        case TK_DO:
            Next(ls);
            Block(ls);
            CheckMatch(ls, TK_END, TK_DO, line);
            return false;
        case TK_FOR:
            ForStat(ls, line);
            return false;
        case TK_REPEAT:
            RepeatStat(ls, line);
            return false;
        case TK_FUNCTION:
            FuncStat(ls, line);
            return false;
        case TK_LOCAL:
            Next(ls);
            if (TestNext(ls, TK_FUNCTION))
            {
                LocalFunc(ls);
            }
            else
            {
                LocalStat(ls);
            }
            return false;
        case TK_RETURN:
            RetStat(ls);
            // return, break and continue must end their block, so Chunk stops after them.
            return true;
        case TK_BREAK:
            Next(ls);
            LoopJump(ls, false);
            return true;
        case TK_CONTINUE:
            Next(ls);
            LoopJump(ls, true);
            return true;
        default:
            ExprStat(ls);
            return false;
    }
}

void Chunk(LexState* ls)
{
    // chunk -> { stat [';'] }
    bool islast = false;
    EnterLevel(ls);
    // Stops after a statement that must be last or at a token that ends a block; any other token
    // there is then reported by the caller.
    while (!islast && !BlockFollow(ls->t.token))
    {
        islast = Statement(ls);
        TestNext(ls, ';');
        ls->fs->freereg = ls->fs->nactvar;  // free the statement's registers
    }
    LeaveLevel(ls);
}

// ---------------------------------------------------------------------------
// Inputs

struct StringInput
{
    const std::string* text;
    size_t pos;
};

int StringNext(void* ud)
{
    auto* in = static_cast<StringInput*>(ud);
    // Returns -1 at the end of the text.
    if (in->pos >= in->text->size()) return -1;
    // Each byte is returned as 0 to 255, so the byte 0xFF is never mistaken for the end marker -1.
    return static_cast<unsigned char>((*in->text)[in->pos++]);
}

}  // namespace

std::unique_ptr<CompiledProto> CompileSource(LexInput in, bool wide,
                                             std::shared_ptr<const std::string> source,
                                             CompileMeter* meter)
{
    LexState ls;
    FuncState fs;
    auto main = std::make_unique<CompiledProto>();
    ls.meter = meter;
    // The whole source text is charged to the meter before lexing begins.
    CompileHold(&ls, source->size());
    LexSetInput(&ls, in, wide, std::move(source));
    OpenFunc(&ls, &fs, main.get());
    // The main chunk is always vararg.
    main->is_vararg = true;
    Next(&ls);
    Chunk(&ls);
    // The chunk must end at the end of input; a stray `end' or `until' stops Chunk early and is
    // reported here.
    CheckCondition(&ls, ls.t.token == TK_EOS, "<eof> expected");
    CloseFunc(&ls);
    return main;
}

std::unique_ptr<CompiledProto> CompileSource(LexInput in, bool wide, const std::string& source,
                                             CompileMeter* meter)
{
    // The source name is copied into shared storage so every prototype can keep a pointer to it.
    return CompileSource(in, wide, std::make_shared<const std::string>(source), meter);
}

std::unique_ptr<CompiledProto> CompileString(const std::string& text, const std::string& source,
                                             bool wide)
{
    // in lives on this frame, and the lexer, whose state is local to CompileSource, reads it only
    // until that call returns.
    StringInput in{&text, 0};
    return CompileSource(LexInput{StringNext, &in}, wide, source);
}
