/*
 * Script bindings that act on the one car or object given by the handle in argument 1: damage and
 * death, removal, child lookup, animation, brakes, respawn, ability count, speed, nitro and
 * heading. Damage goes through DamagePlayerCar, which scales it by the game data's factor, sends
 * danger, interface and death commands, and records that the death was reported so the death is
 * sent once. A null handle makes each function do nothing, pushing either a default or no result.
 */
#include "script/RacerControlFunctions.h"

#include "script/ScriptArguments.h"

#include "core/AnimationRequest.h"
#include "core/PCommandManager.h"
#include "game/PGameData.h"
#include "game/PLevel.h"
#include "game/PPlayer.h"
#include "physics/PCar.h"
#include "physics/PCarWorld.h"
#include "physics/PPhysicData.h"

#include <string>

namespace {

// Below this life the driver hears the car is in danger.
const float kCriticalLife = 20.0f;
const char* const kMainReceiver = "main";
const char* const kDisplayReceiver = "gamemenu";
const int kArgumentsOfTheNitroRun = 3;

CPPlayer* ReadCar(lua_State* state)
{
    return ReadHandle<CPPlayer>(state, 1);
}

void Send(const char* receiver, const char* command)
{
    if (CPCommandManager* bus = GetCommandManager()) bus->SendCommandByName(receiver, command, "");
}

// Takes the damage off the car's life; false once the car is dead, whose
// death goes to the category "main" the first time only.
bool DamagePlayerCar(CPPlayer& car, float amount)
{
    CPGameData* data = GetGameData();
    const float damage = amount * (data ? data->coeffC : 1.0f);
    // Sent only when this hit crosses the line: life 25 taking 10 drops to 15 and warns, while a
    // car already at 15 is not warned again.
    if (car.life > kCriticalLife && car.life - damage <= kCriticalLife) Send(kMainReceiver, "say_critical");
    car.life -= damage;
    // A life of exactly 0 still counts as alive; below 0 it is held at 0, so a life of 5 taking 10
    // ends at 0 and dead.
    const bool alive = car.life >= 0.0f;
    if (!alive) car.life = 0.0f;
    // The interface update goes out on every hit, fatal or not.
    Send(kDisplayReceiver, "update_game_interface");
    if (!alive && !car.deathReported) {
        if (CPCommandManager* bus = GetCommandManager()) bus->SendCommandByCategory(kMainReceiver, "player_dead", "");
        car.deathReported = true;
    }
    return alive;
}

} // namespace

int Script_DamagePlayer(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    // A null handle answers true, as if the car survived; the amount is read only when there is a
    // car.
    lua_pushboolean(state, car ? DamagePlayerCar(*car, ReadFloat(state, 2)) : 1);
    return 1;
}

int Script_KillPlayer(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    if (!car) return 0;
    car->SetVisible(false);
    car->SetShadowFlag(false);
    // The car is hidden and taken out of physics and the car world, but the object itself is not
    // deleted here.
    if (CPPhysicData* physics = car->GetPhysicData()) physics->RemoveFromWorld();
    if (g_pCarWorld) g_pCarWorld->RemoveCar(car);
    return 0;
}

int Script_FindObject(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    const char* name = ReadText(state, 2);
    PushHandle(state, object && name ? object->FindChild(name).Get() : nullptr);
    return 1;
}

int Script_StartAnimation(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    const char* name = ReadText(state, 2);
    if (!object || !name) return 0;
    AnimationRequest request;
    request.name = name;
    request.passLimit = ReadInt(state, 3);
    // The handle read for notify may be null.
    request.notify = ReadHandle<CommandReceiver>(state, 4);
    object->PlayAnimation(request, false);
    return 0;
}

int Script_IsRigid(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    CPPhysicData* physics = object ? object->GetPhysicData() : nullptr;
    lua_pushboolean(state, physics && physics->GetRigidBody());
    return 1;
}

int Script_SetBrake(lua_State* state)
{
    if (CPPlayer* car = ReadCar(state)) car->SetBrake(ReadBool(state, 2));
    return 0;
}

int Script_Spawn(lua_State* state)
{
    if (CPPlayer* car = ReadCar(state)) car->Respawn(true);
    return 0;
}

int Script_ActivateAbilitiesAI(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    return car ? PushNumber(state, car->abilityCount) : 0;
}

int Script_SetAbilitiesCountAI(lua_State* state)
{
    if (CPPlayer* car = ReadCar(state)) car->abilityCount = ReadInt(state, 2);
    return 0;
}

int Script_GetPlayerSpeedAI(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    if (!car) return 0;
    RefPtr<CPCar> vehicle = car->GetCar();
    return PushNumber(state, vehicle ? vehicle->GetSpeed() : 0.0f);
}

bool IsNitroAmountCall(lua_State* state)
{
    return lua_gettop(state) < kArgumentsOfTheNitroRun;
}

int Script_PlayerNitroAI(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    if (!car) return 0;
    // Fewer than three arguments set the nitro amount from argument 2; with three or more,
    // SetNitroAI runs and the other arguments are not read.
    if (IsNitroAmountCall(state)) {
        car->SetNitro(ReadFloat(state, 2));
    } else {
        car->SetNitroAI();
    }
    return 0;
}

int Script_GetPlayerDirectionAI(lua_State* state)
{
    CPPlayer* car = ReadCar(state);
    if (!car) return 0;
    D3DXVECTOR3 heading = ForwardAxisOf(*car);
    D3DXVec3Normalize(&heading, &heading);
    // Pushed as three separate numbers rather than through PushVector.
    lua_pushnumber(state, heading.x);
    lua_pushnumber(state, heading.y);
    lua_pushnumber(state, heading.z);
    return 3;
}
