#pragma once

#include "core/Float3.h"

namespace orvane::scene {

// A point or direction in scene units (metres), or a triple of angles in radians: the kit's
// three-component vector, in single precision as the renderer consumes it.
using Vec3 = orvane::Float3;

}  // namespace orvane::scene
