/*
 * Holds the fonts by name and turns a string into a text mesh. Each character other than '^'
 * becomes a quad of four corners, written both into the mesh's world vertices and into its local
 * source copy. The pen advances by the glyph's advance less an overlap, and '^' starts a new line
 * one line height lower. An unknown font is reported once per name, and an overlong text once per
 * manager.
 */
#include "interface/PFontManager.h"

#include "interface/InterfaceLog.h"
#include "interface/QuadMesh.h"

#include "Render/PRenderObject.h"

// Null until something assigns it, and GetFontManager returns it as is.
CPFontManager* g_pFontManager = nullptr;

CPFontManager* GetFontManager()
{
    return g_pFontManager;
}

namespace {

const unsigned char kLineBreak = '^';
// Each glyph starts 2 units left of where the previous one ended.
const float kOverlap = 2.0f;
const uint32_t kOpaqueWhite = 0xFFFFFFFF;

// A glyph corner into the mesh and its source copy: the position and the
// first texture pair from the glyph, the diffuse colour opaque white and
// every other field zero.
inline void WriteTextCorner(Vertex48& vertex, Vertex48& copy, float x, float y, float u, float v)
{
    const VertexFloats position = {x, y, 0.0f, 0.0f};
    const VertexBits colours = {0, 0, kOpaqueWhite, 0};
    const VertexFloats texture = {u, v, 0.0f, 0.0f};
    // Views each vertex as consecutive groups indexed 0, 1 and 2, holding position floats, colour
    // bits and texture floats. Other fields in those groups are written as zero.
    VertexFloats* floats = reinterpret_cast<VertexFloats*>(&vertex);
    VertexBits* bits = reinterpret_cast<VertexBits*>(&vertex);
    VertexFloats* copyFloats = reinterpret_cast<VertexFloats*>(&copy);
    VertexBits* copyBits = reinterpret_cast<VertexBits*>(&copy);
    floats[0] = position;
    bits[1] = colours;
    floats[2] = texture;
    copyFloats[0] = position;
    copyBits[1] = colours;
    copyFloats[2] = texture;
}

} // namespace

void CPFontManager::AddFont(const std::string& name, std::unique_ptr<CPFont> font)
{
    // The name map holds a plain pointer and m_ownedFonts keeps the font alive. Adding a name
    // again repoints the name, while the earlier font stays owned.
    m_fonts[name] = font.get();
    m_ownedFonts.push_back(std::move(font));
}

CPFont* CPFontManager::FindFont(const std::string& name)
{
    // BuildText treats a null result as a font that is unknown.
    return m_fonts[name].Get();
}

RefPtr<CPRenderObject> CPFontManager::BuildText(RefPtr<CPGameObject> textObject, float x, float y,
                                                const std::string& fontName, const std::string& text)
{
    // Only a mesh-kind object whose component is a CPRenderObject can take text.
    if (!textObject || textObject->GetKind() != CPGameObject::kKindMesh) return RefPtr<CPRenderObject>();
    CPRenderObject* mesh = dynamic_cast<CPRenderObject*>(textObject->GetComponent());
    if (!mesh) return RefPtr<CPRenderObject>();
    std::vector<Vertex48>& vertices = mesh->GetWorldVertices();
    std::vector<Vertex48>& source = mesh->GetLocalVertices();
    std::vector<uint16_t>& indices = mesh->GetIndices();
    const CPFont* font = FindFont(fontName);
    if (!font) {
        // Emptying the mesh stops it from drawing the text it held before.
        vertices.clear();
        indices.clear();
        source.clear();
        // The set remembers each name already reported, so one missing font logs only once.
        if (m_unknownFontsTold.insert(fontName).second) {
            LogInterfaceProblem("no font \"%s\" for the text \"%s\"", fontName.c_str(), text.c_str());
        }
        return RefPtr<CPRenderObject>();
    }
    mesh->SetMaterial(font->material);

    size_t quads = 0;
    // Line breaks take no quad, so "AB^C" needs three quads.
    for (unsigned char character : text) {
        if (character != kLineBreak) ++quads;
    }
    // The text is cut to kMaxCharacters quads, and the first cut is reported.
    if (quads > static_cast<size_t>(kMaxCharacters)) {
        if (!m_longTextTold) {
            LogInterfaceProblem("a text longer than %d characters draws its first %d", kMaxCharacters, kMaxCharacters);
        }
        m_longTextTold = true;
        quads = kMaxCharacters;
    }
    vertices.resize(quads * kQuadVertexCount);
    source.resize(quads * kQuadVertexCount);
    SetQuadIndexCount(indices, quads);

    Vertex48* vertex = vertices.data();
    Vertex48* sourceVertex = source.data();
    float penX = x;
    float lineY = y;
    // The loop ends when every vertex is written, not at the end of the text. The vertex count
    // matches the glyphs counted above, so the iterator stays inside the text, and a cut text
    // stops after its last kept glyph.
    for (std::string::const_iterator it = text.begin(); vertex != vertices.data() + vertices.size(); ++it) {
        const unsigned char character = static_cast<unsigned char>(*it);
        if (character == kLineBreak) {
            lineY += font->lineHeight;
            penX = x;
            continue;
        }
        // With the pen at 10 and an advance of 8, the right edge is 18 and the next glyph starts
        // at 16. The corners go top-left, top-right, bottom-right, bottom-left.
        const float right = penX + font->advance[character];
        const float bottom = lineY + font->lineHeight;
        const CPFont::Glyph& glyph = font->glyphs[character];
        WriteTextCorner(*vertex++, *sourceVertex++, penX, lineY, glyph.uLeft, glyph.vTop);
        WriteTextCorner(*vertex++, *sourceVertex++, right, lineY, glyph.uRight, glyph.vTop);
        WriteTextCorner(*vertex++, *sourceVertex++, right, bottom, glyph.uRight, glyph.vBottom);
        WriteTextCorner(*vertex++, *sourceVertex++, penX, bottom, glyph.uLeft, glyph.vBottom);
        penX = right - kOverlap;
    }
    // Returns the same mesh that was filled in.
    return RefPtr<CPRenderObject>(mesh);
}
