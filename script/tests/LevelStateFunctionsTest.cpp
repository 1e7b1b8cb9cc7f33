/*
 * Drives the level's light, size and mode functions through scripts against a CPLevel made on the
 * heap, which the functions reach though the test never hands it to them. Each test builds the
 * level before the calls that should reach it, and resets it to see what the functions fall back
 * to with no level.
 */
#include "script/tests/ScriptTest.h"

#include "game/PGameData.h"
#include "game/PLevel.h"

#include <memory>
#include <string>

namespace {

class LevelStateFunctions : public ScriptTest {};

TEST_F(LevelStateFunctions, LightIsDiffuseSpecularAmbientThenDirection)
{
    std::unique_ptr<CPLevel> level(new CPLevel());
    Results("SetLight(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)");
    // The fifteen arguments land in this order, so value i must hold i + 1.
    const D3DLIGHT9& light = level->light;
    const float values[] = {light.Diffuse.r,  light.Diffuse.g,  light.Diffuse.b,  light.Diffuse.a,
                            light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a,
                            light.Ambient.r,  light.Ambient.g,  light.Ambient.b,  light.Ambient.a,
                            light.Direction.x, light.Direction.y, light.Direction.z};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(values[i], static_cast<float>(i + 1)) << i;
    // Changed behind the script's back, so GetLight must read the level's current light rather
    // than the last values set.
    level->light.Ambient.g = 0.5f;
    EXPECT_EQ(Joined("return GetLight()"), "1|2|3|4|5|6|7|8|9|0.5|11|12|13|14|15");
    level.reset();
    // With no level, SetLight does nothing and GetLight answers fifteen zeros.
    Results("SetLight(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)");
    EXPECT_EQ(Joined("return GetLight()"), "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0") << "no level";
}

// A light with one value that is no number is refused whole: the level is
// lit as it was, not drawn black.
TEST_F(LevelStateFunctions, ALightWithAValueThatIsNoNumberLeavesTheLightAsItWas)
{
    std::unique_ptr<CPLevel> level(new CPLevel());
    const std::string lit = "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15";
    Results("SetLight(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)");
    // 0/0 is NaN in Lua and -math.huge is infinite; either one makes the whole call change
    // nothing.
    for (const char* call : {"SetLight(0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 1, 0/0, 0, -1)",
                             "SetLight(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -math.huge)"}) {
        Results(call);
        EXPECT_EQ(Joined("return GetLight()"), lit) << call;
    }
    level.reset();
}

TEST_F(LevelStateFunctions, SizeAndModesAreTheLevelsAndDefaultWithoutOne)
{
    const std::string sizeAndModes =
        "local width, depth = GetLevelSize() return width, depth, IsSingleMode(), IsTimeMode()";
    // No level yet: both sizes read 0 and both modes false.
    EXPECT_EQ(Joined(sizeAndModes), "0|0|false|false");
    std::unique_ptr<CPLevel> level(new CPLevel());
    level->width = 3000.0f;
    level->depth = 1500.0f;
    level->timeMode = true;
    EXPECT_EQ(Joined(sizeAndModes), "3000|1500|false|true");
    level->singleMode = true;
    level->timeMode = false;
    EXPECT_EQ(Joined("return IsSingleMode(), IsTimeMode()"), "true|false");
}

} // namespace
