/*
 * Tests the texture cache on ResourceTest's files and device. A request string, a name plus
 * comma-separated options, maps to one cached texture. A file found neither on disk nor in a pack
 * archive is retried as its .jpg twin. A failure gets its own error.tga replacement and one log
 * line naming the asking file. g_texlod trims full mip chains only, and cube requests need cube
 * maps. Blocks are cached by texture sequence, and destroying an entry clears only its own keys.
 * Most tests write error.tga first, since what a failure hands out depends on it.
 */
#include "Render/tests/ResourceTest.h"

#include "Render/RenderLog.h"
#include "Render/TextureAsker.h"
#include "Render/tests/TestDevice.h"
#include "core/PDataFile.h"
#include "core/PackArchiveFile.h"
#include "core/Settings.h"

#include <d3dx9tex.h>

namespace {

class TextureCache : public ResourceTest {
protected:
    TextureCache() : m_savedTexLod(g_texlod) { GetRenderLog().Clear(); }
    ~TextureCache() override { g_texlod = m_savedTexLod; }

    // Wraps the out-parameter call; asked twice with the same string, the cache returns the same
    // object.
    RefPtr<CPTexture> Get(const std::string& request)
    {
        RefPtr<CPTexture> texture;
        textureCache->GetTexture(texture, request);
        return texture;
    }

    // An "error.tga" whose size tells the replacement apart.
    void WriteErrorTexture() { WriteTga("Data\\Textures\\error.tga", 2, 2); }

private:
    int m_savedTexLod;
};

TEST_F(TextureCache, OneTexturePerRequestStringWithItsOptions)
{
    WriteTga("Data\\Textures\\road.tga", 8, 4);
    RefPtr<CPTexture> full = Get("road.tga");
    RefPtr<CPTexture> single = Get("road.tga,nomip");

    EXPECT_EQ(Get("road.tga").Get(), full.Get());
    EXPECT_NE(single.Get(), full.Get());
    // The type name carries the whole request with its options.
    EXPECT_STREQ(single->GetTypeName(), "CPTexture - road.tga,nomip");
    ASSERT_NE(full->GetTexture2D(), nullptr);
    ASSERT_NE(single->GetTexture2D(), nullptr);
    // 8 x 4 gives a full chain of four levels, 8 x 4, 4 x 2, 2 x 1 and 1 x 1; nomip keeps only the
    // first.
    EXPECT_EQ(full->GetTexture2D()->GetLevelCount(), 4u);
    EXPECT_EQ(single->GetTexture2D()->GetLevelCount(), 1u);
    EXPECT_EQ(full->GetWidth(), 8);
    EXPECT_EQ(full->GetHeight(), 4);
}

TEST_F(TextureCache, AMissingFileIsLookedForAsItsJpegTwin)
{
    WriteErrorTexture();
    WriteJpeg("Data\\Textures\\bark.jpg", 16, 8);
    // bark.tga exists nowhere, so bark.jpg is read; the texture keeps the name it was asked by and
    // takes the JPEG's 16 x 8, not error.tga's 2 x 2.
    RefPtr<CPTexture> texture = Get("bark.tga");
    EXPECT_EQ(texture->GetName(), "bark.tga");
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetHeight(), 8);
}

// Only a file that is nowhere, on disk or in a pack archive, is looked for
// as its JPEG twin.
TEST_F(TextureCache, AFileKeptOnlyInAPackArchiveIsNoMissingFile)
{
    WriteErrorTexture();
    const char* const kPacked = "Data\\Textures\\Packed.tga";
    WriteTga(kPacked, 8, 4);
    CPDataFile written(kPacked, false);
    ASSERT_EQ(written.Load(), S_OK);
    PackArchiveWriter archive;
    archive.AddEntry(kPacked, std::vector<unsigned char>(written.GetData(), written.GetData() + written.GetDataSize()));
    ASSERT_EQ(archive.Save("textures.pak"), S_OK);
    // After the delete the texture exists only in the archive; the archive list is cleared before
    // registering and again after the request, so no other test sees the archive.
    DeleteFileA(kPacked);
    GetPackArchiveList().clear();
    ASSERT_TRUE(RegisterPackArchiveFile("textures.pak"));

    // Asked in lower case for a file stored as "Packed.tga"; the 8 x 4 size shows the packed TGA
    // was read, not error.tga.
    RefPtr<CPTexture> texture = Get("packed.tga");
    GetPackArchiveList().clear();
    EXPECT_EQ(texture->GetName(), "packed.tga");
    EXPECT_EQ(texture->GetWidth(), 8);
    EXPECT_EQ(texture->GetHeight(), 4);
}

TEST_F(TextureCache, EachTextureThatFailsGetsItsOwnErrorTexture)
{
    WriteErrorTexture();
    WriteFile("Data\\Textures\\broken.tga", "not an image at all");
    RefPtr<CPTexture> missing = Get("missing.tga");
    RefPtr<CPTexture> broken = Get("broken.tga");
    // A file that is missing, one that holds text and a two-letter request each end as a 2 x 2
    // error.tga.
    RefPtr<CPTexture> tiny = Get("ab");

    for (CPTexture* texture : {missing.Get(), broken.Get(), tiny.Get()}) {
        EXPECT_EQ(texture->GetName(), "error.tga");
        EXPECT_EQ(texture->GetWidth(), 2);
        ASSERT_NE(texture->GetTexture2D(), nullptr);
    }
    // Each failing request gets its own replacement object, yet the same request twice returns the
    // same one.
    EXPECT_NE(missing.Get(), broken.Get());
    EXPECT_EQ(Get("missing.tga").Get(), missing.Get());
}

TEST_F(TextureCache, WithoutAnErrorTextureTheReplacementIsEmptyButHandedOut)
{
    // No error.tga exists, so the replacement has no base texture, yet it is a non-null texture
    // cached like any other.
    RefPtr<CPTexture> texture = Get("missing.tga");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetBaseTexture(), nullptr);
    EXPECT_EQ(Get("missing.tga").Get(), texture.Get());
    EXPECT_EQ(GetRenderLog().GetLines(),
              std::vector<std::string>{"texture \"missing.tga\" does not open; "
                                       "error.tga does not load either, so it is drawn without a texture"});
}

// Each name once, with the file that first asked for it, why it did not
// load and what stands in. Asked for again, by the same file or another,
// under other options or after its replacement was destroyed, it is not
// told again; a texture that loads and a request that names no file are
// not told at all.
TEST_F(TextureCache, ATextureThatDoesNotLoadIsToldOnceByNameWithTheFileThatAsksForIt)
{
    WriteErrorTexture();
    WriteTga("Data\\Textures\\level1.tga", 4, 4);
    WriteFile("Data\\Textures\\broken.tga", "not an image at all");
    {
        // While an asker lives, failures are logged with its file; the inner menu asker stands in
        // until its scope ends, then the outer one applies again.
        TextureAsker description("Data\\Meshes\\hut.rdf");
        Get("levl1.tga");
        Get("level1.tga");
        {
            TextureAsker screen("Data\\Interface\\menu1024.int");
            Get("broken.tga,nomip");
            Get("levl1.tga,nomip");
        }
        // The ".." leads out of the texture folder, which the log reports as a file outside the
        // game's folders.
        Get("..\\outside.tga");
        Get("");
        Get(",nomip");
    }
    RefPtr<CPTexture> replacement = Get("broken.tga");
    Destroy(replacement);
    Get("broken.tga");
    // Asked with no asker alive, gone.tga is logged without a file in front.
    Get("gone.tga");

    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{
                  "Data\\Meshes\\hut.rdf: texture \"levl1.tga\" does not open; error.tga is drawn in its place",
                  "Data\\Interface\\menu1024.int: texture \"broken.tga,nomip\" is no image the game can read; "
                  "error.tga is drawn in its place",
                  "Data\\Meshes\\hut.rdf: texture \"..\\outside.tga\" names a file outside the game's folders; "
                  "error.tga is drawn in its place",
                  "texture \"gone.tga\" does not open; error.tga is drawn in its place",
              }));
}

TEST_F(TextureCache, TexLodSetsTheMostDetailedLevelOfFullChainsOnly)
{
    WriteTga("Data\\Textures\\grass.tga", 16, 16);
    WriteCubeDds("Data\\Textures\\sky.dds", 8);
    g_texlod = 2;
    // 16 x 16 has five levels, and g_texlod 2 starts the chain at level 2, the 4 x 4 one; a
    // single-level texture, a cube map and a negative g_texlod with the sharp option all stay at
    // 0.
    EXPECT_EQ(Get("grass.tga")->GetTexture2D()->GetLOD(), 2u);
    EXPECT_EQ(Get("grass.tga,nomip")->GetTexture2D()->GetLOD(), 0u);
    EXPECT_EQ(Get("sky.dds,cube")->GetCubeTexture()->GetLOD(), 0u);
    g_texlod = -1;
    EXPECT_EQ(Get("grass.tga,sharp")->GetTexture2D()->GetLOD(), 0u);
}

TEST_F(TextureCache, CubeTexturesLoadFromCubeMapsOnly)
{
    WriteErrorTexture();
    WriteCubeDds("Data\\Textures\\sky.dds", 8);
    WriteTga("Data\\Textures\\flat.tga", 8, 8);

    // One level because of nomip; the base texture is the cube and there is no 2D texture.
    RefPtr<CPTexture> cube = Get("sky.dds,nomip,cube");
    EXPECT_TRUE(cube->IsCube());
    ASSERT_NE(cube->GetCubeTexture(), nullptr);
    EXPECT_EQ(cube->GetBaseTexture(), cube->GetCubeTexture());
    EXPECT_EQ(cube->GetTexture2D(), nullptr);
    EXPECT_EQ(cube->GetCubeTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(cube->GetWidth(), 8);

    // A flat TGA asked for as a cube fails and gets the 2D error.tga replacement.
    RefPtr<CPTexture> notCube = Get("flat.tga,cube");
    EXPECT_EQ(notCube->GetName(), "error.tga");
    EXPECT_FALSE(notCube->IsCube());
}

TEST_F(TextureCache, BlocksAreSharedBySequenceOfTextures)
{
    // Returns the cached block for an exact sequence: order and length both matter, and the empty
    // sequence is a key of its own.
    auto block = [this](std::vector<std::string> names) {
        RefPtr<CPTextureBlock> result;
        textureCache->GetTextureBlock(result, names);
        return result;
    };
    RefPtr<CPTextureBlock> ab = block({"a.tga", "b.tga"});
    EXPECT_EQ(block({"a.tga", "b.tga"}).Get(), ab.Get());
    EXPECT_NE(block({"b.tga", "a.tga"}).Get(), ab.Get());
    EXPECT_NE(block({"a.tga"}).Get(), ab.Get());
    EXPECT_EQ(block({}).Get(), block({}).Get());

    ASSERT_EQ(ab->GetTextureCount(), 2);
    // A block holds the very texture objects Get returns for each name.
    EXPECT_EQ(ab->GetTexture(0), Get("a.tga").Get());
    EXPECT_EQ(ab->GetTexture(1), Get("b.tga").Get());
}

TEST_F(TextureCache, ADestroyedBlockIsNoLongerHandedOut)
{
    RefPtr<CPTextureBlock> first;
    textureCache->GetTextureBlock(first, {"a.tga"});
    Destroy(first);
    const size_t objectsBefore = GetGlobalObjectList().size();
    RefPtr<CPTextureBlock> second;
    textureCache->GetTextureBlock(second, {"a.tga"});
    // A rise of one, not two, shows the texture for a.tga was reused and only the block was made
    // again.
    EXPECT_EQ(GetGlobalObjectList().size(), objectsBefore + 1) << "a new block was made";
}

// A replacement is stored under the key that was asked for but carries the
// name "error.tga"; destroying it must clear its own entry and leave the
// real "error.tga" entry alone.
TEST_F(TextureCache, ADestroyedTextureLeavesExactlyItsOwnEntries)
{
    WriteErrorTexture();
    RefPtr<CPTexture> error = Get("error.tga");
    RefPtr<CPTexture> replacement = Get("missing.tga");
    Destroy(replacement);

    EXPECT_EQ(Get("error.tga").Get(), error.Get());
    const size_t objectsBefore = GetGlobalObjectList().size();
    RefPtr<CPTexture> reloaded = Get("missing.tga");
    EXPECT_GT(GetGlobalObjectList().size(), objectsBefore) << "a new texture was made";
    // Made anew, the replacement is again the 2 x 2 error.tga.
    EXPECT_EQ(reloaded->GetWidth(), 2);
}

TEST_F(TextureCache, AVideoTextureIsLeftToItsPlayer)
{
    WriteErrorTexture();
    // frames starts with one reference, which stands for the player's.
    IDirect3DTexture9* frames = nullptr;
    ASSERT_EQ(D3DXCreateTexture(GetTestDevice(), 64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                &frames),
              D3D_OK);
    RefPtr<CPTexture> video = Get("video");
    // The cache entry takes an outside texture and a display name, and uses that texture as its
    // base.
    video->SetVideoTexture(frames, "VIDEO");
    EXPECT_EQ(video->GetName(), "VIDEO");
    EXPECT_EQ(video->GetBaseTexture(), frames);

    Destroy(video);
    // AddRef returns 2, the player's reference plus this call, so destroying the entry did not
    // release frames; the two Releases bring it to 0.
    EXPECT_EQ(frames->AddRef(), 2u) << "the player's reference is still there";
    frames->Release();
    EXPECT_EQ(frames->Release(), 0u);
}

} // namespace
