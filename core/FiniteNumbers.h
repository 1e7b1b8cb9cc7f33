#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <initializer_list>

// Whether every value is a finite number: NaN and the infinities are not.
// Places, turns and boxes holding one are refused where they come in, since
// they would spread through every matrix and bound made from them.
inline bool AllFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

inline bool AllFinite(std::initializer_list<float> values)
{
    return AllFinite(values.begin(), values.size());
}

// Whether the number stays a finite number when it is kept as a float: NaN,
// the infinities and numbers beyond a float's range do not.
inline bool FitsInFloat(double value)
{
    return std::fabs(value) <= static_cast<double>(FLT_MAX);
}
