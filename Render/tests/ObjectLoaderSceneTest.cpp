/*
 * Loads objects end to end through CPObjectLoader::LoadObject and checks the CPGameObject trees it
 * builds. Each test writes mesh files, .rdf descriptions, textures, effects and animation tracks
 * into scratch Data folders, loads by name, then inspects the tree, the loader's error list and
 * the render log. The fixture installs its own animation cache and pins g_weight_div, restoring
 * both and g_weather when it ends; tests that publish a particle or command manager restore that
 * pointer themselves. A table-driven suite damages one field of a mesh file per case and checks
 * the reported error, the "wrong.rdf" fallback and, through live-object counts, that nothing the
 * failed load built stays alive.
 */
#include "Render/PObjectLoader.h"

#include "core/CommandReceiver.h"
#include "core/PCommandManager.h"
#include "core/PGameObject.h"
#include "core/RayQuery.h"
#include "core/Settings.h"
#include "core/tests/FileTestSupport.h"
#include "physics/PPhysicData.h"
#include "Render/MeshFileReader.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PAnimationCache.h"
#include "Render/PLight.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PPartAnimation.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/PSprite.h"
#include "Render/RenderLog.h"
#include "Render/tests/MeshFixtures.h"
#include "Render/tests/RecordingBuffers.h"
#include "Render/tests/ResourceTest.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Set as the loader's vertex colour in the fixture; the static-mesh test expects every loaded
// vertex's diffuse to equal it, whatever the file holds.
const D3DCOLOR kLoaderColour = 0xFF102030;
// Passed to LoadObject and added to each part's material type: a section with "Type" 3 gives 3 + 7
// = 10, and a part with no section gives 7.
const int kTypeOffset = 7;

// The loader with the renderer's resources, an animation cache and a
// scratch "Data\Meshes" folder whose files each test writes.
class ObjectLoaderTest : public ResourceTest {
protected:
    // The three globals are saved before anything changes them, so the destructor can put back
    // what earlier code had. g_weather is not changed here, but several tests set it.
    ObjectLoaderTest() : m_previousCache(g_pAnimationCache), m_previousWeather(g_weather), m_previousDivisor(g_weight_div)
    {
        // The return values are ignored, so a folder left by an earlier test does no harm.
        CreateDirectoryA("Data\\Meshes", nullptr);
        CreateDirectoryA("Data\\Animations", nullptr);
        // Each test gets a fresh cache. Animations cached by one test therefore never reach
        // another, and the "same animation" checks compare objects made in this test only.
        g_pAnimationCache = &cache;
        // Pinned to 1 for every test and put back by the destructor.
        g_weight_div = 1;
        loader.SetVertexColour(kLoaderColour);
    }
    // The destructor body runs before the members are destroyed. The global cache pointer is
    // therefore restored while `cache` still exists and never points at a dead object.
    ~ObjectLoaderTest() override
    {
        g_pAnimationCache = m_previousCache;
        g_weather = m_previousWeather;
        g_weight_div = m_previousDivisor;
    }

    // Mesh files and descriptions both live in Data\Meshes; the loader's log lines name
    // descriptions by this path, as in "Data\Meshes\crate.rdf".
    void WriteMesh(const std::string& name, const FixtureWriter& out)
    {
        WriteFile("Data\\Meshes\\" + name, out.GetBytes());
    }
    void WriteDescription(const std::string& name, const DescriptionWriter& description)
    {
        WriteFile("Data\\Meshes\\" + name, description.GetText());
    }
    // A static mesh file of one triangle part with triangle children.
    void WriteTriangleMesh(const std::string& name, const std::string& top, const std::vector<std::string>& children)
    {
        // The children are attached directly under the one top part, so the file has a single
        // top-level part.
        MeshPartData part = TrianglePart(top);
        for (const std::string& child : children) part.children.push_back(TrianglePart(child));
        FixtureWriter out;
        // The false argument writes the .msh form; the p3d tests pass true to add placement and
        // physics data.
        WriteStaticMeshFile(out, {part}, false);
        WriteMesh(name, out);
    }
    // "wrong.rdf": an empty group with one sprite named "wrong".
    void WriteFallback() { WriteDescription("wrong.rdf", DescriptionWriter("empty").Key("sprite", "wrong,0,0,0,1")); }

    // Gives null for a null object or one of another kind. The static_cast only happens after the
    // kind check, so a wrong kind fails as a null pointer, not as a bad cast.
    static CPRenderObject* Mesh(const RefPtr<CPGameObject>& object)
    {
        return object && object->GetKind() == CPGameObject::kKindMesh
                   ? static_cast<CPRenderObject*>(object->GetComponent()) : nullptr;
    }
    // The animated-object counterpart of Mesh, with the same null-on-mismatch rule.
    static CPAnimatedObject* Animated(const RefPtr<CPGameObject>& object)
    {
        return object && object->GetKind() == CPGameObject::kKindAnimated
                   ? static_cast<CPAnimatedObject*>(object->GetComponent()) : nullptr;
    }
    // Lists only direct children, in the order GetChildren keeps them. The names are the loaded
    // ones, so "Wall" in a mesh file appears as "wall".
    static std::vector<std::string> ChildNames(const CPGameObject& object)
    {
        std::vector<std::string> names;
        for (const RefPtr<CPGameObject>& child : object.GetChildren()) names.push_back(child->GetName());
        return names;
    }
    // Gives null when the object is not a mesh. Callers that dereference the result rely on the
    // object being a mesh part.
    static CPMaterial* MaterialOf(const RefPtr<CPGameObject>& object)
    {
        RefPtr<CPMaterial> material;
        if (CPRenderObject* mesh = Mesh(object)) mesh->GetMaterial(material);
        return material.Get();
    }

    // Installed as g_pAnimationCache by the constructor for the whole test.
    CPAnimationCache cache;
    CPObjectLoader loader;

private:
    // These hold the values found at construction; the destructor writes them back.
    CPAnimationCache* m_previousCache;
    int m_previousWeather;
    int m_previousDivisor;
};

// Compares each component separately within 1e-5, so a failure names the axis that differs.
void ExpectVector(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
    EXPECT_NEAR(actual.z, z, 1e-5f);
}

// Two parts, the first with a child and a box, and a transform table.
FixtureWriter HouseMesh()
{
    MeshPartData wall = TrianglePart("Wall");
    wall.boxes = {MeshBoxData{D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)}};
    wall.children = {TrianglePart("Door")};
    const std::vector<TransformData> transforms = {{"Wall", {1, 0, 0, 9, 0, 1, 0, 8, 0, 0, 1, 7}}};
    FixtureWriter out;
    WriteStaticMeshFile(out, {wall, TrianglePart("Roof")}, false, &transforms);
    return out;
}

TEST_F(ObjectLoaderTest, StaticMeshBuildsAGroupOfPartsWithGeometryBoxesKeysAndSharedBuffers)
{
    WriteMesh("House.msh", HouseMesh());
    WriteFile("Data\\Effects\\stone.fx", "effect technique main");
    // The top-level EffectFile "Lost.fx" is overridden for Wall by its own section. The section
    // "roof" matches the part "Roof" despite the case, and the Door child has no section at all.
    WriteDescription("house.rdf", DescriptionWriter("House.msh")
                                      .Key("EffectFile", "Lost.fx")
                                      .Section("Wall")
                                      .Key("EffectFile", "Stone.FX")
                                      .Key("Type", "3")
                                      .Section("roof")
                                      .Key("visible", "0")
                                      .Key("param", "Tile Red"));

    // With kTypeOffset 7, Wall's "Type" 3 becomes 10, and Door, which has no type, becomes 7.
    RefPtr<CPGameObject> house = loader.LoadObject("house.rdf", kTypeOffset);
    ASSERT_TRUE(house);
    // A file with several top-level parts gives a group root named after the description,
    // extension kept. Compare the single-part p3d test, whose root takes the part's name.
    EXPECT_EQ(house->GetName(), "house.rdf");
    EXPECT_EQ(house->GetKind(), CPGameObject::kKindGroup);
    // Part names come back lower-cased and in file order, with Door nested under Wall rather than
    // listed here.
    ASSERT_EQ(ChildNames(*house), (std::vector<std::string>{"wall", "roof"}));
    RefPtr<CPGameObject> wall = house->GetChildren()[0];
    EXPECT_EQ(ChildNames(*wall), std::vector<std::string>{"door"});

    CPRenderObject* mesh = Mesh(wall);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLocalVertices().size(), 3u);
    // The position and specular come from TrianglePart's vertices as written. The diffuse must be
    // the loader's colour.
    ExpectVector(mesh->GetLocalVertices()[1].position, 4, 2, 3);
    EXPECT_EQ(mesh->GetLocalVertices()[1].diffuse, kLoaderColour);
    EXPECT_EQ(mesh->GetLocalVertices()[1].specular, 0x9ABCDEF0u);
    EXPECT_EQ(mesh->GetWorldVertices().size(), 3u);
    EXPECT_EQ(mesh->GetIndices(), (std::vector<uint16_t>{0, 1, 2}));
    ASSERT_EQ(wall->GetParts().size(), 1u);
    // The file's box is read as centre (1, 2, 3) and half extents (4, 5, 6), unchanged.
    ExpectVector(wall->GetParts()[0].GetCentre(), 1, 2, 3);
    ExpectVector(wall->GetParts()[0].GetHalfExtents(), 4, 5, 6);

    EXPECT_EQ(MaterialOf(wall)->GetType(), 3 + kTypeOffset);
    // The effect name is lower-cased: the key said "Stone.FX" and the file on disk is "stone.fx".
    EXPECT_EQ(MaterialOf(wall)->GetEffect()->GetName(), "stone.fx");
    EXPECT_EQ(MaterialOf(wall->GetChildren()[0])->GetType(), kTypeOffset);
    RefPtr<CPGameObject> roof = house->GetChildren()[1];
    EXPECT_FALSE(roof->IsVisible());
    // Key values are lower-cased as well: "Tile Red" is kept as "tile red".
    EXPECT_EQ(roof->GetParameter(), "tile red");

    EXPECT_TRUE(mesh->IsStatic());
    // The mesh name joins the lower-cased file name and the part name with no separator:
    // "house.msh" + "wall".
    EXPECT_EQ(mesh->GetMeshName(), "house.mshwall");
    ASSERT_NE(mesh->GetStaticBuffers(), nullptr);
    // Three vertices, the one triangle of the part, are held in the shared static buffers.
    EXPECT_EQ(mesh->GetStaticBuffers()->vertexCount, 3);
    EXPECT_EQ(loader.GetCurrentMeshName(), "house.msh");
    EXPECT_TRUE(loader.GetErrors().empty());
}

// One p3d part "Crate" with one vertex, a placement, a physics block and
// a box turned 60 degrees about x, a cylinder and an unknown shape.
MeshPartData CratePart()
{
    MeshPartData crate;
    crate.name = "Crate";
    crate.vertices = {MorphVertex(1, 2, 3)};
    crate.placement = {5, 6, 7, 0.0f, 0.6f, 0.0f, 0.8f};
    crate.bodySizes = {2, 3, 4};
    crate.mass = 10.0f;
    crate.shapes = {ShapeData{0, 2, 4, 6, {1, -2, 0}, {0.5f, 0, 0, 0.8660254f}, 0, 1.0f},
                    ShapeData{1, 0, 5, 0, {1, 1, 1}, {0.6f, 0, 0, 0.8f}, 3, 2.0f},
                    ShapeData{7, 1, 1, 1, {0, 0, 0}, {0, 0, 0, 1}, 1, 1.0f}};
    return crate;
}

TEST_F(ObjectLoaderTest, SingleP3dPartIsTheRootWithPlacementBoxAndPhysicsShapes)
{
    FixtureWriter out;
    WriteStaticMeshFile(out, {CratePart()}, true);
    WriteMesh("Crate.P3D", out);
    WriteDescription("crate.rdf", DescriptionWriter("Crate.P3D"));

    // A p3d file whose only top-level part is "Crate" makes that part the root, named "crate", not
    // a group named after the description.
    RefPtr<CPGameObject> crate = loader.LoadObject("crate.rdf", 0);
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->GetName(), "crate");
    ExpectVector(*crate->GetPositionRef(), 5, 6, 7);
    // The stored rotation's y of 0.6 comes back negated as -0.6.
    EXPECT_FLOAT_EQ(crate->GetRotationRef()->y, -0.6f);
    // The box is built from the single vertex (1, 2, 3), so it is centred there with zero size.
    ExpectVector(crate->GetBoundingBox().GetCentre(), 1, 2, 3);
    ExpectVector(crate->GetBoundingBox().GetHalfExtents(), 0, 0, 0);

    CPPhysicData* physics = crate->GetPhysicData();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetBodyParams().sizeA, 2.0f);
    EXPECT_EQ(physics->GetBodyParams().sizeB, 3.0f);
    EXPECT_EQ(physics->GetBodyParams().sizeC, 4.0f);
    EXPECT_EQ(physics->GetMass(), 10.0f);
    // Three shapes are written but only two are kept: the shape of type 7 is passed over.
    ASSERT_EQ(physics->GetShapes().size(), 2u);
    const PhysicShape& box = physics->GetShapes()[0];
    EXPECT_EQ(box.type, 0);
    // The stored z of 0 is lifted by half the box's second size: 0 + 4 / 2 = 2.
    EXPECT_EQ(box.positionZ, 2.0f);
    EXPECT_EQ(box.orientationX, 0.5f) << "the physics box keeps the stored rotation";
    EXPECT_EQ(box.size1, 2.0f);
    EXPECT_EQ(box.size2, 4.0f);
    EXPECT_EQ(box.size3, 6.0f);
    const PhysicShape& cylinder = physics->GetShapes()[1];
    EXPECT_EQ(cylinder.type, 1);
    // The cylinder's stored orientation x of 0.6 is negated, while the box above keeps its 0.5.
    EXPECT_EQ(cylinder.orientationX, -0.6f);
    EXPECT_EQ(cylinder.size2, 5.0f);
    EXPECT_EQ(cylinder.size4, 3.0f);

    ASSERT_EQ(crate->GetParts().size(), 1u);
    // The part box halves the shape's sizes with the second and third swapped: (2, 4, 6) gives
    // (2/2, 6/2, 4/2) = (1, 3, 2).
    ExpectVector(crate->GetParts()[0].GetHalfExtents(), 1, 3, 2);
    // The part box turns the other way, -60 degrees about x, then moves to
    // (1, -2, 0 + 4 / 2).
    D3DXMATRIX turn, lift, expected;
    // The turn is -π/3, the opposite of the physics box's stored +60 degrees about x.
    D3DXMatrixRotationX(&turn, -D3DX_PI / 3.0f);
    D3DXMatrixTranslation(&lift, 1.0f, -2.0f, 2.0f);
    // D3DX multiplies row vectors, so turn × lift rotates first and then translates.
    D3DXMatrixMultiply(&expected, &turn, &lift);
    const D3DXMATRIX& placed = crate->GetParts()[0].GetOwnMatrix();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(placed.m[row][column], expected.m[row][column], 1e-5f) << row << ", " << column;
        }
    }
}

// A walking body with an arm, and a running one whose file also holds a
// leg that the body does not have.
MeshPartData BodyPart(int frames)
{
    MeshPartData body;
    body.name = "Body";
    // Every frame is the same two-vertex triangle, so the body's box spans (0, 0, 0) to (2, 4, 6).
    body.frames.assign(frames, FrameData{{MorphVertex(0, 0, 0), MorphVertex(2, 4, 6)}, {0, 1, 0}});
    MeshPartData arm;
    arm.name = "Arm";
    // The arm has one frame more than the body, so a frame count shows which part an animation
    // belongs to: a body of 3 frames gives an arm of 4.
    arm.frames.assign(frames + 1, FrameData{{MorphVertex(1, 1, 1)}, {0}});
    body.children = {arm};
    return body;
}

TEST_F(ObjectLoaderTest, AnimationListBuildsFromTheFirstFileAndAddsLaterFramesByPartName)
{
    // The body has no mass: its box shape gives a part box and no physics.
    MeshPartData walkBody = BodyPart(2);
    // The box shape has no mass behind it, so it yields a part box but no physics data.
    walkBody.shapes = {ShapeData{0, 2, 4, 6, {0, 0, 0}, {0, 0, 0, 1}, 0, 1.0f}};
    FixtureWriter walk;
    WriteAnimationMeshFile(walk, walkBody, false);
    WriteMesh("walk.msh", walk);
    MeshPartData run = BodyPart(3);
    MeshPartData leg = run.children[0];
    leg.name = "Leg";
    // The leg gets 5 frames, a count no other part has, so frames wrongly given to another part
    // would show.
    leg.frames.assign(5, FrameData{{MorphVertex(9, 9, 9)}, {0}});
    // The leg is inserted before the arm, so matching by position would hand the arm the leg's
    // frames; only matching by name passes.
    run.children.insert(run.children.begin(), leg);
    FixtureWriter runFile;
    // The true argument writes the follow-on form used for every animation after the first.
    WriteAnimationMeshFile(runFile, run, true);
    WriteMesh("run.msh", runFile);
    // The tree is built from walk.msh, the first entry. "lost" names a file that does not exist
    // and gets no animation. "jump" names walk.msh again and must share walk's animation object.
    WriteDescription("man.rdf", DescriptionWriter("anim;walk,walk.msh;lost,none.msh;run,run.msh;jump,walk.msh")
                                    .Key("sprite", "spark,0,0,0,1,nowhere")
                                    .Key("sprite", "glow,0,0,0,2,arm"));

    RefPtr<CPGameObject> man = loader.LoadObject("man.rdf", 0);
    ASSERT_TRUE(man);
    EXPECT_EQ(man->GetSourceDescriptionName(), "man.rdf");
    CPAnimatedObject* body = Animated(man);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetAnimation("walk"), nullptr);
    EXPECT_EQ(body->GetAnimation("walk")->GetFrameCount(), 2);
    EXPECT_EQ(body->GetAnimation("walk"), body->GetAnimation("jump"));
    EXPECT_EQ(body->GetAnimation("lost"), nullptr);
    ASSERT_NE(body->GetAnimation("run"), nullptr);
    EXPECT_EQ(body->GetAnimation("run")->GetFrameCount(), 3);
    // Half the span of the vertices (0, 0, 0) to (2, 4, 6) is (1, 2, 3).
    ExpectVector(man->GetBoundingBox().GetHalfExtents(), 1, 2, 3);
    EXPECT_EQ(man->GetPhysicData(), nullptr);
    ASSERT_EQ(man->GetParts().size(), 1u);
    ExpectVector(man->GetParts()[0].GetHalfExtents(), 1, 3, 2);

    RefPtr<CPGameObject> arm = man->GetChildByName("arm");
    ASSERT_TRUE(arm);
    ASSERT_NE(Animated(arm)->GetAnimation("run"), nullptr);
    // The run file gives the body 3 frames, so its arm has 3 + 1 = 4.
    EXPECT_EQ(Animated(arm)->GetAnimation("run")->GetFrameCount(), 4);
    EXPECT_EQ(loader.GetCurrentMeshFile(), "walk.msh");

    EXPECT_FALSE(man->FindChild("spark"));
    ASSERT_TRUE(arm->GetChildByName("glow"));
    EXPECT_EQ(arm->GetChildByName("glow")->GetKind(), CPGameObject::kKindSprite);
    // A sprite on an animated part has no shared geometry, unlike the sprite in the empty-group
    // test.
    EXPECT_FALSE(arm->GetChildByName("glow")->GetSharedGeometry());
}

TEST_F(ObjectLoaderTest, ObjectWideKeysAddSpritesLightsLevelsParticleSystemsAndLineKeys)
{
    WriteTriangleMesh("lamp.msh", "Base", {"Pole"});
    WriteFallback();
    WriteDescription("far.rdf", DescriptionWriter("empty"));
    // With weather on, the particle system "snow2" is built. The reload at the end turns it off
    // and checks that the system is then left out.
    g_weather = 1;
    WriteDescription("lamp.rdf", DescriptionWriter("lamp.msh")
                                     .Key("sprite", "glow,1,2,3,0.5,pole,0,0,1,0.7")
                                     .Key("sprite", "halo,0,0,0,2,nowhere")
                                     .Key("light", "bulb,base,x,1,2,3,0.5,0.25,1,0.1,40")
                                     .Key("light", "lost,nowhere")
                                     .Key("psystem", "snow2,pole,0,1,0,7,fire,smoke")
                                     .Key("linekeypoint", "1,2,3")
                                     .Key("linecolor", "ff00ff00")
                                     .Key("lod", "null,1")
                                     .Key("lod", "far.rdf,2")
                                     .Key("lod", "lamp.rdf,3")
                                     .Key("lod", "missing.rdf,4"));

    RefPtr<CPGameObject> lamp = loader.LoadObject("lamp.rdf", 0);
    ASSERT_TRUE(lamp);
    RefPtr<CPGameObject> pole = lamp->GetChildByName("pole");
    RefPtr<CPGameObject> glow = pole->GetChildByName("glow");
    ASSERT_TRUE(glow);
    CPSprite* sprite = static_cast<CPSprite*>(glow->GetComponent());
    EXPECT_EQ(sprite->GetOwner(), glow.Get());
    EXPECT_EQ(sprite->GetSize(), 0.5f);
    ExpectVector(sprite->GetFacing(), 0, 0, 1);
    EXPECT_FLOAT_EQ(sprite->GetAngleLimit(), 0.7f);
    // Sprites are built with no shadow flag.
    EXPECT_FALSE(glow->GetShadowFlag());
    EXPECT_TRUE(lamp->GetChildByName("halo"));

    RefPtr<CPGameObject> bulb = lamp->GetChildByName("bulb");
    ASSERT_TRUE(bulb);
    CPLight* light = static_cast<CPLight*>(bulb->GetComponent());
    EXPECT_EQ(light->GetOwner(), bulb.Get());
    const D3DLIGHT9& record = *light->GetLight();
    EXPECT_EQ(record.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(record.Ambient.g, 0.25f);
    EXPECT_FLOAT_EQ(record.Attenuation1, 0.1f);
    EXPECT_EQ(record.Range, 40.0f);
    // A light's bounds are a cube whose half extent is its range: 40 on each axis.
    ExpectVector(bulb->GetBoundingBox().GetHalfExtents(), 40, 40, 40);
    ExpectVector(*bulb->GetPositionRef(), 1, 2, 3);
    EXPECT_FALSE(lamp->FindChild("lost"));

    RefPtr<CPGameObject> snow = pole->GetChildByName("snow2");
    ASSERT_TRUE(snow);
    CPParticleSystem* system = static_cast<CPParticleSystem*>(snow->GetComponent());
    EXPECT_EQ(system->GetDamage(), 7.0f);
    EXPECT_EQ(system->GetEmitterNames(), (std::vector<std::string>{"fire", "smoke"}));

    ASSERT_EQ(lamp->GetLineKeyPoints().size(), 1u);
    ExpectVector(lamp->GetLineKeyPoints()[0], 1, 2, 3);
    EXPECT_EQ(lamp->GetLineColour(), 0xFF00FF00u);

    const auto& levels = lamp->GetLevelsOfDetail();
    ASSERT_EQ(levels.size(), 5u);
    // Level 0 is always the loaded object itself.
    EXPECT_EQ(levels[0].object.Get(), lamp.Get());
    EXPECT_FALSE(levels[1].object);
    EXPECT_EQ(levels[1].level, 1);
    ASSERT_TRUE(levels[2].object);
    EXPECT_EQ(levels[2].object->GetName(), "empty");
    EXPECT_FALSE(levels[3].object);
    ASSERT_TRUE(levels[4].object);
    EXPECT_TRUE(levels[4].object->GetChildByName("wrong"));

    g_weather = 0;
    // The description is read again rather than reused, so the weather value at load time decides
    // whether "snow2" exists.
    RefPtr<CPGameObject> dry = loader.LoadObject("lamp.rdf", 0);
    ASSERT_TRUE(dry);
    EXPECT_FALSE(dry->FindChild("snow2"));
}

// A particle system leaves out an emitter that Data\Particles.txt does not
// define: each such emitter is told once with its description and system,
// however often the description loads. A defined emitter, and a snow system
// that the weather leaves out, tell nothing.
TEST_F(ObjectLoaderTest, AnEmitterTheParticleFileLacksIsToldOnceWithItsDescription)
{
    CPParticleManager particles;
    // Only "smoke" is defined, so the misspelt "smkoe" in the "fx" system is the one emitter that
    // should be told.
    particles.AddEmitterDefinition("smoke", EmitterDefinition());
    struct PublishedManager {
        CPParticleManager* before = g_pParticleManager;
        ~PublishedManager() { g_pParticleManager = before; }
    } restore;
    g_pParticleManager = &particles;
    // Weather off drops the snow system, so its undefined "flake" is never checked and tells
    // nothing.
    g_weather = 0;
    WriteTga("Data\\Textures\\stone.tga", 4, 4);
    WriteTriangleMesh("crate.msh", "Box", {});
    // Both descriptions are identical; each still gets its own line, so the once-only rule is kept
    // per description.
    for (const char* name : {"crate.rdf", "barrel.rdf"}) {
        WriteDescription(name, DescriptionWriter("crate.msh")
                                   .Key("psystem", "fx,box,0,0,3,0,smkoe,smoke")
                                   .Key("psystem", "snow,box,0,0,9,0,flake")
                                   .Section("box")
                                   .Key("texturefile1", "stone.tga"));
    }
    // Cleared after the files are written, so only lines from the loads below are compared.
    GetRenderLog().Clear();
    // The second pass must add no lines, since each emitter was already told once for each
    // description.
    for (int load = 0; load < 2; ++load) {
        for (const char* name : {"crate.rdf", "barrel.rdf"}) {
            RefPtr<CPGameObject> crate = loader.LoadObject(name, 0);
            ASSERT_TRUE(crate && crate->GetChildByName("fx")) << name;
        }
    }
    const std::string lacked = " names the emitter \"smkoe\", which Data\\Particles.txt does not define; "
                               "it gives no particles";
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{"Data\\Meshes\\crate.rdf: particle system \"fx\"" + lacked,
                                        "Data\\Meshes\\barrel.rdf: particle system \"fx\"" + lacked}));
}

TEST_F(ObjectLoaderTest, EmptyGroupTakesSpritesWhoseParentIsMissing)
{
    // An "empty" mesh entry gives a group, and a sprite with a missing parent lands on it; size 3
    // gives half extents (3, 3, 3).
    WriteDescription("marks.rdf", DescriptionWriter("empty").Key("sprite", "dot,1,0,0,3,nowhere"));
    RefPtr<CPGameObject> marks = loader.LoadObject("marks.rdf", 0);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->GetKind(), CPGameObject::kKindGroup);
    RefPtr<CPGameObject> dot = marks->GetChildByName("dot");
    ASSERT_TRUE(dot);
    ExpectVector(dot->GetBoundingBox().GetHalfExtents(), 3, 3, 3);
    EXPECT_TRUE(dot->GetSharedGeometry());
}

TEST_F(ObjectLoaderTest, PartKeysMakeShadowFireAndShadowTextureMaterials)
{
    WriteTriangleMesh("yard.msh", "Fence", {"Wall", "Tree"});
    CreateDirectoryA("Data\\Textures\\shadows", nullptr);
    WriteTga("Data\\Textures\\shadows\\wall_s.dds", 4, 4);
    WriteTga("Data\\Textures\\bark_fire.tga", 4, 4);
    WriteTga("Data\\Textures\\a_fire.tga", 4, 4);
    WriteFile("Data\\Effects\\stone_s.fx", "effect technique main");
    WriteDescription("yard.rdf", DescriptionWriter("yard.msh")
                                     .Key("shadowtextures", "shadows,_s.dds,_s.fx")
                                     .Section("fence")
                                     .Key("effectfile", "holey.fx")
                                     .Key("texturefile1", "a.b.dds")
                                     .Key("shadow", "0")
                                     .Section("wall")
                                     .Key("effectfile", "stone.fx")
                                     .Key("texturefile1", "brick.dds")
                                     .Section("tree")
                                     .Key("texturefile1", "bark.dds")
                                     .Key("vertexeffect", "flick 1,2,3;nothing 1"));

    RefPtr<CPGameObject> fence = loader.LoadObject("yard.rdf", 0);
    ASSERT_TRUE(fence);
    // Shadow textures are active only while a load runs, so they are off once it returns.
    EXPECT_FALSE(loader.AreShadowTexturesActive());
    ASSERT_NE(fence->GetShadowMaterial(), nullptr);
    EXPECT_EQ(fence->GetShadowMaterial()->GetType(), 16);
    EXPECT_EQ(fence->GetShadowMaterial()->GetEffect()->GetName(), "error.fx");
    EXPECT_FALSE(fence->GetShadowFlag());
    ASSERT_NE(fence->GetFireMaterial(), nullptr);
    EXPECT_EQ(fence->GetFireMaterial()->GetType(), 20);
    EXPECT_EQ(fence->GetFireMaterial()->GetTextureBlock()->GetTexture(0)->GetName(), "a_fire.tga");

    RefPtr<CPGameObject> wall = fence->GetChildByName("wall");
    CPMaterial* wallMaterial = MaterialOf(wall);
    EXPECT_EQ(wallMaterial->GetEffect()->GetName(), "stone_s.fx");
    ASSERT_EQ(wallMaterial->GetTextureBlock()->GetTextureCount(), 2);
    EXPECT_EQ(wallMaterial->GetTextureBlock()->GetTexture(1)->GetName(), "shadows\\wall_s.dds");
    // Wall gets no fire material because there is no brick_fire.tga.
    EXPECT_EQ(wall->GetFireMaterial(), nullptr);

    RefPtr<CPGameObject> tree = fence->GetChildByName("tree");
    ASSERT_NE(tree->GetFireMaterial(), nullptr);
    EXPECT_EQ(Mesh(tree)->GetVertexEffects().size(), 1u);
    EXPECT_FALSE(Mesh(tree)->IsStatic());
    EXPECT_FALSE(tree->GetSharedGeometry());
}

TEST_F(ObjectLoaderTest, TextureFilesTwoToFourFollowTheFirstInTheirOwnOrder)
{
    for (const char* name : {"t1.tga", "t2.tga", "t3.tga", "t4.tga"}) {
        WriteTga(std::string("Data\\Textures\\") + name, 4, 4);
    }
    WriteTriangleMesh("wall.msh", "Wall", {"Gap"});
    // The keys are written out of order; the block is filled by number, texturefile1 to
    // texturefile4.
    WriteDescription("wall.rdf", DescriptionWriter("wall.msh")
                                     .Section("wall")
                                     .Key("texturefile3", "t3.tga")
                                     .Key("texturefile1", "t1.tga")
                                     .Key("texturefile4", "t4.tga")
                                     .Key("texturefile2", "t2.tga")
                                     .Section("gap")
                                     .Key("texturefile4", "t4.tga")
                                     .Key("texturefile1", "t1.tga")
                                     .Key("texturefile3", "t3.tga"));
    RefPtr<CPGameObject> wall = loader.LoadObject("wall.rdf", 0);
    ASSERT_TRUE(wall);
    const auto textureNames = [](CPMaterial* material) {
        std::vector<std::string> names;
        CPTextureBlock* block = material->GetTextureBlock();
        for (int index = 0; index < block->GetTextureCount(); ++index) names.push_back(block->GetTexture(index)->GetName());
        return names;
    };
    EXPECT_EQ(textureNames(MaterialOf(wall)), (std::vector<std::string>{"t1.tga", "t2.tga", "t3.tga", "t4.tga"}));
    // With no texturefile2, the gap's numbers 1, 3 and 4 take the first three slots, with no empty
    // slot left for 2.
    EXPECT_EQ(textureNames(MaterialOf(wall->GetChildByName("gap"))),
              (std::vector<std::string>{"t1.tga", "t3.tga", "t4.tga"}));
}

// The line names the description that names the texture, also a level of
// detail's inside the description that loads it; a texture named again by
// another description is not told again, and one that loads not at all.
TEST_F(ObjectLoaderTest, ATextureThatDoesNotLoadIsToldOnceWithTheDescriptionThatNamesIt)
{
    WriteTga("Data\\Textures\\error.tga", 2, 2);
    WriteTga("Data\\Textures\\stone.tga", 4, 4);
    // Exists but is not an image, which gives a different line from a texture that does not open.
    WriteFile("Data\\Textures\\junk.tga", "not an image at all");
    WriteTriangleMesh("hut.msh", "Hut", {});
    WriteTriangleMesh("far.msh", "Far", {});
    WriteDescription("hut.rdf", DescriptionWriter("hut.msh")
                                    .Key("lod", "far.rdf,100")
                                    .Section("hut")
                                    .Key("texturefile1", "stone.tga")
                                    .Key("texturefile2", "levl1.tga"));
    WriteDescription("far.rdf", DescriptionWriter("far.msh").Section("far").Key("texturefile1", "junk.tga"));
    WriteDescription("shed.rdf", DescriptionWriter("hut.msh")
                                     .Section("hut")
                                     .Key("texturefile1", "levl1.tga,nomip")
                                     .Key("texturefile2", "junk.tga"));
    GetRenderLog().Clear();

    RefPtr<CPGameObject> hut = loader.LoadObject("hut.rdf", 0);
    RefPtr<CPGameObject> shed = loader.LoadObject("shed.rdf", 0);
    ASSERT_TRUE(hut && shed);
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Meshes\\hut.rdf: texture \"levl1.tga\" does not open; error.tga is drawn in its place",
                  "Data\\Meshes\\far.rdf: texture \"junk.tga\" is no image the game can read; "
                  "error.tga is drawn in its place",
              }));
    // A texture that fails is only logged; it never enters the load's error list.
    EXPECT_TRUE(loader.GetErrors().empty());
}

TEST_F(ObjectLoaderTest, DescriptionKeyLoadsTheObjectsXmlDescription)
{
    CreateDirectoryA("Data\\Descriptions", nullptr);
    WriteFile("Data\\Descriptions\\lamp.xml", "<lamp colour=\"red\"/>");
    WriteTriangleMesh("lamp.msh", "Base", {});
    // The key and its value are matched without regard to case: "Lamp.XML" loads
    // Data\Descriptions\lamp.xml.
    WriteDescription("lamp.rdf", DescriptionWriter("lamp.msh").Key("Description", "Lamp.XML"));
    RefPtr<CPGameObject> lamp = loader.LoadObject("lamp.rdf", 0);
    ASSERT_TRUE(lamp);
    const TiXmlElement* root = lamp->GetDescriptionDocument().RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "lamp");
    EXPECT_STREQ(root->Attribute("colour"), "red");
}

TEST_F(ObjectLoaderTest, AnimationKeyGivesTracksToThePartsOfTheirNames)
{
    WriteTriangleMesh("door.msh", "Door", {"Handle"});
    FixtureWriter tracks;
    // The tracks are matched to parts by name. "Handle" finds the child part, while "Hinge"
    // matches no part and is dropped.
    WriteTrackFile(tracks, {{"Handle", {TranslationKey(0, 1, 0, 0)}}, {"Hinge", {TranslationKey(0, 0, 1, 0)}}});
    WriteFile("Data\\Animations\\door.anm", tracks.GetBytes());
    WriteDescription("door.rdf", DescriptionWriter("door.msh").Section("door").Key("animation", "idle,door.anm"));

    RefPtr<CPGameObject> loaded = loader.LoadObject("door.rdf", 0);
    ASSERT_TRUE(loaded);
    // The section belongs to the door, but the file has no track named "Door", so the door gets no
    // idle animation.
    EXPECT_EQ(loaded->GetIdleAnimation(), nullptr);
    RefPtr<CPGameObject> handle = loaded->GetChildByName("handle");
    ASSERT_NE(handle->GetIdleAnimation(), nullptr);
    EXPECT_EQ(handle->GetIdleAnimation()->GetTarget(), handle.Get());
}

// A receiver that does nothing, used only so that a name can be registered and looked up.
class Handler : public CommandReceiver {
public:
    int GetObjectSize() override { return sizeof(*this); }
    const char* GetTypeName() override { return "Handler"; }
    void Execute() override {}
    int GetTaskValue() override { return 0; }
};

TEST_F(ObjectLoaderTest, ScriptKeyGivesThePartTheReceiverOfThatName)
{
    CPCommandManager bus;
    Handler handler;
    // Registered under "door_logic"; the description's "Door_Logic" must still find it.
    bus.RegisterReceiver("door_logic", &handler);
    CPCommandManager* previous = g_pCommandManager;
    g_pCommandManager = &bus;
    WriteTriangleMesh("gate.msh", "Gate", {"Latch"});
    WriteDescription("gate.rdf", DescriptionWriter("gate.msh")
                                     .Section("gate")
                                     .Key("script", "Door_Logic")
                                     .Section("latch")
                                     .Key("script", "unknown"));

    RefPtr<CPGameObject> gate = loader.LoadObject("gate.rdf", 0);
    // The global is restored straight after the load, before any ASSERT can leave the test with
    // `bus` about to go out of scope.
    g_pCommandManager = previous;
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->GetScriptHandler().Get(), &handler);
    // "unknown" is registered nowhere, so the latch gets no handler.
    EXPECT_FALSE(gate->GetChildByName("latch")->GetScriptHandler());
}

// A damaged mesh file: which format, which field is hit and how, and the
// error the load must report.
enum class BadFormat { Static, P3d, AnimFirst, AnimFollowOn, DeepStatic };
// Cut ends the file two bytes into the field. The two Patch kinds overwrite it with `value` as 32
// or 16 bits, and StripNameZero overwrites a whole name field with nonzero bytes.
enum class Damage { Cut, PatchInt, PatchUint16, StripNameZero };

// `label` and `occurrence` pick the damaged field through FindField, counting from 0 in file
// order. `error` only has to appear somewhere in the last error.
struct CorruptCase {
    const char* title;
    BadFormat format;
    const char* label;
    int occurrence;
    Damage damage;
    int32_t value;
    const char* error;
};

// Lets gtest print a failing case by its title rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const CorruptCase& c) { return out << c.title; }

// Builds depth + 1 parts in a single chain: DeepChain(64) has 65 parts and DeepChain(66) has 67.
MeshPartData DeepChain(int depth)
{
    MeshPartData part = TrianglePart("Link");
    if (depth > 0) part.children = {DeepChain(depth - 1)};
    return part;
}

FixtureWriter BadFile(BadFormat format)
{
    FixtureWriter out;
    switch (format) {
    case BadFormat::Static: return HouseMesh();
    case BadFormat::P3d: WriteStaticMeshFile(out, {CratePart()}, true); break;
    case BadFormat::AnimFirst: WriteAnimationMeshFile(out, BodyPart(2), false); break;
    case BadFormat::AnimFollowOn: WriteAnimationMeshFile(out, BodyPart(3), true); break;
    // 67 parts in a chain go past the deepest nesting the reader accepts.
    case BadFormat::DeepStatic: WriteStaticMeshFile(out, {DeepChain(66)}, false); break;
    }
    return out;
}

const char* BadSpec(BadFormat format)
{
    switch (format) {
    case BadFormat::P3d: return "bad.p3d";
    case BadFormat::AnimFirst: return "anim;walk,bad.msh";
    // The damaged file comes second, so good.msh builds the tree and the damage is hit while
    // follow-on frames are read.
    case BadFormat::AnimFollowOn: return "anim;walk,good.msh;run,bad.msh";
    default: return "bad.msh";
    }
}

class CorruptMeshTest : public ObjectLoaderTest, public ::testing::WithParamInterface<CorruptCase> {
protected:
    void WriteBadObject()
    {
        const CorruptCase& c = GetParam();
        FixtureWriter out = BadFile(c.format);
        const std::string file = c.format == BadFormat::P3d ? "bad.p3d" : "bad.msh";
        const size_t offset = out.FindField(c.label, c.occurrence);
        if (c.damage == Damage::PatchInt) out.PatchInt(offset, c.value);
        if (c.damage == Damage::PatchUint16) out.PatchUint16(offset, static_cast<uint16_t>(c.value));
        if (c.damage == Damage::StripNameZero) {
            // FindField's offset starts the name field. Writing a nonzero 32-bit word every 4
            // bytes across kNameFieldSize bytes leaves no zero byte; that is 65 writes for the
            // 260-byte field.
            for (size_t at = offset; at < offset + MeshFileReader::kNameFieldSize; at += 4) out.PatchInt(at, 0x41414141);
        }
        // A cut falls inside the field, two bytes into it.
        const std::string& bytes = out.GetBytes();
        // substr(0, offset + 2) keeps two bytes of the field, so every number or name cut this way
        // is left partly read.
        WriteFile("Data\\Meshes\\" + file, c.damage == Damage::Cut ? bytes.substr(0, offset + 2) : bytes);
        FixtureWriter good;
        // good.msh is written for every case, since only the AnimFollowOn spec needs it but it
        // does no harm elsewhere.
        WriteAnimationMeshFile(good, BodyPart(2), false);
        WriteMesh("good.msh", good);
        WriteDescription("bad.rdf", DescriptionWriter(BadSpec(c.format)));
    }

};

TEST_P(CorruptMeshTest, FailsWithItsErrorAndGivesTheFallbackObject)
{
    WriteBadObject();
    WriteFallback();
    RefPtr<CPGameObject> object = loader.LoadObject("bad.rdf", 0);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->GetChildByName("wrong"));
    ASSERT_FALSE(loader.GetErrors().empty());
    // The case's text is searched for inside the last error, which also carries the file name and
    // further detail.
    EXPECT_NE(loader.GetErrors().back().find(GetParam().error), std::string::npos) << loader.GetErrors().back();
    // The renderer's log, which reaches the game log, tells the same fault.
    ASSERT_FALSE(GetRenderLog().GetLines().empty());
    EXPECT_EQ(GetRenderLog().GetLines().back(), loader.GetErrors().back());
}

TEST_P(CorruptMeshTest, GivesNoObjectAndKeepsNothingWithoutTheFallback)
{
    WriteBadObject();
    // The first load fills the caches of textures, effects, materials and
    // morph animations; the second must leave no object of its own alive.
    loader.LoadObject("bad.rdf", 0);
    const int before = GetLiveObjectCount();
    // Without wrong.rdf the failed load returns no object, and the live count must come back to
    // what it was.
    EXPECT_FALSE(loader.LoadObject("bad.rdf", 0));
    EXPECT_EQ(GetLiveObjectCount(), before);
}

TEST_P(CorruptMeshTest, DeletesWhatItBuiltAndKeepsOnlyTheFallback)
{
    // The fallback is built anew on each load; only these three objects may be added by the second
    // load.
    const int kFallbackObjects = 3; // the group, the sprite's object and its sprite
    WriteBadObject();
    WriteFallback();
    loader.LoadObject("bad.rdf", 0);
    const int before = GetLiveObjectCount();
    RefPtr<CPGameObject> object = loader.LoadObject("bad.rdf", 0);
    ASSERT_TRUE(object);
    EXPECT_EQ(GetLiveObjectCount(), before + kFallbackObjects);
}

// Float bit patterns that are no finite number.
const int32_t kNaNBits = 0x7FC00000;
const int32_t kInfinityBits = 0x7F800000;
const int32_t kNegativeInfinityBits = -0x800000; // 0xFF800000

// Occurrence counts from 0 per label in file order. For example, "LastVertexCut" cuts into vertex
// field 8, and "IndexOutOfRange" sets index 2 of the first triangle to 3, one past its three
// vertices.
const CorruptCase kCorruptCases[] = {
    {"VertexCut", BadFormat::Static, "vertex", 1, Damage::Cut, 0, "bad.msh: part count is more"},
    {"LastVertexCut", BadFormat::Static, "vertex", 8, Damage::Cut, 0, "vertex count is more"},
    {"LastNameCut", BadFormat::Static, "part name", 2, Damage::Cut, 0, "part name runs past"},
    {"VertexCountTooLarge", BadFormat::Static, "vertex count", 0, Damage::PatchInt, 1000, "vertex count is more"},
    {"VertexCountNegative", BadFormat::Static, "vertex count", 0, Damage::PatchInt, -1, "vertex count is negative"},
    {"IndexCountNegative", BadFormat::Static, "index count", 1, Damage::PatchInt, -2, "index count is negative"},
    {"IndexOutOfRange", BadFormat::Static, "index", 2, Damage::PatchUint16, 3, "indices name a vertex"},
    {"NameWithoutZero", BadFormat::Static, "part name", 1, Damage::StripNameZero, 0, "part name has no terminating"},
    {"BoxCut", BadFormat::Static, "box", 3, Damage::Cut, 0, "part count is more"},
    {"BoxCountTooLarge", BadFormat::Static, "box count", 0, Damage::PatchInt, 100, "box count is more"},
    {"ChildCountTooLarge", BadFormat::Static, "child count", 0, Damage::PatchInt, 100, "child count is more"},
    {"PartCountTooLarge", BadFormat::Static, "part count", 0, Damage::PatchInt, 100, "part count is more"},
    {"TransformNamePastEnd", BadFormat::Static, "transform name length", 0, Damage::PatchInt, 1000,
     "transform name runs past"},
    {"TransformNameNegative", BadFormat::Static, "transform name length", 0, Damage::PatchInt, -1,
     "transform name has a negative length"},
    {"TransformTableShort", BadFormat::Static, "transform element", 5, Damage::Cut, 0, "transform count is more"},
    {"TransformMatrixCut", BadFormat::Static, "transform element", 11, Damage::Cut, 0, "transform matrix runs past"},
    {"PhysicsBlockCut", BadFormat::P3d, "body size", 1, Damage::Cut, 0, "bad.p3d: physics block runs past"},
    {"ShapeCut", BadFormat::P3d, "shape size", 4, Damage::Cut, 0, "shape count is more"},
    {"ShapeCountTooLarge", BadFormat::P3d, "shape count", 0, Damage::PatchInt, 4, "shape count is more"},
    {"PlacementCut", BadFormat::P3d, "placement", 3, Damage::Cut, 0, "placement runs past"},
    {"FrameCountNegative", BadFormat::AnimFirst, "frame count", 0, Damage::PatchInt, -1, "morph frames"},
    {"BoundsCut", BadFormat::AnimFirst, "bounds size", 1, Damage::Cut, 0, "bounds record runs past"},
    {"GroupChildCountTooLarge", BadFormat::AnimFirst, "child count", 1, Damage::PatchInt, 2, "child count is more"},
    {"FollowOnFramesCut", BadFormat::AnimFollowOn, "vertex", 1, Damage::Cut, 0, "morph frames"},
    {"FollowOnChildNameWithoutZero", BadFormat::AnimFollowOn, "child name", 0, Damage::StripNameZero, 0,
     "child name has no terminating"},
    {"NestingTooDeep", BadFormat::DeepStatic, "part header", 0, Damage::PatchInt, 0, "nests parts too deep"},
    {"VertexPositionNaN", BadFormat::Static, "vertex", 4, Damage::PatchInt, kNaNBits,
     "bad.msh: vertices hold a position that is not a finite number"},
    {"P3dVertexPositionInfinite", BadFormat::P3d, "vertex", 0, Damage::PatchInt, kInfinityBits,
     "bad.p3d: vertices hold a position that is not a finite number"},
    {"BoxHalfExtentInfinite", BadFormat::Static, "box", 5, Damage::PatchInt, kNegativeInfinityBits,
     "bad.msh: box is not a finite number"},
    {"MassNaN", BadFormat::P3d, "mass", 0, Damage::PatchInt, kNaNBits, "bad.p3d: physics block is not a finite number"},
    {"GroupMassInfinite", BadFormat::AnimFirst, "mass", 0, Damage::PatchInt, kInfinityBits,
     "physics block is not a finite number"},
    {"ShapeSizeInfinite", BadFormat::P3d, "shape size", 2, Damage::PatchInt, kNegativeInfinityBits,
     "shape is not a finite number"},
    {"PlacementNaN", BadFormat::P3d, "placement", 6, Damage::PatchInt, kNaNBits, "placement is not a finite number"},
    {"FrameTimeInfinite", BadFormat::AnimFirst, "frame time", 0, Damage::PatchInt, kInfinityBits,
     "bad.msh: frame time is not a finite number"},
    {"FollowOnFrameTimeNaN", BadFormat::AnimFollowOn, "frame time", 1, Damage::PatchInt, kNaNBits,
     "bad.msh: frame time is not a finite number"},
};

// Each case is named by its title, so a failure reads like
// Table/CorruptMeshTest.FailsWithItsErrorAndGivesTheFallbackObject/VertexCut.
INSTANTIATE_TEST_SUITE_P(Table, CorruptMeshTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.title; });

// Lights, particle systems and anim-form sprites whose parent the tree
// lacks, and tracks that no part keeps, go with the load that made them.
TEST_F(ObjectLoaderTest, WhatFindsNoOwnerIsDeletedWithTheLoad)
{
    WriteTriangleMesh("lamp.msh", "Base", {});
    FixtureWriter first, second;
    // "Hinge" and "HINGE" match no part and must be deleted; the first file's "Base" track is then
    // replaced by the second file's.
    WriteTrackFile(first, {{"Base", {TranslationKey(1, 0, 0, 0)}},
                           {"Hinge", {TranslationKey(1, 0, 0, 0)}},
                           {"HINGE", {TranslationKey(1, 0, 0, 0)}}});
    WriteTrackFile(second, {{"Base", {TranslationKey(2, 0, 0, 0)}}});
    WriteFile("Data\\Animations\\first.anm", first.GetBytes());
    WriteFile("Data\\Animations\\second.anm", second.GetBytes());
    g_weather = 1;
    WriteDescription("lamp.rdf", DescriptionWriter("lamp.msh")
                                     .Key("light", "lost,nowhere,x,1,2,3,1,1,1,0.1,20")
                                     .Key("psystem", "smoke,nowhere,0,0,0,1,puff")
                                     .Section("base")
                                     .Key("animation", "swing,first.anm;swing,second.anm"));
    FixtureWriter walk;
    WriteAnimationMeshFile(walk, BodyPart(2), false);
    WriteMesh("walk.msh", walk);
    WriteDescription("man.rdf", DescriptionWriter("anim;walk,walk.msh").Key("sprite", "spark,0,0,0,1,nowhere"));

    // `kept` is how many objects the second load may add: the tree it returns and what it owns,
    // nothing more.
    const struct {
        const char* name;
        int kept;
    } rows[] = {
        {"lamp.rdf", 3}, // the part, its mesh and the second file's track
        {"man.rdf", 4},  // body and arm with their animated objects
    };
    for (const auto& row : rows) {
        // Warms the caches so that the counts compared below measure only what the second load
        // keeps.
        loader.LoadObject(row.name, 0);
        const int before = GetLiveObjectCount();
        RefPtr<CPGameObject> object = loader.LoadObject(row.name, 0);
        ASSERT_TRUE(object) << row.name;
        EXPECT_EQ(GetLiveObjectCount(), before + row.kept) << row.name;
    }
}

// The top part stands at depth 0: a chain of 65 parts is the deepest read.
TEST_F(ObjectLoaderTest, PartsNestSixtyFiveLevelsAndNoMore)
{
    for (int depth : {64, 65}) {
        FixtureWriter out;
        WriteStaticMeshFile(out, {DeepChain(depth)}, false);
        WriteMesh("deep.msh", out);
        WriteDescription("deep.rdf", DescriptionWriter("deep.msh"));
        RefPtr<CPGameObject> chain = loader.LoadObject("deep.rdf", 0);
        // Depth 65 makes 66 parts, one level past the limit. With no fallback written, the load
        // gives no object.
        if (depth == 65) {
            EXPECT_FALSE(chain);
            ASSERT_FALSE(loader.GetErrors().empty());
            EXPECT_NE(loader.GetErrors().back().find("nests parts too deep"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(chain);
        CPGameObject::ObjectList parts;
        chain->CollectTree(parts);
        // CollectTree counts the root too, so a chain of depth 64 gives 65 objects.
        EXPECT_EQ(parts.size(), 65u);
        EXPECT_TRUE(loader.GetErrors().empty());
    }
}

TEST_F(ObjectLoaderTest, NegativeBoxShapeAndChildCountsReadNothing)
{
    MeshPartData post = CratePart();
    post.shapes.clear();
    FixtureWriter out;
    WriteStaticMeshFile(out, {post, TrianglePart("Rail")}, true);
    // A shape count of -4 and a child count of -1 are read as no items and raise no error, so Rail
    // still follows as the next top-level part.
    out.PatchInt(out.FindField("shape count", 0), -4);
    out.PatchInt(out.FindField("child count", 0), -1);
    WriteMesh("fence.p3d", out);
    WriteDescription("fence.rdf", DescriptionWriter("fence.p3d"));

    RefPtr<CPGameObject> fence = loader.LoadObject("fence.rdf", 0);
    ASSERT_TRUE(fence);
    EXPECT_EQ(ChildNames(*fence), (std::vector<std::string>{"crate", "rail"}));
    EXPECT_TRUE(loader.GetErrors().empty());
}

TEST_F(ObjectLoaderTest, MissingDescriptionOrMeshFileGivesTheFallbackOrNone)
{
    WriteDescription("hollow.rdf", DescriptionWriter("gone.msh"));
    WriteDescription("ghost.rdf", DescriptionWriter("anim;walk,gone.msh"));
    // Before wrong.rdf exists, a missing description and a missing mesh file both give no object.
    EXPECT_FALSE(loader.LoadObject("nothing.rdf", 0));
    EXPECT_FALSE(loader.LoadObject("hollow.rdf", 0));
    WriteFallback();
    // Once the fallback exists, every one of the three failures gives the group with its "wrong"
    // sprite.
    for (const char* name : {"nothing.rdf", "hollow.rdf", "ghost.rdf"}) {
        RefPtr<CPGameObject> object = loader.LoadObject(name, 0);
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->GetChildByName("wrong")) << name;
    }
}

// A level places a description at each of its records: each load finds
// the fault again, and keeps it in the list, but the log tells it once.
TEST_F(ObjectLoaderTest, AFaultIsToldOnceHoweverOftenItsDescriptionIsLoaded)
{
    WriteFallback();
    WriteDescription("hollow.rdf", DescriptionWriter("gone.msh"));
    GetRenderLog().Clear();
    for (int load = 0; load < 2; ++load) {
        for (const char* name : {"nothing.rdf", "hollow.rdf"}) EXPECT_TRUE(loader.LoadObject(name, 0)) << name;
    }
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{"Data\\Meshes\\nothing.rdf: the description does not open",
                                        "Data\\Meshes\\hollow.rdf: the mesh file \"gone.msh\" does not open"}));
    // Each of the four loads adds its error to the list, while the log holds only the two first
    // sightings.
    EXPECT_EQ(loader.GetErrors().size(), 4u);
}

// A section named after the object instead of its mesh part, and a drawn
// part left without a first texture (with no section, or a section without
// "texturefile1"), are each told once with the description, however often
// it loads; the section with the mesh's part names, static or
// morph-animated. A section a sprite reads, and an invisible part, tell
// nothing; neither is a load fault.
TEST_F(ObjectLoaderTest, ASectionThatNamesNoPartAndAPartWithoutTextureAreToldOnce)
{
    WriteTga("Data\\Textures\\error.tga", 2, 2);
    WriteTga("Data\\Textures\\stone.tga", 4, 4);
    WriteTriangleMesh("signpost.msh", "Post", {"Board", "Lamp", "Frame"});
    // "signpost" names the object rather than a part. The "glow" section is read by the sprite,
    // "lamp" has no texturefile1, "frame" is invisible, "Boards" names no part, and Post has no
    // section at all.
    WriteDescription("signpost.rdf", DescriptionWriter("signpost.msh")
                                         .Key("sprite", "glow,0,1,0,0.5,board")
                                         .Section("signpost")
                                         .Key("texturefile1", "stone.tga")
                                         .Section("board")
                                         .Key("texturefile1", "stone.tga")
                                         .Section("lamp")
                                         .Key("effectfile", "stone.fx")
                                         .Section("frame")
                                         .Key("visible", "0")
                                         .Section("glow")
                                         .Key("texturefile1", "stone.tga")
                                         .Section("Boards")
                                         .Key("texturefile1", "stone.tga"));
    FixtureWriter walk;
    WriteAnimationMeshFile(walk, BodyPart(2), false);
    WriteMesh("walk.msh", walk);
    // "legs" and "head" name no part even though they only hide something, and "walker" is the
    // object's own name; the arm has no section.
    WriteDescription("walker.rdf", DescriptionWriter("anim;walk,walk.msh")
                                       .Section("legs")
                                       .Key("visible", "0")
                                       .Section("walker")
                                       .Key("texturefile1", "stone.tga")
                                       .Section("body")
                                       .Key("texturefile1", "stone.tga")
                                       .Section("head")
                                       .Key("visible", "0"));
    GetRenderLog().Clear();
    for (int load = 0; load < 3; ++load) {
        for (const char* name : {"signpost.rdf", "walker.rdf"}) EXPECT_TRUE(loader.LoadObject(name, 0)) << name;
    }
    const std::string unread = "names no part of the mesh, so no part reads it; ";
    const std::string parts = "the mesh's parts: \"post\", \"board\", \"lamp\", \"frame\"";
    // Within each description, texture lines come before section lines, each in name order: "lamp"
    // before "post", and "head", "legs", "walker".
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Meshes\\signpost.rdf: part \"lamp\" names no texture (no \"texturefile1\" in a section "
                  "[lamp]); error.tga is drawn in its place",
                  "Data\\Meshes\\signpost.rdf: part \"post\" names no texture (no \"texturefile1\" in a section "
                  "[post]); error.tga is drawn in its place",
                  "Data\\Meshes\\signpost.rdf: section [boards] " + unread + parts,
                  "Data\\Meshes\\signpost.rdf: section [signpost] " + unread + parts,
                  "Data\\Meshes\\walker.rdf: part \"arm\" names no texture (no \"texturefile1\" in a section "
                  "[arm]); error.tga is drawn in its place",
                  "Data\\Meshes\\walker.rdf: section [head] " + unread + "the mesh's parts: \"body\", \"arm\"",
                  "Data\\Meshes\\walker.rdf: section [legs] " + unread + "the mesh's parts: \"body\", \"arm\"",
                  "Data\\Meshes\\walker.rdf: section [walker] " + unread + "the mesh's parts: \"body\", \"arm\"",
              }));
    EXPECT_TRUE(loader.GetErrors().empty());
}

// A key that no part reads (a misspelt one) leaves the part as it was; each
// is told once with its description and section, however often the
// description loads, in a part's section and in a sprite's alike.
TEST_F(ObjectLoaderTest, AKeyNoPartReadsIsToldOnceWithItsDescriptionAndSection)
{
    WriteTga("Data\\Textures\\stone.tga", 4, 4);
    WriteTriangleMesh("crate.msh", "Box", {});
    WriteDescription("crate.rdf", DescriptionWriter("crate.msh")
                                      .Key("sprite", "glow,0,1,0,0.5,box")
                                      .Section("box")
                                      .Key("texturefile1", "stone.tga")
                                      .Key("Visibel", "0")
                                      .Key("shadwo", "0")
                                      .Key("collision", "0")
                                      .Section("glow")
                                      .Key("texturefile1", "stone.tga")
                                      .Key("texturefile", "stone.tga"));
    GetRenderLog().Clear();
    RefPtr<CPGameObject> crate;
    // Only the second load's object is kept, and the log after both loads must still hold one line
    // per key.
    for (int load = 0; load < 2; ++load) crate = loader.LoadObject("crate.rdf", 0);
    ASSERT_TRUE(crate);
    EXPECT_TRUE(crate->IsVisible());
    EXPECT_TRUE(crate->GetShadowFlag());
    // "collision" is a key parts read, so it takes effect, while "Visibel" and "shadwo" leave the
    // visible and shadow flags as they were.
    EXPECT_FALSE(crate->GetCollision());
    const std::string place = "Data\\Meshes\\crate.rdf: section ";
    // The keys are told lower-cased and in name order: "shadwo" comes before "visibel", though the
    // file has them the other way round.
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{place + "[box] holds the key \"shadwo\", which no part reads; passed over",
                                        place + "[box] holds the key \"visibel\", which no part reads; passed over",
                                        place + "[glow] holds the key \"texturefile\", which no part reads; "
                                                "passed over"}));
}

// A name from a file or a level goes into its line cut to its first 64
// bytes with its length, so that the line still ends with its fault inside
// the log's 512 bytes: a description's, a mesh file's, an emitter's and a
// key's.
TEST_F(ObjectLoaderTest, ALongNameInALineIsCutSoThatTheLineEndsWithItsFault)
{
    CPParticleManager particles;
    struct PublishedManager {
        CPParticleManager* before = g_pParticleManager;
        ~PublishedManager() { g_pParticleManager = before; }
    } restore;
    g_pParticleManager = &particles;
    const std::string longName(600, 'n');
    // A 600-byte name is shown as its first 64 bytes followed by "... (600 bytes)".
    const std::string shown = "\"" + std::string(64, 'n') + "... (600 bytes)\"";
    WriteTga("Data\\Textures\\stone.tga", 4, 4);
    WriteTriangleMesh("crate.msh", "Box", {});
    WriteDescription("crate.rdf", DescriptionWriter("crate.msh")
                                      .Key("psystem", "fx,box,0,0,3,0," + longName)
                                      .Section("box")
                                      .Key("texturefile1", "stone.tga")
                                      .Key(longName, "0"));
    WriteDescription("hollow.rdf", DescriptionWriter(longName));
    GetRenderLog().Clear();
    // The third load uses the long name as the description itself, so its cut form appears in the
    // path at the start of the line.
    for (const std::string& name : {std::string("crate.rdf"), std::string("hollow.rdf"), longName}) {
        loader.LoadObject(name, 0);
    }
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Meshes\\crate.rdf: particle system \"fx\" names the emitter " + shown +
                      ", which Data\\Particles.txt does not define; it gives no particles",
                  "Data\\Meshes\\crate.rdf: section [box] holds the key " + shown + ", which no part reads; passed over",
                  "Data\\Meshes\\hollow.rdf: the mesh file " + shown + " does not open",
                  "Data\\Meshes\\" + std::string(64, 'n') + "... (600 bytes): the description does not open"}));
}

// For an object no stand-in may play: a description that does not build
// gives none, not "wrong.rdf", and its fault goes to the caller alone, told
// nowhere and kept in no list; its shadow textures end with the load.
TEST_F(ObjectLoaderTest, ALoadWithoutStandInHandsTheFaultBackUntold)
{
    // The fallback exists, but LoadObjectWithoutStandIn must not use it.
    WriteFallback();
    WriteDescription("ghost.rdf", DescriptionWriter("gost.msh").Key("shadowtextures", "shadows,_s.dds,_s.fx"));
    GetRenderLog().Clear();
    const struct {
        const char* name;
        const char* fault;
    } rows[] = {
        {"ghost.rdf", "Data\\Meshes\\ghost.rdf: the mesh file \"gost.msh\" does not open"},
        {"nothing.rdf", "Data\\Meshes\\nothing.rdf: the description does not open"},
    };
    for (const auto& row : rows) {
        std::string fault;
        // The fault text comes back through `fault`. It matches the line LoadObject would log, yet
        // here the log and the error list stay empty.
        EXPECT_FALSE(loader.LoadObjectWithoutStandIn(row.name, 0, fault)) << row.name;
        EXPECT_EQ(fault, row.fault);
        // The failed ghost load had turned shadow textures on; they must be off again once it
        // returns.
        EXPECT_FALSE(loader.AreShadowTexturesActive()) << row.name;
    }
    EXPECT_TRUE(GetRenderLog().GetLines().empty());
    EXPECT_TRUE(loader.GetErrors().empty());
}

TEST_F(ObjectLoaderTest, NameFieldsHoldAtMost259BytesBeforeTheirZero)
{
    const std::string longest(259, 'n');
    FixtureWriter out;
    // A name field is 260 bytes: 259 bytes of name and the closing zero.
    WriteName260(out, longest, "name");
    ASSERT_EQ(out.GetBytes().size(), 260u);
    EXPECT_EQ(out.GetBytes().back(), '\0');
    // A 260-byte name throws std::length_error and leaves the writer's bytes as they were.
    EXPECT_THROW(WriteName260(out, longest + "n", "name"), std::length_error);
    EXPECT_EQ(out.GetBytes().size(), 260u) << "a refused name writes nothing";

    FixtureWriter mesh;
    WriteStaticMeshFile(mesh, {TrianglePart(longest)}, false);
    WriteMesh("long.msh", mesh);
    WriteDescription("long.rdf", DescriptionWriter("long.msh"));
    RefPtr<CPGameObject> loaded = loader.LoadObject("long.rdf", 0);
    ASSERT_TRUE(loaded);
    // The longest name fits and is read back whole.
    EXPECT_EQ(loaded->GetName(), longest);
}

// Records the path of every file that the data files open.
class OpenedPaths : public FileSystem {
public:
    // Every path is recorded and then opened by the base FileSystem, so loads behave as usual
    // while the paths are kept for checking.
    FILE* Open(const char* path, const char* mode) override
    {
        paths.push_back(path);
        return FileSystem::Open(path, mode);
    }

    std::vector<std::string> paths;
};

// Each row names a file outside the data folders, or a device, by one key of
// a wall's description, or loads such a description by name. The name is
// told in the render log and opens nothing; the rest of the wall is built,
// except where the refused name is what it is built from.
TEST_F(ObjectLoaderTest, NamesOutsideTheDataFoldersAreToldAndOpenNothing)
{
    WriteFallback();
    WriteTriangleMesh("wall.msh", "Wall", {"Brick"});
    struct Row {
        const char* loaded;
        const char* meshEntry;
        const char* key;
        const char* value;
        const char* told;
        bool builds;
    };
    // `told` is the refused name that must be logged and never opened. When `builds` is false, the
    // refused name is what the wall comes from, and the result is the "empty" fallback.
    const Row rows[] = {
        {"wall.rdf", "..\\..\\outside.msh", "effectfile", "stone.fx", "..\\..\\outside.msh", false},
        {"wall.rdf", "anim;walk,..\\outside.msh", "effectfile", "stone.fx", "..\\outside.msh", false},
        {"wall.rdf", "wall.msh", "texturefile1", "..\\..\\outside.tga", "..\\..\\outside.tga", true},
        {"wall.rdf", "wall.msh", "texturefile3", "bricks\\com3.tga", "bricks\\com3.tga", true},
        {"wall.rdf", "wall.msh", "effectfile", "data\\..\\..\\outside.fx", "data\\..\\..\\outside.fx", true},
        {"wall.rdf", "wall.msh", "effectfile", "aux.fx", "aux.fx", true},
        {"wall.rdf", "wall.msh", "animation", "open,..\\outside.anm", "..\\outside.anm", true},
        {"wall.rdf", "wall.msh", "lod", "..\\..\\outside.rdf,2", "..\\..\\outside.rdf", true},
        {"wall.rdf", "wall.msh", "description", "..\\outside.xml", "..\\outside.xml", true},
        {"wall.rdf", "wall.msh", "shadowtextures", "..\\..,_s.dds,_s.fx", "..\\..", true},
        {"..\\..\\outside.rdf", "wall.msh", "effectfile", "stone.fx", "..\\..\\outside.rdf", false},
        {"nul.rdf", "wall.msh", "effectfile", "stone.fx", "nul.rdf", false},
    };
    for (const Row& row : rows) {
        // Labels any failure below with the row's refused name.
        SCOPED_TRACE(row.told);
        WriteDescription("wall.rdf", DescriptionWriter(row.meshEntry)
                                         .Section("brick")
                                         .Key("effectfile", "stone.fx")
                                         .Key(row.key, row.value));
        GetRenderLog().Clear();
        OpenedPaths opened;
        RefPtr<CPGameObject> wall;
        {
            // The recorder is installed only around the load; the braces end it before the checks
            // run.
            ScopedFileSystem recording(opened);
            wall = loader.LoadObject(row.loaded, 0);
        }
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->GetName(), row.builds ? "wall" : "empty");
        for (const std::string& path : opened.paths) {
            // No opened path may hold "..", whichever row is run.
            EXPECT_EQ(path.find(".."), std::string::npos) << path;
            EXPECT_EQ(path.find(row.told), std::string::npos) << path;
        }
        const std::string told = std::string("\"") + row.told + "\" names a file outside the game's folders";
        const std::vector<std::string>& lines = GetRenderLog().GetLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(told) != std::string::npos; }));
    }
}

// A part's name makes its shadow texture's name, and its first texture its
// fire texture's: each is checked as it is made.
TEST_F(ObjectLoaderTest, MadeShadowAndFireNamesOutsideTheDataFoldersOpenNothing)
{
    // The part name itself climbs out of the folders. Its shadow texture name, lower-cased part
    // name plus "_s.dds", is checked when it is made.
    WriteTriangleMesh("hut.msh", "..\\..\\Hut", {});
    WriteDescription("hut.rdf", DescriptionWriter("hut.msh")
                                    .Key("shadowtextures", "shadows,_s.dds,_s.fx")
                                    .Section("..\\..\\hut")
                                    .Key("effectfile", "stone.fx")
                                    .Key("texturefile1", "lpt2\\bark.dds"));
    GetRenderLog().Clear();
    OpenedPaths opened;
    RefPtr<CPGameObject> hut;
    {
        ScopedFileSystem recording(opened);
        hut = loader.LoadObject("hut.rdf", 0);
    }
    ASSERT_TRUE(hut);
    EXPECT_EQ(hut->GetName(), "..\\..\\hut");
    for (const std::string& path : opened.paths) {
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
        EXPECT_EQ(path.find("lpt2"), std::string::npos) << path;
    }
    const std::vector<std::string> told = {
        "Data\\Meshes\\hut.rdf: shadow texture \"..\\..\\hut_s.dds\" names a file outside the game's folders; not read",
        "Data\\Meshes\\hut.rdf: texture \"lpt2\\bark.dds\" names a file outside the game's folders; "
        "error.tga does not load either, so it is drawn without a texture",
        "Data\\Meshes\\hut.rdf: fire texture \"lpt2\\bark_fire.tga\" names a file outside the game's folders; not read",
    };
    EXPECT_EQ(GetRenderLog().GetLines(), told);
}

// Each part's first texture makes its fire texture's name: a first texture
// outside the game's folders, shared by the 26 parts of a car, is told
// once with the description however often it loads, by the texture cache
// and by the fire texture alike.
TEST_F(ObjectLoaderTest, AFireTextureOutsideTheFoldersIsToldOnceForTheWholeDescription)
{
    std::vector<std::string> parts;
    // The loop gives part1 to part25; with Body that makes the 26 parts, all sharing one outside
    // texture.
    for (int part = 1; part < 26; ++part) parts.push_back("part" + std::to_string(part));
    WriteTriangleMesh("car.msh", "Body", parts);
    DescriptionWriter description("car.msh");
    for (const std::string& part : parts) description.Section(part).Key("texturefile1", "lpt2\\skin.dds");
    WriteDescription("car.rdf", description.Section("body").Key("texturefile1", "lpt2\\skin.dds"));
    GetRenderLog().Clear();
    for (int load = 0; load < 2; ++load) ASSERT_TRUE(loader.LoadObject("car.rdf", 0));
    // The texture cache and the fire texture each add one line for the whole description, not one
    // per part or per load.
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Meshes\\car.rdf: texture \"lpt2\\skin.dds\" names a file outside the game's folders; "
                  "error.tga does not load either, so it is drawn without a texture",
                  "Data\\Meshes\\car.rdf: fire texture \"lpt2\\skin_fire.tga\" names a file outside the game's "
                  "folders; not read"}));
}

// A type that with the offset does not fit an int damages the description.
TEST_F(ObjectLoaderTest, MaterialTypeOutsideAnIntGivesTheFallback)
{
    WriteFallback();
    WriteTriangleMesh("tile.msh", "Tile", {});
    const struct {
        const char* type;
        int offset;
        bool fits;
    } rows[] = {
        {"2147483640", 7, true}, {"2147483641", 7, false},   {"-2147483647", -1, true},
        {"-2147483647", -2, false}, {"99999999999", 0, false}, {"-4294967296", 0, false},
    };
    for (const auto& row : rows) {
        WriteDescription("tile.rdf", DescriptionWriter("tile.msh").Section("tile").Key("type", row.type));
        RefPtr<CPGameObject> tile = loader.LoadObject("tile.rdf", row.offset);
        ASSERT_TRUE(tile) << row.type;
        if (row.fits) {
            ASSERT_EQ(tile->GetName(), "tile") << row.type;
            // std::atoll works in long long, so the expected sum is computed without int overflow.
            EXPECT_EQ(MaterialOf(tile)->GetType(), std::atoll(row.type) + row.offset);
        } else {
            EXPECT_TRUE(tile->GetChildByName("wrong")) << row.type;
            ASSERT_FALSE(loader.GetErrors().empty());
            EXPECT_NE(loader.GetErrors().back().find("tile.rdf: type of part \"tile\" does not fit an int"),
                      std::string::npos)
                << loader.GetErrors().back();
        }
    }
}

TEST_F(ObjectLoaderTest, ErrorListKeepsTheLastHundred)
{
    // 101 loads of missing descriptions, gone0 to gone100, each add one error.
    for (int load = 0; load <= 100; ++load) {
        loader.LoadObject("gone" + std::to_string(load) + ".rdf", 0);
        if (load == 99) {
            // After 100 loads the list is full and still starts with gone0.
            ASSERT_EQ(loader.GetErrors().size(), 100u);
            EXPECT_NE(loader.GetErrors().front().find("\\gone0.rdf"), std::string::npos);
        }
    }
    ASSERT_EQ(loader.GetErrors().size(), 100u);
    // The 101st error pushes out the oldest, so the list now runs from gone1 to gone100.
    EXPECT_NE(loader.GetErrors().front().find("\\gone1.rdf"), std::string::npos) << loader.GetErrors().front();
    EXPECT_NE(loader.GetErrors().back().find("\\gone100.rdf"), std::string::npos) << loader.GetErrors().back();
}

TEST_F(ObjectLoaderTest, LevelOfDetailCycleEnds)
{
    WriteTriangleMesh("c.msh", "C", {});
    WriteDescription("c.rdf", DescriptionWriter("c.msh").Key("lod", "d.rdf,1"));
    WriteTriangleMesh("d.msh", "D", {});
    WriteDescription("d.rdf", DescriptionWriter("d.msh").Key("lod", "c.rdf,1"));

    // c names d as a level and d names c; the reference back to c gives an empty level, so loading
    // stops after two descriptions.
    RefPtr<CPGameObject> c = loader.LoadObject("c.rdf", 0);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetLevelsOfDetail().size(), 2u);
    RefPtr<CPGameObject> level = c->GetLevelsOfDetail()[1].object;
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetName(), "d");
    // d's levels are itself and the empty slot left for c.
    ASSERT_EQ(level->GetLevelsOfDetail().size(), 2u);
    EXPECT_FALSE(level->GetLevelsOfDetail()[1].object);
}

// The loader makes every object its own first level of detail: filling
// the shared buffer writes the object once and its other level once.
TEST_F(ObjectLoaderTest, FillingTheSharedBufferWritesALoadedObjectAndItsOtherLevelOnce)
{
    WriteTriangleMesh("near.msh", "Near", {"Lamp"});
    WriteDescription("near.rdf", DescriptionWriter("near.msh").Key("lod", "far.rdf,1"));
    WriteTriangleMesh("far.msh", "Far", {});
    WriteDescription("far.rdf", DescriptionWriter("far.msh"));
    RefPtr<CPGameObject> object = loader.LoadObject("near.rdf", 0);
    ASSERT_TRUE(object);
    ASSERT_EQ(object->GetLevelsOfDetail().size(), 2u);

    const int kCapacity = 64;
    // One vertex buffer and one index buffer, each with room for 64 entries.
    RecordingRing ring(1, kCapacity, kCapacity);
    CPIVertexBuffer buffer(ring.VertexBuffers(), ring.IndexBuffers(), kCapacity, kCapacity, false);
    CPRenderQueue queue(&buffer);
    ASSERT_TRUE(buffer.Lock(0, 0, true, -1));
    queue.FillVertexBuffer(object);
    buffer.Unlock(true);
    // Level 0 is the object itself, so it is written once rather than twice: 3 triangles × 3
    // vertices = 9.
    EXPECT_EQ(buffer.GetBaseCounter(), 3 * 3) << "near, lamp and far, one triangle each";
}

// A post whose box shape sits off its centre, turned a quarter round z.
MeshPartData PostPart()
{
    MeshPartData post = TrianglePart("Post");
    post.placement = {0, 0, 0, 0, 0, 0, 1};
    post.mass = 1.0f;
    // Sizes (2, 2, 4) at (6, 0, 0); the quaternion (0, 0, 0.7071, 0.7071) turns a quarter round z.
    post.shapes = {ShapeData{0, 2, 2, 4, {6, 0, 0}, {0, 0, 0.70710678f, 0.70710678f}, 0, 1.0f}};
    return post;
}

TEST_F(ObjectLoaderTest, CopyOfALoadedTreeOwnsItsComponentsSharesResourcesAndHitsTheSamePart)
{
    FixtureWriter post;
    WriteStaticMeshFile(post, {PostPart()}, true);
    WriteMesh("post.p3d", post);
    WriteMesh("House.msh", HouseMesh());
    FixtureWriter walk;
    WriteAnimationMeshFile(walk, BodyPart(2), false);
    WriteMesh("walk.msh", walk);
    FixtureWriter tracks;
    WriteTrackFile(tracks, {{"Post", {TranslationKey(0, 0, 0, 0)}}});
    WriteFile("Data\\Animations\\sway.anm", tracks.GetBytes());
    g_weather = 1;
    WriteDescription("post.rdf", DescriptionWriter("post.p3d")
                                     .Key("sprite", "glow,0,0,3,1,post")
                                     .Key("light", "bulb,post,x,0,0,3,1,1,1,0.1,20")
                                     .Key("psystem", "smoke,post,0,0,3,2,puff")
                                     .Section("post")
                                     .Key("animation", "idle,sway.anm"));
    WriteDescription("house.rdf", DescriptionWriter("House.msh"));
    WriteDescription("man.rdf", DescriptionWriter("anim;walk,walk.msh"));

    RefPtr<CPGameObject> source = loader.LoadObject("post.rdf", 0);
    ASSERT_TRUE(source);
    // House and man are added as children, so the tree holds every kind of object the loop below
    // checks for.
    source->AddChild(loader.LoadObject("house.rdf", 0));
    source->AddChild(loader.LoadObject("man.rdf", 0));
    // The copy starts as a bare object named like the source; CopyFrom builds the rest of the
    // tree.
    RefPtr<CPGameObject> copy = new CPGameObject(source->GetName());
    copy->CopyFrom(source);

    std::vector<std::string> kinds;
    CPGameObject::ObjectList sourceTree, copyTree;
    source->CollectTree(sourceTree);
    copy->CollectTree(copyTree);
    ASSERT_EQ(copyTree.size(), sourceTree.size());
    // Both trees are collected in the same order, so index i pairs matching nodes.
    for (size_t i = 0; i < sourceTree.size(); ++i) {
        const RefPtr<CPGameObject>& from = sourceTree[i];
        const RefPtr<CPGameObject>& to = copyTree[i];
        EXPECT_NE(from.Get(), to.Get());
        EXPECT_EQ(to->GetName(), from->GetName());
        EXPECT_EQ(to->GetKind(), from->GetKind()) << from->GetName();
        if (from->GetComponent()) {
            EXPECT_NE(to->GetComponent(), from->GetComponent()) << from->GetName();
        }
        kinds.push_back(std::to_string(from->GetKind()));
    }
    // Checks every kind from kKindMesh to kKindGroup appears at least once among the compared
    // nodes.
    for (int kind = CPGameObject::kKindMesh; kind <= CPGameObject::kKindGroup; ++kind) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), std::to_string(kind)), kinds.end()) << kind;
    }

    // Resources are shared: the material, the static buffers, the walk animation and the sprite
    // material. The idle animation, physics data and components belong to each tree separately.
    EXPECT_EQ(MaterialOf(copy), MaterialOf(source));
    ASSERT_NE(copy->GetIdleAnimation(), nullptr);
    EXPECT_NE(copy->GetIdleAnimation(), source->GetIdleAnimation());
    EXPECT_NE(copy->GetPhysicData(), source->GetPhysicData());
    RefPtr<CPGameObject> sourceWall = source->FindChild("wall"), copyWall = copy->FindChild("wall");
    EXPECT_EQ(Mesh(copyWall)->GetStaticBuffers(), Mesh(sourceWall)->GetStaticBuffers());
    EXPECT_EQ(Animated(copy->FindChild("body"))->GetAnimation("walk"),
              Animated(source->FindChild("body"))->GetAnimation("walk"));
    CPSprite* sourceSprite = static_cast<CPSprite*>(source->FindChild("glow")->GetComponent());
    CPSprite* copySprite = static_cast<CPSprite*>(copy->FindChild("glow")->GetComponent());
    EXPECT_EQ(copySprite->GetOwner(), copy->FindChild("glow").Get());
    RefPtr<CPMaterial> sourceSpriteMaterial, copySpriteMaterial;
    sourceSprite->GetMaterial(sourceSpriteMaterial);
    copySprite->GetMaterial(copySpriteMaterial);
    EXPECT_EQ(copySpriteMaterial.Get(), sourceSpriteMaterial.Get());

    for (const RefPtr<CPGameObject>& moved : {source, copy}) {
        moved->SetPosition(10.0f, 0.0f, 0.0f);
        // UpdateTransform follows the move so that the part matrices include it before the ray
        // test.
        moved->UpdateTransform();
    }
    // The turned box stands at (16, 0, 1) once moved, 4 wide along x and 2
    // along y: unturned or unmoved, the ray would pass it by.
    for (const RefPtr<CPGameObject>& tree : {source, copy}) {
        RayQuery query;
        query.origin = D3DXVECTOR3(17.5f, -10.0f, 1.0f);
        query.direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        query.distance = 100.0f;
        ASSERT_TRUE(tree->IntersectRay(query));
        EXPECT_EQ(query.hitObject.Get(), tree.Get());
        // The part box has half extents (1, 2, 1), which become (2, 1, 1) after the quarter turn.
        // x = 17.5 lies within 16 ± 2, and the ray enters the face at y = -1, 10 - 1 = 9 from its
        // origin.
        EXPECT_NEAR(query.distance, 9.0f, 1e-3f);
    }
}

} // namespace
