// lexer.cpp - the scanner: characters in byte or UTF-16 mode, names and
// reserved words, numbers, narrow and wide string literals, long strings and
// comments, and the compiler's positioned error messages.
#include "script/lang/lexer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "script/lang/lua.h"
#include "script/lang/object.h"

// Spellings are indexed by token code minus FIRST_RESERVED, so their order has to follow the token
// codes up to TK_EOS. The first NUM_RESERVED entries double as the reserved-word table that
// ReservedIndex searches. Entries starting with '*' name whole token classes in messages and never
// match source text.
const char* const luaX_tokens[TK_EOS - FIRST_RESERVED + 1] = {
    "and",      "break", "continue", "do",      "else",     "elseif", "end", "false",  "for",
    "function", "if",    "in",       "local",   "nil",      "not",    "or",  "repeat", "return",
    "then",     "true",  "until",    "while",   "*name",    "..",     "...", "==",     ">=",
    "<=",       "~=",    "*number",  "*string", "*wstring", "<<",     ">>",  "<eof>",
};

namespace
{

// The chunk identification in compiler messages is wider than the one in
// run-time positions: long script paths stay readable.
constexpr size_t kMaxSrc = 80;

// Builds "chunk:line: msg near `near'" from the chunk id (or "?" when there is no source) and the
// scanner's current line, then throws it as a syntax CompileError. Every lexer and parser error
// ends here, so it never returns.
[[noreturn]] void ErrorNear(LexState* ls, const std::string& msg, const std::string& near)
{
    char id[kMaxSrc];
    // ChunkId is given the buffer size, so a long source name is shortened to fit kMaxSrc bytes.
    ChunkId(id, ls->source ? ls->source->c_str() : "?", sizeof id);
    std::string text = id;
    text += ':';
    text += std::to_string(ls->linenumber);
    text += ": ";
    text += msg;
    text += " near `";
    text += near;
    text += '\'';
    throw CompileError{LUA_ERRSYNTAX, std::move(text)};
}

// In byte mode one read is one character. In wide mode two reads form one little-endian UTF-16
// unit: bytes 0x41 then 0x00 give 0x0041. A negative first read, or an odd byte left at the end,
// yields -1, which every caller treats as the end of input.
int ReadChar(LexState* ls)
{
    int lo = ls->z.next(ls->z.ud);
    if (!ls->wide || lo < 0) return lo;
    int hi = ls->z.next(ls->z.ud);
    if (hi < 0) return -1;
    return lo | (hi << 8);
}

inline void NextChar(LexState* ls)
{
    ls->current = ReadChar(ls);
}

// The token buffer keeps one byte per character (the low 8 bits of a UTF-16
// unit), which is also what a narrow string stores.
inline void Save(LexState* ls, int c)
{
    ls->buff.push_back(static_cast<char>(c & 0xFF));
}
inline void SaveAndNext(LexState* ls)
{
    Save(ls, ls->current);
    NextChar(ls);
}

inline bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}
inline bool IsAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsAlnum(int c)
{
    return IsAlpha(c) || IsDigit(c);
}
// Returns -1 for a non-hex character, so callers can test and convert with the same call.
inline int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Precondition: current is the newline. Advancing before counting keeps linenumber naming the line
// the scanner is on, and LexCheckLimit raises a syntax error past MAX_INT lines.
void IncLineNumber(LexState* ls)
{
    NextChar(ls);  // skip '\n'
    ++ls->linenumber;
    LexCheckLimit(ls, ls->linenumber, MAX_INT, "lines in a chunk");
}

// Returns an index into luaX_tokens, so FIRST_RESERVED plus the result is the token code; -1 means
// an ordinary name. The length and first-letter test rejects many names, such as "x" or "zeta",
// before any comparison.
int ReservedIndex(const std::string& name)
{
    // Reserved words are short lower-case ASCII; a linear scan over 22 entries
    // is cheaper than hashing for the typical identifier.
    if (name.size() < 2 || name.size() > 8 || name[0] < 'a' || name[0] > 'w') return -1;
    for (int i = 0; i < NUM_RESERVED; i++)
        if (name == luaX_tokens[i]) return i;
    return -1;
}

// Called with current on the second '[' of the opener; a null tok means a long comment is being
// skipped. Each nested "[[" raises nest, so "[[a[[b]]c]]" ends only at the final "]]".
void ReadLongString(LexState* ls, Token* tok)
{
    int nest = 0;
    Save(ls, '[');
    SaveAndNext(ls);                             // second '['
    if (ls->current == '\n') IncLineNumber(ls);  // a first newline is not content
    for (;;)
    {
        switch (ls->current)
        {
            case -1:
                LexError(ls, tok ? "unfinished long string" : "unfinished long comment", TK_EOS);
            case '[':
                SaveAndNext(ls);
                if (ls->current == '[')
                {
                    nest++;
                    SaveAndNext(ls);
                }
                continue;
            case ']':
                SaveAndNext(ls);
                if (ls->current == ']')
                {
                    // A "]]" seen while nest is above zero closes an inner pair and stays part of
                    // the content.
                    if (nest == 0)
                    {
                        SaveAndNext(ls);
                        if (tok)
                        {
                            // Strips the two-byte opener and closer: a six-byte buffer "[[ab]]"
                            // gives the value "ab", while raw keeps the brackets.
                            tok->str.assign(ls->buff, 2, ls->buff.size() - 4);
                            tok->raw = ls->buff;
                        }
                        return;
                    }
                    nest--;
                    SaveAndNext(ls);
                }
                continue;
            case '\n':
                Save(ls, '\n');
                IncLineNumber(ls);
                if (!tok) ls->buff.clear();  // a comment's text is never needed
                continue;
            default:
                SaveAndNext(ls);
        }
    }
}

// Reads the escape after a backslash (already skipped). Returns the value to
// store, or -2 for backslash-newline (already stored by the caller's rule),
// or -3 when the end of input follows (the caller's loop reports it).
int ReadEscape(LexState* ls, int maxhex)
{
    // Named escapes map to their control codes. A backslash before a newline yields a newline and
    // counts the line. Any other non-digit stands for itself, so \" gives the quote.
    switch (ls->current)
    {
        case 'a':
            NextChar(ls);
            return 7;
        case 'b':
            NextChar(ls);
            return 8;
        case 'f':
            NextChar(ls);
            return 12;
        case 'n':
            NextChar(ls);
            return 10;
        case 'r':
            NextChar(ls);
            return 13;
        case 't':
            NextChar(ls);
            return 9;
        case 'v':
            NextChar(ls);
            return 11;
        case '\n':
            IncLineNumber(ls);
            return 10;
        case -1:
            return -3;
        // Reads up to maxhex hex digits (two for narrow strings, four for wide): "\x41" gives 65,
        // "\x4g" gives 4 and leaves 'g' as content, and "\x" with no digit gives the letter x
        // itself.
        case 'x':
        {
            NextChar(ls);
            int v = 0, n = 0;
            while (n < maxhex && HexValue(ls->current) >= 0)
            {
                v = v * 16 + HexValue(ls->current);
                NextChar(ls);
                n++;
            }
            return n == 0 ? 'x' : v;
        }
        default:
        {
            if (!IsDigit(ls->current))
            {
                int c = ls->current;
                NextChar(ls);
                return c;
            }
            // Reads up to three decimal digits: "\65" gives 65, "\1234" gives 123 and leaves '4'
            // as content, and "\300" fails because it exceeds 255, inside wide strings as well.
            int c = 0, i = 0;
            do
            {
                c = 10 * c + (ls->current - '0');
                NextChar(ls);
            } while (++i < 3 && IsDigit(ls->current));
            if (c > 255) LexError(ls, "escape sequence too large", TK_STRING);
            return c;
        }
    }
}

// Builds two results in step. value collects the decoded characters for tok->str, while the buffer
// keeps the source text, with its quotes and raw escapes, for tok->raw and error messages. A
// newline or the end of input before del is an error; the other quote kind is plain content.
void ReadString(LexState* ls, int del, Token* tok)
{
    SaveAndNext(ls);  // opening quote
    std::string value;
    while (ls->current != del)
    {
        switch (ls->current)
        {
            case -1:
                LexError(ls, "unfinished string", TK_EOS);
            case '\n':
                LexError(ls, "unfinished string", TK_STRING);
            case '\\':
            {
                NextChar(ls);
                int c = ReadEscape(ls, 2);
                // Continuing re-enters the loop with current at -1, where the unfinished-string
                // error is raised.
                if (c == -3) continue;  // end of input: reported by the loop
                Save(ls, c);
                // Narrow strings keep one byte per character, so only the escape value's low byte
                // is stored.
                value.push_back(static_cast<char>(c & 0xFF));
                break;
            }
            default:
                value.push_back(static_cast<char>(ls->current & 0xFF));
                SaveAndNext(ls);
        }
    }
    SaveAndNext(ls);  // closing quote
    tok->str = std::move(value);
    tok->raw = ls->buff;
}

// Reads L"..." literals like ReadString, but only a double quote closes one. value keeps whole
// 16-bit units, so in wide input 0x263A survives in tok->wstr while the raw buffer keeps only
// 0x3A.
void ReadWideString(LexState* ls, Token* tok)
{
    // 'L' is in the buffer; current is the opening '"'.
    SaveAndNext(ls);
    std::u16string value;
    while (ls->current != '"')
    {
        switch (ls->current)
        {
            case -1:
                LexError(ls, "unfinished string", TK_EOS);
            case '\n':
                LexError(ls, "unfinished string", TK_STRING);
            case '\\':
            {
                NextChar(ls);
                int c = ReadEscape(ls, 4);
                if (c == -3) continue;
                Save(ls, c);
                value.push_back(static_cast<char16_t>(c));
                break;
            }
            default:
                value.push_back(static_cast<char16_t>(ls->current));
                SaveAndNext(ls);
        }
    }
    SaveAndNext(ls);
    tok->wstr = std::move(value);
    tok->raw = ls->buff;
}

// With startsWithPoint the caller has already consumed the '.', so it is stored here first: ".5"
// converts to 0.5. "0x" followed by hex digits gives an unsigned 32-bit value, so "0x1F" is 31.
// Otherwise the digits, an optional fraction and an optional exponent are collected and converted
// as a whole; fractional only picks the wording of the error.
void ReadNumber(LexState* ls, bool startsWithPoint, Token* tok)
{
    if (startsWithPoint) Save(ls, '.');
    if (!startsWithPoint && ls->current == '0')
    {
        SaveAndNext(ls);
        if (ls->current == 'x')
        {
            SaveAndNext(ls);
            uint32_t v = 0;
            int n = 0;
            // At most eight digits: a ninth starts the next token.
            while (n < 8 && HexValue(ls->current) >= 0)
            {
                v = (v << 4) | static_cast<uint32_t>(HexValue(ls->current));
                SaveAndNext(ls);
                n++;
            }
            if (n == 0) LexError(ls, "malformed number", TK_NUMBER);
            tok->number = v;
            tok->raw = ls->buff;
            return;
        }
    }
    bool fractional = startsWithPoint;
    while (IsDigit(ls->current)) SaveAndNext(ls);
    if (ls->current == '.')
    {
        fractional = true;
        SaveAndNext(ls);
        // A second point right after the first, as in "1..2", is rejected because it could be read
        // either as the number 1. or as a concatenation.
        if (ls->current == '.')
        {
            SaveAndNext(ls);
            LexError(ls, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
        }
    }
    while (IsDigit(ls->current)) SaveAndNext(ls);
    if (ls->current == 'e' || ls->current == 'E')
    {
        fractional = true;
        SaveAndNext(ls);
        if (ls->current == '+' || ls->current == '-') SaveAndNext(ls);
        while (IsDigit(ls->current)) SaveAndNext(ls);
    }
    const char* b = ls->buff.data();
    const char* e = b + ls->buff.size();
    double v = 0;
    // The whole buffer has to convert. For "1e" the parse stops after "1", so r.ptr falls short of
    // e and the number is reported as malformed.
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // Out-of-range values convert to infinity as the C conversion does.
    if (r.ec == std::errc::result_out_of_range && r.ptr == e)
    {
        v = std::strtod(ls->buff.c_str(), nullptr);
    }
    else if (r.ec != std::errc() || r.ptr != e)
    {
        LexError(ls, fractional ? "malformed number" : "malformed integer", TK_NUMBER);
    }
    tok->number = v;
    tok->raw = ls->buff;
}

// After '<' or '>' (c): the doubled character is a shift, one followed by
// '=' a comparison, otherwise c alone.
int ReadAngle(LexState* ls, int c, int doubled, int withEqual)
{
    // For example, "<<" gives TK_SHL, "<=" gives TK_LE and "< x" gives the plain '<'; "<<=" is
    // read as TK_SHL followed by '='.
    NextChar(ls);
    if (ls->current == c)
    {
        NextChar(ls);
        return doubled;
    }
    if (ls->current == '=')
    {
        NextChar(ls);
        return withEqual;
    }
    return c;
}

// Skips blanks, newlines and comments, then returns one token code: a single character's own code
// or a TK_ value, with text placed in tok where the token has any. buff is cleared once per call,
// so it holds only this token's raw text.
int Lex(LexState* ls, Token* tok)
{
    ls->buff.clear();
    for (;;)
    {
        int c = ls->current;
        switch (c)
        {
            case '\n':
                IncLineNumber(ls);
                continue;
            case '\t':
            case 11:
            case 12:
            case '\r':
            case ' ':
                NextChar(ls);
                continue;
            case '-':
                NextChar(ls);
                if (ls->current != '-') return '-';
                NextChar(ls);
                // "--[[" starts a long comment. "--" followed by anything else, including a single
                // '[', runs to the end of the line.
                if (ls->current == '[')
                {
                    NextChar(ls);
                    if (ls->current == '[')
                    {
                        ReadLongString(ls, nullptr);
                        // Drops the comment's text so that it does not prefix the next token's raw
                        // text.
                        ls->buff.clear();
                        continue;
                    }
                }
                while (ls->current != '\n' && ls->current != -1) NextChar(ls);
                // The newline itself is left for the next pass, so the line count still advances.
                continue;
            case '[':
                NextChar(ls);
                if (ls->current != '[') return '[';
                ReadLongString(ls, tok);
                return TK_STRING;
            case '=':
                NextChar(ls);
                if (ls->current != '=') return '=';
                NextChar(ls);
                return TK_EQ;
            case '<':
                return ReadAngle(ls, '<', TK_SHL, TK_LE);
            case '>':
                return ReadAngle(ls, '>', TK_SHR, TK_GE);
            case '~':
                NextChar(ls);
                if (ls->current != '=') return '~';
                NextChar(ls);
                return TK_NE;
            case '"':
            case '\'':
                ReadString(ls, c, tok);
                return TK_STRING;
            case '.':
                NextChar(ls);
                if (ls->current == '.')
                {
                    NextChar(ls);
                    if (ls->current == '.')
                    {
                        NextChar(ls);
                        return TK_DOTS;
                    }
                    return TK_CONCAT;
                }
                if (!IsDigit(ls->current)) return '.';
                ReadNumber(ls, true, tok);
                return TK_NUMBER;
            case -1:
                return TK_EOS;
            default:
                if (IsDigit(c))
                {
                    ReadNumber(ls, false, tok);
                    return TK_NUMBER;
                }
                if (IsAlpha(c))
                {
                    SaveAndNext(ls);
                    // Only an 'L' directly followed by '"' opens a wide string; L'x' and L "x" are
                    // the name L followed by a string.
                    if (c == 'L' && ls->current == '"')
                    {
                        ReadWideString(ls, tok);
                        return TK_WSTRING;
                    }
                    while (IsAlnum(ls->current)) SaveAndNext(ls);
                    int r = ReservedIndex(ls->buff);
                    if (r >= 0) return FIRST_RESERVED + r;
                    tok->str = ls->buff;
                    return TK_NAME;
                }
                // Characters of 255 and above can only come from wide input. Control characters
                // and 127 are rejected as well, and any other character, such as '+', is returned
                // as its own token code.
                if (c >= 255) ErrorNear(ls, "invalid wide char", "char(" + std::to_string(c) + ")");
                if (c < 32 || c == 127)
                    ErrorNear(ls, "invalid control char", "char(" + std::to_string(c) + ")");
                NextChar(ls);
                return c;
        }
    }
}

// Clears the text fields first, because LexNext's swap reuses Token slots and a name or number
// must not carry an earlier token's str, wstr or raw.
void ReadToken(LexState* ls, Token* tok)
{
    tok->str.clear();
    tok->wstr.clear();
    tok->raw.clear();
    tok->token = Lex(ls, tok);
}

}  // namespace

// Resets all scanner state for a new chunk and reads the first character, so current is valid
// before the first LexNext. A first line starting with '#' is skipped up to its newline, which
// stays in place and is still counted.
void LexSetInput(LexState* ls, LexInput z, bool wide, std::shared_ptr<const std::string> source)
{
    ls->z = z;
    ls->wide = wide;
    ls->source = std::move(source);
    ls->linenumber = 1;
    ls->lastline = 1;
    ls->nestlevel = 0;
    ls->haslookahead = false;
    ls->lookahead.token = TK_EOS;
    ls->fs = nullptr;
    ls->buff.clear();
    NextChar(ls);
    if (ls->current == '#')
    {  // a "#!" interpreter line is not script text
        while (ls->current != '\n' && ls->current != -1) NextChar(ls);
    }
}

// lastline keeps the line reached before this advance. A token fetched by LexLookahead is handed
// over by swap instead of being scanned again; the old current token moves into the lookahead slot
// and is marked empty with TK_EOS.
void LexNext(LexState* ls)
{
    ls->lastline = ls->linenumber;
    if (ls->haslookahead)
    {
        std::swap(ls->t, ls->lookahead);
        ls->haslookahead = false;
        ls->lookahead.token = TK_EOS;
    }
    else
    {
        ReadToken(ls, &ls->t);
    }
}

// Scans the token after the current one into the lookahead slot and leaves t unchanged; the next
// LexNext returns it.
int LexLookahead(LexState* ls)
{
    ReadToken(ls, &ls->lookahead);
    ls->haslookahead = true;
    return ls->lookahead.token;
}

// Codes below FIRST_RESERVED are single characters, so '+' gives "+". Reserved-word and class
// codes index luaX_tokens, so FIRST_RESERVED gives "and". Anything above TK_EOS gives "?".
std::string LexToken2Str(int token)
{
    if (token < FIRST_RESERVED) return std::string(1, static_cast<char>(token));
    if (token > TK_EOS) return "?";
    return luaX_tokens[token - FIRST_RESERVED];
}

void LexSyntaxError(LexState* ls, const std::string& msg)
{
    // The text after "near" depends on the current token. A name shows itself, a string or number
    // shows its source text with quotes and escapes, and any other token shows its spelling, so a
    // wide string shows "*wstring".
    switch (ls->t.token)
    {
        case TK_NAME:
            ErrorNear(ls, msg, ls->t.str);
        case TK_STRING:
        case TK_NUMBER:
            ErrorNear(ls, msg, ls->t.raw);
        default:
            ErrorNear(ls, msg, LexToken2Str(ls->t.token));
    }
}

// TK_EOS reports near `<eof>'. Any other token shows what the buffer has collected so far, so a
// string broken by a newline after "abc shows "abc with its opening quote.
void LexError(LexState* ls, const std::string& msg, int token)
{
    if (token == TK_EOS) ErrorNear(ls, msg, LexToken2Str(TK_EOS));
    ErrorNear(ls, msg, ls->buff);
}

// Raises "too many <what> (limit=N)" through LexSyntaxError only when val exceeds limit; a value
// equal to the limit is allowed.
void LexCheckLimit(LexState* ls, int val, int limit, const char* what)
{
    if (val > limit)
        LexSyntaxError(ls,
                       std::string("too many ") + what + " (limit=" + std::to_string(limit) + ")");
}
