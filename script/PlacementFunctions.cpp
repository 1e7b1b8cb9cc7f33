/*
 * Script bindings that move, turn and measure scene objects, each reading an object handle as
 * argument 1. Moves and turns go through the object's setters and then UpdateTransform, so the
 * object's transform already shows the change when the script continues. A turn is built from
 * three angles into a quaternion. It is given to the object and, for a body with a kinematic part
 * but no rigid part, to that body as well. The queries push zeros for a null handle.
 */
#include "script/PlacementFunctions.h"

#include "script/ScriptArguments.h"

#include "core/PGameObject.h"
#include "game/PLevel.h"
#include "physics/PPhysicData.h"

#include <cmath>

namespace {

const int kBoxResults = 9;
// A squared speed below this counts as standing still.
const float kStillSpeedSquared = 1e-6f;

void PlaceObject(CPGameObject& object, const D3DXVECTOR3& position)
{
    object.SetPosition(position.x, position.y, position.z);
    object.UpdateTransform();
}

// The rotation of the three turns, about x first.
D3DXQUATERNION RotationOfAngles(const D3DXVECTOR3& angles)
{
    D3DXMATRIX aboutX, aboutY, aboutZ, rotation;
    // D3DX multiplies row vectors on the left, so the product X·Y·Z turns about x first, then y,
    // then z; reordering the multiplies changes any turn that mixes axes.
    D3DXMatrixRotationX(&aboutX, angles.x);
    D3DXMatrixRotationY(&aboutY, angles.y);
    D3DXMatrixRotationZ(&aboutZ, angles.z);
    D3DXMatrixMultiply(&rotation, &aboutX, &aboutY);
    D3DXMatrixMultiply(&rotation, &rotation, &aboutZ);
    D3DXQUATERNION quaternion;
    D3DXQuaternionRotationMatrix(&quaternion, &rotation);
    return quaternion;
}

// The object's own turn reaches a simulated body only; a body the
// program places itself has to be turned here.
void TurnPlacedBody(CPGameObject& object, const D3DXQUATERNION& rotation)
{
    CPPhysicData* physics = object.GetPhysicData();
    // Objects with a rigid body, or without a kinematic body, are skipped; only a kinematic body
    // with no rigid body is turned here.
    if (!physics || physics->GetRigidBody() || !physics->GetKinematicBody()) return;
    physics->GetKinematicBody()->SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
}

} // namespace

int Script_SetPosition(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    const D3DXVECTOR3 position = ReadVector(state, 2);
    if (object) PlaceObject(*object, position);
    return 0;
}

int Script_SetRotation(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    const D3DXVECTOR3 angles = ReadVector(state, 2);
    if (!object) return 0;
    const D3DXQUATERNION rotation = RotationOfAngles(angles);
    object->SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    TurnPlacedBody(*object, rotation);
    object->UpdateTransform();
    return 0;
}

int Script_ChangeCheckpointPosition(lua_State* state)
{
    // The marker's z is set to 0 whatever its height was.
    const D3DXVECTOR3 position(ReadFloat(state, 1), ReadFloat(state, 2), 0.0f);
    CPLevel* level = GetLevel();
    if (level && level->checkpointMarker) PlaceObject(*level->checkpointMarker, position);
    return 0;
}

int Script_GetPosition(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    return PushVector(state, object ? *object->GetPositionRef() : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

int Script_GetBBoxInfo(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    const AxisAlignedBox* box = object ? &object->GetPartBounds() : nullptr;
    // Three vectors of three numbers each give the nine results; a null handle gives nine zeros.
    PushVector(state, box ? box->halfExtents : zero);
    PushVector(state, box ? box->minimum : zero);
    PushVector(state, box ? box->maximum : zero);
    return kBoxResults;
}

int Script_GetObjectSpeed(lua_State* state)
{
    CPGameObject* object = ReadHandle<CPGameObject>(state, 1);
    CPPhysicData* physics = object ? object->GetPhysicData() : nullptr;
    CPRigidBody* body = physics ? physics->GetRigidBody() : nullptr;
    const float squared = body ? D3DXVec3LengthSq(&body->GetVelocity()) : 0.0f;
    // The square root is taken only above the threshold: a squared speed of 4 answers 2, but 1e-7
    // answers 0.
    return PushNumber(state, squared < kStillSpeedSquared ? 0.0f : std::sqrt(squared));
}
