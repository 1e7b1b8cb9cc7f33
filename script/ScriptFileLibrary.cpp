#include "script/ScriptFileLibrary.h"

#include "script/ScriptArguments.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cerrno>
#include <cstring>

namespace {

// Every function of the library holds the files' metatable as its first
// upvalue, and the library's functions and methods the table of the default
// files as their second. The debug library reaches only a Lua function's
// upvalues, so no script can put anything else in their place.
const int kMetatableUpvalue = 1;
const int kDefaultsUpvalue = 2;
const int kLibraryUpvalues = 2;
// The line iterator's upvalues after the metatable: its file, and whether
// it closes the file at the file's end.
const int kLinesFileUpvalue = 2;
const int kLinesClosingUpvalue = 3;
const int kLinesUpvalues = 3;

// The default files' places in their table.
enum DefaultFile { kNoDefault = 0, kInput = 1, kOutput = 2 };
const char* const kDefaultNames[] = {"", "input", "output"};

// What the argument errors name, as Lua's own.
const char* const kFileTypeName = LUA_FILEHANDLE;

// Lua's answer to a C library call: true, or nil, the message and the error
// number. errno is read first: calls into Lua may change it.
int PushResult(lua_State* state, bool succeeded, const char* fileName)
{
    const int error = errno;
    if (succeeded) {
        lua_pushboolean(state, 1);
        return 1;
    }
    lua_pushnil(state);
    if (fileName) {
        lua_pushfstring(state, "%s: %s", fileName, std::strerror(error));
    } else {
        lua_pushstring(state, std::strerror(error));
    }
    lua_pushinteger(state, error);
    return 3;
}

void RaiseOpeningError(lua_State* state, int argument, const char* fileName)
{
    lua_pushfstring(state, "%s: %s", fileName, std::strerror(errno));
    luaL_argerror(state, argument, lua_tostring(state, -1));
}

// The library's file at the index, or null for any other value.
ScriptFile* ToFile(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index)) return nullptr;
    const void* metatable = lua_topointer(state, -1);
    lua_pop(state, 1);
    const void* fileMetatable = lua_topointer(state, lua_upvalueindex(kMetatableUpvalue));
    if (!IsScriptFileBlock(metatable, lua_objlen(state, index), fileMetatable)) return nullptr;
    return static_cast<ScriptFile*>(lua_touserdata(state, index));
}

ScriptFile& CheckFile(lua_State* state, int argument)
{
    ScriptFile* file = ToFile(state, argument);
    if (!file) luaL_typerror(state, argument, kFileTypeName);
    return *file;
}

ScriptFile& CheckOpenFile(lua_State* state, int argument)
{
    ScriptFile& file = CheckFile(state, argument);
    if (!file.handle) luaL_error(state, "attempt to use a closed file");
    return file;
}

// A closed file on the stack, opened by the caller once it is made: memory
// that runs out while it is made leaves no file open.
ScriptFile& NewFile(lua_State* state, int metatable)
{
    ScriptFile* file = static_cast<ScriptFile*>(lua_newuserdata(state, sizeof(ScriptFile)));
    file->handle = nullptr;
    lua_pushvalue(state, metatable);
    lua_setmetatable(state, -2);
    return *file;
}

ScriptFile& NewFile(lua_State* state)
{
    return NewFile(state, lua_upvalueindex(kMetatableUpvalue));
}

// The default file of the slot, pushed; only the library writes the table,
// and only files, but a file there may have been closed since.
FILE* PushDefaultFile(lua_State* state, DefaultFile which)
{
    lua_rawgeti(state, lua_upvalueindex(kDefaultsUpvalue), which);
    const ScriptFile* file = ToFile(state, -1);
    if (!file || !file->handle) luaL_error(state, "standard %s file is closed", kDefaultNames[which]);
    return file->handle;
}

int PushClosing(lua_State* state, ScriptFile& file)
{
    const FileClosing closing = CloseScriptFile(file);
    if (closing == FileClosing::kStandardStream) {
        lua_pushnil(state);
        lua_pushliteral(state, "cannot close standard file");
        return 2;
    }
    return PushResult(state, closing == FileClosing::kClosed, nullptr);
}

// io.close([file]) and file:close(); io.close() closes the default output.
int Close(lua_State* state)
{
    if (lua_isnone(state, 1)) lua_rawgeti(state, lua_upvalueindex(kDefaultsUpvalue), kOutput);
    return PushClosing(state, CheckOpenFile(state, 1));
}

// The collector calls the finalizer for whatever a script gave the files'
// metatable: anything but a file of the library is passed over.
int Finalize(lua_State* state)
{
    if (ScriptFile* file = ToFile(state, 1)) CloseScriptFile(*file);
    return 0;
}

int FileToString(lua_State* state)
{
    const ScriptFile& file = CheckFile(state, 1);
    if (file.handle) {
        lua_pushfstring(state, "file (%p)", static_cast<void*>(file.handle));
    } else {
        lua_pushliteral(state, "file (closed)");
    }
    return 1;
}

int FileType(lua_State* state)
{
    luaL_checkany(state, 1);
    const ScriptFile* file = ToFile(state, 1);
    if (!file) {
        lua_pushnil(state);
    } else if (file->handle) {
        lua_pushliteral(state, "file");
    } else {
        lua_pushliteral(state, "closed file");
    }
    return 1;
}

int Open(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    const char* mode = luaL_optstring(state, 2, "r");
    ScriptFile& file = NewFile(state);
    file.handle = std::fopen(name, mode);
    return file.handle ? 1 : PushResult(state, false, name);
}

// The game's Lua is built in its ANSI mode, which opens no pipes.
int OpenPipe(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_optstring(state, 2, "r");
    return luaL_error(state, "'popen' not supported");
}

int OpenTemporary(lua_State* state)
{
    ScriptFile& file = NewFile(state);
    file.handle = std::tmpfile();
    return file.handle ? 1 : PushResult(state, false, nullptr);
}

// io.input and io.output: a name opens that file in the mode and a file is
// taken as it is, either becoming the default; the default is answered.
int SetOrGetDefault(lua_State* state, DefaultFile which, const char* mode)
{
    if (!lua_isnoneornil(state, 1)) {
        if (const char* name = lua_tostring(state, 1)) {
            ScriptFile& file = NewFile(state);
            file.handle = std::fopen(name, mode);
            if (!file.handle) RaiseOpeningError(state, 1, name);
        } else {
            CheckOpenFile(state, 1);
            lua_pushvalue(state, 1);
        }
        lua_rawseti(state, lua_upvalueindex(kDefaultsUpvalue), which);
    }
    lua_rawgeti(state, lua_upvalueindex(kDefaultsUpvalue), which);
    return 1;
}

int Input(lua_State* state)
{
    return SetOrGetDefault(state, kInput, "r");
}

int Output(lua_State* state)
{
    return SetOrGetDefault(state, kOutput, "w");
}

// One line without its line break; false at the file's end with nothing read.
bool ReadLine(lua_State* state, FILE* file)
{
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        char* piece = luaL_prepbuffer(&buffer);
        if (!std::fgets(piece, LUAL_BUFFERSIZE, file)) {
            luaL_pushresult(&buffer);
            return lua_objlen(state, -1) > 0;
        }
        const size_t length = std::strlen(piece);
        if (length == 0 || piece[length - 1] != '\n') {
            luaL_addsize(&buffer, length);
        } else {
            luaL_addsize(&buffer, length - 1);
            luaL_pushresult(&buffer);
            return true;
        }
    }
}

// Up to count characters; false when the file had none left to give.
bool ReadCharacters(lua_State* state, FILE* file, size_t count)
{
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    size_t piece = LUAL_BUFFERSIZE;
    size_t read = 0;
    do {
        char* room = luaL_prepbuffer(&buffer);
        if (piece > count) piece = count;
        read = std::fread(room, 1, piece, file);
        luaL_addsize(&buffer, read);
        count -= read;
    } while (count > 0 && read == piece);
    luaL_pushresult(&buffer);
    return count == 0 || lua_objlen(state, -1) > 0;
}

bool ReadNumber(lua_State* state, FILE* file)
{
    lua_Number number = 0;
    if (std::fscanf(file, LUA_NUMBER_SCAN, &number) == 1) {
        lua_pushnumber(state, number);
        return true;
    }
    lua_pushnil(state);
    return false;
}

// A count of 0: an empty string, unless the file is at its end.
bool TestEnd(lua_State* state, FILE* file)
{
    const int next = std::getc(file);
    std::ungetc(next, file);
    lua_pushlstring(state, nullptr, 0);
    return next != EOF;
}

// One format: a count of characters, cut toward zero (a negative one reads
// on to the end, as in Lua), or "*n", "*l" or "*a".
bool ReadFormat(lua_State* state, FILE* file, int argument)
{
    if (lua_type(state, argument) == LUA_TNUMBER) {
        const size_t count = static_cast<size_t>(NarrowToInt(lua_tonumber(state, argument)));
        return count == 0 ? TestEnd(state, file) : ReadCharacters(state, file, count);
    }
    const char* format = lua_tostring(state, argument);
    luaL_argcheck(state, format && format[0] == '*', argument, "invalid option");
    switch (format[1]) {
    case 'n':
        return ReadNumber(state, file);
    case 'l':
        return ReadLine(state, file);
    case 'a':
        ReadCharacters(state, file, ~size_t(0));
        return true;
    default:
        luaL_argerror(state, argument, "invalid format");
        return false;
    }
}

// The formats from first on, up to the one before the top, which holds the
// file; none reads a line. A format that finds nothing answers nil and ends
// the reading.
int ReadFormats(lua_State* state, FILE* file, int first)
{
    int formats = lua_gettop(state) - 1;
    bool succeeded = true;
    int next = first;
    std::clearerr(file);
    if (formats == 0) {
        succeeded = ReadLine(state, file);
        next = first + 1;
    } else {
        luaL_checkstack(state, formats + LUA_MINSTACK, "too many arguments");
        for (; formats-- && succeeded; ++next) succeeded = ReadFormat(state, file, next);
    }
    if (std::ferror(file)) return PushResult(state, false, nullptr);
    if (!succeeded) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    return next - first;
}

int ReadDefault(lua_State* state)
{
    return ReadFormats(state, PushDefaultFile(state, kInput), 1);
}

int ReadFile(lua_State* state)
{
    return ReadFormats(state, CheckOpenFile(state, 1).handle, 2);
}

// The line iterator's step: the next line, or nothing at the file's end,
// where the iterator of io.lines closes the file it opened.
int ReadNextLine(lua_State* state)
{
    ScriptFile* file = ToFile(state, lua_upvalueindex(kLinesFileUpvalue));
    if (!file || !file->handle) return luaL_error(state, "file is already closed");
    const bool read = ReadLine(state, file->handle);
    if (std::ferror(file->handle)) return luaL_error(state, "%s", std::strerror(errno));
    if (read) return 1;
    if (lua_toboolean(state, lua_upvalueindex(kLinesClosingUpvalue))) CloseScriptFile(*file);
    return 0;
}

void PushLineIterator(lua_State* state, int file, bool closesAtEnd)
{
    lua_pushvalue(state, lua_upvalueindex(kMetatableUpvalue));
    lua_pushvalue(state, file);
    lua_pushboolean(state, closesAtEnd);
    lua_pushcclosure(state, ReadNextLine, kLinesUpvalues);
}

int FileLines(lua_State* state)
{
    CheckOpenFile(state, 1);
    PushLineIterator(state, 1, false);
    return 1;
}

// io.lines(name) opens the file and closes it at its end; io.lines() reads
// the default input.
int Lines(lua_State* state)
{
    if (lua_isnoneornil(state, 1)) {
        lua_settop(state, 0);
        lua_rawgeti(state, lua_upvalueindex(kDefaultsUpvalue), kInput);
        return FileLines(state);
    }
    const char* name = luaL_checkstring(state, 1);
    ScriptFile& file = NewFile(state);
    file.handle = std::fopen(name, "r");
    if (!file.handle) RaiseOpeningError(state, 1, name);
    PushLineIterator(state, lua_gettop(state), true);
    return 1;
}

// The values from first on, up to the one before the top; numbers as Lua
// writes them. Once one fails the rest are only checked.
int WriteValues(lua_State* state, FILE* file, int first)
{
    int values = lua_gettop(state) - 1;
    bool written = true;
    for (int argument = first; values--; ++argument) {
        if (lua_type(state, argument) == LUA_TNUMBER) {
            written = written && std::fprintf(file, LUA_NUMBER_FMT, lua_tonumber(state, argument)) > 0;
        } else {
            size_t length = 0;
            const char* text = luaL_checklstring(state, argument, &length);
            written = written && std::fwrite(text, 1, length, file) == length;
        }
    }
    return PushResult(state, written, nullptr);
}

int WriteDefault(lua_State* state)
{
    return WriteValues(state, PushDefaultFile(state, kOutput), 1);
}

int WriteFile(lua_State* state)
{
    return WriteValues(state, CheckOpenFile(state, 1).handle, 2);
}

int FlushDefault(lua_State* state)
{
    return PushResult(state, std::fflush(PushDefaultFile(state, kOutput)) == 0, nullptr);
}

int FlushFile(lua_State* state)
{
    return PushResult(state, std::fflush(CheckOpenFile(state, 1).handle) == 0, nullptr);
}

// file:seek([whence [, offset]]): the new position from the file's start.
int Seek(lua_State* state)
{
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    static const char* const kOriginNames[] = {"set", "cur", "end", nullptr};
    FILE* file = CheckOpenFile(state, 1).handle;
    const int origin = luaL_checkoption(state, 2, "cur", kOriginNames);
    const long offset = NarrowToInt(luaL_optnumber(state, 3, 0));
    if (std::fseek(file, offset, kOrigins[origin]) != 0) return PushResult(state, false, nullptr);
    lua_pushinteger(state, std::ftell(file));
    return 1;
}

// file:setvbuf(mode [, size]); the C library refuses a size it cannot take.
int SetBuffering(lua_State* state)
{
    static const int kModes[] = {_IONBF, _IOFBF, _IOLBF};
    static const char* const kModeNames[] = {"no", "full", "line", nullptr};
    FILE* file = CheckOpenFile(state, 1).handle;
    const int mode = luaL_checkoption(state, 2, nullptr, kModeNames);
    const size_t size = static_cast<size_t>(NarrowToInt(luaL_optnumber(state, 3, LUAL_BUFFERSIZE)));
    return PushResult(state, std::setvbuf(file, nullptr, kModes[mode], size) == 0, nullptr);
}

const luaL_Reg kLibraryFunctions[] = {
    {"close", Close},          {"flush", FlushDefault}, {"input", Input},        {"lines", Lines},
    {"open", Open},            {"output", Output},      {"popen", OpenPipe},     {"read", ReadDefault},
    {"tmpfile", OpenTemporary}, {"type", FileType},     {"write", WriteDefault}, {nullptr, nullptr},
};

const luaL_Reg kFileMethods[] = {
    {"close", Close},   {"flush", FlushFile},      {"lines", FileLines},          {"read", ReadFile},
    {"seek", Seek},     {"setvbuf", SetBuffering}, {"write", WriteFile},          {"__gc", Finalize},
    {"__tostring", FileToString},                  {nullptr, nullptr},
};

// The functions into the table below the top of the stack, or into the
// library named; each holds the metatable and the default files.
void RegisterFunctions(lua_State* state, const char* library, const luaL_Reg* functions, int metatable, int defaults)
{
    lua_pushvalue(state, metatable);
    lua_pushvalue(state, defaults);
    luaL_openlib(state, library, functions, kLibraryUpvalues);
}

// A standard stream as a file of the library's table on the top of the
// stack, and as a default file where one is named.
void AddStandardFile(lua_State* state, int metatable, int defaults, FILE* stream, const char* name, DefaultFile which)
{
    NewFile(state, metatable).handle = stream;
    if (which != kNoDefault) {
        lua_pushvalue(state, -1);
        lua_rawseti(state, defaults, which);
    }
    lua_setfield(state, -2, name);
}

} // namespace

bool IsScriptFileBlock(const void* metatable, size_t length, const void* fileMetatable)
{
    return metatable == fileMetatable && length == sizeof(ScriptFile);
}

FileClosing CloseScriptFile(ScriptFile& file)
{
    if (!file.handle) return FileClosing::kAlreadyClosed;
    if (file.handle == stdin || file.handle == stdout || file.handle == stderr) return FileClosing::kStandardStream;
    const bool closed = std::fclose(file.handle) == 0;
    file.handle = nullptr;
    return closed ? FileClosing::kClosed : FileClosing::kFailed;
}

const void* OpenScriptFileLibrary(lua_State* state)
{
    const int top = lua_gettop(state);
    lua_newtable(state);
    const int defaults = lua_gettop(state);
    lua_newtable(state);
    const int metatable = lua_gettop(state);
    const void* address = lua_topointer(state, metatable);
    lua_pushvalue(state, metatable);
    lua_setfield(state, metatable, "__index");
    lua_pushvalue(state, metatable);
    RegisterFunctions(state, nullptr, kFileMethods, metatable, defaults);
    lua_pop(state, 1);
    RegisterFunctions(state, LUA_IOLIBNAME, kLibraryFunctions, metatable, defaults);
    AddStandardFile(state, metatable, defaults, stdin, "stdin", kInput);
    AddStandardFile(state, metatable, defaults, stdout, "stdout", kOutput);
    AddStandardFile(state, metatable, defaults, stderr, "stderr", kNoDefault);
    lua_settop(state, top);
    return address;
}
