/*
 * Checks the option functions scripts call: volume, mouse and brightness settings, key bindings
 * kept in Actions.cfg, music played through a recording filter graph, and stopping sounds on a
 * real DirectSound device. The fixture saves the four setting globals and restores them
 * afterwards, installs its own CPActionsManager as g_pActionsManager, and deletes Actions.cfg, so
 * each test starts from the same globals and no bindings file. Bindings follow a fixed cycle: a
 * file is written, LoadActions reads it, SetAction changes a binding in memory, and UpdateActions
 * writes the file and reads it back, which is when the key slots change.
 */
#include "script/tests/ScriptTest.h"

#include "core/FrameClock.h"
#include "core/ProblemLog.h"
#include "core/Settings.h"
#include "core/tests/FileTestSupport.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundCache.h"
#include "Sound/PSoundManager.h"
#include "Sound/tests/RecordingFilterGraph.h"
#include "Sound/tests/WaveFixtures.h"
#include "game/GameLog.h"
#include "game/PActionsManager.h"

#include <string>
#include <vector>

namespace {

const char* const kActions = "Actions.cfg";
// One binding per CRLF-ended line, in four ';'-separated fields: the action first and its key name
// third.
const char* const kBindings = "fire;Fire;LCtrl;false\r\nlook;Look;3;true\r\njump;Jump;Space;false\r\n";
// The same with a line whose key the key table lacks.
const char* const kBindingsWithAnUnknownKey =
    "fire;Fire;LCtrl;false\r\nlook;Look;3;true\r\njump;Jump;Space;false\r\nhorn;Horn;Nope;false\r\n";

class OptionFunctions : public ScriptTest {
protected:
    // Saves the globals the tests change, so the destructor can put them back.
    OptionFunctions()
        : m_sound(g_soundVolume), m_music(g_musicVolume), m_mouse(g_mouse), m_plane(g_plane)
    {
        g_pActionsManager = &actions;
    }
    ~OptionFunctions() override
    {
        g_pActionsManager = nullptr;
        g_soundVolume = m_sound;
        g_musicVolume = m_music;
        g_mouse = m_mouse;
        g_plane = m_plane;
        DeleteFileA(kActions);
    }

    std::string Joined(const std::string& code)
    {
        std::string text;
        for (const std::string& result : Results(code)) text += (text.empty() ? "" : "|") + result;
        return text;
    }

    CPActionsManager actions;

private:
    float m_sound, m_music, m_mouse, m_plane;
};

TEST_F(OptionFunctions, SettingsAreStoredAndReadBack)
{
    // GetBrightness reads g_plane, which is set here directly.
    g_plane = 0.75f;
    Results("SetSoundVolume(0.25) SetMusicVolume(0.5) SetMouse(3)");
    EXPECT_FLOAT_EQ(g_soundVolume, 0.25f);
    EXPECT_FLOAT_EQ(g_musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(g_mouse, 3.0f);
    EXPECT_EQ(Joined("return GetSoundVolume(), GetMusicVolume(), GetMouse(), GetBrightness()"), "0.25|0.5|3|0.75");
}

TEST_F(OptionFunctions, SetActionsSwitchesTheBindingsAndStopsTheFrame)
{
    FrameDeltaTime = 0.5f;
    // Enabling the bindings also zeroes the frame time.
    Results("SetActions(true)");
    EXPECT_TRUE(actions.actionsEnabled);
    EXPECT_EQ(FrameDeltaTime, 0.0f);
    Results("SetActions(false) SetAssignKey()");
    EXPECT_FALSE(actions.actionsEnabled);
    EXPECT_TRUE(actions.assignKeyMode);
}

TEST_F(OptionFunctions, RebindingIsWrittenToTheBindingsFileAndReadBack)
{
    WriteFileBytes(kActions, kBindings);
    Results("LoadActions('Actions.cfg')");
    EXPECT_EQ(Joined("local count, names, keys = GetActionNames() "
                     "return count, table.concat(names, ','), table.concat(keys, ',')"),
              "3|fire,look,jump|LCtrl,3,Space");
    Results("SetAction('jump', 'LCtrl', true)");
    EXPECT_EQ(actions.keySlots[29].text, "fire") << "the keys follow only once written and read back";
    // Writing takes LCtrl from fire, which is saved as 'undefined key', gives it to jump, and
    // empties the slot Space held.
    Results("UpdateActions()");
    EXPECT_EQ(ReadFileBytes(kActions), "fire;Fire;undefined key;false\r\nlook;Look;3;true\r\njump;Jump;LCtrl;false\r\n");
    EXPECT_EQ(actions.keySlots[29].text, "jump");
    EXPECT_EQ(actions.keySlots[57].text, "");
    // The file is emptied, so SaveActions must write every binding again from memory.
    WriteFileBytes(kActions, "");
    Results("SaveActions()");
    EXPECT_EQ(ReadFileBytes(kActions), "fire;Fire;undefined key;false\r\nlook;Look;3;true\r\njump;Jump;LCtrl;false\r\n");
}

// An action no line has, or a key name the key table lacks, misspelt or not
// given, takes no key from its holder; game.log names it as the script gave
// it, a missing name as "". A key name that a line of the file gave, though
// the table lacks it, stays with that line.
TEST_F(OptionFunctions, SetActionWithANameNoLineOrKeyHasMovesNoKey)
{
    const struct {
        const char* call;
        const char* told;
    } cases[] = {
        {"SetAction('jmup', 'Space')", "SetAction: no action is named \"jmup\"; no key is moved"},
        {"SetAction(nil, 'LCtrl')", "SetAction: no action is named \"\"; no key is moved"},
        {"SetAction('', 'LCtrl')", "SetAction: no action is named \"\"; no key is moved"},
        {"SetAction({}, 'Space')", "SetAction: no action is named \"\"; no key is moved"},
        {"SetAction('jump', 'Spcae')", "SetAction: no key is named \"Spcae\"; no key is moved"},
        {"SetAction('jump', 'space')", "SetAction: no key is named \"space\"; no key is moved"},
        {"SetAction('jump')", "SetAction: no key is named \"\"; no key is moved"},
        {"SetAction('fire', 'Nope')", "SetAction: no key is named \"Nope\"; no key is moved"},
    };
    for (const auto& c : cases) {
        // Each case starts from the same file and an empty log, so the single logged line and the
        // unchanged file belong to that call alone.
        WriteFileBytes(kActions, kBindingsWithAnUnknownKey);
        Results("LoadActions('Actions.cfg')");
        GetGameLog().Clear();
        Results(c.call);
        EXPECT_EQ(GetGameLog().GetLines(), std::vector<std::string>{c.told}) << c.call;
        Results("UpdateActions()");
        EXPECT_EQ(ReadFileBytes(kActions), kBindingsWithAnUnknownKey) << c.call;
        EXPECT_EQ(actions.keySlots[29].text, "fire") << c.call;
        EXPECT_EQ(actions.keySlots[57].text, "jump") << c.call;
    }
}

// An action bound on two lines keeps both keys, and the options list shows
// each line with the key it binds.
TEST_F(OptionFunctions, AnActionBoundOnTwoLinesIsListedWithEachLinesKey)
{
    WriteFileBytes(kActions, "a;A;Up;false\r\nfire;Fire;LCtrl;false\r\na;A;Down;false\r\n");
    Results("LoadActions('Actions.cfg')");
    // The count is of lines, not of distinct actions, and 'a' is listed once per line with that
    // line's key.
    EXPECT_EQ(Joined("local count, names, keys = GetActionNames() "
                     "return count, table.concat(names, ','), table.concat(keys, ',')"),
              "3|a,fire,a|Up,LCtrl,Down");
}

TEST_F(OptionFunctions, KeyBindingsAnswerNoneWithoutAManager)
{
    // Every binding function must then do nothing, and GetActionNames still returns a count and
    // two tables.
    g_pActionsManager = nullptr;
    Results("SetActions(true) SetAssignKey() SetAction('jump', 'LCtrl') LoadActions('Actions.cfg')");
    EXPECT_EQ(Joined("local count, names, keys = GetActionNames() return count, table.getn(names), table.getn(keys)"),
              "0|0|0");
}

// The graph HandOutGraph gives out; each test sets it before building its CPMusic.
sounddouble::RecordingFilterGraph* s_graph = nullptr;

// Always succeeds and hands out s_graph, so the music player drives the recording graph.
HRESULT HandOutGraph(IGraphBuilder** graph)
{
    *graph = s_graph;
    return S_OK;
}

TEST_F(OptionFunctions, MusicWithoutLoopPlaysOnceAndItsNameIsKept)
{
    // With g_pMusic unset the name reads as empty.
    EXPECT_EQ(Joined("return GetMusicName()"), "") << "no music player";
    sounddouble::RecordingFilterGraph graph;
    s_graph = &graph;
    CPMusic music(HandOutGraph);
    g_pMusic = &music;
    Results("PlayMusicNoLoop('dusk.ogg')");
    // The file is looked for under Data\Music.
    EXPECT_EQ(graph.calls.front(), "RenderFile Data\\Music\\dusk.ogg");
    EXPECT_EQ(graph.CountCalls("Run"), 2) << "played, then started";
    EXPECT_TRUE(music.IsRunning());
    EXPECT_EQ(Joined("return GetMusicName()"), "dusk.ogg");

    graph.calls.clear();
    // A pending end-of-stream event makes Execute free it and stop the graph, with no restart
    // since this music does not loop.
    graph.pendingEvents.push_back(EC_COMPLETE);
    music.Execute();
    EXPECT_EQ(graph.calls, (std::vector<std::string>{"FreeEventParams 1", "Stop"})) << "the end stops it";
    Results("PlayMusicNoLoop()");
    EXPECT_EQ(Joined("return GetMusicName()"), "dusk.ogg") << "no name plays nothing";
    // The player leaves the task list, releases its graph and is unset as the global before it
    // leaves scope.
    tasks.GetTasks().clear();
    music.ReleaseGraph();
    g_pMusic = nullptr;
}

// A volume outside 0 (silent) to 1 (full) is the nearer end: the settings
// read it so, and the music plays at it, where more than 1 would play
// quieter than full.
TEST_F(OptionFunctions, VolumesAreKeptBetweenSilentAndFull)
{
    sounddouble::RecordingFilterGraph graph;
    s_graph = &graph;
    CPMusic music(HandOutGraph);
    g_pMusic = &music;
    // Installed so SetSoundVolume finds a manager to hold the volume.
    CPSoundManager manager(nullptr);
    g_pSoundManager = &manager;
    // Music is playing before the cases, so each volume change shows as one put_Volume call on its
    // graph.
    Results("PlayMusic('dusk.ogg')");
    const struct {
        const char* volume;
        const char* kept;
        const char* played;
    } cases[] = {{"1.5", "1", "put_Volume 0"},
                 {"-0.25", "0", "put_Volume -7000"},
                 {"1e30", "1", "put_Volume 0"},
                 {"0.75", "0.75", "put_Volume -27"}};
    for (const auto& c : cases) {
        // Only the calls of the current case are compared.
        graph.calls.clear();
        Results(std::string("SetSoundVolume(") + c.volume + ") SetMusicVolume(" + c.volume + ")");
        EXPECT_EQ(Joined("return GetSoundVolume(), GetMusicVolume()"), std::string(c.kept) + "|" + c.kept)
            << c.volume;
        EXPECT_EQ(graph.calls, std::vector<std::string>{c.played}) << c.volume;
    }
    g_pSoundManager = nullptr;
    tasks.GetTasks().clear();
    music.ReleaseGraph();
    g_pMusic = nullptr;
}

// Two sounds on Wine's DirectSound: one the manager knows by name, one only
// in the list of every sound, both playing from a few samples in.
TEST_F(OptionFunctions, StopSoundsStopsEverySoundAndRewindsTheNamedOnes)
{
    IDirectSound8* device = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);
    // The wave file is looked for under Data\Sounds, so both folders are made first.
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Sounds", nullptr);
    const std::string samples(44100, '\x40');
    wavefixture::WriteFile("Data\\Sounds\\horn.wav", wavefixture::Wave(1, 22050, 16, samples));
    {
        // The block ends the cache, the manager and both sounds before the device is released.
        CPSoundCache cache(device);
        CPSoundManager manager(&cache);
        g_pSoundManager = &manager;
        RefPtr<CNSound> named, empty;
        manager.LoadSound(named, "horn.wav", CNSound::kPlain, false);
        ASSERT_TRUE(named);
        manager.GetNamedSounds()["horn"] = named;
        manager.GetSound(empty, "not loaded");
        CNSound listed(device, "Data\\Sounds\\horn.wav", CNSound::kPlain);
        ASSERT_TRUE(listed.IsCreated());
        for (CNSound* sound : {named.Get(), &listed}) {
            ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), DS_OK);
            // Both start a few samples in, so a rewind shows as position 0.
            sound->GetBuffer()->SetCurrentPosition(4000);
        }
        Results("StopSounds()");
        // Start values that fail the checks below if GetCurrentPosition writes nothing.
        DWORD namedAt = 1, listedAt = 0;
        named->GetBuffer()->GetCurrentPosition(&namedAt, nullptr);
        listed.GetBuffer()->GetCurrentPosition(&listedAt, nullptr);
        EXPECT_FALSE(named->IsPlaying());
        EXPECT_FALSE(listed.IsPlaying());
        EXPECT_EQ(namedAt, 0u);
        EXPECT_GE(listedAt, 4000u) << "not rewound";
        g_pSoundManager = nullptr;
    }
    device->Release();
    DeleteFileA("Data\\Sounds\\horn.wav");
}

} // namespace
