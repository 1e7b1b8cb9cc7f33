#pragma once

struct lua_State;

// What os.exit leaves behind: no script code and no native function runs
// in the state again, whichever thread ended the game and however deep in
// protected calls, coroutines and natives that call back it did. Hooks
// every thread of the state so that whatever it would run next unwinds
// instead, then unwinds the calling thread; never returns.
void UnwindEveryScript(lua_State* state);

// Whether the game has ended and the thread unwinds: a native that catches
// errors for a script raises the end again in place of answering.
bool IsUnwinding(lua_State* thread);
// Raises the game's end on the thread; never returns.
void RaiseGameEnds(lua_State* thread);
