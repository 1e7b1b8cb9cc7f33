#include "script/tests/ScriptTest.h"

#include "script/ScriptReceiver.h"

#include "core/PDataFileWriter.h"

#include <lualib.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A scratch "Data\Scripts" tree of the test's own files, removed again.
class ScriptHostOnData : public ScriptTest {
protected:
    ScriptHostOnData()
    {
        CreateDirectoryA("Data", nullptr);
        CreateDirectoryA("Data\\Scripts", nullptr);
    }
    ~ScriptHostOnData() override
    {
        for (const std::string& file : m_files) DeleteFileA(file.c_str());
        RemoveDirectoryA("Data\\Scripts");
        RemoveDirectoryA("Data");
    }

    void Write(const std::string& name, const std::string& text)
    {
        const std::string path = "Data\\Scripts\\" + name;
        CPDataFileWriter writer(path, false);
        writer.Write(text.data(), text.size());
        ASSERT_EQ(writer.Save(), S_OK);
        m_files.push_back(path);
    }

    // One frame of the task list, as the host walks it.
    void RunFrame()
    {
        for (const RefPtr<IPProcess>& task : tasks.GetTasks()) {
            if (task->IsRunning() && !task->IsStopped()) task->Execute();
        }
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadLog());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // A receiver that prints each command with its parameters.
    static std::string EchoScript()
    {
        return "return function(self)\n"
               "    while SetNextCommand(self) do\n"
               "        print(GetCurrentCommand(self), GetCurrentParams(self))\n"
               "    end\n"
               "end\n";
    }

private:
    std::vector<std::string> m_files;
};

TEST_F(ScriptHostOnData, ReceiversEchoTheirCommandsInOrderAndReplaceTheBuiltOnes)
{
    Register(first, "menu", "interface");
    Write("receivers.txt", "menu, echo.lua, interface, all\r\n\r\nlevel,echo.lua\n");
    Write("echo.lua", EchoScript());
    Write("main.lua", "print('main runs')\nSendCommandByName('menu', 'open', 'a,b')\n");
    scripts.Start();
    ASSERT_EQ(scripts.GetReceivers().size(), 2u);
    EXPECT_TRUE(first.IsStopped()) << "the receiver it replaces";
    EXPECT_FALSE(bus.FindReceiver("menu").Get() == &first);

    bus.SendCommandByCategory("interface", "hover", "x");
    bus.SendCommandByCategory("all", "tick", "");
    bus.SendCommandByName("level", "start", "1");
    RunFrame();
    const std::vector<std::string> expected = {"main runs", "open\ta\tb", "hover\tx", "tick", "start\t1"};
    EXPECT_EQ(LogLines(), expected);
    EXPECT_TRUE(scripts.HasMainScript());
    EXPECT_FALSE(scripts.HadError());
    EXPECT_EQ(first.GetQueuedCount(), 0u) << "the replaced receiver hears nothing";
}

struct ErrorCase {
    const char* name;
    const char* script;
    const char* logged;
};

class ScriptErrors : public ScriptHostOnData, public testing::WithParamInterface<ErrorCase> {};

// The failing receiver stops; the other one and the main script go on.
TEST_P(ScriptErrors, AreLoggedWithFileAndLineAndStopOnlyTheirReceiver)
{
    Write("receivers.txt", "bad, bad.lua\ngood, echo.lua\n");
    Write("bad.lua", GetParam().script);
    Write("echo.lua", EchoScript());
    Write("main.lua", "print('main runs')\n");
    scripts.Start();
    for (int frame = 0; frame < 3; ++frame) {
        bus.SendCommandByName("bad", "ping", "");
        bus.SendCommandByName("good", "ping", std::to_string(frame));
        RunFrame();
    }
    std::vector<std::string> lines = LogLines();
    const auto error = std::find(lines.begin(), lines.end(), GetParam().logged);
    ASSERT_NE(error, lines.end()) << ReadLog();
    lines.erase(error);
    const std::vector<std::string> expected = {"main runs", "ping\t0", "ping\t1", "ping\t2"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(scripts.HadError());
    const ScriptReceiver& bad = *scripts.GetReceivers()[0];
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_EQ(bad.GetQueuedCount(), 0u) << "a failed receiver drops what it is sent";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptErrors,
    testing::Values(
        ErrorCase{"Syntax", "return function(self)\n  local x = = 1\nend\n",
                  "error: Data\\Scripts\\bad.lua:2: unexpected symbol near '='"},
        ErrorCase{"Runtime", "return function(self)\n  SetNextCommand(self)\n  local x = nil + 1\nend\n",
                  "error: Data\\Scripts\\bad.lua:3: attempt to perform arithmetic on a nil value"},
        ErrorCase{"Argument", "return function(self)\n\n  SendCommandByName(nil, 'a', 'b')\nend\n",
                  "error: Data\\Scripts\\bad.lua:3: bad argument #1 to 'SendCommandByName' (string expected, "
                  "got nil)"},
        ErrorCase{"NoStepFunction", "local x = 1\n", "error: Data\\Scripts\\bad.lua:0: the script returns no step "
                                                     "function"},
        ErrorCase{"ErrorWhileLoading", "error('broken at load')\n",
                  "error: Data\\Scripts\\bad.lua:1: broken at load"},
        ErrorCase{"NotAString", "return function(self) error({}) end\n",
                  "error: Data\\Scripts\\bad.lua:1: (error object is not a string)"},
        ErrorCase{"LineBreaks", "return function(self)\n  error('three\\nlines\\r\\nin one')\nend\n",
                  "error: Data\\Scripts\\bad.lua:2: three lines  in one"},
        // Only a chunk's own name before the line number is a place.
        ErrorCase{"NumbersAreNoPlace", "return function(self)\n  error('at 10:20: x', 0)\nend\n",
                  "error: Data\\Scripts\\bad.lua:2: at 10:20: x"},
        ErrorCase{"NoLineIsNoPlace", "return function(self)\n  error('Data\\\\Scripts\\\\bad.lua:: x', 0)\nend\n",
                  "error: Data\\Scripts\\bad.lua:2: Data\\Scripts\\bad.lua:: x"},
        ErrorCase{"PlaceOfAnotherChunk", "return function(self)\n  error('Data\\\\Scripts\\\\echo.lua:7: x', 0)\nend\n",
                  "error: Data\\Scripts\\echo.lua:7: x"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(ScriptHostOnData, AMissingScriptFileIsLoggedAndAFailedReceiverStaysStoppedWhenRestarted)
{
    Write("receivers.txt", "gone, missing.lua\n,empty.lua\nonly\n");
    scripts.Start();
    const std::vector<std::string> expected = {
        "error: Data\\Scripts\\missing.lua:0: cannot be read",
        "data: Data\\Scripts\\receivers.txt:2: a receiver needs a name and a script file",
        "data: Data\\Scripts\\receivers.txt:3: a receiver needs a name and a script file"};
    EXPECT_EQ(LogLines(), expected);
    EXPECT_FALSE(scripts.HasMainScript());
    ScriptReceiver& gone = *scripts.GetReceivers()[0];
    gone.Stop();
    tasks.AddTask(&gone);
    RunFrame();
    EXPECT_TRUE(gone.HasFailed());
    EXPECT_EQ(LogLines().size(), 3u);
}

// "outside.lua" lies in the test's folder, two folders above the scripts.
TEST_F(ScriptHostOnData, AReceiverWhoseScriptLiesOutsideTheScriptsFolderIsNotMade)
{
    CPDataFileWriter outside("outside.lua", false);
    const std::string escaped = "print('escaped')\nreturn function(self) end\n";
    outside.Write(escaped.data(), escaped.size());
    ASSERT_EQ(outside.Save(), S_OK);
    Write("echo.lua", EchoScript());
    Write("receivers.txt", "far, ..\\..\\outside.lua\nrooted, \\outside.lua\ndrive, C:outside.lua\nnear, echo.lua\n");
    scripts.Start();
    DeleteFileA("outside.lua");
    const std::vector<std::string> expected = {
        "data: Data\\Scripts\\receivers.txt:1: receiver far: \"..\\..\\outside.lua\" lies outside the game's folders",
        "data: Data\\Scripts\\receivers.txt:2: receiver rooted: \"\\outside.lua\" lies outside the game's folders",
        "data: Data\\Scripts\\receivers.txt:3: receiver drive: \"C:outside.lua\" lies outside the game's folders"};
    EXPECT_EQ(LogLines(), expected);
    ASSERT_EQ(scripts.GetReceivers().size(), 1u);
    EXPECT_EQ(scripts.GetReceivers()[0]->GetFile(), "Data\\Scripts\\echo.lua");
}

TEST_F(ScriptHostOnData, PrintWritesItsArgumentsAsLuaWouldAndTheLogStartsEmpty)
{
    Write("main.lua", "print(1, 'two', nil, true, 2.5)\n"
                      "print('nul\\0byte')\n"
                      "print(setmetatable({}, {__tostring = function() return {} end}))\n"
                      "print('not reached')\n");
    scripts.Start();
    const std::vector<std::string> expected = {"1\ttwo\tnil\ttrue\t2.5", "nul\\0byte",
                                               "error: Data\\Scripts\\main.lua:3: 'tostring' must return a string "
                                               "to 'print'"};
    EXPECT_EQ(LogLines(), expected);
    log.Clear();
    EXPECT_EQ(ReadLog(), "");
}

TEST_F(ScriptHostOnData, AReceiverStoppedByItsScriptIsSentNothingAndSeesOnlyWhatComesAfterANewStart)
{
    Write("receivers.txt", "menu, stopping.lua, interface\n");
    Write("stopping.lua", "return function(self)\n"
                          "    while SetNextCommand(self) do\n"
                          "        print(GetCurrentCommand(self))\n"
                          "        if GetCurrentCommand(self) == 'stop' then StopScript(self) return end\n"
                          "    end\n"
                          "end\n");
    scripts.Start();
    bus.SendCommandByName("menu", "stop", "");
    bus.SendCommandByName("menu", "unread", "");
    RunFrame();
    ScriptReceiver& menu = *scripts.GetReceivers()[0];
    ASSERT_TRUE(menu.IsStopped());
    const size_t queued = menu.GetQueuedCount();
    for (int frame = 0; frame < 3; ++frame) {
        bus.SendCommandByName("menu", "late", "");
        bus.SendCommandByCategory("interface", "hover", "");
        RunFrame();
    }
    EXPECT_EQ(menu.GetQueuedCount(), queued) << "a stopped receiver is sent nothing";
    menu.Stop();
    tasks.AddTask(&menu);
    bus.SendCommandByName("menu", "again", "");
    RunFrame();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"stop", "again"}));
}

// A category field left empty joins no category, not the category "".
TEST_F(ScriptHostOnData, AnEmptyCategoryFieldJoinsNoCategory)
{
    Write("receivers.txt", "menu, echo.lua, , interface\n");
    Write("echo.lua", EchoScript());
    scripts.Start();
    bus.SendCommandByCategory("", "nobody", "");
    bus.SendCommandByCategory("interface", "hover", "");
    RunFrame();
    EXPECT_EQ(LogLines(), std::vector<std::string>{"hover"});
}

// The receiver that ends the game goes first; the echo and the native
// step after it in the same frame, and every step after that frame, run
// no more.
TEST_F(ScriptHostOnData, OsExitInAStepEndsTheGameWithItsCodeAndNoScriptRunsAfterIt)
{
    Write("receivers.txt", "ender, ender.lua\nlater, echo.lua\nnative, native.lua\n");
    Write("ender.lua", "local frame = 0\n"
                       "return function(self)\n"
                       "    frame = frame + 1\n"
                       "    print('frame ' .. frame)\n"
                       "    if frame == 2 then os.exit(7) print('after') end\n"
                       "end\n");
    Write("echo.lua", EchoScript());
    Write("native.lua", "return print\n");
    scripts.Start();
    for (int frame = 0; frame < 3; ++frame) {
        bus.SendCommandByName("later", "ping", std::to_string(frame));
        RunFrame();
    }
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u) << ReadLog();
    EXPECT_EQ(lines[0], "frame 1");
    EXPECT_EQ(lines[1], "ping\t0");
    EXPECT_EQ(lines[2].rfind("userdata: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "frame 2");
    EXPECT_TRUE(scripts.IsEndingGame());
    EXPECT_EQ(scripts.GetExitCode(), 7);
    EXPECT_FALSE(scripts.HadError());
    EXPECT_FALSE(scripts.GetReceivers()[0]->HasFailed());
    EXPECT_EQ(lua_gettop(state), ScriptHost::kMessageHandler);
}

struct ExitCase {
    const char* name;
    const char* script;
    int exitCode;
};

class ScriptExits : public ScriptHostOnData, public testing::WithParamInterface<ExitCase> {};

// A native as a library might write one: calls each of its arguments under
// a protected call of its own and goes on past any error.
int CallEachPastErrors(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(state, i);
        if (lua_pcall(state, 0, 0, 0) != 0) lua_pop(state, 1);
    }
    return 0;
}

// Whatever catches errors in the script, whichever thread ends the game
// and however deep, nothing after os.exit runs (no line in the log, no
// command to the witness, no global "ranOn") and no error is logged.
TEST_P(ScriptExits, EndTheGameWithTheScriptsCodeAndRunNothingAfterIt)
{
    Register(first, "witness");
    lua_register(state, "callEach", CallEachPastErrors);
    Write("main.lua", std::string("print('before')\n") + GetParam().script + "\nprint('after')\n");
    scripts.Start();
    EXPECT_TRUE(scripts.IsEndingGame());
    EXPECT_EQ(scripts.GetExitCode(), GetParam().exitCode);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"before"});
    EXPECT_EQ(first.GetQueuedCount(), 0u);
    lua_getglobal(state, "ranOn");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    EXPECT_FALSE(scripts.HadError());
    EXPECT_EQ(lua_gettop(state), ScriptHost::kMessageHandler);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptExits,
    testing::Values(ExitCase{"NoCode", "os.exit()", 0}, ExitCase{"Nil", "os.exit(nil)", 0},
                    ExitCase{"Code", "os.exit(7)", 7}, ExitCase{"TruncatedTowardZero", "os.exit(7.9)", 7},
                    ExitCase{"NegativeTruncatedTowardZero", "os.exit(-2.5)", -2},
                    ExitCase{"NumericText", "os.exit(' 12 ')", 12},
                    ExitCase{"BeyondTheRange", "os.exit(1e12)", INT_MAX},
                    ExitCase{"UnderPcall", "print(pcall(os.exit, 4))", 4},
                    ExitCase{"UnderXpcallWithoutItsHandler", "xpcall(function() os.exit(3) end, print)", 3},
                    ExitCase{"UnderXpcallWithoutItsScriptHandler",
                             "xpcall(function() os.exit(-3) end, function(e) print(e) end)", -3},
                    ExitCase{"InACoroutine", "print(coroutine.resume(coroutine.create(function() os.exit(6) end)))",
                             6},
                    ExitCase{"UnderPcallInACoroutine",
                             "coroutine.resume(coroutine.create(function() pcall(os.exit, 1) print('inside') end))", 1},
                    ExitCase{"InAWrappedCoroutine", "coroutine.wrap(function() os.exit(8) end)()", 8},
                    ExitCase{"InAMetamethod", "print(setmetatable({}, {__tostring = function() os.exit(9) end}))",
                             9},
                    // A coroutine made before the end runs on once the one it
                    // resumed has ended the game; the loop gives up and tells.
                    ExitCase{"InACoroutineResumedByOneThatLoopsOn",
                             "coroutine.resume(coroutine.create(function()\n"
                             "    coroutine.resume(coroutine.create(function() os.exit(5) end))\n"
                             "    local steps = 0\n"
                             "    while steps < 1e6 do steps = steps + 1 end\n"
                             "    print('still running after os.exit')\n"
                             "end))",
                             5},
                    // Not one instruction more, a call or none.
                    ExitCase{"InACoroutineResumedByOneThatSetsAGlobal",
                             "coroutine.resume(coroutine.create(function()\n"
                             "    coroutine.resume(coroutine.create(function() os.exit(10) end))\n"
                             "    ranOn = true\n"
                             "end))",
                             10},
                    ExitCase{"InACoroutineResumedByOneThatCallsANative",
                             "coroutine.resume(coroutine.create(function()\n"
                             "    coroutine.resume(coroutine.create(function() os.exit(11) end))\n"
                             "    SendCommandByName('witness', 'after', '')\n"
                             "end))",
                             11},
                    ExitCase{"InACoroutineResumedByOneThatPrints",
                             "coroutine.wrap(function()\n"
                             "    coroutine.resume(coroutine.create(function() os.exit(12) end))\n"
                             "    print('after, in the outer coroutine')\n"
                             "end)()",
                             12},
                    ExitCase{"InATaskOfASchedulerThatResumesTheNextOne",
                             "local tasks = {coroutine.create(function() os.exit(13) end),\n"
                             "               coroutine.create(function() print('the next task') end)}\n"
                             "coroutine.wrap(function()\n"
                             "    for _, task in ipairs(tasks) do coroutine.resume(task) end\n"
                             "end)()",
                             13},
                    ExitCase{"InAWrappedCoroutineInsideACoroutine",
                             "coroutine.resume(coroutine.create(function()\n"
                             "    pcall(coroutine.wrap(function() os.exit(14) end))\n"
                             "    print('after the wrapped coroutine')\n"
                             "end))",
                             14},
                    // The sort calls pcall(os.exit, 5), then pcall(print, 5),
                    // with no script instruction between.
                    ExitCase{"InACallbackOfANativeThatCallsOn", "table.sort({5, print, os.exit}, pcall)", 5},
                    // The native's next call is a native, called from C with
                    // no script instruction before it.
                    ExitCase{"InANativeThatGoesOnPastErrorsOfItsOwnProtectedCalls",
                             "callEach(function() os.exit(25) end, print)", 25},
                    // The handler is due for the unwinding of the pcall's
                    // caller, not only for os.exit's own.
                    ExitCase{"UnderPcallUnderXpcallWithoutItsHandler",
                             "xpcall(function() pcall(os.exit, 15) print('inside') end, print)", 15},
                    ExitCase{"UnderPcallUnderXpcallWithoutItsScriptHandler",
                             "xpcall(function() pcall(os.exit, 16) print('inside') end,\n"
                             "       function(e) print('handled', e) end)",
                             16},
                    // load's parser catches what its reader raises.
                    ExitCase{"InTheReaderOfALoadInACoroutine",
                             "coroutine.resume(coroutine.create(function()\n"
                             "    load(coroutine.wrap(function() os.exit(17) end))\n"
                             "    print('after load')\n"
                             "end))",
                             17},
                    // Lua turns hooks off while a hook runs, and a protected
                    // call inside the hook turns them on again when it catches.
                    ExitCase{"UnderPcallInADebugHook",
                             "debug.sethook(function() pcall(os.exit, 18) print('after, in the hook') end, 'l')", 18},
                    ExitCase{"UnderPcallInADebugHookThatRemovesItself",
                             "debug.sethook(function() pcall(os.exit, 19) debug.sethook() end, 'l')", 19},
                    ExitCase{"UnderPcallInADebugHookThatLoopsOn",
                             "debug.sethook(function()\n"
                             "    pcall(os.exit, 20)\n"
                             "    local steps = 0\n"
                             "    while steps < 1e6 do steps = steps + 1 end\n"
                             "    print('still running after os.exit')\n"
                             "end, 'l')",
                             20},
                    ExitCase{"UnderXpcallInADebugHook",
                             "debug.sethook(function() xpcall(function() os.exit(21) end, print) ranOn = true end, 'l')",
                             21},
                    ExitCase{"InACoroutineResumedInADebugHook",
                             "debug.sethook(function()\n"
                             "    print(coroutine.resume(coroutine.create(function() os.exit(22) end)))\n"
                             "end, 'l')",
                             22},
                    ExitCase{"InTheReaderOfALoadInADebugHook",
                             "debug.sethook(function() print(load(function() os.exit(23) end)) end, 'l')", 23},
                    // The wrapped coroutine raises its error on to the xpcall,
                    // whose handler Lua would call with hooks off.
                    ExitCase{"InAWrappedCoroutineUnderXpcallInADebugHook",
                             "debug.sethook(function()\n"
                             "    xpcall(coroutine.wrap(function() os.exit(24) end), function(e) print('handled', e) end)\n"
                             "end, 'l')",
                             24}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

class FinalizersOnceTheGameEnds : public ScriptHostOnData, public testing::WithParamInterface<ExitCase> {};

// The collector calls a finalizer with hooks off, at a collection after the
// end or when the state closes; none runs once the game has ended.
TEST_P(FinalizersOnceTheGameEnds, RunNoScriptAndNoNative)
{
    Write("main.lua", GetParam().script);
    {
        ScriptHost ending(log);
        ending.Start();
        EXPECT_TRUE(ending.IsEndingGame());
        EXPECT_EQ(ending.GetExitCode(), GetParam().exitCode);
    }
    EXPECT_EQ(ReadLog(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FinalizersOnceTheGameEnds,
    testing::Values(ExitCase{"OfAScript", "local proxy = newproxy(true)\n"
                                          "getmetatable(proxy).__gc = function() print('finalized') end\n"
                                          "os.exit(1)",
                             1},
                    ExitCase{"OfAGarbageProxy", "local proxy = newproxy(true)\n"
                                                "getmetatable(proxy).__gc = function() print('finalized') end\n"
                                                "proxy = nil\n"
                                                "os.exit(2)",
                             2},
                    ExitCase{"ThatIsANative", "getmetatable(newproxy(true)).__gc = print\nos.exit(3)", 3},
                    ExitCase{"PutInPlaceOfTheFileCloser",
                             "getmetatable(io.stdout).__gc = function() print('file finalized') end\nos.exit(4)", 4},
                    // The first finalizer ends the game in a collection; the
                    // second waits for its turn.
                    ExitCase{"WaitingForItsTurnInACollection",
                             "local function finalize() if ended then print('after') end ended = true os.exit(5) end\n"
                             "getmetatable(newproxy(true)).__gc = finalize\n"
                             "getmetatable(newproxy(true)).__gc = finalize\n"
                             "pcall(collectgarbage)",
                             5}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// The io library's own finalizer is no script and no game native: a file a
// script left open is still closed, its writing flushed.
TEST_F(ScriptHostOnData, AFileAScriptLeftOpenIsClosedOnceTheGameEnds)
{
    Write("open.txt", "");
    Write("main.lua", "local file = io.open('Data\\\\Scripts\\\\open.txt', 'w')\nfile:write('kept')\nos.exit(6)");
    {
        ScriptHost ending(log);
        ending.Start();
        EXPECT_EQ(ending.GetExitCode(), 6);
    }
    std::ifstream file("Data\\Scripts\\open.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "kept");
}

// A file the script closed itself has no handle left, and the end of the
// game, by os.exit or as the state closes, closes none in its place (the C
// library would refuse it and say so in errno).
TEST_F(ScriptHostOnData, AFileTheScriptClosedIsNotClosedAgainAtTheEnd)
{
    Write("closed.txt", "");
    for (const char* ending : {"os.exit(5)", "print('no script ends the game')"}) {
        ScriptHost host(log);
        host.RunText("closed = io.open('Data\\\\Scripts\\\\closed.txt', 'w')\nclosed:close()\n", "closing");
        errno = 0;
        host.RunText(ending, "ending");
        host.CloseState();
        EXPECT_EQ(errno, 0) << ending;
        EXPECT_FALSE(host.HadError()) << ending;
    }
}

int g_markCalls = 0;

// A game native that counts its calls.
int CountMark(lua_State*)
{
    ++g_markCalls;
    return 0;
}

struct CloserCase {
    const char* name;
    const char* change;
};

class FileClosersOnceTheGameEnds : public ScriptHostOnData, public testing::WithParamInterface<CloserCase> {};

// A script can name a function as a file's closing in the file's
// environment, for one file or for all the files that share one, where
// Lua's own io library would call it. Once the game has ended none of these
// runs (the game's print, called so, would crash the game), and the file is
// closed all the same, its writing flushed.
TEST_P(FileClosersOnceTheGameEnds, RunNoneAndTheFileIsClosedAllTheSame)
{
    Write("open.txt", "");
    Write("main.lua", std::string("local file = io.open('Data\\\\Scripts\\\\open.txt', 'w')\nfile:write('kept')\n") +
                          GetParam().change + "\nos.exit(6)");
    g_markCalls = 0;
    {
        ScriptHost ending(log);
        lua_register(ending.GetState(), "mark", CountMark);
        ending.Start();
        EXPECT_EQ(ending.GetExitCode(), 6);
    }
    EXPECT_EQ(g_markCalls, 0);
    EXPECT_EQ(ReadLog(), "");
    std::ifstream file("Data\\Scripts\\open.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "kept");
}

// A game that no script ended closes its files as the script state closes:
// a file's closing a script named does not run then either.
TEST_P(FileClosersOnceTheGameEnds, RunNoneAsTheStateClosesAfterAGameNoScriptEnded)
{
    Write("open.txt", "");
    Write("main.lua", std::string("local file = io.open('Data\\\\Scripts\\\\open.txt', 'w')\nfile:write('kept')\n") +
                          GetParam().change);
    g_markCalls = 0;
    {
        ScriptHost closing(log);
        lua_register(closing.GetState(), "mark", CountMark);
        closing.Start();
        EXPECT_FALSE(closing.IsEndingGame());
    }
    EXPECT_EQ(g_markCalls, 0);
    EXPECT_EQ(ReadLog(), "");
    std::ifstream file("Data\\Scripts\\open.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileClosersOnceTheGameEnds,
    testing::Values(CloserCase{"OfTheFileItself", "debug.setfenv(file, {__close = mark})"},
                    CloserCase{"SharedByTheOpenedFiles", "debug.getfenv(file).__close = mark"},
                    CloserCase{"SharedByTheStandardStreams", "debug.getfenv(io.stdout).__close = mark"},
                    CloserCase{"ThatIsTheGamesPrint", "debug.setfenv(file, {__close = print})"}),
    [](const testing::TestParamInfo<CloserCase>& info) { return info.param.name; });

struct BareNativeCase {
    const char* name;
    const char* closing;
    const char* closeFile;
    const char* answer;
};

class NativesNamedAsAFilesClosing : public ScriptHostOnData, public testing::WithParamInterface<BareNativeCase> {};

// A script can name a game native as a file's closing, in the file's
// environment or in io.lines's, where Lua's own io library would call it
// as a bare function, without its upvalue, at file:close() or at the end of
// io.lines. The game's io library calls none: the file closes as any other,
// and the game goes on.
TEST_P(NativesNamedAsAFilesClosing, AreNotCalledAndTheFileClosesAsAnyOther)
{
    Write("open.txt", "line\n");
    Write("main.lua", std::string("local file = io.open('Data\\\\Scripts\\\\open.txt')\n"
                                  "local closing = ") + GetParam().closing + "\n"
                          "debug.setfenv(file, {__close = closing})\n"
                          "debug.getfenv(io.lines).__close = closing\n"
                          "answer = select(2, pcall(function() " + GetParam().closeFile + " end))\n");
    ScriptHost host(log);
    host.Start();
    EXPECT_FALSE(host.IsEndingGame());
    lua_getglobal(host.GetState(), "answer");
    const char* answer = lua_tostring(host.GetState(), -1);
    EXPECT_STREQ(answer ? answer : "no answer", GetParam().answer);
    EXPECT_EQ(ReadLog(), "");
}

// file:close() answers the file's type after it; the loop, its lines.
const char* const kCloseByClose = "return file:close() and io.type(file)";
const char* const kCloseByLines =
    "local count = 0 for line in io.lines('Data\\\\Scripts\\\\open.txt') do count = count + 1 end return count";

INSTANTIATE_TEST_SUITE_P(
    Kinds, NativesNamedAsAFilesClosing,
    testing::Values(BareNativeCase{"PrintByClose", "print", kCloseByClose, "closed file"},
                    BareNativeCase{"PrintByLines", "print", kCloseByLines, "1"},
                    BareNativeCase{"ExitByClose", "os.exit", kCloseByClose, "closed file"},
                    BareNativeCase{"ExitByLines", "os.exit", kCloseByLines, "1"},
                    BareNativeCase{"WrappedByClose", "coroutine.wrap(function() end)", kCloseByClose, "closed file"},
                    BareNativeCase{"WrappedByLines", "coroutine.wrap(function() end)", kCloseByLines, "1"},
                    BareNativeCase{"NumberCheckedByClose", "SetLevelTime", kCloseByClose, "closed file"},
                    BareNativeCase{"NumberCheckedByLines", "SetLevelTime", kCloseByLines, "1"}),
    [](const testing::TestParamInfo<BareNativeCase>& info) { return info.param.name; });

// While the game goes on, xpcall is Lua's own: the handler gets the error,
// and its results or the function's are answered.
TEST_F(ScriptHostOnData, XpcallHandsAnErrorToItsHandlerWhileTheGameGoesOn)
{
    EXPECT_EQ(Joined("return xpcall(function() error('late', 0) end, function(e) return e .. '!' end)"), "false|late!");
    EXPECT_EQ(Joined("return xpcall(function(...) return 1, 2, select('#', ...) end, print, 'ignored')"),
              "true|1|2|0");
    EXPECT_EQ(ErrorOf("xpcall(print)"), "bad argument #2 to 'xpcall' (value expected)");
}

// The handler runs where Lua's own xpcall runs it, called straight from
// the function that failed, as a plain Lua state shows with the same chunk.
TEST_F(ScriptHostOnData, XpcallShowsItsHandlerTheStackThatLuasOwnDoes)
{
    const std::string chunk = "local function fails()\n"
                              "    local missing\n"
                              "    return missing.field\n"
                              "end\n"
                              "local function caller()\n"
                              "    local info = debug.getinfo(2, 'S')\n"
                              "    return info.what .. ' ' .. info.linedefined\n"
                              "end\n"
                              "return select(2, xpcall(fails, caller)), select(2, xpcall(fails, debug.traceback))\n";
    lua_State* plain = lua_open();
    luaL_openlibs(plain);
    const std::vector<std::string> expected = ChunkResults(plain, chunk);
    lua_close(plain);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0], "Lua 1");
    EXPECT_EQ(Results(chunk), expected);
}

// While the game goes on, the game's pcall, xpcall, load, coroutine.resume
// and coroutine.wrap answer what Lua's own do, in a plain Lua state with
// the same chunks: results, messages for bad arguments, and the stack that
// a function they call sees.
TEST_F(ScriptHostOnData, CatchingFunctionsAnswerAsLuasOwnWhileTheGameGoesOn)
{
    const std::string helpers =
        "local function levels()\n"
        "    local seen, level = {}, 1\n"
        "    while debug.getinfo(level, 'S') do\n"
        "        local info = debug.getinfo(level, 'Sn')\n"
        "        seen[#seen + 1] = info.what .. ':' .. tostring(info.name)\n"
        "        level = level + 1\n"
        "    end\n"
        "    return table.concat(seen, ',')\n"
        "end\n"
        "local function pieces(...)\n"
        "    local list, at = {...}, 0\n"
        "    return function() at = at + 1 return list[at] end\n"
        "end\n"
        "local function all(...)\n"
        "    local texts = {select('#', ...)}\n"
        "    for i = 1, select('#', ...) do texts[#texts + 1] = tostring((select(i, ...))) end\n"
        "    return table.concat(texts, ' ')\n"
        "end\n";
    const char* const chunks[] = {
        "return all(pcall(levels))",
        "return all(pcall(debug.traceback))",
        "return all(pcall(function(...) return levels(), ... end, 1, nil, 3, nil))",
        "return all(pcall(error, 'plain', 0))",
        "return all(pcall(error, setmetatable({}, {__tostring = function() return 'table' end})))",
        "return all(pcall(pcall))",
        "return all(pcall(pcall, nil))",
        "return all(pcall(pcall, pcall, error, 'deep'))",
        "return all(xpcall(levels, print))",
        "return all(xpcall(function() error('x') end, levels))",
        "return all(xpcall(function() error({}) end, function(e) return type(e), levels() end))",
        "return all(pcall(xpcall, print))",
        "return all(pcall(xpcall))",
        "return all(xpcall(error, error))",
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b, levels()) error('inside ' .. c) end)\n"
        "return all(coroutine.resume(co, 1, 2)), all(coroutine.resume(co, 'c')), all(coroutine.resume(co)),\n"
        "       coroutine.status(co)",
        "local co = coroutine.create(function() return coroutine.resume(coroutine.running()) end)\n"
        "return all(coroutine.resume(co))",
        "local outer\n"
        "outer = coroutine.create(function()\n"
        "    return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end))\n"
        "end)\n"
        "return all(coroutine.resume(outer))",
        "return all(pcall(coroutine.resume)), all(pcall(coroutine.resume, 1)), all(pcall(coroutine.resume, {}))",
        // Coroutines resumed one inside another count toward Lua's limit of
        // nested native calls.
        "local depth = 0\n"
        "local function nest() depth = depth + 1 return coroutine.resume(coroutine.create(nest)) end\n"
        "local results = {nest()}\n"
        "return depth, results[#results]",
        "return all(coroutine.resume(coroutine.create(function(...) return select('#', ...), levels() end), nil, nil))",
        "local wrapped = coroutine.wrap(function(a) local b = coroutine.yield(a * 2, levels()) return b, levels() end)\n"
        "return all(wrapped(21)), all(wrapped('b')), all(pcall(wrapped))",
        "return all(pcall(coroutine.wrap(function() error('wrapped') end)))",
        "local ok, message = pcall(coroutine.wrap(function() error({}) end))\n"
        "return ok, type(message)",
        "return all(pcall(coroutine.wrap, print)), all(pcall(coroutine.wrap))",
        "return all(load(pieces('return ', '1 + ', '2, ...'))(4))",
        "return all(load(pieces('return 1 +'))), all(load(pieces('x ='), 'named'))",
        "return all(load(function() return {} end)), all(load(function() error('bad piece') end))",
        "return all(load(function() return levels() end))",
        "return all(pcall(load)), all(pcall(load, 'text')), all(pcall(load, print, {}))",
    };
    lua_State* plain = lua_open();
    luaL_openlibs(plain);
    for (const char* chunk : chunks) {
        const std::vector<std::string> expected = ChunkResults(plain, helpers + chunk);
        EXPECT_FALSE(expected.empty()) << chunk;
        EXPECT_EQ(Results(helpers + chunk), expected) << chunk;
    }
    lua_close(plain);
}

// As Lua 5.1's own os.exit: an argument that is no number is an argument
// error, and the game goes on.
TEST_F(ScriptHostOnData, OsExitWithAnArgumentThatIsNoNumberIsAScriptErrorAndTheGameGoesOn)
{
    for (const char* argument : {"true", "'7x'", "{}"}) {
        Write("main.lua", std::string("os.exit(") + argument + ")\n");
        log.Clear();
        ScriptHost host(log);
        host.Start();
        EXPECT_FALSE(host.IsEndingGame()) << argument;
        EXPECT_TRUE(host.HadError()) << argument;
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << argument;
        EXPECT_EQ(lines[0].rfind("error: Data\\Scripts\\main.lua:1: bad argument #1 to 'exit' (number expected, got ",
                                 0),
                  0u)
            << lines[0];
    }
}

// A receiver file that ends the game while it loads ends the start-up:
// the receivers after it are not made and the main script is not even
// read, so its syntax error is not logged.
TEST_F(ScriptHostOnData, OsExitWhileAReceiverLoadsEndsTheStartUp)
{
    Write("receivers.txt", "first, echo.lua\nender, ender.lua\nlast, echo.lua\n");
    Write("echo.lua", EchoScript());
    Write("ender.lua", "os.exit(2)\nreturn function(self) end\n");
    Write("main.lua", "print('main runs'\n");
    scripts.Start();
    EXPECT_TRUE(scripts.IsEndingGame());
    EXPECT_EQ(scripts.GetExitCode(), 2);
    EXPECT_EQ(scripts.GetReceivers().size(), 2u);
    EXPECT_EQ(ReadLog(), "");
    EXPECT_FALSE(scripts.HadError());
}

// Whatever a receiver file hands back, the state's stack is as before.
TEST_F(ScriptHostOnData, StartingLeavesNothingOnTheStack)
{
    Write("receivers.txt", "number, number.lua\ntext, text.lua\ngood, echo.lua\n");
    Write("number.lua", "return 1\n");
    Write("text.lua", "return 'step', 'more'\n");
    Write("echo.lua", EchoScript());
    const int top = lua_gettop(state);
    scripts.Start();
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_TRUE(scripts.GetReceivers()[1]->HasFailed());
}

// The host's receivers go with it: none is left in the task list for the
// frame loop to run.
TEST_F(ScriptHostOnData, AHostThatEndsTakesItsReceiversOutOfTheTaskList)
{
    Write("receivers.txt", "menu, echo.lua\nlevel, echo.lua\n");
    Write("echo.lua", EchoScript());
    Register(first, "kept");
    {
        ScriptHost ending(log);
        ending.Start();
        ASSERT_EQ(tasks.GetTasks().size(), 3u);
    }
    ASSERT_EQ(tasks.GetTasks().size(), 1u);
    EXPECT_EQ(tasks.GetTasks().front().Get(), &first);
}

TEST_F(ScriptHostOnData, BareNamesReachTheMainTablesFunctionsAndEachTableHasItsOwn)
{
    EXPECT_EQ(Results("return SetCursor == MainScriptTable.SetCursor, "
                      "SetCursor ~= GameInterfaceScriptTable.SetCursor, ObjectScriptTable.SetVisible == SetVisible, "
                      "GetWindowPosition == MainScriptTable.GetWindowPosition"),
              (std::vector<std::string>{"true", "true", "true", "true"}));
}

// While measuring, the time of a step that keeps the processor busy
// counts; the main script's run does not. Not measuring, nothing counts.
TEST_F(ScriptHostOnData, CountsTheTimeOfTheReceiversStepsOnlyWhileMeasuring)
{
    Write("receivers.txt", "busy,busy.lua\n");
    Write("busy.lua", "return function(self)\n"
                      "    local started = os.clock()\n"
                      "    while os.clock() - started < 0.02 do end\n"
                      "end\n");
    Write("main.lua", "local started = os.clock()\nwhile os.clock() - started < 0.05 do end\n");
    scripts.Start();
    RunFrame();
    EXPECT_EQ(scripts.GetStepSeconds(), 0.0);
    scripts.MeasureSteps(true);
    RunFrame();
    // The step's own clock and the counter tick apart: a little slack.
    EXPECT_GE(scripts.GetStepSeconds(), 0.015);
}

} // namespace

namespace {

class PlainObject : public IPObject {
public:
    int GetObjectSize() override { return sizeof(*this); }
    const char* GetTypeName() override { return "PlainObject"; }
};

// A second base after the object's IPObject part, so a handle read as
// this base lies away from the handle's own address.
struct Marker {
    virtual ~Marker() = default;
    int mark = 7;
};

class MarkedObject : public PlainObject, public Marker {};

} // namespace

TEST_F(ScriptTest, HandlesReadAsAClassAnswerForEachObjectsOwnClassWhateverCameBefore)
{
    MarkedObject first, second;
    PlainObject plain;
    struct Case {
        IPObject* handle;
        Marker* expected;
    };
    const Case cases[] = {{&first, &first}, {&plain, nullptr}, {&second, &second}, {&second, &second},
                          {&plain, nullptr}, {&first, &first}};
    for (const Case& c : cases) {
        PushHandle(state, c.handle);
        EXPECT_EQ(ReadHandle<Marker>(state, -1), c.expected) << c.handle->GetTypeName();
        lua_pop(state, 1);
    }
    EXPECT_NE(static_cast<void*>(static_cast<Marker*>(&first)), static_cast<void*>(static_cast<IPObject*>(&first)));
}
