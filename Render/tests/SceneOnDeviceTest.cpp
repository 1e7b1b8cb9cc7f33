/*
 * Draws a small lit scene on the test device into an OffscreenFrame and checks the colours at the
 * pixels where objects project. The constructor points the screen size and current view globals at
 * the fixture's camera; SetUp builds the vertex ring, the queue on it, the scene, and last the
 * offscreen frame. DrawFrame repeats the host's per-frame steps and empties the queue, so frames
 * can follow one another. AtObject projects an object's world position through the renderer to a
 * pixel.
 */
#include "Render/PCamera.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/PSprite.h"
#include "Render/tests/OffscreenFrame.h"
#include "Render/tests/ResourceTest.h"
#include "Render/tests/TestDevice.h"
#include "core/PGameObject.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 160;
const int kHeight = 120;
// Read back without alpha, it gives 0x20 in each channel, which the empty-pixel checks compare
// against.
const D3DCOLOR kClearColour = 0xFF202020;
// Each square spans 1.6 units, so parts at x -3, 0 and 3 leave gaps of 1.4 between them.
const float kHalfQuad = 0.8f;

struct Pixel {
    int red;
    int green;
    int blue;
    int Sum() const { return red + green + blue; }
};

// One frame of a small scene drawn on the real device into an offscreen
// target and read back: a red part on the left, a green one in the middle,
// a red one on the right beside a point light, and a blue sprite above the
// middle, seen from 10 units in front. Every part faces the camera.
class SceneOnDevice : public ResourceTest {
protected:
    // The camera sits 10 units in front of the parts, which stand at y 0, and looks at the origin
    // with z as up.
    SceneOnDevice() : device(GetTestDevice()), root(new CPGameObject("scene"))
    {
        g_screenWidth = kWidth;
        g_screenHeight = kHeight;
        g_distance = 200;
        m_previousView = g_pCurrentView;
        g_pCurrentView = &camera;
        camera.SetFieldOfView(1.0f);
        camera.SetNearPlane(0.1f);
        camera.SetFarPlane(100.0f);
        camera.SetEye(D3DXVECTOR3(0, -10, 0));
        camera.SetTarget(D3DXVECTOR3(0, 0, 0));
        camera.SetUp(D3DXVECTOR3(0, 0, 1));
        camera.UpdateMatrices();
    }

    void SetUp() override
    {
        ResourceTest::SetUp();
        // A fatal failure in ResourceTest's setup stops here, before the device is used.
        if (HasFatalFailure()) return;
        ring.reset(new CPIVertexBuffer(device, 2, 1024, 2048, false));
        queue.reset(new CPRenderQueue(ring.get()));
        render.SetRenderQueue(queue.get());
        BuildScene();
        frame.reset(new OffscreenFrame(device, kWidth, kHeight));
    }

    // Undoes SetUp in reverse: the frame first, so the device gets its own target back, then the
    // queue's frame entries and the game objects, children before root, and only then the queue
    // and ring.
    ~SceneOnDevice() override
    {
        frame.reset();
        if (queue) queue->ClearFrame();
        objects.clear();
        root.reset();
        queue.reset();
        ring.reset();
        g_pCurrentView = m_previousView;
    }

    RefPtr<CPMaterial> Material(int type, const std::string& texture, uint32_t colour)
    {
        // Each material's texture is a 4 x 4 TGA of one colour, so wherever it is sampled gives
        // that colour.
        WriteTga("Data\\Textures\\" + texture, 4, 4, colour);
        RefPtr<CPMaterial> material;
        materialManager.CreateMaterial(material, type, "plain.fx", {texture});
        return material;
    }

    CPGameObject* Child(const std::string& name, float x, float z)
    {
        // Children are kept alive by objects; root is only told of them with AddChild.
        objects.emplace_back(new CPGameObject(name));
        CPGameObject* object = objects.back().get();
        root->AddChild(object);
        object->SetPosition(x, 0, z);
        return object;
    }

    // A square facing -y, in the owner's frame.
    void Part(const std::string& name, float x, const RefPtr<CPMaterial>& material)
    {
        CPGameObject* owner = Child(name, x, 0);
        parts.emplace_back(new CPRenderObject(owner));
        CPRenderObject& part = *parts.back();
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            Vertex48 vertex = {};
            vertex.position = D3DXVECTOR3(corner[0] * kHalfQuad, 0, corner[1] * kHalfQuad);
            vertex.normal = D3DXVECTOR3(0, -1, 0);
            vertex.diffuse = 0xFFFFFFFF;
            // Corner -1 maps to 0 and +1 to 1, so the whole texture covers the square once.
            vertex.tex0 = D3DXVECTOR2((corner[0] + 1) / 2, (corner[1] + 1) / 2);
            part.GetLocalVertices().push_back(vertex);
        }
        // Two triangles, 0-1-2 and 0-2-3, cover the square.
        part.GetIndices() = {0, 1, 2, 0, 2, 3};
        part.SetMaterial(material);
        owner->SetComponent(CPGameObject::kKindMesh, &part);
    }

    void BuildScene()
    {
        RefPtr<CPMaterial> red = Material(1, "red.tga", 0xFFFF0000);
        RefPtr<CPMaterial> green = Material(2, "green.tga", 0xFF00FF00);
        RefPtr<CPMaterial> blue = Material(3, "blue.tga", 0xFF0000FF);
        Part("left", -3, red);
        Part("middle", 0, green);
        Part("right", 3, red);

        // The flare sits at (0, 0, 2.5), above the middle part's top edge at z 0.8.
        CPGameObject* flare = Child("flare", 0, 2.5f);
        sprite.reset(new CPSprite(0.6f));
        sprite->SetMaterial(blue);
        sprite->SetOwner(flare);
        flare->SetComponent(CPGameObject::kKindSprite, sprite.get());

        lamp = Child("lamp", 3, 0);
        // Child put the lamp at (3, 0, 0); it is moved 2 units toward the camera, to (3, -2, 0).
        lamp->SetPosition(3, -2, 0);
        light.reset(new CPLight());
        D3DLIGHT9& record = *light->GetLight();
        record.Type = D3DLIGHT_POINT;
        record.Diffuse = D3DXCOLOR(1, 1, 1, 1);
        // Range 3 reaches the right part's centre, 2 units away, but not the middle one at
        // sqrt(13), about 3.6, or the left one at sqrt(40), about 6.3.
        record.Range = 3;
        record.Attenuation0 = 1;
        light->SetOwner(lamp);
        lamp->SetComponent(CPGameObject::kKindLight, light.get());
        // One update from the root after every child is placed gives each object its world matrix
        // before the first frame.
        root->UpdateTransform();
    }

    // What the host does each frame: states, camera, lights, the queue's
    // blocks; then the frame's queue is emptied.
    void DrawFrame()
    {
        render.SetDefaultStates();
        render.SetAmbient(0xFF808080, 0.5f, 0.5f, 0.5f);
        // Culling off, so the squares show whichever way their triangles wind.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTransform(D3DTS_VIEW, &camera.GetViewMatrix());
        device->SetTransform(D3DTS_PROJECTION, &camera.GetProjectionMatrix());
        render.SetViewProjection(camera.GetViewProjection());

        queue->AddObject(root.get());
        // Read after the scene is queued and before drawing, so the test sees what this frame
        // queued.
        lightsQueued = render.GetLightCount();
        if (lightsQueued > 0) queuedLight = render.GetLight(0);
        frame->Draw(kClearColour, [&]() {
            render.ApplyLights();
            queue->DrawBlocks(device);
        });
        // Emptying the queue lets a second DrawFrame start from nothing, as the hidden-lamp test
        // needs.
        queue->ClearFrame();
    }

    Pixel At(int x, int y) const
    {
        // 0x00RRGGBB split into channels: red from bits 16 to 23, green 8 to 15, blue 0 to 7.
        DWORD value = frame->At(x, y);
        return Pixel{static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                     static_cast<int>(value & 0xFF)};
    }

    Pixel AtObject(const CPGameObject& object) const
    {
        // The translation row _41, _42, _43 is the object's world position; its projection is
        // truncated to a whole pixel.
        const D3DXMATRIX& world = object.GetWorldMatrix();
        D3DXVECTOR3 screen;
        render.WorldToScreen(&screen, D3DXVECTOR3(world._41, world._42, world._43));
        return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    IDirect3DDevice9* device;
    CPPerspectiveCamera camera;
    std::vector<std::unique_ptr<CPRenderObject>> parts;
    std::unique_ptr<CPSprite> sprite;
    std::unique_ptr<CPLight> light;
    std::unique_ptr<CPIVertexBuffer> ring;
    std::unique_ptr<CPRenderQueue> queue;
    std::unique_ptr<CPGameObject> root;
    std::vector<std::unique_ptr<CPGameObject>> objects;
    CPGameObject* lamp = nullptr;
    std::unique_ptr<OffscreenFrame> frame;
    int lightsQueued = 0;
    D3DLIGHT9 queuedLight = {};

private:
    CPPerspectiveCamera* m_previousView;
};

TEST_F(SceneOnDevice, DrawsEachObjectInItsColourWhereItsPointProjects)
{
    DrawFrame();
    // objects holds the children in the order made: left, middle, right, flare, then lamp.
    const Pixel left = AtObject(*objects[0]);
    const Pixel middle = AtObject(*objects[1]);
    const Pixel right = AtObject(*objects[2]);
    const Pixel flare = AtObject(*objects[3]);
    // Each part must show its own channel above 60, with the other two exactly 0.
    EXPECT_GT(left.red, 60);
    EXPECT_EQ(left.green + left.blue, 0);
    EXPECT_GT(middle.green, 60);
    EXPECT_EQ(middle.red + middle.blue, 0);
    EXPECT_GT(right.red, 60);
    EXPECT_EQ(right.green + right.blue, 0);
    EXPECT_GT(flare.blue, 60);
    EXPECT_EQ(flare.red + flare.green, 0);

    const Pixel clear = {0x20, 0x20, 0x20};
    // Pixels near two corners and at the bottom centre lie off every object and must keep the
    // clear colour exactly.
    for (const Pixel& empty : {At(2, 2), At(kWidth - 3, kHeight - 3), At(kWidth / 2, kHeight - 5)}) {
        EXPECT_EQ(empty.red, clear.red);
        EXPECT_EQ(empty.green, clear.green);
        EXPECT_EQ(empty.blue, clear.blue);
    }
}

TEST_F(SceneOnDevice, ThePartByTheLightIsBrighterAndTheLightSitsAtItsOwner)
{
    DrawFrame();
    ASSERT_EQ(lightsQueued, 1);
    EXPECT_EQ(D3DXVECTOR3(queuedLight.Position), D3DXVECTOR3(3, -2, 0));
    D3DLIGHT9 applied = {};
    ASSERT_EQ(device->GetLight(0, &applied), D3D_OK);
    EXPECT_EQ(D3DXVECTOR3(applied.Position), D3DXVECTOR3(3, -2, 0));
    EXPECT_EQ(applied.Type, D3DLIGHT_POINT);
    const int lit = AtObject(*objects[2]).red;
    const int farFromTheLight = AtObject(*objects[0]).red;

    // Hiding the lamp takes its light out of the queue, so the next frame draws the right part
    // without it.
    lamp->SetVisible(false);
    DrawFrame();
    EXPECT_EQ(lightsQueued, 0);
    const int unlit = AtObject(*objects[2]).red;
    EXPECT_GT(lit, unlit + 20);
    // The left part, about 6.3 units from the lamp, is out of its range of 3, so its red must not
    // change.
    EXPECT_EQ(AtObject(*objects[0]).red, farFromTheLight) << "the light does not reach the left part";
}

} // namespace
