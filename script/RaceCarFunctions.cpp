/*
 * Script bindings over the race's cars: the followed car, taken from the level's camera car, and
 * the other cars, taken in order from the level's opponents and filtered by the level and by being
 * a CPPlayer. Most functions fetch the level first and return no results without one. They then
 * gather cars through OtherCars or FollowedCar, test side flags and damage, and either push
 * numbers, vectors and handles or apply impulses and locks. NearestCar keeps the closest car over
 * a run of offers, and the screen helpers project a car's box for the health bar.
 */
#include "script/RaceCarFunctions.h"

#include "script/CarModelTable.h"
#include "script/ScriptArguments.h"

#include "Render/PCamera.h"
#include "Render/PPerspectiveCamera.h"
#include "core/Settings.h"
#include "game/PLevel.h"
#include "game/PPlayer.h"
#include "physics/PPhysicData.h"
#include "physics/PRigidBody.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The other cars that the side queries and the push look at.
const size_t kFirstOthers = 5;
const size_t kWideOthers = 20;
const float kWreckedDamage = 100.0f;
const float kNoCarDistance = 10000.0f;
const float kZeroLengthSquared = 1e-6f;
const float kIntersectionPush = -72.0f;
const float kStopFactor = -4.0f;
const float kTimeBonusSeconds = 4.0f;
// The heavy truck is thrown half as high from twice as far behind.
const char* const kHeavyCarModel = "zil_130_";
const float kThrowPerMass = 62.5f;
const float kHeavyThrowPerMass = 31.25f;
const float kThrowLever = 1.0f;
const float kHeavyThrowLever = 2.0f;
const float kOffScreen = -100.0f;
const float kFullHealth = 100.0f;
const float kBarPerHealth = 0.47001317f;
const int kBoxCorners = 8;

// Null for any object that is not a CPPlayer, and for a null object, so each caller only has to
// test the result.
CPPlayer* AsRacer(CPGameObject* object)
{
    return dynamic_cast<CPPlayer*>(object);
}

CPPlayer* FollowedCar(const CPLevel& level)
{
    return AsRacer(level.cameraCar);
}

// The racers among the other cars of the first `count` opponents, in race
// order: the followed car among them (the demo's) is the followed car only.
std::vector<CPPlayer*> OtherCars(const CPLevel& level, size_t count)
{
    std::vector<CPPlayer*> cars;
    // min keeps the count within the list, so a count of 20 on a level with 8 opponents reads all
    // 8.
    const size_t end = std::min(count, level.opponents.size());
    for (size_t i = 0; i < end; ++i) {
        // An entry is kept only when the level counts it as an other car and it is a CPPlayer;
        // skipped entries still use up the count, so a count of 5 can return fewer than five cars.
        CPPlayer* car = level.IsOtherCar(i) ? AsRacer(level.opponents[i].Get()) : nullptr;
        if (car) cars.push_back(car);
    }
    return cars;
}

std::vector<CPPlayer*> AllOtherCars(const CPLevel& level)
{
    return OtherCars(level, level.opponents.size());
}

bool IsOfSide(const CPPlayer& car, uint32_t side)
{
    return (car.sideFlags & side) != 0;
}

bool IsWrecked(const CPPlayer& car)
{
    // Damage of 100 or more counts as wrecked; 99.9 is still alive.
    return car.damage >= kWreckedDamage;
}

D3DXVECTOR3 PositionOf(CPGameObject& object)
{
    return *object.GetPositionRef();
}

D3DXVECTOR3 VelocityOf(CPPlayer& car)
{
    const D3DXVECTOR4 velocity = car.GetCarVelocity();
    return D3DXVECTOR3(velocity.x, velocity.y, velocity.z);
}

// The unit vector along v; zero for a vector too short to have a direction.
D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& v)
{
    // Guards the normalize against a zero or near-zero vector, such as a still car's velocity,
    // which then gives no direction and so no push.
    if (D3DXVec3LengthSq(&v) < kZeroLengthSquared) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &v);
    return unit;
}

CPRigidBody* RigidBodyOf(CPGameObject& object)
{
    CPPhysicData* data = object.GetPhysicData();
    return data ? data->GetRigidBody() : nullptr;
}

float BodyMass(CPGameObject& object)
{
    CPRigidBody* body = RigidBodyOf(object);
    return body ? body->GetMass() : 0.0f;
}

// The nearest car offered so far within the starting distance.
struct NearestCar {
    CPPlayer* car = nullptr;
    // Starting at 10000 leaves farther cars out; a car exactly 10000 away is taken only when ties
    // win.
    float distance = kNoCarDistance;

    // An equally near car replaces the one held only when ties win.
    void Offer(CPPlayer& candidate, const D3DXVECTOR3& point, bool tiesWin)
    {
        const D3DXVECTOR3 offset = PositionOf(candidate) - point;
        const float length = D3DXVec3Length(&offset);
        // When ties win, a later equal offer replaces the car held. Callers offer the other cars
        // this way and the followed car last without it, so the followed car wins only when
        // strictly nearer.
        if (tiesWin ? length <= distance : length < distance) {
            car = &candidate;
            distance = length;
        }
    }

    int Push(lua_State* state) const
    {
        // Nothing at all is pushed when no car was taken, so the script sees zero results rather
        // than placeholders.
        if (!car) return 0;
        PushVector(state, PositionOf(*car));
        PushHandle(state, car);
        lua_pushnumber(state, distance);
        // Five results: the three coordinates from PushVector, the handle and the distance.
        return 5;
    }
};

int PushIsSideLeft(lua_State* state, uint32_t side)
{
    bool left = false;
    if (CPLevel* level = GetLevel()) {
        // Any one living car of the side among the first five others makes the answer 1; the loop
        // keeps going, but left stays true.
        for (CPPlayer* car : OtherCars(*level, kFirstOthers)) left = left || (IsOfSide(*car, side) && !IsWrecked(*car));
    }
    return PushNumber(state, left ? 1 : 0);
}

// The first other car whose car key is the model's; null when none is.
CPPlayer* FindOtherCarOfModel(const CPLevel& level, const std::string& model)
{
    // The model is turned into a car key first, and cars are compared by that key, not by the
    // model text.
    const std::string key = CarModelTable::ModelToKey(model);
    for (CPPlayer* car : AllOtherCars(level)) {
        if (car->carModel == key) return car;
    }
    return nullptr;
}

// Whether the car lies within the view's field of view about its line of sight.
bool IsInFieldOfView(const CPPerspectiveCamera& view, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 sight = UnitOrZero(view.GetTarget() - view.GetEye());
    const D3DXVECTOR3 toPoint = UnitOrZero(point - view.GetEye());
    // Rounding can push the dot product just past 1 or -1, outside the domain of acos; the clamp
    // keeps it inside. A zero direction gives a dot of 0 and an angle of pi/2.
    const float cosine = std::max(-1.0f, std::min(1.0f, D3DXVec3Dot(&sight, &toPoint)));
    return std::acos(cosine) <= view.GetFieldOfView();
}

// The left and top of the box's corners on the screen, in pixels.
D3DXVECTOR2 ScreenTopLeft(const CPPerspectiveCamera& view, const AxisAlignedBox& box)
{
    float left = FLT_MAX;
    float top = FLT_MAX;
    for (int corner = 0; corner < kBoxCorners; ++corner) {
        // Bits 0, 1 and 2 of the corner index pick maximum or minimum on x, y and z, so the eight
        // indices give the eight corners.
        const D3DXVECTOR3 point((corner & 1) ? box.maximum.x : box.minimum.x,
                                (corner & 2) ? box.maximum.y : box.minimum.y,
                                (corner & 4) ? box.maximum.z : box.minimum.z);
        D3DXVECTOR3 projected;
        D3DXVec3TransformCoord(&projected, &point, &view.GetViewProjection());
        left = std::min(left, projected.x);
        // Projected y grows upward while screen rows grow downward, so y is negated before the
        // smallest is taken.
        top = std::min(top, -projected.y);
    }
    // Maps -1..1 to 0..size: a left of -0.5 on an 800-pixel-wide screen gives 0.25 · 800 = 200.
    return D3DXVECTOR2((left + 1.0f) * 0.5f * static_cast<float>(g_screenWidth),
                       (top + 1.0f) * 0.5f * static_cast<float>(g_screenHeight));
}

int PushHealthBar(lua_State* state, float x, float y, float fill)
{
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    lua_pushnumber(state, fill);
    return 3;
}

} // namespace

int Script_CheckIntersection(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    const float x = ReadFloat(state, 1);
    const float y = ReadFloat(state, 2);
    // Argument 3 is not read; the radius is argument 4.
    const float radius = ReadFloat(state, 4);
    std::vector<CPPlayer*> cars = OtherCars(*level, kFirstOthers);
    // The followed car goes first, then the first five others.
    if (CPPlayer* followed = FollowedCar(*level)) cars.insert(cars.begin(), followed);
    for (CPPlayer* car : cars) {
        const D3DXVECTOR3 position = PositionOf(*car);
        const float dx = position.x - x;
        const float dy = position.y - y;
        // Asked as "within" so that a NaN point or radius reaches no car.
        const bool within = dx * dx + dy * dy <= radius * radius;
        // Only dark-side cars inside the circle are pushed, against their own direction of motion
        // with a size of 72; a still car gets a zero impulse.
        if (!IsOfSide(*car, CPPlayer::kDarkSide) || !within) continue;
        car->ApplyImpulse(position, UnitOrZero(VelocityOf(*car)) * kIntersectionPush);
    }
    return 0;
}

int Script_StopPlayerCar(lua_State*)
{
    CPLevel* level = GetLevel();
    CPPlayer* car = level ? FollowedCar(*level) : nullptr;
    if (car) car->ApplyImpulse(PositionOf(*car), VelocityOf(*car) * kStopFactor);
    return 0;
}

int Script_GetPlayerDirection(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    CPPlayer* car = FollowedCar(*level);
    return PushVector(state, car ? UnitOrZero(ForwardAxisOf(*car)) : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

int Script_GetPlayerMass(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    // With any argument the handle is used even when it is null, answering 0 rather than falling
    // back to the followed car.
    CPGameObject* car = lua_gettop(state) >= 1 ? ReadHandle<CPGameObject>(state, 1) : FollowedCar(*level);
    return PushNumber(state, car ? BodyMass(*car) : 0.0f);
}

int Script_SetAbilitiesCount(lua_State* state)
{
    CPLevel* level = GetLevel();
    CPPlayer* car = level ? FollowedCar(*level) : nullptr;
    if (car) car->abilityCount = ReadInt(state, 1);
    return 0;
}

int Script_LockPlayers(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    const bool locked = ReadBool(state, 1);
    if (CPPlayer* followed = FollowedCar(*level)) followed->SetLocked(locked);
    // AllOtherCars, not the first five, so every other car is locked.
    for (CPPlayer* car : AllOtherCars(*level)) car->SetLocked(locked);
    return 0;
}

int Script_LockPlayer(lua_State* state)
{
    CPLevel* level = GetLevel();
    CPPlayer* car = level ? FollowedCar(*level) : nullptr;
    if (car) car->SetLocked(ReadBool(state, 1));
    return 0;
}

int Script_ThrowPlayer(lua_State* state)
{
    CPPlayer* car = ReadHandle<CPPlayer>(state, 1);
    // Cars that are not on the light side are left alone.
    if (!car || !IsOfSide(*car, CPPlayer::kLightSide)) return 0;
    const bool heavy = car->carModel == kHeavyCarModel;
    // The impulse acts behind the centre, one unit back or two for the heavy model, and the lift
    // scales with mass: a mass of 1000 gets 62500 upward, or 31250 for the heavy model.
    const D3DXVECTOR3 point = PositionOf(*car) - ForwardAxisOf(*car) * (heavy ? kHeavyThrowLever : kThrowLever);
    const float lift = BodyMass(*car) * (heavy ? kHeavyThrowPerMass : kThrowPerMass);
    car->ApplyImpulse(point, D3DXVECTOR3(0.0f, 0.0f, lift));
    return 0;
}

int Script_ApplyImpulse(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    CPRigidBody* body = object ? RigidBodyOf(*object) : nullptr;
    // The rigid body's ApplyImpulse takes the impulse first and the point second, the reverse of
    // the car's ApplyImpulse used elsewhere here.
    if (body) body->ApplyImpulse(ReadVector(state, 2), PositionOf(*object));
    return 0;
}

int Script_IsDarkLeft(lua_State* state)
{
    return PushIsSideLeft(state, CPPlayer::kDarkSide);
}

int Script_IsLightLeft(lua_State* state)
{
    return PushIsSideLeft(state, CPPlayer::kLightSide);
}

// Wide also takes traffic cars, wrecked or not, from the first twenty.
int Script_GetNearestBrightwardPlayer(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    const D3DXVECTOR3 point = ReadVector(state, 1);
    // The search is wide only for a real boolean true in argument 4; a number or nil there gives
    // the narrow search.
    const bool wide = lua_type(state, 4) == LUA_TBOOLEAN && ReadBool(state, 4);
    NearestCar nearest;
    for (CPPlayer* car : OtherCars(*level, wide ? kWideOthers : kFirstOthers)) {
        const bool alive = IsOfSide(*car, CPPlayer::kLightSide) && !IsWrecked(*car);
        // In the wide search, traffic cars are offered whether wrecked or not, alongside the
        // living light-side cars.
        if (alive || (wide && IsOfSide(*car, CPPlayer::kTraffic))) nearest.Offer(*car, point, true);
    }
    CPPlayer* followed = FollowedCar(*level);
    // The followed car is offered without ties winning, and whether or not it is wrecked.
    if (followed && IsOfSide(*followed, CPPlayer::kLightSide)) nearest.Offer(*followed, point, false);
    return nearest.Push(state);
}

// Wrecked dark-side cars count too.
int Script_GetNearestDuskwardPlayer(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    const D3DXVECTOR3 point = ReadVector(state, 1);
    NearestCar nearest;
    for (CPPlayer* car : OtherCars(*level, kFirstOthers)) {
        // Only the side is tested here; damage is not checked, unlike the brightward search.
        if (IsOfSide(*car, CPPlayer::kDarkSide)) nearest.Offer(*car, point, true);
    }
    CPPlayer* followed = FollowedCar(*level);
    if (followed && IsOfSide(*followed, CPPlayer::kDarkSide)) nearest.Offer(*followed, point, false);
    return nearest.Push(state);
}

int Script_GetPlayerDamage(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    CPPlayer* car = FollowedCar(*level);
    return PushNumber(state, car ? car->damage : 0.0f);
}

int Script_GetAIDamage(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    CPPlayer* car = FindOtherCarOfModel(*level, ReadTextOrEmpty(state, 1));
    return PushNumber(state, car ? car->damage : 0.0f);
}

int Script_IsDead(lua_State* state)
{
    CPLevel* level = GetLevel();
    CPPlayer* car = level ? FollowedCar(*level) : nullptr;
    // Uses the car's dead flag rather than its damage, unlike IsPlayerDead.
    return PushBool(state, !car || car->dead);
}

int Script_IsPlayerDead(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return 0;
    CPPlayer* followed = FollowedCar(*level);
    const char* model = ReadText(state, 1);
    // A nil model asks about the followed car alone.
    if (!model) return PushBool(state, followed && IsWrecked(*followed));
    // An other car of the model comes first: its wreck state is answered even when the followed
    // car has the same model.
    if (CPPlayer* other = FindOtherCarOfModel(*level, model)) return PushBool(state, IsWrecked(*other));
    const bool followedIsModel = followed && followed->carModel == CarModelTable::ModelToKey(model);
    // Reached only when no other car has the model, so false unless the followed car has it and is
    // wrecked.
    return PushBool(state, followedIsModel && IsWrecked(*followed));
}

int Script_SetTimeBonus(lua_State* state)
{
    // The bonus is set to 4 seconds each time, not added to.
    if (CPPlayer* car = ReadHandle<CPPlayer>(state, 1)) car->timeBonus = kTimeBonusSeconds;
    return 0;
}

int Script_IsInGloom(lua_State* state)
{
    CPPlayer* car = ReadHandle<CPPlayer>(state, 1);
    return PushBool(state, car && car->inGloom);
}

int Script_IsDamageMsg(lua_State* state)
{
    CPLevel* level = GetLevel();
    if (!level) return PushBool(state, false);
    // This is the level's player object, which can differ from the followed car.
    CPPlayer* player = AsRacer(level->player.Get());
    return PushBool(state, level->raceOver || (player && player->lossShown));
}

int Script_GetHelthBarCoord(lua_State* state)
{
    if (!GetLevel()) return 0;
    CPPlayer* car = ReadHandle<CPPlayer>(state, 1);
    CPPerspectiveCamera* view = GetCurrentView();
    // A car outside the field of view, or a missing car or view, gets the off-screen answer
    // without any projecting.
    if (!car || !view || !IsInFieldOfView(*view, PositionOf(*car))) {
        return PushHealthBar(state, kOffScreen, kOffScreen, 0.0f);
    }
    // Refreshed first so the box is taken at the car's current place.
    car->UpdateTransform();
    const D3DXVECTOR2 corner = ScreenTopLeft(*view, car->GetBounds());
    // Fill example: a damage of 50 gives (100 - 50) · 0.47001317 ≈ 23.5; a damage above 100 gives
    // a negative fill.
    return PushHealthBar(state, corner.x, corner.y, (kFullHealth - car->damage) * kBarPerHealth);
}

int Script_Clone(lua_State* state)
{
    CPGameObject* source = ReadHandle<CPGameObject>(state, 1);
    CPGameObject* copy = nullptr;
    if (source) {
        copy = new CPGameObject(source->GetName());
        // The copy gets the source's name and contents; a null handle pushes a null handle.
        copy->CopyFrom(RefPtr<CPGameObject>(source));
    }
    PushHandle(state, copy);
    return 1;
}
