#pragma once

#include <lua.h>

// What os.exit leaves behind: no script code and no native function runs
// in the state again, whichever thread ended the game and however deep in
// protected calls, coroutines and natives that call back it did. Hooks
// every thread of the state so that whatever it would run next unwinds
// instead, closes the files a script left open with the script file
// library's own closing (its files are the userdata with the metatable
// given) and takes every finalizer away, then unwinds the calling thread;
// never returns.
void UnwindEveryScript(lua_State* state, const void* fileMetatable);

// Whether the game has ended and the thread unwinds: a native that catches
// errors for a script raises the end again in place of answering.
bool IsUnwinding(lua_State* thread);
// Raises the game's end on the thread; never returns.
void RaiseGameEnds(lua_State* thread);
