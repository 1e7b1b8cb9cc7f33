/*
 * Script bindings for the options screen: sound and music volume, the mouse value, music playback,
 * stopping sounds and the action key bindings. Each setter reads its arguments from the Lua stack
 * through the shared readers, and each getter pushes one number or string. A volume setter goes
 * through the sound manager when one exists and otherwise writes the global that its getter reads,
 * so a volume set before the manager exists is still answered. The action functions work on the
 * single actions manager and the actions file.
 */
#include "script/OptionFunctions.h"

#include "script/ScriptArguments.h"

#include "Sound/PMusic.h"
#include "Sound/PSoundManager.h"
#include "core/FrameClock.h"
#include "core/Settings.h"
#include "game/PActionsManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A volume runs from 0, silent, to 1, full; one outside is the nearer end.
float ReadVolume(lua_State* state)
{
    return std::clamp(ReadFloat(state, 1), 0.0f, 1.0f);
}

} // namespace

int Script_GetSoundVolume(lua_State* state)
{
    return PushNumber(state, g_soundVolume);
}

int Script_SetSoundVolume(lua_State* state)
{
    // Clamped before either path, so the manager and the global both get a value from 0 to 1 here;
    // 1.5 arrives as 1.
    const float volume = ReadVolume(state);
    if (g_pSoundManager) {
        g_pSoundManager->ApplySoundVolume(volume);
    } else {
        g_soundVolume = volume;
    }
    return 0;
}

int Script_GetMusicVolume(lua_State* state)
{
    return PushNumber(state, g_musicVolume);
}

int Script_SetMusicVolume(lua_State* state)
{
    const float volume = ReadVolume(state);
    if (g_pSoundManager) {
        g_pSoundManager->ApplyMusicVolume(volume);
    } else {
        g_musicVolume = volume;
    }
    return 0;
}

int Script_GetMouse(lua_State* state)
{
    return PushNumber(state, g_mouse);
}

int Script_SetMouse(lua_State* state)
{
    g_mouse = ReadFloat(state, 1);
    return 0;
}

int Script_GetBrightness(lua_State* state)
{
    return PushNumber(state, g_plane);
}

int Script_SaveLog(lua_State* state)
{
    ReadText(state, 1);
    return 0;
}

int Script_GetMusicName(lua_State* state)
{
    // An empty string when there is no music object, so the script always gets one result.
    lua_pushstring(state, g_pMusic ? g_pMusic->GetFileName().c_str() : "");
    return 1;
}

int Script_PlayMusicNoLoop(lua_State* state)
{
    const char* name = ReadText(state, 1);
    if (!g_pMusic || !name) return 0;
    // Start follows Play so the chosen track begins at once; without a name or a music object
    // nothing is played.
    g_pMusic->Play(name, 0);
    g_pMusic->Start();
    return 0;
}

int Script_StopSounds(lua_State*)
{
    if (g_pSoundManager) {
        for (auto& named : g_pSoundManager->GetNamedSounds()) {
            // A name asked for before its sound was loaded has no sound.
            if (!named.second) continue;
            named.second->Stop();
            named.second->Rewind();
        }
    }
    // Sounds in this list are stopped but not rewound, unlike the named sounds above.
    for (CNSound* sound : GetSoundList()) sound->Stop();
    return 0;
}

int Script_SetActions(lua_State* state)
{
    if (g_pActionsManager) g_pActionsManager->actionsEnabled = ReadBool(state, 1);
    // The frame delta is zeroed even when there is no actions manager.
    FrameDeltaTime = 0.0f;
    return 0;
}

int Script_SaveActions(lua_State*)
{
    SaveActionsFile();
    return 0;
}

int Script_UpdateActions(lua_State*)
{
    SaveAndReloadActionsFile();
    return 0;
}

int Script_LoadActions(lua_State* state)
{
    const char* name = ReadText(state, 1);
    if (name) LoadActionsFile(name);
    return 0;
}

int Script_GetActionNames(lua_State* state)
{
    std::vector<std::string> names;
    std::vector<std::string> keys;
    // Line by line, so an action bound on two lines shows both its keys.
    if (g_pActionsManager) {
        const CPActionsManager& manager = *g_pActionsManager;
        for (size_t line = 0; line < manager.GetLineCount(); ++line) {
            names.push_back(manager.actionNames[line]);
            keys.push_back(manager.lineBindings[line].key);
        }
    }
    // Three results: the line count, then the names and the keys as two tables matched by
    // position, one entry per binding line.
    lua_pushnumber(state, static_cast<double>(names.size()));
    PushTextTable(state, names);
    PushTextTable(state, keys);
    return 3;
}

int Script_SetAssignKey(lua_State*)
{
    if (g_pActionsManager) g_pActionsManager->assignKeyMode = true;
    return 0;
}

int Script_SetAction(lua_State* state)
{
    // Each argument goes through ReadTextOrEmpty rather than ReadText, which the other functions
    // here test for null.
    if (g_pActionsManager) g_pActionsManager->SetAction(ReadTextOrEmpty(state, 1), ReadTextOrEmpty(state, 2));
    return 0;
}
