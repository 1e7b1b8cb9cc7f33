/*
 * A player-driven car that draws itself and its shadow, passes the driver's throttle, steering,
 * brake and nitro to the car while `locked` allows, and puts the car back on the race route when
 * it is stuck. Draw also drives the screen fade for the camera car. Respawn starts that fade with
 * the respawnFade flags, which RunRespawnFade then moves through darkening and brightening.
 * PlaceOnRoute uses the route line found near the car (kept in routeLine) to turn the car, pick a
 * spot clear of other racers, stop the body and lift it above the ground.
 */
#include "game/PPlayer.h"

#include "Render/PMaterial.h"
#include "Render/PObjectLoader.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/TextureAsker.h"
#include "Sound/NSound.h"
#include "core/FrameClock.h"
#include "game/PLevel.h"
#include "game/PLine.h"
#include "game/PlayerEffects.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PRigidBody.h"
#include "physics/PVectorMath.h"

#include <cmath>
#include <vector>

namespace {

const char* const kPlayerName = "PLAYER";
const char* const kShadowDescription = "shadow.rdf";
const char* const kShadowEffect = "shadow.fx";
const int kShadowMaterialType = 0;
const int kShadowLoadFlags = 0;
const float kFullLife = 100000.0f;
const float kSpeedBonusStart = 2.0f;

const float kPi = 3.14159265f;

// The shadow is drawn only for cars this near the camera.
const float kShadowDistance = 100.0f;

// A respawn fade darkens the screen for 0.1 s, then brightens it over 0.4 s.
const float kFadeDownTime = 0.1f;
const float kFadeUpTime = 0.4f;
// The fade value at the end of the brighten phase, handed to SetFade as the finished state.
const float kFullBrightness = 1.0f;

// A car falls when it drops faster than this and its fall outweighs its
// ground speed by this factor.
const float kFallSpeed = -5.0f;
// Example: with ground speed 4 and a vertical speed of -6, the check is 16 × 1.5 = 24 < 36, and -6
// is below -5, so the car counts as falling.
const float kFallGroundFactor = 1.5f;
// Tilted further than 70 degrees from upright a car has capsized.
const float kMaxTilt = 1.2217305f;
// A vector shorter than this counts as zero length, so Tilt and Yaw answer 0 rather than an angle
// from rounding noise.
const float kTinyAxis = 0.0001f;
// Respawn sets respawnCooldown to this and refuses any respawn while it is above 0.
const float kRespawnCooldown = 1.0f;
// The route is searched this far around the car.
const float kRouteSearchRadius = 20.0f;
// A respawned car starts this high above the ground.
const float kRespawnHeight = 2.0f;
// The places tried beside the route piece's centre, and the room kept
// round every other racer.
const float kRespawnSideStep = 3.0f;
const float kRacerMargin = 5.0f;

// Skips a null sound, so callers can pass each of the car's sounds without checking it.
void SetVolumeOf(CNSound* sound, float volume)
{
    if (sound) sound->SetVolume(volume);
}

// Each axis is compared with closed intervals, so boxes that only touch count as overlapping:
// maxA.x = 2 and minB.x = 2 overlap on x.
bool BoxesOverlap(const D3DXVECTOR3& minA, const D3DXVECTOR3& maxA, const D3DXVECTOR3& minB,
                  const D3DXVECTOR3& maxB)
{
    return minA.x <= maxB.x && minB.x <= maxA.x && minA.y <= maxB.y && minB.y <= maxA.y && minA.z <= maxB.z &&
           minB.z <= maxA.z;
}

// Without a car world, the point's own height is used, so a placement still gets a usable z.
float GroundUnder(const D3DXVECTOR3& point)
{
    const CPCarWorld* world = GetCarWorld();
    return world ? world->GetGroundHeight(point) : point.z;
}

// Clears force, torque, spin and velocity, so a respawned car starts at rest instead of keeping
// the motion that stranded it.
void StopBody(CPRigidBody& body)
{
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    body.SetForce(zero, body.GetPosition());
    body.SetTorque(zero);
    body.SetAngularMomentum(zero);
    body.SetVelocity(zero);
}

} // namespace

// The player starts unlocked, at full life, with all three ammunition values at 1, no route line
// and no respawn fade running.
CPPlayer::CPPlayer()
    : CPGameObject(kPlayerName), respawnCooldown(0.0f), respawnFadeUp(false), respawnFadeDown(false),
      respawnFadeTime(0.0f), flameTime(0.0f), barrelAngle(0.0f), steerInput(0.0f), throttleInput(0.0f),
      weaponSlot(0), weaponEmpty(false), minesEmpty(false), engineTemp(0.0f), flareCycle(0), driftTime(0.0f),
      aimPoint(0.0f, 0.0f, 0.0f), ammunition{1.0f, 1.0f, 1.0f}, weaponDef(), minesArmed(false), hasMines(false),
      triggerHeld(false), weaponType(0), fireCooldown(0.0f), engineItem(), life(kFullLife), maxLife(kFullLife),
      hitTargets(100), shotFactor(1.0f), fireRateFactor(1.0f), deathReported(false), locked(false),
      throttleBlocked(false), speedBonusActive(false), speedBonusTime(kSpeedBonusStart), abilityCount(0),
      defeatTime(0.0f), lossShown(false), wallHits(0), lastWallHit(0.0), wallPush(0.0f, 0.0f, 0.0f),
      lastHaloHit(0.0), blurTime(0.0f), blurActive(false), sideFlags(0), damage(0.0f), smokeTime(0.0f),
      inGloom(false), gloomTime(0.0f), slowActive(false), slowTime(0.0f), timeBonus(0.0f), slamTime(0.0f),
      routeAware(false), routeLine(nullptr), cameraMin(0), cameraMax(0), dead(false), touching(false)
{
}

// Drops the player's own reference to the shadow, then deletes everything SetupShadow put in
// m_shadows.
CPPlayer::~CPPlayer()
{
    shadow = nullptr;
    m_shadows.DeleteAll();
}

// Loads the shadow model, then gives every render object in its tree one material built from the
// car's shadow texture name. Without a loader or a car, nothing is loaded. Without a material
// manager, the shadow keeps the materials it loaded with.
void CPPlayer::SetupShadow()
{
    RefPtr<CPCar> car = GetCar();
    if (!g_pObjectLoader || !car) return;
    shadow = g_pObjectLoader->LoadObject(kShadowDescription, kShadowLoadFlags);
    m_shadows.Add(shadow.Get());
    CPMaterialManager* materials = GetMaterialManager();
    if (!shadow || !materials) return;
    // The car's XML description names the shadow's texture.
    const TextureAsker asker(GetDescriptionPath());
    RefPtr<CPMaterial> material;
    materials->CreateMaterial(material, kShadowMaterialType, kShadowEffect,
                              std::vector<std::string>{car->GetShadowName()});
    ObjectList parts;
    shadow->CollectTree(parts);
    for (const RefPtr<CPGameObject>& part : parts) {
        if (CPRenderObject* mesh = part->GetRenderObject()) mesh->SetMaterial(material);
    }
}

// Returns false and changes nothing when there is no car or the car has no sounds. Otherwise it
// sets the same volume on the engine, skid and nitro sounds.
bool CPPlayer::SetCarSoundVolume(float volume)
{
    RefPtr<CPCar> car = GetCar();
    if (!car || !car->HasSounds()) return false;
    SetVolumeOf(car->GetEngineSound(), volume);
    SetVolumeOf(car->GetSkidSound(), volume);
    SetVolumeOf(car->GetNitroSound(), volume);
    return true;
}

// While locked, input is ignored and the last values are kept. Once SetNitroAI has set
// throttleBlocked, the throttle is always stored as 0; steering always passes through.
void CPPlayer::SetCarParams(float throttle, float steer)
{
    if (locked) return;
    throttleInput = throttleBlocked ? 0.0f : throttle;
    steerInput = steer;
}

// The flag is stored even without a car. Locking sends the car zero throttle but keeps the last
// steering before the car itself is locked.
void CPPlayer::SetLocked(bool flag)
{
    locked = flag;
    RefPtr<CPCar> car = GetCar();
    if (!car) return;
    if (flag) car->SetControls(0.0f, steerInput);
    car->SetLocked(flag);
}

// During the slow effect, the brake only shows the rear flares and does not brake the car.
void CPPlayer::SetBrake(bool on)
{
    if (locked) return;
    if (slowActive) {
        ShowRearFlares(*this, on);
    } else {
        SetCarBrake(*this, on);
    }
}

// Nitro is forced to 0 when locked or when the stock is empty, and a 0 also stops the nitro sound.
// Example: amount 0.5 with stock 0 gives 0, so the sound stops.
void CPPlayer::SetNitro(float amount)
{
    RefPtr<CPCar> car = GetCar();
    if (!car) return;
    const float nitro = locked || car->GetNitroStock() == 0.0f ? 0.0f : amount;
    car->SetNitro(nitro);
    if (nitro == 0.0f && car->HasSounds() && car->GetNitroSound()) car->GetNitroSound()->Stop();
}

// From now on every SetCarParams stores 0 throttle. The stored throttle is zeroed now unless
// locked, when input is frozen anyway.
void CPPlayer::SetNitroAI()
{
    throttleBlocked = true;
    if (!locked) throttleInput = 0.0f;
}

// With no car, the velocity is zero, so IsStranded never sees a missing car as falling.
D3DXVECTOR4 CPPlayer::GetCarVelocity()
{
    RefPtr<CPCar> car = GetCar();
    return car ? car->GetVelocity() : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
}

void CPPlayer::ApplyImpulse(const D3DXVECTOR3& point, const D3DXVECTOR3& impulse)
{
    if (CPRigidBody* body = RigidBody()) body->ApplyImpulse(impulse, point);
}

CPRigidBody* CPPlayer::RigidBody() const
{
    CPPhysicData* data = GetPhysicData();
    return data ? data->GetRigidBody() : nullptr;
}

// The car is queued only when its bounds are in view. Its shadow is queued only then, and only
// within kShadowDistance of the eye, placed at the car's world matrix. The fade advances by the
// frame time whether or not the car is visible.
void CPPlayer::Draw(CPRenderQueue& queue, const CPPerspectiveCamera& camera)
{
    UpdateTransform();
    const AxisAlignedBox& box = GetBounds();
    if (camera.IsBoxVisible(box.minimum, box.maximum)) {
        queue.AddObject(RefPtr<CPGameObject>(this));
        if (shadow && Length(*GetPositionRef() - camera.GetEye()) <= kShadowDistance) {
            shadow->SetBaseTransform(GetWorldMatrix());
            queue.AddObject(shadow);
        }
    }
    if (IsCameraCar()) RunRespawnFade(FrameDeltaTime);
}

bool CPPlayer::IsCameraCar() const
{
    return CurrentLevel && CurrentLevel->cameraCar == this;
}

// Fading down goes from 1 to 0 over 0.1 s, then fading up goes from 0 to 1 over 0.4 s. Example
// with dt = 0.05: the first frame gives 0.5, and the second reaches 0.1, so the fade switches to
// up at 0. Fading up then gives 0.5 at 0.2 s and 1 at 0.4 s, which clears the flag. Time past a
// phase's end is dropped, and with neither flag set SetFade is not called.
void CPPlayer::RunRespawnFade(float dt)
{
    float fade;
    if (respawnFadeDown) {
        respawnFadeTime += dt;
        fade = (kFadeDownTime - respawnFadeTime) / kFadeDownTime;
        if (respawnFadeTime >= kFadeDownTime) {
            respawnFadeDown = false;
            respawnFadeUp = true;
            respawnFadeTime = 0.0f;
            fade = 0.0f;
        }
    } else if (respawnFadeUp) {
        respawnFadeTime += dt;
        fade = respawnFadeTime / kFadeUpTime;
        if (respawnFadeTime >= kFadeUpTime) {
            respawnFadeUp = false;
            fade = kFullBrightness;
        }
    } else {
        return;
    }
    if (CPRender* render = GetRender()) render->SetFade(fade);
}

// Refuses without a body or car, while locked, or during the cooldown. Without force, only a
// stranded car respawns. Only the camera car gets the fade.
bool CPPlayer::Respawn(bool force)
{
    CPRigidBody* body = RigidBody();
    if (!body || !GetCar() || locked || respawnCooldown > 0.0f) return false;
    if (!force && !IsStranded()) return false;
    respawnCooldown = kRespawnCooldown;
    if (IsCameraCar()) {
        respawnFadeDown = true;
        respawnFadeUp = false;
        respawnFadeTime = 0.0f;
    }
    PlaceOnRoute(*body);
    return true;
}

// Stranded means falling steeply, tilted past kMaxTilt, or with no candidates reported by the
// physics data. That data is dereferenced unchecked; Respawn calls this only after RigidBody() has
// found it.
bool CPPlayer::IsStranded()
{
    const D3DXVECTOR4 v = GetCarVelocity();
    const bool falling = (v.x * v.x + v.y * v.y) * kFallGroundFactor < v.z * v.z && v.z < kFallSpeed;
    const bool onRoad = GetPhysicData()->GetCandidateCount() != 0;
    return falling || !onRoad || Tilt() > kMaxTilt;
}

// The car's local down (0, 0, -1) is rotated into the world, and -down.z is the cosine of the
// tilt, clamped to keep acos defined under rounding. Upright gives acos(1) = 0. On its side,
// down.z is 0, which gives π/2, past kMaxTilt.
float CPPlayer::Tilt()
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, GetRotationRef());
    const D3DXVECTOR3 straightDown(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 down;
    D3DXVec3TransformNormal(&down, &straightDown, &rotation);
    if (Length(down) < kTinyAxis) return 0.0f;
    return std::acos(std::max(-1.0f, std::min(1.0f, -down.z)));
}

// The nearest route line within 20 sets routeLine and gives the route heading, which is turned by
// π on reversed levels. A yaw of heading + π/2 points the nose along the route: heading 0 gives
// yaw π/2 and nose (1, 0). Off the route, the car keeps its yaw and place, and is lifted 2 above
// its current height, not above the ground.
void CPPlayer::PlaceOnRoute(CPRigidBody& body)
{
    D3DXVECTOR3 place = *GetPositionRef();
    CPSpline* route = CurrentLevel ? CurrentLevel->routeSpline.Get() : nullptr;
    float radius = kRouteSearchRadius;
    float heading = route ? route->FindNearestLine(place, radius, 0, routeLine) : 0.0f;
    const bool onRoute = route && routeLine;
    if (onRoute) {
        if (CurrentLevel->reversed) heading += kPi;
        StandUpright(heading + kPi / 2.0f);
        if (IsCameraCar() && CurrentLevel->camera) CurrentLevel->camera->SetHeading(heading);
        place = ClearPlaceBeside(*routeLine, heading);
        place.z = GroundUnder(place);
    } else {
        StandUpright(Yaw());
    }
    StopBody(body);
    SetPosition(place.x, place.y, place.z + kRespawnHeight);
}

// Rotates about world z alone, clearing any roll and pitch. UpdateTransform makes the world matrix
// follow the new rotation at once.
void CPPlayer::StandUpright(float yaw)
{
    D3DXQUATERNION upright;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQuaternionRotationAxis(&upright, &up, yaw);
    SetRotation(upright.x, upright.y, upright.z, upright.w);
    UpdateTransform();
}

// A nose pointing nearly straight up or down has no usable heading in the ground plane, so 0 is
// returned.
float CPPlayer::Yaw()
{
    const D3DXVECTOR3 nose = ForwardAxisOf(*this);
    if (std::fabs(nose.x) < kTinyAxis && std::fabs(nose.y) < kTinyAxis) return 0.0f;
    // The nose points along local -y: a turn of yaw about z sends it to (sin yaw, -cos yaw).
    return std::atan2(nose.x, -nose.y);
}

// Tries the centre, then 3 along the side vector (sin h, -cos h), then 3 the other way, and takes
// the first spot clear of racers. If none is clear, the centre is used anyway. For h = 0 the side
// vector is (0, -1).
D3DXVECTOR3 CPPlayer::ClearPlaceBeside(const CPLine& piece, float heading)
{
    const D3DXVECTOR3 side(std::sin(heading), -std::cos(heading), 0.0f);
    const float offsets[] = {0.0f, kRespawnSideStep, -kRespawnSideStep};
    for (float offset : offsets) {
        const D3DXVECTOR3 place = piece.centre + side * offset;
        if (IsClearOfRacers(place)) return place;
    }
    return piece.centre;
}

// Shifts the car's own part bounds from its current position to the spot at ground + 2, the height
// PlaceOnRoute will use. It then tests them against each other racer's bounds grown by 5 on every
// side. Null entries and the car itself are skipped.
bool CPPlayer::IsClearOfRacers(const D3DXVECTOR3& place)
{
    const D3DXVECTOR3 shift(place.x - GetPositionRef()->x, place.y - GetPositionRef()->y,
                            GroundUnder(place) + kRespawnHeight - GetPositionRef()->z);
    const AxisAlignedBox& own = GetPartBounds();
    const D3DXVECTOR3 margin(kRacerMargin, kRacerMargin, kRacerMargin);
    std::vector<CPGameObject*> racers;
    if (CurrentLevel->player) racers.push_back(CurrentLevel->player.Get());
    for (const RefPtr<CPGameObject>& racer : CurrentLevel->opponents) racers.push_back(racer.Get());
    for (CPGameObject* racer : racers) {
        if (!racer || racer == this) continue;
        const AxisAlignedBox& other = racer->GetBounds();
        if (BoxesOverlap(own.minimum + shift, own.maximum + shift, other.minimum - margin, other.maximum + margin)) {
            return false;
        }
    }
    return true;
}
