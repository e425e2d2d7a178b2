// Tests of the code generator: instruction listings of small snippets
// (operator priorities, constants and folding, table constructors with size
// hints, loops with break/continue, closures) and the instruction encoding.
#include "script/lang/codegen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompileHelpers.h"
#include "script/lang/lua.h"

namespace
{

using Lines = std::vector<std::string>;

TEST(Opcodes, FieldLayoutAndModes)
{
    Instruction i = CREATE_ABC(OP_ADD, 200, 511, 300);
    // CREATE_ABC takes opcode, A, B, C; the masks show the opcode in the low 6 bits, C in bits
    // 6-14, B in bits 15-23 and A from bit 24 up, with OP_ADD numbered 12.
    EXPECT_EQ(i & 0x3F, 12u);
    EXPECT_EQ((i >> 6) & 0x1FF, 300u);
    EXPECT_EQ((i >> 15) & 0x1FF, 511u);
    EXPECT_EQ(i >> 24, 200u);
    // sBx is stored with a bias: -131071 encodes as Bx 0, and 131072 is the largest value, filling
    // all 18 bits that B and C share.
    Instruction j = CREATE_AsBx(OP_JMP, 0, -131071);
    EXPECT_EQ(GETARG_Bx(j), 0);
    EXPECT_EQ(GETARG_sBx(CREATE_AsBx(OP_JMP, 0, 131072)), 131072);
    // SETARG_B rewrites only the B field; C and A keep 300 and 200.
    SETARG_B(i, 7);
    EXPECT_EQ(GETARG_B(i), 7);
    EXPECT_EQ(GETARG_C(i), 300);
    EXPECT_EQ(GETARG_A(i), 200);

    // Expected mode byte per opcode, compared entry by entry with luaP_opmodes; a mismatch is
    // reported with the opcode's name.
    const uint8_t modes[NUM_OPCODES] = {0x24, 0x61, 0x20, 0x24, 0x20, 0x61, 0x34, 0x41, 0x00, 0x18,
                                        0x20, 0x34, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38,
                                        0x38, 0x24, 0x24, 0x34, 0x02, 0x98, 0x98, 0x98, 0xa4, 0x00,
                                        0x00, 0x00, 0x02, 0x80, 0x02, 0x01, 0x01, 0x00, 0x21};
    for (int op = 0; op < NUM_OPCODES; op++)
        EXPECT_EQ(luaP_opmodes[op], modes[op]) << luaP_opnames[op];
    EXPECT_EQ(OP_BAND, 16);
    EXPECT_EQ(OP_POW, 20);
    EXPECT_EQ(OP_CLOSURE, 38);
}

TEST(Opcodes, TableSizeBytes)
{
    struct Case
    {
        unsigned size;
        int fb;
    };
    // Each pair is a size and its encoded byte: sizes up to 7 encode as themselves, larger ones
    // are rounded up, so 33 and 40 both encode to 29.
    const Case cases[] = {{0, 0}, {4, 4}, {7, 7}, {8, 12}, {9, 13}, {33, 29}, {40, 29}, {41, 30}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(luaP_int2fb(c.size), c.fb) << c.size;
        // Decoding an encoded size never gives less than the size asked for.
        EXPECT_GE(luaP_fb2int(luaP_int2fb(c.size)), c.size);
    }
    EXPECT_EQ(luaP_log2(1), 0);
    EXPECT_EQ(luaP_log2(8), 3);
    // luaP_log2 rounds down: 100 gives 6.
    EXPECT_EQ(luaP_log2(100), 6);
}

struct ListingCase
{
    const char* src;
    Lines code;
};

void ExpectListings(const std::vector<ListingCase>& cases)
{
    // The source snippet is streamed with a failure so a mismatching case is named.
    for (const ListingCase& c : cases) EXPECT_EQ(CompileListing(c.src), c.code) << c.src;
}

TEST(Codegen, OperatorPriorities)
{
    // Locals a, b, c live in registers 0-2; the result lands in register 3.
    const char* decl = "local a, b, c; return ";
    struct Case
    {
        const char* expr;
        Lines ops;
    };
    // Each listing line is an opcode followed by its operands; operands from 250 up are constants,
    // so in the RK case below 250, 251 and 252 are k[0] = 1, k[1] = 2 and k[2] = 3.
    const Case cases[] = {
        {"a * b & c", {"BAND 3 1 2", "MUL 3 0 3"}},  // a * (b & c)
        {"a & b * c", {"BAND 3 0 1", "MUL 3 3 2"}},  // (a & b) * c
        {"a + b & c", {"BAND 3 1 2", "ADD 3 0 3"}},  // a + (b & c)
        {"a ^ b & c", {"POW 3 0 1", "BAND 3 3 2"}},  // (a ^ b) & c
        {"a & b ^ c", {"POW 3 1 2", "BAND 3 0 3"}},  // a & (b ^ c)
        {"-a & b", {"UNM 3 0 0", "BAND 3 3 1"}},     // (-a) & b
        {"not a | b", {"NOT 3 0 0", "BOR 3 3 1"}},   // (not a) | b
        {"-a ^ b", {"POW 3 0 1", "UNM 3 3 0"}},      // -(a ^ b)
        {"a & b | c", {"BAND 3 0 1", "BOR 3 3 2"}},  // left to right
        {"a << b >> c", {"SHL 3 0 1", "SHR 3 3 2"}},
        {"a ^ b ^ c", {"POW 3 1 2", "POW 3 0 3"}},  // right associative
        {"a - b - c", {"SUB 3 0 1", "SUB 3 3 2"}},
        {"a / b * c", {"DIV 3 0 1", "MUL 3 3 2"}},
        {"a << b .. c", {"SHL 3 0 1", "MOVE 4 2 0", "CONCAT 3 3 4"}},
        {"a .. b .. c", {"MOVE 3 0 0", "MOVE 4 1 0", "MOVE 5 2 0", "CONCAT 3 3 5"}},
    };
    for (const Case& c : cases)
    {
        // LOADNIL 0 2 0 clears the three locals first; after the expression come RETURN 3 2 0,
        // returning one value from register 3, and the function's final RETURN 0 1 0.
        Lines expected = {"LOADNIL 0 2 0"};
        expected.insert(expected.end(), c.ops.begin(), c.ops.end());
        expected.push_back("RETURN 3 2 0");
        expected.push_back("RETURN 0 1 0");
        EXPECT_EQ(CompileListing(std::string(decl) + c.expr), expected) << c.expr;
    }
    // Constants go straight into RK operands: 1 + (2 & 3).
    ExpectListings(
        {{"return 1 + 2 & 3", {"BAND 0 251 252", "ADD 0 250 0", "RETURN 0 2 0", "RETURN 0 1 0"}}});
}

TEST(Codegen, ConstantsAndFolding)
{
    // In "x = -5" the literal 5 takes k[1] before negation folds, so -5 lands in k[2]; double
    // negation folds back to 5 and reuses k[1]; k[0] is the global name x.
    ExpectListings({
        {"x = -5", {"LOADK 0 2", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        {"x = -(5)", {"LOADK 0 2", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        {"x = - -5", {"LOADK 0 1", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        // Only unary minus folds.
        {"x = 2 + 3", {"ADD 0 251 252", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        {"x = 6 & 3", {"BAND 0 251 252", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        {"x = not nil", {"LOADBOOL 0 1 0", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        {"x = -y", {"GETGLOBAL 0 1", "UNM 0 0 0", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
        // One constant per value: "a" twice, and 0 and -0 are the same number.
        {"x = 'a' y = 'a'",
         {"LOADK 0 1", "SETGLOBAL 0 0", "LOADK 0 1", "SETGLOBAL 0 2", "RETURN 0 1 0"}},
        {"x = 0 y = -0",
         {"LOADK 0 1", "SETGLOBAL 0 0", "LOADK 0 1", "SETGLOBAL 0 2", "RETURN 0 1 0"}},
        {"t[nil] = 1", {"GETGLOBAL 0 0", "SETTABLE 0 251 252", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, WideStringConstants)
{
    // Constants are k[0] "print", k[1] the wide "x", k[2] "w", k[3] "s", k[4] the narrow "x"; both
    // wide literals load k[1].
    auto f = CompileString("print L\"x\" w = L\"x\" s = \"x\"", "=t");
    EXPECT_EQ(Listing(*f), (Lines{"GETGLOBAL 0 0", "LOADK 1 1", "CALL 0 2 1", "LOADK 0 1",
                                  "SETGLOBAL 0 2", "LOADK 0 4", "SETGLOBAL 0 3", "RETURN 0 1 0"}));
    ASSERT_EQ(f->k.size(), 5u);
    EXPECT_EQ(f->k[1].type, LUA_TWSTRING);
    EXPECT_EQ(f->k[1].w, u"x");
    // A narrow "x" is a separate constant from the wide one.
    EXPECT_EQ(f->k[4].type, LUA_TSTRING);
    EXPECT_EQ(f->k[4].s, "x");
}

TEST(Codegen, ConstantsBeyondTheRKRange)
{
    // Constants 0-261 are RK operands; later ones are loaded into a register.
    std::string src = "local a = 0\n";
    // Constant 0 is the initial 0 and constant i is 1000 + i, so there are 263 in all.
    for (int i = 1; i <= 262; i++) src += "a = a + " + std::to_string(1000 + i) + "\n";
    auto f = CompileString(src, "=t");
    // k[0] is 0, k[i] is 1000 + i.
    Lines code = Listing(*f);
    EXPECT_EQ(code[0], "LOADK 0 0");
    EXPECT_EQ(code[1], "ADD 0 0 251");
    // Constant 261 maps to RK 511, the top of the 9-bit field, which is why 0-261 are the ones
    // usable as RK operands.
    EXPECT_EQ(code[261], "ADD 0 0 511");  // constant 261
    // Constant 262 no longer fits, so it is loaded into the free register 1 and ADD reads that
    // register instead.
    EXPECT_EQ(code[262], "LOADK 1 262");
    EXPECT_EQ(code[263], "ADD 0 0 1");
}

TEST(Codegen, TableConstructors)
{
    std::string items;
    for (int i = 1; i <= 33; i++) items += std::to_string(i) + ",";
    auto big = CompileListing("local t = {" + items + "}");
    // B is luaP_int2fb(33) = 29 and C is 0 as there are no hash items.
    EXPECT_EQ(big[0], "NEWTABLE 0 29 0");
    // LOADKs fill registers 1-32 with the first 32 items before this flush; SETLIST's B is the
    // last array index minus one.
    EXPECT_EQ(big[33], "SETLIST 0 31");  // first flush after 32 items
    // After the flush the 33rd item reuses register 1, and its SETLIST has B 32.
    EXPECT_EQ(big[34], "LOADK 1 32");
    EXPECT_EQ(big[35], "SETLIST 0 32");
    // In {&h &a} the first hint sizes the hash part and the second the array part: C is
    // luaP_log2(h) + 1 (8 gives 4, 100 gives 7, 0 stays 0) and B is luaP_int2fb(a); fractions are
    // cut, so &1.9 &2.9 gives C 1 and B 2. SETLISTO stores a call's open results.
    ExpectListings({
        {"local t = {&8 &4}", {"NEWTABLE 0 4 4", "RETURN 0 1 0"}},
        {"local t = {&8}", {"NEWTABLE 0 0 4", "RETURN 0 1 0"}},
        {"local t = {&0 &40}", {"NEWTABLE 0 29 0", "RETURN 0 1 0"}},
        {"local t = {&100}", {"NEWTABLE 0 0 7", "RETURN 0 1 0"}},
        {"local t = {&1.9 &2.9}", {"NEWTABLE 0 2 1", "RETURN 0 1 0"}},
        // The larger of hint and item count wins.
        {"local t = {&1 &1 x = 1, y = 2, 7}",
         {"NEWTABLE 0 1 2", "SETTABLE 0 250 251", "SETTABLE 0 252 253", "LOADK 1 4", "SETLIST 0 0",
          "RETURN 0 1 0"}},
        {"local t = {f()}",
         {"NEWTABLE 0 1 0", "GETGLOBAL 1 0", "CALL 1 1 0", "SETLISTO 0 0", "RETURN 0 1 0"}},
        {"local t = {1, f()}",
         {"NEWTABLE 0 2 0", "LOADK 1 0", "GETGLOBAL 2 1", "CALL 2 1 0", "SETLISTO 0 1",
          "RETURN 0 1 0"}},
        {"local t = {[1] = 2, 3}",
         {"NEWTABLE 0 1 1", "SETTABLE 0 250 251", "LOADK 1 2", "SETLIST 0 0", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, Calls)
{
    // CALL's B is argument count plus one and C is result count plus one; C 0 leaves g()'s results
    // open, and the outer B 0 takes them all. A tail call is followed by RETURN 0 0 0.
    ExpectListings({
        {"return f(x)",
         {"GETGLOBAL 0 0", "GETGLOBAL 1 1", "TAILCALL 0 2 0", "RETURN 0 0 0", "RETURN 0 1 0"}},
        {"f(g())", {"GETGLOBAL 0 0", "GETGLOBAL 1 1", "CALL 1 1 0", "CALL 0 0 1", "RETURN 0 1 0"}},
        {"local a = f{}", {"GETGLOBAL 0 0", "NEWTABLE 1 0 0", "CALL 0 2 2", "RETURN 0 1 0"}},
        {"o:m(1)", {"GETGLOBAL 0 0", "SELF 0 0 251", "LOADK 2 2", "CALL 0 3 1", "RETURN 0 1 0"}},
        {"local a, b = f()", {"GETGLOBAL 0 0", "CALL 0 1 3", "RETURN 0 1 0"}},
        {"return f(), 1",
         {"GETGLOBAL 0 0", "CALL 0 1 2", "LOADK 1 1", "RETURN 0 3 0", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, ConditionsAndComparisons)
{
    // a > b is emitted as LT with swapped operands, b < a, and >= uses LE the same way; ~= is EQ
    // with A 0. A JMP and two LOADBOOLs then put false or true in register 2.
    ExpectListings({
        {"local a, b; return a > b",
         {"LOADNIL 0 1 0", "LT 1 1 0", "JMP 0 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0",
          "RETURN 2 2 0", "RETURN 0 1 0"}},
        {"local a, b; return a >= b",
         {"LOADNIL 0 1 0", "LE 1 1 0", "JMP 0 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0",
          "RETURN 2 2 0", "RETURN 0 1 0"}},
        {"local a, b; return a ~= b",
         {"LOADNIL 0 1 0", "EQ 0 0 1", "JMP 0 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0",
          "RETURN 2 2 0", "RETURN 0 1 0"}},
        {"local a, b; return a and b or 3",
         {"LOADNIL 0 1 0", "TEST 0 0 0", "JMP 0 2", "TEST 2 1 1", "JMP 0 1", "LOADK 2 0",
          "RETURN 2 2 0", "RETURN 0 1 0"}},
        {"local a; if not a then a = 1 end",
         {"LOADNIL 0 0 0", "TEST 0 0 1", "JMP 0 1", "LOADK 0 0", "RETURN 0 1 0"}},
        {"local a; if a then a = 1 elseif a then a = 2 else a = 3 end",
         {"LOADNIL 0 0 0", "TEST 0 0 0", "JMP 0 2", "LOADK 0 0", "JMP 0 5", "TEST 0 0 0", "JMP 0 2",
          "LOADK 0 1", "JMP 0 1", "LOADK 0 2", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, Assignments)
{
    // The swap copies b to temporary register 2 so a is read before it is overwritten; in "a, b, c
    // = 1" missing values are filled by LOADNIL 1 2 and the SETGLOBALs run from the last target to
    // the first.
    ExpectListings({
        {"local a, b; a, b = b, a",
         {"LOADNIL 0 1 0", "MOVE 2 1 0", "MOVE 1 0 0", "MOVE 0 2 0", "RETURN 0 1 0"}},
        // t is overwritten by the same statement: t[1] uses a saved copy.
        {"local t; t[1], t = 1, 2",
         {"LOADNIL 0 0 0", "MOVE 1 0 0", "LOADK 2 0", "LOADK 0 1", "SETTABLE 1 250 2",
          "RETURN 0 1 0"}},
        {"a, b, c = 1",
         {"LOADK 0 3", "LOADNIL 1 2 0", "SETGLOBAL 2 2", "SETGLOBAL 1 1", "SETGLOBAL 0 0",
          "RETURN 0 1 0"}},
        {"a.b.c = 1", {"GETGLOBAL 0 0", "GETTABLE 0 0 251", "SETTABLE 0 252 253", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, Loops)
{
    // Init, limit and step go to registers 0-2, step 1 sharing k[0] with init 1; SUB pre-subtracts
    // the step and JMP lands on FORLOOP. A while condition sits after the body, reached by the
    // initial JMP; while true needs no test.
    ExpectListings({
        {"for i = 1, 3 do end",
         {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0 0", "FORLOOP 0 -1",
          "RETURN 0 1 0"}},
        {"for i = 1, 3, 2 do x = i end",
         {"LOADK 0 0", "LOADK 1 1", "LOADK 2 2", "SUB 0 0 2", "JMP 0 1", "SETGLOBAL 0 3",
          "FORLOOP 0 -2", "RETURN 0 1 0"}},
        {"for k, v in t do end",
         {"GETGLOBAL 0 0", "LOADNIL 1 3 0", "TFORPREP 0 0", "TFORLOOP 0 0 1", "JMP 0 -2",
          "RETURN 0 1 0"}},
        {"while a do end", {"JMP 0 0", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -3", "RETURN 0 1 0"}},
        {"while true do end", {"JMP 0 0", "JMP 0 -1", "RETURN 0 1 0"}},
        {"repeat until a", {"GETGLOBAL 0 0", "TEST 0 0 0", "JMP 0 -3", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, BreakAndContinueTargets)
{
    // Jump offsets count from the instruction after the JMP: JMP 0 1 at 0 lands on 2, and in the
    // break 2 case JMP 0 6 at 2 lands on 9, the final RETURN past both loops.
    ExpectListings({
        // while: continue goes to the relocated condition.
        {"while a do continue end",
         {"JMP 0 1", "JMP 0 0", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -4", "RETURN 0 1 0"}},
        // repeat: to the `until' condition.
        {"repeat continue until a",
         {"JMP 0 0", "GETGLOBAL 0 0", "TEST 0 0 0", "JMP 0 -4", "RETURN 0 1 0"}},
        // numeric for: to FORLOOP.
        {"for i = 1, 2 do continue end",
         {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0 1", "JMP 0 0", "FORLOOP 0 -2",
          "RETURN 0 1 0"}},
        // generic for: to TFORLOOP.
        {"for k in t do continue end",
         {"GETGLOBAL 0 0", "LOADNIL 1 2 0", "TFORPREP 0 1", "JMP 0 0", "TFORLOOP 0 0 0", "JMP 0 -3",
          "RETURN 0 1 0"}},
        // break leaves to after the loop; break 2 / continue 2 reach the outer loop.
        {"while a do break end",
         {"JMP 0 1", "JMP 0 3", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -4", "RETURN 0 1 0"}},
        {"while a do while b do break 2 end end",
         {"JMP 0 5", "JMP 0 1", "JMP 0 6", "GETGLOBAL 0 1", "TEST 0 0 1", "JMP 0 -4",
          "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -8", "RETURN 0 1 0"}},
        {"for i = 1, 2 do repeat continue 2 until a end",
         {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0 4", "JMP 0 3", "GETGLOBAL 3 2",
          "TEST 3 3 0", "JMP 0 -4", "FORLOOP 0 -5", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, LoopJumpsCloseCapturedLocals)
{
    // CLOSE appears twice: before the continue or break JMP and at the end of the body for a
    // normal pass; in the for case JMP 0 2 at 10 reaches RETURN, skipping FORLOOP.
    ExpectListings({
        // continue closes the body's captured local, as break does, so each
        // pass's closure keeps its own variable.
        {"while a do local x; f = function() return x end; continue end",
         {"JMP 0 7", "LOADNIL 0 0 0", "CLOSURE 1 0", "MOVE 0 0 0", "SETGLOBAL 1 1", "CLOSE 0 0 0",
          "JMP 0 1", "CLOSE 0 0 0", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -10", "RETURN 0 1 0"}},
        {"for i = 1, 2 do local x; f = function() return x end; break end",
         {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0 7", "LOADNIL 3 3 0",
          "CLOSURE 4 0", "MOVE 0 3 0", "SETGLOBAL 4 2", "CLOSE 3 0 0", "JMP 0 2", "CLOSE 3 0 0",
          "FORLOOP 0 -8", "RETURN 0 1 0"}},
        // Nothing captured: no CLOSE.
        {"while a do local x; continue end",
         {"JMP 0 2", "LOADNIL 0 0 0", "JMP 0 0", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -5",
          "RETURN 0 1 0"}},
        // Leaving two loops closes every local left, flagged yet or not.
        {"while a do local x; while b do break 2 end end",
         {"JMP 0 7", "LOADNIL 0 0 0", "JMP 0 2", "CLOSE 0 0 0", "JMP 0 6", "GETGLOBAL 1 1",
          "TEST 1 1 1", "JMP 0 -5", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -10", "RETURN 0 1 0"}},
    });
}

TEST(Codegen, Closures)
{
    // Each MOVE after CLOSURE names an enclosing register the closure captures, in upvalue order:
    // register 1 is g itself, register 0 is a; b is no local, so it is read with GETGLOBAL.
    auto f = CompileString("local a; local function g() return g, a, b end local c = 1", "=t");
    // g's register is its own: a is 0, g is 1, c is 2.
    EXPECT_EQ(Listing(*f), (Lines{"LOADNIL 0 0 0", "CLOSURE 1 0", "MOVE 0 1 0", "MOVE 0 0 0",
                                  "LOADK 2 0", "RETURN 0 1 0"}));
    ASSERT_EQ(f->p.size(), 1u);
    const CompiledProto& g = *f->p[0];
    EXPECT_EQ(g.upvalues, (std::vector<std::string>{"g", "a"}));
    EXPECT_EQ(Listing(g), (Lines{"GETUPVAL 0 0 0", "GETUPVAL 1 1 0", "GETGLOBAL 2 0",
                                 "RETURN 0 4 0", "RETURN 0 1 0"}));
    // Upvalues of upvalues are taken from the enclosing function's upvalues.
    auto h = CompileString("local x; function f() return function() return x end end", "=t");
    // The outer f has no local x, so the pseudo-instruction after CLOSURE is GETUPVAL 0 0 0,
    // naming f's upvalue 0.
    EXPECT_EQ(Listing(*h->p[0]),
              (Lines{"CLOSURE 0 0", "GETUPVAL 0 0 0", "RETURN 0 2 0", "RETURN 0 1 0"}));
    // Parameters, self and the vararg table.
    auto m = CompileString("function o:m(a, ...) return arg end", "=t");
    const CompiledProto& mp = *m->p[0];
    // self counts as a parameter, so o:m(a, ...) has two; arg follows as local 2, returned from
    // register 2.
    EXPECT_EQ(mp.numparams, 2);
    EXPECT_TRUE(mp.is_vararg);
    EXPECT_EQ(Listing(mp), (Lines{"RETURN 2 2 0", "RETURN 0 1 0"}));
    EXPECT_EQ(mp.locvars[0].name, "self");
    EXPECT_EQ(mp.locvars[2].name, "arg");
}

// Every function of a chunk holds the chunk's one name, not a copy.
TEST(Codegen, NestedFunctionsShareTheChunkName)
{
    auto f = CompileString("local function g() return function() end end", "=shared");
    ASSERT_EQ(f->p.size(), 1u);
    ASSERT_EQ(f->p[0]->p.size(), 1u);
    // source is a pointer, so equality means the nested prototypes hold the chunk's own string.
    EXPECT_EQ(f->p[0]->source, f->source);
    EXPECT_EQ(f->p[0]->p[0]->source, f->source);
}

TEST(Codegen, DebugInformation)
{
    auto f = CompileString("local a = 1\n\nlocal b = a +\n 2\nfor i = 1, 2 do\nend", "=t");
    EXPECT_TRUE(f->is_vararg);
    EXPECT_EQ(f->numparams, 0);
    ASSERT_TRUE(f->source);
    EXPECT_EQ(*f->source, "=t");
    // lineinfo holds one line per instruction.
    EXPECT_EQ(f->lineinfo.size(), f->code.size());
    EXPECT_EQ(f->lineinfo[0], 1);
    EXPECT_EQ(f->lineinfo[1], 4);  // ADD is emitted after reading "2"
    // FORLOOP carries the `for' line.
    EXPECT_EQ(Listing(*f)[7].substr(0, 7), "FORLOOP");
    EXPECT_EQ(f->lineinfo[7], 5);
    ASSERT_GE(f->locvars.size(), 3u);
    EXPECT_EQ(f->locvars[0].name, "a");
    // a's scope starts at pc 1, after the LOADK at pc 0 that sets it.
    EXPECT_EQ(f->locvars[0].startpc, 1);
    // Locals of the function end before its final RETURN.
    EXPECT_EQ(f->locvars[0].endpc, static_cast<int>(f->code.size()) - 1);
    EXPECT_EQ(f->locvars[2].name, "i");
    // The numeric for's hidden limit local is recorded right after i.
    EXPECT_EQ(f->locvars[3].name, "(for limit)");
}

}  // namespace
