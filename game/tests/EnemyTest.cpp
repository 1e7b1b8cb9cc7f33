/*
 * Tests CPEnemy against a loaded "level1". A fixture places an animated enemy facing the player
 * car, swaps in its own shot spawner, sound manager and bus listeners, and puts the replaced
 * globals back when it is destroyed. Time moves only when a test sets FullTime and writes the
 * animated object's geometry. Each test therefore runs a chosen animation up to a time and then
 * reads what happened: the recording shots' launch calls, the named sounds' buffer calls, the car
 * body's change of momentum and the commands the script handlers received. Parameterised suites
 * cover animation requests, melee choice, strikes, weapon fire, blows and gibs, and single tests
 * cover blocked strikes, slopes, death, kill counts and a missing level, car or animated object.
 */
#include "game/PEnemy.h"

#include "Render/PAnimatedObject.h"
#include "Render/tests/AnimationTestSupport.h"
#include "Sound/PSoundManager.h"
#include "core/FrameClock.h"
#include "core/tests/GameObjectTestSupport.h"
#include "game/PShotSpawner.h"
#include "game/tests/LevelLoadFixture.h"
#include "game/tests/ShotTestSupport.h"
#include "physics/PPhysicData.h"
#include "physics/PRigidBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gameobject_test::Receiver;
using shot_test::ExpectPoint;
using shot_test::RecordingShot;

namespace {

// Handler commands and buffer calls are compared as whole vectors, so both their order and their
// count matter.
typedef std::vector<std::string> Texts;

// Seeds rand() in SetUp. The gib test seeds it again with this value to replay the same draws the
// enemy will make.
const unsigned kSeed = 1234;
// One drawn frame. RunUntil steps FullTime by this, so reaching 0.75 from 0 takes 45 frames.
const double kFrame = 1.0 / 60.0;
// SetUp gives each kind a RecordingShot template, and Launches reads the spawns of these kinds
// back from the spawner.
const char* const kShotKinds[] = {"trasser21", "trasser22", "trasser23", "plazma_shot2", "srocket2",
                                  "rocket_exp2", "blood1",    "oil1",      "gib1",         "gib2"};
// Every animation has four frames of a quarter second: one pass is a second.
const char* const kAnimations[] = {"melee1", "melee2", "fire_in", "fire", "fire_out", "death1"};
// The frame the melee animations report. At a quarter second per frame it starts 0.5 s into a
// pass.
const int kStrikeFrame = 2;
// The frame "fire" reports, 0.25 s into each pass.
const int kShotFrame = 1;

// The enemy stands this far in front of the car's nose, facing it.
const float kGap = 1.2f;
// Both reaches are in the enemy's own frame, where +x points at the car. The car's face is kGap =
// 1.2 away, which lies between the two lengths.
const D3DXVECTOR3 kLongReach(2.0f, 0.5f, 0.3f);  // about 2.08: reaches the car
const D3DXVECTOR3 kShortReach(1.0f, 0.3f, 0.2f); // about 1.06: falls short
// In the enemy's frame. Turned maps it to (0.25, -0.5, 1.75) in world axes, measured from the
// enemy's position.
const D3DXVECTOR3 kMuzzle(0.5f, 0.25f, 1.75f);

// Pairs a recorded launch call with the kind of the template that took it, so a test can check
// both what was spawned and from where.
struct Launch {
    std::string kind;
    RecordingShot::LaunchCall call;
};

// An animated enemy ("enemy", every animation of kAnimations) facing the
// player car of "level1" across kGap: its forward axis is +x and it is
// turned a quarter turn clockwise, so it faces -y, where the car's nose
// is. Its object and the car have running script handlers; "gamemenu" and
// the category "level" listen on the bus; "hit1" and "hit2" are named
// sounds; the shot spawner has a recording template of every kind an enemy
// spawns. rand() starts from a fixed seed.
class EnemyOnLevelOne : public LevelLoad {
protected:
    // Saves the spawner, sound-manager and FullTime globals before SetUp replaces them. The
    // manager is built over the test sound cache.
    EnemyOnLevelOne()
        : manager(&sounds.cache), m_savedSpawner(g_pShotSpawner), m_savedSounds(g_pSoundManager),
          m_savedTime(FullTime)
    {
    }
    // The enemy is destroyed first, while the objects it was built on still exist and before the
    // saved globals go back.
    ~EnemyOnLevelOne() override
    {
        enemy.reset();
        g_pShotSpawner = m_savedSpawner;
        g_pSoundManager = m_savedSounds;
        FullTime = m_savedTime;
    }

    void SetUp() override
    {
        // The base SetUp runs first. A failed ASSERT below ends SetUp with a fatal failure, and
        // gtest then skips the test body.
        LevelLoad::SetUp();
        FullTime = 0.0;
        CPLevel& level = Load("level1");
        ASSERT_TRUE(loaded) << Errors(level);
        ASSERT_TRUE(level.player);
        player = level.player.Get();
        // Installed before the enemy is built, so every spawn the enemy makes lands in this
        // spawner and its recording templates.
        g_pShotSpawner = &spawner;
        for (const char* kind : kShotKinds) spawner.AddTemplate(std::unique_ptr<CPShot>(new RecordingShot(kind)));
        SetUpSounds();
        SetUpReceivers();
        SetUpEnemyObject();
        enemy.reset(new CPEnemy(&enemyObject));
        // Only the two melee animations and "fire" report a frame. The request test expects -1 for
        // any other animation, such as "fire_out".
        for (const char* name : {"melee1", "melee2"}) enemy->reportFrames[name] = kStrikeFrame;
        enemy->reportFrames["fire"] = kShotFrame;
        // Tests read enemy->state to see which entry the enemy went to: 11 for idle, 44 for dead.
        // The 7 set next is in neither entry, so an unchanged 7 means no state was set.
        enemy->stateTable = {{CPEnemy::kStateIdle, 11}, {CPEnemy::kStateDead, 44}};
        enemy->state = 7;
        // Every test starts from the same rand() draws, which also fixes the spread and the gib
        // counts.
        std::srand(kSeed);
    }

    void SetUpSounds()
    {
        g_pSoundManager = &manager;
        // Both names are bound to sounds loaded from the same file. Tests tell the two apart by
        // name through BufferOf.
        for (const char* name : {"hit1", "hit2"}) {
            RefPtr<CNSound> sound;
            manager.LoadSound(sound, "boom.wav", CNSound::kPlain, true);
            ASSERT_TRUE(sound);
            manager.GetNamedSounds()[name] = sound;
        }
    }

    void SetUpReceivers()
    {
        // Each receiver is started before it is registered. Tests drain receivers with
        // TakeCommands, and several call it first just to throw away earlier commands.
        for (Receiver* receiver : {&carHandler, &enemyHandler, &gamemenu, &levelListener}) receiver->Start();
        // gamemenu gets the money changes and the "level" category gets the death reports, as the
        // kill tests expect.
        bus.RegisterReceiver("gamemenu", &gamemenu);
        bus.AddToCategory("level", &levelListener);
        player->SetScriptHandler(&carHandler);
        enemyObject.SetScriptHandler(&enemyHandler);
    }

    // The ray of a melee strike runs through the middle of the car's height.
    void SetUpEnemyObject()
    {
        // Each loaded animation is registered under the same name the enemy asks for, in the same
        // order as the animations array.
        for (size_t i = 0; i < std::size(kAnimations); ++i) {
            ASSERT_TRUE(animation_test::LoadFrames(animations[i], animation_test::kQuarterSecond,
                                                   animation_test::NumberedFrames({3, 3, 3, 3})));
            animated.AddAnimation(kAnimations[i], &animations[i]);
        }
        animated.SetOwner(&enemyObject);
        enemyObject.SetComponent(CPGameObject::kKindAnimated, &animated);
        // The enemy is placed from the car's part bounds: level with the car's centre in x and
        // kGap beyond its largest y.
        const AxisAlignedBox& car = player->GetPartBounds();
        // Set 1.5 below the car's mid-height because the strike starts 1.5 above the enemy's
        // origin. The blocker and box tests place their boxes at enemyAt.z + 1.5 for the same
        // reason.
        const float strikeHeight = (car.minimum.z + car.maximum.z) / 2.0f - 1.5f;
        enemyAt = D3DXVECTOR3(car.centre.x, car.maximum.y + kGap, strikeHeight);
        enemyObject.SetPosition(enemyAt.x, enemyAt.y, enemyAt.z);
        D3DXQUATERNION clockwise;
        // A turn of -pi/2 about +z takes the enemy's +x to world -y, toward the car. Turned
        // applies the same mapping to vectors.
        D3DXQuaternionRotationAxis(&clockwise, &kUpAxis, -D3DX_PI / 2.0f);
        enemyObject.SetRotation(clockwise.x, clockwise.y, clockwise.z, clockwise.w);
        // Position and rotation take effect only once the transform is rebuilt.
        enemyObject.UpdateTransform();
    }

    // A vector of the enemy's frame in the world's: (x, y, z) -> (y, -x, z).
    static D3DXVECTOR3 Turned(const D3DXVECTOR3& v) { return D3DXVECTOR3(v.y, -v.x, v.z); }

    // Draws the enemy every frame until the time: it advances only when
    // its geometry is written.
    void RunUntil(double time)
    {
        // The 1e-9 tolerance lets the last step land on the target time despite rounding in the
        // sum, so RunUntil(0.75) from 0 draws all 45 frames.
        while (FullTime + kFrame <= time + 1e-9) {
            FullTime += kFrame;
            Draw();
        }
    }
    void DrawAt(double time)
    {
        // Jumps straight to a time and draws once, skipping the frames between. The fire-in test
        // uses this to move past a long frame in a single step.
        FullTime = time;
        Draw();
    }
    void Draw()
    {
        // The buffers are sized from the object's current counts and then thrown away. Only the
        // side effects of WriteGeometry matter here.
        std::vector<Vertex48> vertices(animated.GetVertexCount());
        std::vector<uint16_t> indices(animated.GetIndexCount());
        animated.WriteGeometry(vertices.data(), indices.data(), 0, false);
    }

    // Every launch so far, in the order of the spawns.
    std::vector<Launch> Launches()
    {
        // Walks the active shots in spawn order. A RecordingShot may hold several launch calls.
        // The static_cast is sound because SetUp adds only RecordingShot templates.
        std::vector<Launch> launches;
        for (const RefPtr<CPShot>& shot : spawner.GetActiveShots()) {
            RecordingShot& recording = static_cast<RecordingShot&>(*shot);
            for (const RecordingShot::LaunchCall& call : recording.launches) {
                launches.push_back({recording.GetKindName(), call});
            }
        }
        return launches;
    }
    Texts LaunchedKinds()
    {
        Texts kinds;
        for (const Launch& launch : Launches()) kinds.push_back(launch.kind);
        return kinds;
    }

    sounddouble::RecordingBuffer& BufferOf(const char* name)
    {
        // The recording buffer behind a named sound. Its calls list the buffer operations in
        // order, for example "Stop" and "Play 0 0 0".
        return shot_test::ShotSounds::BufferOf(manager.GetNamedSounds()[name].Get());
    }

    // The car's rigid body. Strike tests multiply its change in velocity by its mass to get the
    // impulse the car received.
    CPRigidBody& CarBody() { return *player->GetPhysicData()->GetRigidBody(); }

    // World up is +z. Turns about it rotate the enemy in the ground plane.
    const D3DXVECTOR3 kUpAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    shot_test::ShotSounds sounds;
    CPSoundManager manager;
    CPShotSpawner spawner;
    Receiver carHandler;
    Receiver enemyHandler;
    Receiver gamemenu;
    Receiver levelListener;
    // Index i must match kAnimations[i], since SetUpEnemyObject loads and names the animations by
    // the same index.
    CPAnimation animations[std::size(kAnimations)] = {CPAnimation("melee1.mesh"),  CPAnimation("melee2.mesh"),
                                                      CPAnimation("fire_in.mesh"), CPAnimation("fire.mesh"),
                                                      CPAnimation("fire_out.mesh"), CPAnimation("death1.mesh")};
    CPAnimatedObject animated;
    CPGameObject enemyObject{"enemy"};
    std::unique_ptr<CPEnemy> enemy;
    CPGameObject* player = nullptr;
    // The enemy's world position, set in SetUpEnemyObject. Expected spawn points and the death
    // report are measured from it.
    D3DXVECTOR3 enemyAt;

private:
    // The globals in force before the fixture, restored by the destructor.
    CPShotSpawner* m_savedSpawner;
    CPSoundManager* m_savedSounds;
    double m_savedTime;
};

std::string PositionText(const D3DXVECTOR3& p)
{
    char text[96];
    // Two decimals, the format of the death report: (1, 2, 3) becomes "1.00,2.00,3.00".
    std::snprintf(text, sizeof(text), "%.2f,%.2f,%.2f", p.x, p.y, p.z);
    return text;
}

float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Rounding can push the cosine slightly past ±1, where acos would return NaN, so it is clamped
    // first.
    const float cosine = D3DXVec3Dot(&a, &b) / (D3DXVec3Length(&a) * D3DXVec3Length(&b));
    return std::acos(std::min(1.0f, std::max(-1.0f, cosine)));
}

struct RequestCase {
    const char* name;
    bool loop;
    int loops;
    int passLimit;
    int reportFrame;
};

// Runs the whole fixture once for each request row.
class EnemyRequest : public EnemyOnLevelOne, public testing::WithParamInterface<RequestCase> {};

TEST_P(EnemyRequest, BecomesTheAnimatedObjectsRequest)
{
    const RequestCase& row = GetParam();
    // A FullTime of 0.5 shows that a request takes the current time as its start.
    FullTime = 0.5;
    enemy->SetAnimation(row.name, row.loop, true, row.loops);
    EXPECT_EQ(animated.GetCurrentName(), row.name);
    EXPECT_EQ(animated.GetPassLimit(), row.passLimit);
    EXPECT_EQ(animated.GetReportFrame(), row.reportFrame);
    EXPECT_EQ(animated.GetNotify(), &enemyHandler);
    EXPECT_EQ(animated.GetSpeed(), 1.0f);
    EXPECT_EQ(animated.GetStartTime(), 0.5f);
    EXPECT_EQ(enemy->animation.name, row.name);
    EXPECT_EQ(enemy->animation.loop, row.loop);
    // The loop count is kept only for looping requests, and a one-shot stores -1. Even so, the
    // first row shows that a one-shot's pass limit is 1.
    EXPECT_EQ(enemy->animation.loops, row.loop ? row.loops : -1);
}

// A one-shot plays one pass whatever it asks for. A loop plays the asked number of passes, and 0
// and -1 are passed through unchanged. Only animations with a report frame carry one.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyRequest,
                         testing::Values(RequestCase{"fire", false, 5, 1, kShotFrame},
                                         RequestCase{"fire", true, 3, 3, kShotFrame},
                                         RequestCase{"melee2", true, 0, 0, kStrikeFrame},
                                         RequestCase{"fire_out", true, -1, -1, -1}));

TEST_F(EnemyOnLevelOne, TheCurrentAnimationStartsAgainOnlyWhenForced)
{
    // After half a second, an unforced request for the animation already playing changes nothing:
    // the start time stays 0, the pass limit stays 3 and looping stays on.
    enemy->SetAnimation("fire", true, true, 3);
    RunUntil(0.5);
    enemy->SetAnimation("fire", false, false, 0);
    EXPECT_EQ(animated.GetStartTime(), 0.0f);
    EXPECT_EQ(animated.GetPassLimit(), 3);
    EXPECT_TRUE(enemy->animation.loop);

    // A forced request restarts the animation at the current FullTime as a one-shot with a pass
    // limit of 1.
    enemy->SetAnimation("fire", false, true, 0);
    EXPECT_FLOAT_EQ(animated.GetStartTime(), static_cast<float>(FullTime));
    EXPECT_EQ(animated.GetPassLimit(), 1);
}

struct ChoiceCase {
    int meleeCount;
    std::set<std::string> played;
};

class EnemyMeleeChoice : public EnemyOnLevelOne, public testing::WithParamInterface<ChoiceCase> {};

// "melee1" plays one pass and "melee2" two, as their records say; each end
// chooses among the first meleeCount records, at most two.
TEST_P(EnemyMeleeChoice, EachMeleeEndChoosesTheNextAmongTheRecords)
{
    const ChoiceCase& row = GetParam();
    enemy->meleeCount = row.meleeCount;
    // melee1 lasts one second and melee2 two, so the pass limit seen each frame shows which record
    // is playing.
    enemy->melee[0].loops = 1;
    enemy->melee[1].loops = 2;
    enemy->SetAnimation("melee1", true, true, 1);
    std::set<std::string> played;
    int starts = 0;
    float lastStart = -1.0f;
    // Twelve seconds of frames. Frames where the animation is stopped are skipped, and each new
    // start time counts as one more choice.
    while (FullTime < 12.0) {
        RunUntil(FullTime + kFrame);
        if (animated.IsStopped()) continue;
        played.insert(animated.GetCurrentName());
        EXPECT_EQ(animated.GetPassLimit(), animated.GetCurrentName() == "melee2" ? 2 : 1);
        if (animated.GetStartTime() != lastStart) ++starts;
        lastStart = animated.GetStartTime();
    }
    EXPECT_EQ(played, row.played);
    // With no records, the first melee1 request plays once and then stops. Otherwise even
    // all-melee2 choices after the first start at 0, 1, 3, 5, 7, 9 and 11 s, which is seven
    // starts.
    if (row.meleeCount < 1) {
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(animated.IsStopped());
    } else {
        EXPECT_GT(starts, 6);
    }
}

// Counts of 0 and 1 keep melee1 alone. Counts of 2 and 5 both play both animations, so 5 behaves
// like 2.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyMeleeChoice,
                         testing::Values(ChoiceCase{0, {"melee1"}}, ChoiceCase{1, {"melee1"}},
                                         ChoiceCase{2, {"melee1", "melee2"}}, ChoiceCase{5, {"melee1", "melee2"}}));

struct StrikeCase {
    const char* animation;
    D3DXVECTOR3 reach1;
    D3DXVECTOR3 reach2;
    // The sound, push (world) and damage text of a strike that lands; no
    // sound: it falls short.
    const char* sound;
    D3DXVECTOR3 push;
    const char* damage;
};

class EnemyStrike : public EnemyOnLevelOne, public testing::WithParamInterface<StrikeCase> {};

// "hit1" is already playing, so a strike with it starts it again.
TEST_P(EnemyStrike, MeleeThatReachesTheCarPlaysItsHitPushesTheCarAndDamagesIt)
{
    const StrikeCase& row = GetParam();
    enemy->meleeCount = 2;
    // The two records differ in reach, push and damage. The sound, push and damage text a strike
    // produces therefore show which record it used: melee1 uses the first and melee2 the second.
    enemy->melee[0] = MeleeRecord{1, row.reach1, D3DXVECTOR3(1.0f, 0.5f, 0.2f), 300.0f, 7.5f};
    enemy->melee[1] = MeleeRecord{1, row.reach2, D3DXVECTOR3(-0.4f, 1.0f, 0.6f), 200.0f, 12.25f};
    BufferOf("hit1").status = DSBSTATUS_PLAYING;
    for (const char* name : {"hit1", "hit2"}) BufferOf(name).calls.clear();
    // Throws away commands from loading, so only the strike's commands remain.
    carHandler.TakeCommands();
    const D3DXVECTOR3 velocity = CarBody().GetVelocity();

    enemy->SetAnimation(row.animation, false, true, 0);
    // 0.75 s passes the strike frame at 0.5 s of a single pass.
    RunUntil(0.75);

    // For the first row, (1, 0.5, 0.2) × 300 = (300, 150, 60), which Turned makes (150, -300, 60).
    // For the second, (-0.4, 1, 0.6) × 200 = (-80, 200, 120), which becomes (200, 80, 120).
    const D3DXVECTOR3 gained = (CarBody().GetVelocity() - velocity) * CarBody().GetMass();
    // A melee strike spawns no shots.
    EXPECT_TRUE(Launches().empty());
    if (!row.sound) {
        EXPECT_TRUE(BufferOf("hit1").calls.empty());
        EXPECT_TRUE(BufferOf("hit2").calls.empty());
        ExpectPoint(gained, D3DXVECTOR3(0, 0, 0));
        EXPECT_TRUE(carHandler.TakeCommands().empty());
        return;
    }
    const char* silent = std::string(row.sound) == "hit1" ? "hit2" : "hit1";
    EXPECT_EQ(BufferOf(row.sound).CountCalls("Play 0 0 0"), 1);
    EXPECT_EQ(BufferOf(silent).CountCalls("Play 0 0 0"), 0);
    if (std::string(row.sound) == "hit1") {
        const Texts& calls = BufferOf("hit1").calls;
        const Texts restart = {"Stop", "SetCurrentPosition 0"};
        // "Stop" directly followed by "SetCurrentPosition 0" is how a sound that is already
        // playing gets restarted.
        EXPECT_NE(std::search(calls.begin(), calls.end(), restart.begin(), restart.end()), calls.end());
    }
    ExpectPoint(gained, row.push);
    EXPECT_EQ(carHandler.TakeCommands(), Texts{std::string("damage:") + row.damage});
}

// The push directions (1, 0.5, 0.2) x 300 and (-0.4, 1, 0.6) x 200 of the
// enemy's frame, turned a quarter clockwise.
INSTANTIATE_TEST_SUITE_P(
    Enemy, EnemyStrike,
    testing::Values(StrikeCase{"melee1", kLongReach, kShortReach, "hit1", D3DXVECTOR3(150, -300, 60), "7.50"},
                    StrikeCase{"melee2", kShortReach, kLongReach, "hit2", D3DXVECTOR3(200, 80, 120), "12.25"},
                    StrikeCase{"melee1", kShortReach, kLongReach, nullptr, D3DXVECTOR3(), ""}));

TEST_F(EnemyOnLevelOne, AnObjectBetweenTheEnemyAndTheCarTakesTheStrikeWithoutHarm)
{
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{1, kLongReach, D3DXVECTOR3(1.0f, 0.5f, 0.2f), 300.0f, 7.5f};
    CPGameObject blocker("blocker");
    // A box set halfway across the gap, at the height of the strike.
    blocker.GetParts().push_back(CPBoundingBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0.5f, 0.1f, 2.0f)));
    blocker.SetPosition(enemyAt.x, enemyAt.y - kGap / 2.0f, enemyAt.z + 1.5f);
    blocker.UpdateTransform();
    CPLevel* level = GetLevel();
    // The blocker lives on the stack, so it is added to the level's ray objects for this test only
    // and removed before it goes.
    level->rayObjects.push_back(&blocker);
    carHandler.TakeCommands();
    const D3DXVECTOR3 velocity = CarBody().GetVelocity();

    enemy->SetAnimation("melee1", false, true, 0);
    RunUntil(0.75);
    level->rayObjects.pop_back();

    // No hit sound, no change in the car's velocity and no damage command: the strike stopped at
    // the blocker.
    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 0);
    ExpectPoint(CarBody().GetVelocity(), velocity);
    EXPECT_TRUE(carHandler.TakeCommands().empty());
}

// The enemy's own box, half a unit in front of it across the strike's
// path (its arm), is one the level's rays meet.
TEST_F(EnemyOnLevelOne, TheEnemysOwnBoxDoesNotTakeItsStrike)
{
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{1, kLongReach, D3DXVECTOR3(1.0f, 0.5f, 0.2f), 300.0f, 7.5f};
    // The box sits at (0.5, 0, 1.5) in the enemy's frame, on the strike's path.
    enemyObject.GetParts().push_back(CPBoundingBox(D3DXVECTOR3(0.5f, 0.0f, 1.5f), D3DXVECTOR3(0.1f, 0.3f, 0.3f)));
    enemyObject.SetPosition(enemyAt.x, enemyAt.y, enemyAt.z); // places the new box
    enemyObject.UpdateTransform();
    CPLevel* level = GetLevel();
    // Adding the enemy to the level's ray objects lets the strike's ray meet its own box. The
    // strike still lands with "hit1" and 7.50, so the enemy passes over its own box.
    level->rayObjects.push_back(&enemyObject);
    carHandler.TakeCommands();

    enemy->SetAnimation("melee1", false, true, 0);
    RunUntil(0.75);
    level->rayObjects.pop_back();

    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 1);
    EXPECT_EQ(carHandler.TakeCommands(), Texts{"damage:7.50"});
}

// A part of the car in its own object (a bumper half a unit before the
// car's face) is the car too.
TEST_F(EnemyOnLevelOne, AStrikeThatMeetsAPartOfTheCarLands)
{
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{1, kLongReach, D3DXVECTOR3(1.0f, 0.5f, 0.2f), 300.0f, 7.5f};
    const AxisAlignedBox car = player->GetPartBounds();
    const D3DXVECTOR3 bumperAt(car.centre.x, car.maximum.y + 0.5f, enemyAt.z + 1.5f);
    D3DXMATRIX toCar;
    // The bumper's box is given in the car's local frame. The world point is taken through the
    // inverse of the car's world matrix.
    D3DXMatrixInverse(&toCar, nullptr, &player->GetWorldMatrix());
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &bumperAt, &toCar);
    // The car keeps its parts for as long as it lives.
    CPGameObject* bumper = new CPGameObject("bumper");
    bumper->GetParts().push_back(CPBoundingBox(local, D3DXVECTOR3(0.2f, 0.2f, 0.2f)));
    // AddChild takes a RefPtr, and the car holds the bumper from here on.
    player->AddChild(RefPtr<CPGameObject>(bumper));
    const D3DXVECTOR3 carAt = *player->GetPositionRef();
    player->SetPosition(carAt.x, carAt.y, carAt.z); // places the new part
    player->UpdateTransform();
    carHandler.TakeCommands();

    enemy->SetAnimation("melee1", false, true, 0);
    RunUntil(0.75);

    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 1);
    // The bumper sits 0.5 nearer than the car's face, so the strike meets it first. It still
    // counts as hitting the car.
    EXPECT_EQ(carHandler.TakeCommands(), Texts{"damage:7.50"});
}

// Pitched nose down by a radian about the world x axis, the enemy still
// strikes along the ground and turns its push about the up axis only.
TEST_F(EnemyOnLevelOne, AnEnemyPitchedOnASlopeStrikesAlongTheGround)
{
    D3DXQUATERNION clockwise;
    D3DXQuaternionRotationAxis(&clockwise, &kUpAxis, -D3DX_PI / 2.0f);
    D3DXQUATERNION pitch;
    const D3DXVECTOR3 side(1.0f, 0.0f, 0.0f);
    D3DXQuaternionRotationAxis(&pitch, &side, 1.0f);
    // In D3DX, q1 * q2 is the rotation q1 followed by q2. This applies the quarter turn first and
    // then the pitch about world x.
    const D3DXQUATERNION turn = clockwise * pitch;
    enemyObject.SetRotation(turn.x, turn.y, turn.z, turn.w);
    enemyObject.UpdateTransform();
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{1, kLongReach, D3DXVECTOR3(1.0f, 0.5f, 0.2f), 300.0f, 7.5f};
    carHandler.TakeCommands();
    const D3DXVECTOR3 velocity = CarBody().GetVelocity();

    enemy->SetAnimation("melee1", false, true, 0);
    RunUntil(0.75);

    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 1);
    // This is the same impulse as the level melee1 row, (150, -300, 60), so the pitch changed
    // neither the strike nor the push.
    ExpectPoint((CarBody().GetVelocity() - velocity) * CarBody().GetMass(), D3DXVECTOR3(150, -300, 60));
    EXPECT_EQ(carHandler.TakeCommands(), Texts{"damage:7.50"});
}

TEST_F(EnemyOnLevelOne, ExplosionBlowsTheEnemyUpAtItsStrikePointAndReportsItsDeathOnce)
{
    enemy->weaponName = "explosion";
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{2, kShortReach, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 300.0f, 7.5f};
    carHandler.TakeCommands();
    // Two passes of melee1 reach the strike frame at 0.5 s and at 1.5 s, one launch each, both
    // within 1.75 s.
    enemy->SetAnimation("melee1", true, true, 2);
    RunUntil(1.75);

    const std::vector<Launch> launches = Launches();
    ASSERT_EQ(launches.size(), 2u);
    for (const Launch& launch : launches) {
        EXPECT_EQ(launch.kind, "rocket_exp2");
        // The launch point is kShortReach (1.0, 0.3, 0.2) turned into world axes, (0.3, -1.0,
        // 0.2), added to the enemy's position.
        ExpectPoint(launch.call.position, enemyAt + D3DXVECTOR3(0.3f, -1.0f, 0.2f));
        EXPECT_EQ(launch.call.value, -1.0f);
        EXPECT_EQ(launch.call.owner, nullptr);
    }
    // 44 is the dead entry of stateTable. The level hears of the death once, although there were
    // two explosions.
    EXPECT_EQ(enemy->state, 44);
    EXPECT_EQ(levelListener.TakeCommands(), Texts{"enemy_death:" + PositionText(enemyAt)});
    EXPECT_TRUE(carHandler.TakeCommands().empty());
    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 0);
}

struct FireCase {
    const char* weapon;
    Texts perEvent;
    float spread;
};

class EnemyFire : public EnemyOnLevelOne, public testing::WithParamInterface<FireCase> {};

// "fire" plays on and reports its frame 1 once a pass: three events by 2.5 s.
TEST_P(EnemyFire, EachFireEventShootsTheWeaponsShotsFromTheMuzzleAtTheCar)
{
    const FireCase& row = GetParam();
    enemy->weaponName = row.weapon;
    enemy->muzzleOffset = kMuzzle;
    // A looping "fire" reaches frame 1 at 0.25, 1.25 and 2.25 s, the three events.
    enemy->SetAnimation("fire", true, true, 0);
    RunUntil(2.5);

    Texts expected;
    for (int event = 0; event < 3; ++event) expected.insert(expected.end(), row.perEvent.begin(), row.perEvent.end());
    EXPECT_EQ(LaunchedKinds(), expected);
    // The expected muzzle is the enemy's position plus the turned offset, (0.25, -0.5, 1.75).
    const D3DXVECTOR3 muzzle = enemyAt + Turned(kMuzzle);
    // Shots are aimed at the car's position raised by 0.3, and each launch direction is measured
    // against this unit vector.
    D3DXVECTOR3 aim = *player->GetPositionRef() + D3DXVECTOR3(0.0f, 0.0f, 0.3f) - muzzle;
    D3DXVec3Normalize(&aim, &aim);
    float widest = 0.0f;
    for (const Launch& launch : Launches()) {
        ExpectPoint(launch.call.position, muzzle);
        EXPECT_EQ(launch.call.value, -1.0f);
        EXPECT_EQ(launch.call.owner, nullptr);
        EXPECT_NEAR(D3DXVec3Length(&launch.call.direction), 1.0f, 1e-4f);
        const float angle = AngleBetween(launch.call.direction, aim);
        EXPECT_LE(angle, row.spread + 1e-3f);
        widest = std::max(widest, angle);
    }
    if (row.spread > 0.0f) {
        // A weapon with spread must have at least one shot wider than a quarter of it, so shots
        // that all flew straight would fail.
        EXPECT_GT(widest, row.spread / 4.0f) << "the shots scatter";
    }
}

// The shotgun fires eight "trasser23" per event within 0.4. The flamer launches nothing. Plasma,
// mgun and lgun fire along the aim.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyFire,
                         testing::Values(FireCase{"hmgun", {"trasser22"}, 0.1f},
                                         FireCase{"plasma", {"plazma_shot2"}, 0.0f},
                                         FireCase{"mgun", {"trasser21"}, 0.0f},
                                         FireCase{"lgun", {"trasser21"}, 0.0f},
                                         FireCase{"shotgun", Texts(8, "trasser23"), 0.4f},
                                         FireCase{"flamer", {}, 0.0f}));

// A seed whose first rand() is even, or odd.
unsigned SeedWithFirstDraw(bool even)
{
    // Tries seeds from 1 upward. A given seed always starts rand() on the same sequence, so
    // setting the returned seed again repeats that first draw.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if ((std::rand() % 2 == 0) == even) return seed;
    }
}

TEST_F(EnemyOnLevelOne, RocketEnemyFiresTwoPlasmaShotsThenARocketOnAnEvenDraw)
{
    const unsigned even = SeedWithFirstDraw(true);
    const unsigned odd = SeedWithFirstDraw(false);
    enemy->weaponName = "rocket";
    enemy->SetAnimation("fire", true, true, 0);
    // The events at 0.25 and 1.25 s each fire a plasma shot and raise rocketCount to 2.
    RunUntil(1.5);
    EXPECT_EQ(enemy->rocketCount, 2);
    // An even draw at the 2.25 s event fires "srocket2" and clears the count.
    std::srand(even);
    RunUntil(2.5);
    EXPECT_EQ(enemy->rocketCount, 0);
    RunUntil(4.5);
    // The events at 3.25 and 4.25 s fire plasma and bring the count back to 2. The odd draw at
    // 5.25 s fires plasma instead of a rocket, and the count still ends at 0.
    std::srand(odd);
    RunUntil(5.5);
    EXPECT_EQ(LaunchedKinds(), (Texts{"plazma_shot2", "plazma_shot2", "srocket2", "plazma_shot2", "plazma_shot2",
                                      "plazma_shot2"}));
    EXPECT_EQ(enemy->rocketCount, 0);
}

// "fire_in" ends in a long frame on its frame 2: the "fire" it chains starts
// from its own first frame and shoots a quarter second later, not at once.
TEST_F(EnemyOnLevelOne, FireInLeadsIntoAFireLoopThatRepeatsWhileFiringAndFireOutEndsIt)
{
    enemy->weaponName = "plasma";
    enemy->fireLoops = 2;
    enemy->SetAnimation("fire_in", false, true, 0);
    RunUntil(0.9);
    DrawAt(1.6);
    EXPECT_EQ(animated.GetCurrentName(), "fire");
    EXPECT_EQ(animated.GetPassLimit(), 2);
    // Chaining into "fire" sets firing to 1, and "fire" takes fireLoops as its pass limit.
    EXPECT_EQ(enemy->firing, 1);
    EXPECT_TRUE(Launches().empty());
    // "fire" started at 1.6, so its frame 1 comes at 1.85: no launch by 1.8 and one by 1.9.
    RunUntil(1.8);
    EXPECT_TRUE(Launches().empty());
    RunUntil(1.9);
    EXPECT_EQ(Launches().size(), 1u);

    RunUntil(4.0); // 2.85, and 3.85 once the loop started again at 3.6
    EXPECT_EQ(Launches().size(), 3u);
    enemy->firing = 0;
    RunUntil(6.5); // 4.85; the loop ends at 5.6 and nothing follows
    EXPECT_EQ(Launches().size(), 4u);
    EXPECT_TRUE(animated.IsStopped());
    EXPECT_EQ(enemy->state, 7);

    // firing is set to 1 only to show that the end of "fire_out" clears it.
    enemy->SetAnimation("fire_out", false, true, 0);
    enemy->firing = 1;
    RunUntil(7.6);
    // The end of "fire_out" moves the enemy to idle (11), zeroes stateTime and fires nothing.
    EXPECT_EQ(enemy->state, 11);
    EXPECT_EQ(enemy->stateTime, 0.0f);
    EXPECT_EQ(enemy->firing, 0);
    EXPECT_EQ(Launches().size(), 4u);
}

TEST_F(EnemyOnLevelOne, DeathAnimationEndLetsRaysThroughAndClearsTheRocketCount)
{
    enemy->rocketCount = 2;
    enemy->SetAnimation("death1", false, true, 0);
    // "death1" lasts a second, so collision is still on at 0.9 s and off at 1.1 s.
    RunUntil(0.9);
    EXPECT_TRUE(enemyObject.GetCollision());
    RunUntil(1.1);
    EXPECT_FALSE(enemyObject.GetCollision());
    EXPECT_EQ(enemy->rocketCount, 0);
}

TEST_F(EnemyOnLevelOne, WithoutALevelAPlayerCarOrAnAnimatedObjectNothingIsStruckOrFired)
{
    enemy->weaponName = "plasma";
    enemy->meleeCount = 1;
    enemy->melee[0] = MeleeRecord{1, kLongReach, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 300.0f, 7.5f};
    CPGameObject plain("plain");
    // plain has no animated component. Its fire event must neither spawn anything nor fail.
    CPEnemy still(&plain);
    still.weaponName = "plasma";
    still.SetAnimation("fire", true, true, 0);
    still.OnAnimationEvent();

    CPLevel* level = GetLevel();
    // The player car is taken away and then put back. Next the current level is cleared. Each case
    // runs one fire event and one melee event.
    RefPtr<CPGameObject> car = level->player;
    level->player = nullptr;
    for (const char* name : {"fire", "melee1"}) {
        enemy->SetAnimation(name, true, true, 0);
        enemy->OnAnimationEvent();
    }
    level->player = car;
    CurrentLevel = nullptr;
    for (const char* name : {"fire", "melee1"}) {
        enemy->SetAnimation(name, true, true, 0);
        enemy->OnAnimationEvent();
    }
    // The level is restored before the checks, so the final event proves the setup works when
    // nothing is missing.
    CurrentLevel = level;

    EXPECT_TRUE(Launches().empty());
    EXPECT_EQ(BufferOf("hit1").CountCalls("Play 0 0 0"), 0);
    // With all three, the same event fires.
    enemy->SetAnimation("fire", true, true, 0);
    enemy->OnAnimationEvent();
    EXPECT_EQ(LaunchedKinds(), Texts{"plazma_shot2"});
}

struct BlowCase {
    const char* blood;
    bool quiet;
    bool fromSource;
    float health;
    Texts spawned;
    Texts handler;
};

// The object's body had stored motion to keep applying.
class EnemyBlow : public EnemyOnLevelOne, public testing::WithParamInterface<BlowCase> {
protected:
    void SetUp() override
    {
        EnemyOnLevelOne::SetUp();
        // The body and physics data are fixture members that outlive SetUp. TearDown detaches them
        // before they are destroyed.
        physics.SetRigidBody(&body);
        body.SetMass(2.0f);
        physics.SetStoredMotion(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(5.0f, 6.0f, 7.0f), true);
        enemyObject.SetPhysicData(&physics);
    }
    void TearDown() override
    {
        enemyObject.SetPhysicData(nullptr);
        physics.SetRigidBody(nullptr);
        // g_damageFactor is a global that the test changes, so it is put back to 1.
        g_damageFactor = 1.0f;
        EnemyOnLevelOne::TearDown();
    }

    CPRigidBody body;
    CPPhysicData physics{&enemyObject};
};

// The damage factor 1.5 makes a blow of 20 one of 30 for the enemy.
TEST_P(EnemyBlow, RestrictedBlowsHurtOnlyMachinesAndABlowFromAnObjectDrawsNoBlood)
{
    const BlowCase& row = GetParam();
    enemy->bloodKind = row.blood;
    enemy->health = 100.0f;
    g_damageFactor = 1.5f;
    CPGameObject source("source");
    const D3DXVECTOR3 point(3.0f, 4.0f, 5.0f), direction(0.6f, 0.0f, 0.8f);
    enemyObject.Damage(&point, &direction, 20.0f, row.fromSource ? &source : nullptr, row.quiet);

    // 100 - 20 × 1.5 = 70. Only the quiet "blood1" row keeps its 100.
    EXPECT_EQ(enemy->health, row.health);
    EXPECT_TRUE(enemy->wasHit);
    EXPECT_EQ(LaunchedKinds(), row.spawned);
    if (!row.spawned.empty()) {
        const Launch launch = Launches()[0];
        ExpectPoint(launch.call.position, point);
        // (-18, 0, -24) is -30 times the direction (0.6, 0, 0.8), where 30 is the blow after the
        // factor.
        ExpectPoint(launch.call.direction, D3DXVECTOR3(-18.0f, 0.0f, -24.0f));
        EXPECT_EQ(launch.call.value, -1.0f);
        EXPECT_EQ(launch.call.owner, nullptr);
    }
    // The handler sees the blow before the factor, as "damage:20.00", and a quiet blow sends
    // nothing.
    EXPECT_EQ(enemyHandler.TakeCommands(), row.handler);
    physics.OnControllerStep(nullptr, 0.01f);
    // A controller step after the blow leaves the body at rest: the motion stored in SetUp is
    // gone.
    ExpectPoint(body.GetVelocity(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(enemy->state, 7) << "alive";
}

// A quiet blow hurts only an enemy that bleeds oil. A blow with a source draws no blood but is
// still reported.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyBlow,
                         testing::Values(BlowCase{"blood1", false, false, 70.0f, {"blood1"}, {"damage:20.00"}},
                                         BlowCase{"blood1", true, false, 100.0f, {}, {}},
                                         BlowCase{"oil1", true, false, 70.0f, {"oil1"}, {}},
                                         BlowCase{"oil1", false, true, 70.0f, {}, {"damage:20.00"}}));

// SetKills(math.huge) leaves the largest count a kill count holds: a kill
// reaches it and keeps it there instead of turning the count negative on
// the panel.
TEST_F(EnemyOnLevelOne, AKillLeavesTheLargestKillCountAsItIs)
{
    const struct {
        int32_t before;
        int32_t after;
    } cases[] = {{INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
    enemy->reward = 25;
    const D3DXVECTOR3 point(1.0f, 2.0f, 3.5f), direction(0.0f, 1.0f, 0.0f);
    for (const auto& c : cases) {
        data.kills = c.before;
        enemy->health = 10.0f;
        // Cleared on each pass so the second lethal blow counts as a new death.
        enemy->deathHandled = false;
        enemyObject.Damage(&point, &direction, 15.0f, nullptr, false);
        EXPECT_TRUE(enemy->deathHandled) << c.before;
        EXPECT_EQ(data.kills, c.after) << c.before;
    }
}

TEST_F(EnemyOnLevelOne, TwoLethalBlowsPayTheRewardAndReportTheDeathOnce)
{
    data.money = 100.0f;
    data.kills = 3;
    enemy->reward = 25;
    enemy->health = 10.0f;
    enemy->bloodKind = "oil1";
    enemyObject.SetPosition(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 point(1.0f, 2.0f, 3.5f), direction(0.0f, 1.0f, 0.0f);
    enemyObject.Damage(&point, &direction, 15.0f, nullptr, false);
    enemyObject.Damage(&point, &direction, 15.0f, nullptr, false);

    // 10 - 15 - 15 = -20. The second blow still lands, but the reward, the kill and the death
    // report come only once.
    EXPECT_EQ(enemy->health, -20.0f);
    EXPECT_EQ(data.money, 125.0f);
    EXPECT_EQ(data.kills, 4);
    EXPECT_EQ(gamemenu.TakeCommands(), Texts{"change_money:125.00"});
    EXPECT_EQ(levelListener.TakeCommands(), Texts{"enemy_death:1.00,2.00,3.00"});
    EXPECT_EQ(enemy->state, 44);
    EXPECT_TRUE(enemy->deathHandled);
    // Oil blood without gibs leaves the enemy visible.
    EXPECT_TRUE(enemyObject.IsVisible());

    // Once the owner marks it dead, blows pass it by.
    enemy->dead = true;
    enemy->wasHit = false;
    // Once dead is set, the blow changes neither health nor wasHit and spawns no more oil.
    enemyObject.Damage(&point, &direction, 15.0f, nullptr, false);
    EXPECT_EQ(enemy->health, -20.0f);
    EXPECT_FALSE(enemy->wasHit);
    EXPECT_EQ(LaunchedKinds(), (Texts{"oil1", "oil1"}));
}

TEST_F(EnemyOnLevelOne, ASuppressedDeathReportIsNotSent)
{
    enemy->health = 1.0f;
    enemy->deathReportSuppressed = true;
    const D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    enemyObject.Damage(&point, &point, 5.0f, nullptr, false);
    EXPECT_TRUE(levelListener.TakeCommands().empty());
    // The money change is sent even though the death report is held back.
    EXPECT_EQ(gamemenu.TakeCommands(), Texts{"change_money:0.00"});
}

struct GibCase {
    const char* blood;
    bool leavesGibs;
    bool gibs;
};

class EnemyGibs : public EnemyOnLevelOne, public testing::WithParamInterface<GibCase> {};

// The gibs' count and kinds are worked out from the same seed: the count
// first, then per gib its kind and its three angles.
TEST_P(EnemyGibs, OnlyBloodThatLeavesGibsHidesTheEnemyAndThrowsFiveToNineGibs)
{
    const GibCase& row = GetParam();
    enemy->bloodKind = row.blood;
    enemy->leavesGibs = row.leavesGibs;
    enemy->health = 5.0f;
    enemy->gibHeight = 0.75f;
    std::srand(kSeed);
    // The same order of draws as the enemy's: first the count, rand() % 5 + 5, which is 5 to 9,
    // then per gib one kind draw and three angle draws.
    const int count = std::rand() % 5 + 5;
    Texts gibs;
    for (int gib = 0; gib < count; ++gib) {
        gibs.push_back(std::rand() % 2 == 0 ? "gib2" : "gib1");
        for (int angle = 0; angle < 3; ++angle) std::rand();
    }
    // Seeds again so that Damage makes exactly the draws just replayed.
    std::srand(kSeed);
    const D3DXVECTOR3 point(0.0f, 0.0f, 0.0f), direction(1.0f, 0.0f, 0.0f);
    enemyObject.Damage(&point, &direction, 5.0f, nullptr, false);

    std::vector<Launch> launches = Launches();
    ASSERT_FALSE(launches.empty());
    // The blood launch comes first, and any gibs follow it.
    EXPECT_EQ(launches[0].kind, row.blood);
    launches.erase(launches.begin());
    EXPECT_EQ(enemyObject.IsVisible(), !row.gibs);
    if (!row.gibs) {
        EXPECT_TRUE(launches.empty());
        return;
    }
    ASSERT_GE(count, 5);
    ASSERT_LE(count, 9);
    Texts kinds;
    for (const Launch& launch : launches) {
        kinds.push_back(launch.kind);
        // Gibs start at the enemy's position raised by gibHeight, 0.75.
        ExpectPoint(launch.call.position, enemyAt + D3DXVECTOR3(0.0f, 0.0f, 0.75f));
        EXPECT_NEAR(D3DXVec3Length(&launch.call.direction), 1.0f, 1e-4f);
        EXPECT_EQ(launch.call.value, -1.0f);
    }
    EXPECT_EQ(kinds, gibs);
}

// Only "blood1" with leavesGibs throws gibs. "blood1" without it, and "oil1" even with it, leave
// the enemy visible.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyGibs,
                         testing::Values(GibCase{"blood1", true, true}, GibCase{"blood1", false, false},
                                         GibCase{"oil1", true, false}));

} // namespace
