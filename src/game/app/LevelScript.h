// The game scripts' one reader (level data, the HUD's and the helper's
// layouts, the comics, the resource groups): a script file run in a fresh
// script environment of its own, released when the reader goes (whatever
// happens in between), and the value shapes the scripts use, each with its
// default. Numbers truncate toward zero into 32 bits and saturate there (NaN
// reads as the default); every list is read through the row bound (TLuaRows:
// at most 10,000 entries, a larger claim logged), so no "n" a script claims
// drives a loop or an allocation. Labels go through LookUpLabel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "core/ValueTypes.h"

class TLuaTable;
class TScript;

class TLevelScript
{
public:
    // Runs the file; a missing file or one that does not run is logged once
    // and then answers no table.
    explicit TLevelScript(const TString& fileName);
    ~TLevelScript();
    TLevelScript(const TLevelScript&) = delete;
    TLevelScript& operator=(const TLevelScript&) = delete;

    const TString& FileName() const { return fileName_; }

    // True when the file is there but did not run (an error, a stop, a
    // refusal) or the runaway guard stopped its code since (a table's
    // handler read later): what it gives cannot be trusted. why gets the
    // first error the script reported (the file and line), else the
    // guard's last stop. A missing file is not a failure: its tables are
    // absent, as a file without them.
    bool Failed(TString* why = nullptr) const;

    // A global table. Null when absent; a required one is logged (one line
    // naming the file and the table), unless the file did not run at all.
    std::unique_ptr<TLuaTable> Table(const char* name, bool required = true);
    // A table's array (or sub-table) key; null, logged, when absent.
    std::unique_ptr<TLuaTable> Array(const TLuaTable& table, const char* key, const char* tableName);
    // One log line naming the file.
    void Log(const TString& line) const;
    // A count or amount that cannot be negative: below 0 it is taken as 0,
    // with one log line naming the file and "<what>" (the table and key).
    int32_t Amount(int32_t value, const char* what) const;
    // The same over the number as the file wrote it (def when absent): cut
    // to 32 bits as every reader cuts, and the line carries the number
    // written, not the cut one (-2147483649, -1e+300); one above the 32-bit
    // range is logged as cut to its top.
    int32_t Amount(double written, int32_t def, const char* what) const;

private:
    TString fileName_;
    // The first error the script's "_ALERT" had (before the script: it goes
    // with it).
    TString error_;
    int stopsAtStart_ = 0;
    std::unique_ptr<TScript> script_;
    bool ran_ = false;
    bool missing_ = false;
};

namespace levelscript
{

// The bounded number of entries of a list (logged when cut).
int Count(const TLuaTable& list, const char* what);

int32_t Int(const TLuaTable& table, const char* key, int32_t def = 0);
int32_t IntAt(const TLuaTable& table, int index, int32_t def = 0);
double Number(const TLuaTable& table, const char* key, double def = 0.0);
float Float(const TLuaTable& table, const char* key, float def = 0.0f);
float FloatAt(const TLuaTable& table, int index, float def = 0.0f);
// A number, non-zero for true (a literal true counts too).
bool Flag(const TLuaTable& table, const char* key, bool def = false);
TString Text(const TLuaTable& table, const char* key, const TString& def = TString());
TString TextAt(const TLuaTable& table, int index);
// The text of the label at key or index (LookUpLabel): an absent or empty
// label stays empty.
TString Label(const TLuaTable& table, const char* key);
TString LabelAt(const TLuaTable& table, int index);

// The same over a table that may be missing: a null table reads every value
// as its default and every list as empty.
int Count(const TLuaTable* list, const char* what);
int32_t Int(const TLuaTable* table, const char* key, int32_t def = 0);
int32_t IntAt(const TLuaTable* table, int index, int32_t def = 0);
double Number(const TLuaTable* table, const char* key, double def = 0.0);
float Float(const TLuaTable* table, const char* key, float def = 0.0f);
float FloatAt(const TLuaTable* table, int index, float def = 0.0f);
TString Text(const TLuaTable* table, const char* key, const TString& def = TString());
TString TextAt(const TLuaTable* table, int index);
TString Label(const TLuaTable* table, const char* key);
TString LabelAt(const TLuaTable* table, int index);
// Entries 1 to 4 as floats, 0 each by default (also when the key is absent).
TFloatVector4 Color(const TLuaTable& table, const char* key);
// Entries 1 and 2 of the list.
TPoint Point(const TLuaTable& list);
// Entries 1 to 4.
std::array<int32_t, 4> Rect(const TLuaTable& list);
// Every entry as an integer.
std::vector<int32_t> Ints(const TLuaTable& list, const char* what);
// x1, y1, x2, y2 ...; an odd last value pairs with y 0.
std::vector<TPoint> FlatPoints(const TLuaTable& list, const char* what);
// A list of flat point lists (an entry that is no list gives an empty one).
std::vector<std::vector<TPoint>> PointLists(const TLuaTable& list, const char* what);
// Exactly count entries (a missing one is 0); a null list gives count zeros.
std::vector<int32_t> PerLevel(const TLuaTable* list, int count);

// What a reader takes a value as, for WrongTypeLine.
enum class TReadAs : uint8_t
{
    kNumber,
    kText,          // a string only
    kTextOrNumber,  // a string, or a number, which serves as its text
};
// The one check of a value's type that the readers of the layouts and of a
// level's slot rows share: a value the file has at key (or at index when
// key is null) whose type is not what the reader takes there gives the line
// "<where> is a <type>, not a number; read as <read>" (for a text: "..., not
// a text; read as "<read>""); the value is still read as the reader takes
// it. Empty when the value is absent (its default is no fault) or of that
// type.
TString WrongTypeLine(const TLuaTable& table, const char* key, int index, TReadAs as, const TString& where,
                      const TString& read);

}  // namespace levelscript
