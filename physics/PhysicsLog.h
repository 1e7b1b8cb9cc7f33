#pragma once

#include <string>
#include <vector>

// Where the physics world reports what it refused or what went wrong in the
// simulator (empty pools, failed allocations, bodies that left the finite
// numbers, a road too large for its grid). Each report is kept in memory
// (the newest few) and handed on as every problem log's lines are
// (ProblemLog): the game writes them to its log with "physics: " before
// them; nothing stops on it.
// Its signature is the simulator's log callback; the line break that ends
// a simulator's text is not kept.
void LogPhysicsProblem(const char* text);

// The reports so far, oldest first, and a way to forget them.
const std::vector<std::string>& GetPhysicsLog();
void ClearPhysicsLog();
