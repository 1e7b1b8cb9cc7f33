// Times what every hover over a button costs: rebuilding a 200-element
// screen's mesh and a 64-character text's mesh, each against a memcpy of
// the same vertex bytes. It writes a screen file under "Data\Interface" in
// a scratch folder of its own.

#include "interface/InterfaceFileWriter.h"
#include "interface/PFontManager.h"
#include "interface/PInterface.h"

#include "Render/PRenderObject.h"
#include "core/bench/ScratchFolder.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kElements = 200;
const int kCharacters = 64;
const int kRepeats = 400;
const int kRounds = 75;
const double kAllowedRatio = 3.0;
const char* const kScreenName = "benchscreen";
const char* const kFontName = "benchfont";

volatile unsigned char g_sink;

template <class Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int repeat = 0; repeat < kRepeats; ++repeat) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine's work and the copy take turns, so both meet the same load
// on the machine; the best rounds are compared, as the least disturbed by
// other work on it.
template <class Work>
void Compare(const char* what, Work work, size_t bytes)
{
    std::vector<unsigned char> source(bytes, 1);
    std::vector<unsigned char> target(bytes);
    std::vector<double> engine;
    std::vector<double> baseline;
    for (int round = 0; round < kRounds; ++round) {
        engine.push_back(Seconds(work));
        baseline.push_back(Seconds([&]() {
            std::memcpy(target.data(), source.data(), bytes);
            g_sink = target[bytes / 2];
        }));
    }
    std::sort(engine.begin(), engine.end());
    std::sort(baseline.begin(), baseline.end());
    const double engineBest = engine.front();
    const double baselineBest = baseline.front();
    std::printf("%s: %.3f us against %.3f us\n", what, engineBest / kRepeats * 1e6,
                baselineBest / kRepeats * 1e6);
    std::printf("ratio %s: %.2f (limit <= %.1f)\n", what, engineBest / baselineBest, kAllowedRatio);
}

void WriteScreen()
{
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Interface", nullptr);
    InterfaceFileWriter writer("menu", "bench.tga", 256.0f, 256.0f);
    for (int i = 0; i < kElements; ++i) {
        const float x = static_cast<float>(i % 20 * 40);
        const float y = static_cast<float>(i / 20 * 40);
        writer.AddWindow({"w" + std::to_string(i), x, y, 32, 32, 0, 0, 32, 32, "", ""});
    }
    writer.Save(InterfaceFilePath(kScreenName));
}

} // namespace

int main()
{
    ScratchFolder scratch;
    if (!scratch.IsEntered()) return 1;
    WriteScreen();
    CPInterface screen;
    screen.Load(kScreenName, 0);
    const size_t screenBytes = screen.GetRenderObject()->GetWorldVertices().size() * sizeof(Vertex48);
    if (screenBytes != kElements * 4 * sizeof(Vertex48)) {
        std::printf("the benchmark screen did not load\n");
        return 1;
    }
    Compare("UpdateBuffers of 200 elements / memcpy", [&]() { screen.UpdateBuffers(); }, screenBytes);

    CPFontManager fonts;
    std::unique_ptr<CPFont> font(new CPFont());
    font->lineHeight = 16.0f;
    for (int code = 0; code < CPFont::kGlyphCount; ++code) font->advance[code] = 10.0f;
    fonts.AddFont(kFontName, std::move(font));
    CPGameObject textObject("text");
    CPRenderObject mesh(&textObject);
    textObject.SetComponent(CPGameObject::kKindMesh, RefPtr<IPObject>(&mesh));
    const std::string text(kCharacters, 'A');
    const std::string fontName = kFontName;
    Compare("BuildText of 64 characters / memcpy",
            [&]() { fonts.BuildText(&textObject, 10.0f, 20.0f, fontName, text); },
            kCharacters * 4 * sizeof(Vertex48));
    textObject.SetComponent(CPGameObject::kKindMesh, RefPtr<IPObject>());
    return 0;
}
