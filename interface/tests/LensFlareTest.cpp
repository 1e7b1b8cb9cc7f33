/*
 * Tests for the lens flare interface, which loads flare elements from a tab-separated file, scales
 * their sizes to a 1024 × 768 screen, places them on a line from a light source through the screen
 * centre, and fades them by a replaceable clock. Each test writes "Data\Interface\flare.int" and
 * loads a new CPLensFlareInterface from it through the fixture. Most tests then call
 * SetSourcePosition, SetShining or Update. They check the element list, the draw list, the alpha,
 * the render object's vertices and material, or the log.
 */
#include "interface/tests/InterfaceTest.h"

#include "interface/PLensFlareInterface.h"

#include "Render/PRenderObject.h"
#include "Render/RenderLog.h"

#include <climits>

namespace {

// The time FakeClock hands the flare. Tests set it before Update, and it keeps its value from one
// test to the next.
DWORD g_clock = 0;
DWORD FakeClock()
{
    return g_clock;
}

// Value-initialising the element leaves every field not passed here, such as the halves the loader
// works out, at zero.
LensFlareElement Element(const std::string& texture, int percent, float scaleX, float scaleY, uint32_t colour,
                         int width, int height, int texX, int texY)
{
    LensFlareElement element = {};
    element.textureName = texture;
    element.percent = percent;
    element.scaleX = scaleX;
    element.scaleY = scaleY;
    element.colour = colour;
    element.width = width;
    element.height = height;
    element.texX = texX;
    element.texY = texY;
    return element;
}

class LensFlare : public InterfaceTest {
protected:
    LensFlare() { SetScreenSize(1024, 768); }

    // Passing empty text makes LoadText read the file that WriteLensFlareFile has just written
    // instead of overwriting it.
    CPLensFlareInterface* Load(const std::vector<LensFlareElement>& elements)
    {
        EXPECT_TRUE(WriteLensFlareFile("Data\\Interface\\flare.int", elements));
        return LoadText("");
    }

    // The fake clock is set after Load, so each later Update reads g_clock unless a test sets
    // another clock.
    CPLensFlareInterface* LoadText(const std::string& text)
    {
        if (!text.empty()) WriteFile("Data\\Interface\\flare.int", text);
        CPLensFlareInterface* flare = new CPLensFlareInterface();
        screens.emplace_back(flare);
        flare->Load("flare", 198);
        flare->SetFadeClock(FakeClock);
        return flare;
    }

    // Each element has four consecutive world vertices, so element n starts at vertex 4n.
    static const Vertex48* Quad(CPLensFlareInterface* flare, int element)
    {
        return &flare->GetRenderObject()->GetWorldVertices()[element * 4];
    }
};

// A texture that fails to open gives exactly one log line, which names the flare file, the texture
// and the failed error.tga fallback.
TEST_F(LensFlare, ATextureThatDoesNotLoadIsToldWithTheLensFlareFile)
{
    GetRenderLog().Clear();
    Load({Element("flar.tga", 50, 0.1f, 0.1f, 0xFFFFFFFF, 64, 64, 0, 0)});
    EXPECT_EQ(GetRenderLog().GetLines(),
              std::vector<std::string>{"Data\\Interface\\flare.int: texture \"flar.tga\" does not open; "
                                       "error.tga does not load either, so it is drawn without a texture"});
}

// File pixels scale by 2.4 here. 64 × 2.4 = 153.6 truncates to 153, texX 10 becomes 24 and texY 20
// becomes 48. halfWidth is 153 × 1.0 / 2 = 76.5, truncated to 76, and halfHeight is 153 × 0.5 / 2
// = 38.25, truncated to 38. The effect file is written first so the material can name it.
TEST_F(LensFlare, ScalesFileSizesToTheScreen)
{
    WriteFile("Data\\Effects\\lensflare.fx", "effect technique main");
    CPLensFlareInterface* flare = Load({Element("flare.tga", 0, 1.0f, 0.5f, 0, 64, 64, 10, 20)});
    ASSERT_EQ(flare->GetFlareElements().size(), 1u);
    const LensFlareElement& element = flare->GetFlareElements()[0];
    EXPECT_EQ(element.width, 153);
    EXPECT_EQ(element.height, 153);
    EXPECT_EQ(element.texX, 24);
    EXPECT_EQ(element.texY, 48);
    EXPECT_EQ(element.halfWidth, 76);
    EXPECT_EQ(element.halfHeight, 38);
    const Vertex48* quad = Quad(flare, 0);
    EXPECT_FLOAT_EQ(quad[2].position.x - quad[0].position.x, 153.0f);
    EXPECT_FLOAT_EQ(quad[2].position.y - quad[0].position.y, 76.0f);
    // The right texture edge expected is the scaled texX plus the scaled width over 1024 × 1.2.
    EXPECT_FLOAT_EQ(quad[1].tex0.x, (24.0f + 153.0f) / (1024.0f * 1.2f));
    EXPECT_FLOAT_EQ(quad[2].tex0.y, (24.0f + 76.0f) / (768.0f * 0.5f * 1.6f));

    RefPtr<CPMaterial> material;
    flare->GetRenderObject()->GetMaterial(material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetType(), 398);
    EXPECT_EQ(material->GetEffect()->GetName(), "lensflare.fx");
    EXPECT_FALSE(flare->GetScriptHandler());
}

struct PlacementCase {
    int percent;
    int sourceX;
    int sourceY;
    float x;
    float y;
};

class Placement : public LensFlare, public testing::WithParamInterface<PlacementCase> {};

// Elements 100 file pixels square: 240 on the screen, half 120. Places
// truncate toward zero, also below it (-33 % of 412 is -135, not -136).
// The largest and smallest percents a file holds, and 4194304, the first
// whose product with the 512 pixels to the centre passes 32 bits, are placed
// far off the screen on the source's line, worked out by hand:
// 2147483647 * 412 / 100 = 8847632625, -2147483648 * 412 / 100 =
// -8847632629, 4194304 * 512 / 100 = 21474836.
TEST_P(Placement, StringsElementsThroughTheScreenCentre)
{
    const PlacementCase& row = GetParam();
    CPLensFlareInterface* flare = Load({Element("f.tga", row.percent, 1.0f, 1.0f, 0xFFFFFF, 100, 100, 0, 0)});
    flare->SetSourcePosition(row.sourceX, row.sourceY);
    flare->Update();
    CPWindow* window = flare->GetDrawList().front().Get();
    EXPECT_FLOAT_EQ(window->x, row.x);
    EXPECT_FLOAT_EQ(window->y, row.y);
    EXPECT_FLOAT_EQ(Quad(flare, 0)[0].position.x, row.x);
}

// The cases follow x = sourceX + (512 − sourceX) × percent / 100 − 120, and likewise y about 384.
// With 33 at (100, 50), 412 × 33 / 100 = 135, so x = 100 + 135 − 120 = 115, and 334 × 33 / 100 =
// 110, so y = 40. Percent 0 leaves the element on the source (−20, −70), 100 puts it on the
// centre, and 200 mirrors it past the centre to 804.
INSTANTIATE_TEST_SUITE_P(Table, Placement,
                         testing::Values(PlacementCase{0, 100, 50, -20, -70},
                                         PlacementCase{100, 100, 50, 392, 264},
                                         PlacementCase{200, 100, 50, 804, 598},
                                         PlacementCase{77, 512, 384, 392, 264},
                                         PlacementCase{33, 100, 50, 115, 40},
                                         PlacementCase{33, 1000, 700, 719, 476},
                                         PlacementCase{-33, 100, 50, -155, -180},
                                         PlacementCase{INT_MAX, 100, 50, 8847632605.0f, 7172595310.0f},
                                         PlacementCase{INT_MIN, 100, 50, -8847632649.0f, -7172595454.0f},
                                         PlacementCase{4194304, 0, 0, 21474716, 16106007}));

// With the clock at 1000, each Update moves alpha 50 toward 255 while shining and toward 0
// otherwise, stopping at 255. A clock of 7 then moves it only 0.35, to 204.65, so each step is the
// clock times 0.05.
TEST_F(LensFlare, FadesByTheClockAndKeepsOnlyTheFileColour)
{
    CPLensFlareInterface* flare =
        Load({Element("f.tga", 0, 1, 1, 0x12FFFFFF, 10, 10, 0, 0), Element("f.tga", 50, 1, 1, 0x80336699, 10, 10, 0, 0)});
    g_clock = 1000;
    const struct {
        bool shining;
        float alpha;
    } steps[] = {{true, 50}, {true, 100}, {true, 150}, {true, 200}, {true, 250}, {true, 255}, {false, 205}};
    for (const auto& step : steps) {
        flare->SetShining(step.shining);
        flare->Update();
        EXPECT_FLOAT_EQ(flare->GetAlpha(), step.alpha);
    }
    // Alpha 205 is 0xCD and replaces each file colour's alpha byte (0x12, 0x80) while its colour
    // bytes stay. Later 204.65 truncates to 0xCC.
    EXPECT_EQ(Quad(flare, 0)[3].diffuse, 0xCDFFFFFFu);
    EXPECT_EQ(Quad(flare, 1)[0].diffuse, 0xCD336699u);
    g_clock = 7;
    flare->Update();
    EXPECT_FLOAT_EQ(flare->GetAlpha(), 204.65f);
    EXPECT_EQ(Quad(flare, 1)[0].diffuse, 0xCC336699u);
}

// Under the system clock one Update takes alpha all the way, from 0 to 255 and back to 0.
TEST_F(LensFlare, TheSystemClockSwitchesTheFlareAtOnce)
{
    CPLensFlareInterface* flare = Load({Element("f.tga", 0, 1, 1, 0, 10, 10, 0, 0)});
    flare->SetFadeClock(CPLensFlareInterface::SystemClock);
    flare->SetShining(true);
    flare->Update();
    EXPECT_FLOAT_EQ(flare->GetAlpha(), 255.0f);
    flare->SetShining(false);
    flare->Update();
    EXPECT_FLOAT_EQ(flare->GetAlpha(), 0.0f);
}

// A file with no elements gives no material and a log line, and Update then leaves the render
// object with no vertices.
TEST_F(LensFlare, AnEmptyFileAsksForNoMaterial)
{
    CPLensFlareInterface* flare = LoadText("// no elements\n");
    RefPtr<CPMaterial> material;
    flare->GetRenderObject()->GetMaterial(material);
    EXPECT_FALSE(material);
    EXPECT_TRUE(Logged());
    flare->Update();
    EXPECT_EQ(flare->GetRenderObject()->GetVertexCount(), 0);
}

// The first line has eight fields, so it is dropped and logged. The two kept elements are named
// "0" and "1" in file order.
TEST_F(LensFlare, ShortLinesAreLeftOutAndLoggedAndTheRestNumberedInOrder)
{
    CPLensFlareInterface* flare = LoadText("f.tga\t0\t1\t1\t0\t10\t10\t0\nf.tga\t0\t1\t1\t0\t10\t10\t0\t0\n"
                                           "g.tga\t50\t1\t1\t0\t10\t10\t0\t0\n");
    EXPECT_EQ(flare->GetFlareElements().size(), 2u);
    ASSERT_EQ(flare->GetDrawList().size(), 2u);
    EXPECT_EQ(flare->GetDrawList()[0]->name, "0");
    EXPECT_EQ(flare->GetDrawList()[1]->name, "1");
    EXPECT_TRUE(Logged());
}

// Sizes are worked out in double: a file size times the screen beyond 32
// bits keeps its value, and a size the screen cannot hold is clamped to the
// integer range and logged.
TEST_F(LensFlare, SizesBeyondTheIntegerRangeAreClampedAndLogged)
{
    struct Case {
        const char* what;
        const char* line;
        int width, height, texX, halfWidth, halfHeight;
        bool logged;
    };
    // 20000001 × 2.4 = 48000002.4 keeps 48000002 and halves to 24000001, and −3000001 × 2.4
    // truncates toward zero to −7200002. The halves expected for sizes beyond the range are
    // INT_MIN / 2 = −1073741824 and INT_MAX / 2 = 1073741823.
    const Case cases[] = {
        {"file sizes times the screen beyond 32 bits", "f.tga\t0\t1\t1\t0\t20000001\t1000001\t-3000001\t0",
         48000002, 2400002, -7200002, 24000001, 1200001, false},
        {"scales beyond the range", "f.tga\t0\t-1e30\t1e30\t0\t1000\t10\t10\t10", 2400, 24, 24, -1073741824,
         1073741823, true},
        {"a file size beyond the range below zero", "f.tga\t0\t1\t1\t0\t-99999999999\t10\t0\t0", INT_MIN, 24, 0,
         -1073741824, 12, true},
        {"a file size beyond the range", "f.tga\t0\t1\t1\t0\t99999999999\t10\t0\t0", 2147483647, 24, 0,
         1073741823, 12, true},
    };
    for (const Case& c : cases) {
        ClearInterfaceLog();
        CPLensFlareInterface* flare = LoadText(std::string(c.line) + "\n");
        ASSERT_EQ(flare->GetFlareElements().size(), 1u) << c.what;
        const LensFlareElement& element = flare->GetFlareElements()[0];
        EXPECT_EQ(element.width, c.width) << c.what;
        EXPECT_EQ(element.height, c.height) << c.what;
        EXPECT_EQ(element.texX, c.texX) << c.what;
        EXPECT_EQ(element.halfWidth, c.halfWidth) << c.what;
        EXPECT_EQ(element.halfHeight, c.halfHeight) << c.what;
        EXPECT_EQ(Logged(), c.logged) << c.what;
        EXPECT_GE(Quad(flare, 0)[0].tex0.y, 0.0f) << c.what << ": a clamped texture offset keeps its sign";
    }
}

// Each number field in turn holds text the C library would read as a
// number or as 0.
TEST_F(LensFlare, NumbersThatAreNotFiniteDecimalsLeaveTheLineOut)
{
    // Each case spoils one field of this nine-field line. The valid g.tga line after it must then
    // be the only element, with one log line, so a bad field drops just its own line.
    const std::vector<std::string> good = {"f.tga", "0", "1", "1", "0", "10", "10", "0", "0"};
    const struct {
        size_t field;
        const char* text;
    } cases[] = {
        {3, "nan"}, {3, "inf"}, {3, "-inf"}, {3, "1e39"}, {1, "50x"}, {2, "0x1"},
        {4, "abc"}, {5, ""},    {6, "1.5"},  {7, "+-1"},  {8, "0x2"},
    };
    for (const auto& c : cases) {
        ClearInterfaceLog();
        std::vector<std::string> fields = good;
        fields[c.field] = c.text;
        std::string bad;
        // Fields are joined by tabs, with a newline after the last one.
        for (const std::string& field : fields) bad += field + (&field == &fields.back() ? "\n" : "\t");
        CPLensFlareInterface* flare = LoadText(bad + "g.tga\t50\t1\t1\t0\t10\t10\t0\t0\n");
        ASSERT_EQ(flare->GetFlareElements().size(), 1u) << c.field << " " << c.text;
        EXPECT_EQ(flare->GetFlareElements()[0].textureName, "g.tga") << c.field << " " << c.text;
        EXPECT_EQ(flare->GetDrawList().size(), 1u) << c.field << " " << c.text;
        const std::vector<std::string> log = GetInterfaceLog();
        ASSERT_EQ(log.size(), 1u) << c.field << " " << c.text;
        EXPECT_NE(log[0].find("has a field that is not a finite decimal number; left out"), std::string::npos)
            << c.field << " " << c.text << ": " << log[0];
    }
}

// A zero scale is logged, and the texture coordinate it would divide into comes out 0.
TEST_F(LensFlare, ZeroScaleGivesTextureCoordinatesZero)
{
    CPLensFlareInterface* flare = Load({Element("f.tga", 0, 0.0f, 1.0f, 0, 10, 10, 5, 5)});
    EXPECT_TRUE(Logged());
    EXPECT_EQ(Quad(flare, 0)[1].tex0.x, 0.0f);
}

} // namespace
