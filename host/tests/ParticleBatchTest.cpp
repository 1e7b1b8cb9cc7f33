/*
 * Tests how particles spawned through CPParticleManager reach a ParticleBatchSet. The set holds
 * one ParticleBatch per particle name its emitters give. A batch moves its particles on each
 * Update and draws them as camera-facing quads through a recording Direct3D device. A record whose
 * name has no batch makes no active batch, and the manager lists a batch as active only while it
 * holds particles. Records can be chained, each later one an offset from the first. A particle
 * tied to an object that implements IPParticleHit reports its position to that object after each
 * step and ends when the object answers true.
 */
#include "host/ParticleBatch.h"

#include "Render/PParticleManager.h"
#include "Render/ParticleFile.h"
#include "Render/RenderLog.h"
#include "Render/tests/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The batches take only the particle name of an emitter.
NamedEmitter Smoke()
{
    // The batch is found by the particle name "smoke", not by the emitter name "chimney".
    NamedEmitter emitter;
    emitter.name = "chimney";
    emitter.definition.particleName = "smoke";
    return emitter;
}

NamedEmitter Flame()
{
    NamedEmitter emitter;
    emitter.name = "torch";
    emitter.definition.particleName = "flame";
    return emitter;
}

// As the tests read these fields, thirdScalar is the life in seconds, secondScalar is the growth
// in size per second, and firstFlag 1 chooses additive blending.
ParticleSpawnRecord Record(const std::string& name, float life, bool additive)
{
    ParticleSpawnRecord record;
    record.name = name;
    record.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    record.velocity = D3DXVECTOR3(4.0f, 0.0f, 2.0f);
    record.acceleration = D3DXVECTOR3(0.0f, 0.0f, -10.0f);
    record.size = 1.0f;
    record.secondScalar = 0.5f;
    record.thirdScalar = life;
    record.firstFlag = additive ? 1 : 0;
    return record;
}

class ParticlesOverFrames : public testing::Test {
protected:
    CPParticleManager manager;
    // Both batches exist from the start of the fixture; no texture cache is given.
    ParticleBatchSet batches{manager, {Smoke(), Flame()}, nullptr};
};

// With steps of dt the velocity moves first: after n steps the particle has
// gone n v dt + a dt^2 n (n + 1) / 2.
TEST_F(ParticlesOverFrames, MoveByVelocityAndAccelerationGrowAndGoAtTheEndOfTheirLife)
{
    manager.SpawnParticle(Record("smoke", 1.0f, false));
    // A name with no batch makes no active batch, so the count below stays at one.
    manager.SpawnParticle(Record("nobody", 1.0f, false));
    ParticleBatch* smoke = batches.Find("smoke");
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(manager.GetActiveBatches().size(), 1u);
    const float dt = 0.1f;
    const int steps = 5;
    // Five steps of 0.1 give x = 1 + 5·4·0.1 = 3, z = 3 + 1 − 10·0.01·15 = 2.5, velocity z = 2 − 5
    // = −3 and size = 1.25.
    for (int step = 0; step < steps; ++step) batches.Update(dt);
    ASSERT_EQ(smoke->GetParticles().size(), 1u);
    const LiveParticle& particle = smoke->GetParticles()[0];
    EXPECT_NEAR(particle.position.x, 1.0f + steps * 4.0f * dt, 1e-4f);
    EXPECT_NEAR(particle.position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(particle.position.z, 3.0f + steps * 2.0f * dt - 10.0f * dt * dt * steps * (steps + 1) / 2, 1e-4f);
    EXPECT_NEAR(particle.velocity.z, 2.0f - 10.0f * dt * steps, 1e-4f);
    EXPECT_NEAR(particle.size, 1.0f + 0.5f * dt * steps, 1e-4f);
    EXPECT_TRUE(smoke->IsActive());

    // Five more steps reach the 1-second life. The particle is removed, and the batch leaves the
    // active list.
    for (int step = 0; step < steps; ++step) batches.Update(dt);
    EXPECT_TRUE(smoke->GetParticles().empty()) << "a second in, its life is over";
    EXPECT_FALSE(smoke->IsActive());
    EXPECT_TRUE(manager.GetActiveBatches().empty());

    manager.SpawnParticle(Record("smoke", 1.0f, false));
    EXPECT_EQ(manager.GetActiveBatches().size(), 1u) << "a new particle lists the batch once again";
}

TEST_F(ParticlesOverFrames, DrawCameraFacingQuadsBlendedFirstThenAdditive)
{
    // Two additive particles and one blended one. The blended one is drawn first as 2 triangles,
    // then the two additive ones together as 4 triangles in one call.
    for (bool additive : {true, false, true}) manager.SpawnParticle(Record("smoke", 1.0f, additive));
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(-5.0f, -7.0f, 4.0f), target(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    RecordingDevice device;
    batches.Draw(device.Get(), view);

    std::vector<const DeviceCall*> draws;
    std::vector<std::string> blends;
    for (const DeviceCall& call : device.Calls()) {
        if (call.text.compare(0, 15, "DrawPrimitiveUP") == 0) draws.push_back(&call);
        if (call.text == Call("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE}) ||
            call.text == Call("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA})) {
            blends.push_back(call.text);
        }
    }
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->text, Call("DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 2, sizeof(Vertex48)}));
    EXPECT_EQ(draws[1]->text, Call("DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 4, sizeof(Vertex48)}));
    ASSERT_GE(blends.size(), 2u);
    // Only the last two DESTBLEND settings are checked: INVSRCALPHA for the blended pass, then ONE
    // for the additive pass.
    EXPECT_EQ(blends[blends.size() - 2], Call("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}));
    EXPECT_EQ(blends.back(), Call("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE}));

    // The view matrix's third column is the camera's forward axis in world space; a quad that
    // faces the camera has every corner offset perpendicular to it.
    const D3DXVECTOR3 forward(view._13, view._23, view._33);
    std::vector<Vertex48> quad(6);
    ASSERT_EQ(draws[0]->vertices.size(), quad.size() * sizeof(Vertex48));
    memcpy(quad.data(), draws[0]->vertices.data(), draws[0]->vertices.size());
    for (const Vertex48& corner : quad) {
        const D3DXVECTOR3 offset = corner.position - D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        EXPECT_NEAR(D3DXVec3Dot(&offset, &forward), 0.0f, 1e-4f) << "the quad faces the camera";
        // A size of 1 puts each corner 0.5 out along both camera axes, so √(0.25 + 0.25) ≈ 0.707
        // from the centre.
        EXPECT_NEAR(D3DXVec3Length(&offset), 0.5f * std::sqrt(2.0f), 1e-4f) << "its corners half its size out";
    }
}

// A particle system emits one chain of records, one for each emitter: the
// first in the world, the others offsets from it. Each starts in the batch
// of its own name, placed from the first, and is drawn there.
TEST_F(ParticlesOverFrames, RecordsChainedBehindTheFirstStartInTheirOwnBatchesPlacedFromIt)
{
    // The first record is placed at (1,2,3), the flame at (1,2,3) + (0.5,−0.25,2) = (1.5,1.75,5),
    // and the last smoke at (1,2,3) + (−1,0.5,0.25) = (0,2.5,3.25).
    ParticleSpawnRecord first = Record("smoke", 1.0f, false);
    first.next.reset(new ParticleSpawnRecord(Record("flame", 1.0f, true)));
    first.next->position = D3DXVECTOR3(0.5f, -0.25f, 2.0f);
    first.next->next.reset(new ParticleSpawnRecord(Record("smoke", 2.0f, false)));
    first.next->next->position = D3DXVECTOR3(-1.0f, 0.5f, 0.25f);
    manager.SpawnParticle(first);

    const std::vector<LiveParticle>& smoke = batches.Find("smoke")->GetParticles();
    const std::vector<LiveParticle>& flame = batches.Find("flame")->GetParticles();
    ASSERT_EQ(smoke.size(), 2u);
    ASSERT_EQ(flame.size(), 1u);
    const D3DXVECTOR3 expected[] = {D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 2.5f, 3.25f),
                                    D3DXVECTOR3(1.5f, 1.75f, 5.0f)};
    // The chain's third record is the second particle in the smoke batch, so the order is smoke,
    // smoke, flame, matching expected.
    const LiveParticle* particles[] = {&smoke[0], &smoke[1], &flame[0]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(particles[i]->position.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(particles[i]->position.y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(particles[i]->position.z, expected[i].z, 1e-5f) << i;
    }
    // The third record keeps its own life of 2.
    EXPECT_FLOAT_EQ(smoke[1].life, 2.0f);
    EXPECT_TRUE(flame[0].additive);
    EXPECT_EQ(manager.GetActiveBatches().size(), 2u);

    RecordingDevice device;
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    batches.Draw(device.Get(), view);
    int trianglesDrawn = 0;
    for (const DeviceCall& call : device.Calls()) {
        // Only the triangles are totalled; how they are split across calls is not checked.
        if (call.text == Call("DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 4, sizeof(Vertex48)})) trianglesDrawn += 4;
        if (call.text == Call("DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 2, sizeof(Vertex48)})) trianglesDrawn += 2;
    }
    EXPECT_EQ(trianglesDrawn, 6) << "two smoke quads and one flame quad";
}

// Hears where the particles tied to it are and stops those past x = 2.
class Wall : public IPObject, public IPParticleHit {
public:
    int GetObjectSize() override { return sizeof(*this); }
    const char* GetTypeName() override { return "Wall"; }
    // Keeps every position it is told in heard, and answers true to end the particle once it is
    // past x = 2.
    bool OnParticleHit(const D3DXVECTOR3& position) override
    {
        heard.push_back(position);
        return position.x > 2.0f;
    }

    std::vector<D3DXVECTOR3> heard;
};

class Bystander : public IPObject {
public:
    int GetObjectSize() override { return sizeof(*this); }
    const char* GetTypeName() override { return "Bystander"; }
};

// Moving 0.4 along x a step from x = 1, the tied particle is past the wall
// in the third step; the others, one tied to an object that cannot be hit,
// live on.
TEST_F(ParticlesOverFrames, TellTheObjectTheyAreTiedToWhereTheyAreAndEndWhenItSaysSo)
{
    RefPtr<Wall> wall(new Wall);
    RefPtr<Bystander> bystander(new Bystander);
    {
        // The tied and held particles have no acceleration and a life of 10 s. The held one is
        // tied to the bystander, which does not implement IPParticleHit. The third record is
        // untied.
        ParticleSpawnRecord tied = Record("smoke", 10.0f, false);
        tied.acceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        tied.object = wall.Get();
        ParticleSpawnRecord held = tied;
        held.object = bystander.Get();
        manager.SpawnParticle(tied);
        manager.SpawnParticle(held);
        manager.SpawnParticle(Record("smoke", 10.0f, false));
    }
    ParticleBatch* smoke = batches.Find("smoke");

    // A velocity of 4 over 0.1 s moves 0.4 a step, so the wall hears x = 1.4, 1.8 and 2.2, and the
    // third answer ends the tied particle. z rises 0.2 a step to 3.6.
    for (int step = 0; step < 3; ++step) batches.Update(0.1f);
    ASSERT_EQ(wall->heard.size(), 3u);
    for (int step = 0; step < 3; ++step) EXPECT_NEAR(wall->heard[step].x, 1.4f + 0.4f * step, 1e-4f);
    EXPECT_NEAR(wall->heard[2].z, 3.6f, 1e-4f) << "heard where it went, not where it started";
    EXPECT_EQ(smoke->GetParticles().size(), 2u);

    // A fourth step adds nothing to heard: the tied particle is gone, and no other particle
    // reports to the wall.
    batches.Update(0.1f);
    EXPECT_EQ(wall->heard.size(), 3u);
    EXPECT_EQ(smoke->GetParticles().size(), 2u);
}

// Turned by 30 degrees, the first corner (the texture's top left) lies
// half a size times (-cos - sin) along the camera's right and (cos - sin)
// along its up from the centre: -0.683 and 0.183 for a size of 1.
TEST(ParticleQuad, IsTurnedByTheStartAngleAboutTheViewDirection)
{
    // Built on its own with both pointers null and filled through AddParticle rather than by the
    // manager.
    ParticleBatch batch("smoke", nullptr, nullptr);
    Particle particle;
    particle.record = Record("smoke", 1.0f, false);
    particle.startAngle = D3DX_PI / 6.0f;
    batch.AddParticle(particle);
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(-5.0f, -7.0f, 4.0f), target(1.0f, 2.0f, 3.0f), up(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    RecordingDevice device;
    batch.Draw(device.Get(), view);

    const DeviceCall* draw = nullptr;
    for (const DeviceCall& call : device.Calls()) {
        if (call.text.compare(0, 15, "DrawPrimitiveUP") == 0) draw = &call;
    }
    ASSERT_NE(draw, nullptr);
    Vertex48 topLeft;
    memcpy(&topLeft, draw->vertices.data(), sizeof(topLeft));
    const D3DXVECTOR3 offset = topLeft.position - D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    // The view matrix's first and second columns are the camera's right and up axes in world
    // space.
    const D3DXVECTOR3 right(view._11, view._21, view._31), upward(view._12, view._22, view._32);
    EXPECT_NEAR(D3DXVec3Dot(&offset, &right), -0.5f * (std::sqrt(3.0f) / 2.0f + 0.5f), 1e-4f);
    EXPECT_NEAR(D3DXVec3Dot(&offset, &upward), 0.5f * (std::sqrt(3.0f) / 2.0f - 0.5f), 1e-4f);
    // The first vertex carries texture coordinate (0,0).
    EXPECT_EQ(topLeft.tex0, D3DXVECTOR2(0.0f, 0.0f));
}

// The particle file's emitters name the particles, and so their textures:
// one that does not load is told once with that file, however many
// emitters use it. No device is published, so error.tga fails too.
TEST(ParticleTextures, ATextureThatDoesNotLoadIsToldOnceWithTheParticleFile)
{
    CPTextureCache textures;
    CPParticleManager manager;
    // Both emitters name the particle "smoke", so there is one batch and one failing texture,
    // though two emitters use it.
    NamedEmitter exhaust = Smoke();
    exhaust.name = "exhaust";
    // The render log is global, so it is cleared first; the check then sees only the lines written
    // while the batches are made.
    GetRenderLog().Clear();
    {
        // Only making the batches inside this scope writes the line; nothing is updated or drawn.
        ParticleBatchSet batches{manager, {Smoke(), exhaust}, &textures};
    }
    EXPECT_EQ(GetRenderLog().GetLines(),
              std::vector<std::string>{"Data\\Particles.txt: texture \"smoke.tga\" does not open; error.tga does not "
                                       "load either, so it is drawn without a texture"});
    textures.DestroyAll();
}

} // namespace
