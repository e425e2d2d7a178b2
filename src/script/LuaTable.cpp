// TLuaTable: protected field reads, colours and traversal.
#include "script/LuaTable.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Saturate.h"
#include "script/Binding.h"
#include "script/LuaStackGuard.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"
#include "script/lang/TypeTable.h"

// One pending read. A null name selects the numeric index. LookupBody gets the address as a light
// userdata, so the struct lives on the caller's stack only until lua_pcall returns.
struct TLuaTable::Lookup
{
    const TLuaTable* table;
    const char* name;  // null: by number
    double index;
};

namespace
{

// Called through lua_pcall with the lookup as a light userdata: returns
// t[key], or raises an error when the value is no table or a handler fails.
int LookupBody(lua_State* L)
{
    // The address is the Lookup that PushEntry still holds, because PushEntry waits for lua_pcall
    // before its Lookup goes out of scope.
    auto* lookup = static_cast<const TLuaTable::Lookup*>(lua_touserdata(L, 1));
    lookup->table->PushOn(L);
    // A non-table raises an error rather than returning nil, so PushEntry's pcall reports a
    // failure and logs it.
    if (lua_type(L, -1) != LUA_TTABLE)
    {
        lua_pushstring(L, "not a table");
        lua_error(L);
        return 0;
    }
    if (lookup->name != nullptr)
        lua_pushstring(L, lookup->name);
    else
        lua_pushnumber(L, lookup->index);
    // lua_gettable, not rawget, so an "__index" handler runs here inside the protected call.
    lua_gettable(L, -2);
    return 1;
}

// found is how Next tells a real pair from the end. When NextBody returns 0 results, lua_pcall
// pads the two requested results with nil.
struct NextStep
{
    const TLuaTable* table;
    TLuaObjectWrapper* oldKey;
    bool found;
};

// Called through lua_pcall: one lua_next step; leaves key and value.
int NextBody(lua_State* L)
{
    auto* step = static_cast<NextStep*>(lua_touserdata(L, 1));
    step->table->PushOn(L);
    // A non-table returns no results, and found stays false, so Next treats it as the end.
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    if (step->oldKey != nullptr)
        step->oldKey->PushOn(L);
    else
        lua_pushnil(L);
    // lua_next pops the old key and, when there is a next entry, pushes its key and value.
    step->found = lua_next(L, -2) != 0;
    return step->found ? 2 : 0;
}

}  // namespace

TLuaTable::TLuaTable(lua_State* L) : TLuaObjectWrapper(L) {}

// The first failure was already logged with its error, so only the rest are counted here. For
// example, four failures report "3 more times".
TLuaTable::~TLuaTable()
{
    if (failedReads_ > 1)
        LogPrintf("table read: the __index handler failed %d more times on the same table", failedReads_ - 1);
}

bool TLuaTable::PushEntry(Lookup& lookup) const
{
    // The probe path needs table, metatable, key and value on the stack; the protected path needs
    // the closure, the userdata and its frame.
    if (!lua_checkstack(L_, 6)) return false;
    int top = lua_gettop(L_);
    // Without an "__index" handler a read cannot fail or run script code, so
    // the protected call (and the closure it needs) is only paid for tables
    // that have one.
    Push();
    if (lua_type(L_, -1) != LUA_TTABLE)
    {
        lua_settop(L_, top);
        return false;
    }
    bool handled = false;
    // rawget on "__index" so the probe itself never runs script code.
    if (lua_getmetatable(L_, -1))
    {
        lua_pushstring(L_, "__index");
        lua_rawget(L_, -2);
        handled = lua_type(L_, -1) != LUA_TNIL;
        lua_pop(L_, 2);
    }
    // Raw path: after rawget, lua_remove drops the table, so a success leaves exactly one value
    // above top.
    if (!handled)
    {
        if (lookup.name != nullptr)
            lua_pushstring(L_, lookup.name);
        else
            lua_pushnumber(L_, lookup.index);
        lua_rawget(L_, -2);
        lua_remove(L_, -2);
        if (lua_type(L_, -1) == LUA_TNIL)
        {
            lua_settop(L_, top);
            return false;
        }
        return true;
    }
    // Clears the table pushed for the probe. On success the pcall leaves its single result at top
    // + 1, the same layout as the raw path.
    lua_settop(L_, top);
    lua_pushcclosure(L_, LookupBody, 0);
    lua_pushlightuserdata(L_, &lookup);
    // A handler on the table runs script code.
    TRunawayGuard runaway(L_);
    const int status = lua_pcall(L_, 1, 1, 0);
    // A handler that fails (a stopped script is refused at every call) would
    // otherwise log once for every key a reader asks of the table.
    if (status != 0 && failedReads_++ == 0)
        LogPrintf("table read: the __index handler failed: %s", LuaErrorText(L_, -1).CStr());
    if (status != 0 || lua_type(L_, -1) == LUA_TNIL)
    {
        lua_settop(L_, top);
        return false;
    }
    return true;
}

bool TLuaTable::PushField(const char* name) const
{
    // A null name becomes "" so LookupBody takes the string-key branch, not the numeric one.
    Lookup lookup{this, name != nullptr ? name : "", 0};
    return PushEntry(lookup);
}

bool TLuaTable::PushIndex(double index) const
{
    Lookup lookup{this, nullptr, index};
    return PushEntry(lookup);
}

TString TLuaTable::StringOf(Lookup& lookup, const TString& def) const
{
    TLuaStackGuard guard(L_);
    if (!PushEntry(lookup)) return def;
    return LuaArgString(L_, -1);
}

double TLuaTable::NumberOf(Lookup& lookup, double def) const
{
    TLuaStackGuard guard(L_);
    if (!PushEntry(lookup)) return def;
    return lua_tonumber(L_, -1);
}

bool TLuaTable::BoolOf(Lookup& lookup, bool def) const
{
    TLuaStackGuard guard(L_);
    if (!PushEntry(lookup)) return def;
    return lua_toboolean(L_, -1) != 0;
}

int32_t TLuaTable::IntOf(Lookup& lookup, int32_t def) const
{
    // A nil entry makes NumberOf return def itself, which converts back exactly. SaturateTo also
    // falls back to def for values it cannot represent.
    return SaturateTo<int32_t>(NumberOf(lookup, def), def);
}

std::unique_ptr<TLuaTable> TLuaTable::TableOf(Lookup& lookup) const
{
    TLuaStackGuard guard(L_);
    if (!PushEntry(lookup)) return nullptr;
    if (lua_type(L_, -1) != LUA_TTABLE) return nullptr;
    // The new table takes the entry still on top, before the guard restores the stack.
    return std::make_unique<TLuaTable>(L_);
}

TFloatVector4 TLuaTable::ColorOf(Lookup& lookup, const TFloatVector4& def) const
{
    // For example, an entry {1, 0.5} with def (0, 0, 0, 1) gives (1, 0.5, 0, 1), because the
    // missing entries 3 and 4 take def's z and w.
    const std::unique_ptr<TLuaTable> entry = TableOf(lookup);
    if (!entry) return def;
    return TFloatVector4(static_cast<float>(entry->GetNumberAt(1, def.x)),
                         static_cast<float>(entry->GetNumberAt(2, def.y)),
                         static_cast<float>(entry->GetNumberAt(3, def.z)),
                         static_cast<float>(entry->GetNumberAt(4, def.w)));
}

TString TLuaTable::GetString(const char* name, const TString& def) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return StringOf(l, def);
}
TString TLuaTable::GetStringAt(double index, const TString& def) const
{
    Lookup l{this, nullptr, index};
    return StringOf(l, def);
}
double TLuaTable::GetNumber(const char* name, double def) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return NumberOf(l, def);
}
double TLuaTable::GetNumberAt(double index, double def) const
{
    Lookup l{this, nullptr, index};
    return NumberOf(l, def);
}
int32_t TLuaTable::GetInt(const char* name, int32_t def) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return IntOf(l, def);
}
int32_t TLuaTable::GetIntAt(double index, int32_t def) const
{
    Lookup l{this, nullptr, index};
    return IntOf(l, def);
}
bool TLuaTable::GetBool(const char* name, bool def) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return BoolOf(l, def);
}
std::unique_ptr<TLuaTable> TLuaTable::GetTable(const char* name) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return TableOf(l);
}
std::unique_ptr<TLuaTable> TLuaTable::GetTableAt(double index) const
{
    Lookup l{this, nullptr, index};
    return TableOf(l);
}
TFloatVector4 TLuaTable::GetColor(const char* name, const TFloatVector4& def) const
{
    Lookup l{this, name != nullptr ? name : "", 0};
    return ColorOf(l, def);
}
TFloatVector4 TLuaTable::GetColorAt(double index, const TFloatVector4& def) const
{
    Lookup l{this, nullptr, index};
    return ColorOf(l, def);
}

int TLuaTable::GetCount() const
{
    if (!lua_checkstack(L_, 2)) return 0;
    TLuaStackGuard guard(L_);
    Push();
    // Passes an absolute index, so the count does not depend on the helper's own pushes.
    return GetLuaTableSize(L_, lua_gettop(L_));
}

TLuaObjectWrapper* TLuaTable::Next(TLuaObjectWrapper*& key) const
{
    // key is nulled first, so every path that does not reach a new pair leaves it null.
    TLuaObjectWrapper* old = key;
    key = nullptr;
    TLuaObjectWrapper* value = nullptr;
    if (lua_checkstack(L_, 6))
    {
        TLuaStackGuard guard(L_);
        NextStep step{this, old, false};
        lua_pushcclosure(L_, NextBody, 0);
        lua_pushlightuserdata(L_, &step);
        // A key that is not in the table makes lua_next raise an error: that
        // ends the traversal like its end does.
        TRunawayGuard runaway(L_);
        // On success the key sits below the value. The value's wrapper is made first, while the
        // value is on top.
        if (lua_pcall(L_, 1, 2, 0) == 0 && step.found)
        {
            value = new TLuaObjectWrapper(L_);
            key = new TLuaObjectWrapper(L_);
        }
    }
    // The old key is deleted only after the step, because NextBody pushed it during the call.
    delete old;
    return value;
}

bool TLuaTable::AutoDelete()
{
    // Without an owning script, nothing would delete the table, so the caller must keep ownership.
    TScript* owner = TScript::FromState(L_);
    if (owner == nullptr)
    {
        LogPrintf("TLuaTable::AutoDelete: no script owns this state");
        return false;
    }
    owner->AddTemporary(this);
    return true;
}

TLuaRows::TLuaRows(const TLuaTable& list, const char* what, int limit) : list_(list)
{
    // For example, a claim of 50000 with the default limit logs and reads 10000 rows, and a claim
    // of -3 reads none. A negative limit counts as 0.
    const int claimed = list.GetCount();
    limit = std::max(limit, 0);
    if (claimed > limit)
        LogPrintf("%s: a table claims %d rows; the first %d are read", what, claimed, limit);
    count_ = std::clamp(claimed, 0, limit);
}
