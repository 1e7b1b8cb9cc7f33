/*
 * Drives FrameDrawer against a RecordingDevice, which keeps each device call as text, along with
 * any matrix, light or vertex bytes it carried. The fixture binds a CPRender to that device and
 * sets up a 640 x 480 screen and a perspective camera. Each test lists cameras, lines, lights, a
 * sky or queued blocks, draws or empties one frame, then finds calls by their place in the
 * recording to check order and contents. FadeAlpha and MotionBlur::BlendAlpha are also checked as
 * plain functions.
 */
#include "host/FrameDrawer.h"
#include "host/MotionBlur.h"
#include "host/RenderQueueRing.h"

#include "DynamicSky/PDynamicSky.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRenderQueue.h"
#include "Render/tests/FixedDrawable.h"
#include "Render/tests/RecordingDevice.h"
#include "core/PGameObject.h"
#include "core/Settings.h"
#include "script/GameLog.h"
#include "script/ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// An empty sky of the host's kind, which its frame step leaves as it is.
class EmptySkyMaker : public IPSkyMaker {
public:
    // The name is ignored and a new default sky is handed out. DestroySky deletes it, so each sky
    // made here is freed only through that call.
    CPDynamicSky* MakeSky(const std::string&) override { return new CPDynamicSky(); }
    void DestroySky(CPDynamicSky* sky) override { delete sky; }
};

class FrameDrawing : public testing::Test {
protected:
    // The 640 x 480 globals match the orthographic matrix built below and the centre point 320,
    // 240 expected in the world-to-screen test.
    FrameDrawing()
    {
        g_screenWidth = 640;
        g_screenHeight = 480;
        render.SetDevice(device.Get());
        // With a maximum of 255, the first test's fade of 0.5 is expected as alpha 0x7F (127),
        // which is FadeAlpha of 127.5 out of 255.
        render.SetMaxFade(255);
        // The eye sits off the origin, the square root of 29 (about 5.4 units) from it, so the sky
        // test can tell a view from the eye apart from a view turned about the origin.
        camera.SetEye(D3DXVECTOR3(-3.0f, -4.0f, 2.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        camera.SetFieldOfView(1.0f);
        camera.SetNearPlane(1.0f);
        camera.SetFarPlane(100.0f);
        // The tests compare the recorded matrices byte for byte with the camera's, so these are
        // computed once here, before any frame.
        camera.UpdateMatrices();
    }

    // Where each call first appears in the recording.
    size_t PositionOf(const std::string& call) const
    {
        const std::vector<std::string> calls = device.CallTexts();
        // An absent call gives calls.size(). Tests use a position below the size to mean "made"
        // and equal to it to mean "never made".
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    // The world camera at 16 and the screen camera of a 640 x 480 screen at 195.
    void ListWorldAndScreenCameras()
    {
        // Left 0, right 640, bottom 480 and top 0 map pixel coordinates with y growing downward,
        // and depth runs 0..1.
        D3DXMatrixOrthoOffCenterLH(&orthographic, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
        screen.SetViewMatrix(orthographic);
        // The keys order the entries. The queue test shows blocks of types below 195 drawn under
        // key 16 and type 200 drawn under key 195.
        render.AddToRenderList(16, &camera);
        render.AddToRenderList(195, &screen);
    }

    // Where each of the calls stands in the recording.
    std::vector<size_t> PositionsOf(const std::string& call) const
    {
        std::vector<size_t> positions;
        const std::vector<std::string> calls = device.CallTexts();
        // The positions are kept in ascending order, so [0] is the first time the call was made
        // and [1] the second.
        for (size_t index = 0; index < calls.size(); ++index) {
            if (calls[index] == call) positions.push_back(index);
        }
        return positions;
    }

    // Whether the call was made at a place in [from, to).
    bool CalledBetween(const std::string& call, size_t from, size_t to) const
    {
        const std::vector<std::string> calls = device.CallTexts();
        // Half-open range. from must not exceed to, and to must not pass the end of the recording.
        return std::find(calls.begin() + from, calls.begin() + to, call) != calls.begin() + to;
    }

    RecordingDevice device;
    CPPerspectiveCamera camera;
    CPBaseCamera screen;
    D3DXMATRIX orthographic;
    EmptySkyMaker skyMaker;
    // Declared last so it is destroyed first, while the recording device it draws to and the sky
    // maker it may hold still exist.
    CPRender render;
};

std::string BlockDraw(int vertices)
{
    // One indexed triangle-list primitive. Only the vertex count differs between blocks, so each
    // block in the queue test gets its own count to be found by.
    return Call("DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, 0, 0, static_cast<unsigned long>(vertices), 0, 1});
}

TEST_F(FrameDrawing, WorldLinesDrawBeforeTheScreenCameraAndTheFadeLast)
{
    ListWorldAndScreenCameras();
    // The frame's first call is expected to clear with this fog colour.
    render.SetFogColour(0xFF336699);
    render.AddLine(0xFFFF0000, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // Half of the maximum 255 darkens with alpha 127, the top byte 0x7F of the black fade quad's
    // corner checked below.
    render.SetFade(0.5f);

    FrameDrawer(render).Draw();

    const std::vector<DeviceCall>& calls = device.Calls();
    EXPECT_EQ(calls.front().text, Call("Clear", {0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 0}));
    EXPECT_EQ(calls.back().text, Call("EndScene"));
    // The line is drawn as one line-list primitive of Vertex48. The fade is a two-triangle strip
    // of four LoadingScreenVertex corners.
    const size_t lines = PositionOf(Call("DrawPrimitiveUP", {D3DPT_LINELIST, 1, sizeof(Vertex48)}));
    const size_t fade = PositionOf(Call("DrawPrimitiveUP", {D3DPT_TRIANGLESTRIP, 2, sizeof(LoadingScreenVertex)}));
    const std::vector<size_t> projections = PositionsOf(Call("SetTransform", {D3DTS_PROJECTION}));
    // One projection for each listed camera: the world camera's perspective first, then the screen
    // camera's orthographic one.
    ASSERT_EQ(projections.size(), 2u);
    EXPECT_EQ(memcmp(&calls[projections[0]].matrix, &camera.GetProjectionMatrix(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(memcmp(&calls[projections[1]].matrix, &orthographic, sizeof(D3DMATRIX)), 0);
    EXPECT_LT(projections[0], lines);
    EXPECT_LT(lines, projections[1]) << "the lines draw with the world camera";
    EXPECT_LT(projections[1], fade);
    EXPECT_EQ(calls[fade].vertices.size(), 4 * sizeof(LoadingScreenVertex));
    LoadingScreenVertex corner;
    memcpy(&corner, calls[fade].vertices.data(), sizeof(corner));
    EXPECT_EQ(corner.colour, 0x7F000000u);
    // Drawing consumes the line list, so the next frame starts with no lines.
    EXPECT_FALSE(render.HasLines());
    EXPECT_TRUE(render.GetLines().empty());
}

// Blocks of types 3 and 20 fall to the world camera at 16 (the first entry
// also rules below its key), the interface's type 200 to the screen camera
// at 195, after the lines.
TEST_F(FrameDrawing, QueueBlocksDrawUnderTheEntryOfTheirTypeTheScreenLayerUnlitAndBlended)
{
    // The queue's blocks hold their materials, so the queue goes first.
    std::vector<std::unique_ptr<CPMaterial>> materials;
    std::vector<std::unique_ptr<FixedDrawable>> drawables;
    // RecordingDevice is set to report success on creation, because RenderQueueRing makes its
    // buffers on the device as it is built. The ring test sees them present straight after
    // construction.
    device.SetCreateResult(D3D_OK);
    RenderQueueRing queue(render);
    std::vector<std::unique_ptr<CPGameObject>> objects;
    ListWorldAndScreenCameras();
    render.AddLine(0xFFFF0000, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // A fade beyond the maximum gives alpha 0, as the 300 row of the FadeAlpha test shows, so no
    // fade quad joins these draws.
    render.SetFade(255.0f);
    struct {
        int type;
        int vertices;
    } const blocks[] = {{200, 4}, {20, 5}, {3, 3}};
    for (const auto& block : blocks) {
        // The material's first argument is the type that decides which render-list entry draws the
        // block.
        materials.emplace_back(new CPMaterial(block.type, RefPtr<CPEffect>(), RefPtr<CPTextureBlock>()));
        drawables.emplace_back(new FixedDrawable(block.vertices, 3));
        drawables.back()->material = materials.back().get();
        objects.emplace_back(new CPGameObject("block"));
        objects.back()->SetComponent(CPGameObject::kKindMesh, drawables.back().get());
        queue.GetQueue().AddObject(objects.back().get());
    }
    // This drops the buffer-creation calls made while building the queue, so positions count from
    // the frame alone.
    device.ForgetCalls();

    FrameDrawer(render).Draw();

    const std::vector<DeviceCall>& calls = device.Calls();
    const std::vector<size_t> projections = PositionsOf(Call("SetTransform", {D3DTS_PROJECTION}));
    ASSERT_EQ(projections.size(), 2u);
    const size_t low = PositionOf(BlockDraw(3));
    const size_t world = PositionOf(BlockDraw(5));
    const size_t lines = PositionOf(Call("DrawPrimitiveUP", {D3DPT_LINELIST, 1, sizeof(Vertex48)}));
    const size_t panel = PositionOf(BlockDraw(4));
    // The interface block must have drawn at all before its position can serve as a bound below.
    ASSERT_LT(panel, calls.size());
    EXPECT_LT(projections[0], low);
    EXPECT_LT(low, world) << "blocks draw in ascending material type";
    EXPECT_LT(world, lines);
    EXPECT_LT(lines, projections[1]);
    EXPECT_LT(projections[1], panel) << "the interface draws with the screen camera";
    // Unlit, alpha-blended drawing must be switched on between the screen camera's projection and
    // the panel. None of it may appear while the world blocks draw.
    for (const std::string& state :
         {Call("SetRenderState", {D3DRS_LIGHTING, FALSE}), Call("SetRenderState", {D3DRS_ALPHABLENDENABLE, TRUE}),
          Call("SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}),
          Call("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}),
          Call("SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE})}) {
        EXPECT_TRUE(CalledBetween(state, projections[1], panel)) << state;
        EXPECT_FALSE(CalledBetween(state, projections[0], world)) << state << " is only the screen layer's";
    }
    // Drawing empties the queue's blocks for the frame, so the next frame submits its own.
    EXPECT_EQ(queue.GetQueue().GetFrameBlockCount(), 0) << "the frame's blocks are emptied";
}

TEST_F(FrameDrawing, AFrameThatCannotBeDrawnStillEmptiesItsState)
{
    FixedDrawable drawable(3, 3);
    device.SetCreateResult(D3D_OK);
    RenderQueueRing queue(render);
    CPGameObject object("block");
    object.SetComponent(CPGameObject::kKindMesh, &drawable);
    queue.GetQueue().AddObject(&object);
    render.AddLine(0xFFFF0000, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // Building the queue's ring made device calls, so the recording is cleared before the frame.
    device.ForgetCalls();
    FrameDrawer(render).EmptyFrameState();
    // Emptying touches no device call, yet it still drops the queued blocks and the lines.
    EXPECT_TRUE(device.CallTexts().empty());
    EXPECT_EQ(queue.GetQueue().GetFrameBlockCount(), 0);
    EXPECT_FALSE(render.HasLines());
    EXPECT_TRUE(render.GetLines().empty());
}

// Screens and the level submit lights every frame; the sky's frame step
// sets them on the device and empties the table. Without a sky the frame
// does that itself, and a frame that cannot be drawn drops them, so the
// table never fills with the lights of earlier frames.
TEST_F(FrameDrawing, TheFramesLightsReachTheDeviceWithoutASkyAndNeverPileUp)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // (0, 0.6, -0.8) is already of unit length, since 0.36 + 0.64 = 1.
    light.Direction = D3DXVECTOR3(0.0f, 0.6f, -0.8f);
    ListWorldAndScreenCameras();
    render.AddLight(light);
    device.ForgetCalls();
    FrameDrawer(render).Draw();
    // Exactly one light is set, at index 0, and its bytes must match what was added.
    const std::vector<size_t> set = PositionsOf(Call("SetLight", {0}));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(memcmp(&device.Calls()[set[0]].light, &light, sizeof(light)), 0);
    EXPECT_LT(PositionOf(Call("LightEnable", {0, TRUE})), device.Calls().size());
    // The frame empties the light table once the lights are set.
    EXPECT_EQ(render.GetLightCount(), 0);

    // One more frame than the table has room for. Lights left by each undrawn frame would reach
    // past kMaxLights, so a count of 0 at the end shows each frame dropped its light.
    for (int frame = 0; frame < CPRender::kMaxLights + 1; ++frame) {
        render.AddLight(light);
        FrameDrawer(render).EmptyFrameState();
    }
    EXPECT_EQ(render.GetLightCount(), 0) << "frames that could not be drawn leave no lights behind";
}

// The world camera sees only 100 units far from an eye off the origin; the
// sky's dome lies further out around the origin. The sky is seen turned with
// the camera but from the origin, and far enough to hold its dome; the
// world then draws with the camera's own view and projection.
TEST_F(FrameDrawing, TheSkyIsSeenFromTheCamerasTurnWithTheFarLimitedProjection)
{
    render.SetSkyMaker(&skyMaker);
    // With the maker set, this makes an empty sky through MakeSky. The fixture keeps the maker
    // alive as long as the renderer.
    render.SetSky(1);
    ListWorldAndScreenCameras();
    device.ForgetCalls();
    FrameDrawer(render).Draw();

    const std::vector<DeviceCall>& calls = device.Calls();
    const std::vector<size_t> views = PositionsOf(Call("SetTransform", {D3DTS_VIEW}));
    const std::vector<size_t> projections = PositionsOf(Call("SetTransform", {D3DTS_PROJECTION}));
    // At least two of each: the sky's view and projection pair comes first, the world's pair after
    // it.
    ASSERT_GE(views.size(), 2u);
    ASSERT_GE(projections.size(), 2u);
    // The sky is seen with the camera's rotation only and a projection far enough for its dome.
    EXPECT_EQ(memcmp(&calls[views[0]].matrix, &camera.GetRotationView(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(memcmp(&calls[projections[0]].matrix, &camera.GetFarLimitedProjection(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(memcmp(&calls[views[1]].matrix, &camera.GetViewMatrix(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(memcmp(&calls[projections[1]].matrix, &camera.GetProjectionMatrix(), sizeof(D3DMATRIX)), 0);
}

TEST_F(FrameDrawing, TheQueueRingLetsItsBuffersGoForAResetAndMakesThemAgain)
{
    device.SetCreateResult(D3D_OK);
    RenderQueueRing queue(render);
    CPIVertexBuffer& ring = queue.GetRing();
    ASSERT_EQ(ring.GetRingSize(), RenderQueueRing::kRingSize);
    EXPECT_NE(ring.GetVertexBuffer(0), nullptr);
    // The renderer's static batch points at the ring itself.
    EXPECT_EQ(render.GetStaticBatch().Get(), &ring) << "published through the renderer";
    device.ForgetCalls();
    // Default-pool buffers must be released before a Direct3D 9 device reset, so every pair of the
    // ring is let go.
    queue.OnLostDevice();
    for (int pair = 0; pair < ring.GetRingSize(); ++pair) {
        EXPECT_EQ(ring.GetVertexBuffer(pair), nullptr);
        EXPECT_EQ(ring.GetIndexBuffer(pair), nullptr);
    }
    queue.OnResetDevice();
    const std::vector<std::string> made = device.CallTexts();
    // Reset makes one dynamic, write-only, default-pool vertex buffer of kVertexCapacity Vertex48
    // for each pair of the ring.
    EXPECT_EQ(std::count(made.begin(), made.end(),
                         Call("CreateVertexBuffer", {RenderQueueRing::kVertexCapacity * sizeof(Vertex48),
                                                     D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kVertex48FVF,
                                                     D3DPOOL_DEFAULT})),
              RenderQueueRing::kRingSize);
    // The last pair's index buffer being present shows the whole ring was made again.
    EXPECT_NE(ring.GetIndexBuffer(RenderQueueRing::kRingSize - 1), nullptr);
}

TEST_F(FrameDrawing, TheViewProjectionIsTheWorldCamerasAndTheAmbientFollowsTheLightCoefficient)
{
    // Only the world camera is listed, at 120, and no screen camera.
    render.AddToRenderList(120, &camera);
    render.SetFade(1.0f);
    // Brightened by coefficient 1, the channels 0.25, 0.5 and 0.75 are expected as 0x80, 0xFF and
    // 0xFF in 0xFF80FFFF.
    render.SetAmbient(0, 0.25f, 0.5f, 0.75f);
    render.SetLightCoeff(1.0f);
    device.ForgetCalls();
    FrameDrawer(render).Draw();

    D3DXVECTOR3 screen;
    // The origin is the camera's target, so it must land at the centre, 320, 240, of the 640 x 480
    // screen. That holds only if the world camera's view and projection were used.
    render.WorldToScreen(&screen, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(screen.x, 320.0f, 0.01f);
    EXPECT_NEAR(screen.y, 240.0f, 0.01f);
    EXPECT_LT(PositionOf(Call("SetRenderState", {D3DRS_AMBIENT, 0xFF80FFFF})), device.Calls().size());
    // A fade of 1 is the full 255, giving alpha 0, so no fade strip is drawn and PositionOf
    // answers the recording's size.
    EXPECT_EQ(PositionOf(Call("DrawPrimitiveUP", {D3DPT_TRIANGLESTRIP, 2, sizeof(LoadingScreenVertex)})),
              device.Calls().size())
        << "no fade at full brightness";
}

// A script's light coefficient that is no number is refused: the frame's
// ambient light stays brightened by the coefficient set before.
TEST_F(FrameDrawing, AScriptsLightCoefficientThatIsNoNumberLeavesTheAmbientAsItWas)
{
    CPRender* const published = g_pRender;
    // The script function reaches the renderer through the global g_pRender, so the fixture's
    // renderer is put there and the earlier one is put back after the frame.
    g_pRender = &render;
    GameLog log("frame_drawing.log");
    ScriptHost scripts(log);
    render.AddToRenderList(120, &camera);
    render.SetFade(1.0f);
    render.SetAmbient(0, 0.25f, 0.5f, 0.75f);
    // 0/0 is NaN in Lua. The run is still expected to succeed, and the later check shows the
    // ambient still brightened by coefficient 1.
    EXPECT_TRUE(scripts.RunText("SetLightCoeff(1) SetLightCoeff(0/0)", "test"));
    device.ForgetCalls();
    FrameDrawer(render).Draw();
    g_pRender = published;

    EXPECT_LT(PositionOf(Call("SetRenderState", {D3DRS_AMBIENT, 0xFF80FFFF})), device.Calls().size());
}

TEST(FadeAlpha, DarkensByWhatTheFadeLacks)
{
    const struct {
        float fade;
        int maximum;
        int alpha;
    } cases[] = {{255.0f, 255, 0}, {0.0f, 255, 255}, {127.5f, 255, 127}, {10.0f, 0, 0}, {300.0f, 255, 0}};
    for (const auto& row : cases) {
        EXPECT_EQ(FrameDrawer::FadeAlpha(row.fade, row.maximum), row.alpha) << row.fade << " of " << row.maximum;
    }
}

TEST(MotionBlurAlpha, IsTheBlendScaledByTheAmount)
{
    // 255 × 0.3 = 76.5 gives 76, and 150 × 0.3 = 45. An amount of 2 gives the full 255, and -1
    // gives 0.
    EXPECT_EQ(MotionBlur::BlendAlpha(255, 0.3f), 76);
    EXPECT_EQ(MotionBlur::BlendAlpha(150, 0.3f), 45);
    EXPECT_EQ(MotionBlur::BlendAlpha(255, 2.0f), 255);
    EXPECT_EQ(MotionBlur::BlendAlpha(255, -1.0f), 0);
}

} // namespace
