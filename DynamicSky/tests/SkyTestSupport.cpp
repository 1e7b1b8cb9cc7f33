/*
 * Provides the test fixture and helpers shared by the sky tests. SkyTest points the global
 * renderer and the vertex drawer at a recording device and installs a PassEffectFactory for
 * effects. It clears the sky log and creates the data folders, and on destruction puts the
 * previous renderer and factory back and deletes every file it recorded. PassEffectFactory
 * compiles text of the form "effect <name> <passes>" into PassEffects, which also log each texture
 * they are given.
 */
#include "DynamicSky/tests/SkyTestSupport.h"

#include "DynamicSky/SkyLog.h"
#include "DynamicSky/VertexObject.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// A parent is listed before its children, so each CreateDirectoryA finds its parent already there;
// folders that already exist are left as they are.
const char* const kFolders[] = {"Data", "Data\\Clouds", "Data\\Effects", "Data\\Textures"};
const char* const kEffectHeader = "effect";
} // namespace

PassEffect::PassEffect(const std::string& description, UINT passes)
    : RecordingEffect(description + " passes " + std::to_string(passes))
{
}

HRESULT PassEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    // Logs the parameter name and only whether a texture was given.
    journal.push_back(std::string("SetTexture ") + parameter + (texture ? " texture" : " none"));
    return D3D_OK;
}

HRESULT PassEffectFactory::CreateEffect(IDirect3DDevice9*, const void* data, UINT size,
                                        ID3DXEffectPool*, ID3DXEffect** effect)
{
    // The text is recorded before it is parsed, so failed compiles are kept too.
    const std::string text(static_cast<const char*>(data), size);
    texts.push_back(text);
    std::istringstream words(text);
    std::string header;
    std::string name;
    UINT passes = 0;
    *effect = nullptr;
    // Fails unless the text starts with "effect", a name and a number of passes. *effect stays
    // null on failure.
    if (!(words >> header >> name >> passes) || header != kEffectHeader) return E_FAIL;
    PassEffect* created = new PassEffect("technique " + name, passes);
    effects.push_back(created);
    *effect = created;
    return D3D_OK;
}

// Members are initialised in declaration order: `effects` already exists when its address is
// installed. The old renderer and factory are saved before they are replaced.
SkyTest::SkyTest()
    : reports(GetSkyLog().GetLines()), m_previousRender(g_pRender), m_previousFactory(SetEffectFactory(&effects))
{
    GetSkyLog().Clear();
    for (const char* folder : kFolders) CreateDirectoryA(folder, nullptr);
    device.SetCreateResult(D3D_OK);
    render.SetDevice(device.Get());
    g_pRender = &render;
    g_VertexDrawer.SetDevice(device.Get());
}

SkyTest::~SkyTest()
{
    // Restores the globals in the reverse order of the constructor.
    g_VertexDrawer.SetDevice(nullptr);
    g_pRender = m_previousRender;
    SetEffectFactory(m_previousFactory);
    // A path registered twice is removed twice; the second remove simply fails.
    for (const std::string& path : m_writtenFiles) std::remove(path.c_str());
}

void SkyTest::WriteFile(const std::string& path, const std::string& text)
{
    // Written in binary, so the bytes match the text exactly with no newline translation, and any
    // earlier file is overwritten.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    m_writtenFiles.push_back(path);
}

void SkyTest::WriteEffect(const std::string& path, const std::string& name, int passes)
{
    WriteFile(path, std::string(kEffectHeader) + " " + name + " " + std::to_string(passes));
}

void SkyTest::WriteSky(const std::string& name, const SkyscapeDescription& sky)
{
    // If the write fails, ASSERT_EQ returns here and the path is not registered.
    ASSERT_EQ(WriteSkyscapeFile(SkyFilePath(name), sky), S_OK);
    m_writtenFiles.push_back(SkyFilePath(name));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that does not open yields an empty string.
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> SkyTest::CallsFrom(const std::string& prefix) const
{
    std::vector<std::string> texts = device.CallTexts();
    for (size_t index = 0; index < texts.size(); ++index) {
        // Matches names that start with prefix, and copies from the first match to the last call.
        if (texts[index].compare(0, prefix.size(), prefix) == 0) {
            return std::vector<std::string>(texts.begin() + index, texts.end());
        }
    }
    return {};
}

SkyscapeDescription ExampleSky(int segments, int keys, int states, int quads)
{
    SkyscapeDescription sky;
    sky.skySpeed = 2.0f;
    sky.radius = 100.0f;
    sky.heightScale = 0.5f;
    sky.segments = segments;
    sky.centre = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    sky.keyCount = keys;
    sky.phaseList = "phases.txt";
    for (int index = 0; index < states; ++index) {
        // shade is 1 for the first state, 2 for the second and so on, so the second state has
        // duration 20, alpha 100 and turn 60.
        const float shade = static_cast<float>(index + 1);
        SkyscapeDescription::State state;
        state.duration = 10.0f * shade;
        state.domeAlpha = 50.0f * shade;
        state.turnDegrees = 30.0f * shade;
        // The grey component cycles 1, 2, 3.
        state.greyComponent = 1 + index % 3;
        for (int key = 0; key < keys; ++key) {
            // Each key differs in its first and third values, and each state in its second.
            state.keys.push_back(D3DXVECTOR3(10.0f * shade + key, 20.0f * shade, 30.0f * key));
        }
        state.sun = D3DXVECTOR3(40.0f * shade, 30.0f, 20.0f);
        state.ambient = D3DXVECTOR3(10.0f, 20.0f * shade, 30.0f);
        state.firstSpare = D3DXVECTOR3(1.0f * shade, 2.0f, 3.0f);
        state.secondSpare = D3DXVECTOR3(4.0f, 5.0f * shade, 6.0f);
        state.fog = D3DXVECTOR3(60.0f, 70.0f, 8.0f * shade);
        state.firstFogValue = 100.0f * shade;
        state.secondFogValue = 200.0f * shade;
        state.thirdValue = 3.0f * shade;
        for (int quad = 0; quad < quads; ++quad) {
            SkyscapeDescription::QuadInState values;
            values.stateAngleDegrees = 90.0f * shade + quad;
            values.scale = shade;
            state.quads.push_back(values);
        }
        sky.states.push_back(state);
    }
    for (int index = 0; index < quads; ++index) {
        SkyscapeDescription::Quad quad;
        quad.axis = D3DXVECTOR3(0.0f, 0.0f, 2.0f);
        quad.size = 5.0f;
        quad.distance = 100.0f;
        // Quad angles 0, 10, 20 degrees and so on.
        quad.angleDegrees = 10.0f * index;
        sky.quads.push_back(quad);
    }
    return sky;
}
