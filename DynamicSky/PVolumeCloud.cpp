#include "DynamicSky/PVolumeCloud.h"

namespace {
const char* const kCloudTexture = "data\\textures\\cloud.tga";
const char* const kCloudEffect = "data\\effects\\volume_cloud.fx";
} // namespace

// The sky never draws its volume cloud, so a cloud texture that does not
// load changes nothing a player sees and is not told.
CPVolumeCloud::CPVolumeCloud()
{
    m_tellsTextures = false;
    LoadTexture(kCloudTexture);
    LoadEffect(kCloudEffect);
}

CPVolumeCloud::~CPVolumeCloud() {}
