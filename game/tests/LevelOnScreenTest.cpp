#include "game/tests/LevelLoadFixture.h"

#include "Render/PIVertexBuffer.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/tests/OffscreenFrame.h"
#include "Render/tests/TestDevice.h"
#include "core/RayQuery.h"
#include "game/tests/BoxMeshFixture.h"
#include "game/PLevelBranch.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 200;
const int kHeight = 150;
const D3DCOLOR kClearColour = 0x202020;
const D3DXQUATERNION kUnturned(0.0f, 0.0f, 0.0f, 1.0f);

// A level's placed objects as the race draws them, on the real device: the
// level's own tree walk queues what the view sees, and the render queue
// draws it into an offscreen frame, seen from straight above with y up the
// screen. The ground is left out, so that what is not drawn shows the clear
// colour.
class LevelOnScreen : public LevelLoad {
protected:
    LevelOnScreen() : m_screenWidth(g_screenWidth), m_screenHeight(g_screenHeight)
    {
        g_screenWidth = kWidth;
        g_screenHeight = kHeight;
        g_plane = 0.0f;
    }
    ~LevelOnScreen() override
    {
        g_screenWidth = m_screenWidth;
        g_screenHeight = m_screenHeight;
    }
    void SetUp() override
    {
        LevelLoad::SetUp();
        if (HasFatalFailure()) return;
        m_ring.reset(new CPIVertexBuffer(GetTestDevice(), 2, 1024, 2048, false));
        m_queue.reset(new CPRenderQueue(m_ring.get()));
        render.SetRenderQueue(m_queue.get());
        view.SetFieldOfView(1.0f);
        view.SetNearPlane(1.0f);
        view.SetFarPlane(500.0f);
        Look(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        LevelLoad::TearDown();
        render.SetRenderQueue(nullptr);
        m_queue.reset();
        m_ring.reset();
    }

    // From above the point, straight down.
    void Look(const D3DXVECTOR3& at, float height = 70.0f)
    {
        view.SetEye(at + D3DXVECTOR3(0.0f, 0.0f, height));
        view.SetTarget(at);
        view.SetUp(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        view.UpdateMatrices();
    }

    void Draw(CPLevel& level)
    {
        IDirect3DDevice9* device = GetTestDevice();
        OffscreenFrame frame(device, kWidth, kHeight);
        render.SetDefaultStates();
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTransform(D3DTS_VIEW, &view.GetViewMatrix());
        device->SetTransform(D3DTS_PROJECTION, &view.GetProjectionMatrix());
        render.SetViewProjection(view.GetViewProjection());
        // The level's own choice of tree.
        if (level.quadTree) {
            level.quadTree->Render(view);
        } else {
            ASSERT_TRUE(level.branchTree);
            level.branchTree->Render(view);
        }
        frame.Draw(kClearColour, [&]() { m_queue->DrawBlocks(device); });
        m_queue->ClearFrame();
        m_frame = &frame;
        for (Spot& spot : spots) spot.drawn = PixelAt(spot.at) != kClearColour;
        m_frame = nullptr;
    }

    // "<name>.rdf" of its own mesh file of box parts, placed and read as
    // a p3d mesh or as a plain one.
    void WriteBoxDescription(const std::string& name, const std::vector<MeshPartData>& parts, bool p3d)
    {
        const std::string meshFile = name + (p3d ? ".p3d" : ".msh");
        FixtureWriter mesh;
        WriteStaticMeshFile(mesh, parts, p3d);
        WriteFile("Data\\Meshes\\" + meshFile, mesh.GetBytes());
        WriteFile("Data\\Meshes\\" + name + ".rdf", DescriptionWriter(meshFile).GetText());
    }

    // Whether something was drawn over a point on the ground.
    struct Spot {
        D3DXVECTOR3 at;
        bool drawn;
    };
    void Watch(const D3DXVECTOR3& at) { spots.push_back(Spot{at, false}); }

    CPPerspectiveCamera view;
    std::vector<Spot> spots;

private:
    DWORD PixelAt(const D3DXVECTOR3& point) const
    {
        D3DXVECTOR3 screen;
        render.WorldToScreen(&screen, point);
        return m_frame->At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    int m_screenWidth;
    int m_screenHeight;
    std::unique_ptr<CPIVertexBuffer> m_ring;
    std::unique_ptr<CPRenderQueue> m_queue;
    const OffscreenFrame* m_frame = nullptr;
};

// The house's mesh is a box reaching 4 along x and 5 along y from its
// place. Two houses of that one mesh: the left one as loaded, the right one
// three times as wide and twice as deep.
TEST_F(LevelOnScreen, EachObjectIsDrawnAtItsRecordsScaleAndNoOtherOfItsMeshChanges)
{
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    const D3DXVECTOR3 left(-20.0f, 0.0f, 0.0f), right(20.0f, 0.0f, 0.0f);
    content.objects.push_back(LevelObjectRecord("house", left, kUnturned, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    content.objects.push_back(LevelObjectRecord("house", right, kUnturned, D3DXVECTOR3(3.0f, 2.0f, 0.5f)));
    CPLevel& level = LoadContent("scaled", content);
    ASSERT_TRUE(loaded) << Errors(level);
    struct Case {
        D3DXVECTOR3 offset;
        bool plain;
        bool scaled;
    };
    const Case cases[] = {
        {D3DXVECTOR3(3.0f, 4.0f, 0.0f), true, true},   {D3DXVECTOR3(-9.0f, 0.0f, 0.0f), false, true},
        {D3DXVECTOR3(0.0f, 8.0f, 0.0f), false, true},  {D3DXVECTOR3(6.0f, -7.0f, 0.0f), false, true},
        {D3DXVECTOR3(14.0f, 0.0f, 0.0f), false, false}, {D3DXVECTOR3(0.0f, -12.0f, 0.0f), false, false},
    };
    for (const Case& c : cases) {
        Watch(left + c.offset);
        Watch(right + c.offset);
    }
    Draw(level);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const D3DXVECTOR3& offset = cases[i].offset;
        EXPECT_EQ(spots[2 * i].drawn, cases[i].plain) << "as loaded, at " << offset.x << ", " << offset.y;
        EXPECT_EQ(spots[2 * i + 1].drawn, cases[i].scaled) << "scaled, at " << offset.x << ", " << offset.y;
    }
}

// The right house of the test before, three times as wide, twice as deep
// and half as high: it reaches from 8 to 32 along x and 10 either side
// along y, where its mesh as loaded reaches from 16 to 24 and 5 either side.
TEST_F(LevelOnScreen, AScaledObjectIsSeenAndHitWhereItsScaledMeshReaches)
{
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    const D3DXVECTOR3 house(20.0f, 0.0f, 0.0f);
    content.objects.push_back(LevelObjectRecord("house", house, kUnturned, D3DXVECTOR3(3.0f, 2.0f, 0.5f)));
    CPLevel& level = LoadContent("scaled", content);
    ASSERT_TRUE(loaded) << Errors(level);

    // A view whose left edge runs between the two: only the scaled house
    // reaches into it.
    Look(D3DXVECTOR3(40.0f, 0.0f, 0.0f), 20.0f);
    Watch(D3DXVECTOR3(30.0f, 0.0f, 3.0f));
    Draw(level);
    EXPECT_TRUE(spots[0].drawn);

    // A shot beside the mesh as loaded, into the scaled house's near face.
    RayQuery query;
    query.origin = D3DXVECTOR3(30.0f, -30.0f, 1.0f);
    query.direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    query.distance = 100.0f;
    ASSERT_TRUE(level.CrossPlayerRay(query));
    EXPECT_EQ(query.hitObject.Get(), level.levelObjects.front().Get());
    EXPECT_NEAR(query.distance, 20.0f, 1e-3f);
}

// The same house and view as before, the level split by its quadtree: the
// house's place lies outside the view, its scaled mesh reaches into it.
TEST_F(LevelOnScreen, TheQuadTreeDrawsAnObjectWhoseMeshReachesIntoTheViewFromOutside)
{
    g_quadlevels = 1;
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    content.objects.push_back(
        LevelObjectRecord("house", D3DXVECTOR3(20.0f, 0.0f, 0.0f), kUnturned, D3DXVECTOR3(3.0f, 2.0f, 0.5f)));
    CPLevel& level = LoadContent("scaled", content);
    ASSERT_TRUE(loaded && level.quadTree) << Errors(level);
    Look(D3DXVECTOR3(40.0f, 0.0f, 0.0f), 20.0f);
    Watch(D3DXVECTOR3(30.0f, 0.0f, 3.0f));
    Draw(level);
    EXPECT_TRUE(spots[0].drawn);
}

// The flat "land" mesh faces up and is drawn from above only; mirrored
// along one axis, a part shows the faces it shows as loaded. A shed whose
// box stands 3 along x off its place, mirrored too, stands 3 the other way
// and is hit on the face nearest to the shot.
TEST_F(LevelOnScreen, AMirroredObjectShowsItsFacesAndIsHitOnItsNearSide)
{
    WriteBoxDescription(
        "shed", {level_test::BoxPart("shed", D3DXVECTOR3(3.0f, 0.0f, 1.0f), D3DXVECTOR3(1.0f, 2.0f, 1.0f))}, false);
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    const D3DXVECTOR3 left(-25.0f, 0.0f, 0.0f), right(25.0f, 0.0f, 0.0f), shed(0.0f, 20.0f, 0.0f);
    content.objects.push_back(LevelObjectRecord("land", left, kUnturned, D3DXVECTOR3(-1.5f, 1.0f, 1.0f)));
    content.objects.push_back(LevelObjectRecord("land", right, kUnturned, D3DXVECTOR3(1.0f, -0.5f, 2.0f)));
    content.objects.push_back(LevelObjectRecord("shed", shed, kUnturned, D3DXVECTOR3(-1.0f, 1.0f, 1.0f)));
    CPLevel& level = LoadContent("mirrored", content);
    ASSERT_TRUE(loaded) << Errors(level);
    Watch(left + D3DXVECTOR3(12.0f, 7.0f, 0.0f));
    Watch(right + D3DXVECTOR3(-7.0f, 3.0f, 0.0f));
    Draw(level);
    EXPECT_TRUE(spots[0].drawn);
    EXPECT_TRUE(spots[1].drawn);

    RayQuery query;
    query.origin = D3DXVECTOR3(-3.0f, 0.0f, 1.0f);
    query.direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    query.distance = 100.0f;
    ASSERT_TRUE(level.CrossPlayerRay(query));
    EXPECT_NEAR(query.distance, 18.0f, 1e-3f) << "the shed's near face is 2 short of its place";
}

// A p3d mesh of two parts, a post and a rail reaching from it along x,
// has no physics of its own: its parts are scaled, and each part bounds
// itself by its mesh. Four times as long, the rail reaches into a view
// that its mesh as loaded stays out of.
TEST_F(LevelOnScreen, APartThatBoundsItselfByItsMeshIsSeenAtItsScaledSize)
{
    MeshPartData post = level_test::BoxPart("post", D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    MeshPartData rail = level_test::BoxPart("rail", D3DXVECTOR3(3.0f, 0.0f, 1.0f), D3DXVECTOR3(2.0f, 0.5f, 0.5f));
    post.placement = rail.placement = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    WriteBoxDescription("fence", {post, rail}, true);
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    content.objects.push_back(
        LevelObjectRecord("fence", D3DXVECTOR3(20.0f, 0.0f, 0.0f), kUnturned, D3DXVECTOR3(4.0f, 1.0f, 1.0f)));
    CPLevel& level = LoadContent("fenced", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_FALSE(level.levelObjects.front()->GetPhysicData());
    Look(D3DXVECTOR3(50.0f, 0.0f, 0.0f), 20.0f);
    Watch(D3DXVECTOR3(38.0f, 0.0f, 1.5f));
    Draw(level);
    EXPECT_TRUE(spots[0].drawn);
}

// The corners a part is drawn at: the vertices it is drawn from (its
// shared buffers' when it is static scenery) under its world matrix.
std::vector<D3DXVECTOR3> DrawnCorners(CPGameObject& part)
{
    CPRenderObject* mesh = part.GetRenderObject();
    const std::vector<Vertex48>& vertices =
        mesh->IsStatic() && mesh->GetStaticBuffers() ? mesh->GetStaticBuffers()->vertices : mesh->GetLocalVertices();
    std::vector<D3DXVECTOR3> corners;
    for (const Vertex48& vertex : vertices) {
        D3DXVECTOR3 corner;
        D3DXVec3TransformCoord(&corner, &vertex.position, &part.GetWorldMatrix());
        corners.push_back(corner);
    }
    return corners;
}

// A p3d fence of a post at its place, a rail placed off it and turned 30
// degrees about z, and a cap placed along the rail: scaled, the whole fence
// stretches as one, each part keeping its place in it, rather than each
// part about its own place. The same fence at scale 1 elsewhere gives the
// corners as loaded.
TEST_F(LevelOnScreen, APlacedPartOfAScaledObjectKeepsItsPlaceInTheObject)
{
    const float halfTurn = 15.0f * D3DX_PI / 180.0f;
    MeshPartData post = level_test::BoxPart("post", D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    MeshPartData rail = level_test::BoxPart("rail", D3DXVECTOR3(0.0f, 0.0f, 0.5f), D3DXVECTOR3(0.25f, 2.0f, 0.5f));
    MeshPartData cap = level_test::BoxPart("cap", D3DXVECTOR3(0.0f, 0.0f, 0.2f), D3DXVECTOR3(0.3f, 0.4f, 0.2f));
    post.placement = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    rail.placement = {3.0f, -1.0f, 0.5f, 0.0f, 0.0f, std::sin(halfTurn), std::cos(halfTurn)};
    cap.placement = {0.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    rail.children = {cap};
    WriteBoxDescription("fence", {post, rail}, true);
    const D3DXVECTOR3 asLoaded(-20.0f, 0.0f, 0.0f), scaled(20.0f, 0.0f, 0.0f), scale(4.0f, 1.5f, 0.5f);
    LevelFileContent content = PlayerOnly();
    content.objects[0].position = D3DXVECTOR3(0.0f, -40.0f, 0.0f);
    content.objects.push_back(LevelObjectRecord("fence", asLoaded, kUnturned, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    content.objects.push_back(LevelObjectRecord("fence", scaled, kUnturned, scale));
    CPLevel& level = LoadContent("fenced", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_EQ(level.levelObjects.size(), 2u);

    for (const char* name : {"post", "rail", "cap"}) {
        RefPtr<CPGameObject> plain = level.levelObjects.front()->FindChild(name);
        RefPtr<CPGameObject> stretched = level.levelObjects.back()->FindChild(name);
        ASSERT_TRUE(plain && stretched) << name;
        const std::vector<D3DXVECTOR3> loadedCorners = DrawnCorners(*plain);
        const std::vector<D3DXVECTOR3> scaledCorners = DrawnCorners(*stretched);
        ASSERT_EQ(scaledCorners.size(), loadedCorners.size()) << name;
        for (size_t i = 0; i < loadedCorners.size(); ++i) {
            const D3DXVECTOR3 fromPlace = loadedCorners[i] - asLoaded;
            const D3DXVECTOR3 expected = scaled + D3DXVECTOR3(fromPlace.x * scale.x, fromPlace.y * scale.y,
                                                              fromPlace.z * scale.z);
            EXPECT_NEAR(scaledCorners[i].x, expected.x, 1e-4f) << name << " corner " << i;
            EXPECT_NEAR(scaledCorners[i].y, expected.y, 1e-4f) << name << " corner " << i;
            EXPECT_NEAR(scaledCorners[i].z, expected.z, 1e-4f) << name << " corner " << i;
        }
    }
}

} // namespace
