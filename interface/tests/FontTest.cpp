/*
 * Tests the font manager's text builder and the edit box that draws through it, then the reading
 * and writing of font files and the loading of a whole font folder. A TextObject pairs a game
 * object with a render object registered as its mesh component. The Fonts fixture registers a test
 * font "small" and builds text into that mesh at (100, 50), and each test then inspects the world
 * and local vertex lists, the indices and the material left behind. FontFiles tests write .fnt
 * text with WriteFile, load it through LoadFontFile or LoadFontFolder, and check the parsed line
 * height, glyph rectangles, advances, material and log lines.
 */
#include "interface/tests/InterfaceTest.h"

#include "interface/FontFile.h"

#include "Render/PRenderObject.h"
#include "Render/RenderLog.h"
#include "core/PDataFile.h"

#include <cstdio>
#include <cstring>

namespace {

// A text object of the plain-mesh kind with its own mesh.
class TextObject {
public:
    // object is declared before mesh, so it is constructed first and can be handed to mesh's
    // constructor; the mesh is then registered as the object's mesh-kind component, which is what
    // BuildText looks for.
    TextObject() : object("text"), mesh(&object) { object.SetComponent(CPGameObject::kKindMesh, RefPtr<IPObject>(&mesh)); }
    // Clears the mesh component before the members are destroyed in reverse order, so the object
    // no longer refers to mesh once mesh is gone.
    ~TextObject() { object.SetComponent(CPGameObject::kKindMesh, RefPtr<IPObject>()); }

    CPGameObject object;
    CPRenderObject mesh;
};

class Fonts : public InterfaceTest {
protected:
    // Every test in this fixture starts with the test font "small" registered, so an unnamed font
    // always resolves.
    Fonts() { AddTestFont("small"); }

    // Builds at x 100, y 50 into the fixture's own object. The result is either the object's mesh
    // or null, and the tests compare against both.
    RefPtr<CPRenderObject> Build(const std::string& text, const std::string& font = "small")
    {
        return fonts.BuildText(&textObject.object, 100.0f, 50.0f, font, text);
    }
    // The reference points into the mesh's world list, so it is read afresh after each build
    // rather than kept.
    const std::vector<Vertex48>& Vertices() { return textObject.mesh.GetWorldVertices(); }

    TextObject textObject;
};

// One expected layout: a text and the top-left corner of each quad drawn for it, in drawing order.
struct TextCase {
    const char* text;
    // Top-left corner of each quad.
    std::vector<std::pair<float, float>> corners;
};

class TextMeshes : public Fonts, public testing::WithParamInterface<TextCase> {};

TEST_P(TextMeshes, PlaceOneQuadPerCharacter)
{
    ASSERT_EQ(Build(GetParam().text).Get(), &textObject.mesh);
    const auto& corners = GetParam().corners;
    // Each quad takes four vertices and six indices, so an empty corner list means an empty mesh.
    ASSERT_EQ(Vertices().size(), corners.size() * 4);
    ASSERT_EQ(textObject.mesh.GetIndices().size(), corners.size() * 6);
    for (size_t quad = 0; quad < corners.size(); ++quad) {
        const Vertex48* v = &Vertices()[quad * 4];
        EXPECT_FLOAT_EQ(v[0].position.x, corners[quad].first) << quad;
        EXPECT_FLOAT_EQ(v[0].position.y, corners[quad].second) << quad;
        // Vertex 2 is the opposite corner: every glyph quad is 10 wide and 16 tall, even though
        // 'A' advances the pen only 8.
        EXPECT_FLOAT_EQ(v[2].position.x, corners[quad].first + 10.0f) << quad;
        EXPECT_FLOAT_EQ(v[2].position.y, corners[quad].second + 16.0f) << quad;
        // The last index of each quad names its fourth vertex, so quad 1 ends on index 7.
        EXPECT_EQ(textObject.mesh.GetIndices()[quad * 6 + 5], quad * 4 + 3);
    }
    RefPtr<CPMaterial> material;
    textObject.mesh.GetMaterial(material);
    // The mesh must draw with the material of the font it was built from.
    EXPECT_EQ(material.Get(), fonts.FindFont("small")->material.Get());
    // The local list is kept the same length as the world list.
    EXPECT_EQ(textObject.mesh.GetLocalVertices().size(), Vertices().size());
}

INSTANTIATE_TEST_SUITE_P(Texts, TextMeshes,
                         testing::Values(TextCase{"AB", {{100, 50}, {108, 50}}},
                                         TextCase{"A^B", {{100, 50}, {100, 66}}},
                                         TextCase{"AB^^A", {{100, 50}, {108, 50}, {100, 82}}},
                                         TextCase{"^", {}}, TextCase{"", {}}));

// "BA" puts B first. Its corners run top-left, top-right, bottom-right, bottom-left, cut from u
// 0.3 to 0.4 and v 0.5 to 0.75, and every vertex is opaque white. Vertex 4 starts the A quad,
// whose left edge is u 0.1.
TEST_F(Fonts, CutsEachGlyphFromTheTexture)
{
    Build("BA");
    const float expected[4][2] = {{0.3f, 0.5f}, {0.4f, 0.5f}, {0.4f, 0.75f}, {0.3f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Vertices()[i].tex0.x, expected[i][0]);
        EXPECT_FLOAT_EQ(Vertices()[i].tex0.y, expected[i][1]);
        EXPECT_EQ(Vertices()[i].diffuse, 0xFFFFFFFFu);
    }
    EXPECT_FLOAT_EQ(Vertices()[4].tex0.x, 0.1f);
}

// The lists hold stale bytes of a longer text first, so a field left
// unwritten shows.
TEST_F(Fonts, WriteTheUnusedFieldsZeroAndTheSourceListAlike)
{
    Vertex48 stale;
    std::memset(static_cast<void*>(&stale), 0xAB, sizeof(stale));
    textObject.mesh.GetWorldVertices().assign(12, stale);
    textObject.mesh.GetLocalVertices().assign(12, stale);
    Build("AB");
    // Two quads leave eight local vertices: the twelve stale ones are cut, not kept at the tail.
    ASSERT_EQ(textObject.mesh.GetLocalVertices().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const Vertex48& vertex = Vertices()[i];
        EXPECT_EQ(vertex.position.z, 0.0f) << i;
        EXPECT_EQ(vertex.normal, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << i;
        EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu) << i;
        EXPECT_EQ(vertex.specular, 0u) << i;
        EXPECT_EQ(vertex.tex1, D3DXVECTOR2(0.0f, 0.0f)) << i;
        // Compares whole records byte for byte, so each vertex in the local list must match its
        // world twin in every field.
        EXPECT_EQ(std::memcmp(&vertex, &textObject.mesh.GetLocalVertices()[i], sizeof(Vertex48)), 0) << i;
    }
}

TEST_F(Fonts, LeaveObjectsOfOtherKindsAlone)
{
    Build("AB");
    // Registering the mesh under the animated kind makes the object one of another kind; the
    // builder then returns null and leaves the eight vertices of "AB" as they were.
    textObject.object.SetComponent(CPGameObject::kKindAnimated, RefPtr<IPObject>(&textObject.mesh));
    EXPECT_FALSE(Build("A"));
    EXPECT_EQ(Vertices().size(), 8u);
}

TEST_F(Fonts, UnknownFontGivesAnEmptyMeshAndNull)
{
    // The earlier build leaves a filled mesh, so the emptiness checked below comes from the failed
    // build.
    Build("AB");
    EXPECT_FALSE(Build("AB", "absent"));
    EXPECT_TRUE(Vertices().empty());
    EXPECT_TRUE(textObject.mesh.GetIndices().empty());
    EXPECT_TRUE(Logged());
}

// Screens rebuild their texts every frame: a missing font is told once by
// its name, not once a frame, and another missing font is told too.
TEST_F(Fonts, AnUnknownFontIsToldOnceByItsName)
{
    // Only the four builds below count. "absent" asked for again, even with other text, adds
    // nothing, and its line quotes the text of the first request.
    ClearInterfaceLog();
    Build("AB", "absent");
    Build("CD", "absent");
    Build("EF", "gone");
    Build("AB", "absent");
    EXPECT_EQ(GetInterfaceLog(), (std::vector<std::string>{"no font \"absent\" for the text \"AB\"",
                                                          "no font \"gone\" for the text \"EF\""}));
}

TEST_F(Fonts, TextsBeyondSixteenBitIndicesDrawTheirFirstQuads)
{
    // Three characters more than the limit are asked for; only the first kMaxCharacters quads are
    // built.
    Build(std::string(CPFontManager::kMaxCharacters + 3, 'A'));
    EXPECT_EQ(Vertices().size(), 4u * CPFontManager::kMaxCharacters);
    // The last index, 65535, is the fourth vertex of the last kept quad, so the kept quads fill
    // the 16-bit index range exactly.
    EXPECT_EQ(textObject.mesh.GetIndices().back(), 65535);
    EXPECT_TRUE(Logged());
    ClearInterfaceLog();
    // A second overlong text, with other characters, must not log again.
    Build(std::string(CPFontManager::kMaxCharacters + 1, 'B'));
    EXPECT_FALSE(Logged()) << "told once, not at every rebuild";
}

// One keystroke given to ProcessKey and the text expected after it.
struct KeyCase {
    int key;
    const char* text;
};

class EditBoxKeys : public Fonts {};

TEST_F(EditBoxKeys, TypeUpToTheLimitAndRubOut)
{
    // Limit 3, starting text "A"; the box draws at (10, 20) in "small".
    CPEditBox box(FontDesc(&textObject.object, "small", 10.0f, 20.0f), 3, "A");
    EXPECT_EQ(Vertices().size(), 8u) << "the text and its caret";
    // Worked sequence: 'b' and '7' are appended, with the letter upper-cased. 'x' and ' ' are
    // refused once three characters are in. Backspace frees a place, so the next ' ' is taken.
    // '!', '\t' and 0x162 arrive while the box is full. Key 8 rubs out one character at a time,
    // and rubbing out an empty text leaves it empty.
    const KeyCase keys[] = {{'b', "AB"}, {'7', "AB7"}, {'x', "AB7"}, {' ', "AB7"}, {CPEditBox::kBackspace, "AB"},
                            {' ', "AB "}, {'!', "AB "}, {'\t', "AB "}, {0x162, "AB "}, {8, "AB"},
                            {8, "A"}, {8, ""}, {8, ""}, {0x141, "A"}};
    for (const KeyCase& key : keys) {
        box.ProcessKey(key.key);
        EXPECT_EQ(box.GetText(), key.text) << key.key;
        // The mesh is rebuilt on every key: one quad per character plus one for the caret.
        EXPECT_EQ(Vertices().size(), 4 * (box.GetText().size() + 1)) << key.key;
    }
}

TEST_F(EditBoxKeys, SettingCutsToTheLimitWhileConstructingKeepsTheText)
{
    // The constructor keeps all five characters despite the limit of 3, while SetText below cuts
    // to the limit.
    CPEditBox box(FontDesc(&textObject.object, "small", 10.0f, 20.0f), 3, "ABCDE");
    EXPECT_EQ(box.GetText(), "ABCDE");
    box.SetText("BBBBB");
    EXPECT_EQ(box.GetText(), "BBB");
    // 16 vertices are three quads for "BBB" and one for the caret, starting at the box's x of 10.
    EXPECT_EQ(Vertices().size(), 16u);
    EXPECT_FLOAT_EQ(Vertices()[0].position.x, 10.0f);
}

class FontFiles : public InterfaceTest {};

TEST_F(FontFiles, ReadTextureLineHeightAndGlyphs)
{
    // The file is a comment line, the texture name, the line height, then one glyph per line: the
    // character code, four texture coordinates and the advance.
    WriteFile("Data\\Fonts\\hand.fnt", "// a hand-written font\nhand.tga\n18.5\n65 0.125 0.25 0.375 0.5 11\n66 0 0 0.5 1 9.5\n");
    std::unique_ptr<CPFont> font = LoadFontFile(FontPath("hand"));
    ASSERT_TRUE(font);
    EXPECT_FLOAT_EQ(font->lineHeight, 18.5f);
    EXPECT_FLOAT_EQ(font->glyphs['A'].uLeft, 0.125f);
    // The fourth coordinate on a glyph line is the glyph's vBottom.
    EXPECT_FLOAT_EQ(font->glyphs['A'].vBottom, 0.5f);
    EXPECT_FLOAT_EQ(font->advance['A'], 11.0f);
    EXPECT_FLOAT_EQ(font->advance['B'], 9.5f);
    // A code with no glyph line reads an advance of 0.
    EXPECT_FLOAT_EQ(font->advance['C'], 0.0f);
    ASSERT_TRUE(font->material);
    EXPECT_EQ(font->material->GetType(), 200);
    EXPECT_FALSE(Logged());
}

TEST_F(FontFiles, ATextureThatDoesNotLoadIsToldWithTheFontFile)
{
    // The file names "hnd.tga", which is not written here, and neither is error.tga.
    WriteFile("Data\\Fonts\\hand.fnt", "hnd.tga\n18.5\n65 0.125 0.25 0.375 0.5 11\n");
    GetRenderLog().Clear();
    // The font still loads; the render log names the font file and says the font is drawn without
    // a texture.
    EXPECT_TRUE(LoadFontFile(FontPath("hand")));
    EXPECT_EQ(GetRenderLog().GetLines(),
              std::vector<std::string>{"Data\\Fonts\\hand.fnt: texture \"hnd.tga\" does not open; "
                                       "error.tga does not load either, so it is drawn without a texture"});
}

TEST_F(FontFiles, WriterWritesTheLinesTheReaderReads)
{
    FontFileContents contents{"w.tga", 16.0f, {{65, {0.5f, 0.25f, 0.75f, 1.0f}, 10.0f}}};
    ASSERT_TRUE(WriteFontFile(FontPath("written"), contents));
    CPDataFile file(FontPath("written"), false);
    ASSERT_EQ(file.Load(), S_OK);
    // The writer ends lines with CR LF and writes numbers in their shortest form, so 16.0 is
    // written as "16" and 1.0 as "1".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetDataSize()),
              "w.tga\r\n16\r\n65 0.5 0.25 0.75 1 10\r\n");
    // Removes the written file so it does not remain in the fonts folder.
    std::remove(FontPath("written").c_str());
}

// One damaged font file: a label, its text, whether a font comes back, and the advance expected
// for 'A'.
struct CorruptFont {
    const char* what;
    const char* text;
    bool loads;
    float advanceOfA;
};

class CorruptFonts : public FontFiles, public testing::WithParamInterface<CorruptFont> {};

TEST_P(CorruptFonts, LogAndKeepTheWholeGlyphs)
{
    WriteFile("Data\\Fonts\\bad.fnt", GetParam().text);
    std::unique_ptr<CPFont> font = LoadFontFile(FontPath("bad"));
    EXPECT_TRUE(Logged()) << GetParam().what;
    // A damaged file either gives no font or a font holding only the glyph lines that read whole.
    ASSERT_EQ(static_cast<bool>(font), GetParam().loads) << GetParam().what;
    if (font) {
        EXPECT_FLOAT_EQ(font->advance['A'], GetParam().advanceOfA) << GetParam().what;
    }
}

// An empty file, a texture line alone, or a line height that is not a number gives no font. A
// glyph line that is short, has a code outside 0 to 255, has text after its code, a coordinate
// that is not a number, or a hexadecimal advance is dropped. Later whole lines are still read:
// "code past a byte" keeps 'A' at 7.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CorruptFonts,
    testing::Values(CorruptFont{"empty", "", false, 0}, CorruptFont{"texture only", "t.tga\n", false, 0},
                    CorruptFont{"short glyph", "t.tga\n16\n65 0 0 1\n66 0 0 1 1 5\n", true, 0},
                    CorruptFont{"code past a byte", "t.tga\n16\n256 0 0 1 1 5\n65 0 0 1 1 7\n", true, 7},
                    CorruptFont{"negative code", "t.tga\n16\n-1 0 0 1 1 5\n", true, 0},
                    CorruptFont{"line height not a number", "t.tga\nabc\n65 0 0 1 1 5\n", false, 0},
                    CorruptFont{"code with trailing text", "t.tga\n16\n65x 0 0 1 1 5\n", true, 0},
                    CorruptFont{"coordinate not a number", "t.tga\n16\n65 0 nan 1 1 5\n", true, 0},
                    CorruptFont{"advance in hexadecimal", "t.tga\n16\n65 0 0 1 1 0x5\n", true, 0}));

TEST_F(FontFiles, MissingFileIsRefused)
{
    // A file that is not there gives null and a log line.
    EXPECT_FALSE(LoadFontFile(FontPath("absent")));
    EXPECT_TRUE(Logged());
}

TEST_F(FontFiles, TheFolderLoadsEveryReadableFontByName)
{
    WriteFile("Data\\Fonts\\one.fnt", "one.tga\n12\n65 0 0 1 1 6\n");
    // A file with a texture and a line height but no glyphs still counts as a font.
    WriteFile("Data\\Fonts\\two.fnt", "two.tga\n14\n");
    WriteFile("Data\\Fonts\\broken.fnt", "broken.tga\n");
    CPFontManager manager;
    // "broken" has only its texture line and is refused, so two of the three files load, and each
    // is found by its file name without the extension.
    EXPECT_EQ(LoadFontFolder(manager), 2);
    ASSERT_NE(manager.FindFont("one"), nullptr);
    EXPECT_FLOAT_EQ(manager.FindFont("one")->advance['A'], 6.0f);
    EXPECT_FLOAT_EQ(manager.FindFont("two")->lineHeight, 14.0f);
    EXPECT_EQ(manager.FindFont("broken"), nullptr);
}

} // namespace
