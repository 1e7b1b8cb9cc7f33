/*
 * Keeps one sky drawable's vertices, indices, texture and two effects on the Direct3D 9 device,
 * and draws it. SetGeometry stores the source and working lists, makes the two fixed-size managed
 * buffers on first use and uploads them. TransformVertices rewrites only the working positions in
 * memory; in this file only SetGeometry uploads, so an owner passes keepWorking to push a
 * transformed working list. Draw hands the object to the global g_VertexDrawer, which picks the
 * second effect, the first effect or the fixed pipeline. Textures that fail to load are told once
 * per path, through a set of names that objects can share.
 */
#include "DynamicSky/VertexObject.h"

#include "DynamicSky/SkyLog.h"
#include "Render/EffectFactory.h"
#include "Render/PRender.h"
#include "Render/TextureAsker.h"
#include "core/PDXErrorLog.h"
#include "core/PDataFile.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <cstring>

// The one drawer that every CPVertexObject::Draw goes through; the host must hand it a device
// before drawing, or each draw answers E_FAIL.
CPVertexDrawer g_VertexDrawer;

namespace {

// Passed with a line number to ReportDXError, so a report names this source and the step that
// failed.
const char* const kSourceFile = "DynamicSky/VertexObject";
// The report lines by which a failed texture, effect and second effect are
// told apart in the error report.
const int kTextureErrorLine = 50;
const int kEffectErrorLine = 114;
const int kSecondEffectErrorLine = 149;

// Filter for the mip levels that D3DX builds when it creates a texture from a file.
const DWORD kMipFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
// The buffers are sized for the largest geometry allowed: 20000 vertices of 48 bytes is 960000
// bytes, and 60000 16-bit indices is 120000 bytes.
const UINT kVertexBufferBytes = CPVertexObject::kMaxVertices * sizeof(Vertex48);
const UINT kIndexBufferBytes = CPVertexObject::kMaxIndices * sizeof(uint16_t);
const char* const kTextureParameter = "tex0";
// What is drawn in place of a texture that does not load: the object keeps
// what it held.
const char* const kTextureBeforeStays = "the texture shown before stays in its place";
const char* const kDrawnWithoutTexture = "it is drawn without a texture";
// The index count divided by this gives the triangle count: 60000 indices make 20000 triangles,
// and any one or two leftover indices are not drawn.
const UINT kTriangleCorners = 3;

// Nulls the pointer after the release, so the destructor or a later load does not release the same
// object a second time.
template <class T>
void ReleaseAndClear(T*& resource)
{
    if (resource) resource->Release();
    resource = nullptr;
}

// The point transformed by m, divided by w, as D3DXVec3TransformCoord
// gives it, kept in line for the per-frame loops.
void TransformCoord(D3DXVECTOR3& out, const D3DXVECTOR3& point, const D3DXMATRIX& m)
{
    // With an identity matrix w is 1 and the point comes out unchanged; a translation of (1,2,3)
    // in the fourth row moves (0,0,0) to (1,2,3).
    const float inverseW = 1.0f / (point.x * m._14 + point.y * m._24 + point.z * m._34 + m._44);
    out.x = (point.x * m._11 + point.y * m._21 + point.z * m._31 + m._41) * inverseW;
    out.y = (point.x * m._12 + point.y * m._22 + point.z * m._32 + m._42) * inverseW;
    out.z = (point.x * m._13 + point.y * m._23 + point.z * m._33 + m._43) * inverseW;
}

// Null when there is no renderer; CreateBuffers tests for this, while the texture and effect loads
// pass the device on as it is.
IDirect3DDevice9* RenderDevice()
{
    CPRender* render = GetRender();
    return render ? render->GetDevice() : nullptr;
}

} // namespace

CPVertexObject::CPVertexObject()
    : m_texture(nullptr),
      m_effect(nullptr),
      m_secondEffect(nullptr),
      m_useSecondEffect(false),
      m_vertexBuffer(nullptr),
      m_indexBuffer(nullptr),
      m_colourFromTexture(false),
      m_tellsTextures(true),
      m_toldTextures(std::make_shared<std::unordered_set<std::string>>())
{
    // The drawer sets the identity world matrix itself at each draw.
    D3DXMatrixIdentity(&m_world);
}

CPVertexObject::~CPVertexObject()
{
    ReleaseAndClear(m_texture);
    ReleaseAndClear(m_effect);
    ReleaseAndClear(m_secondEffect);
    ReleaseAndClear(m_indexBuffer);
    ReleaseAndClear(m_vertexBuffer);
}

// Only the effects are passed the lost and reset events; the texture and both buffers live in the
// managed pool, which Direct3D restores across a reset.
void CPVertexObject::OnLostDevice()
{
    if (m_effect) m_effect->OnLostDevice();
    if (m_secondEffect) m_secondEffect->OnLostDevice();
}

void CPVertexObject::OnResetDevice()
{
    if (m_effect) m_effect->OnResetDevice();
    if (m_secondEffect) m_secondEffect->OnResetDevice();
}

int CPVertexObject::LoadTexture(const std::string& path)
{
    CPDataFile file(path, false);
    if (FAILED(file.Load())) {
        TellTextureNotLoaded(path, TextureAsker::kDoesNotOpen);
        return 0;
    }
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        RenderDevice(), file.GetData(), static_cast<UINT>(file.GetDataSize()), D3DX_DEFAULT,
        D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, kMipFilter, 0,
        nullptr, nullptr, &texture);
    // On failure m_texture is not touched, so the texture held before stays in use.
    if (ReportDXError(result, kSourceFile, kTextureErrorLine)) {
        TellTextureNotLoaded(path, TextureAsker::kNoImage);
        return result;
    }
    // The old texture is released only once the new one exists.
    ReleaseAndClear(m_texture);
    m_texture = texture;
    return result;
}

// Once per name, as the texture cache tells its own: a sky quad loads its
// textures again each time it moves on to the next one, and quads may name
// the same texture.
void CPVertexObject::TellTextureNotLoaded(const std::string& path, const char* why)
{
    // insert's second is false for a path already in the set, so a repeated path is not told
    // again; with m_tellsTextures false nothing is told or recorded.
    if (!m_tellsTextures || !m_toldTextures->insert(path).second) return;
    // The wording follows what is held at this moment: a dome's first failed load holds nothing
    // and reads "drawn without a texture", while a quad that loaded an earlier texture reads that
    // the one before stays.
    TextureAsker::TellNotLoaded(GetSkyLog(), path, why, m_texture ? kTextureBeforeStays : kDrawnWithoutTexture);
}

void CPVertexObject::ShareToldTextures(const CPVertexObject& owner)
{
    // Both objects now point at one set; the names this object had recorded before are not in the
    // set it now uses.
    m_toldTextures = owner.m_toldTextures;
}

int CPVertexObject::LoadEffect(const std::string& path)
{
    return LoadEffectInto(m_effect, path, kEffectErrorLine);
}

int CPVertexObject::LoadSecondEffect(const std::string& path)
{
    return LoadEffectInto(m_secondEffect, path, kSecondEffectErrorLine);
}

int CPVertexObject::LoadEffectInto(ID3DXEffect*& effect, const std::string& path, int errorLine)
{
    // The effect is released before the file is read, so a failed load leaves the slot empty: Draw
    // then falls back to the fixed pipeline for the first effect, and answers E_FAIL for the
    // second when it is selected.
    ReleaseAndClear(effect);
    CPDataFile file(path, false);
    HRESULT result = file.Load();
    if (FAILED(result)) return result;
    result = GetEffectFactory().CreateEffect(
        RenderDevice(), file.GetData(), static_cast<UINT>(file.GetDataSize()), nullptr, &effect);
    if (ReportDXError(result, kSourceFile, errorLine)) {
        // Cleared so that nothing from the failed creation is held or drawn.
        effect = nullptr;
        return result;
    }
    D3DXHANDLE technique = nullptr;
    // With null as the start, the search begins at the effect's first technique.
    effect->FindNextValidTechnique(nullptr, &technique);
    effect->SetTechnique(technique);
    return result;
}

bool CPVertexObject::CreateBuffers()
{
    // Both buffers are made once at their maximum size, so any later geometry within the limits
    // fits without making them again.
    if (m_vertexBuffer && m_indexBuffer) return true;
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return false;
    if (!m_vertexBuffer) {
        HRESULT result =
            device->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY, kVertex48FVF,
                                       D3DPOOL_MANAGED, &m_vertexBuffer, nullptr);
        if (ReportDXError(result, kSourceFile, __LINE__)) m_vertexBuffer = nullptr;
    }
    if (!m_indexBuffer) {
        HRESULT result =
            device->CreateIndexBuffer(kIndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, &m_indexBuffer, nullptr);
        if (ReportDXError(result, kSourceFile, __LINE__)) m_indexBuffer = nullptr;
    }
    // If one creation failed, the other buffer is kept, and the next call tries only the missing
    // one.
    return m_vertexBuffer && m_indexBuffer;
}

int CPVertexObject::SetGeometry(const std::vector<Vertex48>& vertices,
                                const std::vector<uint16_t>& indices, bool keepWorking)
{
    // The limits and the buffers are checked before anything is stored, so a refused geometry
    // keeps the previous lists.
    if (vertices.size() > kMaxVertices || indices.size() > kMaxIndices) return E_FAIL;
    if (!CreateBuffers()) return E_FAIL;
    m_sourceVertices = vertices;
    // With keepWorking, the previous working list stays, even at a different length; Upload
    // reconciles the two lengths.
    if (!keepWorking) m_workingVertices = vertices;
    m_indices = indices;
    return Upload();
}

// The working list may be shorter than the source list when the owner kept
// an older one; the source fills in the vertices it lacks.
HRESULT CPVertexObject::Upload()
{
    const UINT vertexBytes = static_cast<UINT>(m_sourceVertices.size() * sizeof(Vertex48));
    const UINT indexBytes = static_cast<UINT>(m_indices.size() * sizeof(uint16_t));
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // Only the bytes the current lists need are locked and written.
    HRESULT result = m_vertexBuffer->Lock(0, vertexBytes, &vertexMemory, 0);
    if (ReportDXError(result, kSourceFile, __LINE__)) return result;
    result = m_indexBuffer->Lock(0, indexBytes, &indexMemory, 0);
    // The vertex buffer, already locked, is unlocked before returning.
    if (ReportDXError(result, kSourceFile, __LINE__)) {
        m_vertexBuffer->Unlock();
        return result;
    }
    // For example, with 3 working and 5 source vertices, vertices 0 to 2 come from the working
    // list and 3 to 4 from the source.
    const size_t working = std::min(m_workingVertices.size(), m_sourceVertices.size());
    Vertex48* destination = static_cast<Vertex48*>(vertexMemory);
    if (working) std::memcpy(destination, m_workingVertices.data(), working * sizeof(Vertex48));
    std::copy(m_sourceVertices.begin() + working, m_sourceVertices.end(), destination + working);
    // An empty index list skips the copy.
    if (indexBytes) std::memcpy(indexMemory, m_indices.data(), indexBytes);
    m_indexBuffer->Unlock();
    m_vertexBuffer->Unlock();
    return D3D_OK;
}

int CPVertexObject::TransformVertices(const D3DXMATRIX& m)
{
    // Only the vertices the two lists share are transformed.
    const size_t count = std::min(m_workingVertices.size(), m_sourceVertices.size());
    for (size_t index = 0; index < count; ++index) {
        TransformCoord(m_workingVertices[index].position, m_sourceVertices[index].position, m);
    }
    return 0;
}

int CPVertexObject::Draw(float)
{
    return g_VertexDrawer.Draw(*this);
}

CPVertexDrawer::CPVertexDrawer() : m_device(nullptr) {}

int CPVertexDrawer::Draw(const CPVertexObject& object)
{
    if (!m_device) return E_FAIL;
    m_device->SetFVF(kVertex48FVF);
    m_device->SetIndices(object.m_indexBuffer);
    m_device->SetStreamSource(0, object.m_vertexBuffer, 0, sizeof(Vertex48));
    // Sky vertices are placed in world space already; the device may still
    // hold the world matrix of the last part drawn.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_device->SetTransform(D3DTS_WORLD, &identity);
    // When the second effect is chosen but missing, the draw fails and does not fall back to the
    // first effect or the fixed pipeline.
    if (object.m_useSecondEffect) {
        if (!object.m_secondEffect) return E_FAIL;
        return DrawWithEffect(object, object.m_secondEffect);
    }
    if (!object.m_effect) return DrawWithoutEffect(object);
    return DrawWithEffect(object, object.m_effect);
}

HRESULT CPVertexDrawer::DrawPrimitives(const CPVertexObject& object)
{
    // The vertex range runs from 0 over the working list's length.
    return m_device->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(object.m_workingVertices.size()), 0,
        static_cast<UINT>(object.m_indices.size() / kTriangleCorners));
}

// The fixed pipeline: the object's own texture (no other draw's), no
// lighting, blended by alpha.
HRESULT CPVertexDrawer::DrawWithoutEffect(const CPVertexObject& object)
{
    // SELECTARG1 takes the colour from the texture alone; MODULATE multiplies it by the vertex
    // diffuse. Alpha is texture times diffuse in both cases.
    const DWORD colourOperation = object.m_colourFromTexture ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
    m_device->SetTexture(0, object.m_texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, colourOperation);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // These states are set on each draw, because other parts may have changed them, and they stay
    // set afterwards.
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return DrawPrimitives(object);
}

HRESULT CPVertexDrawer::DrawWithEffect(const CPVertexObject& object, ID3DXEffect* effect)
{
    effect->SetTexture(kTextureParameter, object.m_texture);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    // Stays E_FAIL when the effect reports no passes; otherwise it holds the last pass's result.
    HRESULT result = E_FAIL;
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        result = DrawPrimitives(object);
        effect->EndPass();
    }
    effect->End();
    return result;
}
