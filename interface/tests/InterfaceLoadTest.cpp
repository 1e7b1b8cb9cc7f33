/*
 * Tests loading interface screens from files made with InterfaceFileWriter or from raw text. A
 * file starts with a receiver name, the texture with its width and height, and a light line,
 * followed by keyword lines (window, button, text, textedit) each introducing an element line.
 * LoadScreen and LoadScreenText hand the file to a CPInterface, and the tests check what it
 * builds: its name, script handler, material and light, draw list and element map, cursor objects,
 * texts and edit boxes. They also check the single mesh that UpdateBuffers fills from the visible
 * elements. Further cases cover damaged files logging and keeping their whole parts, light and
 * render-queue submission during Update, and the order of the global InterfaceList.
 */
#include "interface/tests/InterfaceTest.h"

#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/RenderLog.h"

namespace {

class ScreenLoading : public InterfaceTest {
protected:
    // Receiver "menu", texture "menu.tga" of 256 by 128; tests add element lines to the writer
    // this returns.
    InterfaceFileWriter Screen() { return InterfaceFileWriter("menu", "menu.tga", 256.0f, 128.0f); }

    // Gives the name of the effect the mesh's material draws with, or an empty string when there
    // is no material or it has no effect.
    static std::string MaterialEffect(CPRenderObject* mesh)
    {
        RefPtr<CPMaterial> material;
        mesh->GetMaterial(material);
        return material && material->GetEffect() ? material->GetEffect()->GetName() : "";
    }
};

TEST_F(ScreenLoading, NamesTheScreenAndTakesItsReceiverAndMaterial)
{
    WriteFile("Data\\Effects\\interface.fx", "effect technique main");
    WriteTga("Data\\Textures\\menu.tga", 4, 4);
    // The screen's type name carries the receiver name, and the fixture's `menu` object becomes
    // its script handler.
    CPInterface* screen = LoadScreen(Screen());
    EXPECT_STREQ(screen->GetTypeName(), "CPInterface - menu");
    EXPECT_EQ(screen->GetScriptHandler().Get(), &menu);
    RefPtr<CPMaterial> material;
    screen->GetRenderObject()->GetMaterial(material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetType(), 200 + kScreenNumber);
    EXPECT_EQ(material->GetEffect()->GetName(), "interface.fx");
    EXPECT_EQ(material->GetTextureBlock()->GetTexture(0)->GetName(), "menu.tga");
    // With no light line set by the writer, the light is off.
    EXPECT_FALSE(screen->IsLightOn());
    EXPECT_FALSE(Logged());
}

// The screen draws with "error.tga" instead; a second screen naming the
// same texture adds no line, and a texture that loads none.
TEST_F(ScreenLoading, ATextureThatDoesNotLoadIsToldOnceWithTheScreenFileThatNamesIt)
{
    // error.tga and menu.tga are readable images; junk.tga exists but holds no image.
    WriteTga("Data\\Textures\\error.tga", 2, 2);
    WriteTga("Data\\Textures\\menu.tga", 4, 4);
    WriteFile("Data\\Textures\\junk.tga", "not an image at all");
    GetRenderLog().Clear();
    // "menu" and "options" both name the missing screen.tga, "hud" names the unreadable junk.tga,
    // and "pause" names a good texture. Each log line names the screen's own file,
    // "Data\Interface\<name>1024.int".
    CPInterface* misspelt = LoadScreen(InterfaceFileWriter("menu", "screen.tga", 256.0f, 128.0f), "menu");
    LoadScreen(InterfaceFileWriter("menu", "screen.tga", 256.0f, 128.0f), "options");
    LoadScreen(InterfaceFileWriter("menu", "junk.tga", 256.0f, 128.0f), "hud");
    LoadScreen(Screen(), "pause");

    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Interface\\menu1024.int: texture \"screen.tga\" does not open; error.tga is drawn in its place",
                  "Data\\Interface\\hud1024.int: texture \"junk.tga\" is no image the game can read; "
                  "error.tga is drawn in its place",
              }));
    RefPtr<CPMaterial> material;
    misspelt->GetRenderObject()->GetMaterial(material);
    ASSERT_TRUE(material);
    // The missing texture is replaced by error.tga in the material itself.
    EXPECT_EQ(material->GetTextureBlock()->GetTexture(0)->GetName(), "error.tga");
    // Texture problems go to the render log, not the interface log.
    EXPECT_FALSE(Logged());
}

TEST_F(ScreenLoading, UnknownReceiverLeavesNoScriptHandler)
{
    // A receiver name that matches no object leaves the handler null, and loading still succeeds.
    CPInterface* screen = LoadScreen(InterfaceFileWriter("nobody", "menu.tga", 256.0f, 128.0f));
    EXPECT_FALSE(screen->GetScriptHandler());
}

// The word after "light", the smooth flag, whether the light should end up on, and the effect
// expected.
struct LightCase {
    const char* word;
    bool smooth;
    bool on;
    const char* effect;
};

class LightLines : public ScreenLoading, public testing::WithParamInterface<LightCase> {};

TEST_P(LightLines, SwitchTheLightAndChooseTheEffect)
{
    WriteFile("Data\\Effects\\interface.fx", "effect technique main");
    WriteFile("Data\\Effects\\interface2.fx", "effect technique main");
    InterfaceFileWriter writer = Screen();
    // The arguments are the word, direction x, y and z, colour r, g and b, and the smooth flag;
    // the checks below show the colour filling both diffuse and specular.
    writer.SetLight(GetParam().word, 0.5f, -1.0f, 0.25f, 0.9f, 0.8f, 0.7f, GetParam().smooth);
    CPInterface* screen = LoadScreen(writer);
    EXPECT_EQ(screen->IsLightOn(), GetParam().on);
    EXPECT_EQ(MaterialEffect(screen->GetRenderObject()), GetParam().effect);
    // The light's fields are checked only when it is on.
    if (!GetParam().on) return;
    const D3DLIGHT9& light = screen->GetLight();
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Direction.y, -1.0f);
    EXPECT_FLOAT_EQ(light.Direction.z, 0.25f);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.9f);
    EXPECT_FLOAT_EQ(light.Specular.b, 0.7f);
    // Alpha, ambient and attenuation are zero and the range is 10000, none of them taken from the
    // file.
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Ambient.r, 0.0f);
    EXPECT_FLOAT_EQ(light.Range, 10000.0f);
    EXPECT_FLOAT_EQ(light.Attenuation0, 0.0f);
}

// Only lower-case "on" switches the light on; "ON" leaves it off. The smooth flag alone picks
// interface2.fx, whether the light is on or off.
INSTANTIATE_TEST_SUITE_P(Words, LightLines,
                         testing::Values(LightCase{"on", false, true, "interface.fx"},
                                         LightCase{"ON", false, false, "interface.fx"},
                                         LightCase{"on", true, true, "interface2.fx"},
                                         LightCase{"off", true, false, "interface2.fx"}));

TEST_F(ScreenLoading, KeywordsMatchWholeLinesInAnyCaseAndBrackets)
{
    InterfaceFileWriter writer = Screen();
    // "WINDOW" and "[Window]" each start a window, but "window please" is not a keyword, so the
    // line after it makes no element.
    writer.AddLine("WINDOW");
    writer.AddLine("first 0,0,10,10,0,0,10,10");
    writer.AddLine("[Window]");
    writer.AddLine("second 20,0,10,10,0,0,10,10");
    writer.AddLine("window please");
    writer.AddLine("third 40,0,10,10,0,0,10,10");
    CPInterface* screen = LoadScreen(writer);
    ASSERT_EQ(screen->GetDrawList().size(), 2u);
    EXPECT_EQ(screen->GetDrawList().front()->name, "first");
    EXPECT_EQ(screen->GetDrawList().back()->name, "second");
    EXPECT_EQ(screen->GetElements().count("third"), 0u);
}

TEST_F(ScreenLoading, DrawsBothWindowsOfOneNameAndFindsTheLater)
{
    InterfaceFileWriter writer = Screen();
    // Two windows share a name: both are drawn, but the element map holds only the later one.
    writer.AddWindow(Line("twin", 0, 0, 10, 10));
    writer.AddWindow(Line("twin", 100, 0, 10, 10));
    CPInterface* screen = LoadScreen(writer);
    EXPECT_EQ(screen->GetDrawList().size(), 2u);
    // The window given at x 100 is stored half a pixel lower, at 99.5.
    EXPECT_FLOAT_EQ(screen->GetElements()["twin"]->x, 99.5f);
    EXPECT_EQ(screen->GetRenderObject()->GetVertexCount(), 8);
}

TEST_F(ScreenLoading, RebuildsBuffersFromVisibleElementsAtTheirPositions)
{
    InterfaceFileWriter writer = Screen();
    // "back" at 0.5 is stored at 0, so its right edge lands at 0 + 100 = 100.
    writer.AddWindow(Line("back", 0.5f, 0.5f, 100, 50));
    writer.AddWindow(Line("hidden", 10, 10, 10, 10));
    writer.AddButton(Line("ok", 200.5f, 100.5f, 64, 32), Line("ok_h", 0, 0, 64, 32), Line("ok_p", 0, 0, 64, 32));
    CPInterface* screen = LoadScreen(writer);
    screen->GetElements()["hidden"]->visible = false;
    // Hiding an element takes effect only when the buffers are made again.
    EXPECT_EQ(screen->GetRenderObject()->GetVertexCount(), 12) << "hidden only from the next rebuild";
    screen->UpdateBuffers();

    CPRenderObject* mesh = screen->GetRenderObject();
    // After the rebuild, the back window and the ok button remain: two quads, eight vertices.
    ASSERT_EQ(mesh->GetVertexCount(), 8);
    const std::vector<Vertex48>& vertices = mesh->GetWorldVertices();
    EXPECT_FLOAT_EQ(vertices[2].position.x, 100.0f);
    // The button given at 200.5 starts at 200, and its bottom edge is 100 + 32 = 132.
    EXPECT_FLOAT_EQ(vertices[4].position.x, 200.0f);
    EXPECT_FLOAT_EQ(vertices[6].position.y, 132.0f);
    // Each quad is two triangles, 0-1-2 and 0-2-3, offset by four per quad.
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(mesh->GetIndices(), indices);
    ASSERT_EQ(mesh->GetLocalVertices().size(), vertices.size());
    EXPECT_EQ(mesh->GetLocalVertices()[6].position.y, vertices[6].position.y);
}

// Texture rectangles are cut in the texture's own width and height (256 by
// 128 here), so a swapped height shows in every v coordinate.
TEST_F(ScreenLoading, CutsTextureRectanglesInTheTexturesWidthAndHeight)
{
    InterfaceFileWriter writer = Screen();
    // The panel's rectangle from (32, 16), 64 wide and 96 tall, gives u 32/256 = 0.125 and v
    // 16/128 = 0.125 at the top left, and (32+64)/256 = 0.375 and (16+96)/128 = 0.875 at the
    // bottom right.
    writer.AddWindow({"panel", 0.5f, 0.5f, 40, 30, 32, 16, 64, 96, "", ""});
    writer.AddButton({"ok", 100.5f, 0.5f, 64, 32, 0, 32, 64, 32, "", ""}, {"ok_h", 0, 0, 64, 32, 64, 64, 64, 32, "", ""},
                     {"ok_p", 0, 0, 64, 32, 128, 64, 64, 32, "", ""});
    writer.AddWindow({"cursor", 0.5f, 0.5f, 16, 16, 128, 96, 16, 16, "", ""});
    CPInterface* screen = LoadScreen(writer);
    struct Corner {
        const char* what;
        const Vertex48& vertex;
        float u;
        float v;
    };
    CPButton* ok = dynamic_cast<CPButton*>(screen->GetElements()["ok"].Get());
    ASSERT_NE(ok, nullptr);
    const std::vector<Vertex48>& drawn = screen->GetRenderObject()->GetWorldVertices();
    // Only the panel and the ok button are drawn; the cursor window becomes its own object, not a
    // drawn element.
    ASSERT_EQ(drawn.size(), 8u);
    const Vertex48* normal = ok->GetVertices();
    // The point (110, 10) lies inside the button, from 100 to 164 across and 0 to 32 down, so it
    // switches the button to its hover look.
    ok->OnMouseOver(110.0f, 10.0f);
    const Vertex48* hover = ok->GetVertices();
    const std::vector<Vertex48>& cursor =
        dynamic_cast<CPRenderObject*>(screen->GetCursor()->GetComponent())->GetLocalVertices();
    const Corner corners[] = {
        {"window top left", drawn[0], 0.125f, 0.125f},     {"window bottom right", drawn[2], 0.375f, 0.875f},
        {"button top left", normal[0], 0.0f, 0.25f},        {"button bottom right", normal[2], 0.25f, 0.5f},
        {"hover look top left", hover[0], 0.25f, 0.5f},     {"hover look bottom right", hover[2], 0.5f, 0.75f},
        {"cursor top left", cursor[0], 0.5f, 0.75f},        {"cursor bottom right", cursor[2], 0.5625f, 0.875f},
    };
    for (const Corner& corner : corners) {
        EXPECT_FLOAT_EQ(corner.vertex.tex0.x, corner.u) << corner.what;
        EXPECT_FLOAT_EQ(corner.vertex.tex0.y, corner.v) << corner.what;
    }
}

// One screen's mesh is drawn with 16-bit indices: the visible elements past
// the first 16384 are left out, and the screen says so.
TEST_F(ScreenLoading, DrawsAtMost16384Elements)
{
    InterfaceFileWriter writer = Screen();
    // Adds one window more than kMaxElements.
    for (int i = 0; i <= CPInterface::kMaxElements; ++i) writer.AddWindow(Line("w", 0.5f, 0.5f, 2, 2));
    CPInterface* screen = LoadScreen(writer);
    EXPECT_TRUE(Logged());
    CPRenderObject* mesh = screen->GetRenderObject();
    // 16384 quads give 4 × 16384 = 65536 vertices and 6 × 16384 = 98304 indices, so the last index
    // is 65535, the highest 16-bit value.
    EXPECT_EQ(mesh->GetVertexCount(), 65536);
    ASSERT_EQ(mesh->GetIndices().size(), 98304u);
    EXPECT_EQ(mesh->GetIndices().back(), 65535);

    // The buffers are made again at every move of the pointer: the overflow
    // is told as it begins, not again while it lasts.
    ClearInterfaceLog();
    screen->UpdateBuffers();
    EXPECT_FALSE(Logged()) << "told again while it lasts";

    // Hiding one window leaves exactly 16384 visible ones, which all fit.
    screen->GetDrawList().front()->visible = false;
    screen->UpdateBuffers();
    EXPECT_FALSE(Logged()) << "16384 visible elements all fit";
    EXPECT_EQ(mesh->GetVertexCount(), 65536);

    // Showing that window again crosses the limit once more, which counts as a new overflow.
    screen->GetDrawList().front()->visible = true;
    screen->UpdateBuffers();
    EXPECT_EQ(GetInterfaceLog().size(), 1u) << "an overflow that begins again is told again";
}

TEST_F(ScreenLoading, MakesTheCursorWindowIntoTheCursorObject)
{
    WriteFile("Data\\Effects\\interface.fx", "effect technique main");
    InterfaceFileWriter writer = Screen();
    // A window named "cursor", 32 wide and 24 tall.
    writer.AddWindow(Line("cursor", 0.5f, 0.5f, 32, 24));
    CPInterface* screen = LoadScreen(writer);
    // The cursor window is neither drawn by the screen nor kept among its elements; it becomes a
    // child object stored in the cursor map.
    EXPECT_TRUE(screen->GetDrawList().empty());
    EXPECT_EQ(screen->GetElements().count("cursor"), 0u);
    CPGameObject* cursor = screen->GetCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(screen->GetCursors()["cursor"].Get(), cursor);
    EXPECT_EQ(screen->GetChildByName("cursor").Get(), cursor);
    CPRenderObject* mesh = dynamic_cast<CPRenderObject*>(cursor->GetComponent());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4);
    // The cursor's local right edge equals its width of 32.
    EXPECT_FLOAT_EQ(mesh->GetLocalVertices()[2].position.x, 32.0f);
    RefPtr<CPMaterial> material;
    mesh->GetMaterial(material);
    EXPECT_EQ(material->GetType(), 205);
    ASSERT_EQ(cursor->GetParts().size(), 1u);
    // The cursor has a single part centred halfway down its height of 24, at 12.
    EXPECT_FLOAT_EQ(cursor->GetParts()[0].GetCentre().y, 12.0f);
}

TEST_F(ScreenLoading, PlacesTextsByAnchorAndFillsThemFromTheLocalisedTexts)
{
    // The anchored text below is placed against this 800 by 600 screen.
    SetScreenSize(800, 600);
    AddTestFont("small");
    gameData.texts["title"] = "AB";
    InterfaceFileWriter writer = Screen();
    // Text line arguments are the name, font, x, y, key into gameData.texts, and anchor; "rd"
    // anchors the caption.
    writer.AddText("caption", "small", 1000, 700, "title", "rd");
    writer.AddText("plain", "small", 10, 20, "missing", "");
    CPInterface* screen = LoadScreen(writer);

    const FontDesc& caption = screen->GetTexts()["caption"];
    // Anchored this way, the caption given at (1000, 700) lands at (776.5, 532.5).
    EXPECT_FLOAT_EQ(caption.x, 776.5f);
    EXPECT_FLOAT_EQ(caption.y, 532.5f);
    // The FontDesc's own text stays empty; the two quads below are drawn from the localised text
    // "AB".
    EXPECT_TRUE(caption.text.empty());
    CPRenderObject* mesh = dynamic_cast<CPRenderObject*>(caption.textObject->GetComponent());
    ASSERT_EQ(mesh->GetVertexCount(), 8);
    EXPECT_FLOAT_EQ(mesh->GetWorldVertices()[0].position.x, 776.5f);
    EXPECT_EQ(caption.textObject->GetParent().Get(), screen);
    // A key missing from the localised texts draws nothing.
    EXPECT_EQ(dynamic_cast<CPRenderObject*>(screen->GetTexts()["plain"].textObject->GetComponent())->GetVertexCount(),
              0);
    // Looking up the missing key leaves an entry for it in gameData.texts.
    EXPECT_EQ(gameData.texts.count("missing"), 1u);
}

TEST_F(ScreenLoading, BuildsEditBoxesWithTheirInitialTextAndCaret)
{
    AddTestFont("small");
    InterfaceFileWriter writer = Screen();
    // Edit box arguments are the name, x, y, font, maximum length, anchor and initial text.
    writer.AddEditBox("player", 10, 20, "small", 8, "lu", "AB");
    writer.AddEditBox("empty", 10, 60, "small", 8, "", "");
    CPInterface* screen = LoadScreen(writer);
    ASSERT_EQ(screen->GetEditBoxes().size(), 2u);
    CPEditBox* player = screen->GetEditBoxes()["player"].Get();
    EXPECT_EQ(player->GetText(), "AB");
    EXPECT_EQ(player->GetMaxLength(), 8);
    // Each edit box also has an entry in the screen's texts, and its x of 10 is stored at 10.5.
    EXPECT_FLOAT_EQ(screen->GetTexts()["player"].x, 10.5f);
    CPRenderObject* mesh = dynamic_cast<CPRenderObject*>(player->GetFont().textObject->GetComponent());
    // 12 vertices are the quads of "AB" plus the caret.
    EXPECT_EQ(mesh->GetVertexCount(), 12) << "\"AB_\"";
    CPEditBox* empty = screen->GetEditBoxes()["empty"].Get();
    // An empty box still draws its caret: one quad.
    EXPECT_EQ(dynamic_cast<CPRenderObject*>(empty->GetFont().textObject->GetComponent())->GetVertexCount(), 4);
}

TEST_F(ScreenLoading, SubmitsItsLightWhileTheTableHasRoom)
{
    InterfaceFileWriter writer = Screen();
    writer.SetLight("on", 0, 0, -1, 1, 1, 1, false);
    // Fills the light table with 20 lights before the screens add theirs.
    for (int i = 0; i < 20; ++i) render.AddLight(D3DLIGHT9());
    std::vector<CPInterface*> lit;
    for (int i = 0; i < 11; ++i) lit.push_back(LoadScreen(writer));
    for (CPInterface* screen : lit) screen->Update();
    // Eleven lit screens update, but the count stops at 30, so only ten of them are added and the
    // last one added is directional.
    EXPECT_EQ(render.GetLightCount(), 30);
    EXPECT_EQ(render.GetLight(29).Type, D3DLIGHT_DIRECTIONAL);
}

TEST_F(ScreenLoading, SubmitsNoLightWhileItIsOff)
{
    InterfaceFileWriter writer = Screen();
    writer.SetLight("off", 0, 0, -1, 1, 1, 1, false);
    CPInterface* screen = LoadScreen(writer);
    const int before = render.GetLightCount();
    screen->Update();
    // A screen whose light is off adds nothing to the table.
    EXPECT_EQ(render.GetLightCount(), before);
}

TEST_F(ScreenLoading, QueuesItselfWithItsVisibleChildren)
{
    AddTestFont("small");
    InterfaceFileWriter writer = Screen();
    writer.AddWindow(Line("back", 0, 0, 10, 10));
    writer.AddWindow(Line("cursor", 0, 0, 8, 8));
    writer.AddText("caption", "small", 0, 0, "title", "");
    CPInterface* screen = LoadScreen(writer);
    // A buffer with no device buffers behind it, enough for the queue to collect frame blocks.
    CPIVertexBuffer buffer(std::vector<IDirect3DVertexBuffer9*>(), std::vector<IDirect3DIndexBuffer9*>(), 0, 0, false);
    CPRenderQueue queue(&buffer);
    render.SetRenderQueue(&queue);
    screen->Update();
    RefPtr<CPMaterial> screenMaterial;
    screen->GetRenderObject()->GetMaterial(screenMaterial);
    EXPECT_NE(queue.GetFrameBlock(screenMaterial.Get()), nullptr);
    // The screen's mesh, the cursor object and the caption's text each queue under their own
    // material.
    EXPECT_EQ(queue.GetFrameBlockCount(), 3) << "screen, cursor and font materials";
    queue.ClearFrame();
    // The queue lives on this stack frame, so the render is pointed away from it before it goes.
    render.SetRenderQueue(nullptr);
}

// One damaged screen file: a label, its text, and how many elements should still be drawn.
struct CorruptScreen {
    const char* what;
    const char* text;
    size_t elements;
};

class CorruptScreens : public ScreenLoading, public testing::WithParamInterface<CorruptScreen> {};

TEST_P(CorruptScreens, LogAndKeepWhatIsWhole)
{
    CPInterface* screen = LoadScreenText(GetParam().text);
    EXPECT_TRUE(Logged()) << GetParam().what;
    EXPECT_EQ(screen->GetDrawList().size(), GetParam().elements) << GetParam().what;
    screen->UpdateBuffers();
    // After a rebuild, the mesh holds four vertices for each element kept.
    EXPECT_EQ(screen->GetRenderObject()->GetVertexCount(), static_cast<int>(4 * GetParam().elements));
}

// A trailing "window" with no element line is dropped while the earlier window stays. A button
// needs three lines, so two make nothing. A texture width of 0 or "256px", a short window line,
// and a "nan" number each still keep their window. Damaged light, text and edit box lines leave
// the draw list empty.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CorruptScreens,
    testing::Values(CorruptScreen{"empty file", "", 0}, CorruptScreen{"receiver only", "menu\n", 0},
                    CorruptScreen{"no light line", "menu\nmenu.tga,256,128\n", 0},
                    CorruptScreen{"window without its line", "menu\nt.tga,256,128\nlight,off\nwindow\na 0,0,1,1,0,0,1,1\nwindow\n", 1},
                    CorruptScreen{"button with two of three lines",
                                  "menu\nt.tga,256,128\nlight,off\nbutton\nb 0,0,1,1,0,0,1,1\nb_h 0,0,1,1,0,0,1,1\n", 0},
                    CorruptScreen{"texture of width 0", "menu\nt.tga,0,128\nlight,off\nwindow\na 0,0,1,1,0,0,1,1\n", 1},
                    CorruptScreen{"short window line", "menu\nt.tga,256,128\nlight,off\nwindow\na 0,0\n", 1},
                    CorruptScreen{"light on without numbers", "menu\nt.tga,256,128\nlight,on\n", 0},
                    CorruptScreen{"text without key", "menu\nt.tga,256,128\nlight,off\ntext\nt small,0,0\n", 0},
                    CorruptScreen{"edit box without length", "menu\nt.tga,256,128\nlight,off\ntextedit\ne 0,0,small\n", 0},
                    CorruptScreen{"text at the end", "menu\nt.tga,256,128\nlight,off\ntextedit\n", 0},
                    CorruptScreen{"texture width with trailing text", "menu\nt.tga,256px,128\nlight,off\nwindow\na 0,0,1,1,0,0,1,1\n", 1},
                    CorruptScreen{"light number not a number", "menu\nt.tga,256,128\nlight,on,0,0,-1,1,abc,1\n", 0},
                    CorruptScreen{"window number not a number", "menu\nt.tga,256,128\nlight,off\nwindow\na 0,nan,1,1,0,0,1,1\n", 1}));

// The C library would read "5x" as 5, "0x9" as 0 or 9 and "8.9" as 8.
TEST_F(ScreenLoading, TextAndEditBoxNumbersThatAreNotDecimalReadAsZeroWithALogLineEach)
{
    AddTestFont("small");
    // A text line is its name, then font, x, y and key; an edit box line is its name, then x, y,
    // font and maximum length.
    CPInterface* screen =
        LoadScreenText("menu\nt.tga,256,128\nlight,off\ntext\nt small,5x,20,key\ntextedit\ne 10,0x9,small,8.9\n");
    // "5x" reads as 0, and texts are stored half a pixel higher, at 0.5.
    EXPECT_FLOAT_EQ(screen->GetTexts()["t"].x, 0.5f);
    EXPECT_FLOAT_EQ(screen->GetTexts()["t"].y, 20.5f);
    EXPECT_FLOAT_EQ(screen->GetTexts()["e"].x, 10.5f);
    EXPECT_FLOAT_EQ(screen->GetTexts()["e"].y, 0.5f);
    ASSERT_EQ(screen->GetEditBoxes().count("e"), 1u);
    // "8.9" makes the maximum length 0.
    EXPECT_EQ(screen->GetEditBoxes()["e"]->GetMaxLength(), 0);
    std::vector<std::string> numberLines;
    for (const std::string& line : GetInterfaceLog()) {
        if (line.find("is not a decimal number") != std::string::npos) numberLines.push_back(line);
    }
    const std::vector<std::string> expected = {
        "Data\\Interface\\menu1024.int:5: \"5x\" is not a decimal number; it reads as 0",
        "Data\\Interface\\menu1024.int:7: \"0x9\" is not a decimal number; it reads as 0",
        "Data\\Interface\\menu1024.int:7: \"8.9\" is not a decimal number; it reads as 0"};
    EXPECT_EQ(numberLines, expected);
}

TEST_F(ScreenLoading, MissingFileLeavesAnEmptyWorkingScreen)
{
    // The screen is loaded directly rather than through LoadScreen, so it is added to `screens` to
    // be owned.
    screens.emplace_back(new CPInterface());
    CPInterface* screen = screens.back().get();
    screen->Load("absent", kScreenNumber);
    EXPECT_TRUE(Logged());
    // A missing file still names the screen and leaves it with an empty mesh and no material.
    EXPECT_EQ(screen->GetName(), "absent");
    EXPECT_EQ(screen->GetRenderObject()->GetVertexCount(), 0);
    RefPtr<CPMaterial> material;
    screen->GetRenderObject()->GetMaterial(material);
    EXPECT_FALSE(material);
    // Even with nothing loaded, activating the screen starts it.
    screen->Activate(450);
    EXPECT_TRUE(screen->IsStarted());
}

TEST_F(ScreenLoading, ScreensJoinAndLeaveTheListInOrder)
{
    const size_t before = InterfaceList.size();
    LoadScreen(Screen(), "one");
    LoadScreen(Screen(), "two");
    ASSERT_EQ(InterfaceList.size(), before + 2);
    // Loading appends each screen to the global list in load order.
    EXPECT_EQ(InterfaceList.back(), screens.back().get());
    // Erasing the first owned screen destroys it, and the list loses it, keeping "two" last.
    screens.erase(screens.begin());
    EXPECT_EQ(InterfaceList.size(), before + 1);
    EXPECT_EQ(InterfaceList.back()->GetName(), "two");
}

} // namespace
