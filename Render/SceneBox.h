#pragma once

#include "core/AxisAlignedBox.h"
#include "core/PGameObject.h"

// The box the scene's trees know an object by: its own bounds and its
// parts' bounds together. A mesh read without placements bounds itself by
// its part boxes alone, so that neither drawing nor a ray test misses it.
inline AxisAlignedBox SceneBoxOf(const CPGameObject& object)
{
    AxisAlignedBox box = object.GetBounds();
    box.Merge(object.GetPartBounds());
    return box;
}
