/*
 * Checks that a mesh's arrays agree in length and its indices stay in range; an empty mesh passes.
 */
#include "scene/Geometry.h"

namespace orvane::scene {

bool Mesh::isValid() const {
    const std::size_t vertices = positions.size();
    if (!normals.empty() && normals.size() != vertices) return false;
    if (!textureCoordinates.empty() && textureCoordinates.size() != vertices) return false;
    if (indices.size() % 3 != 0) return false;
    for (const std::uint32_t index : indices) {
        // With 3 vertices the highest usable index is 2.
        if (index >= vertices) return false;
    }
    return true;
}

}  // namespace orvane::scene
