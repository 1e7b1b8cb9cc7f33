#include "script/CheckedNumbers.h"
#include "script/ScriptHost.h"
#include "script/ScriptTables.h"
#include "script/tests/ScriptTest.h"

#include "game/tests/LevelLoadFixture.h"
#include "game/tests/ShotTestSupport.h"

#include "DynamicSky/PDynamicSky.h"
#include "Render/PCamera.h"
#include "Sound/PSoundCache.h"
#include "Sound/PSoundManager.h"
#include "Sound/tests/WaveFixtures.h"
#include "core/PGameObject.h"
#include "game/PLine.h"
#include "game/PShotSpawner.h"
#include "game/PSpline.h"
#include "physics/PPhysicData.h"

#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The functions that keep no number as a float: they take none, or only
// texts, flags, handles and whole numbers (counts, indexes, codes, places,
// modes), or read a number they do not use. A function added to the
// tables goes here or into the checked functions.
const std::set<std::string> kTakesNoFloat = {
    // The main table.
    "SetPlayerName", "ChangeGameCamera", "GetPlayerName", "GetPlayerSpeed", "SetCamera", "SetKills", "GetAICount",
    "InitPlayer", "GetEnemyData", "StopScript", "ClearTimer", "SetActions", "PlaySpecialSound", "UpdateInterface",
    "CreateInterface", "ActivateInterface", "DeactivateInterface", "SetDefaultCamera", "InitLevel", "StartLevel",
    "StopLevel", "DeleteLevel", "GetWeaponInfo", "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo",
    "GetEquipmentInfo", "GetArmorInfo", "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames",
    "GetBumperNames", "GetEquipmentNames", "GetArmorNames", "GetEngineNames", "SetWindowVisible",
    "GetWindowPosition", "SetText", "SetTextString", "SaveLog", "GetCarInfo", "SetCarInfo", "GetMoney",
    "IsValidGameDataName", "AddEnemy", "GetPlayerPosition", "GetEnemyType", "LoadMissionInfo", "GetCheckPointInfo",
    "IsEnemySourceNear", "GetCheckPointsCount", "UpdateInterfaceBuffers", "CommitCarSettings", "SmartBomb",
    "StopSounds", "PlayMusicNoLoop", "GetSoundVolume", "GetMusicVolume", "GetMouse", "GetBrightness",
    "SetBrightness", "GetMusicName", "GetActionNames", "SetCursor", "SetAssignKey", "SetAction",
    "GetCurrentMission", "SetCurrentMission", "SaveGame", "LoadGame", "GetSaves", "DeleteSave", "AutoSetting",
    "GetCurrentResolution", "DumpAIInfo", "SetDifficulty", "GetDifficult", "GetActiveCar", "ActivateAbilities",
    "SetPlayersPanel", "NewPlayer", "IMenuRight", "IMenuLeft", "GetRoundsNumber", "GetCurrentRound", "SetNumRounds",
    "SetEditBoxText", "EditBoxTextLength", "EditBoxProcessKey", "GetEditBoxText", "UpdateRoundsTime", "GetTime",
    "CreateArrow", "DrawArrow", "GetAIPositions", "SaveActions", "LoadActions", "GetPosition", "GetBBoxInfo",
    "GetLevelSize", "CheckVisible", "SetFont", "SetFontString", "DeselectCurrentButton", "GetCameraPositions",
    "GetCameraZAngle", "IsPlayerMoveForward", "GetLight", "SilentActivateInterface", "GetPlayerSplineAngle",
    "SetProfileName", "GetProfileName", "GetSplineLinePoint", "GetSplineLineCount", "AddBonus", "EraseBonus",
    "GetBonusList", "UpdateTrasser", "StopPlayerCar", "GetPlayerDirection", "GetPlayerMass", "SetAbilitiesCount",
    "LockPlayers", "LockPlayer", "ThrowPlayer", "GetBonusesCount", "ClearBonuses", "ClearLevelTimers",
    "SetUpdateTime", "SetPlayerType", "GetNumRacesPassed", "SetNumRacesPassed", "ClearGameData", "GetRecords",
    "GetCurrentRace", "SetCurrentRace", "CheckPlayerRecords", "SaveScore", "GetRoundTime", "GetPlayerDamage",
    "GetAIDamage", "SetMaxAbilityCount", "GetPlayerMana", "SetPlayerMana", "Clone", "IsPlayerDead",
    "GetHelthBarCoord", "SetLevelStarted", "SetTimeBonus", "GetFullTime", "Pup", "Pdown", "Pleft", "Pright",
    "GetObjectSpeed", "StopSpecialSound", "IsSpecialSoundPlaying", "IsRaceStarted", "IsWeather", "IsLightLeft",
    "IsDarkLeft", "GetTemp", "IsPlayerMovingBackwards", "SetLevelTransportCount", "StopPlayingMusic", "IsDead",
    "UpdateActions", "IsInGloom", "IsDamageMsg", "GetPlayerSlide", "InitWarning", "GetNitro", "IsNitro",
    "SetReversed", "IsLevelStarted", "SetPlaceToFinish", "GetTimeBest", "GetCheckpointTime", "GetPoints",
    "SetPoints", "GetTextPosition", "IsSingleMode", "IsFileExists", "GetTextureSize", "GoURL", "IsTimeMode",
    "GetBestTimeAttack", "GetTimeAttack", "GoURLlink",
    // The game-interface table.
    "SetCameraPlayer", "SetBrake", "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine",
    "PlayerShot", "EngineState", "GetCursor", "PlayVideo", "PlayVideoNoSound", "PlayVideo1", "StopVideo",
    "StopVideo1", "UpdateScore", "UpdateTime", "ShowCheckPoint", "KillPlayer", "SetShot", "SetMineShot", "IsRigid",
    "StartAnimation", "FindObject", "SetCurrentWeapon", "SetPrevWeapon", "SetNextWeapon", "GetRealCarInfo",
    "InitGameInterface", "UpdateGameInterface", "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer",
    "SetDifficult", "GetDifficulty", "SetObjectVisible", "ActivateAbilitiesAI", "GetPlayerSpeedAI",
    "SetAbilitiesCountAI", "GetPlayerDirectionAI", "GetCameraPlayer", "Spawn", "GetFov1", "GetFov2",
    // The object table.
    "GetDeltaTime", "AddRef", "DumpObjects", "Release", "SendCommandByName", "SendCommandByObject",
    "SendCommandByCategory", "SetNextCommand", "GetCurrentCommand", "GetCurrentParams", "PointerToString",
    "StringToPointer", "CheckString", "GetChildObject", "SetVisible", "SetCollision", "SplitString",
    "LoadRenderObject", "DrawDynamicObject", "GetParentObject", "ActivateObject", "DeactivateObject", "LockButton",
    "UnlockButton", "KillAllTasks", "ToInt", "PlayMusic",
};

// Each checked function called with finite numbers and what it acts on
// (the level's player car as "car", a sound, a screen's element), and the
// arguments it keeps as floats: one of these takes the refused number.
// Whole numbers and numbers a function does not use stay as they are.
struct FiniteCall {
    std::vector<std::string> arguments;
    std::vector<int> kept;
};

const std::map<std::string, FiniteCall> kFiniteCalls = {
    {"PlayerApplyImpulse", {{"1.5", "-2.5", "0.5", "30", "-20", "10"}, {1, 2, 3, 4, 5, 6}}},
    {"PlayerNitro", {{"0.75"}, {1}}},
    {"SetTemp", {{"0.25"}, {1}}},
    {"SetFOV", {{"65"}, {1}}},
    {"SetMotionBlur", {{"0.5"}, {1}}},
    {"Shot", {{"'rocket'", "car", "1.5", "-2.5", "0.5"}, {3, 4, 5}}},
    {"CrossPlayerRay", {{"1.5", "-2.5", "0.5", "30", "-20", "10"}, {1, 2, 3, 4, 5, 6}}},
    {"PlaySpecialSound3D", {{"'engine'", "1.5", "-2.5", "0.5"}, {2, 3, 4}}},
    {"SetCameraPos", {{"1.5", "-2.5", "0.5"}, {1, 2, 3}}},
    {"SetCameraZAngle", {{"0.75"}, {1}}},
    {"SetCarParams", {{"car", "0.5", "-0.25"}, {2, 3}}},
    {"SetWeaponPos", {{"1.5", "-2.5", "0.5", "car"}, {1, 2, 3}}},
    {"CrossInterfaceRay", {{"0.25", "0.75"}, {1, 2}}},
    {"SetWindowPosition", {{"screen", "'panel'", "0.25", "0.75"}, {3, 4}}},
    {"SetMoney", {{"12.5"}, {1}}},
    {"GetPositionForEnemy", {{"'enemy'", "1", "'near'", "1.5", "-2.5"}, {4, 5}}},
    {"SetLevelTime", {{"40.5"}, {1}}},
    {"SetBonus", {{"1.5", "-2.5", "0"}, {1, 2}}},
    {"SetWindowPositionShop", {{"screen", "'panel'", "0.25", "0.75"}, {3, 4}}},
    {"SetSoundVolume", {{"0.25"}, {1}}},
    {"SetMusicVolume", {{"0.75"}, {1}}},
    {"SetMouse", {{"3.5"}, {1}}},
    {"ChangeCheckpointPosition", {{"1.5", "-2.5"}, {1, 2}}},
    {"SetPosition", {{"car", "1.5", "-2.5", "0.5"}, {2, 3, 4}}},
    {"SetRotation", {{"car", "0.5", "-0.25", "2"}, {2, 3, 4}}},
    {"Explosion", {{"'rocket'", "1.5", "-2.5", "0.5"}, {2, 3, 4}}},
    {"SetLight",
     {{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.1", "1.2", "1.3", "0.25", "-0.5", "-0.75"},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}},
    {"UpdateSoundPosition", {{"'engine'", "1.5", "-2.5", "0.5", "3", "-2", "1"}, {2, 3, 4, 5, 6, 7}}},
    {"GetClosestLineCenter", {{"routeX", "routeY", "0", "2"}, {1, 2}}},
    {"DirectionalExplosion", {{"'rocket'", "1.5", "-2.5", "0.5", "3", "-2", "1"}, {2, 3, 4, 5, 6, 7}}},
    {"StartLighting", {{"'bolt'", "1.5", "-2.5", "0.5", "30", "-20", "10"}, {2, 3, 4, 5, 6, 7}}},
    {"DrawLine", {{"1.5", "-2.5", "0.5", "30", "-20", "10"}, {1, 2, 3, 4, 5, 6}}},
    {"CheckIntersection", {{"1.5", "-2.5", "0", "400"}, {1, 2, 4}}},
    {"GetNearestBrightwardPlayer", {{"1.5", "-2.5", "0.5"}, {1, 2, 3}}},
    {"GetNearestDuskwardPlayer", {{"1.5", "-2.5", "0.5"}, {1, 2, 3}}},
    {"ApplyImpulse", {{"car", "30", "-20", "10"}, {2, 3, 4}}},
    {"SetRoundTime", {{"40.5"}, {1}}},
    {"SetWindowSize", {{"screen", "'panel'", "0.25", "0.75"}, {3, 4}}},
    {"SetLensFlare", {{"1.5", "-2.5", "0.5"}, {1, 2, 3}}},
    {"SetTextPosition", {{"screen", "'title'", "0.25", "0.75"}, {3, 4}}},
    {"SetRadialBlur", {{"0.5"}, {1}}},
    {"Jump", {{"car", "30", "-20", "10"}, {2, 3, 4}}},
    {"DamagePlayer", {{"car", "12.5"}, {2}}},
    {"PlayerNitroAI", {{"car", "0.75"}, {2}}},
    {"SetLightCoeff", {{"0.5"}, {1}}},
    {"SetPTransformation", {{"car", "0", "0", "1.5", "-2.5", "0.5", "0.25"}, {4, 5, 6, 7}}},
    {"SetAnimation", {{"car", "'run'", "1.5", "0", "-1"}, {3}}},
    {"SetFade", {{"0.5"}, {1}}},
};

// What a script writes for a number that is not finite, and how the log
// names it.
const struct {
    const char* script;
    const char* logged;
} kNotFinite[] = {{"0/0", "nan"}, {"math.huge", "inf"}, {"-math.huge", "-inf"}, {"'1e39'", "1e+39"}};

// The name of the table that holds the function, or "" when none does.
std::string TableOf(const std::string& function)
{
    for (const NamedScriptTable& table : NamedScriptTables) {
        for (const ScriptFunctionEntry* entry = table.functions; entry->name; ++entry) {
            if (function == entry->name) return table.name;
        }
    }
    return std::string();
}

// The chunk that calls the function by the name with the arguments and
// returns what it answers.
std::string CallOf(const std::string& name, const std::vector<std::string>& arguments)
{
    std::string call = "return " + name + "(";
    for (size_t i = 0; i < arguments.size(); ++i) call += (i ? ", " : "") + arguments[i];
    return call + ")";
}

// The positions checked in the form of the call the test makes.
std::vector<int> CheckedPositions(const CheckedNumbers& checked)
{
    std::vector<int> positions;
    for (int position = 1; position < 32; ++position) {
        if ((checked.arguments | checked.formArguments) & Argument(position)) positions.push_back(position);
    }
    return positions;
}

TEST(CheckedNumbers, EveryFunctionIsCheckedOrKeepsNoFloat)
{
    std::set<std::string> checked;
    for (size_t i = 0; i < kCheckedNumberCount; ++i) {
        const std::string name = kCheckedNumbers[i].function;
        EXPECT_TRUE(checked.insert(name).second) << name << " is checked twice";
        EXPECT_NE(TableOf(name), "") << name << " is in no table";
        EXPECT_EQ(kTakesNoFloat.count(name), 0u) << name << " is checked and said to keep no float";
        EXPECT_EQ(kFiniteCalls.count(name), 1u) << name << " has no call in this test";
    }
    for (const NamedScriptTable& table : NamedScriptTables) {
        for (const ScriptFunctionEntry* entry = table.functions; entry->name; ++entry) {
            EXPECT_TRUE(checked.count(entry->name) || kTakesNoFloat.count(entry->name))
                << entry->name << " is neither checked nor said to keep no float";
        }
    }
}

// What a call that answers nothing and changes nothing the test sees would
// have done: these functions' finite calls act on what this level lacks (a
// screen, a mission record's bonus roll, a car moving on the dark side, an
// animation), and their own tests show it.
const std::set<std::string> kActsUnseen = {"SetWindowPosition", "SetWindowPositionShop", "SetWindowSize",
                                           "SetTextPosition",   "SetBonus",              "CheckIntersection",
                                           "SetAnimation"};

// "level1" loaded and started, its player car named "car" in the scripts,
// its first opponent on the light side and its second on the dark side, a
// checkpoint marker, the first route piece after the route's start at
// routeX, routeY, the positioned sound "engine" on Wine's DirectSound and a
// shot spawner whose kind "rocket" records its launches. Everything the
// checked functions act on is written into one text, so a call that
// changed any of it shows.
class CheckedNumbersOnLevel : public LevelLoad {
protected:
    CheckedNumbersOnLevel()
        : log("refused.log"), scripts(log), state(scripts.GetState()), marker("marker"),
          m_savedSpawner(g_pShotSpawner)
    {
    }

    void SetUp() override
    {
        LevelLoad::SetUp();
        CPLevel& level = Load("level1");
        ASSERT_TRUE(loaded);
        level.StartLevel();
        lua_pushlightuserdata(state, static_cast<IPObject*>(level.player.Get()));
        lua_setglobal(state, "car");
        ASSERT_GE(level.opponents.size(), 2u);
        static_cast<CPPlayer*>(level.opponents[0].Get())->sideFlags = CPPlayer::kLightSide;
        static_cast<CPPlayer*>(level.opponents[1].Get())->sideFlags = CPPlayer::kDarkSide;
        level.checkpointMarker = &marker;
        const D3DXVECTOR3 route = level.routeSpline->GetFirstLine()->next->start;
        lua_pushnumber(state, route.x);
        lua_setglobal(state, "routeX");
        lua_pushnumber(state, route.y);
        lua_setglobal(state, "routeY");
        render.SetMaxFade(255);
        spawner.AddTemplate(std::unique_ptr<CPShot>(new shot_test::RecordingShot("rocket")));
        g_pShotSpawner = &spawner;
        NameEngineSound();
    }
    void TearDown() override
    {
        g_pShotSpawner = m_savedSpawner;
        g_pSoundManager = nullptr;
        engine = nullptr;
        sounds.reset();
        soundCache.reset();
        if (soundDevice) soundDevice->Release();
        LevelLoad::TearDown();
    }

    void NameEngineSound()
    {
        ASSERT_EQ(DirectSoundCreate8(nullptr, &soundDevice, nullptr), DS_OK);
        ASSERT_EQ(soundDevice->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);
        CreateDirectoryA("Data\\Sounds", nullptr);
        std::ofstream("Data\\Sounds\\engine.wav", std::ios::binary)
            << wavefixture::Wave(1, 22050, 16, std::string(4410, '\x10'));
        soundCache.reset(new CPSoundCache(soundDevice));
        sounds.reset(new CPSoundManager(soundCache.get()));
        g_pSoundManager = sounds.get();
        sounds->LoadSound(engine, "engine.wav", CNSound::kPositioned, false);
        ASSERT_TRUE(engine && engine->IsCreated());
        sounds->GetNamedSounds()["engine"] = engine;
    }

    // Runs the chunk as the script "test" and answers how many results it
    // gave; -1 after an error.
    int ResultCount(const std::string& code)
    {
        const int top = lua_gettop(state);
        const bool ran = luaL_loadbuffer(state, code.data(), code.size(), "=test") == 0 &&
                         lua_pcall(state, 0, LUA_MULTRET, 0) == 0;
        EXPECT_TRUE(ran) << code << ": " << lua_tostring(state, -1);
        const int count = ran ? lua_gettop(state) - top : -1;
        lua_settop(state, top);
        return count;
    }

    std::string LogLines() const
    {
        std::ifstream file(log.GetPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    std::string World()
    {
        std::ostringstream text;
        text << std::setprecision(9);
        CPLevel& level = *GetLevel();
        std::vector<CPGameObject*> cars = {level.player.Get()};
        for (const RefPtr<CPGameObject>& opponent : level.opponents) cars.push_back(opponent.Get());
        for (CPGameObject* car : cars) {
            const D3DXMATRIX& world = car->GetWorldMatrix();
            for (int i = 0; i < 16; ++i) text << world[i] << ' ';
            CPPhysicData* physics = car->GetPhysicData();
            CPRigidBody* body = physics ? physics->GetRigidBody() : nullptr;
            if (body) text << Vector(body->GetVelocity()) << Vector(body->GetAngularMomentum());
            CPPlayer* racer = static_cast<CPPlayer*>(car);
            text << racer->life << ' ' << racer->throttleInput << ' ' << racer->steerInput << ' '
                 << racer->throttleBlocked << ' ' << Vector(racer->aimPoint);
            if (RefPtr<CPCar> vehicle = racer->GetCar()) text << vehicle->GetNitro() << ' ';
            text << '\n';
        }
        const D3DLIGHT9& light = level.light;
        for (const D3DCOLORVALUE& colour : {light.Diffuse, light.Specular, light.Ambient}) {
            text << colour.r << ' ' << colour.g << ' ' << colour.b << ' ' << colour.a << ' ';
        }
        text << Vector(light.Direction) << level.levelTime << ' ' << (level.lensFlare ? "flare " : "no flare ");
        if (level.checkpointMarker) text << Vector(*level.checkpointMarker->GetPositionRef());
        if (CPCamera* camera = level.camera.Get()) {
            text << Vector(camera->GetManualPosition()) << camera->GetManualZAngle() << ' '
                 << camera->GetFieldOfViewTarget() << ' ';
        }
        text << '\n' << Vector(SunPosition) << data.money << ' ' << data.raceRoundTime << ' ' << render.GetFade() << ' '
             << render.GetMotionBlurAmount() << ' ' << render.GetRadialBlur() << ' ' << render.GetLightCoeff() << ' '
             << render.GetLines().size() << ' ' << g_soundVolume << ' ' << g_musicVolume << ' ' << g_mouse << ' '
             << g_scriptTuningValue << '\n';
        D3DVECTOR soundPlace = {}, soundVelocity = {};
        engine->Get3DBuffer()->GetPosition(&soundPlace);
        engine->Get3DBuffer()->GetVelocity(&soundVelocity);
        text << Vector(soundPlace) << Vector(soundVelocity) << '\n';
        for (const RefPtr<CPShot>& shot : spawner.GetActiveShots()) {
            for (const auto& launch : static_cast<shot_test::RecordingShot*>(shot.Get())->launches) {
                text << Vector(launch.position) << Vector(launch.direction);
            }
        }
        return text.str();
    }

    GameLog log;
    ScriptHost scripts;
    lua_State* state;
    IDirectSound8* soundDevice = nullptr;
    std::unique_ptr<CPSoundCache> soundCache;
    std::unique_ptr<CPSoundManager> sounds;
    RefPtr<CNSound> engine;
    CPGameObject marker;
    CPShotSpawner spawner;

private:
    CPShotSpawner* m_savedSpawner;

    static std::string Vector(const D3DXVECTOR3& vector)
    {
        std::ostringstream text;
        text << std::setprecision(9) << vector.x << ' ' << vector.y << ' ' << vector.z << ' ';
        return text.str();
    }
};

class RefusedNumbers : public CheckedNumbersOnLevel, public testing::WithParamInterface<CheckedNumbers> {};

// Each number the function keeps as a float, and only those, is checked:
// NaN, an infinity either way or a text beyond a float's range there, by
// the function's bare name and by its table's field, makes the call answer
// nothing, change nothing and leave one line naming the function and the
// argument at the script's place.
TEST_P(RefusedNumbers, AreToldOnceAndChangeNothing)
{
    const std::string function = GetParam().function;
    const FiniteCall& finite = kFiniteCalls.at(function);
    EXPECT_EQ(CheckedPositions(GetParam()), finite.kept);
    for (const std::string& name : {function, TableOf(function) + "." + function}) {
        for (const int position : finite.kept) {
            for (const auto& number : kNotFinite) {
                std::vector<std::string> arguments = finite.arguments;
                arguments[position - 1] = number.script;
                const std::string call = CallOf(name, arguments);
                SCOPED_TRACE(call);
                log.Clear();
                const std::string before = World();
                EXPECT_EQ(ResultCount(call), 0);
                EXPECT_EQ(World(), before);
                EXPECT_EQ(LogLines(), "test:1: " + function + " refuses argument " + std::to_string(position) + " (" +
                                          number.logged + "): not a finite number; nothing is done\n");
            }
        }
    }
}

// A call in the form that reads a number and does not use it (PlayerNitroAI
// with a third argument, UpdateSoundPosition without three numbers of
// velocity, GetPositionForEnemy without a marker) is not refused for it:
// it acts as with any number there, and nothing is told.
TEST_F(CheckedNumbersOnLevel, ANumberTheFormOfTheCallDoesNotUseIsNotRefused)
{
    const char* const calls[] = {
        "return PlayerNitroAI(car, 0/0, true)",
        "return UpdateSoundPosition('engine', 1.5, -2.5, 0.5, math.huge, 1)",
        "return UpdateSoundPosition('engine', -3, 2, 1, 'fast', 0/0, 1)",
        "return GetPositionForEnemy('enemy', 1, nil, 0/0, -math.huge)",
    };
    for (const char* call : calls) {
        log.Clear();
        const std::string before = World();
        const int results = ResultCount(call);
        EXPECT_TRUE(results > 0 || World() != before) << call;
        EXPECT_EQ(LogLines(), "") << call;
    }
}

// The finite call, made where the refused ones are, answers something or
// changes what the test sees: a refused call that changes nothing has been
// refused, not left with nothing to act on.
TEST_P(RefusedNumbers, WithFiniteNumbersActs)
{
    const std::string function = GetParam().function;
    if (kActsUnseen.count(function)) return;
    const std::string call = CallOf(function, kFiniteCalls.at(function).arguments);
    log.Clear();
    const std::string before = World();
    const int results = ResultCount(call);
    EXPECT_TRUE(results > 0 || World() != before) << call;
    EXPECT_EQ(LogLines(), "") << call;
}

INSTANTIATE_TEST_SUITE_P(Functions, RefusedNumbers,
                         testing::ValuesIn(kCheckedNumbers, kCheckedNumbers + kCheckedNumberCount),
                         [](const testing::TestParamInfo<CheckedNumbers>& info) { return info.param.function; });

} // namespace
