#include "script/ScriptArguments.h"

#include <climits>
#include <cmath>

namespace {

const char* const kTooManyResults = "too many results";
const double kSecondsPerMinute = 60.0;
const double kHundredths = 100.0;

} // namespace

int NarrowToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

void PushTexts(lua_State* state, const std::vector<std::string>& texts)
{
    if (texts.size() > static_cast<size_t>(INT_MAX)) luaL_error(state, kTooManyResults);
    luaL_checkstack(state, static_cast<int>(texts.size()), kTooManyResults);
    for (const std::string& text : texts) lua_pushlstring(state, text.data(), text.size());
}

// Whole minutes come from whole seconds by exact division, so the seconds
// stay below a minute for every time whose minutes an int holds (up to
// 60 x INT_MAX seconds); a double holds every whole float exactly, also
// past the 32-bit range. Beyond that the minutes and the seconds both stop
// at INT_MAX, a time no score table takes. A time below a minute, a clock
// run past zero too, is all seconds.
TimeParts SplitTimeParts(float seconds)
{
    const double whole = std::trunc(static_cast<double>(seconds));
    TimeParts parts = {0, NarrowToInt(whole), 0};
    if (whole >= kSecondsPerMinute) {
        parts.minutes = NarrowToInt(std::floor(whole / kSecondsPerMinute));
        parts.seconds = NarrowToInt(whole - kSecondsPerMinute * parts.minutes);
    }
    parts.hundredths = NarrowToInt((static_cast<double>(seconds) - whole) * kHundredths);
    return parts;
}

void SplitTime(lua_State* state, float seconds)
{
    const TimeParts parts = SplitTimeParts(seconds);
    lua_pushnumber(state, parts.minutes);
    lua_pushnumber(state, parts.seconds);
    lua_pushnumber(state, parts.hundredths);
}

void PushTextTable(lua_State* state, const std::vector<std::string>& texts)
{
    lua_newtable(state);
    int key = 0;
    for (const std::string& text : texts) {
        lua_pushnumber(state, ++key);
        lua_pushlstring(state, text.data(), text.size());
        lua_settable(state, -3);
    }
}
