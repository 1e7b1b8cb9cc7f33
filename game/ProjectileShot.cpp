/*
 * A shot that flies in a straight line at a fixed speed from where it is launched, and ends on its
 * first hit or once it has flown past its range. SetParams reads the model, speed, range, damage
 * and impact kind; Launch resets the per-flight state. Each Update tests the coming step for a hit
 * before moving. A hit damages the struck object's scripted ancestor and spawns the impact shot
 * facing back along the flight.
 */
#include "game/ProjectileShot.h"

#include "Render/PObjectLoader.h"
#include "core/DataLines.h"
#include "core/FrameClock.h"
#include "core/RayQuery.h"
#include "game/PLevel.h"
#include "game/PShotSpawner.h"

namespace {

// A model field with this value loads no model.
const char* const kNoModel = "none";
// Models load as the level's other objects do.
const int kModelTypeOffset = 20;
// A launch direction with a squared length below this leaves the heading zero, so the shot does
// not move.
const float kZeroLengthSquared = 1e-6f;

enum Param { kModel, kSpeed, kRange, kDamage, kImpactKind };

// Follows parent links up to the topmost object, and returns null for null.
CPGameObject* RootOf(CPGameObject* object)
{
    while (object) {
        RefPtr<CPGameObject> parent = object->GetParent();
        if (!parent) break;
        object = parent.Get();
    }
    return object;
}

} // namespace

ProjectileShot::ProjectileShot(const std::string& kindName)
    : CPShot(kindName),
      m_heading(0.0f, 0.0f, 0.0f),
      m_speed(0.0f),
      m_flown(0.0f),
      m_range(0.0f),
      m_firedBy(nullptr),
      m_launchDamage(0.0f),
      m_damage(0.0f)
{
}

// The clone gets the same params, so SetParams loads the model again for it.
void ProjectileShot::Clone(RefPtr<CPShot>& copy)
{
    ProjectileShot* clone = new ProjectileShot(GetKindName());
    clone->SetParams(m_params);
    copy = clone;
}

// All three numbers are parsed before anything is stored, so a bad field leaves the shot
// unchanged. Example: {"none","50","200","10",kind} gives speed 50, range 200, damage 10 and no
// model.
bool ProjectileShot::SetParams(const std::vector<std::string>& params)
{
    if (params.size() != static_cast<size_t>(kParamCount)) return false;
    float speed = 0.0f, range = 0.0f, damage = 0.0f;
    if (!ParseFloatField(params[kSpeed], speed) || !ParseFloatField(params[kRange], range) ||
        !ParseFloatField(params[kDamage], damage)) {
        return false;
    }
    m_params = params;
    m_speed = speed;
    m_range = range;
    m_damage = damage;
    m_impactKind = params[kImpactKind];
    if (params[kModel] != kNoModel && g_pObjectLoader) {
        RefPtr<CPGameObject> model = g_pObjectLoader->LoadObject(params[kModel], kModelTypeOffset);
        if (model) AddChild(model);
    }
    return CPShot::SetParams(params);
}

void ProjectileShot::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float value,
                            RefPtr<CPGameObject> owner, int extra)
{
    CPShot::Launch(position, direction, value, owner, extra);
    m_heading = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (D3DXVec3LengthSq(&direction) >= kZeroLengthSquared) D3DXVec3Normalize(&m_heading, &direction);
    m_flown = 0.0f;
    // A value of -1 means the configured damage, so the example above deals 10.
    m_launchDamage = value == -1.0f ? m_damage : value;
    // The ray query excludes this root, so the shot does not hit the object that fired it, even
    // when a child part was the owner.
    m_firedBy = RootOf(owner.Get());
    MoveTo(position);
}

// Each frame moves speed × dt: speed 50 at dt 0.02 is 1 per frame. Returns false on a hit, or once
// flown exceeds the range: with range 200, the shot ends on its 201st step. Without a level there
// is no hit test.
bool ProjectileShot::Update()
{
    const float step = m_speed * FrameDeltaTime;
    CPLevel* level = GetLevel();
    if (level && Hit(*level, step)) return false;
    m_flown += step;
    MoveTo(m_position + m_heading * step);
    return m_flown <= m_range;
}

// The level first, then the racers over what is left of the step, so the
// nearer of a wall and a car is the one hit.
bool ProjectileShot::Hit(CPLevel& level, float step)
{
    RayQuery query;
    query.excluded = m_firedBy;
    query.origin = m_position;
    query.direction = m_heading;
    query.distance = step;
    const bool hitLevel = level.CrossRay(query);
    const bool hitRacer = level.CrossRacers(query);
    if (!hitLevel && !hitRacer) return false;
    // After crossing, query.distance holds the distance to the hit, which places the impact point.
    const D3DXVECTOR3 point = m_position + m_heading * query.distance;
    if (query.scriptedAncestor) query.scriptedAncestor->Damage(&point, &m_heading, m_launchDamage, nullptr, false);
    if (CPShotSpawner* spawner = GetShotSpawner()) {
        spawner->Spawn(m_impactKind, point, -m_heading, -1.0f, nullptr, 0);
    }
    return true;
}

// m_position is kept alongside the object's position because Update and Hit read the flight from
// it.
void ProjectileShot::MoveTo(const D3DXVECTOR3& position)
{
    m_position = position;
    SetPosition(position.x, position.y, position.z);
}
