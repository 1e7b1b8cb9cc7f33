#include "script/ScriptUnwinding.h"

// The collector's object list and a thread's message handler are Lua's
// internals; Lua is built from source with the program, so these are the
// internals of the Lua it runs.
#include <lstate.h>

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

// Hooks belong to threads, and a thread takes its maker's hook only when it
// is made: a coroutine made before the end that resumed the one ending the
// game, or a scheduler's next task, would run on. Every thread of the state,
// the main one too, lies in the collector's list of objects; walking it at
// the end costs the game nothing while it goes on, where keeping a list of
// threads would cost every coroutine.create.
void UnwindEveryScript(lua_State* state)
{
    for (GCObject* object = G(state)->rootgc; object; object = object->gch.next) {
        if (object->gch.tt == LUA_TTHREAD) lua_sethook(gco2th(object), RaiseFromHook, kUnwindEvents, kEveryInstruction);
    }
    RaiseGameEnds(state);
}
