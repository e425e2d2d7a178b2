// codegen.cpp - emits instructions for the parser: jump lists threaded
// through the sBx fields, register allocation over expression descriptors,
// the constant table, conditional code for and/or/not and comparisons.
#include "script/lang/codegen.h"

#include <cstdio>
#include <cstdlib>

#include "script/lang/lua.h"
#include "script/lang/strings.h"

namespace
{

// Largest instruction count luaK_code accepts before it throws "code size overflow".
constexpr int kMaxCode = 2147483645;

// What a node of a constant lookup table costs beside its key's text.
constexpr size_t kLookupNodeBytes = 64;

[[noreturn]] void RuntimeLimit(const char* msg)
{
    // Limit errors carry LUA_ERRRUN, while FixJump and luaK_checkstack report theirs through
    // LexSyntaxError.
    throw CompileError{LUA_ERRRUN, msg};
}

bool HasJumps(const expdesc* e)
{
    // Both lists are NO_JUMP when there are no pending exits, so they differ exactly when at least
    // one exit is pending.
    return e->t != e->f;
}

void FixJump(FuncState* fs, int pc, int dest)
{
    Instruction& jmp = fs->f->code[pc];
    // The offset counts from the instruction after the jump, so a jump at pc 10 to dest 15 stores
    // 4, and one back to 8 stores -3.
    int offset = dest - (pc + 1);
    if (std::abs(offset) > MAXARG_sBx) LexSyntaxError(fs->ls, "control structure too long");
    SETARG_sBx(jmp, offset);
}

int GetJump(FuncState* fs, int pc)
{
    int offset = GETARG_sBx(fs->f->code[pc]);
    // An unpatched jump still holds NO_JUMP in its sBx field, which is how each jump list ends.
    return offset == NO_JUMP ? NO_JUMP : (pc + 1) + offset;
}

// The instruction that decides a jump: the test before it, if any.
Instruction* GetJumpControl(FuncState* fs, int pc)
{
    Instruction* pi = &fs->f->code[pc];
    // Only an instruction whose opcode has OpModeT counts as the jump's control, so a plain JMP
    // with no test before it is its own control.
    if (pc >= 1 && testOpMode(GET_OPCODE(*(pi - 1)), OpModeT)) return pi - 1;
    return pi;
}

// True when some jump of the list does not carry a value of the given truth
// (a comparison, or a TEST of the other sense): then the value has to be
// materialised with LOADBOOL.
bool NeedValue(FuncState* fs, int list, int cond)
{
    for (; list != NO_JUMP; list = GetJump(fs, list))
    {
        CompileWork(fs->ls);
        Instruction i = *GetJumpControl(fs, list);
        // A comparison jump, or a TEST of the other sense, carries no value of the wanted truth.
        if (GET_OPCODE(i) != OP_TEST || GETARG_C(i) != cond) return true;
    }
    return false;
}

void PatchTestReg(Instruction* i, int reg)
{
    // With NO_REG, A is set to B, so a passing TEST copies its register onto itself and leaves no
    // value anywhere else.
    if (reg == NO_REG) reg = GETARG_B(*i);
    SETARG_A(*i, reg);
}

// Non-TEST jumps go to dtarget, TESTs with C set go to ttarget with their copy going to treg, and
// TESTs with C clear go to ftarget with freg.
void PatchListAux(FuncState* fs, int list, int ttarget, int treg, int ftarget, int freg,
                  int dtarget)
{
    while (list != NO_JUMP)
    {
        CompileWork(fs->ls);
        // The next link is read before FixJump overwrites this jump's sBx field.
        int next = GetJump(fs, list);
        Instruction* i = GetJumpControl(fs, list);
        if (GET_OPCODE(*i) != OP_TEST)
        {
            FixJump(fs, list, dtarget);
        }
        else if (GETARG_C(*i))
        {
            PatchTestReg(i, treg);
            FixJump(fs, list, ttarget);
        }
        else
        {
            PatchTestReg(i, freg);
            FixJump(fs, list, ftarget);
        }
        list = next;
    }
}

void DischargeJpc(FuncState* fs)
{
    // Every pending jump lands on the current pc, and each TEST copies onto its own register.
    PatchListAux(fs, fs->jpc, fs->pc, NO_REG, fs->pc, NO_REG, fs->pc);
    fs->jpc = NO_JUMP;
}

void FreeReg(FuncState* fs, int reg)
{
    // Registers of active locals and numbers at or above MAXSTACK are not freed, so only
    // temporaries count. Freeing just lowers freereg, so temporaries have to be released in
    // reverse order of reservation.
    if (reg >= fs->nactvar && reg < MAXSTACK) fs->freereg--;
}

void FreeExp(FuncState* fs, expdesc* e)
{
    if (e->k == VNONRELOC) FreeReg(fs, e->info);
}

int AddK(FuncState* fs, const KConstant& k)
{
    int n = static_cast<int>(fs->f->k.size());
    // The new index must fit the Bx field of LOADK.
    if (n >= MAXARG_Bx) RuntimeLimit("constant table overflow");
    size_t had = fs->f->k.capacity();
    fs->f->k.push_back(k);
    // The entry, its text, and the lookup's node and copy of the text.
    CompileHold(fs->ls, (fs->f->k.capacity() - had) * sizeof(KConstant) + 2 * k.s.size() +
                            4 * k.w.size() + kLookupNodeBytes);
    return n;
}

int NilK(FuncState* fs)
{
    // The nil constant is added at most once per function, and its index is cached in nilk.
    if (fs->nilk < 0)
    {
        KConstant k;
        k.type = LUA_TNIL;
        fs->nilk = AddK(fs, k);
    }
    return fs->nilk;
}

int CondJump(FuncState* fs, OpCode op, int a, int b, int c)
{
    // The test or comparison comes first and the JMP second, and the JMP's pc is returned, since
    // jump lists are made of JMPs and GetJumpControl finds the test one slot back.
    luaK_codeABC(fs, op, a, b, c);
    return luaK_jump(fs);
}

int CodeLabel(FuncState* fs, int a, int b, int jump)
{
    luaK_getlabel(fs);  // these instructions may be jump targets
    // luaK_nil will not merge a LOADNIL across this label. With C set to 1, LOADBOOL skips the
    // next instruction, so the false load can jump past the true one.
    return luaK_codeABC(fs, OP_LOADBOOL, a, b, jump);
}

void Discharge2Reg(FuncState* fs, expdesc* e, int reg)
{
    // Variables are turned into instructions or registers first, so only value kinds are left for
    // the switch.
    luaK_dischargevars(fs, e);
    switch (e->k)
    {
        case VNIL:
            luaK_nil(fs, reg, 1);
            break;
        case VFALSE:
        case VTRUE:
            luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0);
            break;
        case VK:
            luaK_codeABx(fs, OP_LOADK, reg, e->info);
            break;
        case VRELOCABLE:
            // A relocatable instruction was emitted with A left open, and its destination is now
            // filled in.
            SETARG_A(getcode(fs, e), reg);
            break;
        case VNONRELOC:
            if (reg != e->info) luaK_codeABC(fs, OP_MOVE, reg, e->info, 0);
            break;
        default:
            // The kind is left unchanged, so Exp2Reg can still see VJMP.
            return;  // VVOID or VJMP: nothing to move
    }
    e->info = reg;
    e->k = VNONRELOC;
}

void Discharge2AnyReg(FuncState* fs, expdesc* e)
{
    if (e->k != VNONRELOC)
    {
        // A register is reserved only when the value is not already in one.
        luaK_reserveregs(fs, 1);
        Discharge2Reg(fs, e, fs->freereg - 1);
    }
}

void Exp2Reg(FuncState* fs, expdesc* e, int reg)
{
    Discharge2Reg(fs, e, reg);
    // A comparison's JMP fires when its condition holds, so it joins the true list.
    if (e->k == VJMP) luaK_concat(fs, &e->t, e->info);
    if (HasJumps(e))
    {
        int pf = NO_JUMP;  // LOADBOOL false
        int pt = NO_JUMP;  // LOADBOOL true
        if (NeedValue(fs, e->t, 1) || NeedValue(fs, e->f, 0))
        {
            int fj = NO_JUMP;
            // A value that is already in reg reaches this point by falling through, and must jump
            // over both LOADBOOLs. For VJMP, falling through means the comparison failed, so
            // control drops into the false LOADBOOL.
            if (e->k != VJMP) fj = luaK_jump(fs);
            pf = CodeLabel(fs, reg, 0, 1);
            pt = CodeLabel(fs, reg, 1, 0);
            luaK_patchtohere(fs, fj);
        }
        int final = luaK_getlabel(fs);
        // A TEST on the false list that jumps when false carries the value itself, so it copies
        // into reg and goes to final. Every other jump on the false list goes to the false
        // LOADBOOL.
        PatchListAux(fs, e->f, pf, NO_REG, final, reg, pf);
        PatchListAux(fs, e->t, final, reg, pt, NO_REG, pt);
    }
    e->f = e->t = NO_JUMP;
    e->info = reg;
    e->k = VNONRELOC;
}

void InvertJump(FuncState* fs, expdesc* e)
{
    Instruction* pc = GetJumpControl(fs, e->info);
    // For a comparison, A holds the outcome on which the JMP after it fires, so flipping A makes
    // it fire on the opposite outcome.
    SETARG_A(*pc, !GETARG_A(*pc));
}

int JumpOnCond(FuncState* fs, expdesc* e, int cond)
{
    if (e->k == VRELOCABLE)
    {
        Instruction ie = getcode(fs, e);
        if (GET_OPCODE(ie) == OP_NOT)
        {
            // The NOT is the last instruction emitted. luaK_code resets the jumptail entry when
            // this slot is written again.
            fs->pc--;  // drop the NOT and test its operand the other way round
            fs->f->code.pop_back();
            fs->f->lineinfo.pop_back();
            return CondJump(fs, OP_TEST, NO_REG, GETARG_B(ie), !cond);
        }
    }
    Discharge2AnyReg(fs, e);
    FreeExp(fs, e);
    // TEST is emitted with A set to NO_REG, and PatchListAux later picks the register that
    // receives the value.
    return CondJump(fs, OP_TEST, NO_REG, e->info, cond);
}

void CodeNot(FuncState* fs, expdesc* e)
{
    luaK_dischargevars(fs, e);
    switch (e->k)
    {
        case VNIL:
        case VFALSE:
            e->k = VTRUE;
            break;
        case VK:
        case VTRUE:
            e->k = VFALSE;
            break;
        case VJMP:
            InvertJump(fs, e);
            break;
        case VRELOCABLE:
        case VNONRELOC:
            // NOT reads a register, so the operand is forced into one, and the result is left
            // relocatable.
            Discharge2AnyReg(fs, e);
            FreeExp(fs, e);
            e->info = luaK_codeABC(fs, OP_NOT, 0, e->info, 0);
            e->k = VRELOCABLE;
            break;
        default:
            break;
    }
    // Exits taken when the operand was true become exits taken when the result is false, and the
    // reverse.
    std::swap(e->f, e->t);
}

void CodeBinop(FuncState* fs, expdesc* res, BinOpr op, int o1, int o2)
{
    if (op <= OPR_POW)
    {
        // This mapping relies on the arithmetic operators and opcodes being declared in the same
        // order from ADD.
        OpCode opc = OpCode(op - OPR_ADD + OP_ADD);
        res->info = luaK_codeABC(fs, opc, 0, o1, o2);
        res->k = VRELOCABLE;
        return;
    }
    // The table is indexed from OPR_NE. NE uses EQ with the sense cleared, and GT and GE reuse LT
    // and LE with their operands swapped.
    static const OpCode kCompare[] = {OP_EQ, OP_EQ, OP_LT, OP_LE, OP_LT, OP_LE};
    int cond = 1;
    if (op >= OPR_GT)
    {
        std::swap(o1, o2);  // a > b is b < a
    }
    else if (op == OPR_NE)
    {
        cond = 0;
    }
    // The comparison's A is the sense on which its JMP fires, and the expression's info is that
    // JMP.
    res->info = CondJump(fs, kCompare[op - OPR_NE], cond, o1, o2);
    res->k = VJMP;
}

}  // namespace

// ---------------------------------------------------------------------------
// Emission

int luaK_code(FuncState* fs, Instruction i, int line)
{
    DischargeJpc(fs);  // pending jumps land on this instruction
    if (fs->pc >= kMaxCode) RuntimeLimit("code size overflow");
    // Capacities are compared before and after the pushes, so that only real growth of the three
    // vectors is charged to the compile budget.
    size_t had = fs->f->code.capacity() + fs->f->lineinfo.capacity() + fs->jumptail.capacity();
    fs->f->code.push_back(i);
    fs->f->lineinfo.push_back(line);
    // Code dropped and emitted again (a moved `while' condition) starts
    // afresh: whatever list the old instruction here headed is gone.
    if (fs->pc < static_cast<int>(fs->jumptail.size()))
        fs->jumptail[fs->pc] = fs->pc;
    else
        fs->jumptail.push_back(fs->pc);
    size_t has = fs->f->code.capacity() + fs->f->lineinfo.capacity() + fs->jumptail.capacity();
    if (has != had) CompileHold(fs->ls, (has - had) * sizeof(int));
    // pc and the sizes of code and lineinfo move together, and the pre-increment value is the new
    // instruction's index.
    return fs->pc++;
}

int luaK_codeABC(FuncState* fs, OpCode o, int a, int b, int c)
{
    return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

int luaK_codeABx(FuncState* fs, OpCode o, int a, int bx)
{
    return luaK_code(fs, CREATE_ABx(o, a, bx), fs->ls->lastline);
}

void luaK_fixline(FuncState* fs, int line)
{
    // This assumes at least one instruction has been emitted, and it relabels the latest one.
    fs->f->lineinfo[fs->pc - 1] = line;
}

void luaK_nil(FuncState* fs, int from, int n)
{
    // Extend a LOADNIL just before when no jump lands between the two.
    if (fs->pc > fs->lasttarget && fs->pc > 0)
    {
        Instruction& previous = fs->f->code[fs->pc - 1];
        if (GET_OPCODE(previous) == OP_LOADNIL)
        {
            int pfrom = GETARG_A(previous);
            int pto = GETARG_B(previous);
            // The new range must overlap or touch the old one. For example, old 2..4 with from 5
            // and n 2 widens B to 6, while from 3 and n 1 changes nothing.
            if (pfrom <= from && from <= pto + 1)
            {
                if (from + n - 1 > pto) SETARG_B(previous, from + n - 1);
                return;
            }
        }
    }
    // LOADNIL's B is the last register cleared, so the range covers n registers counted from
    // `from`.
    luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);
}

void luaK_checkstack(FuncState* fs, int n)
{
    int newstack = fs->freereg + n;
    if (newstack > fs->f->maxstacksize)
    {
        if (newstack >= MAXSTACK) LexSyntaxError(fs->ls, "function or expression too complex");
        // maxstacksize records the highest register count any point of the function needs.
        fs->f->maxstacksize = newstack;
    }
}

void luaK_reserveregs(FuncState* fs, int n)
{
    luaK_checkstack(fs, n);
    fs->freereg += n;
}

// ---------------------------------------------------------------------------
// Jumps

int luaK_getlabel(FuncState* fs)
{
    // Recording lasttarget stops luaK_nil from merging into an instruction that a jump may land
    // after.
    fs->lasttarget = fs->pc;
    return fs->pc;
}

int luaK_jump(FuncState* fs)
{
    int jpc = fs->jpc;  // jumps to here now go where this jump goes
    fs->jpc = NO_JUMP;
    int j = luaK_codeAsBx(fs, OP_JMP, 0, NO_JUMP);
    // If jumps pending for this pc go to 7, and this JMP at 7 heads a list, they follow it to
    // wherever that list is later patched.
    luaK_concat(fs, &j, jpc);
    return j;
}

void luaK_concat(FuncState* fs, int* l1, int l2)
{
    // An empty l2 leaves l1 as it is, and an empty l1 simply adopts l2.
    if (l2 == NO_JUMP) return;
    if (*l1 == NO_JUMP)
    {
        *l1 = l2;
        return;
    }
    // Lists only grow at their ends until they are patched, so the jump
    // last known to lie on l1's list is still on it: the walk resumes there.
    int list = fs->jumptail[*l1];
    int next;
    // The walk stops at the jump whose sBx is still NO_JUMP, which is the true end of l1.
    for (CompileWork(fs->ls); (next = GetJump(fs, list)) != NO_JUMP; CompileWork(fs->ls))
        list = next;
    FixJump(fs, list, l2);
    // l2's own tail becomes l1's, so the next concat into l1 starts its walk near the end.
    fs->jumptail[*l1] = fs->jumptail[l2];
}

void luaK_patchlist(FuncState* fs, int list, int target)
{
    if (target == fs->pc)
    {
        // Jumps to the current pc go through jpc and are fixed when the next instruction is
        // emitted, which also lets luaK_jump forward them onward.
        luaK_patchtohere(fs, list);
    }
    else
    {
        // Registers are left alone, so each TEST jump only moves control.
        PatchListAux(fs, list, target, NO_REG, target, NO_REG, target);
    }
}

void luaK_patchtohere(FuncState* fs, int list)
{
    luaK_getlabel(fs);
    // The list joins jpc rather than being fixed now, so jumps that arrive are resolved by
    // DischargeJpc.
    luaK_concat(fs, &fs->jpc, list);
}

// ---------------------------------------------------------------------------
// Constants

size_t KeyedTextHash::operator()(const std::string& s) const noexcept
{
    // The hash covers the whole text by its length, so embedded zero bytes take part.
    return StrHash(s.data(), s.size());
}

int luaK_stringK(FuncState* fs, const std::string& s)
{
    // Equal texts share one constant index, and each new text is recorded after AddK succeeds.
    auto it = fs->strk.find(s);
    if (it != fs->strk.end()) return it->second;
    KConstant k;
    k.type = LUA_TSTRING;
    k.s = s;
    int idx = AddK(fs, k);
    fs->strk.emplace(s, idx);
    return idx;
}

int luaK_wstringK(FuncState* fs, const std::u16string& s)
{
    auto it = fs->wstrk.find(s);
    if (it != fs->wstrk.end()) return it->second;
    KConstant k;
    k.type = LUA_TWSTRING;
    k.w = s;
    int idx = AddK(fs, k);
    fs->wstrk.emplace(s, idx);
    return idx;
}

int luaK_numberK(FuncState* fs, double r)
{
    // Keys compare by value, as numbers do as table keys: 0 and -0 share one.
    auto it = fs->numk.find(r);
    if (it != fs->numk.end()) return it->second;
    KConstant k;
    k.type = LUA_TNUMBER;
    k.n = r;
    int idx = AddK(fs, k);
    // A NaN is never recorded, so each NaN literal gets an entry of its own.
    if (r == r) fs->numk.emplace(r, idx);  // NaN never matches itself
    return idx;
}

// ---------------------------------------------------------------------------
// Expressions

void luaK_setcallreturns(FuncState* fs, expdesc* e, int nresults)
{
    if (e->k != VCALL) return;
    // C holds the wanted count plus one, so asking for one result writes 2.
    SETARG_C(getcode(fs, e), nresults + 1);
    if (nresults == 1)
    {
        e->k = VNONRELOC;
        // A single result lands in the call's base register, which is A.
        e->info = GETARG_A(getcode(fs, e));
    }
}

void luaK_dischargevars(FuncState* fs, expdesc* e)
{
    switch (e->k)
    {
        case VLOCAL:
            e->k = VNONRELOC;
            break;
        case VUPVAL:
            e->info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
            e->k = VRELOCABLE;
            break;
        case VGLOBAL:
            e->info = luaK_codeABx(fs, OP_GETGLOBAL, 0, e->info);
            e->k = VRELOCABLE;
            break;
        case VINDEXED:
            // The key is freed before the table, because it was reserved after the table.
            FreeReg(fs, e->aux);
            FreeReg(fs, e->info);
            e->info = luaK_codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
            e->k = VRELOCABLE;
            break;
        case VCALL:
            luaK_setcallreturns(fs, e, 1);
            break;
        default:
            break;
    }
}

void luaK_exp2nextreg(FuncState* fs, expdesc* e)
{
    luaK_dischargevars(fs, e);
    // Freeing first lets a temporary on top of the stack be reused as the target, so the
    // expression's own register is chosen again.
    FreeExp(fs, e);
    luaK_reserveregs(fs, 1);
    Exp2Reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FuncState* fs, expdesc* e)
{
    luaK_dischargevars(fs, e);
    if (e->k == VNONRELOC)
    {
        if (!HasJumps(e)) return e->info;
        // A local's register must not receive the and/or result, so only a temporary is reused.
        if (e->info >= fs->nactvar)
        {  // a temporary: put the final value there
            Exp2Reg(fs, e, e->info);
            return e->info;
        }
    }
    luaK_exp2nextreg(fs, e);
    return e->info;
}

void luaK_exp2val(FuncState* fs, expdesc* e)
{
    // Only an expression with pending jumps needs a register to collect its value. Any other
    // expression is just discharged.
    if (HasJumps(e))
    {
        luaK_exp2anyreg(fs, e);
    }
    else
    {
        luaK_dischargevars(fs, e);
    }
}

int luaK_exp2RK(FuncState* fs, expdesc* e)
{
    luaK_exp2val(fs, e);
    switch (e->k)
    {
        case VNIL:
            // A nil constant is added only while its index could still fit an RK operand, or when
            // one already exists. If it exists above MAXINDEXRK, the value goes to a register.
            if (static_cast<int>(fs->f->k.size()) <= MAXINDEXRK || fs->nilk >= 0)
            {
                int k = NilK(fs);
                if (k <= MAXINDEXRK)
                {
                    e->info = k;
                    e->k = VK;
                    return RKASK(k);
                }
            }
            break;
        case VK:
            // Constants beyond the RK range fall through and are loaded into a register.
            if (e->info <= MAXINDEXRK) return RKASK(e->info);
            break;
        default:
            break;
    }
    return luaK_exp2anyreg(fs, e);
}

void luaK_storevar(FuncState* fs, expdesc* var, expdesc* ex)
{
    switch (var->k)
    {
        case VLOCAL:
            // ex's temporary is freed before the value is written straight into the local's
            // register.
            FreeExp(fs, ex);
            Exp2Reg(fs, ex, var->info);
            return;
        case VUPVAL:
        {
            int e = luaK_exp2anyreg(fs, ex);
            luaK_codeABC(fs, OP_SETUPVAL, e, var->info, 0);
            break;
        }
        case VGLOBAL:
        {
            int e = luaK_exp2anyreg(fs, ex);
            luaK_codeABx(fs, OP_SETGLOBAL, e, var->info);
            break;
        }
        case VINDEXED:
        {
            // A table store takes its value as RK, so a constant needs no register.
            int e = luaK_exp2RK(fs, ex);
            luaK_codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
            break;
        }
        default:
            break;  // the parser never stores into anything else
    }
    FreeExp(fs, ex);
}

void luaK_self(FuncState* fs, expdesc* e, expdesc* key)
{
    luaK_exp2anyreg(fs, e);
    FreeExp(fs, e);
    // SELF fills func with the method and func+1 with the object, which is why two registers are
    // reserved. Freeing e first lets its temporary become func.
    int func = fs->freereg;
    luaK_reserveregs(fs, 2);
    luaK_codeABC(fs, OP_SELF, func, e->info, luaK_exp2RK(fs, key));
    FreeExp(fs, key);
    e->info = func;
    e->k = VNONRELOC;
}

void luaK_indexed(FuncState* fs, expdesc* t, expdesc* k)
{
    // t's info keeps the table register, and aux holds the key as an RK operand.
    t->aux = luaK_exp2RK(fs, k);
    t->k = VINDEXED;
}

void luaK_goiftrue(FuncState* fs, expdesc* e)
{
    int pc;
    luaK_dischargevars(fs, e);
    switch (e->k)
    {
        case VK:
        case VTRUE:
            pc = NO_JUMP;  // always true: nothing to test
            break;
        case VFALSE:
            pc = luaK_jump(fs);  // always false: always leave
            break;
        case VJMP:
            // A comparison's JMP fires when the condition holds. Inverted, it leaves when the
            // condition fails, which is the exit this function wants.
            InvertJump(fs, e);
            pc = e->info;
            break;
        default:
            // The TEST jumps when the value is false, and control falls through when it is true.
            pc = JumpOnCond(fs, e, 0);
            break;
    }
    luaK_concat(fs, &e->f, pc);
    // Jumps that were waiting for a true value now land here, where the true branch's code begins.
    luaK_patchtohere(fs, e->t);
    e->t = NO_JUMP;
}

void luaK_goiffalse(FuncState* fs, expdesc* e)
{
    int pc;
    luaK_dischargevars(fs, e);
    switch (e->k)
    {
        case VNIL:
        case VFALSE:
            pc = NO_JUMP;
            break;
        case VTRUE:
            pc = luaK_jump(fs);
            break;
        case VJMP:
            // A comparison already jumps when it is true, so it joins the true list as it is.
            pc = e->info;
            break;
        default:
            pc = JumpOnCond(fs, e, 1);
            break;
    }
    luaK_concat(fs, &e->t, pc);
    // Exits waiting for a false value continue here, where the right operand of `or` starts.
    luaK_patchtohere(fs, e->f);
    e->f = NO_JUMP;
}

void luaK_prefix(FuncState* fs, UnOpr op, expdesc* e)
{
    if (op == OPR_MINUS)
    {
        luaK_exp2val(fs, e);
        // The one compile-time fold: a negated numeric constant.
        if (e->k == VK && fs->f->k[e->info].type == LUA_TNUMBER)
        {
            // The value is read before luaK_numberK may grow the constant vector.
            e->info = luaK_numberK(fs, -fs->f->k[e->info].n);
        }
        else
        {
            luaK_exp2anyreg(fs, e);
            FreeExp(fs, e);
            e->info = luaK_codeABC(fs, OP_UNM, 0, e->info, 0);
            e->k = VRELOCABLE;
        }
    }
    else
    {
        CodeNot(fs, e);
    }
}

void luaK_infix(FuncState* fs, BinOpr op, expdesc* v)
{
    switch (op)
    {
        case OPR_AND:
            // `and` falls through to the right operand only when the left is true, so the left's
            // false exits stay pending.
            luaK_goiftrue(fs, v);
            break;
        case OPR_OR:
            luaK_goiffalse(fs, v);
            break;
        case OPR_CONCAT:
            luaK_exp2nextreg(fs, v);  // operands must sit in consecutive registers
            break;
        default:
            // The left operand is fixed as RK now, so that any register it uses lies below those
            // of the right operand.
            luaK_exp2RK(fs, v);
            break;
    }
}

void luaK_posfix(FuncState* fs, BinOpr op, expdesc* e1, expdesc* e2)
{
    switch (op)
    {
        case OPR_AND:
            // The left operand's exits when false become the whole expression's.
            luaK_dischargevars(fs, e2);
            // The left operand's true exits were already patched to the right operand's start in
            // luaK_infix.
            luaK_concat(fs, &e2->f, e1->f);
            *e1 = *e2;
            break;
        case OPR_OR:
            luaK_dischargevars(fs, e2);
            // The left operand's true exits also yield the whole expression's true value.
            luaK_concat(fs, &e2->t, e1->t);
            *e1 = *e2;
            break;
        case OPR_CONCAT:
            luaK_exp2val(fs, e2);
            if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT)
            {
                // a .. (b .. c): widen the right-hand CONCAT down to a's register.
                FreeExp(fs, e1);
                // e1 sits just below e2's first operand, so lowering B extends the chain to start
                // at e1.
                SETARG_B(getcode(fs, e2), e1->info);
                e1->k = e2->k;
                e1->info = e2->info;
            }
            else
            {
                luaK_exp2nextreg(fs, e2);
                FreeExp(fs, e2);
                FreeExp(fs, e1);
                // CONCAT joins registers B through C, which are e1 and the adjacent register that
                // luaK_exp2nextreg gave e2.
                e1->info = luaK_codeABC(fs, OP_CONCAT, 0, e1->info, e2->info);
                e1->k = VRELOCABLE;
            }
            break;
        default:
        {
            int o1 = luaK_exp2RK(fs, e1);
            int o2 = luaK_exp2RK(fs, e2);
            // e2 is freed before e1, the reverse of the order in which they were reserved.
            FreeExp(fs, e2);
            FreeExp(fs, e1);
            CodeBinop(fs, e1, op, o1, o2);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Listing

namespace
{

void Disassemble(const CompiledProto& f, bool nested, std::string& out, const std::string& prefix)
{
    char buf[96];
    for (size_t pc = 0; pc < f.code.size(); pc++)
    {
        std::snprintf(buf, sizeof buf, "%s[%zu] %d ", prefix.c_str(), pc,
                      pc < f.lineinfo.size() ? f.lineinfo[pc] : 0);
        out += buf;
        out += luaP_format(f.code[pc]);
        out += '\n';
    }
    // Without nesting, only this function's own code is listed.
    if (!nested) return;
    for (size_t i = 0; i < f.p.size(); i++)
    {
        out += prefix + "function " + std::to_string(i) + ":\n";
        // Each level of nesting adds two spaces to the prefix, so nested listings are indented
        // under their "function i:" header.
        Disassemble(*f.p[i], true, out, prefix + "  ");
    }
}

}  // namespace

std::string DisassembleProto(const CompiledProto& f, bool nested)
{
    std::string out;
    // Output builds up in one string that is passed down through the recursion.
    Disassemble(f, nested, out, "");
    return out;
}
