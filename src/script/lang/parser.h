// parser.h - the one-pass compiler entry points: source text in, function
// prototype out.
//
// Failures: CompileSource throws CompileError (lexer.h) for every syntax or
// limit error and std::bad_alloc when memory runs out. ParseChunk raises the
// engine's error instead (DoThrow: status 3 with the positioned message for
// syntax errors, 1 for the vector-limit errors, 4 for memory) and never
// returns a null prototype.
#pragma once

#include <memory>
#include <string>

#include "script/lang/codegen.h"

struct lua_State;
struct Proto;
struct Stream;
struct TextBuffer;
struct LString;

// Compiles a whole chunk read from in (UTF-16LE units when wide) named
// source; the result is the main function (vararg, no parameters). Every
// function of the tree shares the one copy of the name. A meter, when given,
// is told of the compile's work and memory as it goes (lexer.h).
std::unique_ptr<CompiledProto> CompileSource(LexInput in, bool wide,
                                             std::shared_ptr<const std::string> source,
                                             CompileMeter* meter = nullptr);
std::unique_ptr<CompiledProto> CompileSource(LexInput in, bool wide, const std::string& source,
                                             CompileMeter* meter = nullptr);

// Convenience for tools and tests: compiles the bytes of text.
std::unique_ptr<CompiledProto> CompileString(const std::string& text, const std::string& source,
                                             bool wide = false);

// Builds engine prototypes (strings interned, memory charged to L) from a
// compiled tree: the chunk name is interned once, and nested functions that
// share it share its string. Counts its work toward L's hook (which may
// raise). Raises the memory error on failure.
Proto* MakeProto(lua_State* L, const CompiledProto& f);

// The loader's entry: compiles the source text of z (its `wide' flag set
// when the chunk began with FF FE) and returns the main prototype.
Proto* ParseChunk(lua_State* L, Stream* z, TextBuffer* buff);
