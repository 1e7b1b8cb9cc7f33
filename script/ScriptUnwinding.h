#pragma once

#include <lua.h>

// How the io library closes its files, read before any script runs: a
// script can put any function in the place of a file's closing, in the
// file's environment or in the environment the library shares between its
// files, but not in these.
struct FileClosing {
    // The metatable of the library's files, and the environment the files
    // io.popen opens get, each known by its address.
    const void* fileMetatable;
    const void* pipeEnvironment;
};

// What os.exit leaves behind: no script code and no native function runs
// in the state again, whichever thread ended the game and however deep in
// protected calls, coroutines and natives that call back it did. Hooks
// every thread of the state so that whatever it would run next unwinds
// instead, closes the files a script left open as the io library closes
// them and takes every finalizer away, then unwinds the calling thread;
// never returns.
void UnwindEveryScript(lua_State* state, const FileClosing& files);
// Closes the files a script left open as the io library closes them, as
// UnwindEveryScript does, for a state about to close after a game that no
// script ended: no function a script put in a file's closing runs then.
void CloseFilesLeftOpen(lua_State* state, const FileClosing& files);
// Reads how the io library closes its files; the pipes' environment is
// kept in the registry, so that its address names it for the state's life.
FileClosing FileClosingOf(lua_State* state);

// Whether the game has ended and the thread unwinds: a native that catches
// errors for a script raises the end again in place of answering.
bool IsUnwinding(lua_State* thread);
// Raises the game's end on the thread; never returns.
void RaiseGameEnds(lua_State* thread);
