#pragma once

#include <cstddef>
#include <cstdio>

struct lua_State;

// What the block of one of the library's files holds: its handle, null once
// the file is closed.
struct ScriptFile {
    FILE* handle;
};

// How a file's closing went.
enum class FileClosing { kClosed, kFailed, kStandardStream, kAlreadyClosed };

// The io library the game gives its scripts in place of Lua's: the same
// functions, methods, results and messages as Lua 5.1's for what a script
// does with files, and io.popen not supported, as in Lua's ANSI build.
// Lua's own trusts what the debug library lets a script change: it calls
// whatever function a file's environment names as its closing, reads a file
// handle out of any userdata that carries the files' metatable, and the
// default files out of a table any script can write. This one checks each
// value where it reads it: a file is a userdata with the library's
// metatable whose block is exactly a ScriptFile, anything else is "FILE*
// expected"; the files' metatable and the default files are kept as
// upvalues of the library's own functions, which no script reaches; and a
// file is closed by the library's own closing, its finalizer too, whatever
// a script put in its environment. Opens the library as the global "io"
// and answers its files' metatable.
const void* OpenScriptFileLibrary(lua_State* state);

// Whether a userdata with this metatable and block length is one of the
// library's files.
bool IsScriptFileBlock(const void* metatable, size_t length, const void* fileMetatable);

// A file's closing, the same for io.close, file:close, the end of io.lines,
// the file's finalizer and the end of the game: a standard stream stays
// open, a closed file is left as it is, and any other is closed and its
// handle cleared.
FileClosing CloseScriptFile(ScriptFile& file);
