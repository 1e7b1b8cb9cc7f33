#pragma once

#include "core/ProblemLog.h"

// Where the sky's file readers report a malformed file: one line naming the
// file, the line and the fault.
ProblemLog& GetSkyLog();
