#include "script/ScriptUnwinding.h"

#include "script/ScriptFileLibrary.h"

// The collector's object lists, a userdata's metatable and a thread's
// message handler are Lua's internals; Lua is built from source with the
// program, so these are the internals of the Lua it runs.
#include <lgc.h>
#include <lstate.h>
#include <ltm.h>

namespace {

// What unwinds a script once the game ends; no log line shows it.
const char* const kGameEnds = "the game ends";
// Before each instruction, which stops a loop, and before each call, Lua or
// native, which stops a native that calls on without a script instruction
// between (table.sort calling its comparator, a pcall, a message handler).
const int kUnwindEvents = LUA_MASKCOUNT | LUA_MASKCALL;
const int kEveryInstruction = 1;

// Raises the game's end in place of whatever the thread would run.
void RaiseFromHook(lua_State* state, lua_Debug*)
{
    RaiseGameEnds(state);
}

} // namespace

// No message handler is called for the end: raised from inside the hook,
// where hooks are off, an xpcall's handler would run unstopped. Every
// protected call puts back the handler it found when it catches the error,
// and the next raise on the thread clears it again.
void RaiseGameEnds(lua_State* state)
{
    state->errfunc = 0;
    lua_pushstring(state, kGameEnds);
    lua_error(state);
}

// Every thread carries the unwinding hook from the end on: the walk hooks
// those there are, and a thread made after takes its maker's hook.
bool IsUnwinding(lua_State* thread)
{
    return lua_gethook(thread) == RaiseFromHook;
}

namespace {

// A file a script left open is closed with the file library's own closing,
// which calls nothing a script can name; a standard stream stays open.
// Lua keeps a userdata's block right after its header.
void CloseIfScriptFile(Udata* userdata, const void* fileMetatable)
{
    if (IsScriptFileBlock(userdata->uv.metatable, userdata->uv.len, fileMetatable)) {
        CloseScriptFile(*reinterpret_cast<ScriptFile*>(userdata + 1));
    }
}

// The collector calls a userdata's finalizer with hooks off, in a
// collection after the end or when the state closes. A userdata with a
// finalizer loses its metatable, and with it the finalizer; no script sees
// the userdata again.
void DropFinalizer(global_State* global, Udata* userdata)
{
    if (gfasttm(global, userdata->uv.metatable, TM_GC)) userdata->uv.metatable = nullptr;
}

void EndUserdata(lua_State* state, Udata* userdata, const void* fileMetatable)
{
    CloseIfScriptFile(userdata, fileMetatable);
    DropFinalizer(G(state), userdata);
}

// While a collection sweeps, what it found unreachable stays listed until
// the sweep reaches it, still in the white of the cycle before: a
// userdata's metatable, listed before it, may already be freed, and a
// thread is about to be. No script reaches them again, so the walk passes
// them over. Outside the sweep no listed object is in that white.
bool AwaitsTheSweep(const global_State* global, const GCObject* object)
{
    return isdead(global, object);
}

// Every object a script may still reach that a walk at the end looks at:
// the objects of the collector's list that its sweep will not free, and the
// userdata waiting for their finalizers in a ring of their own. Allocates
// nothing, so no collection step changes the lists under it.
template <typename Visit>
void ForEachLiveObject(global_State* global, Visit visit)
{
    for (GCObject* object = global->rootgc; object; object = object->gch.next) {
        if (!AwaitsTheSweep(global, object)) visit(object);
    }
    if (GCObject* last = global->tmudata) {
        GCObject* object = last;
        do {
            object = object->gch.next;
            visit(object);
        } while (object != last);
    }
}

} // namespace

// Hooks belong to threads, and a thread takes its maker's hook only when it
// is made: a coroutine made before the end that resumed the one ending the
// game, or a scheduler's next task, would run on. Every thread of the state,
// the main one too, and every userdata lies in the collector's list of
// objects, but for the userdata already waiting for their finalizers in a
// ring of their own; walking them at the end costs the game nothing while
// it goes on, where keeping a list of threads would cost every
// coroutine.create.
void UnwindEveryScript(lua_State* state, const void* fileMetatable)
{
    ForEachLiveObject(G(state), [&](GCObject* object) {
        if (object->gch.tt == LUA_TTHREAD) lua_sethook(gco2th(object), RaiseFromHook, kUnwindEvents, kEveryInstruction);
        if (object->gch.tt == LUA_TUSERDATA) EndUserdata(state, rawgco2u(object), fileMetatable);
    });
    RaiseGameEnds(state);
}
