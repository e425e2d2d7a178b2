// The level scripts' reader and value shapes.
#include "game/app/LevelScript.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/FileNames.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "game/app/TextFormat.h"
#include "script/Binding.h"
#include "script/LuaTable.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"

namespace
{

// The level script's "_ALERT": notes the first error for Failed, then hands
// it to the host's handler (upvalue 2) as before.
int NoteAlert(lua_State* L)
{
    // Upvalue 1 is the address of the reader's error_, set by the constructor; only the first
    // alert is kept, so a later message never replaces the file and line of the error that started
    // the failure.
    auto* error = static_cast<TString*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (error != nullptr && error->IsEmpty()) *error = LuaErrorText(L, 1);
    // Upvalue 2 is whatever "_ALERT" held before the wrap; when that was not a function, the
    // message is only noted, not forwarded.
    if (lua_type(L, lua_upvalueindex(2)) == LUA_TFUNCTION)
    {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushvalue(L, 1);
        // The previous handler runs unprotected with the same message, so an error it raises
        // leaves NoteAlert as well.
        lua_call(L, 1, 0);
    }
    return 0;
}

}  // namespace

TLevelScript::TLevelScript(const TString& fileName)
    : fileName_(fileName),
      script_(std::make_unique<TScript>())
{
    // Its own scripts' stops: another script's stop says nothing of them.
    stopsAtStart_ = GetRunawayStopSerial(script_->GetState());
    // The wrap is installed before RunScript so that errors raised while the file runs are noted.
    // Without a state or stack room, nothing is noted and Failed falls back to the guard's stop or
    // the "not run" text.
    if (lua_State* L = script_->GetState(); L != nullptr && lua_checkstack(L, 4))
    {
        lua_pushstring(L, "_ALERT");
        // The closure keeps the address of error_, which is valid only while this reader lives;
        // script_ is declared after error_, so the state is destroyed first.
        lua_pushlightuserdata(L, &error_);
        lua_pushstring(L, "_ALERT");
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_pushcclosure(L, NoteAlert, 2);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    // Checked apart from the run so that Failed can tell an absent file, which is no failure, from
    // a present one that did not run.
    missing_ = !FileExists(fileName_);
    ran_ = script_->RunScript(fileName_);
    if (!ran_) LogPrintf("level data %s: not found or did not run; its tables are missing", fileName_.CStr());
}

bool TLevelScript::Failed(TString* why) const
{
    lua_State* L = script_->GetState();
    // Any change from the serial taken at construction means the guard stopped code in this state
    // since then, including a handler run later through a table.
    const bool stopped = L != nullptr && GetRunawayStopSerial(L) != stopsAtStart_;
    // A missing file is the tables' absence, each logged, not a failure.
    if ((ran_ || missing_) && !stopped) return false;
    if (why != nullptr)
    {
        if (!error_.IsEmpty())
            *why = error_;
        else if (stopped)
            *why = TString(GetLastRunawayStop(L).c_str());
        else
            *why = TString::Format("%s: not run", fileName_.CStr());
    }
    return true;
}

TLevelScript::~TLevelScript() = default;

std::unique_ptr<TLuaTable> TLevelScript::Table(const char* name, bool required)
{
    // A file that did not run answers null without another line, since the constructor already
    // logged it.
    if (!ran_) return nullptr;
    std::unique_ptr<TLuaTable> table = script_->GetGlobalTable(name);
    // An optional table that is absent returns null silently.
    if (!table && required) Log(TString::Format("no table %s; skipped", name));
    return table;
}

std::unique_ptr<TLuaTable> TLevelScript::Array(const TLuaTable& table, const char* key, const char* tableName)
{
    // Unlike Table, an absent key is always logged, as "<tableName>.<key>".
    std::unique_ptr<TLuaTable> list = table.GetTable(key);
    if (!list)
    {
        Log(TString::Format("no list %s.%s; skipped", tableName, key));
    }
    return list;
}

void TLevelScript::Log(const TString& line) const
{
    LogPrintf("level data %s: %s", fileName_.CStr(), line.CStr());
}

int32_t TLevelScript::Amount(int32_t value, const char* what) const
{
    // Example: -3 logs "<what> -3 cannot be negative; taken as 0" and returns 0.
    if (value >= 0) return value;
    Log(TString::Format("%s %d cannot be negative; taken as 0", what, int(value)));
    return 0;
}

int32_t TLevelScript::Amount(double written, int32_t def, const char* what) const
{
    const int32_t value = SaturateTo<int32_t>(written, def);
    // cut is true only when the saturated value differs from the truncated number, which means
    // outside the 32-bit range. A fraction such as 2.7 gives 2 with no line, and NaN fails written
    // == written, so it is never cut.
    const bool cut = written == written && static_cast<double>(value) != std::trunc(written);
    if (!cut) return Amount(value, what);
    // The shortest text that reads back as the same number: what the file
    // most likely wrote.
    TString text;
    // Whole numbers below 9e15 print exactly, e.g. -2147483649. Others take the fewest %g digits
    // that strtod reads back as the same double, e.g. -1e300 gives "-1e+300" at one digit.
    if (std::fabs(written) < 9.0e15 && written == std::trunc(written))
        text = TString::Format("%lld", static_cast<long long>(written));
    else
        for (int digits = 1; digits <= 17; ++digits)
        {
            text = TString::Format("%.*g", digits, written);
            if (std::strtod(text.CStr(), nullptr) == written) break;
        }
    // A number below the range is taken as 0, like any negative, but the line shows the number as
    // written.
    if (written < 0)
    {
        Log(TString::Format("%s %s cannot be negative; taken as 0", what, text.CStr()));
        return 0;
    }
    // Here value is the saturated top. Example: 3e9 logs "<what> 3000000000 is more than
    // 2147483647; taken as 2147483647".
    Log(TString::Format("%s %s is more than %d; taken as %d", what, text.CStr(), int(value), int(value)));
    return value;
}

namespace levelscript
{

int Count(const TLuaTable& list, const char* what)
{
    // TLuaRows bounds the count, so a list's own length claim cannot exceed that bound.
    return TLuaRows(list, what).Count();
}

int32_t Int(const TLuaTable& table, const char* key, int32_t def)
{
    return table.GetInt(key, def);
}

int32_t IntAt(const TLuaTable& table, int index, int32_t def)
{
    return table.GetIntAt(index, def);
}

double Number(const TLuaTable& table, const char* key, double def)
{
    return table.GetNumber(key, def);
}

float Float(const TLuaTable& table, const char* key, float def)
{
    // The double is narrowed to float after the lookup, so def passes through the same conversion.
    return static_cast<float>(table.GetNumber(key, def));
}

float FloatAt(const TLuaTable& table, int index, float def)
{
    return static_cast<float>(table.GetNumberAt(index, def));
}

bool Flag(const TLuaTable& table, const char* key, bool def)
{
    // NaN as the default marks a key that yields no number; a stored NaN also reads as def.
    const double number = table.GetNumber(key, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(number)) return def;
    // On a zero reading, true is returned only when the boolean reads true, the text read with
    // default "0" comes back empty, and the key holds no table: the three checks rule out a
    // number, a text and a table.
    if (number != 0) return true;
    // A literal true has no number and no text.
    return table.GetBool(key, false) && table.GetString(key, TString("0")).IsEmpty() && !table.GetTable(key);
}

TString Text(const TLuaTable& table, const char* key, const TString& def)
{
    return table.GetString(key, def);
}

TString TextAt(const TLuaTable& table, int index)
{
    return table.GetStringAt(index, TString());
}

TString Label(const TLuaTable& table, const char* key)
{
    return LookUpLabel(Text(table, key));
}

TString LabelAt(const TLuaTable& table, int index)
{
    return LookUpLabel(TextAt(table, index));
}

int Count(const TLuaTable* list, const char* what)
{
    // Each pointer overload forwards only when the table exists, so a missing table never logs.
    return list != nullptr ? Count(*list, what) : 0;
}

int32_t Int(const TLuaTable* table, const char* key, int32_t def)
{
    return table != nullptr ? Int(*table, key, def) : def;
}

int32_t IntAt(const TLuaTable* table, int index, int32_t def)
{
    return table != nullptr ? IntAt(*table, index, def) : def;
}

double Number(const TLuaTable* table, const char* key, double def)
{
    return table != nullptr ? Number(*table, key, def) : def;
}

float Float(const TLuaTable* table, const char* key, float def)
{
    return table != nullptr ? Float(*table, key, def) : def;
}

float FloatAt(const TLuaTable* table, int index, float def)
{
    return table != nullptr ? FloatAt(*table, index, def) : def;
}

TString Text(const TLuaTable* table, const char* key, const TString& def)
{
    return table != nullptr ? Text(*table, key, def) : def;
}

TString TextAt(const TLuaTable* table, int index)
{
    return table != nullptr ? TextAt(*table, index) : TString();
}

TString Label(const TLuaTable* table, const char* key)
{
    return table != nullptr ? Label(*table, key) : TString();
}

TString LabelAt(const TLuaTable* table, int index)
{
    return table != nullptr ? LabelAt(*table, index) : TString();
}

TFloatVector4 Color(const TLuaTable& table, const char* key)
{
    return table.GetColor(key, TFloatVector4());
}

TPoint Point(const TLuaTable& list)
{
    return {list.GetIntAt(1), list.GetIntAt(2)};
}

std::array<int32_t, 4> Rect(const TLuaTable& list)
{
    return {list.GetIntAt(1), list.GetIntAt(2), list.GetIntAt(3), list.GetIntAt(4)};
}

std::vector<int32_t> Ints(const TLuaTable& list, const char* what)
{
    std::vector<int32_t> values;
    // The bounded count sizes the reserve, so no length a script claims drives the allocation.
    const int count = Count(list, what);
    values.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) values.push_back(list.GetIntAt(i));
    return values;
}

std::vector<TPoint> FlatPoints(const TLuaTable& list, const char* what)
{
    std::vector<TPoint> points;
    const int count = Count(list, what);
    // (count + 1) / 2 points, e.g. 5 entries give 3 points, the last being (x5, 0).
    points.reserve(static_cast<size_t>(count + 1) / 2);
    for (int i = 1; i <= count; i += 2)
        points.emplace_back(list.GetIntAt(i), i + 1 <= count ? list.GetIntAt(i + 1) : 0);
    return points;
}

std::vector<std::vector<TPoint>> PointLists(const TLuaTable& list, const char* what)
{
    std::vector<std::vector<TPoint>> lists;
    for (const TLuaRow& row : TLuaRows(list, what))
        lists.push_back(row.table ? FlatPoints(*row.table, what) : std::vector<TPoint>());
    return lists;
}

std::vector<int32_t> PerLevel(const TLuaTable* list, int count)
{
    // A negative count gives an empty vector. The list is read only up to count, without a row
    // bound, because the caller's count limits it.
    std::vector<int32_t> values(static_cast<size_t>(count > 0 ? count : 0), 0);
    if (list == nullptr) return values;
    for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = list->GetIntAt(i + 1);
    return values;
}

TString WrongTypeLine(const TLuaTable& table, const char* key, int index, TReadAs as, const TString& where,
                      const TString& read)
{
    lua_State* L = table.GetThread();
    // A field that cannot be pushed counts as absent, and an absent value gives no line.
    if (L == nullptr || !(key != nullptr ? table.PushField(key) : table.PushIndex(index))) return TString();
    const int type = lua_type(L, -1);
    lua_pop(L, 1);
    const bool text = as != TReadAs::kNumber;
    // Accepted types: a number for kNumber, a string for kText, and either for kTextOrNumber. A
    // numeric string read as kNumber still gives "<where> is a string, not a number; read as
    // <read>".
    if (type == (text ? LUA_TSTRING : LUA_TNUMBER) || (as == TReadAs::kTextOrNumber && type == LUA_TNUMBER))
        return TString();
    return TString::Format(text ? "%s is a %s, not a text; read as \"%s\"" : "%s is a %s, not a number; read as %s",
                           where.CStr(), lua_typename(L, type), read.CStr());
}

}  // namespace levelscript
