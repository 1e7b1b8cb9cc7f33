/*
 * Loads the demo box through the global object loader when the loader and the box's description
 * both exist, and otherwise leaves it null so that Step does nothing. The updater made with the
 * scene calls Step, which adds to the angle by the frame's time, turns the box about the z axis,
 * refreshes its transform and queues it for drawing. The destructor tears the box's tree down from
 * the leaves.
 */
#include "host/OpeningScene.h"

#include "Render/PObjectLoader.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "core/FrameClock.h"

#include <d3dx9math.h>

#include <vector>

const float OpeningScene::kTurnRate = 0.8f;
const char* const OpeningScene::kBoxDescription = "box.rdf";

namespace {

const int kNoTypeOffset = 0;
const D3DXVECTOR3 kVertical(0.0f, 0.0f, 1.0f);

// Children go first; a part's destructor takes it off its parent and lets
// go of its drawable, which the part alone held.
void DestroyTree(CPGameObject* object)
{
    // Copied first, since deleting a child takes it off the very list this loop would otherwise
    // walk.
    std::vector<CPGameObject*> children;
    for (const RefPtr<CPGameObject>& child : object->GetChildren()) children.push_back(child.Get());
    for (CPGameObject* child : children) DestroyTree(child);
    IPObject* component = object->GetComponent();
    delete object;
    delete component;
}

} // namespace

OpeningScene::OpeningScene() : m_box(nullptr), m_angle(0.0f), m_updater(this, &OpeningScene::Step)
{
    CPObjectLoader* loader = g_pObjectLoader;
    if (!loader || !CPObjectLoader::HasDescription(kBoxDescription)) return;
    RefPtr<CPGameObject> box = loader->LoadObject(kBoxDescription, kNoTypeOffset);
    m_box = box.Get();
}

OpeningScene::~OpeningScene()
{
    if (m_box) DestroyTree(m_box);
}

void OpeningScene::Step()
{
    if (!m_box) return;
    // At 0.8 radians a second, a 0.25 s frame adds 0.2 radians.
    m_angle += kTurnRate * FrameDeltaTime;
    D3DXQUATERNION turn;
    D3DXQuaternionRotationAxis(&turn, &kVertical, m_angle);
    m_box->SetRotation(turn.x, turn.y, turn.z, turn.w);
    m_box->UpdateTransform();
    CPRender* render = GetRender();
    RefPtr<CPRenderQueue> queue = render ? render->GetRenderQueue() : RefPtr<CPRenderQueue>();
    if (queue) queue->AddObject(m_box);
}
