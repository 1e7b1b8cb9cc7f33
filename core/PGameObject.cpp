/*
 * Scene objects form a tree: each CPGameObject holds one component of the kind recorded in m_kind,
 * plus children (kept both as a list and by name), named animations, part boxes, physics data and
 * a script handler. Placement changes only mark the object dirty. UpdateTransform then rebuilds
 * the local matrix, makes the world matrix from it and the parent matrix, pushes that world matrix
 * into each child and merges their bounds upward. Start and Stop register the tasks of the whole
 * tree and tell the script handler. CopyFrom builds a deep copy, and level-of-detail objects after
 * the first follow placement and flags.
 */
#include "core/PGameObject.h"

#include "core/AnimationRequest.h"
#include "core/FiniteNumbers.h"
#include "core/ObjectIdentity.h"
#include "core/PCommandManager.h"
#include "core/PEnemyComponent.h"
#include "core/PTaskManager.h"
#include "core/RayQuery.h"
#include "core/XmlDataFile.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "Render/PAnimatedObject.h"
#include "Render/PLight.h"
#include "Render/PMaterial.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PPartAnimation.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"

#include <cstdint>
#include <cstdio>

// Damage scales only the amount handed to the enemy component by this factor; the script still
// sees the raw amount. With 0.5, a hit of 10 reaches the enemy as 5.
float g_damageFactor = 1.0f;

namespace {

// Initial size hint for both name maps, m_animations and m_childrenByName.
const size_t kNameMapSizeHint = 100;
const D3DCOLOR kDefaultLineColour = 0xff4e4e4e;
// The animation stored under this name becomes m_idleAnimation: it is set to loop, and Start runs
// it as a task.
const char kIdleAnimationName[] = "idle";
const char kFlameObjectName[] = "flame";
// GetDescriptionPath puts this before m_descriptionName; the trailing separator lets the name be
// appended directly.
const char kDescriptionFolder[] = "Data\\Descriptions\\";
// Flames started by StartFlame run at this fixed priority, whatever priority Start was given.
const int kFlamePriority = 200;
// m_flameType holds this when no flame is pending; AttachFlame resets to it after starting one, so
// each pending flame starts once.
const int kNoFlame = -1;

// A running copy of the particle system, or none when the system hands back
// no copy or something that is not a particle system.
CPParticleSystem* CloneParticleSystem(CPParticleSystem& source)
{
    RefPtr<IPProcess> copy;
    source.Clone(copy);
    return dynamic_cast<CPParticleSystem*>(copy.Get());
}

} // namespace

// A new object has no component, so every component getter returns null until SetComponent. It has
// an identity rotation (0,0,0,1), a zero-size box and all dirty flags set, so the first
// UpdateTransform builds every matrix.
CPGameObject::CPGameObject(std::string name)
    : m_kind(kKindMesh),
      m_visible(true),
      m_sharedGeometry(true),
      m_transformChanged(true),
      m_dirty(true),
      m_localDirty(true),
      m_shadowFlag(true),
      m_position(0.0f, 0.0f, 0.0f),
      m_rotation(0.0f, 0.0f, 0.0f, 1.0f),
      m_ownBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)),
      m_flameType(kNoFlame),
      m_started(false),
      m_hasAnimations(false),
      m_animations(kNameMapSizeHint),
      m_childrenByName(kNameMapSizeHint),
      m_parent(nullptr),
      m_name(std::move(name)),
      m_scriptHandler(nullptr),
      m_collision(true),
      m_enemy(nullptr),
      m_lineColour(kDefaultLineColour),
      m_marked(false)
{
    // With identity parent and animation matrices, a parentless object's world matrix is just its
    // position and rotation.
    D3DXMatrixIdentity(&m_parentMatrix);
    D3DXMatrixIdentity(&m_animationMatrix);
    D3DXMatrixIdentity(&m_localMatrix);
    D3DXMatrixIdentity(&m_worldMatrix);
}

CPGameObject::~CPGameObject()
{
    // Stopping first sends delete_object to the script while the object is still whole.
    Stop();
    for (auto& named : m_animations) {
        // Each held animation is detached, so one still running as a task cannot call back into
        // this freed object.
        ReleaseAnimation(named.second.Get());
    }
    RemoveFromParent();
    for (RefPtr<CPGameObject>& child : m_children) {
        // Children are not destroyed here; they only stop pointing at this object as their parent.
        child->m_parent = nullptr;
    }
    if (CPParticleSystem* particleSystem = GetParticleSystem()) particleSystem->Stop();
    m_shadowMaterial = nullptr;
    m_car = nullptr;
    m_physicData = nullptr;
    m_component = nullptr;
}

void CPGameObject::RemoveFromParent()
{
    // A root object, or one already detached, has nothing to remove.
    if (!m_parent) return;
    ObjectList& siblings = m_parent->m_children;
    for (ObjectList::iterator it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->Get() == this) {
            siblings.erase(it);
            // Only the first matching entry is erased, and the loop stops because erase
            // invalidates the iterator.
            break;
        }
    }
    // The name entry may belong to a later child of the same name; only an
    // entry that is this object goes, so the map never names a dead child.
    auto named = m_parent->m_childrenByName.find(m_name);
    if (named != m_parent->m_childrenByName.end() && named->second.Get() == this) {
        m_parent->m_childrenByName.erase(named);
    }
    m_parent = nullptr;
}

int CPGameObject::GetObjectSize()
{
    // Counts this object only, not its component, children or other referenced objects.
    return sizeof(*this);
}

const char* CPGameObject::GetTypeName()
{
    // The text is kept in a member so the returned pointer stays valid until the next call or
    // destruction.
    m_typeName = "CPGameObject - " + m_name;
    return m_typeName.c_str();
}

std::string CPGameObject::GetIdentityText() const
{
    return ObjectIdentityText(this);
}

void CPGameObject::SendToScriptHandler(const char* command, const std::string& params)
{
    CPCommandManager* bus = GetCommandManager();
    // Without a handler or a command manager, the message is dropped silently.
    if (!m_scriptHandler || !bus) return;
    bus->SendCommandByObject(RefPtr<CommandReceiver>(m_scriptHandler), command, params);
}

void CPGameObject::AddTaskWithPriority(IPProcess* task, int priority)
{
    // The priority is set before the task reaches the global task manager.
    task->SetPriority(priority);
    g_pTaskManager->AddTask(RefPtr<IPProcess>(task));
}

template <class Visit>
void CPGameObject::VisitOtherLevelsOfDetail(Visit visit)
{
    // Index 0 is skipped and empty entries are passed over; each other level gets the same change
    // this object gets.
    for (size_t i = 1; i < m_levelsOfDetail.size(); ++i) {
        if (m_levelsOfDetail[i].object) visit(*m_levelsOfDetail[i].object);
    }
}

template <class Component>
Component* CPGameObject::GetComponentOfKind(int kind) const
{
    // Both the recorded kind and the component's real type must match. A kind of kKindLight
    // holding a CPSprite gives null from GetLight and from GetSprite alike.
    if (m_kind != kind) return nullptr;
    return dynamic_cast<Component*>(m_component.Get());
}

CPRenderObject* CPGameObject::GetRenderObject() const
{
    return GetComponentOfKind<CPRenderObject>(kKindMesh);
}

CPAnimatedObject* CPGameObject::GetAnimatedObject() const
{
    return GetComponentOfKind<CPAnimatedObject>(kKindAnimated);
}

CPLight* CPGameObject::GetLight() const
{
    return GetComponentOfKind<CPLight>(kKindLight);
}

CPSprite* CPGameObject::GetSprite() const
{
    return GetComponentOfKind<CPSprite>(kKindSprite);
}

CPParticleSystem* CPGameObject::GetParticleSystem() const
{
    return GetComponentOfKind<CPParticleSystem>(kKindParticleSystem);
}

void CPGameObject::CollectTree(ObjectList& objects)
{
    // Pre-order and depth-first: each object comes before its children, and children come in list
    // order.
    objects.push_back(RefPtr<CPGameObject>(this));
    for (RefPtr<CPGameObject>& child : m_children) {
        child->CollectTree(objects);
    }
}

void CPGameObject::Start(int priority)
{
    // The m_started guard makes repeated Start calls harmless until Stop clears it.
    if (m_started) return;
    m_started = true;
    if (m_idleAnimation) AddTaskWithPriority(m_idleAnimation.Get(), priority);
    CPParticleSystem* particleSystem = GetParticleSystem();
    // A hidden object's particle system is not started, and one already running is not added
    // twice.
    if (particleSystem && m_visible && !particleSystem->IsRunning()) {
        AddTaskWithPriority(particleSystem, priority);
    }
    for (RefPtr<CPGameObject>& child : m_children) {
        // Children start before this object sends its own add_object message.
        child->Start(priority);
    }
    if (m_scriptHandler) {
        AddTaskWithPriority(m_scriptHandler, priority);
        // The script keeps a handle to the object from now on.
        AddRef();
        SendToScriptHandler("add_object", GetIdentityText());
    }
}

void CPGameObject::Stop()
{
    // Stop on an object that never started sends no delete_object.
    if (!m_started) return;
    if (CPParticleSystem* particleSystem = GetParticleSystem()) particleSystem->Stop();
    m_started = false;
    if (m_idleAnimation) m_idleAnimation->Stop();
    for (RefPtr<CPGameObject>& child : m_children) {
        child->Stop();
    }
    // Children are stopped, and send their messages, before this object's delete_object goes out.
    SendToScriptHandler("delete_object", GetIdentityText());
}

// The copy is added to what this object already has: parts and children are appended, and
// animations of the same name are replaced. Name and flags are copied after the children, and the
// single UpdateTransform at the end places the whole copied tree.
void CPGameObject::CopyFrom(RefPtr<CPGameObject> source)
{
    // Copying onto itself would walk the parts, animations and children
    // while appending to them.
    if (source.Get() == this) return;
    CopyBoxesFrom(*source);
    m_kind = source->m_kind;
    // The document keeps the name of the file it was read from, which
    // reports about what it names give.
    m_description = source->m_description;
    m_descriptionName = source->m_descriptionName;
    // The component is copied only after m_kind, because the getters used here read the source's
    // kind.
    CopyComponentFrom(*source);
    CopyPartsFrom(*source);
    CopyAnimationsFrom(*source);
    CopyChildrenFrom(*source);
    m_shadowMaterial = source->m_shadowMaterial;
    m_fireMaterial = source->m_fireMaterial;
    CopyPlacementFrom(*source);
    m_name = source->m_name;
    CopyFlagsFrom(*source);
    CopyPhysicDataFrom(*source);
    UpdateTransform();
}

void CPGameObject::CopyBoxesFrom(const CPGameObject& source)
{
    m_ownBox = source.m_ownBox;
    m_bounds = source.m_bounds;
}

// The copy gets a component of its own only where the source's kind names a
// component that is there; otherwise it has none, like the source.
void CPGameObject::CopyComponentFrom(const CPGameObject& source)
{
    RefPtr<IPObject> component;
    // Since each getter checks m_kind, the source's kind picks the branch; a source with no
    // matching component leaves this object with none.
    if (CPRenderObject* mesh = source.GetRenderObject()) {
        CPRenderObject* copy = new CPRenderObject(this);
        copy->CopyFrom(mesh);
        copy->SetOwner(this);
        component = copy;
    } else if (CPAnimatedObject* animated = source.GetAnimatedObject()) {
        RefPtr<CPAnimatedObject> copy;
        animated->Clone(copy);
        // Clone may leave the pointer empty, and then this object gets no component.
        if (copy) copy->SetOwner(this);
        component = copy.Get();
    } else if (CPLight* light = source.GetLight()) {
        CPLight* copy = new CPLight();
        copy->SetOwner(this);
        *copy->GetLight() = *light->GetLight();
        component = copy;
    } else if (CPSprite* sprite = source.GetSprite()) {
        CPSprite* copy = new CPSprite(sprite->GetSize());
        copy->CopyFrom(*sprite);
        copy->SetOwner(this);
        component = copy;
    } else if (CPParticleSystem* particleSystem = source.GetParticleSystem()) {
        CPParticleSystem* copy = CloneParticleSystem(*particleSystem);
        if (copy) copy->SetOwner(this);
        component = copy;
    }
    m_component = component;
}

// New part boxes of the same size and the same place on the object (a box
// of a physics shape sits turned and moved); the rebuild puts them in the
// world.
void CPGameObject::CopyPartsFrom(const CPGameObject& source)
{
    for (const CPBoundingBox& part : source.m_parts) {
        // The new box takes only the centre and half extents, and the next line restores its own
        // matrix.
        CPBoundingBox copy(part.GetCentre(), part.GetHalfExtents());
        copy.SetOwnMatrix(part.GetOwnMatrix());
        m_parts.push_back(copy);
    }
}

void CPGameObject::CopyAnimationsFrom(const CPGameObject& source)
{
    for (const auto& named : source.m_animations) {
        RefPtr<CPPartAnimation> copy;
        // An empty source entry is kept as an empty entry under the same name.
        if (named.second) {
            copy = new CPPartAnimation();
            copy->CopyFrom(named.second);
            // The copied animation drives this object, not the source.
            copy->SetTarget(this);
        }
        SetNamedAnimation(named.first, copy);
    }
}

void CPGameObject::CopyChildrenFrom(const CPGameObject& source)
{
    for (const RefPtr<CPGameObject>& sourceChild : source.m_children) {
        // The child is created under its name before copying, so AddChild files it in the name map
        // correctly.
        CPGameObject* child = new CPGameObject(sourceChild->m_name);
        child->CopyFrom(sourceChild);
        AddChild(child);
    }
}

void CPGameObject::CopyPlacementFrom(const CPGameObject& source)
{
    m_flameType = source.m_flameType;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_parentMatrix = source.m_parentMatrix;
    m_animationMatrix = source.m_animationMatrix;
    m_localMatrix = source.m_localMatrix;
    m_worldMatrix = source.m_worldMatrix;
    // Marking moved makes the next UpdateTransform rebuild the local matrix from the copied
    // position and rotation.
    MarkMoved();
}

void CPGameObject::CopyFlagsFrom(const CPGameObject& source)
{
    m_visible = source.m_visible;
    m_sharedGeometry = source.m_sharedGeometry;
    m_shadowFlag = source.m_shadowFlag;
    // The handler pointer is shared with the source, not duplicated.
    m_scriptHandler = source.m_scriptHandler;
}

void CPGameObject::CopyPhysicDataFrom(const CPGameObject& source)
{
    // Without source physics, any physics data this object already has is kept.
    if (!source.m_physicData) return;
    CPPhysicData* physicData = new CPPhysicData(this);
    physicData->CopyDescriptionFrom(*source.m_physicData);
    m_physicData = physicData;
}

void CPGameObject::OnAnimationEnd()
{
    SendToScriptHandler("animation_end", GetIdentityText());
}

void CPGameObject::AddChild(RefPtr<CPGameObject> child)
{
    // Refusing this object or any ancestor keeps the tree free of cycles. A null child is ignored.
    if (!child || IsSelfOrAncestor(child.Get())) return;
    // Detaching first means an object is never listed under two parents.
    child->RemoveFromParent();
    child->m_parent = this;
    m_children.push_back(child);
    // For a repeated name, the map points at the newest child, and earlier ones stay reachable
    // only through the list.
    m_childrenByName[child->m_name] = child;
}

bool CPGameObject::IsSelfOrAncestor(const CPGameObject* object) const
{
    // The walk starts at this object itself, so adding an object to itself is refused.
    for (const CPGameObject* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == object) return true;
    }
    return false;
}

RefPtr<CPGameObject> CPGameObject::FindChild(const std::string& name)
{
    RefPtr<CPGameObject> found = GetChildByName(name);
    // Direct children are checked by name first, then each child's subtree in list order. If child
    // B's subtree and child C's subtree both hold an X, B's X is found.
    for (size_t i = 0; !found && i < m_children.size(); ++i) {
        found = m_children[i]->FindChild(name);
    }
    return found;
}

RefPtr<CPGameObject> CPGameObject::GetChildByName(const std::string& name)
{
    auto named = m_childrenByName.find(name);
    if (named == m_childrenByName.end()) return RefPtr<CPGameObject>();
    return named->second;
}

RefPtr<CPGameObject> CPGameObject::GetParent()
{
    return RefPtr<CPGameObject>(m_parent);
}

RefPtr<CPGameObject> CPGameObject::FindScriptedAncestor()
{
    CPGameObject* object = this;
    // The search stops at the nearest object, this one included, that has a handler, or otherwise
    // at the root.
    while (!object->m_scriptHandler && object->m_parent) {
        object = object->m_parent;
    }
    return RefPtr<CPGameObject>(object);
}

void CPGameObject::AddLevelOfDetail(RefPtr<CPGameObject> object, int level)
{
    // Entries are indexed in the order they are added, and the first one is skipped when levels
    // are visited.
    m_levelsOfDetail.push_back(LevelOfDetail{object, level});
}

void CPGameObject::MarkMoved()
{
    MarkParentMoved();
    // Unlike MarkParentMoved, the local matrix is rebuilt here as well as the world matrix.
    m_localDirty = true;
}

void CPGameObject::MarkParentMoved()
{
    // m_transformChanged stays false while a rebuild is pending, and UpdateTransform sets it true
    // again.
    m_transformChanged = false;
    m_dirty = true;
}

void CPGameObject::SetPosition(float x, float y, float z)
{
    // Any non-finite coordinate drops the whole call, leaving the position, the other levels and
    // the physics as they were.
    if (!AllFinite({x, y, z})) return;
    VisitOtherLevelsOfDetail([=](CPGameObject& object) { object.SetPosition(x, y, z); });
    m_position = D3DXVECTOR3(x, y, z);
    MarkMoved();
    if (m_physicData) m_physicData->SetPosition(x, y, z);
}

void CPGameObject::SetRotation(float x, float y, float z, float w)
{
    if (!AllFinite({x, y, z, w})) return;
    VisitOtherLevelsOfDetail([=](CPGameObject& object) { object.SetRotation(x, y, z, w); });
    m_rotation = D3DXQUATERNION(x, y, z, w);
    MarkMoved();
    if (m_physicData) m_physicData->SetRotation(x, y, z, w);
}

void CPGameObject::UpdateTransform()
{
    // A clean object returns at once, so a child dirtied alone waits for its own UpdateTransform
    // call.
    if (!m_dirty) return;
    VisitOtherLevelsOfDetail([](CPGameObject& object) { object.UpdateTransform(); });

    if (m_localDirty) RebuildLocalMatrix();
    // D3DX multiplies row vectors, so the local transform is applied first and then the parent's.
    D3DXMatrixMultiply(&m_worldMatrix, &m_localMatrix, &m_parentMatrix);

    RebuildOwnBoxes();
    for (RefPtr<CPGameObject>& child : m_children) {
        RebuildChild(*child);
    }
    if (m_shadowFlag) m_bounds.WidenForShadow();
    // Bounds come from the object's own boxes, then its children, then shadow widening, and are
    // recomputed last.
    m_bounds.Recompute();

    m_transformChanged = true;
    m_dirty = false;
}

void CPGameObject::RebuildLocalMatrix()
{
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationQuaternion(&rotation, &m_rotation);
    D3DXMatrixTranslation(&translation, m_position.x, m_position.y, m_position.z);
    // Order: the animation matrix first, then the rotation, then the translation.
    D3DXMatrixMultiply(&m_localMatrix, &m_animationMatrix, &rotation);
    D3DXMatrixMultiply(&m_localMatrix, &m_localMatrix, &translation);
    m_localDirty = false;
}

void CPGameObject::SetBaseTransform(const D3DXMATRIX& matrix)
{
    for (int row = 0; row < 4; ++row) {
        // All sixteen entries must be finite, or the matrix is ignored.
        if (!AllFinite({matrix(row, 0), matrix(row, 1), matrix(row, 2), matrix(row, 3)})) return;
    }
    m_parentMatrix = matrix;
    MarkParentMoved();
    // Unlike the setters, this rebuilds the tree at once.
    UpdateTransform();
}

void CPGameObject::SetAnimationMatrix(const D3DXMATRIX& matrix)
{
    m_animationMatrix = matrix;
    // Takes effect at the next UpdateTransform, when the local matrix is rebuilt.
    MarkMoved();
}

void CPGameObject::RebuildOwnBoxes()
{
    for (CPBoundingBox& part : m_parts) {
        part.PlaceInWorld(m_worldMatrix);
        part.Update();
    }
    m_ownBox.PlaceInWorld(m_worldMatrix);
    m_ownBox.Update();
    // m_bounds restarts from the object's own box, and RebuildChild widens it afterwards;
    // m_partBounds restarts from the part boxes only.
    m_bounds.FromBox(m_ownBox);
    m_partBounds.FromParts(m_parts);
}

void CPGameObject::RebuildChild(CPGameObject& child)
{
    // The child's parent matrix is this object's fresh world matrix, so the child must be rebuilt
    // after it.
    child.m_parentMatrix = m_worldMatrix;
    child.MarkParentMoved();
    child.UpdateTransform();
    m_partBounds.Merge(child.m_partBounds);
    m_bounds.Merge(child.m_bounds);
}

void CPGameObject::SetBoundingBox(const CPBoundingBox& box)
{
    m_ownBox = box;
    // Resets the merged bounds to this box alone without marking the object dirty; children come
    // back only at the next rebuild.
    m_bounds.FromBox(m_ownBox);
}

bool CPGameObject::IntersectRay(RayQuery& query)
{
    // An object with collision off, or the excluded one, is skipped together with its whole
    // subtree.
    if (!m_collision || this == query.excluded) return false;
    // m_partBounds covers the parts of this object and every descendant, so a miss here rejects
    // the whole subtree.
    if (!m_partBounds.IntersectSegment(query.origin, query.direction, query.distance)) return false;
    bool hit = IntersectParts(query);
    for (RefPtr<CPGameObject>& child : m_children) {
        if (child->IntersectRay(query)) hit = true;
    }
    return hit;
}

bool CPGameObject::IntersectParts(RayQuery& query)
{
    bool hit = false;
    for (const CPBoundingBox& part : m_parts) {
        if (part.IntersectRay(query.origin, query.direction, query.distance, query.hitPlane)) hit = true;
    }
    if (hit) {
        // Children are tested after this object, so hitObject ends as the last object in traversal
        // order whose parts report a hit.
        query.hitObject = this;
        query.scriptedAncestor = FindScriptedAncestor();
    }
    return hit;
}

void CPGameObject::SetComponent(int kind, RefPtr<IPObject> component)
{
    m_kind = kind;
    m_component = component;
}

void CPGameObject::SetPhysicData(RefPtr<CPPhysicData> physicData)
{
    m_physicData = physicData;
}

void CPGameObject::SetCar(RefPtr<CPCar> car)
{
    m_car = car;
}

RefPtr<CPCar> CPGameObject::GetCar()
{
    return m_car;
}

RefPtr<CommandReceiver> CPGameObject::GetScriptHandler()
{
    return RefPtr<CommandReceiver>(m_scriptHandler);
}

void CPGameObject::SetNamedAnimation(const std::string& name, RefPtr<CPPartAnimation> animation)
{
    m_hasAnimations = true;
    m_sharedGeometry = false;
    RefPtr<CPPartAnimation>& stored = m_animations[name];
    // The old entry is detached only when it is replaced by a different animation, and a null
    // animation is stored as given.
    if (stored.Get() != animation.Get()) ReleaseAnimation(stored.Get());
    stored = animation;
    if (name == kIdleAnimationName) {
        // Storing a null animation under the idle name also clears m_idleAnimation.
        m_idleAnimation = animation;
        if (animation) animation->SetLooping(true);
    }
}

// An animation this object no longer holds may still run as a task and
// reach its end later; it must not call into the object then.
void CPGameObject::ReleaseAnimation(CPPartAnimation* animation)
{
    if (animation && animation->GetTarget() == this) animation->SetTarget(nullptr);
}

CPPartAnimation* CPGameObject::GetNamedAnimation(const std::string& name) const
{
    auto named = m_animations.find(name);
    return named == m_animations.end() ? nullptr : named->second.Get();
}

void CPGameObject::PlayAnimation(const AnimationRequest& request, bool restart)
{
    // The request goes down the whole tree, and only objects with an animated component act on it.
    if (CPAnimatedObject* animated = GetAnimatedObject()) animated->PlayAnimation(request, restart);
    for (RefPtr<CPGameObject>& child : m_children) {
        child->PlayAnimation(request, restart);
    }
}

void CPGameObject::Damage(const D3DXVECTOR3* point, const D3DXVECTOR3* direction, float amount,
                          IPObject* source, bool quiet)
{
    if (!quiet) {
        char text[64];
        // The script gets the unscaled amount with two decimals: 7.5 is sent as "7.50".
        std::snprintf(text, sizeof(text), "%.2f", amount);
        SendToScriptHandler("damage", text);
    }
    if (m_enemy) m_enemy->OnDamage(point, direction, amount * g_damageFactor, source, quiet);
}

void CPGameObject::AttachFlame(float flag)
{
    // A pending flame type starts a flame once and is then cleared. The burning child added here
    // has no pending type, so the loop below starts nothing for it.
    if (m_flameType >= 0) {
        StartFlame();
        m_flameType = kNoFlame;
    }
    for (RefPtr<CPGameObject>& child : m_children) {
        child->AttachFlame(flag);
    }
}

void CPGameObject::StartFlame()
{
    CPParticleSystem* definition =
        g_pParticleManager ? g_pParticleManager->GetSystemDefinition(m_flameType) : nullptr;
    if (!definition) return;
    CPParticleSystem* flame = CloneParticleSystem(*definition);
    if (!flame) return;
    AddTaskWithPriority(flame, kFlamePriority);

    // The burning object is a new child that carries the running flame;
    // moving the object onto its own position rebuilds the tree with it.
    CPGameObject* burning = new CPGameObject(kFlameObjectName);
    burning->SetComponent(kKindParticleSystem, RefPtr<IPObject>(flame));
    flame->SetOwner(burning);
    AddChild(RefPtr<CPGameObject>(burning));
    // Setting the position to its own value marks the object moved and keeps the other levels and
    // the physics in step.
    SetPosition(m_position.x, m_position.y, m_position.z);
    UpdateTransform();
}

void CPGameObject::ApplyAlternateMaterial()
{
    // The fire material is applied only to a mesh or animated component, but the descent into
    // children happens in every case.
    if (m_fireMaterial) {
        if (CPRenderObject* mesh = GetRenderObject()) mesh->SetMaterial(m_fireMaterial);
        if (CPAnimatedObject* animated = GetAnimatedObject()) animated->SetMaterial(m_fireMaterial);
    }
    for (RefPtr<CPGameObject>& child : m_children) {
        child->ApplyAlternateMaterial();
    }
}

void CPGameObject::SetShadowMaterial(RefPtr<CPMaterial> material)
{
    m_shadowMaterial = material;
}

void CPGameObject::SetFireMaterial(RefPtr<CPMaterial> material)
{
    m_fireMaterial = material;
}

void CPGameObject::OnEnemyAnimationEnd()
{
    if (m_enemy) m_enemy->OnAnimationEnd();
}

void CPGameObject::OnEnemyAnimationEvent()
{
    if (m_enemy) m_enemy->OnAnimationEvent();
}

bool CPGameObject::LoadDescription()
{
    // The file is read into m_description from the path built below.
    return LoadXmlDataFile(m_description, GetDescriptionPath());
}

std::string CPGameObject::GetDescriptionPath() const
{
    // A description name "box.xml" gives "Data\\Descriptions\\box.xml".
    return kDescriptionFolder + m_descriptionName;
}

void SetObjectShadowFlag(CPGameObject* object, bool flag)
{
    object->m_shadowFlag = flag;
    for (RefPtr<CPGameObject>& child : object->m_children) {
        SetObjectShadowFlag(child.Get(), flag);
    }
    // Recursion covers every child and every other level, and each of those levels' own children.
    object->VisitOtherLevelsOfDetail([=](CPGameObject& other) { SetObjectShadowFlag(&other, flag); });
}

void SetObjectTreeFlag(CPGameObject* object, bool flag)
{
    // Unlike the shadow flag, this flag is not passed to children, only to the other levels.
    object->m_sharedGeometry = flag;
    object->VisitOtherLevelsOfDetail([=](CPGameObject& other) { SetObjectTreeFlag(&other, flag); });
}
