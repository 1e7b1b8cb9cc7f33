/*
 * Checks what CPLevel::Load builds from a level file and the game data, and how a loaded level
 * behaves over a frame, all through the LevelLoad fixture, which publishes the engine's single
 * objects before each test. Each test loads through Load or through LoadContent, which first
 * writes its records to Data\Levels; both drop the previous level and clear the game log, so a
 * loop can reload freely and Log() holds only the last load's lines. Frame behaviour is checked by
 * installing a CPRenderQueue, calling CPLevel::Update and asking which drawables the queue's frame
 * blocks hold. The fixture's destructor restores g_rolling, g_plane, g_quadlevels and g_static, so
 * tests set those freely. Each test puts back any other global it changes, such as the render
 * queue, the shadow matrix, the frame delta, the level clock or the problem log's sink.
 */
#include "game/tests/LevelLoadFixture.h"

#include "Render/PAnimatedObject.h"
#include "Render/PIVBlock.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMaterial.h"
#include "Render/PRenderQueue.h"
#include "Render/RenderLog.h"
#include "Render/PTexture.h"
#include "Render/tests/MeshFixtures.h"
#include "core/FrameClock.h"
#include "Render/PRenderObject.h"
#include "core/ShadowMatrix.h"
#include "game/LevelClock.h"
#include "game/PLevelBranch.h"
#include "game/PLine.h"
#include "game/tests/SplineFixtures.h"
#include "physics/PPhysicData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>

namespace {

TEST_F(LevelLoad, LevelOneLoadsItsRecordsIntoTheLevel)
{
    // level1 is the content WriteLevelOne put in the test's folder during the fixture's SetUp, so
    // every expected value below follows from that content and not from the shipped game data.
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_EQ(level.levelNumber, 1);
    EXPECT_EQ(level.width, 3000.0f);
    EXPECT_EQ(level.gridColumns, 300);
    // The cell count is 300 × 300 = 90000, as many rows as columns.
    EXPECT_EQ(level.gridCells.size(), 90000u);
    // RecordingSkyMaker notes the file name and returns no sky, so this also shows that a load
    // goes on and succeeds without a sky object.
    EXPECT_EQ(skies.made, std::vector<std::string>{"skyscape1.txt"});
    ASSERT_EQ(level.checkpoints.size(), 2u);
    EXPECT_EQ(level.checkpoints[0].timeAllowance, 30.0f);
    EXPECT_EQ(level.checkpoints[1].timeAllowance, 45.5f);
    EXPECT_EQ(level.checkpoints[1].checkpoint->GetName(), "checkpoint_a");
    EXPECT_EQ(level.nitroZones.size(), 1u);
    ASSERT_EQ(level.sourcePoints.count("tank"), 1u);
    // The key is the part of the record name after src_, so "tank" is looked up here; count() is
    // asserted first because operator[] would insert a default point for a missing key.
    EXPECT_EQ(level.sourcePoints["tank"], D3DXVECTOR3(40.0f, 50.0f, 0.0f));
    ASSERT_EQ(level.placedObjects.size(), 1u);
    EXPECT_EQ(level.placedObjects.front()->GetName(), "barrel");
    // checkpoints, nitro zone, two bonus objects and the house
    EXPECT_EQ(level.levelObjects.size(), 6u);
    EXPECT_EQ(level.opponentModels, (std::vector<std::string>{"tvr1", "tvr2", "tvr3"}));
    ASSERT_EQ(level.opponents.size(), 3u);
    ASSERT_TRUE(level.routeSpline && level.leftSpline && level.rightSpline);
    EXPECT_EQ(level.routeSpline->GetSplineName(), "c_path");
    EXPECT_EQ(level.leftSpline->GetSplineName(), "left");
    EXPECT_EQ(level.rightSpline->GetSplineName(), "right");
    // An empty game log means no record of level1 was refused, replaced or left out during the
    // load.
    EXPECT_TRUE(Log().empty()) << Errors(level);
}

TEST_F(LevelLoad, LightAmbientAndShadowMatrixAreTheLevelsOwn)
{
    // The load overwrites the global g_shadowMatrix, so it is saved here and written back at the
    // end for the tests that follow.
    const D3DXMATRIX saved = g_shadowMatrix;
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_EQ(level.light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(level.light.Range, 10000.0f);
    EXPECT_EQ(D3DXVECTOR3(level.light.Direction), D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    // 0.99609375 is exactly 255/256, a value a float holds without rounding, which is what lets
    // these colour channels be compared with EXPECT_EQ.
    EXPECT_EQ(level.light.Diffuse.r, 0.99609375f);
    EXPECT_EQ(level.light.Specular.b, 0.99609375f);
    EXPECT_EQ(level.light.Diffuse.a, 0.0f);
    EXPECT_EQ(level.light.Ambient.r, 0.0f);
    EXPECT_EQ(level.ambientColour, 0xFF7F7F7Fu);
    EXPECT_EQ(render.GetAmbient(), 0xFF7F7F7Fu);
    EXPECT_EQ(render.GetAmbientColour(), D3DXCOLOR(0.5f, 0.5f, 0.5f, 1.0f));
    // A point 2 above the ground falls straight down onto z = 0.5.
    D3DXVECTOR3 shadow;
    // x and y pass through unchanged and only z moves, so the matrix projects along z onto the
    // plane at the height g_plane, which the fixture's constructor sets to 0.5.
    const D3DXVECTOR3 point(3.0f, -4.0f, 2.0f);
    D3DXVec3TransformCoord(&shadow, &point, &g_shadowMatrix);
    EXPECT_NEAR(shadow.x, 3.0f, 1e-5f);
    EXPECT_NEAR(shadow.y, -4.0f, 1e-5f);
    EXPECT_NEAR(shadow.z, 0.5f, 1e-5f);
    g_shadowMatrix = saved;
}

// Each row loads a small level of its own records; the player's record
// comes first in every one, so the level always has a car.
TEST_F(LevelLoad, RecordNamesDecideWhatTheyYield)
{
    // A row: a label for failure messages, the records appended after the player's, the single and
    // time flags handed to Load, and the check run on the level that results.
    struct Case {
        const char* what;
        std::vector<LevelObjectRecord> records;
        bool single;
        bool time;
        std::function<void(CPLevel&)> check;
    };
    const D3DXVECTOR3 here(10.0f, 20.0f, 0.0f);
    // The rows are independent: each one rewrites records.lvl and loads it into a new level.
    const Case cases[] = {
        {"a later player record replaces an earlier one; digits are stripped",
         {LevelObjectRecord("player7", D3DXVECTOR3(1, 2, 3)), LevelObjectRecord("player", D3DXVECTOR3(4, 5, 6))},
         false, false, [](CPLevel& level) { EXPECT_EQ(level.playerStartPosition, D3DXVECTOR3(4, 5, 6)); }},
        {"enemy1, enemy12 and enemy each add an opponent; this level's have no cars and are left out",
         {LevelObjectRecord("enemy1", here), LevelObjectRecord("enemy12", here), LevelObjectRecord("enemy", here)},
         false, false,
         [](CPLevel& level) {
             // Three starts are recorded, yet with no opponent model names no opponent is built,
             // and each of the three starts adds one line to the game log.
             EXPECT_EQ(level.opponentStarts.size(), 3u);
             EXPECT_TRUE(level.opponentModels.empty());
             EXPECT_TRUE(level.opponents.empty());
             EXPECT_EQ(Log().size(), 3u);
         }},
        {"in time mode opponents are ignored", {LevelObjectRecord("enemy1", here)}, false, true,
         [](CPLevel& level) {
             // Time mode is the fourth argument of Load; with it set, the enemy record builds
             // neither an opponent nor a model name.
             EXPECT_TRUE(level.opponents.empty());
             EXPECT_TRUE(level.opponentModels.empty());
         }},
        {"a checkpoint with an allowance", {LevelObjectRecord("checkpoint2,30", here)}, false, false,
         [](CPLevel& level) {
             ASSERT_EQ(level.checkpoints.size(), 1u);
             // The piece after the comma becomes the allowance, and the digits before it are
             // stripped from the object's name, so "checkpoint2,30" yields a checkpoint named
             // checkpoint with 30 seconds.
             EXPECT_EQ(level.checkpoints[0].timeAllowance, 30.0f);
             EXPECT_EQ(level.checkpoints[0].checkpoint->GetName(), "checkpoint");
         }},
        {"a checkpoint without a second piece gives 0", {LevelObjectRecord("checkpoint_a", here)}, false, false,
         [](CPLevel& level) {
             ASSERT_EQ(level.checkpoints.size(), 1u);
             EXPECT_EQ(level.checkpoints[0].timeAllowance, 0.0f);
         }},
        {"single mode skips checkpoints entirely", {LevelObjectRecord("checkpoint2,30", here)}, true, false,
         [](CPLevel& level) {
             // In single mode the checkpoint record builds nothing at all, not even a level
             // object.
             EXPECT_TRUE(level.checkpoints.empty());
             EXPECT_TRUE(level.levelObjects.empty());
         }},
        {"source points keep the key after src_", {LevelObjectRecord("src_tank2", here), LevelObjectRecord("src1", here)},
         false, false,
         [&here](CPLevel& level) {
             // "src_tank2" keeps "tank" once its trailing digits go; "src1" has nothing after the
             // prefix and its digits, so it is stored under the empty key, and both points land at
             // here.
             EXPECT_EQ(level.sourcePoints.size(), 2u);
             EXPECT_EQ(level.sourcePoints["tank"], here);
             EXPECT_EQ(level.sourcePoints[""], here);
         }},
        {"start posts make no object",
         {LevelObjectRecord("stolb_start_left", D3DXVECTOR3(1, 8, 0)),
          LevelObjectRecord("stolb_start_right3", D3DXVECTOR3(5, 2, 0))},
         false, false,
         [](CPLevel& level) {
             EXPECT_TRUE(level.levelObjects.empty());
             // The direction runs from the right post to the left one, (1, 8, 0) − (5, 2, 0) =
             // (−4, 6, 0), and the start point is their midpoint, ((1 + 5) / 2, (8 + 2) / 2, 0) =
             // (3, 5, 0).
             EXPECT_EQ(level.startLineDirection, D3DXVECTOR3(-4, 6, 0));
             EXPECT_EQ(level.startPoint, D3DXVECTOR3(3, 5, 0));
         }},
        {"numbered objects name their description after the number and one separator",
         {LevelObjectRecord("chk12_barrel", here), LevelObjectRecord("chk_barrel", here)}, false, false,
         [](CPLevel& level) {
             // Both records become placed objects whose name is the text after the number and one
             // separator, "barrel" in each case, and neither is added to levelObjects.
             ASSERT_EQ(level.placedObjects.size(), 2u);
             EXPECT_EQ(level.placedObjects.back()->GetName(), "barrel");
             EXPECT_TRUE(level.levelObjects.empty());
         }},
        {"arrow_blue is a nitro zone", {LevelObjectRecord("arrow_blue4", here)}, false, false,
         [](CPLevel& level) {
             // A nitro zone is still a level object as well, so it shows in both lists.
             EXPECT_EQ(level.nitroZones.size(), 1u);
             EXPECT_EQ(level.levelObjects.size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        LevelFileContent content;
        content.objects.push_back(LevelObjectRecord("player", D3DXVECTOR3(10, 10, 0)));
        content.objects.insert(content.objects.end(), c.records.begin(), c.records.end());
        // Load drops the previous row's level before building this one, so the reference returned
        // is valid only until the next row.
        CPLevel& level = LoadContent("records", content, c.single, c.time);
        ASSERT_TRUE(loaded) << c.what;
        // From here every failure in the row's check carries the row's label; the ASSERT above
        // carries it explicitly.
        SCOPED_TRACE(c.what);
        c.check(level);
    }
}

TEST_F(LevelLoad, LevelNumbersComeOnlyFromTheExactNames)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {{"level1", 1}, {"level10", 10}, {"Level1", 0}, {"level11", 0}, {"level0", 0}};
    for (const auto& c : cases) {
        CPLevel& level = LoadContent(c.name, PlayerOnly());
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(level.levelNumber, c.number) << c.name;
    }
}

TEST_F(LevelLoad, TheLastSplineOfANameIsTheOneKept)
{
    LevelFileContent content = PlayerOnly();
    // All three circles are centred on the origin; the first two keep the same default name and
    // the third is renamed below.
    content.splines = {CirclePath(D3DXVECTOR3(0, 0, 0), 50.0f), CirclePath(D3DXVECTOR3(0, 0, 0), 80.0f),
                       CirclePath(D3DXVECTOR3(0, 0, 0), 60.0f)};
    content.splines[2].name = "other";
    CPLevel& level = LoadContent("splines", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_TRUE(level.routeSpline);
    // The route's length matches the circle of radius 80, the later of the two splines that share
    // a name, not the one of radius 50 read first.
    EXPECT_EQ(level.routeSpline->GetTotalLength(),
              spline_test::LoadSpline(CirclePath(D3DXVECTOR3(0, 0, 0), 80.0f))->GetTotalLength());
    // No spline here has the left spline's name, so leftSpline stays empty.
    EXPECT_FALSE(level.leftSpline);
}

// Scene objects take the conjugate of the stored rotation; cars keep it and
// start 2 above their record.
TEST_F(LevelLoad, PlacesSceneObjectsAndCarsEachTheirOwnWay)
{
    D3DXQUATERNION turned;
    // This axis is of unit length (0.2304 + 0.36 + 0.4096 = 1), so the quaternion is a pure
    // rotation of 0.9 radians.
    const D3DXVECTOR3 axis(0.48f, -0.6f, 0.64f);
    D3DXQuaternionRotationAxis(&turned, &axis, 0.9f);
    LevelFileContent content;
    content.objects = {LevelObjectRecord("player", D3DXVECTOR3(5, 6, 7), turned),
                       LevelObjectRecord("enemy1", D3DXVECTOR3(-5, 6, 1), turned),
                       LevelObjectRecord("house", D3DXVECTOR3(30, -40, 2), turned, D3DXVECTOR3(2, 3, 0.5f))};
    CPLevel& level = LoadContent("level1", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_EQ(level.levelObjects.size(), 1u);
    CPGameObject& house = *level.levelObjects.front();
    EXPECT_EQ(*house.GetPositionRef(), D3DXVECTOR3(30, -40, 2));
    // The conjugate of a unit quaternion negates x, y and z and keeps w, which is the inverse
    // rotation.
    EXPECT_EQ(*house.GetRotationRef(), D3DXQUATERNION(-turned.x, -turned.y, -turned.z, turned.w));
    EXPECT_TRUE(house.GetSharedGeometry());
    EXPECT_TRUE(house.GetCollision());
    EXPECT_FALSE(house.GetShadowFlag());
    EXPECT_TRUE(house.IsStarted());
    ASSERT_EQ(level.opponents.size(), 1u);
    // The enemy's record is at z = 1 and its car starts at z = 3; the player's goes from 7 to 9,
    // the same lift of 2 for both.
    EXPECT_EQ(*level.opponents[0]->GetPositionRef(), D3DXVECTOR3(-5, 6, 3));
    EXPECT_EQ(*level.opponents[0]->GetRotationRef(), turned);
    EXPECT_EQ(*level.player->GetPositionRef(), D3DXVECTOR3(5, 6, 9));
    EXPECT_EQ(*level.player->GetRotationRef(), turned);
    EXPECT_TRUE(level.player->IsStarted());
}

// The house's mesh is a box of half extents (4, 5, 3) standing on z = 0.
TEST_F(LevelLoad, ScaleIsBakedIntoMeshesOnlyWithoutPhysics)
{
    LevelFileContent content = PlayerOnly();
    content.objects.push_back(LevelObjectRecord("house", D3DXVECTOR3(0, 0, 0), D3DXQUATERNION(0, 0, 0, 1),
                                                D3DXVECTOR3(2, 3, 0.5f)));
    content.objects.push_back(LevelObjectRecord("zil_130_", D3DXVECTOR3(50, 0, 0), D3DXQUATERNION(0, 0, 0, 1),
                                                D3DXVECTOR3(2, 3, 0.5f)));
    CPLevel& level = LoadContent("scaled", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_EQ(level.levelObjects.size(), 2u);
    // Takes the component-wise maximum over the mesh's local vertices, starting from −1e9 so that
    // any real vertex wins on every axis.
    auto highest = [](CPGameObject& object) {
        D3DXVECTOR3 top(-1e9f, -1e9f, -1e9f);
        for (const Vertex48& vertex : object.GetRenderObject()->GetLocalVertices()) {
            D3DXVec3Maximize(&top, &top, &vertex.position);
        }
        return top;
    };
    // The box's top corner (4, 5, 6), scaled by the record's (2, 3, 0.5), becomes (8, 15, 3).
    EXPECT_EQ(highest(*level.levelObjects.front()), D3DXVECTOR3(8.0f, 15.0f, 3.0f));
    CPGameObject& car = *level.levelObjects.back();
    ASSERT_TRUE(car.GetPhysicData());
    // The model with physic data keeps its mesh as written, whatever scale its record gave.
    EXPECT_EQ(highest(car), D3DXVECTOR3(1.0f, 2.0f, 0.6f));
}

TEST_F(LevelLoad, TheGroundIsOneQuadOverTheWholeLevel)
{
    // The effect file is written so that the ground's material can load it; its name is checked
    // further down.
    WriteFile("Data\\Effects\\terrain2.fx", "effect technique main");
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_TRUE(level.planeObject);
    CPRenderObject* ground = level.planeObject->GetRenderObject();
    ASSERT_NE(ground, nullptr);
    // Two triangles share the diagonal from vertex 0 to vertex 2 and together cover the quad.
    EXPECT_EQ(ground->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const std::vector<Vertex48>& vertices = ground->GetLocalVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // Each row holds x, y, tex0 u, tex0 v, tex1 u, tex1 v; the 3000-unit width puts the corners at
    // ±1500, tex0 spans the level once, and tex1 reaches 600, one repeat every 5 units.
    const float expected[4][6] = {{-1500, -1500, 0, 0, 0, 0},
                                  {1500, -1500, 1, 0, 600, 0},
                                  {1500, 1500, 1, 1, 600, 600},
                                  {-1500, 1500, 0, 1, 0, 600}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].position, D3DXVECTOR3(expected[i][0], expected[i][1], -0.6f)) << i;
        EXPECT_EQ(vertices[i].tex0, D3DXVECTOR2(expected[i][2], expected[i][3])) << i;
        EXPECT_EQ(vertices[i].tex1, D3DXVECTOR2(expected[i][4], expected[i][5])) << i;
        EXPECT_EQ(vertices[i].normal, D3DXVECTOR3(0, 0, 1)) << i;
        EXPECT_EQ(vertices[i].diffuse, 0xFFFFFFFFu) << i;
        EXPECT_EQ(vertices[i].specular, 0u) << i;
    }
    EXPECT_FALSE(level.planeObject->GetPhysicData());
    EXPECT_TRUE(level.planeObject->GetSharedGeometry());
    // Drawn from these vertices, not from the device buffers of the file's
    // own small patch.
    EXPECT_FALSE(ground->IsStatic());
    EXPECT_EQ(ground->GetStaticBuffers(), nullptr);
    EXPECT_EQ(ground->GetWorldVertices().size(), 4u);
    RefPtr<CPMaterial> material;
    ground->GetMaterial(material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetType(), 17);
    EXPECT_EQ(material->GetEffect()->GetName(), "terrain2.fx");
    ASSERT_EQ(material->GetTextureBlock()->GetTextureCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CPTexture& texture = *material->GetTextureBlock()->GetTexture(i);
        EXPECT_EQ(texture.GetName(), i == 0 ? "level1\\color.dds" : "level1\\detail1.dds");
        // A width of 4 shows that the level's own small image was loaded and not the 2 × 2 error
        // texture the fixture writes.
        EXPECT_EQ(texture.GetWidth(), 4) << "the demo level's own image";
    }

    // With g_plane at 0 no ground object is built at all; the fixture's destructor restores the
    // setting afterwards.
    g_plane = 0.0f;
    CPLevel& flat = Load("level1");
    ASSERT_TRUE(loaded) << Errors(flat);
    EXPECT_FALSE(flat.planeObject);
}

TEST_F(LevelLoad, RoadPhysicsFillsTheCarWorldsRoadTables)
{
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_TRUE(level.roadPhysics);
    // The count comes from level1's road spline; a nonzero simulator shows that the car world was
    // set up along with it.
    EXPECT_EQ(world.GetRoadTriangleCount(), 128);
    EXPECT_NE(world.GetSimulator(), nullptr);
    // The road lies at 0 under the route, whatever height the splines had.
    EXPECT_NEAR(world.GetGroundHeight(D3DXVECTOR3(100.0f, 0.0f, 7.0f)), 0.0f, 1e-5f);
    // The route's first line lies at z = 0, and right after the load it is also the line nearest
    // the player.
    CPLine* first = level.routeSpline->GetFirstLine();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->start.z, 0.0f);
    EXPECT_EQ(first->centre.z, 0.0f);
    EXPECT_EQ(level.nearestLine, first);
}

TEST_F(LevelLoad, ALevelLoadedAgainKeepsItsRoadTables)
{
    // The first level is dropped when the second Load starts, and the road tables then hold the
    // same 128 triangles, neither emptied by the drop nor doubled by the reload.
    Load("level1");
    CPLevel& again = Load("level1");
    ASSERT_TRUE(loaded) << Errors(again);
    EXPECT_EQ(world.GetRoadTriangleCount(), 128);
}

TEST_F(LevelLoad, CameraPresetsComeFromTheCarDescriptions)
{
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    const CameraPreset& first = level.cameraPresets[0];
    EXPECT_EQ(first.distance, 8.5f);
    EXPECT_EQ(first.height, 2.5f);
    EXPECT_EQ(first.angleDivisor, 3.0f);
    EXPECT_EQ(first.distanceDivisor, 4.0f);
    EXPECT_EQ(first.blur, 0.25f);
    const CameraPreset& second = level.cameraPresets[1];
    EXPECT_EQ(second.distance, 12.0f) << "the player's camera2 comes after the opponents' camera";
    EXPECT_EQ(second.angleDivisor, 5.0f);
    EXPECT_EQ(second.blur, 0.5f);
    EXPECT_EQ(level.cameraPresets[2].distance, 1.5f);
    EXPECT_EQ(level.cameraPresets[2].height, 1.25f);
    EXPECT_EQ(level.cameraPresets[2].blur, 0.75f);
    EXPECT_EQ(level.cameraPresets[2].angleDivisor, 0.0f);
    EXPECT_EQ(level.camera1Angle, 12.0f);
    EXPECT_EQ(level.camera2Angle, 20.0f);
    EXPECT_EQ(level.fov1, 55.0f);
    EXPECT_EQ(level.fov2, 65.0f);
    // 20 degrees × 0.017453292 (π/180) is about 0.349 radians, so the camera's angle is kept in
    // radians.
    EXPECT_NEAR(level.camera->GetAngle(), 20.0f * 0.017453292f, 1e-6f) << "camera2's angle is the last one";
    EXPECT_EQ(level.cameraMode, 0);
    // Camera mode 0 starts at the first preset's distance, 8.5, and the camera aims for it.
    EXPECT_EQ(level.cameraDistance, 8.5f);
    EXPECT_EQ(level.camera->GetTargetDistance(), 8.5f);
    // Every opponent gets the same limits from the shared opponent description.
    for (const RefPtr<CPGameObject>& opponent : level.opponents) {
        const CPPlayer& racer = static_cast<CPPlayer&>(*opponent);
        EXPECT_EQ(racer.cameraMin, 2) << "truncated";
        EXPECT_EQ(racer.cameraMax, 40);
    }
}

TEST_F(LevelLoad, OpponentsOnlySetTheSecondPresetWithoutAPlayersCamera2)
{
    // The demo car of this row has the opponents' description.
    WriteFile("Data\\Meshes\\plain.rdf", "mesh=level1_car.p3d\r\ndescription=tvr1.xml\r\n");
    // data.carKey picks the player's description, so the player now loads plain.rdf.
    data.carKey = "plain";
    LevelFileContent content = PlayerOnly();
    content.objects.push_back(LevelObjectRecord("enemy", D3DXVECTOR3(0, 0, 0)));
    CPLevel& level = LoadContent("level1", content);
    ASSERT_TRUE(loaded) << Errors(level);
    // The second preset comes from the opponents' camera element: distance 9, height 3 and an
    // angle of 18.
    EXPECT_EQ(level.cameraPresets[1].distance, 9.0f);
    EXPECT_EQ(level.cameraPresets[1].height, 3.0f);
    EXPECT_EQ(level.camera2Angle, 18.0f);
    EXPECT_EQ(level.cameraPresets[0].distance, 9.0f) << "the player's own camera element";
    EXPECT_EQ(level.cameraPresets[0].angleDivisor, 0.0f) << "absent attributes leave the value";
    EXPECT_EQ(level.camera1Angle, 18.0f);
    // 18 degrees converted to radians, as in the test above.
    EXPECT_NEAR(level.camera->GetAngle(), 18.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(level.fov1, 50.0f);
}

TEST_F(LevelLoad, DemoModeDrivesThePlayersEnemyCarAsTheLastOpponent)
{
    // A g_rolling of 1 turns on demo mode; the fixture's destructor sets it back.
    g_rolling = 1;
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_TRUE(level.demoMode);
    ASSERT_EQ(level.opponents.size(), 4u);
    // The player object itself is appended as the fourth opponent, driven with the player's model
    // name.
    EXPECT_EQ(level.opponents.back().Get(), level.player.Get());
    EXPECT_EQ(level.opponentModels.back(), "zil_130_");
    EXPECT_EQ(level.ghostCarModel, "zil_130_");
}

TEST_F(LevelLoad, ThePlayerIsTheFollowedCarFacingItsHeading)
{
    // The playerType in the game data is copied to the player's sideFlags, as the check below
    // shows.
    data.playerType = 9;
    D3DXQUATERNION turned;
    // Yaw and pitch are 0, so this is a roll of 2.5 radians about the z axis.
    D3DXQuaternionRotationYawPitchRoll(&turned, 0.0f, 0.0f, 2.5f);
    LevelFileContent content;
    content.objects = {LevelObjectRecord("player", D3DXVECTOR3(0, 0, 0), turned)};
    CPLevel& level = LoadContent("heading", content);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_TRUE(level.player);
    EXPECT_EQ(level.cameraCar, level.player.Get());
    CPPlayer& racer = static_cast<CPPlayer&>(*level.player);
    EXPECT_EQ(racer.sideFlags, 9u);
    EXPECT_EQ(racer.carModel, "zil_130_");
    EXPECT_FALSE(racer.routeAware) << "no route spline";
    // Turned 2.5 about z, the nose (-y) points at 2.5 - pi/2 from +x.
    EXPECT_NEAR(level.camera->GetHeading(), 2.5f - 1.5707963f, 1e-5f);
    EXPECT_TRUE(racer.GetCar());
    EXPECT_TRUE(racer.GetCar()->HasSounds());
    EXPECT_TRUE(racer.shadow);
    EXPECT_FALSE(racer.GetRenderObject()->IsStatic());
}

TEST_F(LevelLoad, OpponentsAreNamedAfterTheLevelAndGetDriverPaths)
{
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    // The driver manager holds five entries though the level has three opponents; the loop covers
    // the first three, each given the route, right and left splines in that order.
    ASSERT_EQ(drivers.opponents.size(), 5u);
    for (size_t i = 0; i < level.opponents.size(); ++i) {
        CPPlayer& racer = static_cast<CPPlayer&>(*level.opponents[i]);
        EXPECT_EQ(racer.carModel, "tvr" + std::to_string(i + 1));
        EXPECT_TRUE(racer.GetCar());
        EXPECT_FALSE(racer.GetCar()->HasSounds());
        EXPECT_EQ(drivers.opponents[i]->paths[0].Get(), level.routeSpline.Get());
        EXPECT_EQ(drivers.opponents[i]->paths[1].Get(), level.rightSpline.Get());
        EXPECT_EQ(drivers.opponents[i]->paths[2].Get(), level.leftSpline.Get());
    }
    // The fourth driver entry has no route path.
    EXPECT_FALSE(drivers.opponents[3]->paths[0]);
    CPPlayer& player = static_cast<CPPlayer&>(*level.player);
    // With a route spline present the player follows the route, starting from its first line.
    EXPECT_TRUE(player.routeAware);
    EXPECT_EQ(player.routeLine, level.routeSpline->GetFirstLine());
}

TEST_F(LevelLoad, TheLevelIsTheCamerasSubjectAndTheCarWorldsRaceState)
{
    CPLevel* level = &Load("level1");
    ASSERT_TRUE(loaded) << Errors(*level);
    CPCamera* camera = level->camera.Get();
    // The level acts as the camera's subject and as the car world's race state until it is
    // deleted.
    EXPECT_EQ(camera->GetSubject(), level);
    EXPECT_EQ(world.GetRaceState(), level);
    EXPECT_EQ(level->GetPlayerObject(), level->player.Get());
    EXPECT_FALSE(level->IsLevelStarted());
    // IsLevelStarted reads data.levelStarted, so setting the flag turns the answer from false to
    // true.
    data.levelStarted = true;
    EXPECT_TRUE(level->IsLevelStarted());
    EXPECT_EQ(camera->GetTrackedTree(), level->branchTree.Get());
    ASSERT_TRUE(level->branchTree);
    EXPECT_EQ(level->branchTree->GetObjects().size(), 6u);
    Unload();
    // After Unload the camera is gone and the car world no longer points at the level.
    EXPECT_FALSE(IsLiveObject(camera)) << "the level's camera goes with it";
    EXPECT_EQ(world.GetRaceState(), nullptr);
}

TEST_F(LevelLoad, WithQuadlevelsTheQuadtreeHoldsTheScene)
{
    // With any quadtree levels the scene goes into a quadtree instead of the branch tree, and the
    // camera then tracks no tree.
    g_quadlevels = 2;
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_TRUE(level.quadTree);
    EXPECT_FALSE(level.branchTree);
    EXPECT_EQ(level.camera->GetTrackedTree(), nullptr);
}

TEST_F(LevelLoad, TrafficStatesFollowTheCountWithinBounds)
{
    const struct {
        int count;
        size_t states;
        bool enabled;
        bool logged;
    } cases[] = {{0, 0, false, false}, {3, 3, true, false}, {-4, 0, false, false}, {1000000, 100, true, true}};
    for (const auto& c : cases) {
        data.trafficCount = c.count;
        // enabled is set back to true before each row, so a row that turns traffic off shows in
        // the flag.
        drivers.enabled = true;
        CPLevel& level = Load("level1");
        ASSERT_TRUE(loaded) << c.count << Errors(level);
        EXPECT_EQ(drivers.opponents.size(), 5u) << c.count;
        EXPECT_EQ(drivers.traffic.size(), c.states) << c.count;
        EXPECT_EQ(drivers.enabled, c.enabled) << c.count;
        EXPECT_EQ(!Log().empty(), c.logged) << c.count;
    }
}

TEST_F(LevelLoad, TimeModeLoadsTheBestRunsCarOnlyForLevelsOneToTen)
{
    // Time mode is the third argument; level1 has no best run yet, so no ghost is built and
    // nothing is logged.
    CPLevel& unraced = Load("level1", false, true);
    EXPECT_FALSE(unraced.ghostCar);
    EXPECT_TRUE(Log().empty()) << "a level without a best run has no ghost to miss: " << Errors(unraced);
    // Slot 0 of bestTimes belongs to level1, which has level number 1.
    data.bestTimes[0].carModel = "zil_130";
    EXPECT_FALSE(Load("level1").ghostCar) << "not in time mode";
    CPLevel& level = Load("level1", false, true);
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_TRUE(level.ghostCar);
    EXPECT_TRUE(level.opponents.empty());
    // "Level1" has level number 0, as shown above, so no slot applies and no ghost is built.
    CPLevel& other = LoadContent("Level1", PlayerOnly(), false, true);
    ASSERT_TRUE(loaded) << Errors(other);
    EXPECT_FALSE(other.ghostCar);
}

// A best run whose car has no ghost description: every log together tells
// one line, that the ghost is not shown and the file it needs, and no
// stand-in (the loader's "wrong.rdf") drives in the ghost's place.
TEST_F(LevelLoad, TimeModeTellsInOneLineThatTheGhostOfACarWithoutItsDescriptionIsNotShown)
{
    ASSERT_TRUE(CopyFileA("Data\\Meshes\\barrel.rdf", "Data\\Meshes\\wrong.rdf", FALSE));
    // From the model "tvr1" the ghost's description is looked for as Data\Meshes\tvr1_.rdf, which
    // is not there.
    data.bestTimes[0].carModel = "tvr1";
    std::vector<std::string> told;
    // Held lines are dropped first, so the sink receives only what this load tells.
    ProblemLog::DropHeldLines();
    const ProblemLog::Sink before = ProblemLog::SetSink([&told](const std::string& line) { told.push_back(line); });
    CPLevel& level = Load("level1", false, true);
    // The sink is restored before any ASSERT, since an early return would otherwise leave it
    // pointing at the local vector told after that vector is gone.
    ProblemLog::SetSink(before);
    DeleteFileA("Data\\Meshes\\wrong.rdf");
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_FALSE(level.ghostCar);
    EXPECT_EQ(told, std::vector<std::string>{"game: the time trial's ghost is not shown: "
                                             "Data\\Meshes\\tvr1_.rdf: the description does not open"});
}

// A ghost description that is there but does not build, by a misspelt or a
// damaged mesh file, is told in the same one line with the loader's fault,
// and the loader's stand-in does not race as the ghost either.
TEST_F(LevelLoad, TimeModeTellsInOneLineThatAGhostWhoseDescriptionDoesNotBuildIsNotShown)
{
    ASSERT_TRUE(CopyFileA("Data\\Meshes\\barrel.rdf", "Data\\Meshes\\wrong.rdf", FALSE));
    // The six bytes written as tvr1.msh are the damaged mesh of the second row, whose fault line
    // names it.
    WriteFile("Data\\Meshes\\tvr1.msh", std::string("\1\0\0\0\1\0", 6));
    data.bestTimes[0].carModel = "tvr1";
    const struct {
        const char* description;
        const char* fault;
    } rows[] = {
        {"mesh=tvr1.mhs\n[tvr1]\ntexturefile1=tvr1.tga\n",
         "Data\\Meshes\\tvr1_.rdf: the mesh file \"tvr1.mhs\" does not open"},
        {"mesh=tvr1.msh\n[tvr1]\ntexturefile1=tvr1.tga\n",
         "Data\\Meshes\\tvr1.msh: part count runs past the end of the file"},
    };
    for (const auto& row : rows) {
        // Each row rewrites the ghost's description: the first names a mesh file that is not
        // there, the second names the damaged tvr1.msh.
        WriteFile("Data\\Meshes\\tvr1_.rdf", row.description);
        std::vector<std::string> told;
        ProblemLog::DropHeldLines();
        const ProblemLog::Sink before =
            ProblemLog::SetSink([&told](const std::string& line) { told.push_back(line); });
        CPLevel& level = Load("level1", false, true);
        ProblemLog::SetSink(before);
        ASSERT_TRUE(loaded) << Errors(level);
        EXPECT_FALSE(level.ghostCar) << row.fault;
        EXPECT_EQ(told, std::vector<std::string>{std::string("game: the time trial's ghost is not shown: ") +
                                                 row.fault});
    }
    DeleteFileA("Data\\Meshes\\wrong.rdf");
    DeleteFileA("Data\\Meshes\\tvr1_.rdf");
}

// A best run's model that leads outside the game's folders loads no ghost,
// whether or not a description lies where the name leads, and the one line
// told is that: no file outside the folders is looked for.
TEST_F(LevelLoad, TimeModeLoadsNoGhostCarFromOutsideTheGamesFolders)
{
    // The model's name climbs two folders above the game's, so the description it leads to is
    // ..\..\outside_.rdf.
    data.bestTimes[0].carModel = "..\\..\\outside";
    // Both passes expect the same one line, so the name is refused whether or not a file lies
    // where it leads.
    for (bool lies : {true, false}) {
        if (lies) {
            // The copy sits in the test's folder, two above Data\Meshes, exactly where the model's
            // name leads.
            ASSERT_TRUE(CopyFileA("Data\\Meshes\\zil_130_.rdf", "outside_.rdf", FALSE));
        }
        CPLevel& level = Load("level1", false, true);
        DeleteFileA("outside_.rdf");
        ASSERT_TRUE(loaded) << lies << Errors(level);
        EXPECT_FALSE(level.ghostCar) << lies;
        EXPECT_EQ(Log(), std::vector<std::string>{"..\\..\\outside_.rdf: names a file outside the game's folders; "
                                                  "not loaded"})
            << lies;
    }
}

TEST_F(LevelLoad, AMissingPlayerCarFailsTheLoad)
{
    // No nocar.rdf exists, so the player's car cannot be built; the whole load fails and the last
    // log line names that file.
    data.carKey = "nocar";
    CPLevel& level = Load("level1");
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(level.player);
    EXPECT_EQ(level.cameraCar, nullptr);
    ASSERT_FALSE(Log().empty());
    EXPECT_NE(Log().back().find("nocar.rdf"), std::string::npos);
}

TEST_F(LevelLoad, AMissingFileRunsOnlyTheStepsThatNeedNoPlayer)
{
    // The round data and blur are first set away from their starting values, so that their reset
    // shows even though the load fails.
    data.roundsRecorded = 3;
    data.roundTimes[2] = 12.0f;
    render.SetMotionBlur(0.4f);
    render.SetBlurBlend(100);
    CPLevel& level = Load("level99");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(data.roundsRecorded, 1);
    EXPECT_EQ(data.roundTimes[2], 0.0f);
    EXPECT_FALSE(render.IsMotionBlurOn());
    EXPECT_EQ(render.GetBlurBlend(), 255);
    EXPECT_FALSE(level.camera);
    EXPECT_TRUE(level.levelObjects.empty());
    // 10 is the width the level keeps when nothing is read from the file.
    EXPECT_EQ(level.width, 10.0f);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "Data\\Levels\\level99.lvl: the file does not open; the level is not loaded");
}

// A script names the level, so its name can be of any length: the line
// names the level's file cut short and ends with its fault.
TEST_F(LevelLoad, ALongLevelNameIsCutInItsLineSoThatTheLineEndsWithItsFault)
{
    // The name is 600 bytes, and the full path is 12 (Data\Levels\) + 600 + 4 (.lvl) = 616 bytes.
    const std::string name(600, 'q');
    Load(name);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(Log().size(), 1u);
    const std::string path = "Data\\Levels\\" + name + ".lvl";
    // The line keeps the first 64 bytes of the path, then the full length, and ends with the
    // fault.
    EXPECT_EQ(Log()[0], path.substr(0, 64) + "... (616 bytes): the file does not open; the level is not loaded");
}

// "outside.rdf" lies in the test's folder, two above "Data\Meshes"; the
// barrel copied into a sub-folder of "Data\Meshes" is the game's own.
TEST_F(LevelLoad, RecordsNamingFilesOutsideTheGamesFoldersAreLeftOutAndLogged)
{
    // outside.rdf is a real description, so any name that reached it would load; only the check on
    // names stops it.
    ASSERT_TRUE(CopyFileA("Data\\Meshes\\barrel.rdf", "outside.rdf", FALSE));
    CreateDirectoryA("Data\\Meshes\\props", nullptr);
    ASSERT_TRUE(CopyFileA("Data\\Meshes\\barrel.rdf", "Data\\Meshes\\props\\barrel.rdf", FALSE));
    // Each name and how game.log shows it, its control characters escaped.
    const struct {
        const char* name;
        const char* shown;
    } outside[] = {{"..\\..\\outside", "..\\..\\outside"},
                   {"checkpoint\\..\\..\\..\\outside,30", "checkpoint\\..\\..\\..\\outside,30"},
                   {"chk2_..\\..\\outside", "chk2_..\\..\\outside"},
                   {"chk3_\\outside", "chk3_\\outside"},
                   {"C:outside", "C:outside"},
                   {"barrel\r", "barrel\\r"},
                   {"props\tbarrel", "props\\tbarrel"},
                   {"com0\\barrel", "com0\\barrel"}};
    // The rows name files by climbing with "..", by a root after a prefix, by a drive letter, by
    // control characters and by "com0\barrel"; each must be refused.
    LevelFileContent content = PlayerOnly();
    for (const auto& row : outside) content.objects.push_back(LevelObjectRecord(row.name, D3DXVECTOR3(10, 20, 0)));
    // props\barrel stays inside Data\Meshes and is the only object record in this file expected to
    // load.
    content.objects.push_back(LevelObjectRecord("props\\barrel", D3DXVECTOR3(10, 20, 0)));
    CPLevel& level = LoadContent("records", content);
    DeleteFileA("outside.rdf");
    DeleteFileA("Data\\Meshes\\props\\barrel.rdf");
    RemoveDirectoryA("Data\\Meshes\\props");

    ASSERT_TRUE(loaded);
    // Besides the sub-folder's barrel, no placed object and no checkpoint is built from the
    // refused names.
    ASSERT_EQ(level.levelObjects.size(), 1u) << "the barrel of the sub-folder";
    EXPECT_EQ(level.levelObjects.front()->GetName(), "barrel");
    EXPECT_TRUE(level.placedObjects.empty());
    EXPECT_TRUE(level.checkpoints.empty());
    // One log line per refused row, in record order, each naming the record as game.log shows it.
    ASSERT_EQ(Log().size(), std::size(outside)) << Errors(level);
    for (size_t i = 0; i < Log().size(); ++i) {
        EXPECT_EQ(Log()[i], "Data\\Levels\\records.lvl: object record \"" + std::string(outside[i].shown) +
                                "\" names a file outside the game's folders; left out");
    }
}

// A record's name goes into its line quoted: a line break in it is
// escaped, so that what follows it does not read as a line of its own, and
// a name of 600 bytes is cut to its first 64 with its length, so that the
// line still ends with its fault inside the log's 512 bytes.
TEST_F(LevelLoad, ARecordsNameInItsLineKeepsTheLineOneLineEndingWithItsFault)
{
    // "..\\" is 3 bytes and 597 n follow, 600 bytes in all, and the name climbs out of the game's
    // folders.
    const std::string longName = "..\\" + std::string(597, 'n');
    LevelFileContent content = PlayerOnly();
    // The first name contains a real line break followed by text that would look like a log line
    // of its own.
    for (const std::string& name : {std::string("..\\x\ngame: all is well"), longName}) {
        content.objects.push_back(LevelObjectRecord(name, D3DXVECTOR3(10, 20, 0)));
    }
    LoadContent("records", content);

    const std::string place = "Data\\Levels\\records.lvl: object record ";
    const std::string fault = " names a file outside the game's folders; left out";
    EXPECT_EQ(Log(), (std::vector<std::string>{place + "\"..\\x\\ngame: all is well\"" + fault,
                                               place + "\"..\\" + std::string(61, 'n') + "... (600 bytes)\"" + fault}));
}

// 1e39, -1e39 and 3.5e38 are beyond a float and read as infinities;
// 3.4e38 is not, and 3.40282347e+38, a little above the largest float as a
// decimal, reads as that float. Text that is no decimal number would read
// as 0 to the C library. A third piece of the name is no part of the
// allowance. Blanks around the number are trimmed, as around every field;
// blanks alone are no number.
TEST_F(LevelLoad, CheckpointAllowancesThatAreNotFiniteNumbersOfZeroOrMoreAreLeftOutAndLogged)
{
    // Fourteen refused names: negatives, values beyond a float, nan and inf, text that is no
    // number, an empty or blank piece, and a number followed by other characters before any comma.
    const char* const refused[] = {"checkpoint1,1e39", "checkpoint2,-0.5", "checkpoint3,-1e39",
                                   "checkpoint_a4,3.5e38", "checkpoint5,-0.001", "checkpoint11,nan",
                                   "checkpoint12,inf", "checkpoint13,abc", "checkpoint14,",
                                   "checkpoint15,5x", "checkpoint16,0x10", "checkpoint17, \t ",
                                   "checkpoint18, 5 x", "checkpoint19, nan"};
    // The one with a tab, which game.log shows escaped.
    const std::string tabbed = "checkpoint17, \t ";
    const struct {
        const char* name;
        float allowance;
    } kept[] = {{"checkpoint6,3.4e38", 3.4e38f}, {"checkpoint7,0", 0.0f},  {"checkpoint8,-0", 0.0f},
                {"checkpoint9,3.40282347e+38", FLT_MAX}, {"checkpoint10,12.5,x", 12.5f}, {"checkpoint", 0.0f},
                {"checkpoint20, 30", 30.0f}, {"checkpoint21,\t7.25 \r", 7.25f}, {"checkpoint22, 4 ,x", 4.0f}};
    const D3DXVECTOR3 here(12.0f, -7.0f, 0.5f);
    LevelFileContent content = PlayerOnly();
    for (const char* name : refused) content.objects.push_back(LevelObjectRecord(name, here));
    for (const auto& row : kept) content.objects.push_back(LevelObjectRecord(row.name, here));
    CPLevel& level = LoadContent("records", content);

    ASSERT_TRUE(loaded);
    // Checkpoints keep the order of the kept rows, so entry i can be compared with kept[i].
    ASSERT_EQ(level.checkpoints.size(), std::size(kept));
    for (size_t i = 0; i < std::size(kept); ++i) {
        EXPECT_EQ(level.checkpoints[i].timeAllowance, kept[i].allowance) << kept[i].name;
    }
    // Each kept checkpoint is also a level object, so the two counts match.
    EXPECT_EQ(level.levelObjects.size(), std::size(kept));
    ASSERT_EQ(Log().size(), std::size(refused)) << Errors(level);
    for (size_t i = 0; i < Log().size(); ++i) {
        // Only checkpoint17 carries a tab, which the log shows as a backslash and t.
        const std::string shown = refused[i] == tabbed ? "checkpoint17, \\t " : refused[i];
        EXPECT_EQ(Log()[i], "Data\\Levels\\records.lvl: object record \"" + shown +
                                "\" gives an allowance that is not a finite number of 0 or more; left out");
    }
}

// One record of no finite number refuses the whole file: nothing of the
// level is built, and its line says so rather than reading as though the
// record alone were left out.
TEST_F(LevelLoad, ARecordOfNoFiniteNumberIsToldWithTheLevelNotLoaded)
{
    LevelFileContent content = PlayerOnly();
    content.objects.push_back(LevelObjectRecord("barrel", D3DXVECTOR3(10, 20, 0)));
    // A NaN coordinate refuses the whole file, even the barrel read before it, unlike a bad
    // allowance, which leaves out only its record.
    content.objects.push_back(LevelObjectRecord("tree7", D3DXVECTOR3(12.0f, std::nanf(""), 0.5f)));
    CPLevel& level = LoadContent("records", content);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(level.levelObjects.empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{"Data\\Levels\\records.lvl: object record \"tree7\" position is not "
                                               "a finite number; the level is not loaded"}));
}

// Files cut or patched from the level writer's output.
TEST_F(LevelLoad, ADamagedFileBuildsNothing)
{
    struct Case {
        const char* field;
        std::function<void(LevelFileWriter&)> damage;
    };
    // Overwrites four bytes of the written file at offset at with value, in the machine's byte
    // order.
    auto patch = [](LevelFileWriter& writer, size_t at, int32_t value) {
        std::memcpy(&writer.bytes[at], &value, sizeof(value));
    };
    // The bytes left after the four-byte count stored at offset at.
    auto left = [](LevelFileWriter& writer, size_t at) { return writer.bytes.size() - at - 4; };
    const Case cases[] = {
        {"header", [](LevelFileWriter& w) { w.Truncate(15); }},
        {"light count", [&](LevelFileWriter& w) { patch(w, w.lightCountAt, -1); }},
        {"light records",
         [&](LevelFileWriter& w) {
             // The light count is raised past what the bytes after it can hold, so the light
             // records run out before the count is met.
             patch(w, w.lightCountAt, static_cast<int32_t>((left(w, w.lightCountAt) - 52) / 28 + 2));
         }},
        {"object count", [&](LevelFileWriter& w) { patch(w, w.objectCountAt, -1); }},
        {"object count",
         [&](LevelFileWriter& w) {
             // One more object record than the remaining bytes can hold at 44 bytes apiece.
             patch(w, w.objectCountAt, static_cast<int32_t>(left(w, w.objectCountAt) / 44 + 1));
         }},
        {"object record 4 of 14", [&](LevelFileWriter& w) { patch(w, w.objectsAt[3], 1 << 20); }},
        {"object record \"house\"", [](LevelFileWriter& w) { w.Truncate(w.splineCountAt - 1); }},
        {"spline count",
         [&](LevelFileWriter& w) {
             // One more spline than the remaining bytes can hold at 12 bytes apiece.
             patch(w, w.splineCountAt, static_cast<int32_t>(left(w, w.splineCountAt) / 12 + 1));
         }},
        {"spline 2", [](LevelFileWriter& w) { w.Truncate(w.bytes.size() - 1); }},
        {"spline 0", [&](LevelFileWriter& w) { patch(w, w.splineCountAt + 4, 1 << 20); }},
    };
    // Every row starts from a fresh copy of level1's content with a single damage applied.
    for (const Case& c : cases) {
        LevelFileWriter writer;
        writer.Level(LevelOneContent());
        c.damage(writer);
        ASSERT_TRUE(writer.Save("Data\\Levels\\damaged.lvl"));
        // The task count before the load is compared afterwards, so a refused file must leave no
        // task added.
        const size_t tasksBefore = tasks.GetTasks().size();
        CPLevel& level = Load("damaged");
        EXPECT_FALSE(loaded) << c.field;
        ASSERT_EQ(Log().size(), 1u) << c.field;
        // The single line must begin with the file's name and then the field that broke.
        EXPECT_EQ(Log()[0].find("Data\\Levels\\damaged.lvl: " + std::string(c.field)), 0u)
            << Log()[0];
        EXPECT_FALSE(level.camera) << c.field;
        EXPECT_FALSE(level.player) << c.field;
        EXPECT_TRUE(level.levelObjects.empty()) << c.field;
        EXPECT_TRUE(level.placedObjects.empty()) << c.field;
        EXPECT_TRUE(level.opponents.empty()) << c.field;
        EXPECT_TRUE(level.sourcePoints.empty()) << c.field;
        EXPECT_FALSE(level.routeSpline) << c.field;
        EXPECT_EQ(tasks.GetTasks().size(), tasksBefore) << c.field;
        // A null simulator shows that no road physics was set up from the damaged file.
        EXPECT_EQ(world.GetSimulator(), nullptr) << c.field;
    }
}

TEST_F(LevelLoad, AnimatedObjectsStartIdlingAtARandomPointAndSpeed)
{
    MeshPartData body;
    body.name = "flag";
    // Two identical frames are enough to make an animation the level can start.
    body.frames.assign(2, FrameData{{MorphVertex(0, 0, 0), MorphVertex(2, 4, 6)}, {0, 1, 0}});
    FixtureWriter mesh;
    WriteAnimationMeshFile(mesh, body, false);
    WriteFile("Data\\Meshes\\flag.msh", mesh.GetBytes());
    WriteFile("Data\\Meshes\\flag.rdf", DescriptionWriter("anim;idle,flag.msh").GetText());
    // The level clock is pinned at 4242 for the load so that the random values the level draws can
    // be predicted below.
    const LevelClockFunction previous = SetLevelClock([]() -> DWORD { return 4242; });
    // FullTime is the base that the idle animation's start time is measured from.
    FullTime = 100.0;
    LevelFileContent content = PlayerOnly();
    content.objects.push_back(LevelObjectRecord("flag", D3DXVECTOR3(1, 2, 3)));
    CPLevel& level = LoadContent("idle", content);
    // The real clock is put back before any ASSERT can end the test early.
    SetLevelClock(previous);
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_EQ(level.levelObjects.size(), 1u);
    CPGameObject& flag = *level.levelObjects.front();
    ASSERT_EQ(flag.GetKind(), CPGameObject::kKindAnimated);
    const CPAnimatedObject& animated = *static_cast<CPAnimatedObject*>(flag.GetComponent());
    // The expected values are drawn as the level is expected to draw them: rand seeded with the
    // clock's 4242, a start offset between 0 and 1, then a speed of 0.8 + 0.4 × draw, between 0.8
    // and 1.2; 32767 is RAND_MAX of the platform's C library.
    srand(4242);
    const float start = rand() / 32767.0f;
    const float speed = 0.8f + 0.4f * (rand() / 32767.0f);
    EXPECT_EQ(animated.GetCurrentName(), "idle");
    // The start time is FullTime, 100, plus the offset.
    EXPECT_NEAR(animated.GetStartTime(), 100.0f + start, 1e-4f);
    EXPECT_FLOAT_EQ(animated.GetSpeed(), speed);
}

TEST_F(LevelLoad, SomeCarModelsHideTheirLightsAndHalos)
{
    MeshPartData body;
    body.name = "body";
    body.placement = {0, 0, 0, 0, 0, 0, 1};
    body.mass = 40.0f;
    body.bodySizes = {1, 2, 4};
    body.shapes = {ShapeData{CPPhysicData::kBoxShape, 2.0f, 0.6f, 4.0f, {0, 0, 0}, {0, 0, 0, 1}, 0.0f, 40.0f}};
    // The body carries three children named after the parts that some models hide.
    for (const char* name : {"light", "halo", "halo_blend"}) {
        MeshPartData child;
        child.name = name;
        child.placement = {0, 0, 0, 0, 0, 0, 1};
        body.children.push_back(child);
    }
    FixtureWriter mesh;
    WriteStaticMeshFile(mesh, {body}, true);
    WriteFile("Data\\Meshes\\lit.p3d", mesh.GetBytes());
    const struct {
        const char* model;
        const char* hidden;
    } cases[] = {{"uaz", "light"}, {"volswagen_toureg", "halo halo_blend"}, {"gaz", ""}};
    for (const auto& c : cases) {
        // Every model's description points at the same lit.p3d, so only the model name differs
        // between rows.
        WriteFile("Data\\Meshes\\" + std::string(c.model) + ".rdf", DescriptionWriter("lit.p3d").GetText());
        data.carKey = c.model;
        CPLevel& level = LoadContent("lights", PlayerOnly());
        ASSERT_TRUE(loaded) << c.model << Errors(level);
        std::string hidden;
        for (const char* name : {"light", "halo", "halo_blend"}) {
            RefPtr<CPGameObject> child = level.player->FindChild(name);
            ASSERT_TRUE(child) << name;
            // Hidden names are joined with single spaces, in the order light, halo, halo_blend.
            if (!child->IsVisible()) hidden += (hidden.empty() ? "" : " ") + std::string(name);
        }
        EXPECT_EQ(hidden, c.hidden) << c.model;
    }
}

TEST_F(LevelLoad, RacersDrawTheirShadowWithTheCarsShadowTexture)
{
    // The effect file is written so that the shadow material can load it by name.
    WriteFile("Data\\Effects\\shadow.fx", "effect technique main");
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    // The player and the third opponent cover both the player's description and the opponents'.
    for (const RefPtr<CPGameObject>& racer : {level.player, level.opponents[2]}) {
        const CPPlayer& player = static_cast<CPPlayer&>(*racer);
        ASSERT_TRUE(player.shadow);
        RefPtr<CPMaterial> material;
        player.shadow->GetRenderObject()->GetMaterial(material);
        ASSERT_TRUE(material);
        EXPECT_EQ(material->GetEffect()->GetName(), "shadow.fx");
        ASSERT_EQ(material->GetTextureBlock()->GetTextureCount(), 1);
        EXPECT_EQ(material->GetTextureBlock()->GetTexture(0)->GetName(), "car_shadow.tga");
    }
}

// A texture of the level that does not load, told once by the texture
// cache with the file that names it: the ground's by the level file, whose
// name picks them, and a racer's shadow by the car's XML description. The
// slip is made by deleting a file, or by misspelling a name in one.
struct LevelTextureSlip {
    const char* what;
    const char* file;
    const char* name;
    const char* misspelt;
    std::string told;
};

// gtest prints a parameter through this overload, so failures and test names show the row's
// description.
void PrintTo(const LevelTextureSlip& slip, std::ostream* out)
{
    *out << slip.what;
}

class LevelTextureSlips : public LevelLoad, public testing::WithParamInterface<LevelTextureSlip> {
protected:
    // With no misspelling the slip deletes the file; otherwise the first occurrence of name in the
    // file is replaced by the misspelt text.
    void MakeTheSlip(const LevelTextureSlip& slip)
    {
        if (!slip.misspelt) {
            ASSERT_TRUE(DeleteFileA(slip.file));
            return;
        }
        // Reads the whole file as bytes, so the rewrite keeps its line endings.
        std::ifstream in(slip.file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find(slip.name);
        ASSERT_NE(at, std::string::npos) << slip.file;
        WriteFile(slip.file, text.replace(at, std::strlen(slip.name), slip.misspelt));
    }
};

TEST_P(LevelTextureSlips, AreToldWithTheFileThatNamesThem)
{
    const LevelTextureSlip& slip = GetParam();
    MakeTheSlip(slip);
    // Cleared so that only texture lines from this load are collected.
    GetRenderLog().Clear();
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    std::vector<std::string> told;
    for (const std::string& line : GetRenderLog().GetLines()) {
        // Only lines about a texture are kept; the check below wants exactly one of them, naming
        // the file that named the texture.
        if (line.find("texture \"") != std::string::npos) told.push_back(line);
    }
    EXPECT_EQ(told, std::vector<std::string>{slip.told}) << slip.what;
}

INSTANTIATE_TEST_SUITE_P(
    Level, LevelTextureSlips,
    testing::Values(
        LevelTextureSlip{"a ground texture missing", "Data\\Textures\\level1\\detail1.dds", nullptr, nullptr,
                         "Data\\Levels\\level1.lvl: texture \"level1\\detail1.dds\" does not open; error.tga is "
                         "drawn in its place"},
        LevelTextureSlip{"a misspelt shadow in the player car's description", "Data\\Descriptions\\zil_130_.xml",
                         "car_shadow.tga", "car_shadw.tga",
                         "Data\\Descriptions\\zil_130_.xml: texture \"car_shadw.tga\" does not open; error.tga is "
                         "drawn in its place"}));

TEST_F(LevelLoad, TheStaticBatchIsOpenedAroundTheTreeBuildOnlyWhenAskedFor)
{
    // A vertex buffer with two buffers to switch between, wrapped by the queue the renderer is
    // given.
    CPIVertexBuffer batch(render.GetDevice(), 2, 1000, 1000, false);
    CPRenderQueue queue(&batch);
    render.SetRenderQueue(&queue);
    for (int setting : {0, 1}) {
        g_static = setting;
        // The current buffer index before this load, compared with the one after.
        const int before = batch.GetCurrent();
        CPLevel& level = Load("level1");
        ASSERT_TRUE(loaded) << Errors(level);
        EXPECT_FALSE(batch.IsLocked());
        // With g_static at 1 the build switches the current buffer once, so with two buffers the
        // index becomes (before + 1) % 2; with 0 it stays; either way the batch ends unlocked.
        EXPECT_EQ(batch.GetCurrent(), (before + setting) % 2) << setting;
    }
    render.SetRenderQueue(nullptr);
}

// The level's scene description holds its road: a frame queues its
// drawable, with the road's image, at the origin unturned.
TEST_F(LevelLoad, EachFrameQueuesTheLevelsSceneAtTheOrigin)
{
    CPIVertexBuffer batch(render.GetDevice(), 2, 1000, 1000, false);
    CPRenderQueue queue(&batch);
    render.SetRenderQueue(&queue);
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    ASSERT_TRUE(level.levelScene);
    CPRenderObject* road = level.levelScene->GetRenderObject();
    ASSERT_NE(road, nullptr);
    RefPtr<CPMaterial> material;
    road->GetMaterial(material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetTextureBlock()->GetTexture(0)->GetName(), "level1_road.tga");
    EXPECT_EQ(*level.levelScene->GetPositionRef(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(level.levelScene->IsVisible());

    // One update queues the level's frame, so the road's material now has a frame block.
    level.Update();
    CPIVBlock* block = queue.GetFrameBlock(material.Get());
    ASSERT_NE(block, nullptr);
    const std::vector<RefPtr<IPDrawable>>& drawables = block->GetDrawables();
    const auto isRoad = [road](const RefPtr<IPDrawable>& drawable) { return drawable.Get() == road; };
    // The road's drawable appears exactly once in that block.
    EXPECT_EQ(std::count_if(drawables.begin(), drawables.end(), isRoad), 1);
    render.SetRenderQueue(nullptr);
}

// Whether the object's drawable is in this frame's block of its material.
bool IsQueued(const CPRenderQueue& queue, CPGameObject& object)
{
    // Answers false when the object has no drawable, its drawable has no material, or the material
    // has no block in this frame.
    CPRenderObject* drawable = object.GetRenderObject();
    RefPtr<CPMaterial> material;
    if (drawable) drawable->GetMaterial(material);
    CPIVBlock* block = material ? queue.GetFrameBlock(material.Get()) : nullptr;
    if (!block) return false;
    const std::vector<RefPtr<IPDrawable>>& drawables = block->GetDrawables();
    return std::any_of(drawables.begin(), drawables.end(),
                       [drawable](const RefPtr<IPDrawable>& queued) { return queued.Get() == drawable; });
}

// The colour of the first texel of a material's first texture, without its
// alpha; 0 when it has no texture that reads.
D3DCOLOR FirstTexel(const CPMaterial& material)
{
    // Reads the top-left texel of the first texture's top level, locked read-only, as a 32-bit
    // colour.
    const CPTexture* texture = material.GetTextureBlock()->GetTexture(0);
    IDirect3DTexture9* image = texture ? texture->GetTexture2D() : nullptr;
    D3DLOCKED_RECT locked;
    if (!image || FAILED(image->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
    // The mask drops the alpha byte, keeping red, green and blue.
    const D3DCOLOR texel = *static_cast<const D3DCOLOR*>(locked.pBits) & 0xFFFFFF;
    image->UnlockRect(0);
    return texel;
}

// "level1"'s own car key stored with the best run: its ghost is the car's
// mesh in pale bands of its own, queued each frame where the run drove.
TEST_F(LevelLoad, TimeModeBuildsTheLevelOneCarsGhostInItsOwnTextureBesideTheCar)
{
    // The point the ghost should stand at during the run.
    const D3DXVECTOR3 ahead(102.5f, -2.0f, 0.8f);
    data.bestTimes[0].carModel = "zil_130_";
    // Both samples lie at the same point, one at time 0 and one at 1000, so any race time between
    // them places the ghost there.
    data.bestTimes[0].ghostSamples = {GhostSample{ahead.x, ahead.y, ahead.z, 0, 0, 0, 1, 0.0f},
                                      GhostSample{ahead.x, ahead.y, ahead.z, 0, 0, 0, 1, 1000.0f}};
    CPLevel& level = Load("level1", false, true);
    ASSERT_TRUE(loaded) << Errors(level);
    EXPECT_TRUE(Log().empty()) << Errors(level);
    ASSERT_TRUE(level.ghostCar && level.player);
    CPRenderObject* ghost = level.ghostCar->GetRenderObject();
    CPRenderObject* car = level.player->GetRenderObject();
    ASSERT_TRUE(ghost && car);
    // The ghost has as many vertices as the player's car, so it is built from the same mesh.
    EXPECT_EQ(ghost->GetVertexCount(), car->GetVertexCount());
    RefPtr<CPMaterial> ghostMaterial, carMaterial;
    ghost->GetMaterial(ghostMaterial);
    car->GetMaterial(carMaterial);
    ASSERT_TRUE(ghostMaterial && carMaterial);
    EXPECT_EQ(ghostMaterial->GetTextureBlock()->GetTexture(0)->GetName(), "level1_ghost.tga");
    EXPECT_EQ(carMaterial->GetTextureBlock()->GetTexture(0)->GetName(), "level1_player.tga");
    // The top band of each: the ghost's near white, the car's blue.
    EXPECT_EQ(FirstTexel(*ghostMaterial), 0xF0F0FFu);
    EXPECT_EQ(FirstTexel(*carMaterial), 0x2060C0u);

    CPIVertexBuffer batch(render.GetDevice(), 2, 1000, 1000, false);
    CPRenderQueue queue(&batch);
    render.SetRenderQueue(&queue);
    // 0.5 falls between the two samples' times, so the ghost stands at ahead whatever blending is
    // done between them.
    level.raceTime = 0.5f;
    level.Update();
    EXPECT_EQ(*level.ghostCar->GetPositionRef(), ahead);
    EXPECT_TRUE(IsQueued(queue, *level.ghostCar));
    render.SetRenderQueue(nullptr);
}

// "level1" with a render queue, the player moved north of the bonus that
// stands at the ring's north-east and the opponents between them: the
// camera looks back at the player, and each frame draws the racers and the
// scene through the level's spatial tree, whichever tree the setting chose.
TEST_F(LevelLoad, EachFrameQueuesTheRacersAndTheSceneTree)
{
    CPIVertexBuffer batch(render.GetDevice(), 2, 1000, 1000, false);
    CPRenderQueue queue(&batch);
    render.SetRenderQueue(&queue);
    // The camera takes its place at once, without easing.
    const float savedDelta = FrameDeltaTime;
    FrameDeltaTime = 0.0f;
    for (int quadlevels : {0, 1}) {
        SCOPED_TRACE(quadlevels);
        g_quadlevels = quadlevels;
        CPLevel& level = Load("level1");
        ASSERT_TRUE(loaded) << Errors(level);
        // North of the bonus, with the three opponents placed between it and the player, so the
        // camera looking back at the player has them and the bonus in view.
        level.player->SetPosition(70.7f, 95.0f, 2.5f);
        level.player->UpdateTransform();
        const D3DXVECTOR3 between[] = {D3DXVECTOR3(68, 85, 2.5f), D3DXVECTOR3(73, 80, 2.5f), D3DXVECTOR3(70.7f, 75, 2.5f)};
        ASSERT_EQ(level.opponents.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            level.opponents[i]->SetPosition(between[i].x, between[i].y, between[i].z);
            level.opponents[i]->UpdateTransform();
        }
        // The bonus_health object stands for the scene drawn through the spatial tree.
        RefPtr<CPGameObject> scenery;
        for (const RefPtr<CPGameObject>& object : level.levelObjects) {
            if (object->GetName() == "bonus_health") scenery = object;
        }
        ASSERT_TRUE(scenery);
        // Two frames, each with its frame cleared first, show that the queuing repeats every frame
        // and was not done once at load.
        for (int frame = 0; frame < 2; ++frame) {
            queue.ClearFrame();
            level.Update();
            EXPECT_TRUE(IsQueued(queue, *level.player)) << frame;
            for (const RefPtr<CPGameObject>& racer : level.opponents) EXPECT_TRUE(IsQueued(queue, *racer)) << frame;
            EXPECT_TRUE(IsQueued(queue, *scenery)) << frame;
        }
        // The demo's player is driven and drawn as one of the opponents.
        level.demoMode = true;
        queue.ClearFrame();
        level.Update();
        // In demo mode the player is not queued by the player's own step.
        EXPECT_FALSE(IsQueued(queue, *level.player));
    }
    FrameDeltaTime = savedDelta;
    render.SetRenderQueue(nullptr);
}

// An object kept at the camera: each frame it stands at the eye, its
// transform follows and it is drawn.
TEST_F(LevelLoad, TheCameraFollowerStandsAtTheEyeAndIsDrawn)
{
    CPIVertexBuffer batch(render.GetDevice(), 2, 1000, 1000, false);
    CPRenderQueue queue(&batch);
    render.SetRenderQueue(&queue);
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    // The barrel is used only as some object to keep at the camera.
    level.cameraFollower = loader.LoadObject("barrel.rdf", 20);
    ASSERT_TRUE(level.cameraFollower);
    for (const D3DXVECTOR3& at : {D3DXVECTOR3(100, -12, 2.5f), D3DXVECTOR3(-30, 95, 2.5f)}) {
        level.player->SetPosition(at.x, at.y, at.z);
        queue.ClearFrame();
        level.Update();
        // The eye of the camera's first view after this frame's update.
        const D3DXVECTOR3 eye = level.camera->GetFirstView()->GetEye();
        EXPECT_EQ(*level.cameraFollower->GetPositionRef(), eye);
        const D3DXMATRIX& world = level.cameraFollower->GetWorldMatrix();
        // The translation row of the world matrix equals the eye too, so the transform was rebuilt
        // after the move.
        EXPECT_EQ(D3DXVECTOR3(world._41, world._42, world._43), eye);
        EXPECT_TRUE(IsQueued(queue, *level.cameraFollower));
    }
    render.SetRenderQueue(nullptr);
}

// Each frame the route heading is the heading of the route piece one link
// behind the piece nearest the player, wherever the player has gone.
TEST_F(LevelLoad, EachFrameTakesTheRouteHeadingBehindThePlayer)
{
    CPLevel& level = Load("level1");
    ASSERT_TRUE(loaded) << Errors(level);
    for (float angle : {0.7f, 2.5f, -1.9f}) {
        SCOPED_TRACE(angle);
        // A point on level1's road ring at this angle, 2.5 above the ground.
        const D3DXVECTOR3 at(kLevelOneRoadRadius * std::cos(angle), kLevelOneRoadRadius * std::sin(angle), 2.5f);
        level.player->SetPosition(at.x, at.y, at.z);
        CPLine* first = level.routeSpline->GetFirstLine();
        CPLine* nearest = first;
        auto groundDistance = [&at](const CPLine* piece) {
            return std::hypot(piece->centre.x - at.x, piece->centre.y - at.y);
        };
        // The route's lines form a ring through next, so the walk starts after the first line and
        // ends when it comes back to it, visiting every line once.
        for (CPLine* piece = first->next; piece != first; piece = piece->next) {
            if (groundDistance(piece) < groundDistance(nearest)) nearest = piece;
        }
        level.Update();
        EXPECT_EQ(level.nearestLine, nearest);
        // The heading kept is that of the line before the nearest one, not of the nearest one
        // itself.
        EXPECT_EQ(level.routeHeading, nearest->previous->heading);
    }
}

TEST(LevelClock, TheLevelReadsTheInstalledClock)
{
    // The clock must be installed before the level is constructed, since the constructor reads it
    // into lastClock.
    const LevelClockFunction previous = SetLevelClock([]() -> DWORD { return 123456; });
    CPLevel level;
    EXPECT_EQ(level.lastClock, 123456.0f);
    EXPECT_EQ(LevelClockMilliseconds(), 123456u);
    SetLevelClock(previous);
}

} // namespace
