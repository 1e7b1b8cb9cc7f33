// Times the sky's frame step against the least work it must do: the dome's
// vertex bytes copied four times (recolour, copy, turn, upload). The sky
// draws on a recording device with recording off, which does nothing, and
// every heap allocation of a warm frame is counted.
// Run by hand: tools/wine-run.sh build/x64 build/x64/DynamicSky/sky_bench.exe

#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/SkySequenceFile.h"
#include "DynamicSky/SkyTextFile.h"
#include "DynamicSky/SkyscapeFile.h"
#include "Render/PRender.h"
#include "Render/tests/RecordingDevice.h"
#include "core/bench/HeapCounter.h"
#include "core/bench/ScratchFolder.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The written sky's dome segments, colour keys per state, and quads.
const int kSegments = 64;
const int kKeys = 5;
const int kQuads = 4;
// Updates run before timing, so allocations made only by the first frames are not counted.
const int kWarmFrames = 20;
// 5000 frames over 5 rounds: each figure covers 25000 updates.
const int kFrames = 5000;
const int kRounds = 5;
const float kFrameTime = 0.0001f;
const int kCopyPasses = 4;
// Both limits are only printed next to the ratios; main returns 0 whatever the ratios are.
const double kTimeLimit = 3.0;
const double kAllocationLimit = 0.0;
const char* const kSkyFile = "skyscape_bench.txt";
const char* const kPhaseFile = "phases_bench.txt";

// Performance counter ticks divided by ticks per second give seconds.
double Seconds()
{
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Scales most values by shade, so the two states written differ; for example, with shade 1 key 2
// is (80, 60, 160).
SkyscapeDescription::State BenchState(float shade)
{
    SkyscapeDescription::State state;
    state.duration = 1000.0f;
    state.domeAlpha = 255.0f;
    state.turnDegrees = 10.0f * shade;
    state.greyComponent = 3;
    for (int key = 0; key < kKeys; ++key) {
        state.keys.push_back(D3DXVECTOR3(40.0f * key * shade, 30.0f * key, 200.0f - 20.0f * key));
    }
    state.sun = D3DXVECTOR3(255.0f, 240.0f, 200.0f * shade);
    state.ambient = D3DXVECTOR3(60.0f, 60.0f, 80.0f);
    state.fog = D3DXVECTOR3(100.0f, 110.0f, 120.0f * shade);
    for (int quad = 0; quad < kQuads; ++quad) {
        SkyscapeDescription::QuadInState values;
        values.stateAngleDegrees = 30.0f * quad * shade;
        values.scale = 1.0f + shade;
        state.quads.push_back(values);
    }
    return state;
}

void WriteBenchSky()
{
    // Made inside the scratch folder, where SkyFilePath places the sky's files.
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Clouds", nullptr);
    SkyscapeDescription sky;
    sky.radius = 500.0f;
    sky.segments = kSegments;
    sky.keyCount = kKeys;
    sky.phaseList = kPhaseFile;
    sky.states.push_back(BenchState(0.5f));
    sky.states.push_back(BenchState(1.0f));
    for (int index = 0; index < kQuads; ++index) {
        SkyscapeDescription::Quad quad;
        quad.axis = D3DXVECTOR3(0.2f * index, 0.3f, 1.0f);
        quad.size = 10.0f;
        quad.distance = 100.0f;
        quad.angleDegrees = 15.0f * index;
        sky.quads.push_back(quad);
    }
    // The skyscape names the phase file through phaseList, so both files are written before the
    // sky loads.
    WriteSkyscapeFile(SkyFilePath(kSkyFile), sky);
    SkySequenceEntry phase;
    phase.fadeTime = 1.0f;
    phase.meanLength = 1000.0f;
    phase.variation = 0.1f;
    phase.value9 = 1;
    WriteSkySequenceFile(SkyFilePath(kPhaseFile), {phase});
}

// The allocations in the timed loop are the difference between two heap counts.
double TimeSky(CPDynamicSky& sky, size_t& allocations)
{
    const size_t before = HeapAllocationCount();
    const double start = Seconds();
    for (int frame = 0; frame < kFrames; ++frame) sky.Update(kFrameTime);
    const double elapsed = Seconds() - start;
    allocations = HeapAllocationCount() - before;
    return elapsed;
}

double TimeCopies(std::vector<Vertex48>& from, std::vector<Vertex48>& to)
{
    const size_t bytes = from.size() * sizeof(Vertex48);
    const double start = Seconds();
    for (int frame = 0; frame < kFrames; ++frame) {
        // Even passes copy from into to, and odd passes copy back, so four passes move the dome's
        // bytes both ways twice.
        for (int pass = 0; pass < kCopyPasses; ++pass) {
            std::memcpy(pass % 2 ? from.data() : to.data(), pass % 2 ? to.data() : from.data(),
                        bytes);
        }
        // One vertex's diffuse changes each frame, moving through the dome, so successive frames
        // do not copy identical data.
        from[frame % from.size()].diffuse ^= 1;
    }
    return Seconds() - start;
}

} // namespace

int main()
{
    ScratchFolder scratch;
    // Without the scratch folder the bench writes nothing and fails.
    if (!scratch.IsEntered()) return 1;
    RecordingDevice device;
    device.SetCreateResult(D3D_OK);
    // With recording off the device does nothing, so the timing covers the sky's own work.
    device.SetRecording(false);
    CPRender render;
    render.SetDevice(device.Get());
    g_pRender = &render;
    // The drawer gets the device before the sky loads and draws.
    g_VertexDrawer.SetDevice(device.Get());
    WriteBenchSky();

    double skyTime = 0.0;
    double copyTime = 0.0;
    size_t allocations = 0;
    {
        CPDynamicSky sky;
        sky.Load(kSkyFile);
        if (!sky.IsLoaded()) {
            std::printf("the bench sky did not load\n");
            return 1;
        }
        for (int frame = 0; frame < kWarmFrames; ++frame) sky.Update(kFrameTime);
        // A copy of the dome's source vertices gives the copy baseline the same size as the sky's
        // geometry.
        std::vector<Vertex48> from = sky.GetSourceVertices();
        std::vector<Vertex48> to(from.size());
        for (int round = 0; round < kRounds; ++round) {
            size_t roundAllocations = 0;
            skyTime += TimeSky(sky, roundAllocations);
            allocations += roundAllocations;
            copyTime += TimeCopies(from, to);
        }
        std::printf("%d updates of a %zu-vertex dome with %d quads: %.3f s; four copies: %.3f s\n",
                    kFrames * kRounds, from.size(), kQuads, skyTime, copyTime);
    }
    // The globals are cleared only after the sky is gone.
    g_VertexDrawer.SetDevice(nullptr);
    g_pRender = nullptr;

    std::printf("ratio sky update against four dome copies: %.2f (limit <= %.0f)\n",
                skyTime / copyTime, kTimeLimit);
    // Allocations are divided by all 25000 timed updates.
    std::printf("ratio heap allocations per warm update: %.2f (limit <= %.0f)\n",
                static_cast<double>(allocations) / (kFrames * kRounds), kAllocationLimit);
    return 0;
}
