// The test files of one folder are compiled a batch to a source, so a file
// sees what the files before it in its batch define. This check stands in
// for compiling each file alone: it reads every *_test.cpp of each folder
// given and fails with a line per problem when
//   - two files of a folder define the same name at namespace scope (an
//     overload, which the compiler takes without a word, included), or
//   - a file uses a name that another file of its folder defines for itself
//     (a file that compiles only after that one in its batch).
// A file's own names are what it declares at namespace scope, in the
// unnamed namespace or the global one (a named namespace's names are met
// only through its name): functions, variables, constants, types, type
// aliases, gmock matchers. A use is an identifier outside comments, strings
// and preprocessor lines that is not a member (after . or ->) or qualified
// (after ::), and that the file does not declare itself somewhere (a member,
// a local, a parameter: any identifier that follows a type). Reading tokens,
// not compiling, it can miss a use (an identifier after an unknown macro
// counts as declared); what it reports is there.
//
//   own_names_check [--list] FOLDER...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Token
{
    enum Kind
    {
        kWord,
        kText,  // a string or character literal
        kNumber,
        kPunct
    } kind;
    std::string text;
    int line;
};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The file's tokens, without comments and preprocessor lines.
std::vector<Token> Tokenize(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    bool lineStart = true;
    const size_t n = s.size();
    auto skipToLineEnd = [&] {
        while (i < n && s[i] != '\n')
        {
            if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n')
            {
                ++line;
                i += 2;
                continue;
            }
            ++i;
        }
    };
    while (i < n)
    {
        const char c = s[i];
        if (c == '\n')
        {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '#' && lineStart)
        {
            skipToLineEnd();
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/')
        {
            skipToLineEnd();
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*')
        {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'))
            {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        if (IsWordStart(c))
        {
            size_t j = i;
            while (j < n && IsWordChar(s[j])) ++j;
            const std::string word = s.substr(i, j - i);
            // A raw string: R"delimiter( ... )delimiter", with any prefix.
            if (j < n && s[j] == '"' && !word.empty() && word.back() == 'R' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR"))
            {
                const size_t open = s.find('(', j);
                const std::string delimiter = s.substr(j + 1, open - j - 1);
                const std::string close = ")" + delimiter + "\"";
                size_t end = s.find(close, open);
                end = end == std::string::npos ? n : end + close.size();
                out.push_back({Token::kText, "\"\"", line});
                line += static_cast<int>(std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(end), '\n'));
                i = end;
                continue;
            }
            if (j < n && (s[j] == '"' || s[j] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L"))
            {
                i = j;  // the literal follows
                continue;
            }
            out.push_back({Token::kWord, word, line});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1]))))
        {
            size_t j = i + 1;
            while (j < n)
            {
                if (IsWordChar(s[j]) || s[j] == '.')
                    ++j;
                else if (s[j] == '\'' && j + 1 < n && IsWordChar(s[j + 1]))
                    j += 2;
                else if ((s[j] == '+' || s[j] == '-') && std::strchr("eEpP", s[j - 1]) != nullptr)
                    ++j;
                else
                    break;
            }
            out.push_back({Token::kNumber, s.substr(i, j - i), line});
            i = j;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n')
                j += s[j] == '\\' ? 2 : 1;
            out.push_back({Token::kText, "\"\"", line});
            i = j + 1;
            continue;
        }
        static const char* const kPairs[] = {"::", "->", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=",
                                             "%=", "|=", "&=", "^=", "&&", "||", "++", "--"};
        std::string punct(1, c);
        for (const char* pair : kPairs)
            if (i + 1 < n && c == pair[0] && s[i + 1] == pair[1]) punct = pair;
        out.push_back({Token::kPunct, punct, line});
        i += punct.size();
    }
    return out;
}

const std::set<std::string>& Keywords()
{
    static const std::set<std::string> words = {
        "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
        "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
        "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private",
        "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
        "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
        "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "final", "override"};
    return words;
}
bool IsKeyword(const std::string& w) { return Keywords().count(w) != 0; }

// The keywords after which an identifier is declared: a built-in type's,
// a class key's, a template parameter's.
bool IsDeclaringKeyword(const std::string& w)
{
    static const std::set<std::string> words = {"auto", "bool", "char", "char8_t", "char16_t", "char32_t",
                                                "class", "double", "enum", "float", "int", "long", "short",
                                                "signed", "struct", "typename", "union", "unsigned", "void",
                                                "wchar_t"};
    return words.count(w) != 0;
}

bool IsMacroName(const std::string& w)
{
    if (w.size() < 2) return false;
    for (char c : w)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

using Range = std::pair<size_t, size_t>;  // [first, last)

// Index past the bracket matching the opener at i (same kind), or end.
size_t SkipBalanced(const std::vector<Token>& t, size_t i, size_t end, const char* open, const char* close)
{
    int depth = 0;
    for (; i < end; ++i)
    {
        if (t[i].kind != Token::kPunct) continue;
        if (t[i].text == open) ++depth;
        if (t[i].text == close && --depth == 0) return i + 1;
    }
    return end;
}

// The names one namespace-scope declaration statement [first, last)
// declares; none when it declares none of its own (a using-declaration, a
// forward declaration, a test macro, a definition of something declared
// elsewhere).
std::vector<std::string> DeclaredNames(const std::vector<Token>& t, size_t first, size_t last)
{
    size_t i = first;
    for (;;)
    {
        if (i < last && t[i].text == "template" && i + 1 < last && t[i + 1].text == "<")
            i = SkipBalanced(t, i + 1, last, "<", ">");
        else if (i + 1 < last && t[i].text == "[" && t[i + 1].text == "[")
            i = SkipBalanced(t, i, last, "[", "]");
        else
            break;
    }
    if (i >= last) return {};
    const std::string& head = t[i].text;
    if (head == "using")
    {
        if (i + 2 < last && t[i + 1].kind == Token::kWord && t[i + 2].text == "=") return {t[i + 1].text};
        return {};
    }
    if (head == "typedef")
    {
        for (size_t k = last; k-- > i;)
            if (t[k].kind == Token::kWord && !IsKeyword(t[k].text)) return {t[k].text};
        return {};
    }
    if (head == "namespace" || head == "static_assert" || head == "friend") return {};
    if (t[i].kind == Token::kWord && IsMacroName(head) && i + 1 < last && t[i + 1].text == "(")
    {
        // gmock's matchers and actions are named by their first argument.
        if ((head.rfind("MATCHER", 0) == 0 || head.rfind("ACTION", 0) == 0) && i + 2 < last &&
            t[i + 2].kind == Token::kWord)
            return {t[i + 2].text};
        return {};
    }
    if (head == "class" || head == "struct" || head == "union" || head == "enum")
    {
        size_t k = i + 1;
        if (head == "enum" && k < last && (t[k].text == "class" || t[k].text == "struct")) ++k;
        while (k + 1 < last && t[k].text == "[" && t[k + 1].text == "[") k = SkipBalanced(t, k, last, "[", "]");
        if (k < last && t[k].kind == Token::kWord && (k + 1 >= last || t[k + 1].text != "::")) return {t[k].text};
        return {};
    }
    // A function or variable: the identifier before the first "(", "=",
    // "[", "{" or "," outside template brackets.
    int angles = 0;
    for (size_t k = i; k < last; ++k)
    {
        const std::string& x = t[k].text;
        if (t[k].kind != Token::kPunct) continue;
        if (x == "<")
            ++angles;
        else if (x == ">")
            angles = std::max(0, angles - 1);
        else if (angles == 0 && (x == "(" || x == "=" || x == "[" || x == "{" || x == "," || x == ";"))
        {
            if (k == first || t[k - 1].kind != Token::kWord) return {};
            const std::string& name = t[k - 1].text;
            if (IsKeyword(name)) return {};
            // A definition of something declared elsewhere (Type::Name).
            if (k >= 2 && t[k - 2].text == "::") return {};
            if (t[last - 1].text != ";") return {name};  // a function's definition
            if (t[i].text == "extern") return {};    // declared, defined elsewhere
            if (x == "(")
            {
                // A function's declaration (defined elsewhere), unless the
                // parentheses hold values: a variable made from them.
                const size_t close = SkipBalanced(t, k, last, "(", ")");
                bool values = close < last && t[close].text == ",";
                for (size_t m = k; m < close; ++m)
                    values = values || t[m].kind == Token::kNumber || t[m].kind == Token::kText;
                if (!values) return {};
            }
            // Variables: the name of each declarator.
            std::vector<std::string> names = {name};
            int depth = 0;
            for (size_t m = k; m < last; ++m)
            {
                const std::string& y = t[m].text;
                if (y == "(" || y == "[" || y == "{") ++depth;
                if (y == ")" || y == "]" || y == "}") --depth;
                if (depth != 0 || y != ",") continue;
                size_t at = m + 1;
                while (at < last && (t[at].text == "*" || t[at].text == "&")) ++at;
                if (at < last && t[at].kind == Token::kWord && !IsKeyword(t[at].text)) names.push_back(t[at].text);
            }
            return names;
        }
    }
    // A declaration ended by its ";" alone: the last identifier.
    if (last > first && t[last - 1].kind == Token::kWord && !IsKeyword(t[last - 1].text) && last - 1 > i &&
        (t[last - 2].kind == Token::kWord || t[last - 2].text == ">" || t[last - 2].text == "*" ||
         t[last - 2].text == "&"))
        return {t[last - 1].text};
    return {};
}

struct Own
{
    std::string name;
    int line;
    // A type alias's whole text: two files may declare the same alias (the
    // compiler refuses two different ones in one batch).
    std::string alias;
};

// What a file declares at namespace scope.
std::vector<Own> NamespaceScopeNames(const std::vector<Token>& t)
{
    enum Scope
    {
        kNamespace,  // unnamed, and extern "C" { }
        kNamedNamespace,
        kClass,
        kOther  // a function's body, an initializer
    };
    std::vector<Scope> scopes;
    // Whether the statement ends with the scope's "}" (a namespace, a
    // function's body) rather than running on to a ";" (a class, an
    // initializer), for the scopes opened at namespace level.
    std::vector<bool> endsStatement;
    std::vector<Own> names;
    size_t start = 0;  // of the statement at the current namespace level
    bool recorded = false;
    auto atNamespaceLevel = [&] {
        return std::all_of(scopes.begin(), scopes.end(),
                           [](Scope s) { return s == kNamespace || s == kNamedNamespace; });
    };
    auto record = [&](size_t first, size_t last) {
        if (recorded) return;
        recorded = true;
        // A named namespace's names are met only through its name (or a
        // using-directive): they are not among what a batch shares.
        if (std::count(scopes.begin(), scopes.end(), kNamedNamespace) != 0) return;
        std::string alias;
        if (t[first].text == "using")
            for (size_t k = first; k < last; ++k) alias += t[k].text + " ";
        for (const std::string& name : DeclaredNames(t, first, last)) names.push_back({name, t[first].line, alias});
    };
    for (size_t i = 0; i < t.size(); ++i)
    {
        const Token& x = t[i];
        if (x.kind != Token::kPunct) continue;
        const bool top = atNamespaceLevel();
        if (x.text == "{")
        {
            if (!top)
            {
                scopes.push_back(kOther);
                endsStatement.push_back(false);
                continue;
            }
            bool isNamespace = false;
            bool isNamed = false;
            bool hasEquals = false;
            bool isType = false;
            size_t k = start;
            while (k < i && (t[k].text == "template" || t[k].text == "["))
                k = t[k].text == "template" ? SkipBalanced(t, k + 1, i, "<", ">") : SkipBalanced(t, k, i, "[", "]");
            if (k < i && (t[k].text == "class" || t[k].text == "struct" || t[k].text == "union" || t[k].text == "enum"))
                isType = true;
            int parens = 0;
            for (size_t m = start; m < i; ++m)
            {
                if (t[m].text == "namespace") isNamespace = true;
                if (isNamespace && t[m].kind == Token::kWord && t[m].text != "namespace" && t[m].text != "inline")
                    isNamed = true;
                if (t[m].text == "(") ++parens;
                if (t[m].text == ")") --parens;
                // Not a default argument's.
                if (t[m].text == "=" && parens == 0) hasEquals = true;
            }
            const bool isLinkage = i == start + 2 && t[start].text == "extern" && t[start + 1].kind == Token::kText;
            if (isNamespace || isLinkage)
            {
                scopes.push_back(isNamed ? kNamedNamespace : kNamespace);
                endsStatement.push_back(true);
                start = i + 1;
                recorded = false;
                continue;
            }
            record(start, i + 1);
            scopes.push_back(isType && !hasEquals ? kClass : kOther);
            endsStatement.push_back(!isType && !hasEquals);
            continue;
        }
        if (x.text == "}")
        {
            if (scopes.empty()) continue;
            const bool ends = endsStatement.back();
            scopes.pop_back();
            endsStatement.pop_back();
            if (!atNamespaceLevel()) continue;
            if (ends)
            {
                start = i + 1;
                recorded = false;
            }
            continue;
        }
        if (x.text == ";" && top)
        {
            record(start, i + 1);
            start = i + 1;
            recorded = false;
        }
    }
    return names;
}

// Every identifier the file declares somewhere (after a type), and every
// identifier it uses unqualified, with the line of the first use.
void DeclaredAndUsed(const std::vector<Token>& t, std::set<std::string>& declared, std::map<std::string, int>& used)
{
    // The suite and case names of the test macros name no C++ entity
    // (a TEST_F's fixture does).
    std::set<size_t> testNames;
    for (size_t i = 0; i + 4 < t.size(); ++i)
    {
        if (t[i].kind != Token::kWord || t[i + 1].text != "(" || t[i + 3].text != ",") continue;
        const std::string& m = t[i].text;
        if (m == "TEST") testNames.insert(i + 2);
        if (m == "TEST" || m == "TEST_F" || m == "TEST_P" || m == "TYPED_TEST" || m == "TYPED_TEST_P")
            testNames.insert(i + 4);
        if (m.rfind("INSTANTIATE_", 0) == 0) testNames.insert(i + 2);
    }
    for (size_t i = 0; i < t.size(); ++i)
    {
        if (t[i].kind != Token::kWord || IsKeyword(t[i].text) || testNames.count(i) != 0) continue;
        const std::string* before = i > 0 ? &t[i - 1].text : nullptr;
        if (before != nullptr && (*before == "." || *before == "->" || *before == "::")) continue;
        // After a type (a name that is not a keyword or a macro, a built-in
        // type, a template's ">"), or after a type's "*" or "&" and before
        // what may follow a declarator.
        const auto isType = [&](const Token& b) {
            return (b.kind == Token::kWord && (IsKeyword(b.text) ? IsDeclaringKeyword(b.text) : !IsMacroName(b.text))) ||
                   b.text == ">";
        };
        bool isDeclaration = false;
        if (before != nullptr)
        {
            const Token& b = t[i - 1];
            if (isType(b))
                isDeclaration = true;
            else if ((b.text == "*" || b.text == "&" || b.text == "&&") && i >= 2 && isType(t[i - 2]))
                isDeclaration = i + 1 < t.size() && (t[i + 1].text == "=" || t[i + 1].text == ";" ||
                                                     t[i + 1].text == "," || t[i + 1].text == ")" ||
                                                     t[i + 1].text == "(" || t[i + 1].text == "{" ||
                                                     t[i + 1].text == "[" || t[i + 1].text == ":");
        }
        // A structured binding's names, a lambda's captures are rare enough
        // to leave out.
        if (isDeclaration)
            declared.insert(t[i].text);
        else
            used.emplace(t[i].text, t[i].line);
    }
}

struct File
{
    fs::path path;
    std::vector<Own> own;
    std::set<std::string> declared;
    std::map<std::string, int> used;
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The problems of one folder's test files, one line each.
std::vector<std::string> CheckFolder(const fs::path& folder, bool list)
{
    std::vector<File> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0)
            files.push_back({entry.path(), {}, {}, {}});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    struct Owner
    {
        size_t file;
        int line;
        std::string alias;
    };
    std::map<std::string, std::vector<Owner>> owners;
    for (size_t f = 0; f < files.size(); ++f)
    {
        const std::vector<Token> tokens = Tokenize(ReadAll(files[f].path));
        files[f].own = NamespaceScopeNames(tokens);
        DeclaredAndUsed(tokens, files[f].declared, files[f].used);
        if (list)
            for (const Own& o : files[f].own)
                std::printf("%s:%d: %s\n", files[f].path.string().c_str(), o.line, o.name.c_str());
        std::set<std::string> seen;
        for (const Own& o : files[f].own)
            if (seen.insert(o.name).second) owners[o.name].push_back({f, o.line, o.alias});
    }
    std::vector<std::string> problems;
    auto where = [&](size_t f, int line) {
        return files[f].path.filename().string() + ":" + std::to_string(line);
    };
    for (const auto& [name, list] : owners)
    {
        if (list.size() < 2) continue;
        const bool sameAlias = std::all_of(list.begin(), list.end(), [&](const Owner& o) {
            return !o.alias.empty() && o.alias == list.front().alias;
        });
        if (sameAlias) continue;
        std::string text = folder.string() + ": " + name + " is defined by more than one file:";
        for (const Owner& o : list) text += " " + where(o.file, o.line);
        problems.push_back(text + " (give each its file's own name, or one copy in the folder's support)");
    }
    for (size_t g = 0; g < files.size(); ++g)
        for (const auto& [name, line] : files[g].used)
        {
            const auto found = owners.find(name);
            if (found == owners.end() || files[g].declared.count(name) != 0) continue;
            bool own = false;
            for (const Owner& o : found->second) own = own || o.file == g;
            if (own) continue;
            const Owner& o = found->second.front();
            problems.push_back(folder.string() + "/" + where(g, line) + ": uses " + name + ", which " +
                               where(o.file, o.line) +
                               " defines for itself (it compiles only after that file in its batch)");
        }
    return problems;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s [--list] FOLDER...\n", argv[0]);
        return 2;
    }
    size_t count = 0;
    std::vector<std::string> problems;
    // --list prints each file's own names as they are found.
    const bool list = std::string(argv[1]) == "--list";
    for (int a = list ? 2 : 1; a < argc; ++a)
    {
        if (!fs::is_directory(argv[a]))
        {
            problems.push_back(std::string(argv[a]) + ": no such folder");
            continue;
        }
        for (std::string& p : CheckFolder(argv[a], list)) problems.push_back(std::move(p));
        ++count;
    }
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    std::printf("%zu folders, %zu problems\n", count, problems.size());
    return problems.empty() ? 0 : 1;
}
