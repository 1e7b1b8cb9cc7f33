#pragma once

#include "script/ScriptTables.h"

#include <lua.h>

#include <cstddef>

// A script gets NaN from any division by zero and an infinity from
// math.huge or an overflow. A script function that keeps a number as a
// float (a position, a direction, an angle, a time, a force, an amount, a
// size, a colour or a light) would hand it on to the bodies, the camera,
// the clocks or the renderer, where it spreads into every value made from
// it. Such numbers are checked once, in front of the function: a call
// with one that is not finite as a float (NaN, an infinity, or beyond a
// float's range) does nothing, answers nothing and leaves one line in the
// game log naming the function, the argument and the script's place.
// Whole numbers (counts, indexes, codes) need no check: they are narrowed
// safely where they are read.

// A script function and the arguments it keeps as floats, one bit a
// position: bit 1 for the first argument. A function with two forms of
// call may keep some of them in one form only; those are checked only when
// the function's own test of its form finds the call in that form, since
// the other form reads them and does not use them.
struct CheckedNumbers {
    const char* function;
    unsigned arguments;
    unsigned formArguments = 0;
    bool (*isForm)(lua_State* state) = nullptr;
};

constexpr unsigned Argument(int position)
{
    return 1u << position;
}

constexpr unsigned Arguments(int first, int last)
{
    return first > last ? 0u : Argument(first) | Arguments(first + 1, last);
}

// Every function of the three tables that keeps a number as a float, by
// its name in the tables.
extern const CheckedNumbers kCheckedNumbers[];
extern const size_t kCheckedNumberCount;

// The entry of the named function, or null when it keeps no number as a
// float.
const CheckedNumbers* FindCheckedNumbers(const char* function);

// Pushes the table entry's function as scripts reach it: behind the check
// of its numbers when it keeps any as floats, the native itself otherwise.
// The native runs inside the check's call, not in a call of its own, so its
// errors and log lines name the function and the script's place as they
// would without the check.
void PushScriptFunction(lua_State* state, const ScriptFunctionEntry& entry);
