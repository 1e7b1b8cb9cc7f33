#include "script/CheckedNumbers.h"

#include "script/EnemyFunctions.h"
#include "script/RacerControlFunctions.h"
#include "script/ScriptHost.h"
#include "script/SoundFunctions.h"

#include "core/FiniteNumbers.h"

#include <lauxlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

const CheckedNumbers kCheckedNumbers[] = {
    // The main table.
    {"PlayerApplyImpulse", Arguments(1, 6)},
    {"PlayerNitro", Argument(1)},
    {"SetTemp", Argument(1)},
    {"SetFOV", Argument(1)},
    {"SetMotionBlur", Argument(1)},
    {"Shot", Arguments(3, 5)},
    {"CrossPlayerRay", Arguments(1, 6)},
    {"PlaySpecialSound3D", Arguments(2, 4)},
    {"SetCameraPos", Arguments(1, 3)},
    {"SetCameraZAngle", Argument(1)},
    {"SetCarParams", Arguments(2, 3)},
    {"SetWeaponPos", Arguments(1, 3)},
    {"CrossInterfaceRay", Arguments(1, 2)},
    {"SetWindowPosition", Arguments(3, 4)},
    {"SetMoney", Argument(1)},
    {"GetPositionForEnemy", 0, Arguments(4, 5), HasSpawnMarker},
    {"SetLevelTime", Argument(1)},
    {"SetBonus", Arguments(1, 2)},
    {"SetWindowPositionShop", Arguments(3, 4)},
    {"SetSoundVolume", Argument(1)},
    {"SetMusicVolume", Argument(1)},
    {"SetMouse", Argument(1)},
    {"ChangeCheckpointPosition", Arguments(1, 2)},
    {"SetPosition", Arguments(2, 4)},
    {"SetRotation", Arguments(2, 4)},
    {"Explosion", Arguments(2, 4)},
    {"SetLight", Arguments(1, 15)},
    {"UpdateSoundPosition", Arguments(2, 4), Arguments(5, 7), HasSoundVelocity},
    {"GetClosestLineCenter", Arguments(1, 2)},
    {"DirectionalExplosion", Arguments(2, 7)},
    {"StartLighting", Arguments(2, 7)},
    {"DrawLine", Arguments(1, 6)},
    {"CheckIntersection", Arguments(1, 2) | Argument(4)},
    {"GetNearestBrightwardPlayer", Arguments(1, 3)},
    {"GetNearestDuskwardPlayer", Arguments(1, 3)},
    {"ApplyImpulse", Arguments(2, 4)},
    {"SetRoundTime", Argument(1)},
    {"SetWindowSize", Arguments(3, 4)},
    {"SetLensFlare", Arguments(1, 3)},
    {"SetTextPosition", Arguments(3, 4)},
    // The game-interface table.
    {"SetRadialBlur", Argument(1)},
    {"Jump", Arguments(2, 4)},
    {"DamagePlayer", Argument(2)},
    {"PlayerNitroAI", 0, Argument(2), IsNitroAmountCall},
    {"SetLightCoeff", Argument(1)},
    // The object table.
    {"SetPTransformation", Arguments(4, 7)},
    {"SetAnimation", Argument(3)},
    {"SetFade", Argument(1)},
};

const size_t kCheckedNumberCount = std::size(kCheckedNumbers);

namespace {

// Arguments past this position are never checked: one bit each.
const int kArgumentPositions = 32;

const char* const kRefusal = ": not a finite number; nothing is done";

// How the refused number reads in the log. Lua prints NaN and the
// infinities as the C library does, which differs from one to another.
std::string NumberText(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0.0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// The arguments the call keeps, in the form it takes.
unsigned KeptArguments(lua_State* state, const CheckedNumbers& checked)
{
    const bool inForm = checked.isForm && checked.isForm(state);
    return checked.arguments | (inForm ? checked.formArguments : 0u);
}

// The position of the first checked argument that is a number (or a text
// that reads as one) and not finite as a float, with its value; 0 when
// every one is.
int FirstRefusedArgument(lua_State* state, unsigned arguments, double& value)
{
    const int count = lua_gettop(state);
    for (int position = 1; position <= count && position < kArgumentPositions; ++position) {
        if (!(arguments & Argument(position)) || !lua_isnumber(state, position)) continue;
        value = lua_tonumber(state, position);
        if (!FitsInFloat(value)) return position;
    }
    return 0;
}

// The check in front of a function, which its closure holds as its
// upvalues: its entry and the native.
int CheckNumbersThenCall(lua_State* state)
{
    const CheckedNumbers& checked = *static_cast<const CheckedNumbers*>(lua_touserdata(state, lua_upvalueindex(1)));
    double value = 0.0;
    if (const int refused = FirstRefusedArgument(state, KeptArguments(state, checked), value)) {
        ScriptHost::LogFromScript(state, std::string(checked.function) + " refuses argument " +
                                             std::to_string(refused) + " (" + NumberText(value) + ")" + kRefusal);
        return 0;
    }
    return lua_tocfunction(state, lua_upvalueindex(2))(state);
}

} // namespace

const CheckedNumbers* FindCheckedNumbers(const char* function)
{
    for (const CheckedNumbers& checked : kCheckedNumbers) {
        if (std::strcmp(checked.function, function) == 0) return &checked;
    }
    return nullptr;
}

void PushScriptFunction(lua_State* state, const ScriptFunctionEntry& entry)
{
    const CheckedNumbers* checked = FindCheckedNumbers(entry.name);
    if (!checked) {
        lua_pushcfunction(state, entry.func);
        return;
    }
    lua_pushlightuserdata(state, const_cast<CheckedNumbers*>(checked));
    lua_pushcfunction(state, entry.func);
    lua_pushcclosure(state, CheckNumbersThenCall, 2);
}
