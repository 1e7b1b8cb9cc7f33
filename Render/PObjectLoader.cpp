/*
 * Builds game-object trees from the description files in "Data\Meshes". LoadNested counts nested
 * loads. LoadDescribedObject parses the description and pushes its name on m_loading, then
 * BuildObject picks one of three builders: the "anim" list, the "empty" group, or a binary mesh
 * file read part by part, with a p3d variant. Each part gets the keys of the section carrying its
 * name. Sprites, lights, levels of detail and particle systems are added from the description's
 * other lists. Objects made during a load are listed, and at the outermost return HandOver deletes
 * those the returned tree does not hold. A failed load is told once to the render log and replaced
 * by the "wrong.rdf" object, unless the caller asks for the message instead.
 */
#include "Render/PObjectLoader.h"

#include "core/CommandReceiver.h"
#include "core/OwnedObjects.h"
#include "core/PCommandManager.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "core/Settings.h"
#include "core/StringUtils.h"
#include "physics/PPhysicData.h"
#include "Render/MeshFileReader.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PAnimationCache.h"
#include "Render/PLight.h"
#include "Render/PMaterial.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/ParticleFile.h"
#include "Render/PPartAnimation.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Render/PTexture.h"
#include "Render/RenderLog.h"
#include "Render/TextureAsker.h"

#include <d3dx9.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

// Read by GetLoaderVertexColour, which falls back to opaque white while it is null.
CPObjectLoader* g_pObjectLoader = nullptr;
// LoadFallback builds this description in place of one that fails, and refuses to when it is
// itself on the loading stack.
const char* const CPObjectLoader::kFallbackDescription = "wrong.rdf";

namespace {

const D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;
const char kAnimationFolder[] = "Data\\Animations\\";

// A key is its passage time and the first three columns of its matrix.
const int kKeyElementCount = 12;
// 13 floats of 4 bytes, so 52 bytes per key; with 520 bytes left a track can hold at most 10 keys.
const size_t kKeySize = (1 + kKeyElementCount) * sizeof(float);

// The file holds, for each of the output axes x, y and z in turn, the
// coefficients of the input x, y and z and then the translation: the first
// three columns of a row-vector matrix, column by column.
D3DXMATRIX ReadKeyMatrix(CPDataFile& file)
{
    D3DXMATRIX matrix;
    // Starting from identity leaves the fourth column as (0, 0, 0, 1), which the file does not
    // store.
    D3DXMatrixIdentity(&matrix);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            // For column 0 the four reads fill m[0][0] to m[3][0], the last being the translation
            // along x.
            matrix.m[row][column] = file.ReadFloat();
        }
    }
    return matrix;
}

// Reads one track's keys; false, with nothing read, when the key count is
// negative or more keys than the bytes left could hold.
bool ReadTrackKeys(CPDataFile& file, std::vector<D3DXMATRIX>& matrices, std::vector<float>& times)
{
    const int32_t keyCount = file.ReadInt();
    if (file.HasReadError() || keyCount < 0) return false;
    // Dividing the bytes left, instead of multiplying the count, cannot overflow; with 100 bytes
    // left, 100 / 52 = 1, so a count of 2 is refused.
    if (static_cast<size_t>(keyCount) > file.GetBytesLeft() / kKeySize) return false;
    // Reserving only after the bound check keeps a damaged count from asking for a huge
    // allocation.
    matrices.reserve(keyCount);
    times.reserve(keyCount);
    for (int32_t key = 0; key < keyCount; ++key) {
        times.push_back(file.ReadFloat());
        matrices.push_back(ReadKeyMatrix(file));
    }
    return true;
}

} // namespace

// A load depth of zero means no load is under way, so MakeGameObject lists nothing.
CPObjectLoader::CPObjectLoader() : m_vertexColour(kOpaqueWhite), m_shadowTexturesActive(false), m_loadDepth(0) {}

void CPObjectLoader::LoadAnimationFile(const std::string& fileName, PartAnimationMap& tracks)
{
    // A name leaving the animation folder is told once and loads no tracks.
    if (!IsInsideFolderOrTold(NamePlace("animation"), fileName)) return;
    CPDataFile file(kAnimationFolder + fileName, false);
    if (FAILED(file.Load())) return;
    // A negative count runs no tracks. A read error or bad key count stops the loop, leaving the
    // tracks read so far in the map.
    const int32_t trackCount = file.ReadInt();
    for (int32_t track = 0; track < trackCount; ++track) {
        std::string name;
        file.ReadString(name);
        std::vector<D3DXMATRIX> matrices;
        std::vector<float> times;
        if (file.HasReadError() || !ReadTrackKeys(file, matrices, times)) return;
        // A later track of the same lowercased name replaces the earlier one in the map.
        CPPartAnimation* animation = KeepMade(new CPPartAnimation());
        animation->SetKeys(matrices, times);
        tracks[StringToLower(name)] = animation;
    }
}

D3DCOLOR GetLoaderVertexColour()
{
    // Sprites and other code can ask for the colour without holding a loader.
    return g_pObjectLoader ? g_pObjectLoader->GetVertexColour() : kOpaqueWhite;
}

namespace {

// kEmptyMesh must be the whole mesh entry, and kAnimationList only its first ";" field. A level of
// detail named kNullLevel is added with no object.
const char kMeshFolder[] = "Data\\Meshes\\";
const char kTextureFolder[] = "Data\\Textures\\";
const char kEffectFolder[] = "Data\\Effects\\";
const char kEmptyMesh[] = "empty";
const char kAnimationList[] = "anim";
const char kNullLevel[] = "null";

// Nesting deeper than this is taken for a damaged file.
const int kMaxPartDepth = 64;

// Bytes per vertex record, the divisor ReadVertices gives ReadCount to bound the vertex count by
// the bytes left.
const size_t kVertexSize = 48;
// 96 bytes are 24 floats, of which ReadMeshPart keeps floats 0 to 2 and 4 to 6.
const size_t kBoxRecordSize = 96;
const size_t kPlacementSize = 28;
const size_t kPhysicsBlockWords = 13;
const size_t kShapeRecordWords = 13;
// 13 words of 4 bytes are 52 bytes, the same as a physics block.
const size_t kShapeRecordSize = kShapeRecordWords * sizeof(float);
const size_t kTransformFloats = 12;
// The least each record can take: its fixed fields and zero counts.
const size_t kCountSize = sizeof(int32_t);
// These minimums are divisors for the counts read from the file. A count greater than the bytes
// left over its record's minimum cannot be real.
const size_t kMinMeshRecord = kCountSize + MeshFileReader::kNameFieldSize + 4 * kCountSize;
const size_t kMinP3dRecord = kCountSize + MeshFileReader::kNameFieldSize + kPlacementSize +
                             kPhysicsBlockWords * 4 + 4 * kCountSize;
// The placement (28) plus two 52-byte blocks plus four 4-byte fields make 148 bytes.
const size_t kMinFollowOn = kPlacementSize + 2 * kShapeRecordSize + 2 * kCountSize + 2 * kCountSize;
const size_t kMinGroupRecord = MeshFileReader::kNameFieldSize + kMinFollowOn;
const size_t kMinNamedFollowOn = MeshFileReader::kNameFieldSize + kMinFollowOn;
// A count of 4 bytes and 12 floats make 52 bytes at the least, not counting the name's characters.
const size_t kMinTransformEntry = kCountSize + kTransformFloats * sizeof(float);

// Material types handed to CreateMaterial for the holey shadow material and the fire material.
const int kShadowMaterialType = 16;
const int kFireMaterialType = 20;
const char kHoleyEffect[] = "holey.fx";
const char kHoleyShadowEffect[] = "holey_shadow.fx";
const char kFireSuffix[] = "_fire.tga";

// The p3d extents of a part's vertices start from these, as the files were
// made against them.
const float kVertexMinimumStart = 5000000.0f;
// A part with no vertices keeps these starts. Its box then has centre (2250000, 0, 2250000) and
// half extents (-2750000, -5000000, -2750000).
const float kVertexMaximumStartXZ = -500000.0f;
const float kVertexMaximumStartY = -5000000.0f;
// A particle system's box is a cube one unit across.
const float kParticleSystemHalfExtent = 0.5f;

// Sprite entries come in the mesh and empty branches' ten-field form and
// the anim branch's six-field form.
const int kSpriteMeshForm = 0;
const int kSpriteEmptyForm = 1;
const int kSpriteAnimForm = 2;

bool FileOpens(const std::string& path)
{
    // Whether the file exists is tested by loading it whole.
    CPDataFile file(path, false);
    return SUCCEEDED(file.Load());
}

// Words 1 to 3 of a physics block are integers, word 12 the mass.
struct PhysicsBlock {
    // The 13-word block is word 0 (dropped), words 1 to 3 (sizes), words 4 to 11 (skipped) and
    // word 12 (mass), matching kPhysicsBlockWords.
    int32_t sizes[3];
    float mass;
};

PhysicsBlock ReadPhysicsBlock(MeshFileReader& stream)
{
    PhysicsBlock block;
    // Word 0 is read and dropped so that the sizes start at word 1.
    stream.ReadInt("physics block");
    for (int32_t& size : block.sizes) size = stream.ReadInt("physics block");
    // Words 4 to 11 are passed over.
    stream.Skip(8 * sizeof(int32_t), "physics block");
    block.mass = stream.ReadFloat("physics block");
    return block;
}

void GivePhysicData(CPGameObject& part, CPPhysicData* physicData, const PhysicsBlock& block)
{
    part.SetPhysicData(physicData);
    // The integer sizes become the body's float parameters together with the mass.
    physicData->SetBodyParams(static_cast<float>(block.sizes[0]), static_cast<float>(block.sizes[1]),
                              static_cast<float>(block.sizes[2]), block.mass);
}

// A shape record: type, sizes A to C, position, quaternion, size D, mass.
struct ShapeRecord {
    // One int and twelve floats make the 13 words of kShapeRecordWords.
    int32_t type;
    float sizeA, sizeB, sizeC;
    float position[3];
    float orientation[4];
    float sizeD;
    float mass;
};

ShapeRecord ReadShapeRecord(MeshFileReader& stream, const char* field)
{
    ShapeRecord shape;
    shape.type = stream.ReadInt(field);
    shape.sizeA = stream.ReadFloat(field);
    shape.sizeB = stream.ReadFloat(field);
    shape.sizeC = stream.ReadFloat(field);
    stream.ReadFloats(shape.position, 3, field);
    stream.ReadFloats(shape.orientation, 4, field);
    shape.sizeD = stream.ReadFloat(field);
    shape.mass = stream.ReadFloat(field);
    return shape;
}

// The box of a box shape: its A, C and B sizes as x, y and z extents, turned
// by the conjugate of the stored rotation and lifted by half its height.
CPBoundingBox ShapeBox(const ShapeRecord& shape)
{
    // Half sizes with y and z swapped: sizes A=2, B=4, C=6 give half extents (1, 3, 2).
    CPBoundingBox box(D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                      D3DXVECTOR3(shape.sizeA / 2.0f, shape.sizeC / 2.0f, shape.sizeB / 2.0f));
    // Negating x, y and z gives the conjugate, which for a unit quaternion is the inverse
    // rotation.
    const D3DXQUATERNION turn(-shape.orientation[0], -shape.orientation[1], -shape.orientation[2],
                              shape.orientation[3]);
    D3DXMATRIX rotation, translation, matrix;
    D3DXMatrixRotationQuaternion(&rotation, &turn);
    // The lift by half of size B matches the position ReadShapes gives the physics box.
    D3DXMatrixTranslation(&translation, shape.position[0], shape.position[1],
                          shape.position[2] + shape.sizeB / 2.0f);
    // With row vectors, rotation times translation turns the box about its own centre before
    // moving it.
    D3DXMatrixMultiply(&matrix, &rotation, &translation);
    box.SetOwnMatrix(matrix);
    return box;
}

CPBoundingBox CentredBox(float halfExtent)
{
    return CPBoundingBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(halfExtent, halfExtent, halfExtent));
}

// The section of the name, or an empty one when the description has none;
// reading the description leaves it as it was.
const KeySection& SectionOf(const SectionMap& sections, const std::string& name)
{
    // Static, so the returned reference outlives the call. find, unlike operator[], adds no
    // section for a missing name.
    static const KeySection kNoKeys;
    auto found = sections.find(name);
    return found == sections.end() ? kNoKeys : found->second;
}

// The key's text in the section, or the empty text when it has none.
const std::string& KeyText(const KeySection& section, const std::string& key)
{
    // Static for the same reason as kNoKeys: the reference must outlive the call.
    static const std::string kNoText;
    auto found = section.find(key);
    return found == section.end() ? kNoText : found->second;
}

void CheckDepth(MeshFileReader& stream, int depth)
{
    // Depth 0 is the top part, so at most 65 levels are read.
    if (depth > kMaxPartDepth) stream.Fail("child count", "nests parts too deep");
}

// The number the text starts with plus the offset, summed in 64 bits; false
// when the number or the sum lies outside an int.
bool SumFitsAnInt(const std::string& text, int offset, int& sum)
{
    // Text that starts with no number reads as 0, so a part without a "type" key gets the offset
    // alone. Overflow saturates strtoll at its limits, which the next line refuses.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT_MIN || value > INT_MAX) return false;
    // "7" with offset 100 gives 107; "3000000000" is refused.
    const long long total = value + offset;
    if (total < INT_MIN || total > INT_MAX) return false;
    sum = static_cast<int>(total);
    return true;
}

bool IsSnow(const std::string& name)
{
    // AddParticleSystems drops systems of these names while g_weather is 0.
    return name == "snow" || name == "snow2" || name == "snow3";
}

// The parent an entry names: the root by its own name, else the descendant
// of that name, else none.
CPGameObject* NamedParent(CPGameObject& root, const std::string& name)
{
    // The root is matched by its own name before any descendant of the same name.
    if (name == root.GetName()) return &root;
    return root.FindChild(name).Get();
}

// A file of "Data\\Meshes" as a report names it: a name from a level file,
// a script or a description may be long or hold control characters.
std::string ShownMeshPath(const std::string& name)
{
    return kMeshFolder + ShownName(name);
}

// The keys that ApplyObjectKeys reads from a part's section.
bool IsPartKey(const std::string& key)
{
    // The list must match the keys ApplyObjectKeys reads. A key read there but missing here would
    // be reported as read by no part.
    static const char* const kPartKeys[] = {"effectfile", "texturefile1", "texturefile2", "texturefile3",
                                            "texturefile4", "type", "visible", "shadow", "param", "collision",
                                            "flametype", "script", "vertexeffect", "animation"};
    return std::find(std::begin(kPartKeys), std::end(kPartKeys), key) != std::end(kPartKeys);
}

// A part that a mesh file made: a static or a morph-animated one.
bool IsMeshPart(const CPGameObject& object)
{
    // Sprites, lights, particle systems and groups are left out.
    return object.GetKind() == CPGameObject::kKindMesh || object.GetKind() == CPGameObject::kKindAnimated;
}

} // namespace

RefPtr<CPGameObject> CPObjectLoader::LoadObject(const std::string& name, int typeOffset)
{
    // On failure the message is recorded and the fallback object, or null, is returned.
    return LoadNested(name, typeOffset, nullptr);
}

RefPtr<CPGameObject> CPObjectLoader::LoadObjectWithoutStandIn(const std::string& name, int typeOffset,
                                                              std::string& fault)
{
    // On failure null is returned with the message in fault, nothing recorded and no fallback
    // loaded.
    return LoadNested(name, typeOffset, &fault);
}

RefPtr<CPGameObject> CPObjectLoader::LoadNested(const std::string& name, int typeOffset, std::string* faultTaken)
{
    // The depth counts nested loads (levels of detail, the fallback), so HandOver runs only when
    // the outermost load returns.
    ++m_loadDepth;
    std::string fault;
    RefPtr<CPGameObject> object = LoadDescribedObject(name, typeOffset, fault);
    if (!object && faultTaken) {
        // A failed description may already have switched shadow textures on, since
        // LoadDescribedObject returns early. The switch is cleared here so the next load starts
        // without them, as LoadFallback does on the other path.
        m_shadowTexturesActive = false;
        *faultTaken = fault;
    } else if (!object) {
        RecordError(fault);
        object = LoadFallback(typeOffset);
    }
    // Decrementing before the test means an inner load leaves its made objects listed for the
    // outer load's HandOver.
    if (--m_loadDepth == 0) HandOver(object.Get());
    return object;
}

// A long run of damaged loads keeps only its latest faults. Each also goes
// to the renderer's log, which reaches the game log, where a modder looks:
// once, since a level loads a description at every record that places it.
void CPObjectLoader::RecordError(const std::string& error)
{
    const size_t kErrorsKept = 100;
    m_errors.push_back(error);
    // Erasing the front keeps the newest 100: the 101st message drops the first.
    if (m_errors.size() > kErrorsKept) m_errors.erase(m_errors.begin());
    TellOnce(error);
}

void CPObjectLoader::TellOnce(const std::string& line)
{
    // insert reports true only for a line not seen before, so each text reaches the log once for
    // the loader's life, whatever load gives it again.
    if (m_toldLines.insert(line).second) GetRenderLog().Report("%s", line.c_str());
}

// A section is read by the mesh part or the sprite of its name. The part
// names lie inside the binary mesh file, where a modder cannot read them,
// so a section that names none is told with the names it could take.
void CPObjectLoader::TellSectionsThatNameNoPart(const ObjectDescription& description, CPGameObject& root)
{
    // Readers are the names of mesh and animated parts plus the first field of each sprite entry.
    // Sections naming anything else are told, sorted so the lines come in a steady order.
    CPGameObject::ObjectList objects;
    root.CollectTree(objects);
    std::unordered_set<std::string> readers;
    std::string partNames;
    for (const RefPtr<CPGameObject>& object : objects) {
        if (!IsMeshPart(*object)) continue;
        readers.insert(object->GetName());
        // Part names are listed in the order CollectTree gives them, comma-separated.
        partNames += (partNames.empty() ? "" : ", ") + QuotedName(object->GetName());
    }
    for (const std::string& sprite : description.sprites) readers.insert(FieldAt(SplitFields(sprite, ","), 0));
    std::vector<std::string> unread;
    for (const SectionMap::value_type& section : description.sections) {
        if (!readers.count(section.first)) unread.push_back(section.first);
    }
    std::sort(unread.begin(), unread.end());
    for (const std::string& section : unread) {
        TellOnce(LoadingPath() + ": section [" + ShownName(section) +
                 "] names no part of the mesh, so no part reads it; the mesh's parts: " + (partNames.empty() ? std::string("none") : partNames));
    }
}

// A misspelt key ("visibel") would leave its part as it was and say nothing.
void CPObjectLoader::TellKeysNoPartReads(const ObjectDescription& description)
{
    // Every key outside IsPartKey in every section is told, one line each, sorted before telling.
    std::vector<std::string> told;
    for (const SectionMap::value_type& section : description.sections) {
        for (const KeySection::value_type& key : section.second) {
            if (IsPartKey(key.first)) continue;
            told.push_back(LoadingPath() + ": section [" + ShownName(section.first) + "] holds the key " +
                           QuotedName(key.first) + ", which no part reads; passed over");
        }
    }
    std::sort(told.begin(), told.end());
    for (const std::string& line : told) TellOnce(line);
}

// A drawn part without a first texture is drawn with the stand-in texture,
// which the texture cache, asked for no file, does not tell.
void CPObjectLoader::TellPartWithoutTexture(const CPGameObject& part, const KeySection& section)
{
    // Only visible mesh or animated parts with an empty or missing "texturefile1" are told.
    // ApplyObjectKeys calls this after applying the "visible" key.
    if (!IsMeshPart(part) || !part.IsVisible() || !KeyText(section, "texturefile1").empty()) return;
    const std::string partPlace = "part " + QuotedName(part.GetName());
    TellOnce(NamePlace(partPlace.c_str()) + " names no texture (no \"texturefile1\" in a section [" +
             ShownName(part.GetName()) + "]); " + CPTextureCache::kErrorTexture + " is drawn in its place");
}

CPGameObject* CPObjectLoader::MakeGameObject(const std::string& name)
{
    CPGameObject* object = new CPGameObject(name);
    // Only while a load is under way is the object listed for HandOver; otherwise the caller alone
    // holds it.
    if (m_loadDepth > 0) m_madeObjects.push_back(object);
    return object;
}

// The game objects go first, parents before their children, while the
// drawables, physics data and tracks that their destructors let go of are
// still there.
void CPObjectLoader::HandOver(CPGameObject* root)
{
    // Anything made but not reachable from the returned tree, such as the parts of a build a
    // MeshFileError stopped, is deleted. With a null root everything listed is deleted.
    std::unordered_set<IPObject*> held;
    if (root) CollectHeldObjects(*root, held);
    std::vector<CPGameObject*> objects;
    std::vector<IPObject*> parts;
    // Swapping empties the member lists first, so the next load starts with none listed.
    objects.swap(m_madeObjects);
    parts.swap(m_madeParts);
    for (CPGameObject* object : objects) {
        if (!held.count(object)) delete object;
    }
    for (IPObject* part : parts) {
        if (!held.count(part)) delete part;
    }
}

std::string CPObjectLoader::LoadingPath() const
{
    // The innermost description being loaded names every message; empty when no load is under way.
    return m_loading.empty() ? std::string() : ShownMeshPath(m_loading.back());
}

std::string CPObjectLoader::NamePlace(const char* key) const
{
    // Outside a load the key stands alone; inside one it is prefixed with LoadingPath and a colon.
    return m_loading.empty() ? std::string(key) : LoadingPath() + ": " + key;
}

// A name that does not stay inside its folder is told once: every part and
// every load of the description would give it again.
bool CPObjectLoader::IsInsideFolderOrTold(const std::string& givenBy, const std::string& name)
{
    if (IsNameInsideFolder(name)) return true;
    TellOnce(OutsideFolderLine(givenBy, name));
    return false;
}

bool CPObjectLoader::OpensInFolder(const char* folder, const char* key, const std::string& name)
{
    // The && stops a name outside the folder before any file is opened.
    return IsInsideFolderOrTold(NamePlace(key), name) && FileOpens(folder + name);
}

RefPtr<CPGameObject> CPObjectLoader::LoadDescribedObject(const std::string& name, int typeOffset,
                                                         std::string& fault)
{
    if (!IsNameInsideFolder(name)) {
        // The message says "object description" for a top-level name and "lod" for a name given
        // while another description loads.
        fault = OutsideFolderLine(NamePlace(m_loading.empty() ? "object description" : "lod"), name);
        return nullptr;
    }
    CPDataFile file(DescriptionPath(name), false);
    if (FAILED(file.Load())) {
        fault = ShownMeshPath(name) + ": the description does not open";
        return nullptr;
    }
    ObjectDescription description;
    description.Parse(file.GetData(), file.GetDataSize());
    // Switched on before the name is pushed; its messages name the description through
    // ShownMeshPath directly.
    if (!description.shadowTextures.empty()) SwitchShadowTexturesOn(name, description.shadowTextures);
    // Pushed before building so LoadingPath names this description in messages and
    // LoadLevelOfDetail sees it as being loaded.
    m_loading.push_back(name);
    const TextureAsker asker(LoadingPath());
    RefPtr<CPGameObject> object;
    // A MeshFileError anywhere in the build leaves object null with its text in fault. The reports
    // on unread sections and keys then do not run.
    try {
        object = BuildObject(name, description, typeOffset);
        TellSectionsThatNameNoPart(description, *object);
        TellKeysNoPartReads(description);
    } catch (const MeshFileError& error) {
        fault = error.what();
    }
    // Popped on success and on a caught error alike.
    m_loading.pop_back();
    if (!object) return nullptr;
    // An inner description name outside the folder is told and not loaded; the object is still
    // returned.
    if (!description.descriptionName.empty() &&
        IsInsideFolderOrTold(ShownMeshPath(name) + ": description", description.descriptionName)) {
        object->SetDescriptionName(description.descriptionName);
        object->LoadDescription();
    }
    // Cleared so the next description starts with shadow textures off.
    m_shadowTexturesActive = false;
    return object;
}

// The value names the folder of the parts' shadow textures in "Data\Textures"
// and the suffixes of their names and of their effects' names.
void CPObjectLoader::SwitchShadowTexturesOn(const std::string& name, const std::string& value)
{
    // The value holds a folder, a texture suffix and an effect suffix, comma-separated. Only the
    // folder is checked here; when it fails the state stays as it was.
    const std::vector<std::string> fields = SplitFields(value, ",");
    if (!IsInsideFolderOrTold(ShownMeshPath(name) + ": shadowtextures", FieldAt(fields, 0))) return;
    m_shadowTextureFolder = FieldAt(fields, 0);
    m_shadowTextureSuffix = FieldAt(fields, 1);
    m_shadowEffectSuffix = FieldAt(fields, 2);
    m_shadowTexturesActive = true;
}

bool CPObjectLoader::HasDescription(const std::string& name)
{
    return IsDataFilePresent(DescriptionPath(name));
}

std::string CPObjectLoader::DescriptionPath(const std::string& name)
{
    return kMeshFolder + name;
}

// The object of "wrong.rdf" in place of one that could not be built; none
// when that is the one that failed.
RefPtr<CPGameObject> CPObjectLoader::LoadFallback(int typeOffset)
{
    m_shadowTexturesActive = false;
    // The fallback is refused when it is the failing description itself or is already being
    // loaded, which keeps a broken "wrong.rdf" from recursing.
    if (std::find(m_loading.begin(), m_loading.end(), kFallbackDescription) != m_loading.end()) return nullptr;
    // Pushed so that a failure inside the fallback's own load finds the name on the stack.
    m_loading.push_back(kFallbackDescription);
    RefPtr<CPGameObject> fallback;
    // Without the fallback file the result is null.
    if (HasDescription(kFallbackDescription)) fallback = LoadObject(kFallbackDescription, typeOffset);
    m_loading.pop_back();
    return fallback;
}

RefPtr<CPGameObject> CPObjectLoader::BuildObject(const std::string& name, ObjectDescription& description,
                                                 int typeOffset)
{
    // "anim;run,run.p3d;walk,walk.p3d" goes to the animation builder; exactly "empty" gives an
    // empty group; anything else names a mesh file.
    const std::vector<std::string> fields = SplitFields(description.meshEntry, ";");
    if (FieldAt(fields, 0) == kAnimationList) return BuildFromAnimationFiles(name, description, typeOffset);
    if (description.meshEntry == kEmptyMesh) return BuildEmptyGroup(description, typeOffset);
    return BuildFromMeshFile(name, description, typeOffset);
}

RefPtr<CPGameObject> CPObjectLoader::BuildFromMeshFile(const std::string& name, ObjectDescription& description,
                                                       int typeOffset)
{
    if (!IsNameInsideFolder(description.meshEntry)) {
        throw MeshFileError(OutsideFolderLine(NamePlace("mesh"), description.meshEntry));
    }
    // The lowercased name decides the p3d form and keys the shared geometry in
    // RegisterStaticGeometry.
    m_currentMeshName = description.meshEntry;
    StringToLower(m_currentMeshName);
    const std::string path = kMeshFolder + description.meshEntry;
    CPDataFile file(path, false);
    if (FAILED(file.Load())) {
        // Named by the description that gives it: the mesh's own name may
        // be empty or say nothing of where it came from.
        throw MeshFileError(LoadingPath() + ": the mesh file " + QuotedName(description.meshEntry) + " does not open");
    }
    MeshFileReader stream(file, ShownMeshPath(description.meshEntry));
    // "Car.P3D" lowercases to end in "p3d" and is read in the p3d form.
    const bool p3d = m_currentMeshName.size() >= 3 &&
                     m_currentMeshName.compare(m_currentMeshName.size() - 3, 3, "p3d") == 0;
    // The header int is read and dropped.
    stream.ReadInt("file header");
    const int32_t partCount = stream.ReadInt("part count");
    RefPtr<CPGameObject> root;
    auto readPart = [&]() {
        return p3d ? ReadP3dMesh(stream, description.sections, typeOffset)
                   : ReadMesh(stream, description.sections, typeOffset);
    };
    // A single part becomes the root under its name in the file. Any other count gets a group
    // named after the description, and zero or a negative count leaves that group empty.
    if (partCount == 1) {
        root = readPart();
    } else {
        root = MakeGameObject(name);
        root->SetComponent(CPGameObject::kKindGroup, nullptr);
        if (partCount > 0 &&
            static_cast<size_t>(partCount) > file.GetBytesLeft() / (p3d ? kMinP3dRecord : kMinMeshRecord)) {
            stream.Fail("part count", "is more than the file holds");
        }
        for (int32_t i = 0; i < partCount; ++i) root->AddChild(readPart());
    }
    if (!stream.AtEnd()) {
        // Bytes left after the parts hold the transform table; the transforms are then brought up
        // to date.
        ReadTransformTable(stream);
        root->UpdateTransform();
    }
    // Sprites are added before lights and particle systems, so these can name a sprite as their
    // parent.
    AddLineKeys(*root, description);
    AddSprites(*root, description, typeOffset, kSpriteMeshForm);
    AddLights(*root, description);
    AddLevelsOfDetail(*root, description, typeOffset);
    AddParticleSystems(*root, description);
    return root;
}

// The table names objects of the tree with their placements in the modelling
// tool; nothing in the object changes by it, but it must be whole.
void CPObjectLoader::ReadTransformTable(MeshFileReader& stream)
{
    // Each entry's name and 12 floats are read and dropped only to check that the table is whole.
    const int32_t count = stream.ReadCount("transform count", kMinTransformEntry, true);
    for (int32_t i = 0; i < count; ++i) {
        stream.ReadString("transform name");
        float elements[kTransformFloats];
        stream.ReadFloats(elements, static_cast<int>(kTransformFloats), "transform matrix");
    }
}

RefPtr<CPGameObject> CPObjectLoader::BuildFromAnimationFiles(const std::string& name,
                                                             ObjectDescription& description, int typeOffset)
{
    const std::vector<std::string> entries = SplitFields(description.meshEntry, ";");
    RefPtr<CPGameObject> root;
    // Entry 0 is the "anim" marker. Each later entry is an animation name and a mesh file, and
    // m_currentMeshFile becomes part of each morph animation's cache name.
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::vector<std::string> entry = SplitFields(entries[i], ",");
        const std::string& animationName = FieldAt(entry, 0);
        m_currentMeshFile = FieldAt(entry, 1);
        if (!IsInsideFolderOrTold(NamePlace("mesh"), m_currentMeshFile)) continue;
        const std::string path = kMeshFolder + m_currentMeshFile;
        CPDataFile file(path, false);
        // A file outside the folder (told once) or one that does not open is passed over silently.
        if (FAILED(file.Load())) continue;
        MeshFileReader stream(file, ShownMeshPath(m_currentMeshFile));
        stream.ReadInt("file header");
        stream.ReadInt("file header");
        // The first file that opens builds the tree. Each later file reads its top part's name and
        // adds its animations to the existing parts by name.
        if (!root) {
            root = ReadMeshGroup(stream, description.sections, typeOffset, animationName);
            root->SetSourceDescriptionName(name);
        } else {
            stream.ReadName("top part name");
            ReadMeshAnimations(root, stream, description.sections, typeOffset, animationName);
        }
        root->UpdateTransform();
    }
    // Only levels of detail and sprites follow for this form; line keys, lights and particle
    // systems are not read.
    if (!root) throw MeshFileError(ShownMeshPath(name) + ": none of the animation files opens");
    AddLevelsOfDetail(*root, description, typeOffset);
    AddSprites(*root, description, typeOffset, kSpriteAnimForm);
    return root;
}

RefPtr<CPGameObject> CPObjectLoader::BuildEmptyGroup(ObjectDescription& description, int typeOffset)
{
    // The root is named "empty" rather than after the description.
    RefPtr<CPGameObject> root = MakeGameObject(kEmptyMesh);
    root->SetComponent(CPGameObject::kKindGroup, nullptr);
    AddSprites(*root, description, typeOffset, kSpriteEmptyForm);
    return root;
}

void CPObjectLoader::AddLevelsOfDetail(CPGameObject& root, const ObjectDescription& description, int typeOffset)
{
    // The root itself is the level at distance 0.
    root.AddLevelOfDetail(&root, 0);
    for (const std::string& value : description.levelsOfDetail) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& name = FieldAt(fields, 0);
        RefPtr<CPGameObject> level;
        // Each entry is "name,distance". "null" adds an empty level at that distance;
        // LoadLevelOfDetail may also give null.
        if (name != kNullLevel) level = LoadLevelOfDetail(name, typeOffset);
        root.AddLevelOfDetail(level, FieldInt(fields, 1));
    }
}

RefPtr<CPGameObject> CPObjectLoader::LoadLevelOfDetail(const std::string& name, int typeOffset)
{
    // If a.rdf lists b.rdf as a level and b.rdf lists a.rdf, loading b finds a on the stack, so
    // the error is recorded and null is returned instead of recursing.
    if (std::find(m_loading.begin(), m_loading.end(), name) != m_loading.end()) {
        RecordError(ShownMeshPath(name) + ": a level of detail names a description being loaded");
        return nullptr;
    }
    return LoadObject(name, typeOffset);
}

void CPObjectLoader::AddLineKeys(CPGameObject& root, const ObjectDescription& description)
{
    // Each entry is "x,y,z", appended to the root's line points in order.
    for (const std::string& value : description.lineKeyPoints) {
        const std::vector<std::string> fields = SplitFields(value, ",");
        root.GetLineKeyPoints().push_back(
            D3DXVECTOR3(FieldFloat(fields, 0), FieldFloat(fields, 1), FieldFloat(fields, 2)));
    }
    if (!description.lineColour.empty()) {
        unsigned int colour = 0;
        // Read as hex; text with no hex digits leaves the colour 0.
        sscanf(description.lineColour.c_str(), "%x", &colour);
        root.SetLineColour(colour);
    }
}

void CPObjectLoader::AddSprites(CPGameObject& root, ObjectDescription& description, int typeOffset, int form)
{
    for (const std::string& value : description.sprites) {
        // Fields: 0 name, 1 to 3 position, 4 size, 5 parent. In the mesh and empty forms, 6 to 8
        // are the facing direction and 9 its value.
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& name = FieldAt(fields, 0);
        const float size = FieldFloat(fields, 4);
        RefPtr<CPGameObject> object = MakeGameObject(name);
        CPSprite* sprite = KeepMade(new CPSprite(size));
        sprite->SetOwner(object.Get());
        object->SetComponent(CPGameObject::kKindSprite, sprite);
        if (form != kSpriteMeshForm) object->SetBoundingBox(CentredBox(size));
        object->SetPosition(FieldFloat(fields, 1), FieldFloat(fields, 2), FieldFloat(fields, 3));
        if (form != kSpriteAnimForm && !FieldAt(fields, 9).empty()) {
            sprite->SetFacing(D3DXVECTOR3(FieldFloat(fields, 6), FieldFloat(fields, 7), FieldFloat(fields, 8)),
                              FieldFloat(fields, 9));
        }
        // The section named like the sprite supplies its material and flags. A "shadow" key there
        // is overridden by the next line.
        ApplyObjectKeys(object, SectionOf(description.sections, name), typeOffset);
        object->SetShadowFlag(false);
        if (form != kSpriteEmptyForm) SetObjectTreeFlag(object.Get(), false);

        const std::string& parentName = FieldAt(fields, 5);
        CPGameObject* parent = nullptr;
        if (form == kSpriteAnimForm) {
            // In the anim form an unknown parent leaves the sprite out of the tree; the other
            // forms fall back to the root.
            parent = parentName.empty() ? &root : NamedParent(root, parentName);
        } else {
            parent = parentName.empty() ? nullptr : root.FindChild(parentName).Get();
            if (!parent) parent = &root;
        }
        if (parent) parent->AddChild(object);
    }
}

void CPObjectLoader::AddLights(CPGameObject& root, const ObjectDescription& description)
{
    for (const std::string& value : description.lights) {
        // Fields: 0 name, 1 parent, 3 to 5 position, 6 to 8 colour, 9 linear attenuation, 10
        // range; field 2 is not read.
        const std::vector<std::string> fields = SplitFields(value, ",");
        RefPtr<CPGameObject> object = MakeGameObject(FieldAt(fields, 0));
        CPLight* light = KeepMade(new CPLight());
        light->SetOwner(object.Get());
        object->SetComponent(CPGameObject::kKindLight, light);
        D3DLIGHT9& record = *light->GetLight();
        record.Type = D3DLIGHT_POINT;
        // Diffuse, specular and ambient all take the same colour.
        for (D3DCOLORVALUE* colour : {&record.Diffuse, &record.Specular, &record.Ambient}) {
            colour->r = FieldFloat(fields, 6);
            colour->g = FieldFloat(fields, 7);
            colour->b = FieldFloat(fields, 8);
        }
        const float range = FieldFloat(fields, 10);
        record.Range = range;
        record.Attenuation0 = 0.0f;
        record.Attenuation1 = FieldFloat(fields, 9);
        record.Attenuation2 = 0.0f;
        object->SetShadowFlag(false);
        // The box's half extent is the range, so it covers the light's reach.
        object->SetBoundingBox(CentredBox(range));
        object->SetPosition(FieldFloat(fields, 3), FieldFloat(fields, 4), FieldFloat(fields, 5));
        // A parent name found nowhere in the tree leaves the light out of it.
        if (CPGameObject* parent = NamedParent(root, FieldAt(fields, 1))) parent->AddChild(object);
    }
}

void CPObjectLoader::AddParticleSystems(CPGameObject& root, const ObjectDescription& description)
{
    const size_t kFirstEmitterField = 6;
    for (const std::string& value : description.particleSystems) {
        // Fields: 0 name, 1 parent, 2 to 4 position, 5 damage, then every field from 6 is an
        // emitter. "smoke,root,0,1,0,0.5,a,b" gives emitters a and b.
        const std::vector<std::string> fields = SplitFields(value, ",");
        const std::string& name = FieldAt(fields, 0);
        if (g_weather == 0 && IsSnow(name)) continue;
        RefPtr<CPGameObject> object = MakeGameObject(name);
        std::vector<std::string> emitters;
        for (size_t i = kFirstEmitterField; i < fields.size(); ++i) emitters.push_back(fields[i]);
        TellEmittersNotDefined(name, emitters);
        CPParticleSystem* system = KeepMade(new CPParticleSystem(object.Get(), emitters));
        system->SetDamage(FieldFloat(fields, 5));
        object->SetComponent(CPGameObject::kKindParticleSystem, system);
        object->SetShadowFlag(false);
        object->SetBoundingBox(CentredBox(kParticleSystemHalfExtent));
        object->SetPosition(FieldFloat(fields, 2), FieldFloat(fields, 3), FieldFloat(fields, 4));
        if (CPGameObject* parent = NamedParent(root, FieldAt(fields, 1))) parent->AddChild(object);
    }
}

// A system leaves out an emitter that the particle file does not define, so
// a misspelt or renamed emitter would draw nothing and say nothing.
void CPObjectLoader::TellEmittersNotDefined(const std::string& system, const std::vector<std::string>& emitters)
{
    // Without a particle manager nothing can be checked and nothing is told.
    if (!g_pParticleManager) return;
    for (const std::string& emitter : emitters) {
        if (g_pParticleManager->FindEmitterDefinition(emitter)) continue;
        TellOnce(LoadingPath() + ": particle system " + QuotedName(system) + " names the emitter " +
                 QuotedName(emitter) + ", which " + kParticleFile + " does not define; it gives no particles");
    }
}

RefPtr<CPGameObject> CPObjectLoader::ReadMesh(MeshFileReader& stream, SectionMap& sections, int typeOffset)
{
    // The wrappers start recursion at depth 0 for CheckDepth.
    return ReadMeshPart(stream, sections, typeOffset, 0);
}

RefPtr<CPGameObject> CPObjectLoader::ReadP3dMesh(MeshFileReader& stream, SectionMap& sections, int typeOffset)
{
    return ReadP3dPart(stream, sections, typeOffset, 0);
}

RefPtr<CPGameObject> CPObjectLoader::ReadMeshGroup(MeshFileReader& stream, SectionMap& sections, int typeOffset,
                                                   const std::string& animationName)
{
    return ReadGroupPart(stream, sections, typeOffset, animationName, 0);
}

void CPObjectLoader::ReadVertices(MeshFileReader& stream, std::vector<Vertex48>& vertices)
{
    // The count is bounded by 48 bytes per vertex against the bytes left.
    const int32_t count = stream.ReadCount("vertex count", kVertexSize, false);
    stream.ReadArray(vertices, count, "vertices");
    for (Vertex48& vertex : vertices) {
        const D3DXVECTOR3& at = vertex.position;
        // A single non-finite coordinate fails the whole mesh.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
            stream.Fail("vertices", "hold a position that is not a finite number");
        }
        // The file's vertex colour is replaced by the loader's.
        vertex.diffuse = m_vertexColour;
    }
}

namespace {

void ReadIndices(MeshFileReader& stream, std::vector<uint16_t>& indices, size_t vertexCount)
{
    const int32_t count = stream.ReadCount("index count", sizeof(uint16_t), false);
    stream.ReadArray(indices, count, "indices");
    for (uint16_t index : indices) {
        // Each index must be below the vertex count; with no vertices any index fails.
        if (index >= vertexCount) stream.Fail("indices", "name a vertex the part does not have");
    }
}

// Passes over a morph stream: frame count and time, then per frame the
// vertices and indices.
void SkipMorphFrames(MeshFileReader& stream)
{
    const size_t kMinFrameSize = 2 * kCountSize;
    // A frame takes at least two counts, 8 bytes, which bounds the frame count.
    const int32_t frameCount = stream.ReadCount("frame count", kMinFrameSize, false);
    stream.ReadFloat("frame time");
    for (int32_t i = 0; i < frameCount; ++i) {
        // Vertex and index arrays are skipped by count times record size, each count bounded
        // first.
        stream.Skip(stream.ReadCount("vertex count", kVertexSize, false) * kVertexSize, "vertices");
        stream.Skip(stream.ReadCount("index count", sizeof(uint16_t), false) * sizeof(uint16_t), "indices");
    }
}

// The shared animation of the name, read anew from the stream.
RefPtr<CPAnimation> ReadMorphAnimation(MeshFileReader& stream, const std::string& name)
{
    RefPtr<CPAnimation> animation;
    // The cache name is "part&file", as ReadGroupPart and ReadFollowOn build it.
    if (!g_pAnimationCache) stream.Fail("morph frames", "have no animation cache to go to");
    if (!g_pAnimationCache->GetAnimation(animation, name, stream.GetFile())) {
        const CPAnimation::LoadFault& fault = animation->GetLoadFault();
        // A failed read passes the animation's own field and reason to the stream.
        stream.Fail(fault.field, fault.reason);
    }
    return animation;
}

CPRenderObject* GiveRenderObject(CPGameObject& part, CPRenderObject* mesh)
{
    part.SetComponent(CPGameObject::kKindMesh, mesh);
    return mesh;
}

} // namespace

RefPtr<CPGameObject> CPObjectLoader::ReadMeshPart(MeshFileReader& stream, SectionMap& sections, int typeOffset,
                                                  int depth)
{
    CheckDepth(stream, depth);
    stream.ReadInt("part header");
    RefPtr<CPGameObject> part = MakeGameObject(stream.ReadName("part name"));
    // The record reads header, name, vertices, indices, boxes, then children.
    CPRenderObject* mesh = GiveRenderObject(*part, KeepMade(new CPRenderObject(part.Get())));
    ReadVertices(stream, mesh->GetLocalVertices());
    // World vertices start as a copy of the local ones.
    mesh->GetWorldVertices() = mesh->GetLocalVertices();
    ReadIndices(stream, mesh->GetIndices(), mesh->GetLocalVertices().size());
    const int32_t boxCount = stream.ReadCount("box count", kBoxRecordSize, true);
    for (int32_t i = 0; i < boxCount; ++i) {
        float box[kBoxRecordSize / sizeof(float)];
        stream.ReadFloats(box, static_cast<int>(kBoxRecordSize / sizeof(float)), "box");
        // Float 0 to 2 give the centre and 4 to 6 the half extents; the rest of the 24 floats are
        // dropped.
        part->GetParts().push_back(CPBoundingBox(D3DXVECTOR3(box[0], box[1], box[2]),
                                                 D3DXVECTOR3(box[4], box[5], box[6])));
    }
    const int32_t childCount = stream.ReadCount("child count", kMinMeshRecord, true);
    for (int32_t i = 0; i < childCount; ++i) {
        part->AddChild(ReadMeshPart(stream, sections, typeOffset, depth + 1));
    }
    // Keys are applied after the children are read, so a child's keys are applied before its
    // parent's.
    ApplyObjectKeys(part, SectionOf(sections, part->GetName()), typeOffset);
    return part;
}

RefPtr<CPGameObject> CPObjectLoader::ReadP3dPart(MeshFileReader& stream, SectionMap& sections, int typeOffset,
                                                 int depth)
{
    CheckDepth(stream, depth);
    stream.ReadInt("part header");
    RefPtr<CPGameObject> part = MakeGameObject(stream.ReadName("part name"));
    float placement[7];
    // Floats 0 to 2 are the position, 3 to 6 a quaternion whose x, y and z are negated to
    // conjugate it.
    stream.ReadFloats(placement, 7, "placement");
    const PhysicsBlock block = ReadPhysicsBlock(stream);
    // Every p3d part gets physics data from its block.
    GivePhysicData(*part, KeepMade(new CPPhysicData(part.Get())), block);
    part->SetPosition(placement[0], placement[1], placement[2]);
    part->SetRotation(-placement[3], -placement[4], -placement[5], placement[6]);

    CPRenderObject* mesh = GiveRenderObject(*part, KeepMade(new CPRenderObject(part.Get())));
    std::vector<Vertex48>& vertices = mesh->GetLocalVertices();
    ReadVertices(stream, vertices);
    D3DXVECTOR3 minimum(kVertexMinimumStart, kVertexMinimumStart, kVertexMinimumStart);
    D3DXVECTOR3 maximum(kVertexMaximumStartXZ, kVertexMaximumStartY, kVertexMaximumStartXZ);
    for (const Vertex48& vertex : vertices) {
        D3DXVec3Minimize(&minimum, &minimum, &vertex.position);
        D3DXVec3Maximize(&maximum, &maximum, &vertex.position);
    }
    // Vertices with x from -1 to 3 give centre 1 and half extent 2 along x.
    part->SetBoundingBox(CPBoundingBox((maximum + minimum) / 2.0f, (maximum - minimum) / 2.0f));
    mesh->GetWorldVertices() = vertices;
    ReadIndices(stream, mesh->GetIndices(), vertices.size());
    ReadShapes(stream, *part);
    const int32_t childCount = stream.ReadCount("child count", kMinP3dRecord, true);
    for (int32_t i = 0; i < childCount; ++i) {
        part->AddChild(ReadP3dPart(stream, sections, typeOffset, depth + 1));
    }
    ApplyObjectKeys(part, SectionOf(sections, part->GetName()), typeOffset);
    return part;
}

// Box shapes become physics boxes and part boxes; shapes of the second type
// only physics shapes. A part without physics data keeps the part boxes.
void CPObjectLoader::ReadShapes(MeshFileReader& stream, CPGameObject& part)
{
    CPPhysicData* physicData = part.GetPhysicData();
    const int32_t count = stream.ReadCount("shape count", kShapeRecordSize, true);
    for (int32_t i = 0; i < count; ++i) {
        const ShapeRecord shape = ReadShapeRecord(stream, "shape");
        // A box shape's physics position is lifted by half of size B, as ShapeBox lifts the part
        // box.
        if (shape.type == CPPhysicData::kBoxShape) {
            const float position[3] = {shape.position[0], shape.position[1], shape.position[2] + shape.sizeB / 2.0f};
            if (physicData) {
                physicData->AddBox(position, shape.orientation, shape.sizeA, shape.sizeB, shape.sizeC, shape.mass);
            }
            part.GetParts().push_back(ShapeBox(shape));
        } else if (shape.type == CPPhysicData::kCylinderShape && physicData) {
            const float orientation[4] = {-shape.orientation[0], -shape.orientation[1], -shape.orientation[2],
                                          shape.orientation[3]};
            physicData->AddShapeType1(shape.position, orientation, shape.sizeD, shape.sizeB, shape.mass);
        }
    }
}

RefPtr<CPGameObject> CPObjectLoader::ReadGroupPart(MeshFileReader& stream, SectionMap& sections, int typeOffset,
                                                   const std::string& animationName, int depth)
{
    // Unlike the other part forms, no header int comes before the name.
    CheckDepth(stream, depth);
    RefPtr<CPGameObject> part = MakeGameObject(stream.ReadName("part name"));
    stream.Skip(kPlacementSize, "placement");
    const PhysicsBlock block = ReadPhysicsBlock(stream);
    const ShapeRecord bounds = ReadShapeRecord(stream, "bounds record");
    // Only a positive mass in the physics block gives the part physics data.
    if (block.mass > 0.0f) GivePhysicData(*part, KeepMade(new CPPhysicData(part.Get())), block);

    CPAnimatedObject* animated = KeepMade(new CPAnimatedObject());
    animated->SetOwner(part.Get());
    part->SetComponent(CPGameObject::kKindAnimated, animated);
    RefPtr<CPAnimation> animation = ReadMorphAnimation(stream, part->GetName() + "&" + m_currentMeshFile);
    animated->AddAnimation(animationName, animation);
    // A bounds record with positive mass gives the box; otherwise the animation's own box is used.
    part->SetBoundingBox(bounds.mass > 0.0f ? ShapeBox(bounds) : animation->GetBoundingBox());

    ReadShapes(stream, *part);
    const int32_t childCount = stream.ReadCount("child count", kMinGroupRecord, true);
    for (int32_t i = 0; i < childCount; ++i) {
        part->AddChild(ReadGroupPart(stream, sections, typeOffset, animationName, depth + 1));
    }
    ApplyObjectKeys(part, SectionOf(sections, part->GetName()), typeOffset);
    return part;
}

void CPObjectLoader::ReadMeshAnimations(RefPtr<CPGameObject> object, MeshFileReader& stream, SectionMap&,
                                        int, const std::string& animationName)
{
    // The section map and type offset are not used: follow-on files only add animations to parts
    // already built.
    if (!object) return;
    ReadFollowOn(object.Get(), stream, animationName, 0);
}

// Reads one follow-on record; a null object reads it without keeping it, so
// that what follows stays in step.
void CPObjectLoader::ReadFollowOn(CPGameObject* object, MeshFileReader& stream, const std::string& animationName,
                                  int depth)
{
    CheckDepth(stream, depth);
    // 28 placement bytes plus the 52-byte physics block and the 52-byte bounds record, 132 bytes
    // in all.
    stream.Skip(kPlacementSize + kPhysicsBlockWords * sizeof(float) + kShapeRecordSize, "placement");
    if (object) {
        RefPtr<CPAnimation> animation = ReadMorphAnimation(stream, object->GetName() + "&" + m_currentMeshFile);
        // An animation read for a part of another kind is not kept.
        if (object->GetKind() == CPGameObject::kKindAnimated) {
            static_cast<CPAnimatedObject*>(object->GetComponent())->AddAnimation(animationName, animation);
        }
    } else {
        SkipMorphFrames(stream);
    }
    const int32_t shapeCount = stream.ReadCount("shape count", kShapeRecordSize, true);
    // Shapes are skipped by count times 52 bytes, after the count is bounded.
    stream.Skip(shapeCount * kShapeRecordSize, "shapes");
    const int32_t childCount = stream.ReadCount("child count", kMinNamedFollowOn, true);
    for (int32_t i = 0; i < childCount; ++i) {
        const std::string name = stream.ReadName("child name");
        // A name with no matching child gives null, so that child's whole subtree is skipped
        // without losing step.
        CPGameObject* child = object ? object->GetChildByName(name).Get() : nullptr;
        ReadFollowOn(child, stream, animationName, depth + 1);
    }
}

void CPObjectLoader::ApplyObjectKeys(RefPtr<CPGameObject> part, const KeySection& section, int typeOffset)
{
    std::string effect = KeyText(section, "effectfile");
    // texturefile1 always takes slot 0, even when empty; texturefile2 to 4 follow in order where
    // present.
    std::vector<std::string> textures{KeyText(section, "texturefile1")};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"}) {
        KeySection::const_iterator found = section.find(key);
        if (found != section.end()) textures.push_back(found->second);
    }
    // May append the part's shadow texture and swap the effect for its shadow variant.
    if (m_shadowTexturesActive) ApplyShadowTextures(part->GetName(), effect, textures);

    RefPtr<CPMaterial> material;
    CPMaterialManager* materials = GetMaterialManager();
    int type = 0;
    // "type" plus the offset must fit an int, or the whole build fails.
    if (!SumFitsAnInt(KeyText(section, "type"), typeOffset, type)) {
        throw MeshFileError(LoadingPath() + ": type of part " + QuotedName(part->GetName()) + " does not fit an int");
    }
    // Without a material manager the material stays null and null is set below.
    if (materials) materials->CreateMaterial(material, type, effect, textures);
    // The flag is read before this section's "shadow" key is applied below. The holey effect gets
    // its own shadow material; other effects get the renderer's shared one.
    if (part->GetShadowFlag()) {
        RefPtr<CPMaterial> shadow;
        if (effect == kHoleyEffect) {
            if (materials) materials->CreateMaterial(shadow, kShadowMaterialType, kHoleyShadowEffect, textures);
        } else if (CPRender* render = GetRender()) {
            shadow = render->GetShadowMaterial();
        }
        part->SetShadowMaterial(shadow);
    }
    // The material goes to the drawable by kind; lights and particle systems get none.
    IPObject* drawable = part->GetComponent();
    if (drawable && part->GetKind() == CPGameObject::kKindMesh) {
        static_cast<CPRenderObject*>(drawable)->SetMaterial(material);
    } else if (drawable && part->GetKind() == CPGameObject::kKindAnimated) {
        static_cast<CPAnimatedObject*>(drawable)->SetMaterial(material);
    } else if (drawable && part->GetKind() == CPGameObject::kKindSprite) {
        static_cast<CPSprite*>(drawable)->SetMaterial(material);
    }

    KeySection::const_iterator found;
    // Flags are set when atoi of the text is nonzero, so "0" or non-numeric text clears them.
    if ((found = section.find("visible")) != section.end()) part->SetVisible(atoi(found->second.c_str()) != 0);
    if ((found = section.find("shadow")) != section.end()) part->SetShadowFlag(atoi(found->second.c_str()) != 0);
    if ((found = section.find("param")) != section.end()) part->SetParameter(found->second);
    if ((found = section.find("collision")) != section.end()) {
        part->SetCollision(atoi(found->second.c_str()) != 0);
    }
    if ((found = section.find("flametype")) != section.end()) part->SetFlameType(atoi(found->second.c_str()));
    TellPartWithoutTexture(*part, section);
    ApplyFireMaterial(*part, KeyText(section, "texturefile1"));
    if ((found = section.find("script")) != section.end()) {
        RefPtr<CommandReceiver> handler;
        // Without a command manager, or with no receiver of that name, the part's handler is set
        // to null.
        if (g_pCommandManager) handler = g_pCommandManager->FindReceiver(found->second);
        part->SetScriptHandler(handler.Get());
    }
    // A part with vertex effects is not registered as shared static geometry.
    if ((found = section.find("vertexeffect")) != section.end()) {
        ApplyVertexEffects(*part, found->second);
    } else {
        RegisterStaticGeometry(*part);
    }
    if ((found = section.find("animation")) != section.end()) ApplyPartAnimations(*part, found->second);
}

// The part's own shadow texture and the effect's shadow variant replace the
// plain ones only when both files are there.
void CPObjectLoader::ApplyShadowTextures(const std::string& partName, std::string& effect,
                                         std::vector<std::string>& textures)
{
    const size_t kExtensionLength = 3;
    // The last three characters are taken as the extension: "holey.fx" keeps "holey".
    if (effect.size() < kExtensionLength) return;
    // The folder was checked when the description switched shadow textures on.
    const std::string ownTexture = partName + m_shadowTextureSuffix;
    if (!IsInsideFolderOrTold(NamePlace("shadow texture"), ownTexture)) return;
    const std::string texture = m_shadowTextureFolder + "\\" + ownTexture;
    if (!FileOpens(kTextureFolder + texture)) return;
    const std::string shadowEffect = effect.substr(0, effect.size() - kExtensionLength) + m_shadowEffectSuffix;
    // Only when both the texture and the effect open do the texture list and the effect change.
    if (!OpensInFolder(kEffectFolder, "shadow effect", shadowEffect)) return;
    textures.push_back(texture);
    effect = shadowEffect;
}

void CPObjectLoader::ApplyFireMaterial(CPGameObject& part, const std::string& firstTexture)
{
    // Cut at the first dot: "wall.tga" gives "wall_fire.tga", and an empty texture gives
    // "_fire.tga".
    const std::string fireTexture = firstTexture.substr(0, firstTexture.find('.')) + kFireSuffix;
    CPMaterialManager* materials = GetMaterialManager();
    if (!materials || !OpensInFolder(kTextureFolder, "fire texture", fireTexture)) return;
    RefPtr<CPMaterial> fire;
    // Runs for every part kind; the fire material is set only when that texture opens.
    materials->CreateMaterial(fire, kFireMaterialType, kHoleyEffect, {fireTexture});
    part.SetFireMaterial(fire);
}

// Each entry is a kind, a blank and its comma-separated values.
void CPObjectLoader::ApplyVertexEffects(CPGameObject& part, const std::string& entries)
{
    for (const std::string& entry : SplitFields(entries, ";")) {
        // "wave 1,2" gives kind "wave" and values "1" and "2"; an entry with no blank has no
        // values.
        const size_t blank = entry.find(' ');
        const std::string kind = entry.substr(0, blank);
        const std::string values = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
        std::unique_ptr<IPVertexEffect> effect = CreateVertexEffect(kind, SplitFields(values, ","));
        IPObject* drawable = part.GetComponent();
        // A kind CreateVertexEffect does not make, or a part without a drawable, is passed over.
        if (!effect || !drawable) continue;
        if (part.GetKind() == CPGameObject::kKindMesh) {
            static_cast<CPRenderObject*>(drawable)->AddVertexEffect(std::move(effect));
            // A mesh or animated part with an effect stops sharing geometry. A sprite takes the
            // effect without that step; other kinds drop it.
            part.ClearSharedGeometry();
        } else if (part.GetKind() == CPGameObject::kKindAnimated) {
            static_cast<CPAnimatedObject*>(drawable)->AddVertexEffect(std::move(effect));
            part.ClearSharedGeometry();
        } else if (part.GetKind() == CPGameObject::kKindSprite) {
            static_cast<CPSprite*>(drawable)->AddVertexEffect(std::move(effect));
        }
    }
}

// A plain mesh part is drawn from buffers shared under its file and part
// name, made once on the device.
void CPObjectLoader::RegisterStaticGeometry(CPGameObject& part)
{
    CPRender* render = GetRender();
    if (part.GetKind() != CPGameObject::kKindMesh || !part.GetComponent() || !render) return;
    CPRenderObject* mesh = static_cast<CPRenderObject*>(part.GetComponent());
    // A mesh already static is left as it is.
    if (mesh->IsStatic()) return;
    // The key joins the lowercased mesh file name and the part name, so parts of the same name in
    // one file share buffers.
    mesh->MakeStatic(m_currentMeshName + part.GetName());
}

// Each entry names an animation and a track file; every object of the part's
// tree that has a track of its name in the file gets it under that name.
void CPObjectLoader::ApplyPartAnimations(CPGameObject& part, const std::string& entries)
{
    const size_t kTrackHashHint = 100;
    CPGameObject::ObjectList objects;
    // The tree is collected once, before any entry, and includes the part's children.
    part.CollectTree(objects);
    for (const std::string& entry : SplitFields(entries, ";")) {
        const std::vector<std::string> fields = SplitFields(entry, ",");
        // Each entry gets its own map, bucket hint 100, so tracks of one file do not leak into
        // another entry.
        PartAnimationMap tracks(kTrackHashHint);
        // Each entry is "animation,file"; a file that fails leaves the map empty and the entry
        // does nothing.
        LoadAnimationFile(FieldAt(fields, 1), tracks);
        for (const RefPtr<CPGameObject>& object : objects) {
            PartAnimationMap::iterator track = tracks.find(object->GetName());
            if (track == tracks.end()) continue;
            // Each object whose name matches a track gets it as its target and under the entry's
            // animation name.
            track->second->SetTarget(object.Get());
            object->SetNamedAnimation(FieldAt(fields, 0), track->second);
        }
    }
}
