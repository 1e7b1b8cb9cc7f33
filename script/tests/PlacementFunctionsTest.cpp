/*
 * Tests the script functions that place, turn and measure game objects by running script text
 * through the ScriptTest fixture and then reading the C++ objects. Each test builds objects, often
 * wrapped in ObjectWithPhysics so they can carry kinematic or rigid bodies made by the fixture's
 * simulator, and publishes them to scripts with SetGlobalHandle. It then runs a script with
 * Results or Numbers and checks world matrices, body positions and orientations, returned numbers
 * and the log.
 */
#include "script/tests/ScriptTest.h"
#include "script/tests/ScriptBodies.h"

#include "game/PLevel.h"
#include "physics/PSimulator.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Absolute per-component tolerance, small enough to tell apart turns that differ by a real
// rotation but loose enough for float trigonometry.
const float kTolerance = 1e-5f;

class PlacementFunctions : public ScriptTest {
protected:
    // Built once per test, so bodies created from it in one test never meet those of another.
    PlacementFunctions() : simulator(SimulatorSizeInfo(), nullptr, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {}

    // D3DX matrices use row vectors, so the translation sits in the fourth row.
    static D3DXVECTOR3 WorldPosition(const CPGameObject& object)
    {
        const D3DXMATRIX& world = object.GetWorldMatrix();
        return D3DXVECTOR3(world._41, world._42, world._43);
    }

    // Each component is checked on its own, so a failure names the axis, and the label tells which
    // object it was.
    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
    }

    // Compares component by component, so q and -q, which are the same rotation, would still fail;
    // expected values must come from the same conversion the code uses.
    static void ExpectSameRotation(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
        EXPECT_NEAR(actual.w, expected.w, kTolerance) << what;
    }

    CPSimulator simulator;
};

// About x first, then z: the child's offset (0, 1, 0) turns to (0, 0, 1);
// the other order would give (-1, 0, 0).
TEST_F(PlacementFunctions, RotationTurnsAboutXThenYThenZAndReachesChildrenAndBodies)
{
    // placed carries only a kinematic body, simulated only a rigid body, and both carries one of
    // each, so one script shows which body a turn reaches in each case.
    ObjectWithPhysics<CPGameObject> placed("placed");
    ObjectWithPhysics<CPGameObject> simulated("simulated");
    ObjectWithPhysics<CPGameObject> both("both");
    RefPtr<CPGameObject> child(new CPGameObject("child"));
    child->SetPosition(0.0f, 1.0f, 0.0f);
    placed.object.AddChild(child);
    CPKinematicBody* kinematic = simulator.CreateKinematicBody();
    CPRigidBody* rigid = simulator.CreateRigidBody();
    placed.physics.SetKinematicBody(kinematic);
    simulated.physics.SetRigidBody(rigid);
    CPKinematicBody* bothPlaced = simulator.CreateKinematicBody();
    both.physics.SetKinematicBody(bothPlaced);
    both.physics.SetRigidBody(simulator.CreateRigidBody());
    SetGlobalHandle("placed", &placed.object);
    SetGlobalHandle("simulated", &simulated.object);
    SetGlobalHandle("both", &both.object);

    Results("SetRotation(placed, math.pi / 2, 0, math.pi / 2) SetRotation(simulated, 0.3, -1.1, 2.0) "
            "SetRotation(both, 0.3, -1.1, 2.0)");

    // No UpdateTransform runs between the script and this check, so SetRotation itself must leave
    // the child's world matrix current and the parent not dirty.
    ExpectNear(WorldPosition(*child), D3DXVECTOR3(0.0f, 0.0f, 1.0f), "the child, without a separate update");
    EXPECT_FALSE(placed.object.IsDirty());
    ExpectSameRotation(kinematic->GetOrientation(), *placed.object.GetRotationRef(), "a placed-only body");
    // With D3DX row vectors, Rx * Ry * Rz applies x first, then y, then z, which is the order the
    // script turn must match.
    D3DXMATRIX x, y, z, expected;
    D3DXMatrixMultiply(&expected, D3DXMatrixRotationX(&x, 0.3f), D3DXMatrixRotationY(&y, -1.1f));
    D3DXMatrixMultiply(&expected, &expected, D3DXMatrixRotationZ(&z, 2.0f));
    D3DXQUATERNION turn;
    D3DXQuaternionRotationMatrix(&turn, &expected);
    ExpectSameRotation(*simulated.object.GetRotationRef(), turn, "three turns");
    ExpectSameRotation(rigid->GetOrientation(), turn, "a simulated body");
    // With both bodies present, the rigid body takes the turn and the kinematic body stays at the
    // identity quaternion (0, 0, 0, 1).
    ExpectSameRotation(both.physics.GetRigidBody()->GetOrientation(), turn, "both: the simulated body");
    ExpectSameRotation(bothPlaced->GetOrientation(), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f),
                       "both: the placed body keeps its turn");
}

TEST_F(PlacementFunctions, PositionMovesTheObjectItsAttachedObjectsItsChildrenAndItsPlacedBody)
{
    CPGameObject farAway("moved_far");
    ObjectWithPhysics<CPGameObject> moved("moved");
    // moved is its own level of detail at distance 0 and farAway is the one at 100; the move must
    // reach farAway too.
    moved.object.AddLevelOfDetail(&moved.object, 0);
    moved.object.AddLevelOfDetail(&farAway, 100);
    RefPtr<CPGameObject> child(new CPGameObject("child"));
    child->SetPosition(1.0f, 0.0f, 0.0f);
    moved.object.AddChild(child);
    CPKinematicBody* kinematic = simulator.CreateKinematicBody();
    CPRigidBody* rigid = simulator.CreateRigidBody();
    moved.physics.SetKinematicBody(kinematic);
    moved.physics.SetRigidBody(rigid);
    SetGlobalHandle("moved", &moved.object);

    Results("SetPosition(moved, 4, -5, 6)");

    EXPECT_EQ(*moved.object.GetPositionRef(), D3DXVECTOR3(4.0f, -5.0f, 6.0f));
    EXPECT_EQ(*farAway.GetPositionRef(), D3DXVECTOR3(4.0f, -5.0f, 6.0f));
    // The child's offset (1, 0, 0) added to (4, -5, 6) gives (5, -5, 6).
    ExpectNear(WorldPosition(*child), D3DXVECTOR3(5.0f, -5.0f, 6.0f), "the child");
    EXPECT_EQ(kinematic->GetPosition(), D3DXVECTOR3(4.0f, -5.0f, 6.0f));
    // When a kinematic body is present, the rigid body stays at the origin.
    EXPECT_EQ(rigid->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "the placed body takes the move";
    EXPECT_EQ(Numbers("return GetPosition(moved)"), (std::vector<float>{4.0f, -5.0f, 6.0f}));
}

TEST_F(PlacementFunctions, TheCheckpointMarkerMovesOntoTheGroundPlaneOfALevel)
{
    RefPtr<CPGameObject> marker(new CPGameObject("marker"));
    marker->SetPosition(1.0f, 2.0f, 3.0f);
    // With no level at all, the call must do nothing and not fail; the second call has a level but
    // no marker yet.
    Results("ChangeCheckpointPosition(7, 8)");
    std::unique_ptr<CPLevel> level(new CPLevel());
    Results("ChangeCheckpointPosition(7, 8)");
    level->checkpointMarker = marker;
    // Only the x and y come from the script; the marker's z of 3 is replaced by 0, and the marker
    // must not be left dirty.
    Results("ChangeCheckpointPosition(-7.5, 8.25)");
    EXPECT_EQ(*marker->GetPositionRef(), D3DXVECTOR3(-7.5f, 8.25f, 0.0f));
    EXPECT_FALSE(marker->IsDirty());
    level.reset();
}

// A place or a turn that is not a finite number (NaN, an infinity, or a
// number beyond a float's range) is refused with a line in the log: the
// object, the body it places itself and the checkpoint marker stay as they
// were.
TEST_F(PlacementFunctions, PlacesAndTurnsThatAreNotFiniteAreRefusedWithALogLine)
{
    ObjectWithPhysics<CPGameObject> placed("placed");
    CPKinematicBody* kinematic = simulator.CreateKinematicBody();
    placed.physics.SetKinematicBody(kinematic);
    SetGlobalHandle("placed", &placed.object);
    std::unique_ptr<CPLevel> level(new CPLevel());
    RefPtr<CPGameObject> marker(new CPGameObject("marker"));
    level->checkpointMarker = marker;
    // Valid values are set first, so each refusal below can be checked against a known state.
    Results("SetPosition(placed, 1, -2, 3) SetRotation(placed, 0.5, -0.25, 2) ChangeCheckpointPosition(4, -5)");
    const D3DXQUATERNION turn = *placed.object.GetRotationRef();

    // RunText names the chunk "test", so log lines read "test:N"; argument 1 of SetPosition and
    // SetRotation is the handle, so x is argument 2. 1e39 is finite as a Lua number but beyond a
    // float's largest value of about 3.4e38.
    ASSERT_TRUE(scripts.RunText("local nan = 0 / 0\n"
                                "SetPosition(placed, nan, 0, 0)\n"
                                "SetPosition(placed, 0, 0, 1e39)\n"
                                "SetRotation(placed, 0, -math.huge, 0)\n"
                                "SetRotation(placed, 0, 0, nan)\n"
                                "ChangeCheckpointPosition(4, -math.huge)\n"
                                "ChangeCheckpointPosition(nan, 1)\n",
                                "test"));

    EXPECT_EQ(*placed.object.GetPositionRef(), D3DXVECTOR3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(kinematic->GetPosition(), D3DXVECTOR3(1.0f, -2.0f, 3.0f));
    ExpectSameRotation(*placed.object.GetRotationRef(), turn, "the object");
    ExpectSameRotation(kinematic->GetOrientation(), turn, "the body it places itself");
    EXPECT_EQ(*marker->GetPositionRef(), D3DXVECTOR3(4.0f, -5.0f, 0.0f));
    EXPECT_EQ(ReadLog(), "test:2: SetPosition refuses argument 2 (nan): not a finite number; nothing is done\n"
                         "test:3: SetPosition refuses argument 4 (1e+39): not a finite number; nothing is done\n"
                         "test:4: SetRotation refuses argument 3 (-inf): not a finite number; nothing is done\n"
                         "test:5: SetRotation refuses argument 4 (nan): not a finite number; nothing is done\n"
                         "test:6: ChangeCheckpointPosition refuses argument 2 (-inf): not a finite number; nothing "
                         "is done\n"
                         "test:7: ChangeCheckpointPosition refuses argument 1 (nan): not a finite number; nothing "
                         "is done\n");
    level.reset();
}

// The box is the world box round the parts: turned a quarter about z, the
// part's x and y extents swap.
TEST_F(PlacementFunctions, BoxInfoGivesHalfExtentsMinimumAndMaximumOfThePartsBox)
{
    CPGameObject boxed("boxed");
    // The expected numbers show the box's first vector as its centre and the second as its half
    // extents.
    boxed.GetParts().push_back(CPBoundingBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 2.5f, 0.5f)));
    SetGlobalHandle("boxed", &boxed);
    Results("SetPosition(boxed, 10, 20, 5) SetRotation(boxed, 0, 0, math.pi / 2)");
    const std::vector<float> box = Numbers("return GetBBoxInfo(boxed)");
    // Three half extents, then the minimum corner, then the maximum: the turned half extents (2.5,
    // 1, 0.5) taken from and added to (10, 20, 5) give (7.5, 19, 4.5) and (12.5, 21, 5.5).
    const float expected[] = {2.5f, 1.0f, 0.5f, 7.5f, 19.0f, 4.5f, 12.5f, 21.0f, 5.5f};
    ASSERT_EQ(box.size(), 9u);
    // 1e-4 rather than kTolerance, since values near 20 pass through cos(pi / 2) in float.
    for (size_t i = 0; i < box.size(); ++i) EXPECT_NEAR(box[i], expected[i], 1e-4f) << i;
}

TEST_F(PlacementFunctions, ANullHandleMovesNothingAndReadsAsZeros)
{
    // Each query still returns its full count of zeros for nil: three for a position, nine for a
    // box and one for a speed.
    EXPECT_EQ(Numbers("SetPosition(nil, 1, 2, 3) SetRotation(nil, 1, 2, 3) return GetPosition(nil)"),
              std::vector<float>(3, 0.0f));
    EXPECT_EQ(Numbers("return GetBBoxInfo(nil)"), std::vector<float>(9, 0.0f));
    EXPECT_EQ(Numbers("return GetObjectSpeed(nil)"), std::vector<float>(1, 0.0f));
}

TEST_F(PlacementFunctions, ObjectSpeedIsTheBodysSpeedAndZeroBelowAThousandthOrWithoutABody)
{
    ObjectWithPhysics<CPGameObject> moving("moving");
    CPGameObject bodiless("bodiless");
    SetGlobalHandle("moving", &moving.object);
    SetGlobalHandle("bodiless", &bodiless);
    // moving has no body yet, so it reads 0 just like bodiless.
    EXPECT_EQ(Numbers("return GetObjectSpeed(moving), GetObjectSpeed(bodiless)"),
              (std::vector<float>{0.0f, 0.0f}));
    CPRigidBody* body = simulator.CreateRigidBody();
    moving.physics.SetRigidBody(body);
    struct Case {
        D3DXVECTOR3 velocity;
        float speed;
    };
    // Speeds compare by squared length against 1e-6: 0.0009 squared is 8.1e-7, below it, so it
    // reads 0, while 0.001 squared reaches it and keeps its speed.
    const Case cases[] = {{D3DXVECTOR3(3.0f, 0.0f, -4.0f), 5.0f},
                          {D3DXVECTOR3(0.0f, 0.001f, 0.0f), 0.001f},
                          {D3DXVECTOR3(0.0f, 0.0009f, 0.0f), 0.0f},
                          // A squared length of exactly 1e-6 in float arithmetic moves.
                          {D3DXVECTOR3(0.0005999883869662881f, 0.0008000087109394372f, 0.0f), 0.001f}};
    for (const Case& c : cases) {
        body->SetVelocity(c.velocity);
        const std::vector<float> speed = Numbers("return GetObjectSpeed(moving)");
        ASSERT_EQ(speed.size(), 1u);
        // The tolerance of 1e-6 keeps 0.001 apart from 0.
        EXPECT_NEAR(speed[0], c.speed, 1e-6f) << c.velocity.x << ", " << c.velocity.y;
    }
}

} // namespace
