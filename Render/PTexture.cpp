/*
 * Loads textures for the renderer and shares them through one global cache, which also shares
 * blocks of textures. A request is parsed into a file name and options, checked against the
 * folders, turned into a path under Data\Textures, and read into a 2D or cube Direct3D texture.
 * When a texture fails to load, its reason is kept and the cache's lookup is given the error
 * texture's name to use in its place, with the failure logged once per file name. Textures and
 * blocks remove themselves from the cache when destroyed, and the cache frees every block before
 * its textures.
 */
#include "Render/PTexture.h"

#include "Render/PRender.h"
#include "Render/RenderLog.h"
#include "Render/ResourceRequest.h"
#include "Render/TextureAsker.h"
#include "core/PDataFile.h"
#include "core/PDXErrorLog.h"
#include "core/Settings.h"
#include "core/StringUtils.h"

#include <d3dx9tex.h>

// Null until a cache is installed; GetTextureCache() callers check for null before use.
CPTextureCache* g_pTextureCache = nullptr;
const char* const CPTextureCache::kErrorTexture = "error.tga";

CPTextureCache* GetTextureCache()
{
    return g_pTextureCache;
}

namespace {

const char* const kSourceFile = "Render/PTexture";
const char* const kTextureFolder = "Data\\Textures\\";
const char* const kTypeNamePrefix = "CPTexture - ";
const char* const kNoMipOption = "nomip";
const char* const kCubeOption = "cube";

const char* const kJpegExtension = "jpg";
const size_t kExtensionLength = 3;

const UINT kFullMipChain = D3DX_DEFAULT;
const UINT kSingleMipLevel = 1;
const DWORD kMipFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
// A g_texlod of -1 means no level of detail is forced on loaded textures.
const int kTexLodUnset = -1;

// No failure yet, and what stands in for a texture that does not load, as
// the game log tells it.
const char* const kNoFailure = "";
const char* const kErrorTextureDrawn = "error.tga is drawn in its place";
const char* const kNothingDrawn = "error.tga does not load either, so it is drawn without a texture";

// The name with "jpg" in place of its last three characters, so that a
// ".tga" that is nowhere, on disk or in a pack archive, is looked for as
// ".jpg".
std::string JpegTwin(const std::string& fileName)
{
    // For example, "car.tga" becomes "car.jpg"; the size check in TexturePath keeps names of three
    // characters or fewer out of here.
    return fileName.substr(0, fileName.size() - kExtensionLength) + kJpegExtension;
}

std::string TexturePath(const std::string& fileName)
{
    const std::string path = kTextureFolder + fileName;
    // The jpg name is returned without checking that it exists, so a missing file is reported when
    // it is opened.
    if (fileName.size() > kExtensionLength && !IsDataFilePresent(path)) {
        return kTextureFolder + JpegTwin(fileName);
    }
    return path;
}

// Cube and 2D textures both answer the size of a level this way.
template <class Texture>
void ReadLevelSize(Texture* texture, int& width, int& height)
{
    D3DSURFACE_DESC description;
    // On failure the width and height keep their earlier values, zero for a new texture.
    if (FAILED(texture->GetLevelDesc(0, &description))) return;
    width = static_cast<int>(description.Width);
    height = static_cast<int>(description.Height);
}

IDirect3DDevice9* RenderDevice()
{
    CPRender* render = GetRender();
    // Without a renderer the device is null, which is what D3DX is then given.
    return render ? render->GetDevice() : nullptr;
}

} // namespace

CPTexture::CPTexture()
    : m_texture(nullptr),
      m_cubeTexture(nullptr),
      m_cube(false),
      m_width(0),
      m_height(0),
      m_videoTexture(false),
      m_typeName(kTypeNamePrefix),
      m_loadFailure(kNoFailure)
{
}

// Leaves the cache by identity: the texture may sit under a key other than
// its own name (a fallback), and another texture may hold its name as key.
CPTexture::~CPTexture()
{
    ReleaseTextures();
    if (GetTextureCache()) GetTextureCache()->RemoveTexture(this);
}

int CPTexture::GetObjectSize()
{
    return sizeof(*this);
}

const char* CPTexture::GetTypeName()
{
    return m_typeName.c_str();
}

bool CPTexture::Load(const std::string& request)
{
    const ResourceRequest parsed = ParseResourceRequest(request);
    m_name = request;
    m_typeName = kTypeNamePrefix + request;
    // Clearing the reason first means a later successful Load leaves no earlier failure behind.
    m_loadFailure = kNoFailure;
    if (!IsNameInsideFolder(parsed.fileName)) return Fail(TextureAsker::kOutsideFolders);
    const std::string path = TexturePath(parsed.fileName);

    const bool noMip = parsed.HasOption(kNoMipOption);
    // "nomip" gives one level and also skips the forced level of detail; otherwise D3DX builds the
    // whole mip chain.
    const UINT mipLevels = noMip ? kSingleMipLevel : kFullMipChain;
    CPDataFile file(path, false);
    if (FAILED(file.Load())) return Fail(TextureAsker::kDoesNotOpen);

    const UINT size = static_cast<UINT>(file.GetDataSize());
    const bool cube = parsed.HasOption(kCubeOption);
    if (cube) m_cube = true;
    const bool created = cube ? CreateCubeTexture(file.GetData(), size, mipLevels)
                              : Create2DTexture(file.GetData(), size, mipLevels, !noMip);
    if (!created) return Fail(TextureAsker::kNoImage);
    return true;
}

bool CPTexture::Fail(const char* why)
{
    m_loadFailure = why;
    return false;
}

bool CPTexture::Create2DTexture(const void* data, UINT size, UINT mipLevels, bool applyTexLod)
{
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        RenderDevice(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, kMipFilter, 0, nullptr, nullptr, &texture);
    if (ReportDXError(result, kSourceFile, __LINE__)) return false;

    // The old texture is released only after the new one exists, so a failed reload keeps the
    // texture drawn before.
    ReleaseTextures();
    m_texture = texture;
    ReadLevelSize(texture, m_width, m_height);
    // SetLOD makes the device skip mip levels above g_texlod, e.g. 1 drops the largest level.
    if (applyTexLod && g_texlod != kTexLodUnset) texture->SetLOD(static_cast<DWORD>(g_texlod));
    return true;
}

bool CPTexture::CreateCubeTexture(const void* data, UINT size, UINT mipLevels)
{
    IDirect3DCubeTexture9* texture = nullptr;
    HRESULT result = D3DXCreateCubeTextureFromFileInMemoryEx(
        RenderDevice(), data, size, D3DX_DEFAULT, mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_DEFAULT, kMipFilter, 0, nullptr, nullptr, &texture);
    if (ReportDXError(result, kSourceFile, __LINE__)) return false;

    ReleaseTextures();
    m_cubeTexture = texture;
    ReadLevelSize(texture, m_width, m_height);
    return true;
}

void CPTexture::SetVideoTexture(IDirect3DTexture9* texture, const std::string& name)
{
    // Released before m_videoTexture is set, so a texture loaded from a file is still released
    // here; the video texture is then marked so it never is.
    ReleaseTextures();
    m_name = name;
    m_typeName = kTypeNamePrefix + name;
    m_texture = texture;
    m_cube = false;
    m_videoTexture = true;
}

IDirect3DBaseTexture9* CPTexture::GetBaseTexture() const
{
    // The flag picks the field, so a cube texture is returned only when the cube option was given.
    if (m_cube) return m_cubeTexture;
    return m_texture;
}

// A video player's texture is the player's to release.
void CPTexture::ReleaseTextures()
{
    if (!m_videoTexture && m_texture) m_texture->Release();
    if (m_cubeTexture) m_cubeTexture->Release();
    m_texture = nullptr;
    m_cubeTexture = nullptr;
    // Cleared so the next texture set here counts as owned unless it is marked again.
    m_videoTexture = false;
}

CPTextureBlock::CPTextureBlock(const std::vector<RefPtr<CPTexture>>& textures)
    : m_textures(textures)
{
}

CPTextureBlock::~CPTextureBlock()
{
    if (GetTextureCache()) GetTextureCache()->RemoveBlock(this);
}

int CPTextureBlock::GetObjectSize()
{
    return sizeof(*this);
}

const char* CPTextureBlock::GetTypeName()
{
    return "CPTextureBlock";
}

bool CPTextureBlock::Holds(const std::vector<RefPtr<CPTexture>>& textures) const
{
    if (textures.size() != m_textures.size()) return false;
    for (size_t i = 0; i < textures.size(); ++i) {
        // Matching is by identity and order: the same textures in another order are a different
        // block.
        if (textures[i].Get() != m_textures[i].Get()) return false;
    }
    return true;
}

CPTextureCache::CPTextureCache() = default;

CPTextureCache::~CPTextureCache()
{
    // Another cache may have been installed since, so only its own entry is cleared.
    if (g_pTextureCache == this) g_pTextureCache = nullptr;
}

void CPTextureCache::GetTexture(RefPtr<CPTexture>& texture, const std::string& request)
{
    // The callback runs when the request fails to load; it is told whether the error texture
    // loaded in its place.
    texture = FindOrLoad(m_textures, request, kErrorTexture, [&](const CPTexture& failed, bool errorTextureLoaded) {
        TellReplaced(request, failed, errorTextureLoaded);
    });
}

// Once per file name, whoever asks for it again: the first asker is where
// the name is to be mended. A request that names no file is no slip of a
// name and goes untold.
void CPTextureCache::TellReplaced(const std::string& request, const CPTexture& failed, bool errorTextureLoaded)
{
    const std::string fileName = ParseResourceRequest(request).fileName;
    // insert answers false for a name already told, so a second failing request for "car.tga",
    // even with other options, logs nothing.
    if (fileName.empty() || !m_toldFileNames.insert(fileName).second) return;
    TextureAsker::TellNotLoaded(GetRenderLog(), request, failed.GetLoadFailure(),
                                errorTextureLoaded ? kErrorTextureDrawn : kNothingDrawn);
}

void CPTextureCache::GetTextureBlock(RefPtr<CPTextureBlock>& block, std::vector<std::string> names)
{
    // Each name goes through GetTexture, so missing textures are reported and replaced before
    // blocks are compared.
    std::vector<RefPtr<CPTexture>> textures(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        GetTexture(textures[i], names[i]);
    }
    // A linear search: asking twice for the same names returns the same block.
    for (CPTextureBlock* existing : m_blocks) {
        if (existing->Holds(textures)) {
            block = existing;
            return;
        }
    }
    // The cache keeps only a raw pointer; the block's destructor removes it from m_blocks.
    CPTextureBlock* created = new CPTextureBlock(textures);
    m_blocks.push_back(created);
    block = created;
}

void CPTextureCache::RemoveTexture(CPTexture* texture)
{
    EraseEntriesOf(m_textures, texture);
}

void CPTextureCache::RemoveBlock(CPTextureBlock* block)
{
    m_blocks.remove(block);
}

// Blocks hold references to textures, so they go first.
void CPTextureCache::DestroyAll()
{
    std::list<CPTextureBlock*> blocks;
    // Swapping first leaves m_blocks empty, so the RemoveBlock calls from the deleted blocks'
    // destructors do not touch the list being walked.
    blocks.swap(m_blocks);
    for (CPTextureBlock* block : blocks) delete block;
    DestroyEntries(m_textures);
}
