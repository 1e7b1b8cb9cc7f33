/*
 * Checks the game's io library as OpenScriptLibraries installs it, in two ways. First, scripts
 * that misuse file environments, the files' metatable, or look-alike userdata and tables through
 * the debug library must get an answer or a catchable error, and later chunks must still run.
 * Second, ordinary file use must answer the same as the io library of a plain state opened with
 * luaL_openlibs. The parameterized suites take a name and a chunk, plus the joined answer for the
 * hostile cases, and kHelpers is put before each chunk. The last test runs on a FencedHeap state
 * and expects it to report no touches after every function is called on a proxy.
 */
#include "script/ScriptLibraries.h"

#include "script/tests/FencedHeap.h"
#include "script/tests/ScriptTest.h"

#include <lauxlib.h>
#include <lualib.h>

#include <gtest/gtest.h>

namespace {

// all: every result of a call as one text, so that a chunk can answer a
// call's results in the middle of its own. caught: whether the function
// ran, or the message of its error without the place of the chunk's line.
const char* const kHelpers = "local function all(...)\n"
                             "    local texts = {}\n"
                             "    for i = 1, select('#', ...) do texts[i] = tostring((select(i, ...))) end\n"
                             "    return table.concat(texts, ' ')\n"
                             "end\n"
                             "local function caught(call)\n"
                             "    local ran, message = pcall(call)\n"
                             "    return ran, (tostring(message):gsub('^[^:]*:%d+: ', ''))\n"
                             "end\n";

// One hostile use: its test name, its chunk and the text Joined must give, with results separated
// by '|' as the answers show.
struct FileUseCase {
    const char* name;
    const char* chunk;
    const char* answer;
};

class HostileFileUses : public ScriptTest, public testing::WithParamInterface<FileUseCase> {};

// What a script can do to a file's environment, to the files' metatable or
// to the library's own places with the debug library: each use answers as
// for any file, or raises an error the script catches, and the game goes on.
TEST_P(HostileFileUses, AnswerOrRaiseAnErrorTheScriptCatchesAndTheGameGoesOn)
{
    // After the chunk, a second chunk must still run, the scripts must not be ending the game, and
    // the log must stay empty.
    EXPECT_EQ(Joined(std::string(kHelpers) + GetParam().chunk), GetParam().answer);
    EXPECT_EQ(Joined("return 6 * 7"), "42");
    EXPECT_FALSE(scripts.IsEndingGame());
    EXPECT_EQ(ReadLog(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileFileUses,
    testing::Values(
        FileUseCase{"FileEnvironmentEmptied",
                    "local file = io.open('hostile.txt', 'w')\n"
                    "debug.setfenv(file, {})\n"
                    "return file:close(), io.type(file)",
                    "true|closed file"},
        FileUseCase{"SharedClosingThatIsNoFunction",
                    "local file = io.open('hostile.txt', 'w')\n"
                    "file:write('one\\ntwo\\n')\n"
                    "file:close()\n"
                    "debug.getfenv(io.lines).__close = 42\n"
                    "local count = 0\n"
                    "for line in io.lines('hostile.txt') do count = count + 1 end\n"
                    "return count",
                    "2"},
        FileUseCase{"DefaultOutputPlaceOverwritten", "debug.getfenv(io.write)[2] = 1\nreturn io.write('')", "true"},
        FileUseCase{"DefaultsEnvironmentReplaced",
                    "debug.setfenv(io.read, {})\ndebug.setfenv(io.write, {})\nreturn io.write(''), io.type(io.input())",
                    "true|file"},
        FileUseCase{"ProxyClosedAsAFile",
                    "local proxy = newproxy()\n"
                    "debug.setmetatable(proxy, getmetatable(io.stdout))\n"
                    "return caught(function() return io.close(proxy) end)",
                    "false|bad argument #1 to 'close' (FILE* expected, got userdata)"},
        FileUseCase{"ProxyWrittenAsAFile",
                    "local proxy = newproxy()\n"
                    "debug.setmetatable(proxy, getmetatable(io.stdout))\n"
                    "return caught(function() return proxy:write('x') end)",
                    "false|calling 'write' on bad self (FILE* expected, got userdata)"},
        FileUseCase{"ProxyMadeTheDefaultOutput",
                    "local proxy = newproxy()\n"
                    "debug.setmetatable(proxy, getmetatable(io.stdout))\n"
                    "return caught(function() return io.output(proxy) end)",
                    "false|bad argument #1 to 'output' (FILE* expected, got userdata)"},
        // The metatable's own functions, as a script reaches them without
        // the methods' names: the finalizer passes over what is no file.
        FileUseCase{"MetatableFunctionsCalledOnAProxy",
                    "local files = getmetatable(io.stdout)\n"
                    "local proxy = newproxy()\n"
                    "debug.setmetatable(proxy, files)\n"
                    "files.__gc(proxy)\n"
                    "files.__gc(42)\n"
                    "return io.type(proxy), caught(function() return files.__tostring(proxy) end)",
                    "nil|false|bad argument #1 to '__tostring' (FILE* expected, got userdata)"},
        // Tables as long as a file's block, at either width.
        FileUseCase{"TablesGivenTheFilesMetatable",
                    "local files = getmetatable(io.stdout)\n"
                    "local short, long = setmetatable({1, 2, 3, 4}, files), setmetatable({1, 2, 3, 4, 5, 6, 7, 8}, files)\n"
                    "return io.type(short), io.type(long), all(caught(function() return short:read() end)),\n"
                    "       all(caught(function() return long:read() end))",
                    "nil|nil|false calling 'read' on bad self (FILE* expected, got table)|"
                    "false calling 'read' on bad self (FILE* expected, got table)"}),
    [](const testing::TestParamInfo<FileUseCase>& info) { return info.param.name; });

// A plain chunk with no answer, since the plain state supplies the expected results.
struct LuaCase {
    const char* name;
    const char* chunk;
};

class FileUsesAsInLua : public ScriptTest, public testing::WithParamInterface<LuaCase> {};

// The game's io library answers what Lua's own does, in a plain Lua state
// with the same chunk: results, messages and the files it writes.
TEST_P(FileUsesAsInLua, AnswerAsLuasOwnIoLibrary)
{
    // The same text, helpers included, runs in both states.
    const std::string chunk = std::string(kHelpers) + GetParam().chunk;
    // A state with only the standard libraries gives the expected results, taken before it closes.
    lua_State* plain = lua_open();
    luaL_openlibs(plain);
    const std::vector<std::string> expected = ChunkResults(plain, chunk);
    lua_close(plain);
    // A plain run that answered nothing would leave nothing to compare, so the test stops there.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Results(chunk), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileUsesAsInLua,
    testing::Values(
        LuaCase{"ReadFormats",
                    "local file = io.open('lua.txt', 'w')\n"
                    "file:write(1, ' ', -2.5, ' ', 1e300, ' ', 1 / 3, '\\n', 'second line\\n', 'tail')\n"
                    "file:close()\n"
                    "file = io.open('lua.txt')\n"
                    "return all(file:read('*n', '*n', '*n', '*n')), file:read('*l'), file:read(), file:read(2),\n"
                    "       file:read(0), file:read('*a'), file:read(0), file:read('*a'), file:read('*l'),\n"
                    "       file:read(5), all(file:read('*n', '*l')), all(pcall(file.read, file, '*x')),\n"
                    "       all(pcall(file.read, file, {}))"},
        LuaCase{"Lines",
                    "local file = io.open('lua.txt', 'w')\n"
                    "file:write('one\\ntwo\\n\\nfour')\n"
                    "file:close()\n"
                    "local seen = {}\n"
                    "for line in io.lines('lua.txt') do seen[#seen + 1] = '[' .. line .. ']' end\n"
                    "file = io.open('lua.txt')\n"
                    "for line in file:lines() do seen[#seen + 1] = line end\n"
                    "local first, whole = io.lines('lua.txt'), io.lines('lua.txt')\n"
                    "for line in whole do end\n"
                    "return table.concat(seen, ','), io.type(file), first(), file:close(), all(pcall(first)),\n"
                    "       all(pcall(whole))"},
        LuaCase{"Seek",
                    "local file = io.open('lua.txt', 'w+')\n"
                    "file:write('0123456789')\n"
                    "return file:seek(), file:seek('set', 3), file:read(2), file:seek('cur', -1), file:seek('end'),\n"
                    "       file:seek('end', -4), file:read('*a'), all(file:seek('set', -1)),\n"
                    "       all(pcall(file.seek, file, 'middle'))"},
        LuaCase{"TypesAndClosing",
                    "local file = io.open('lua.txt', 'w')\n"
                    "local open = tostring(file):match('^file %(.+%)$') ~= nil\n"
                    "return open, io.type(file), file:close(), io.type(file), tostring(file), io.type(io.stdout),\n"
                    "       io.type(42), io.type(newproxy()), all(pcall(io.type)), all(io.stderr:close()),\n"
                    "       all(pcall(file.write, file, 'x')), all(pcall(file.close, file)), all(pcall(io.close, 42))"},
        LuaCase{"MissingFiles",
                    "return all(io.open('no-such-file.txt')), all(pcall(io.lines, 'no-such-file.txt')),\n"
                    "       all(pcall(io.input, 'no-such-folder\\\\file.txt')), all(io.open('lua.txt', 'z'))"},
        LuaCase{"WritingAndReadingTheWrongWay",
                    "local file = io.open('lua.txt', 'w')\n"
                    "file:write('text')\n"
                    "local read = all(file:read('*a'))\n"
                    "file:close()\n"
                    "file = io.open('lua.txt')\n"
                    "return read, all(file:write('more')), file:read('*a'), all(file:setvbuf('no')),\n"
                    "       all(file:setvbuf('full', 1024)), all(file:setvbuf('full', -1)), all(file:flush()),\n"
                    "       all(pcall(file.setvbuf, file, 'bad'))"},
        LuaCase{"DefaultFiles",
                    "local before = io.output()\n"
                    "io.output('lua.txt')\n"
                    "io.write('a', 2, ' ', 0.5, '\\nnext\\n')\n"
                    "local closed = all(io.close())\n"
                    "local afterClosing = io.type(io.output())\n"
                    "local writing = all(pcall(io.write, 'x'))\n"
                    "io.output(io.stdout)\n"
                    "io.input('lua.txt')\n"
                    "local line, number = io.read(), io.read('*n')\n"
                    "io.input():close()\n"
                    "local reading = all(pcall(io.read))\n"
                    "io.input(io.stdin)\n"
                    "local spare = io.open('spare.txt', 'w')\n"
                    "spare:close()\n"
                    "return before == io.stdout, closed, afterClosing, writing, line, number, reading,\n"
                    "       io.input() == io.stdin, all(pcall(io.output, {})), all(pcall(io.output, spare)),\n"
                    "       all(pcall(io.input, spare)), io.output() == io.stdout"},
        LuaCase{"Pipes", "return all(pcall(io.popen, 'dir')), all(pcall(io.popen))"}),
    [](const testing::TestParamInfo<LuaCase>& info) { return info.param.name; });

// A userdata of no size that a script gave the files' metatable, handed to
// every function of the library and every method, the finalizer among
// them: none reads a file out of it.
TEST(ScriptFileLibrary, ReadsNoFileOutOfAUserdataThatOnlyCarriesTheFilesMetatable)
{
    // FencedHeap supplies the state's memory, and the test expects GetTouches to be 0 after the
    // chunk runs.
    FencedHeap heap;
    lua_State* state = heap.NewState();
    ASSERT_NE(state, nullptr);
    OpenScriptLibraries(state);
    // Calls every function in io and in the metatable once with the proxy, under pcall so an error
    // from one does not stop the loop. tmpfile is skipped, since it takes no file and would create
    // one.
    const char* const chunk = "local proxy = newproxy()\n"
                              "local files = getmetatable(io.stdout)\n"
                              "debug.setmetatable(proxy, files)\n"
                              "local called = 0\n"
                              "for _, functions in ipairs({io, files}) do\n"
                              "    for name, call in pairs(functions) do\n"
                              "        if type(call) == 'function' and name ~= 'tmpfile' then\n"
                              "            pcall(call, proxy)\n"
                              "            called = called + 1\n"
                              "        end\n"
                              "    end\n"
                              "end\n"
                              "return called, io.type(proxy)";
    ASSERT_EQ(luaL_dostring(state, chunk), 0) << lua_tostring(state, -1);
    // 19 is how many functions the two tables hold besides tmpfile, so adding or removing a
    // function changes this number; the proxy is still no file to io.type.
    EXPECT_EQ(lua_tonumber(state, -2), 19);
    EXPECT_TRUE(lua_isnil(state, -1));
    EXPECT_EQ(heap.GetTouches(), 0);
    lua_close(state);
}

} // namespace
