/*
 * Tests a mesh part's geometry path. Local vertices are placed into a world copy by the owning
 * game object's matrix, run through vertex effects and written out with indices moved by a base. A
 * static part instead gets placed buffers from the published renderer, shared by mesh name and
 * equal transform. The fixture builds one three-vertex part owned by a game object, and Write
 * sizes its destinations from the part's own counts before asking it to write. PublishedRenderer
 * swaps the global renderer in for one test and puts the previous one back, so each test that
 * needs static buffers creates one first.
 */
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/tests/AffineYEffect.h"
#include "Render/tests/RecordingDevice.h"
#include "core/PGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every vertex gets the same normal of length 2 and the same colours and coordinates; only the
// position differs, so a test can tell which fields were transformed, copied or left alone.
Vertex48 MakeVertex(float x, float y, float z)
{
    Vertex48 vertex = {};
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.normal = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    vertex.diffuse = 0x11223344;
    vertex.specular = 0x55667788;
    vertex.tex0 = D3DXVECTOR2(0.25f, 0.5f);
    return vertex;
}

// Compares component by component within 1e-5, slack for the rounding of a rotation matrix.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A renderer on a recording device, published while it lives.
struct PublishedRenderer {
    // previous is read in the initialiser list, before g_pRender is overwritten, so the destructor
    // restores whatever was there, null included.
    PublishedRenderer() : previous(g_pRender)
    {
        render.SetDevice(device.Get());
        g_pRender = &render;
    }
    ~PublishedRenderer() { g_pRender = previous; }

    // Declared before render, so by C++ member order the device is built before the renderer and
    // destroyed after it.
    RecordingDevice device;
    CPRender render;
    CPRender* previous;
};

// A mesh part of three vertices owned by a game object. The part outlives
// the object that holds a reference to it.
class RenderObjectTest : public testing::Test {
protected:
    // The part is made with no owner and given one afterwards, and the owner registers it as its
    // mesh component; indices 0, 1, 2 make one triangle.
    RenderObjectTest() : mesh(new CPRenderObject(nullptr)), owner("body")
    {
        mesh->SetOwner(&owner);
        owner.SetComponent(CPGameObject::kKindMesh, mesh.get());
        mesh->GetLocalVertices() = {MakeVertex(1, 0, 0), MakeVertex(0, 1, 0), MakeVertex(0, 0, 1)};
        mesh->GetIndices() = {0, 1, 2};
    }

    // indices is kept on the fixture so a test can inspect the written indices after the call;
    // both buffers are resized on each call.
    std::vector<Vertex48> Write(uint16_t base = 0)
    {
        std::vector<Vertex48> vertices(mesh->GetVertexCount());
        indices.assign(mesh->GetIndexCount(), 0);
        mesh->WriteGeometry(vertices.data(), indices.data(), base, true);
        return vertices;
    }

    std::unique_ptr<CPRenderObject> mesh;
    CPGameObject owner;
    std::vector<uint16_t> indices;
};

TEST_F(RenderObjectTest, WritesWorldVerticesWhenItsOwnerHasMoved)
{
    // A quarter turn about z, then a move to (1, 2, 3).
    owner.SetRotation(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    owner.SetPosition(1, 2, 3);
    owner.UpdateTransform();
    // UpdateTransform raises the changed flag; the write below is what clears it.
    ASSERT_TRUE(owner.IsTransformChanged());

    std::vector<Vertex48> written = Write();
    // The quarter turn about z maps (x, y, z) to (-y, x, z): (1, 0, 0) becomes (0, 1, 0), plus (1,
    // 2, 3) gives (1, 3, 3); (0, 1, 0) becomes (-1, 0, 0), giving (0, 2, 3); the normal (0, 2, 0)
    // becomes (-2, 0, 0) and is not moved.
    ExpectNear(written[0].position, D3DXVECTOR3(1, 3, 3));
    ExpectNear(written[1].position, D3DXVECTOR3(0, 2, 3));
    // Turned, not renormalised.
    ExpectNear(written[0].normal, D3DXVECTOR3(-2, 0, 0));
    EXPECT_EQ(written[0].diffuse, 0x11223344u);
    EXPECT_FALSE(owner.IsTransformChanged()) << "the part has caught up";

    // Without a new move the world copy is not recomputed.
    mesh->GetLocalVertices()[0].position = D3DXVECTOR3(9, 9, 9);
    // The local edit goes unseen because the world copy is refreshed only while the owner's
    // transform is marked changed.
    ExpectNear(Write()[0].position, D3DXVECTOR3(1, 3, 3));
}

// The buffer gets exactly the refreshed world copy: position and normal
// placed, the diffuse colour from the local vertex, the specular colour and
// both texture-coordinate pairs kept from the world vertex.
TEST_F(RenderObjectTest, PlacedVerticesKeepTheWorldCopysOwnColourAndCoordinates)
{
    // local is a reference into the part, so the edits below change the part itself; world is a
    // copy taken after them.
    std::vector<Vertex48>& local = mesh->GetLocalVertices();
    local[1].normal = D3DXVECTOR3(0.3f, -0.5f, 0.7f);
    local[2].diffuse = 0xFF00FF00;
    std::vector<Vertex48> world = local;
    for (size_t i = 0; i < world.size(); ++i) {
        // Specular and both coordinate pairs differ per vertex and from the local values, so each
        // written field can be traced to its source.
        world[i].specular = 0xA0B0C0D0u + static_cast<D3DCOLOR>(i);
        world[i].tex0 = D3DXVECTOR2(5.0f + i, 6.0f);
        world[i].tex1 = D3DXVECTOR2(7.0f, 8.0f + i);
    }
    mesh->GetWorldVertices() = world;
    // Turned about a tilted axis and moved, so that every entry counts.
    D3DXQUATERNION turn;
    D3DXVECTOR3 axis(1.0f, 2.0f, 3.0f);
    D3DXQuaternionRotationAxis(&turn, &axis, 0.7f);
    owner.SetRotation(turn.x, turn.y, turn.z, turn.w);
    owner.SetPosition(1.5f, -2.0f, 3.25f);
    owner.UpdateTransform();

    std::vector<Vertex48> written = Write();
    // The expected values come from the owner's own matrix through D3DX, so the test checks how
    // the matrix is used, not how it was built.
    const D3DXMATRIX& matrix = owner.GetWorldMatrix();
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
        // TransformCoord applies the translation and divides by w; TransformNormal uses only the 3
        // x 3 part, so the expected normal is turned but neither moved nor renormalised.
        D3DXVec3TransformCoord(&position, &local[i].position, &matrix);
        D3DXVec3TransformNormal(&normal, &local[i].normal, &matrix);
        ExpectNear(written[i].position, position);
        ExpectNear(written[i].normal, normal);
        EXPECT_EQ(written[i].diffuse, local[i].diffuse);
        EXPECT_EQ(written[i].specular, world[i].specular);
        EXPECT_EQ(written[i].tex0, world[i].tex0);
        EXPECT_EQ(written[i].tex1, world[i].tex1);
        // Byte equality shows the buffer got the refreshed world copy itself, including fields not
        // checked one by one above.
        EXPECT_EQ(std::memcmp(&written[i], &mesh->GetWorldVertices()[i], sizeof(Vertex48)), 0);
    }
}

TEST_F(RenderObjectTest, TheWorldCopyAlwaysHasTheCountThatWasAskedFor)
{
    // Nothing filled the world copy: writing still gives all three vertices.
    ASSERT_TRUE(mesh->GetWorldVertices().empty());
    // The owner was never moved, yet the world copy is sized to three and the third vertex comes
    // out at its local (0, 0, 1).
    std::vector<Vertex48> written = Write();
    ExpectNear(written[2].position, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(mesh->GetWorldVertices().size(), 3u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(RenderObjectTest, EffectsRunInOrderFromTheWorldCopyAndLeaveItAlone)
{
    mesh->AddVertexEffect(std::unique_ptr<IPVertexEffect>(new AffineYEffect(1, 1)));
    mesh->AddVertexEffect(std::unique_ptr<IPVertexEffect>(new AffineYEffect(10, 0)));
    std::vector<Vertex48> written = Write();
    // The expected values show the effects apply in the order added: vertex 0 has y 0, so 0 x 1 +
    // 1 = 1, then 1 x 10 = 10; the world copy still holds vertex 1 at y 1, so the effects changed
    // only the output.
    EXPECT_FLOAT_EQ(written[1].position.y, 20.0f) << "(1 + 1) x 10, not 1 x 10 + 1";
    EXPECT_FLOAT_EQ(written[0].position.y, 10.0f);
    EXPECT_FLOAT_EQ(mesh->GetWorldVertices()[1].position.y, 1.0f);
}

TEST_F(RenderObjectTest, IndicesAreMovedByTheBaseInSixteenBits)
{
    Write(65535);
    // The base 65535 is added in 16 bits: 65535 + 0 = 65535, 65535 + 1 wraps to 0, 65535 + 2 to 1.
    EXPECT_EQ(indices, (std::vector<uint16_t>{65535, 0, 1}));

    uint16_t raw[3] = {};
    uint16_t first = 7;
    uint16_t last = 7;
    // CopyIndices gives the raw local indices without any base and reports the lowest and highest;
    // first and last start at 7 so a value left unwritten would show.
    mesh->CopyIndices(raw, 3, &first, &last);
    EXPECT_EQ(raw[2], 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
}

TEST_F(RenderObjectTest, AStaticPartAnswersItsCountsButWritesNothing)
{
    mesh->SetStatic(true);
    EXPECT_EQ(mesh->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetIndexCount(), 3);
    std::vector<Vertex48> written(3, MakeVertex(7, 7, 7));
    uint16_t dest[3] = {9, 9, 9};
    // The destinations are preloaded with 7s and 9s so that any write into them would show.
    mesh->WriteGeometry(written.data(), dest, 0, true);
    ExpectNear(written[0].position, D3DXVECTOR3(7, 7, 7));
    EXPECT_EQ(dest[0], 9);
}

TEST_F(RenderObjectTest, TransformingBakesIntoTheLocalVerticesOnly)
{
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    // Write fills the world copy with vertex 1 at (0, 1, 0); scaling by (2, 3, 4) then moves only
    // the local vertex to (0, 3, 0), while its normal keeps (0, 2, 0), direction and length,
    // rather than becoming (0, 6, 0).
    Write();
    mesh->TransformVertices(scale);
    ExpectNear(mesh->GetLocalVertices()[1].position, D3DXVECTOR3(0, 3, 0));
    ExpectNear(mesh->GetLocalVertices()[1].normal, D3DXVECTOR3(0, 2, 0));
    ExpectNear(mesh->GetWorldVertices()[1].position, D3DXVECTOR3(0, 1, 0));
}

// A static part drawn transformed: each normal of what is drawn stays
// square to its face and of its length, so that light falls on a scaled
// part as on the part as loaded. A face 0.48 x + 0.6 y + 0.64 z = c,
// stretched twice along x and halved along z, becomes 0.24 x + 0.6 y +
// 1.28 z = c; mirrored along x its normal turns with it, out of the face;
// flattened along z it faces up. A turn turns the normal of length 2 as it
// is.
TEST_F(RenderObjectTest, AStaticPartIsDrawnWithNormalsSquareToItsTransformedFaces)
{
    PublishedRenderer published;
    D3DXMATRIX stretch, mirror, flatten, turn;
    D3DXMatrixScaling(&stretch, 2.0f, 1.0f, 0.5f);
    D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
    D3DXMatrixScaling(&flatten, 1.0f, 1.0f, 0.0f);
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2.0f);
    const D3DXVECTOR3 sloped(0.48f, 0.6f, 0.64f);
    // The sloped normal has length 1 (0.2304 + 0.36 + 0.4096), while (0.24, 0.6, 1.28) has length
    // sqrt(0.0576 + 0.36 + 1.6384) = sqrt(2.056), about 1.434, so the expected drawn normal is
    // divided by it.
    const float stretched = std::sqrt(0.24f * 0.24f + 0.6f * 0.6f + 1.28f * 1.28f);
    const struct {
        const char* name;
        // A reference member, bound to the local matrices above for the life of the array.
        const D3DXMATRIX& matrix;
        D3DXVECTOR3 normal;
        D3DXVECTOR3 drawn;
    } cases[] = {
        {"stretched", stretch, sloped, D3DXVECTOR3(0.24f, 0.6f, 1.28f) / stretched},
        {"mirrored", mirror, sloped, D3DXVECTOR3(-0.48f, 0.6f, 0.64f)},
        {"flattened", flatten, sloped, D3DXVECTOR3(0.0f, 0.0f, 1.0f)},
        {"turned", turn, D3DXVECTOR3(2.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 2.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        // Each case uses a fresh copy of the fixture mesh under its own mesh name, so the
        // renderer's buffers, shared by name, are not shared between cases.
        CPRenderObject part(nullptr);
        part.CopyFrom(mesh.get());
        part.GetLocalVertices()[0].normal = c.normal;
        part.MakeStatic(std::string("rock ") + c.name);
        part.TransformVertices(c.matrix);
        ASSERT_NE(part.GetStaticBuffers(), nullptr) << c.name;
        // The drawn normal is read from the static buffers the renderer holds, not from the part's
        // local vertices.
        const D3DXVECTOR3 drawn = part.GetStaticBuffers()->vertices[0].normal;
        EXPECT_NEAR(drawn.x, c.drawn.x, 1e-5f) << c.name;
        EXPECT_NEAR(drawn.y, c.drawn.y, 1e-5f) << c.name;
        EXPECT_NEAR(drawn.z, c.drawn.z, 1e-5f) << c.name;
    }
}

TEST_F(RenderObjectTest, CopiesTakeTheMeshMaterialAndOwnEffectsButNoZones)
{
    // The material lives on the stack, so every reference to it is dropped before the test
    // returns.
    CPMaterial material(1, RefPtr<CPEffect>(), RefPtr<CPTextureBlock>());
    mesh->SetMaterial(&material);
    mesh->AddVertexEffect(std::unique_ptr<IPVertexEffect>(new AffineYEffect(1, 1)));
    mesh->BuildDamageZones();

    CPRenderObject copy(nullptr);
    // The copy keeps the owner, vertices, indices and the material itself, but gets its own effect
    // object and is neither deformable, static nor given the zones the source built.
    copy.CopyFrom(mesh.get());
    EXPECT_EQ(copy.GetOwner(), &owner);
    EXPECT_EQ(copy.GetVertexCount(), 3);
    EXPECT_EQ(copy.GetIndices(), mesh->GetIndices());
    RefPtr<CPMaterial> shared;
    copy.GetMaterial(shared);
    EXPECT_EQ(shared.Get(), &material);
    EXPECT_TRUE(copy.HasVertexEffects());
    ASSERT_EQ(copy.GetVertexEffects().size(), 1u);
    EXPECT_NE(copy.GetVertexEffects()[0].get(), mesh->GetVertexEffects()[0].get());
    EXPECT_FALSE(copy.IsDeformable());
    EXPECT_TRUE(copy.GetDamageZones().empty());
    EXPECT_FALSE(copy.IsStatic());
    EXPECT_EQ(copy.GetStaticBuffers(), nullptr);
    shared = nullptr;
    mesh->SetMaterial(nullptr);
    copy.SetMaterial(nullptr);
}

TEST_F(RenderObjectTest, AStaticCopySharesTheRenderersBuffersOfItsMeshName)
{
    PublishedRenderer published;
    CPRender& render = published.render;
    mesh->SetStatic(true);
    mesh->SetMeshName("Rock");

    CPRenderObject copy(nullptr);
    copy.CopyFrom(mesh.get());
    EXPECT_TRUE(copy.IsStatic());
    EXPECT_EQ(copy.GetMeshName(), "Rock");
    ASSERT_NE(copy.GetStaticBuffers(), nullptr);
    // The copy of the mesh named "Rock" holds the buffers the renderer hands back when asked for
    // "rock", so case does not tell these names apart.
    EXPECT_EQ(copy.GetStaticBuffers(), render.GetStaticMeshBuffers("rock", nullptr, nullptr, 0, 0));
    EXPECT_EQ(copy.GetStaticBuffers()->vertexCount, 3);
}

TEST_F(RenderObjectTest, AStaticCopyWithoutARendererKeepsItsMeshNameAndHasNoBuffers)
{
    CPRender* previous = g_pRender;
    // The global renderer is taken away only around the copy and restored before any check, so
    // later tests find it as it was.
    g_pRender = nullptr;
    mesh->SetStatic(true);
    mesh->SetMeshName("Rock");
    CPRenderObject copy(nullptr);
    copy.CopyFrom(mesh.get());
    g_pRender = previous;
    EXPECT_TRUE(copy.IsStatic());
    EXPECT_EQ(copy.GetMeshName(), "Rock");
    EXPECT_EQ(copy.GetStaticBuffers(), nullptr);
}

// Four parts of the mesh "rock": one left as loaded, two scaled alike, one
// moved; a copy of a scaled part is drawn as it is.
TEST_F(RenderObjectTest, AStaticPartIsDrawnTransformedFromBuffersSharedByEqualTransformsOnly)
{
    PublishedRenderer published;
    mesh->MakeStatic("rock");
    CPRenderObject first(nullptr), second(nullptr), moved(nullptr);
    for (CPRenderObject* part : {&first, &second, &moved}) part->CopyFrom(mesh.get());
    D3DXMATRIX scale, shift, identity;
    D3DXMatrixScaling(&scale, 3.0f, 2.0f, 0.5f);
    D3DXMatrixTranslation(&shift, 0.0f, 0.0f, 5.0f);
    D3DXMatrixIdentity(&identity);
    first.TransformVertices(scale);
    second.TransformVertices(scale);
    moved.TransformVertices(shift);
    // An identity transform keeps the mesh on the untransformed buffers the renderer returns for
    // "rock".
    mesh->TransformVertices(identity);
    CPRenderObject copy(nullptr);
    // Copied after first was scaled, so the copy carries the scaled buffers, not the loaded ones.
    copy.CopyFrom(&first);

    ASSERT_NE(first.GetStaticBuffers(), nullptr);
    EXPECT_EQ(first.GetStaticBuffers(), second.GetStaticBuffers());
    EXPECT_EQ(copy.GetStaticBuffers(), first.GetStaticBuffers());
    EXPECT_NE(mesh->GetStaticBuffers(), first.GetStaticBuffers());
    EXPECT_EQ(mesh->GetStaticBuffers(), published.render.GetStaticMeshBuffers("rock", nullptr, nullptr, 0, 0));
    const std::vector<Vertex48>& scaled = first.GetStaticBuffers()->vertices;
    ASSERT_EQ(scaled.size(), 3u);
    // Scaling by (3, 2, 0.5) takes (1, 0, 0), (0, 1, 0) and (0, 0, 1) to (3, 0, 0), (0, 2, 0) and
    // (0, 0, 0.5); the shift by (0, 0, 5) takes (1, 0, 0) to (1, 0, 5).
    ExpectNear(scaled[0].position, D3DXVECTOR3(3, 0, 0));
    ExpectNear(scaled[1].position, D3DXVECTOR3(0, 2, 0));
    ExpectNear(scaled[2].position, D3DXVECTOR3(0, 0, 0.5f));
    ExpectNear(mesh->GetStaticBuffers()->vertices[0].position, D3DXVECTOR3(1, 0, 0));
    ASSERT_NE(moved.GetStaticBuffers(), nullptr);
    ExpectNear(moved.GetStaticBuffers()->vertices[0].position, D3DXVECTOR3(1, 0, 5));
}

TEST(RenderBlockMaterial, ReplacesTheDrawablesMaterial)
{
    CPMaterial first(1, RefPtr<CPEffect>(), RefPtr<CPTextureBlock>());
    CPMaterial second(2, RefPtr<CPEffect>(), RefPtr<CPTextureBlock>());
    CPRenderObject part(nullptr);
    // The second call replaces the first material rather than keeping it; both live on the stack,
    // so the references are dropped at the end.
    RenderBlockSetMaterial(&part, &first);
    RenderBlockSetMaterial(&part, &second);
    RefPtr<CPMaterial> held;
    part.GetMaterial(held);
    EXPECT_EQ(held.Get(), &second);
    held = nullptr;
    part.SetMaterial(nullptr);
}

} // namespace
