// The one reallocation routine of the script core and the vector growth rule.
#include "script/lang/memory.h"

#include "script/lang/debug.h"
#include "script/lang/do.h"
#include "script/lang/state.h"

namespace
{

// An allocation of more bytes would take the state past its ceiling: the
// host's refusal decides (a stop, say); else a run-time error. While either
// is made the ceiling and the collector are held off, so that the message's
// few bytes can be had and nothing is collected in the middle of the
// allocation that was refused; both come back as the error unwinds.
void Refuse(lua_State* L, size_t more)
{
    // No protected call on the thread: nothing would catch the error, and
    // the process would end. The host's own pushes are let through.
    if (L->nprotected == 0) return;
    global_State* g = G(L);
    struct Held
    {
        global_State* g;
        size_t ceiling;
        size_t threshold;
        ~Held()
        {
            g->memceiling = ceiling;
            g->GCthreshold = threshold;
        }
    } held{g, g->memceiling, g->GCthreshold};
    g->memceiling = static_cast<size_t>(-1);
    g->GCthreshold = static_cast<size_t>(-1);
    if (g->memrefusal != nullptr) g->memrefusal(L, held.ceiling, more);
    const auto kb = [](size_t bytes)
    { return static_cast<int>(bytes / 1024 >= 0x7fffffff ? 0x7fffffff : (bytes + 1023) / 1024); };
    DebugPlacedError(L, false, "not enough memory: %d KB more would take the state past its %d KB",
                     kb(more), kb(held.ceiling));
}

}  // namespace

void* MemRealloc(lua_State* L, void* block, size_t oldsize, size_t newsize)
{
    global_State* g = G(L);
    if (newsize > oldsize)
    {
        if (newsize >= MAX_BLOCK_SIZE) DebugPlacedError(L, true, "memory allocation error: block too big");
        // Checked before the allocator is asked: a refused request never
        // costs its bytes, however big.
        if (g->nblocks + (newsize - oldsize) > g->memceiling) Refuse(L, newsize - oldsize);
    }
    void* result = g->frealloc(g->ud, block, oldsize, newsize, 0, L->allocflag);
    if (result == nullptr && newsize > 0) DoThrow(L, LUA_ERRMEM);
    g->nblocks += newsize;
    g->nblocks -= oldsize;
    return result;
}

void MemCharge(lua_State* L, size_t bytes)
{
    global_State* g = G(L);
    if (g->nblocks + bytes > g->memceiling) Refuse(L, bytes);
    g->nblocks += bytes;
}

void MemRelease(lua_State* L, size_t bytes)
{
    G(L)->nblocks -= bytes;
}

void* MemReallocVector(lua_State* L, void* block, size_t oldn, size_t newn, size_t elemsize)
{
    if (elemsize != 0 && newn >= MAX_BLOCK_SIZE / elemsize)
        DebugPlacedError(L, true, "memory allocation error: block too big");
    return MemRealloc(L, block, oldn * elemsize, newn * elemsize);
}

void* MemGrowAux(lua_State* L, void* block, int* size, size_t elemsize, int limit,
                 const char* errormsg)
{
    int newsize;
    if (*size >= limit / 2)
    {
        if (*size < limit - 4)
        {
            newsize = limit;
        }
        else
        {
            DebugPlainError(L, "%s", errormsg);
        }
    }
    else
    {
        newsize = *size * 2;
        if (newsize < 4) newsize = 4;
    }
    void* result = MemReallocVector(L, block, static_cast<size_t>(*size),
                                    static_cast<size_t>(newsize), elemsize);
    *size = newsize;
    return result;
}
