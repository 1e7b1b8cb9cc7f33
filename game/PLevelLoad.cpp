/*
 * Loads a racing level from its level file and builds everything the race needs on the CPLevel.
 * Load resets the race state, prepares the computer drivers' states, loads a time trial's ghost,
 * reads the level description and sorts each object record by its name into player and opponent
 * starts, checkpoints, source points and placed scene objects. It then builds the ground, the road
 * physics, the simulator and a spatial tree, then the opponents and the player, and ends with
 * FinishLoad and FinishBuild. The order matters: levelNumber comes before the ghost and road
 * files, the splines before the drivers' paths, the road tables before the simulator, and the
 * player before FinishBuild. Faults become single lines in the game log; an unread file or a
 * missing player makes Load return false.
 */
#include "game/PLevel.h"

#include "Render/PIVertexBuffer.h"
#include "Render/PMaterial.h"
#include "Render/PObjectLoader.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/TextureAsker.h"
#include "core/AnimationRequest.h"
#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/Settings.h"
#include "core/ShadowMatrix.h"
#include "core/StringUtils.h"
#include "core/ProblemLog.h"
#include "game/AIManager.h"
#include "game/GameLog.h"
#include "game/LevelClock.h"
#include "game/LevelFile.h"
#include "game/PGameData.h"
#include "game/PLevelBranch.h"
#include "game/PPlayer.h"
#include "physics/PPhysicData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// LevelPath joins this folder, the name and the extension: "level3" gives Data\Levels\level3.lvl.
const char* const kLevelFolder = "Data\\Levels\\";
const char* const kLevelExtension = ".lvl";
const char* const kDescriptionExtension = ".rdf";
// Opponent racers load the racer's name plus this suffix, and so does the player's car in demo
// mode.
const char* const kOpponentSuffix = "_enemy.rdf";
const char* const kGhostSuffix = "_.rdf";
// LevelNumberOf knows only "level1" to "level10"; any other name gives level number 0.
const int kLevelCount = 10;
// MakeGrid makes the level this many units wide and deep; with 0.1 cells per unit that is 300
// columns by 300 rows, 90000 cells.
const float kLevelExtent = 3000.0f;
const float kGridCellsPerUnit = 0.1f;
const int kObjectFlags = 20;
const int kSceneFlags = 0;
const int kTerrainFlags = 17;
const int kRoadFlags = 19;
// Each placed object and each racer is started with this priority.
const int kStartPriority = 200;
// ResetForLoad clamps the traffic count to this, so PrepareDrivers makes at most this many traffic
// states.
const int kMaxTrafficStates = 100;
// MakeRacer adds this to each start point's z.
const float kRacerLift = 2.0f;
const float kCameraTargetDistance = 7.0f;
const float kDegreesToRadians = 0.017453292f;
// The camera's angle in radians before the player car's camera elements can turn it.
const float kUnturnedCameraAngle = -1.5707964f;
const float kLightRange = 10000.0f;
// 255 of 256: the light's colour as the sky's byte colours give it.
const float kLightLevel = 0.99609375f;
const D3DCOLOR kAmbientColour = 0xFF7F7F7F;
const float kAmbientLevel = 0.5f;
const float kShadowPlaneHeight = 0.5f;
// RandomFraction divides rand() by this, so where RAND_MAX is 32767 the result lies from 0 to 1.
const float kRandomMax = 32767.0f;
// Idle animations run at 0.8 plus 0.4 times a random fraction, so between 0.8 and 1.2.
const float kIdleSpeedLow = 0.8f;
const float kIdleSpeedRange = 0.4f;
const uint8_t kFullBlurBlend = 255;
// The simulator is centred on the origin, reaches this far along each axis, and gets this size for
// each of its three pools.
const int kSimulatorPoolSize = 500;
const float kSimulatorExtent = 100.0f;
// With the default 3000-unit level the quad tree's bounds reach 1500 units from the centre across
// and this far up and down.
const float kTreeHalfHeight = 100.0f;

// The ground: one quad over the whole level, just below the road.
const float kGroundHeight = -0.6f;
// Detail texture coordinates per unit: a 3000-unit side repeats the detail texture 600 times while
// the colour texture covers it once.
const float kDetailRepeat = 0.2f;
const int kTerrainMaterialType = 17;
const char* const kTerrainEffect = "terrain2.fx";
// Two triangles over the four corners, 0-1-2 and 0-2-3.
const uint16_t kGroundIndices[] = {0, 1, 2, 0, 2, 3};

// Records naming these posts are never loaded; their positions only mark the ends of the start
// line.
const char* const kStartLeft = "stolb_start_left.rdf";
const char* const kStartRight = "stolb_start_right.rdf";
const char* const kNitroZones[] = {"arrow_blue.rdf", "arrow_blue_b.rdf"};
const char* const kCheckpoints[] = {"checkpoint.rdf", "checkpoint_a.rdf"};

// Each opponent model serves two levels: "level5" gives "subaru", whose racers load
// subaru1_enemy.rdf, subaru2_enemy.rdf and so on.
struct OpponentModel {
    const char* levels[2];
    const char* model;
};
const OpponentModel kOpponentModels[] = {
    {{"level1", "level10"}, "tvr"},   {{"level2", "level9"}, "viper"},  {{"level3", "level5"}, "subaru"},
    {{"level4", "level6"}, "celica"}, {{"level7", "level8"}, "lister"},
};

// Descriptions whose lights or halos the player's car shows only when asked.
struct HiddenChild {
    const char* model;
    const char* child;
};
// BuildPlayer hides each listed child of the matching car model, so a model listed twice loses
// both children.
const HiddenChild kHiddenChildren[] = {{"uaz", "light"}, {"volswagen_toureg", "halo"},
                                       {"volswagen_toureg", "halo_blend"}};

// Compares the first strlen(prefix) characters; text shorter than the prefix never matches.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Removes only the trailing run of digits: "chk12" gives "chk", "a1b2" gives "a1b", and a name of
// digits alone gives an empty string.
std::string WithoutTrailingDigits(const std::string& name)
{
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    return name.substr(0, end);
}

// The std::string is compared with each C string in the array; true on any exact match.
template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Only an exact match counts, so "level01" or "Level1" gives 0.
int LevelNumberOf(const std::string& name)
{
    for (int number = 1; number <= kLevelCount; ++number) {
        if (name == "level" + std::to_string(number)) return number;
    }
    return 0;
}

// An unlisted level gives an empty model.
std::string OpponentModelOf(const std::string& levelName)
{
    for (const OpponentModel& entry : kOpponentModels) {
        if (levelName == entry.levels[0] || levelName == entry.levels[1]) return entry.model;
    }
    return std::string();
}

// Ends the line of a fault that keeps the whole level from loading.
const char* const kNotLoaded = "; the level is not loaded";

// The line goes through "%s", so a percent sign in a name is printed rather than read as a format.
void ReportProblem(const std::string& line)
{
    GetGameLog().Report("%s", line.c_str());
}

std::string LevelPath(const std::string& name)
{
    return kLevelFolder + name + kLevelExtension;
}

// The level file as its reports name it: a script names the level, and a
// long name would push the fault past the end of the line.
std::string ReportedLevelPath(const std::string& name)
{
    return ShownName(LevelPath(name));
}

// A record whose file could lie outside the game's folders is left out.
bool IsRecordFileInsideFolder(const std::string& levelPath, const LevelObjectRecord& record,
                              const std::string& fileName)
{
    if (IsNameInsideFolder(fileName)) return true;
    ReportProblem(levelPath + ": object record " + QuotedName(record.name) +
                  " names a file outside the game's folders; left out");
    return false;
}

// The second piece of a checkpoint's name, its allowance in seconds: a
// decimal number of 0 or more that a float holds, with blanks around it
// trimmed as around every other field ("checkpoint1, 30"). Text that is no
// number would otherwise count as 0 and lose the race a frame after the
// checkpoint, an infinite allowance would never run out, and a negative one
// would lose the race on reaching the checkpoint.
bool ReadAllowance(const std::string& name, size_t comma, float& seconds)
{
    // The piece runs from after the first comma to the next comma or the end: "checkpoint1, 30"
    // gives " 30", trimmed to "30", read as 30; in "c1,30,x" only "30" is read. A NaN also fails
    // the test, since NaN >= 0 is false.
    const size_t next = name.find(',', comma + 1);
    std::string piece = name.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    return ParseFloatField(TrimString(piece), seconds) && seconds >= 0.0f;
}

float RandomFraction()
{
    return static_cast<float>(rand()) / kRandomMax;
}

// A car's body dents: it leaves the shared static geometry and gets its
// damage zones.
void MakeDeformable(CPGameObject& car)
{
    // An object without a render object is left unchanged.
    if (CPRenderObject* body = car.GetRenderObject()) {
        body->SetStatic(false);
        body->BuildDamageZones();
    }
}

// The value keeps what it held when the element is null or the attribute is missing or not a
// number, so callers set defaults first.
void ReadAttribute(TiXmlElement* element, const char* name, float& value)
{
    double read;
    if (element && element->QueryDoubleAttribute(name, &read) == TIXML_SUCCESS) value = static_cast<float>(read);
}

TiXmlElement* RootOf(CPGameObject& object)
{
    // The root may be null; ChildElement passes a null root on as null.
    return object.GetDescriptionDocument().RootElement();
}

TiXmlElement* ChildElement(TiXmlElement* root, const char* name)
{
    return root ? root->FirstChildElement(name) : nullptr;
}

// Every ground vertex lies at kGroundHeight, faces up the z axis and is white.
Vertex48 GroundVertex(float x, float y, const D3DXVECTOR2& tex0, const D3DXVECTOR2& tex1)
{
    Vertex48 vertex = {};
    vertex.position = D3DXVECTOR3(x, y, kGroundHeight);
    vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = 0xFFFFFFFF;
    vertex.specular = 0;
    vertex.tex0 = tex0;
    vertex.tex1 = tex1;
    return vertex;
}

void ReplaceWithGroundQuad(CPRenderObject& mesh, float width, float depth)
{
    // For a 3000 by 3000 level the corners lie at plus or minus 1500, tex0 runs 0 to 1 and tex1
    // runs 0 to 600 on each axis.
    const float w = width * 0.5f, d = depth * 0.5f;
    const float u = kDetailRepeat * width, v = kDetailRepeat * depth;
    const std::vector<Vertex48> quad = {
        GroundVertex(-w, -d, D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0)),
        GroundVertex(w, -d, D3DXVECTOR2(1, 0), D3DXVECTOR2(u, 0)),
        GroundVertex(w, d, D3DXVECTOR2(1, 1), D3DXVECTOR2(u, v)),
        GroundVertex(-w, d, D3DXVECTOR2(0, 1), D3DXVECTOR2(0, v)),
    };
    // Both vertex lists get the quad, so the mesh needs no transform to place it.
    mesh.GetLocalVertices() = quad;
    mesh.GetWorldVertices() = quad;
    mesh.GetIndices().assign(std::begin(kGroundIndices), std::end(kGroundIndices));
    // The device buffers the loader shared under the mesh file's name hold
    // the file's small patch; the quad is drawn from its own vertices.
    mesh.SetStaticBuffers(nullptr);
    mesh.SetStatic(false);
}

} // namespace

bool CPLevel::IsLevelStarted()
{
    CPGameData* data = GetGameData();
    return data && data->levelStarted;
}

// Names come from level files, saves and scripts: a description that could
// lie outside the game's folders is not loaded.
RefPtr<CPGameObject> CPLevel::LoadOwned(const std::string& name, int flags, std::string* fault)
{
    // The name is tested before the loader sees it.
    if (!IsNameInsideFolder(name)) {
        ReportProblem(ShownName(name) + ": names a file outside the game's folders; not loaded");
        return nullptr;
    }
    // Without a loader nothing is reported and the caller gets null.
    if (!g_pObjectLoader) return nullptr;
    RefPtr<CPGameObject> object = fault ? g_pObjectLoader->LoadObjectWithoutStandIn(name, flags, *fault)
                                        : g_pObjectLoader->LoadObject(name, flags);
    // The level keeps a reference to each object it loads through here.
    Own(object.Get());
    return object;
}

bool CPLevel::Load(const std::string& name, bool single, bool time)
{
    // The modes must be set before LoadGhostCar and HandleRecord read them.
    ResetForLoad(single, time);
    PrepareDrivers();
    srand(LevelClockMilliseconds());
    // The level number must be set before the ghost's best time, the sky and the road physics file
    // are looked up by it.
    levelNumber = LevelNumberOf(name);
    LoadGhostCar();
    if (CPRender* render = GetRender()) render->SetSky(levelNumber);
    demoMode = g_rolling != 0;
    srand(LevelClockMilliseconds());
    levelFailedSent = false;

    LevelDescription description;
    const bool read = ReadDescription(name, description);
    // Splines are kept even when reading fails part way.
    for (const RefPtr<CPSpline>& spline : description.splines) Own(spline.Get());
    if (!read) {
        // A failed read still resets the round times and the blur.
        FinishLoad();
        return false;
    }
    sourcePoints.clear();
    camera = new CPCamera;
    Own(camera.Get());
    camera->SetTargetDistance(kCameraTargetDistance);
    camera->SetSubject(this);
    if (CPCarWorld* world = GetCarWorld()) world->SetRaceState(this);
    SetUpLight();
    MakeGrid();
    // The default start, used when no record is named "player".
    playerStartPosition = D3DXVECTOR3(100.0f, 100.0f, 1.0f);
    playerStartRotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    // Records fill opponentStarts, the checkpoints and the scene lists that the build steps below
    // use.
    for (const LevelObjectRecord& record : description.objects) HandleRecord(record, ReportedLevelPath(name));
    // The splines must be taken before BuildOpponents, whose GiveDriverPaths reads them.
    TakeSplines(description);

    BuildScene(name);
    BuildOpponents(name);
    BuildPlayer();
    FinishLoad();
    // FinishBuild dereferences the player, so a load without one stops here.
    if (!player) return false;
    FinishBuild();
    return true;
}

void CPLevel::ResetForLoad(bool single, bool time)
{
    raceTime = 0.0f;
    ghostSampleTime = 0.0f;
    ghostIndex = 0;
    timeMode = time;
    singleMode = single;
    // Without game data the count kept from before is used.
    if (CPGameData* data = GetGameData()) trafficCount = data->trafficCount;
    // A count of 250, say, is reported and lowered to 100.
    if (trafficCount > kMaxTrafficStates) {
        ReportProblem("traffic count " + std::to_string(trafficCount) + " is more than " +
                      std::to_string(kMaxTrafficStates) + "; " + std::to_string(kMaxTrafficStates) + " cars are made");
        trafficCount = kMaxTrafficStates;
    }
}

// Five opponent states, then one per traffic car; a negative count makes no
// traffic states.
void CPLevel::PrepareDrivers()
{
    AIManager* drivers = GetAIManager();
    if (!drivers) return;
    const int trafficStates = std::max(trafficCount, 0);
    // A negative count gives zero traffic states and turns the drivers off.
    drivers->vehicleCount = trafficStates;
    if (trafficStates == 0) drivers->enabled = false;
    drivers->Reset();
    for (int i = 0; i < AIManager::kOpponentSlots; ++i) drivers->opponents.push_back(new AI_Vehicle);
    for (int i = 0; i < trafficStates; ++i) drivers->traffic.push_back(new AI_Vehicle);
}

std::string CPLevel::GhostCarDescription(const std::string& carModel)
{
    // "viper" gives "viper_.rdf".
    return carModel + kGhostSuffix;
}

// A ghost whose description is missing or does not build is told as the
// ghost's, with the fault, and no stand-in drives in its place: the
// loader's own line would name only a file, and its fallback object would
// race as the ghost.
void CPLevel::LoadGhostCar()
{
    // Only time mode shows a ghost.
    if (!timeMode) return;
    CPGameData* data = GetGameData();
    BestTimeRecord* best = data ? data->GetBestTime(levelNumber) : nullptr;
    // A level with no best time, or one without a car model, has no ghost.
    if (!best || best->carModel.empty()) return;
    std::string fault;
    ghostCar = LoadOwned(GhostCarDescription(best->carModel), kObjectFlags, &fault);
    if (!fault.empty()) ReportProblem("the time trial's ghost is not shown: " + fault);
}

bool CPLevel::ReadDescription(const std::string& name, LevelDescription& description)
{
    CPDataFile file(LevelPath(name), false);
    const std::string reportedPath = ReportedLevelPath(name);
    if (FAILED(file.Load())) {
        ReportProblem(reportedPath + ": the file does not open" + kNotLoaded);
        return false;
    }
    std::string error;
    if (ReadLevelFile(file, reportedPath, description, error)) return true;
    // One fault refuses the whole file, so the line says so: a fault in
    // one record would otherwise read as though that record alone were
    // left out.
    ReportProblem(error + kNotLoaded);
    return false;
}

void CPLevel::SetUpLight()
{
    // The light is zeroed first so fields not set below hold no earlier values.
    light = D3DLIGHT9();
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Range = kLightRange;
    // The light points straight down the z axis.
    light.Direction = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    const D3DCOLORVALUE colour = {kLightLevel, kLightLevel, kLightLevel, 0.0f};
    light.Diffuse = colour;
    light.Specular = colour;
    ambientColour = kAmbientColour;
    CPRender* render = GetRender();
    // Ambient and default render states are set only when a device exists.
    if (render && render->GetDevice()) {
        render->SetAmbient(kAmbientColour, kAmbientLevel, kAmbientLevel, kAmbientLevel);
        render->SetDefaultStates();
    }
    // A w of 0 makes D3DXMatrixShadow treat the light as directional.
    const D3DXVECTOR4 towardsLight(light.Direction.x, light.Direction.y, light.Direction.z, 0.0f);
    // The plane -z + 0.5 = 0 is z = 0.5, so shadows are flattened to that height.
    const D3DXPLANE ground(0.0f, 0.0f, -1.0f, kShadowPlaneHeight);
    D3DXMatrixShadow(&g_shadowMatrix, &towardsLight, &ground);
}

void CPLevel::MakeGrid()
{
    width = kLevelExtent;
    depth = kLevelExtent;
    gridColumns = static_cast<int>(width * kGridCellsPerUnit);
    gridRows = static_cast<int>(depth * kGridCellsPerUnit);
    // Both tables are replaced, one list and one count per cell, so no earlier level's cells
    // survive.
    gridCells.assign(static_cast<size_t>(gridColumns) * gridRows, std::list<RefPtr<CPGameObject>>());
    gridCounts.assign(static_cast<size_t>(gridColumns) * gridRows, 0);
}

// The record's name without its trailing digits says what it is; the first
// test that applies decides.
void CPLevel::HandleRecord(const LevelObjectRecord& record, const std::string& levelPath)
{
    // "player2" gives "player", "enemy3" gives "enemy".
    std::string baseName = WithoutTrailingDigits(record.name);
    if (baseName == "player") {
        playerStartPosition = record.position;
        playerStartRotation = record.rotation;
        return;
    }
    if (StartsWith(baseName, "enemy")) {
        // Time trials have no opponents, so their starts are dropped.
        if (!timeMode) opponentStarts.push_back(OpponentStart{record.position, record.rotation});
        return;
    }
    float allowance = 0.0f;
    // Names starting "che" may carry an allowance after a comma; single mode drops these records.
    if (StartsWith(baseName, "che")) {
        if (singleMode) return;
        const size_t comma = record.name.find(',');
        // The base is found again from the part before the comma: from the whole of "checkpoint3,
        // 30" only the "30" would be stripped. "checkpoint3,30" gives "checkpoint" and falls
        // through to checkpoint.rdf, which PlaceSceneObject counts as a checkpoint.
        baseName = WithoutTrailingDigits(record.name.substr(0, comma));
        if (comma != std::string::npos && !ReadAllowance(record.name, comma, allowance)) {
            ReportProblem(levelPath + ": object record " + QuotedName(record.name) +
                          " gives an allowance that is not a finite number of 0 or more; left out");
            return;
        }
    }
    if (StartsWith(baseName, "chk")) {
        if (IsRecordFileInsideFolder(levelPath, record, PlacedFileBase(baseName))) {
            PlaceObject(baseName, record.position, record.rotation);
        }
        return;
    }
    if (StartsWith(baseName, "src")) {
        // The key is the base after its fourth character: "src_a1" gives "a"; "src_12" strips to
        // "src_" and gets the empty key. A later record with the same key replaces the earlier
        // position.
        sourcePoints[baseName.size() > 4 ? baseName.substr(4) : std::string()] = record.position;
        return;
    }
    // Any other name loads a description file: "tree3" gives tree.rdf.
    const std::string fileName = baseName + kDescriptionExtension;
    if (IsRecordFileInsideFolder(levelPath, record, fileName)) HandleSceneRecord(fileName, record, allowance);
}

void CPLevel::HandleSceneRecord(const std::string& fileName, const LevelObjectRecord& record, float allowance)
{
    if (fileName == kStartLeft) {
        leftPost = record.position;
        return;
    }
    if (fileName == kStartRight) {
        rightPost = record.position;
        return;
    }
    RefPtr<CPGameObject> object = LoadOwned(fileName, kObjectFlags);
    if (object) PlaceSceneObject(object, fileName, record, allowance);
}

void CPLevel::PlaceSceneObject(RefPtr<CPGameObject> object, const std::string& fileName,
                               const LevelObjectRecord& record, float allowance)
{
    SetObjectShadowFlag(object.Get(), false);
    // Objects with physic data keep the size from their file; only the others are scaled by the
    // record.
    if (!object->GetPhysicData()) {
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, record.scale.x, record.scale.y, record.scale.z);
        TransformObjectTree(*object, scale);
    }
    object->SetPosition(record.position.x, record.position.y, record.position.z);
    // Negating x, y and z of a unit quaternion gives its inverse, so objects take the opposite of
    // the record's rotation.
    object->SetRotation(-record.rotation.x, -record.rotation.y, -record.rotation.z, record.rotation.w);
    object->UpdateTransform();
    SetObjectTreeFlag(object.Get(), true);
    // A random start and speed keep placed copies of one animation from moving in step.
    if (object->GetKind() == CPGameObject::kKindAnimated) {
        AnimationRequest idle;
        idle.name = "idle";
        idle.timeOffset = RandomFraction();
        idle.speed = kIdleSpeedLow + kIdleSpeedRange * RandomFraction();
        object->PlayAnimation(idle, false);
    }
    object->Start(kStartPriority);
    object->SetCollision(true);
    // m_treeObjects is what BuildSpatialTree later builds its tree from.
    levelObjects.push_back(object);
    m_treeObjects.push_back(object);
    if (IsOneOf(fileName, kNitroZones)) nitroZones.push_back(object);
    if (IsOneOf(fileName, kCheckpoints)) {
        CheckpointEntry entry;
        entry.checkpoint = object;
        entry.timeAllowance = allowance;
        checkpoints.push_back(entry);
    }
    // These are set for each placed object, so after the records they hold the race's starting
    // values.
    checkpointTimer = 0.0f;
    currentCheckpoint = -1;
    checkpointsPassed = 0;
}

void CPLevel::TakeSplines(const LevelDescription& description)
{
    for (const RefPtr<CPSpline>& spline : description.splines) {
        const std::string& splineName = spline->GetSplineName();
        // A later spline with the same name replaces the earlier one; other names are ignored.
        if (splineName == "c_path") routeSpline = spline;
        if (splineName == "left") leftSpline = spline;
        if (splineName == "right") rightSpline = spline;
    }
}

void CPLevel::BuildScene(const std::string& name)
{
    // The scene is the level's own description: "level3" loads level3.rdf.
    levelScene = LoadOwned(name + kDescriptionExtension, kSceneFlags);
    // g_quadlevels chooses between a quad tree and a branch tree; BuildSpatialTree builds
    // whichever exists.
    if (g_quadlevels != 0) {
        quadTree.reset(new CPQuadTreeNode);
    } else {
        branchTree = new CPLevelBranch;
        Own(branchTree.Get());
    }
    // Making the simulator resets a world that still has one, which would
    // throw away the ground and road tables built just before it.
    CPCarWorld* world = GetCarWorld();
    if (world && world->GetSimulator()) world->Reset();
    // The ground is made only when g_plane is not 0.
    if (g_plane != 0.0f) BuildGround(name);
    BuildRoadPhysics();
    if (world) {
        const D3DXVECTOR3 extent(kSimulatorExtent, kSimulatorExtent, kSimulatorExtent);
        world->CreateSimulator(D3DXVECTOR3(0.0f, 0.0f, 0.0f), extent, kSimulatorPoolSize, kSimulatorPoolSize,
                               kSimulatorPoolSize);
    }
    CPRender* render = GetRender();
    // The static batch is used only when g_static is set and a renderer exists.
    RefPtr<CPIVertexBuffer> batch = (g_static != 0 && render) ? render->GetStaticBatch() : nullptr;
    const bool batchOpen = batch && batch->Lock(0, 0, true, -1);
    BuildSpatialTree();
    // The batch is unlocked only when the lock succeeded.
    if (batchOpen) batch->Unlock(true);
    CPGameData* data = GetGameData();
    if (data && !data->carKey.empty()) SetCarModel(data->carKey);
}

void CPLevel::BuildGround(const std::string& name)
{
    planeObject = LoadOwned("land.rdf", kTerrainFlags);
    CPRenderObject* mesh = planeObject ? planeObject->GetRenderObject() : nullptr;
    // Without a land mesh no ground is made.
    if (!mesh) return;
    if (CPMaterialManager* materials = GetMaterialManager()) {
        // The level's name picks the ground's textures.
        const TextureAsker asker(ReportedLevelPath(name));
        RefPtr<CPMaterial> material;
        materials->CreateMaterial(material, kTerrainMaterialType, kTerrainEffect,
                                  {name + "\\color.dds", name + "\\detail1.dds"});
        mesh->SetMaterial(material);
    }
    // The ground has no physic data; the car world gets it as a road mesh instead.
    planeObject->SetPhysicData(nullptr);
    planeObject->SetVisible(true);
    SetObjectTreeFlag(planeObject.Get(), true);
    // width and depth come from MakeGrid, which Load runs first.
    ReplaceWithGroundQuad(*mesh, width, depth);
    if (CPCarWorld* world = GetCarWorld()) world->AddRoadMesh(mesh);
}

void CPLevel::BuildRoadPhysics()
{
    // "road_phys", two digits and ".rdf" fill 15 characters, within the buffer; an unknown level
    // loads road_phys0.rdf.
    char fileName[32];
    std::snprintf(fileName, sizeof(fileName), "road_phys%d.rdf", levelNumber);
    roadPhysics = LoadOwned(fileName, kRoadFlags);
    if (!roadPhysics) return;
    SetObjectShadowFlag(roadPhysics.Get(), false);
    // Only road objects without physic data are placed at the origin and shown.
    if (!roadPhysics->GetPhysicData()) {
        roadPhysics->SetPosition(0.0f, 0.0f, 0.0f);
        roadPhysics->SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
        roadPhysics->UpdateTransform();
        roadPhysics->SetVisible(true);
        SetObjectTreeFlag(roadPhysics.Get(), true);
    }
    // The road tables are built from the render object whether or not physic data exists.
    if (CPCarWorld* world = GetCarWorld()) world->BuildRoadTables(roadPhysics->GetRenderObject());
}

void CPLevel::BuildSpatialTree()
{
    if (quadTree) {
        // The tree covers the same square as the ground quad, 1500 units each way for a 3000-unit
        // level.
        const float half = 0.5f * std::max(width, depth);
        quadTree->SetBounds(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(half, half, kTreeHalfHeight));
        quadTree->Build(m_treeObjects, 0);
        return;
    }
    branchTree->SetObjects(m_treeObjects);
    branchTree->Build();
    // Only the branch tree is handed to the camera.
    camera->SetTrackedTree(branchTree.Get());
}

RefPtr<CPGameObject> CPLevel::MakeRacer(RefPtr<CPGameObject> description, const std::string& model,
                                       const D3DXVECTOR3& position, const D3DXQUATERNION& rotation)
{
    RefPtr<CPPlayer> racer(new CPPlayer);
    Own(racer.Get());
    racer->CopyFrom(description);
    racer->carModel = model;
    racer->SetPosition(position.x, position.y, position.z + kRacerLift);
    racer->SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    racer->UpdateTransform();
    // The racer is returned as its game object; callers cast it back to CPPlayer.
    return racer.Get();
}

void CPLevel::BuildOpponents(const std::string& name)
{
    const std::string model = OpponentModelOf(name);
    CPCarWorld* world = GetCarWorld();
    for (size_t slot = 0; slot < opponentStarts.size(); ++slot) {
        // Racers are numbered by start slot, so a missing tvr2_enemy.rdf leaves tvr1 and tvr3.
        const std::string racerName = model + std::to_string(slot + 1);
        RefPtr<CPGameObject> description = LoadOwned(racerName + kOpponentSuffix, kObjectFlags);
        if (!description) {
            ReportProblem(ShownName(racerName + kOpponentSuffix) + ": no object; the opponent is left out");
            continue;
        }
        opponentModels.push_back(racerName);
        const OpponentStart& start = opponentStarts[slot];
        RefPtr<CPGameObject> racer = MakeRacer(description, racerName, start.position, start.rotation);
        racer->Start(kStartPriority);
        if (world) {
            world->RegisterCar(racer.Get());
            world->AddObject(racer, 1, 1);
            world->CreateCar(racer, false);
        }
        MakeDeformable(*racer);
        CPPlayer& player = static_cast<CPPlayer&>(*racer);
        player.SetupShadow();
        opponents.push_back(racer);
        // Each opponent's camera element writes the second preset and camera2Angle, so the last
        // opponent that gives a value wins until ApplyPlayerCamera reads the player's camera2.
        TiXmlElement* camera = ChildElement(RootOf(*racer), "camera");
        ReadAttribute(camera, "distance", cameraPresets[1].distance);
        ReadAttribute(camera, "height", cameraPresets[1].height);
        ReadAttribute(camera, "angle", camera2Angle);
        // Limits are read as floats and truncated: "12.7" gives 12.
        float limit = static_cast<float>(player.cameraMin);
        ReadAttribute(camera, "min", limit);
        player.cameraMin = static_cast<int32_t>(limit);
        limit = static_cast<float>(player.cameraMax);
        ReadAttribute(camera, "max", limit);
        player.cameraMax = static_cast<int32_t>(limit);
        // Each driver's index is its car's place in opponents, so a left-out opponent moves the
        // later ones down.
        GiveDriverPaths(opponents.size() - 1);
    }
}

// The computer driver of the car at this index of opponents follows the
// route and keeps between the side lines.
void CPLevel::GiveDriverPaths(size_t index)
{
    AIManager* drivers = GetAIManager();
    if (!drivers) return;
    const int driver = static_cast<int>(index);
    // Path slot 0 takes the route, slot 1 the right line and slot 2 the left line; a missing
    // spline leaves its slot unset.
    if (routeSpline) drivers->SetVehiclePath(driver, 0, routeSpline);
    if (leftSpline) drivers->SetVehiclePath(driver, 2, leftSpline);
    if (rightSpline) drivers->SetVehiclePath(driver, 1, rightSpline);
}

void CPLevel::BuildPlayer()
{
    ghostCarModel = carModel;
    // In demo mode the player's car loads like an opponent's: "tvr" gives tvr_enemy.rdf rather
    // than tvr.rdf.
    const std::string fileName = carModel + (demoMode ? kOpponentSuffix : kDescriptionExtension);
    RefPtr<CPGameObject> description = LoadOwned(fileName, kObjectFlags);
    if (!description) {
        ReportProblem(ShownName(fileName) + ": the player's car gives no object");
        return;
    }
    for (const HiddenChild& hidden : kHiddenChildren) {
        if (carModel != hidden.model) continue;
        if (RefPtr<CPGameObject> child = description->FindChild(hidden.child)) child->SetVisible(false);
    }
    player = MakeRacer(description, carModel, playerStartPosition, playerStartRotation);
    player->Start(kStartPriority);
    MakeDeformable(*player);
    // The demo drives the player's car like the others.
    if (demoMode) {
        opponentModels.push_back(carModel);
        opponents.push_back(player);
        GiveDriverPaths(opponents.size() - 1);
    }
    // The default angle stands unless ApplyPlayerCamera finds an angle attribute.
    camera->SetAngle(kUnturnedCameraAngle);
    ApplyPlayerCamera(RootOf(*player));
    camera->SetHeading(HeadingOf(*player));
    if (CPCarWorld* world = GetCarWorld()) {
        world->RegisterCar(player.Get());
        world->AddObject(player, 1, 1);
        world->CreateCar(player, true);
    }
    SetCameraMode(0);
    camera->SetTargetDistance(cameraDistance);
    static_cast<CPPlayer&>(*player).SetupShadow();
}

// Each present attribute of the player car's camera elements sets its
// value; the angles also turn the camera.
void CPLevel::ApplyPlayerCamera(TiXmlElement* root)
{
    // Each entry points at the member its attribute sets; missing elements or attributes leave the
    // member as it was.
    struct Value {
        const char* element;
        const char* attribute;
        float* target;
    };
    const Value values[] = {
        {"camera", "distance", &cameraPresets[0].distance},
        {"camera", "height", &cameraPresets[0].height},
        {"camera", "angle_div", &cameraPresets[0].angleDivisor},
        {"camera", "distance_div", &cameraPresets[0].distanceDivisor},
        {"camera", "blur", &cameraPresets[0].blur},
        {"camera", "fov", &fov1},
        {"camera2", "distance", &cameraPresets[1].distance},
        {"camera2", "height", &cameraPresets[1].height},
        {"camera2", "angle_div", &cameraPresets[1].angleDivisor},
        {"camera2", "distance_div", &cameraPresets[1].distanceDivisor},
        {"camera2", "blur", &cameraPresets[1].blur},
        {"camera2", "fov", &fov2},
        {"camera3", "distance", &cameraPresets[2].distance},
        {"camera3", "height", &cameraPresets[2].height},
        {"camera3", "blur", &cameraPresets[2].blur},
    };
    for (const Value& value : values) ReadAttribute(ChildElement(root, value.element), value.attribute, *value.target);
    struct Angle {
        const char* element;
        float* degrees;
    };
    for (const Angle& angle : {Angle{"camera", &camera1Angle}, Angle{"camera2", &camera2Angle}}) {
        TiXmlElement* element = ChildElement(root, angle.element);
        if (!element || !element->Attribute("angle")) continue;
        ReadAttribute(element, "angle", *angle.degrees);
        // Angles are read in degrees and turned to radians: 90 gives about 1.5708. camera2's angle
        // is applied after camera's, so it wins when both are given.
        camera->SetAngle(*angle.degrees * kDegreesToRadians);
    }
}

// What every load ends with, whether the file was read or not.
void CPLevel::FinishLoad()
{
    // Runs after both a failed and a finished read.
    if (CPGameData* data = GetGameData()) data->ResetRoundTimes();
    if (CPRender* render = GetRender()) {
        render->SetMotionBlur(0.0f);
        render->SetBlurBlend(kFullBlurBlend);
    }
}

// The rest needs the player, the splines and the road tables.
void CPLevel::FinishBuild()
{
    cameraCar = player.Get();
    CPPlayer& racer = static_cast<CPPlayer&>(*player);
    if (CPGameData* data = GetGameData()) racer.sideFlags = static_cast<uint32_t>(data->playerType);
    // Without a route spline the player has no nearest line.
    nearestLine = routeSpline ? routeSpline->GetFirstLine() : nullptr;
    // Posts at (10,0,0) and (-10,0,0) give direction (20,0,0) and start point (0,0,0).
    startLineDirection = leftPost - rightPost;
    startPoint = (leftPost + rightPost) * 0.5f;
    for (CPSpline* spline : {routeSpline.Get(), leftSpline.Get(), rightSpline.Get()}) {
        // Each present spline is dropped to the ground.
        if (spline) spline->DropToGround();
    }
    if (routeSpline) {
        racer.routeLine = routeSpline->GetFirstLine();
        racer.routeAware = true;
    }
}
