/*
 * Runs the particles of one name as a batch. AddParticle turns a spawn record into a live particle
 * and passes the records chained behind it to the manager. Update moves and ages the particles and
 * removes the dead ones. Draw builds camera-facing quads into a reused vertex array and draws them
 * from memory in two blend passes. ParticleBatchSet owns one batch per particle name and hands
 * each to the manager by raw pointer, so the set takes them off the manager before they are freed.
 */
#include "host/ParticleBatch.h"

#include "host/ScreenLayerStates.h"

#include "Render/PParticleManager.h"
#include "Render/ParticleFile.h"
#include "Render/RenderStates.h"
#include "Render/TextureAsker.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kTextureExtension = ".tga";
// White, so modulating by the diffuse colour leaves the texture's colour and alpha as they are.
const D3DCOLOR kParticleColour = 0xFFFFFFFF;
// Quads are drawn as plain triangle lists with no index buffer, so each quad takes six vertices.
const UINT kVerticesPerQuad = 6;
const UINT kTrianglesPerQuad = 2;
const float kHalf = 0.5f;

// Particles are seen through each other: they test depth but do not write it.
const RenderStateValue kParticleStates[] = {
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
};

Vertex48 Corner(const D3DXVECTOR3& position, float u, float v)
{
    Vertex48 vertex = {};
    vertex.position = position;
    vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = kParticleColour;
    vertex.tex0 = D3DXVECTOR2(u, v);
    return vertex;
}

} // namespace

ParticleBatch::ParticleBatch(const std::string& name, CPTextureCache* textures, CPParticleManager* manager)
    : m_name(name), m_manager(manager)
{
    if (textures) textures->GetTexture(m_texture, name + kTextureExtension);
}

void ParticleBatch::AddParticle(const Particle& particle)
{
    const ParticleSpawnRecord& record = particle.record;
    LiveParticle live;
    live.position = record.position;
    live.velocity = record.velocity;
    live.acceleration = record.acceleration;
    live.size = record.size;
    live.growth = record.secondScalar;
    live.life = record.thirdScalar;
    live.age = 0.0f;
    live.angle = particle.startAngle;
    live.additive = record.firstFlag != 0;
    live.source = record.object;
    // Null when the record's object cannot be hit, so Update skips the hit test for this particle.
    live.hitTarget = dynamic_cast<IPParticleHit*>(record.object.Get());
    m_particles.push_back(live);
    SpawnChainedRecords(record);
}

void ParticleBatch::SpawnChainedRecords(const ParticleSpawnRecord& first)
{
    if (!m_manager) return;
    for (const ParticleSpawnRecord* chained = first.next.get(); chained; chained = chained->next.get()) {
        ParticleSpawnRecord placed = chained->WithoutChain();
        // Chained positions are offsets: with a first record at (10, 0, 0) and a chained one at
        // (0, 2, 0), the chained one spawns at (10, 2, 0).
        placed.position = first.position + chained->position;
        m_manager->SpawnParticle(std::move(placed));
    }
}

void ParticleBatch::Clear()
{
    m_particles.clear();
}

void ParticleBatch::Update(float dt)
{
    for (LiveParticle& particle : m_particles) {
        particle.age += dt;
        // Velocity changes before position moves, so the move uses the new velocity: with dt 0.1
        // and acceleration (0, 0, -10) from rest, velocity becomes (0, 0, -1) and the particle
        // drops 0.1.
        particle.velocity += particle.acceleration * dt;
        particle.position += particle.velocity * dt;
        particle.size = std::max(particle.size + particle.growth * dt, 0.0f);
        if (particle.hitTarget && particle.age < particle.life &&
            particle.hitTarget->OnParticleHit(particle.position)) {
            // Ageing it to its life lets the removal below drop it together with the ones that ran
            // out.
            particle.age = particle.life;
        }
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const LiveParticle& particle) { return particle.age >= particle.life; }),
                      m_particles.end());
    if (m_particles.empty()) SetActive(false);
}

void ParticleBatch::Draw(IDirect3DDevice9* device, const D3DXMATRIX& view)
{
    if (m_particles.empty()) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Particle positions are already in the world, so no object transform applies.
    device->SetTransform(D3DTS_WORLD, &identity);
    SetRenderStates(device, kParticleStates);
    device->SetTexture(0, m_texture ? m_texture->GetBaseTexture() : nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(kVertex48FVF);
    DrawGroup(device, view, false);
    DrawGroup(device, view, true);
    // The particle states turned depth writes off; they are turned back on here.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    RestoreWorldStates(device);
}

// The view's first two columns are the camera's right and up in the world.
void ParticleBatch::DrawGroup(IDirect3DDevice9* device, const D3DXMATRIX& view, bool additive)
{
    const D3DXVECTOR3 right(view._11, view._21, view._31);
    const D3DXVECTOR3 up(view._12, view._22, view._32);
    // Cleared, not freed, so the array's capacity is reused from group to group and from frame to
    // frame.
    m_vertices.clear();
    for (const LiveParticle& particle : m_particles) {
        if (particle.additive == additive) AppendQuad(particle, right, up);
    }
    if (m_vertices.empty()) return;
    // Additive particles add their colour to what is behind them; the others cover it by their
    // alpha.
    device->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    // Three quads give 18 vertices and so 6 triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_vertices.size() / kVerticesPerQuad) *
                                                    kTrianglesPerQuad,
                            m_vertices.data(), sizeof(Vertex48));
}

void ParticleBatch::AppendQuad(const LiveParticle& particle, const D3DXVECTOR3& right, const D3DXVECTOR3& up)
{
    const float cosine = std::cos(particle.angle);
    const float sine = std::sin(particle.angle);
    const float half = particle.size * kHalf;
    // The camera's right and up, turned by the particle's angle and scaled to half its size: at
    // angle 0 and size 2, the corners lie one unit left or right and one unit up or down from the
    // centre.
    const D3DXVECTOR3 across = (right * cosine + up * sine) * half;
    const D3DXVECTOR3 along = (up * cosine - right * sine) * half;
    const Vertex48 topLeft = Corner(particle.position - across + along, 0.0f, 0.0f);
    const Vertex48 topRight = Corner(particle.position + across + along, 1.0f, 0.0f);
    const Vertex48 bottomLeft = Corner(particle.position - across - along, 0.0f, 1.0f);
    const Vertex48 bottomRight = Corner(particle.position + across - along, 1.0f, 1.0f);
    // Two triangles that share the bottom-left and top-right corners; v is 0 along the top edge.
    m_vertices.insert(m_vertices.end(), {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight});
}

ParticleBatchSet::ParticleBatchSet(CPParticleManager& manager, const std::vector<NamedEmitter>& emitters,
                                   CPTextureCache* textures)
    : m_manager(manager)
{
    // The emitter definitions are the particle file's, and a particle's
    // name in it names the particle's texture.
    const TextureAsker asker(kParticleFile);
    for (const NamedEmitter& emitter : emitters) {
        const std::string& name = emitter.definition.particleName;
        // A name that several emitters use gets only one batch.
        if (Find(name)) continue;
        m_batches.emplace_back(new ParticleBatch(name, textures, &m_manager));
        m_manager.AddBatch(name, m_batches.back().get());
    }
}

ParticleBatchSet::~ParticleBatchSet()
{
    // Runs before the members are destroyed, so the manager's removal happens while the batches
    // still exist.
    m_manager.RemoveBatches();
}

void ParticleBatchSet::Update(float dt)
{
    for (const auto& batch : m_batches) {
        if (batch->IsActive()) batch->Update(dt);
    }
    m_manager.RemoveInactiveBatches();
}

void ParticleBatchSet::Draw(IDirect3DDevice9* device, const D3DXMATRIX& view)
{
    for (const auto& batch : m_batches) {
        if (batch->IsActive()) batch->Draw(device, view);
    }
}

ParticleBatch* ParticleBatchSet::Find(const std::string& name) const
{
    for (const auto& batch : m_batches) {
        if (batch->GetName() == name) return batch.get();
    }
    return nullptr;
}
