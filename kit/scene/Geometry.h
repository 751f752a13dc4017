#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "scene/Material.h"
#include "scene/Vec3.h"

namespace orvane::scene {

// A box centred on its node's origin: width along x, height along y, length along z, with edges
// rounded by the chamfer radius (0 gives sharp edges).
struct Box {
    float width = 1.0f;
    float height = 1.0f;
    float length = 1.0f;
    float chamferRadius = 0.0f;
    friend bool operator==(const Box&, const Box&) = default;
};

// A truncated cone centred on its node's origin along y: the top cap (radius topRadius) at
// +height/2, the bottom cap at -height/2. A radius of 0 closes that end to a point.
struct Cone {
    float topRadius = 0.0f;
    float bottomRadius = 0.5f;
    float height = 1.0f;
    friend bool operator==(const Cone&, const Cone&) = default;
};

// An indexed triangle mesh, as a loaded model brings it: one position per vertex, optional
// normals and texture coordinates (empty, or one per vertex), three indices per triangle.
struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::array<float, 2>> textureCoordinates;
    std::vector<std::uint32_t> indices;
    friend bool operator==(const Mesh&, const Mesh&) = default;

    // True when every attribute has one entry per vertex (or none), the indices form whole
    // triangles and each index names a vertex. A renderer draws only valid meshes.
    [[nodiscard]] bool isValid() const;
};

// A shape and the materials it is drawn with. Boxes and cones take their first material for
// every face; meshes take the first too. Shared by reference: nodes may share one geometry.
struct Geometry {
    std::variant<Box, Cone, Mesh> shape;
    std::vector<std::shared_ptr<Material>> materials;

    [[nodiscard]] static std::shared_ptr<Geometry> make(std::variant<Box, Cone, Mesh> shape,
                                                        std::shared_ptr<Material> material) {
        auto geometry = std::make_shared<Geometry>();
        geometry->shape = std::move(shape);
        if (material) geometry->materials.push_back(std::move(material));
        return geometry;
    }
};

}  // namespace orvane::scene
