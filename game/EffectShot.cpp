/*
 * A shot that plays a particle effect, set up from two text parameters: a particle system's name
 * and a life in seconds. Launch restarts the age, places the shot and, when a particle manager
 * exists, spawns one particle built by MakeRecord. Each Update then adds the frame time, and the
 * shot lives on while its age has not passed its life.
 */
#include "game/EffectShot.h"

#include "Render/PParticleManager.h"
#include "core/DataLines.h"
#include "core/FrameClock.h"

namespace {

// Positions in the parameter list: the name comes first, then the life.
enum Param { kParticleName, kLife };

const float kZeroLengthSquared = 1e-6f;

} // namespace

EffectShot::EffectShot(const std::string& kindName) : CPShot(kindName), m_life(0.0f), m_age(0.0f)
{
}

void EffectShot::Clone(RefPtr<CPShot>& copy)
{
    EffectShot* clone = new EffectShot(GetKindName());
    // The clone parses the stored fields again instead of copying the parsed values; its age
    // starts at 0.
    clone->SetParams(m_params);
    copy = clone;
}

bool EffectShot::SetParams(const std::vector<std::string>& params)
{
    // A wrong field count or a life that does not parse returns false and leaves the earlier name,
    // life and fields untouched.
    if (params.size() != static_cast<size_t>(kParamCount)) return false;
    float life = 0.0f;
    if (!ParseFloatField(params[kLife], life)) return false;
    m_params = params;
    m_particleName = params[kParticleName];
    m_life = life;
    return CPShot::SetParams(params);
}

void EffectShot::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float value,
                        RefPtr<CPGameObject> owner, int extra)
{
    CPShot::Launch(position, direction, value, owner, extra);
    // Restarting the age gives a relaunched shot its full life again.
    m_age = 0.0f;
    SetPosition(position.x, position.y, position.z);
    if (g_pParticleManager) g_pParticleManager->SpawnParticle(MakeRecord(position, direction));
}

// With an emitter of the system's name its particles take the emitter's
// values and leave along the direction at its speed; without one a
// particle of that name leaves with the direction as its velocity.
ParticleSpawnRecord EffectShot::MakeRecord(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) const
{
    ParticleSpawnRecord record;
    record.name = m_particleName;
    record.position = position;
    record.velocity = direction;
    const EmitterDefinition* emitter = g_pParticleManager->FindEmitterDefinition(m_particleName);
    if (!emitter) return record;
    SetEmitterValues(record, *emitter);
    // A direction shorter than about 0.001 is not normalized, so the particle keeps that near-zero
    // vector as its velocity.
    if (D3DXVec3LengthSq(&direction) >= kZeroLengthSquared) {
        D3DXVec3Normalize(&record.velocity, &direction);
        record.velocity *= emitter->speed;
    }
    return record;
}

bool EffectShot::Update()
{
    // For example, with a life of 0.12 and 0.05-second frames, ages 0.05 and 0.10 keep the shot
    // and 0.15 ends it.
    m_age += FrameDeltaTime;
    return m_age <= m_life;
}
