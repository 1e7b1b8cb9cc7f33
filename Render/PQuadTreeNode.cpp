/*
 * Builds a quadtree over scene objects and renders through it. Each node's box is split into four
 * quadrants in x and y, with z kept whole, down to a leaf depth taken from the "quadlevels"
 * setting. Build clamps that depth and calls BuildTo, which puts each object into one quadrant by
 * its position, builds the quadrants, then replaces the node's box with the merge of theirs.
 * Leaves fit their boxes to their objects' scene boxes. Render goes down only into children the
 * camera sees and queues the objects of near leaves. SetBounds must run on the root before Build,
 * or the whole tree becomes one leaf.
 */
#include "Render/PQuadTreeNode.h"

#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "Render/RenderLog.h"
#include "Render/SceneBox.h"
#include "core/Settings.h"

#include <algorithm>

#if !defined(_WIN64)
static_assert(sizeof(CPQuadTreeNode) == 48 && sizeof(AxisAlignedBox) == 48,
              "the deepest leaf depth is reckoned from these sizes");
#endif

namespace {

// Quadrant i lies on the sides (kQuadrantSigns[i][0], kQuadrantSigns[i][1])
// of the node's centre in x and y.
const float kQuadrantSigns[CPQuadTreeNode::kChildCount][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};

// Closed on every face, so an object on a split plane still belongs to a
// quadrant (the first in quadrant order).
bool HoldsPoint(const AxisAlignedBox& box, const D3DXVECTOR3& point)
{
    return point.x >= box.minimum.x && point.x <= box.maximum.x && point.y >= box.minimum.y &&
           point.y <= box.maximum.y && point.z >= box.minimum.z && point.z <= box.maximum.z;
}

// Clamps each coordinate of the point into the box, so the result is zero inside; e.g. box x in
// [0,2] and point x 5 give nearest x 2 and add 9.
float OutsideDistanceSquared(const AxisAlignedBox& box, const D3DXVECTOR3& point)
{
    D3DXVECTOR3 nearest(std::max(box.minimum.x, std::min(point.x, box.maximum.x)),
                        std::max(box.minimum.y, std::min(point.y, box.maximum.y)),
                        std::max(box.minimum.z, std::min(point.z, box.maximum.z)));
    D3DXVECTOR3 offset = point - nearest;
    return D3DXVec3LengthSq(&offset);
}

// The first quadrant that holds the point, else the nearest one.
int QuadrantOf(CPQuadTreeNode* const (&quadrants)[CPQuadTreeNode::kChildCount],
               const D3DXVECTOR3& point)
{
    // Seeding with quadrant 0 and replacing only on a strictly smaller distance means a tie goes
    // to the lower index.
    int nearest = 0;
    float nearestDistance = OutsideDistanceSquared(*quadrants[0]->GetBounds(), point);
    for (int i = 0; i < CPQuadTreeNode::kChildCount; ++i) {
        const AxisAlignedBox& box = *quadrants[i]->GetBounds();
        if (HoldsPoint(box, point)) return i;
        float distance = OutsideDistanceSquared(box, point);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

CPQuadTreeNode::CPQuadTreeNode() = default;

CPQuadTreeNode::~CPQuadTreeNode() = default;

void CPQuadTreeNode::SetBounds(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents)
{
    // Replaces any earlier box; e.g. centre (0,0,0) with half extents (4,4,1) gives minimum
    // (-4,-4,-1) and maximum (4,4,1).
    m_bounds.reset(new AxisAlignedBox());
    m_bounds->minimum = centre - halfExtents;
    m_bounds->maximum = centre + halfExtents;
    m_bounds->halfExtents = halfExtents;
    m_bounds->centre = centre;
}

void CPQuadTreeNode::AddObject(RefPtr<CPGameObject> object)
{
    m_objects.push_back(object);
}

void CPQuadTreeNode::SetChild(int index, CPQuadTreeNode* node)
{
    // The node takes ownership, and any child already at that index is deleted.
    m_children[index].reset(node);
}

bool CPQuadTreeNode::HasChildren() const
{
    for (const std::unique_ptr<CPQuadTreeNode>& child : m_children) {
        if (child) return true;
    }
    return false;
}

int CPQuadTreeNode::LeafDepthFor(int setting)
{
    // Clamps into [0, kDeepestLeafDepth]; e.g. a setting of -2 is taken as 0 and reported, while
    // one in range is not reported.
    int depth = std::max(0, std::min(setting, kDeepestLeafDepth));
    if (depth != setting) GetRenderLog().Report("\"quadlevels\" %d taken as %d", setting, depth);
    return depth;
}

void CPQuadTreeNode::Build(const CPGameObject::ObjectList& objects, int depth)
{
    BuildTo(objects, depth, LeafDepthFor(g_quadlevels));
}

void CPQuadTreeNode::BuildTo(const CPGameObject::ObjectList& objects, int depth, int leafDepth)
{
    if (depth >= leafDepth || !m_bounds) {
        BuildLeaf(objects);
        return;
    }
    const D3DXVECTOR3 centre = m_bounds->centre;
    const D3DXVECTOR3 half = m_bounds->halfExtents;
    // Only x and y are halved; e.g. centre (0,0,0) with half (8,8,2) gives quadrant 0 centred at
    // (-4,-4,0) with half (4,4,2).
    const D3DXVECTOR3 quadrantHalf(half.x / 2, half.y / 2, half.z);
    CPQuadTreeNode* quadrants[kChildCount];
    for (int i = 0; i < kChildCount; ++i) {
        quadrants[i] = new CPQuadTreeNode();
        quadrants[i]->SetBounds(D3DXVECTOR3(centre.x + kQuadrantSigns[i][0] * quadrantHalf.x,
                                            centre.y + kQuadrantSigns[i][1] * quadrantHalf.y,
                                            centre.z),
                                quadrantHalf);
    }

    CPGameObject::ObjectList shares[kChildCount];
    for (const RefPtr<CPGameObject>& object : objects) {
        // Only the position decides the quadrant, so an object whose mesh reaches across a split
        // still lives in one quadrant alone.
        shares[QuadrantOf(quadrants, *object->GetPositionRef())].push_back(object);
    }
    // The merge runs after each quadrant is built, because its leaves refit their boxes to their
    // objects. A parent's box can therefore grow past its own quadrant area.
    AxisAlignedBox merged;
    for (int i = 0; i < kChildCount; ++i) {
        quadrants[i]->BuildTo(shares[i], depth + 1, leafDepth);
        if (i == 0) {
            merged = *quadrants[0]->GetBounds();
        } else {
            merged.Merge(*quadrants[i]->GetBounds());
        }
    }
    *m_bounds = merged;
    // Children are attached only once all four are built, and the node then owns them.
    for (int i = 0; i < kChildCount; ++i) SetChild(i, quadrants[i]);
}

// A leaf's bounds are those of its objects' boxes, their meshes' reach
// included; a leaf without objects keeps the bounds its parent gave it.
void CPQuadTreeNode::BuildLeaf(const CPGameObject::ObjectList& objects)
{
    AxisAlignedBox box = objects.empty() && m_bounds ? *m_bounds : AxisAlignedBox();
    for (const RefPtr<CPGameObject>& object : objects) {
        AddObject(object);
        box.Merge(SceneBoxOf(*object));
    }
    SetBounds(box.centre, box.halfExtents);
}

void CPQuadTreeNode::Render(const CPPerspectiveCamera& camera)
{
    for (const std::unique_ptr<CPQuadTreeNode>& child : m_children) {
        // A child without bounds is skipped, and each child is tested against the camera before
        // the walk goes down into it.
        if (!child || !child->m_bounds) continue;
        if (camera.IsBoxVisible(child->m_bounds->minimum, child->m_bounds->maximum)) {
            child->Render(camera);
        }
    }
    // Only leaves that have objects are queued; inner nodes stop once their children are handled.
    if (HasChildren() || m_objects.empty() || !m_bounds) return;
    D3DXVECTOR3 offset = camera.GetEye() - m_bounds->centre;
    // Squared distances are compared; e.g. g_distance 100 gives 10000, so a leaf centred 100 or
    // more units from the eye is not queued.
    const int reach = g_distance * g_distance;
    if (D3DXVec3LengthSq(&offset) >= static_cast<float>(reach)) return;
    QueueObjects();
}

void CPQuadTreeNode::QueueObjects()
{
    // Without a renderer or a queue nothing is counted or queued.
    CPRender* render = GetRender();
    CPRenderQueue* queue = render ? render->GetRenderQueue().Get() : nullptr;
    if (!queue) return;
    // The count covers null entries too, which the loop then skips.
    render->AddObjectCount(static_cast<int>(m_objects.size()));
    for (const RefPtr<CPGameObject>& object : m_objects) {
        if (object) queue->AddObject(object);
    }
    render->AddObjectCount(static_cast<int>(m_singleObjects.size()));
    for (const RefPtr<CPGameObject>& object : m_singleObjects) {
        if (object) queue->AddObjectGeometry(object);
    }
}
