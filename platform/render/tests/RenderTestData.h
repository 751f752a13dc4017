/*
 * Builds placed scene nodes for the render tests and turns a built shape's raw byte buffers back
 * into typed vectors that assertions can compare.
 */
#pragma once

#include <QVector3D>

#include <cstdint>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

#include "render/ShapeGeometry.h"
#include "scene/Node.h"

// What the render tests build and read back: a scene node carrying a shape, and the vertices and
// indices of a shape's triangles.
namespace orvane::test {

// The position counts in the space of whichever parent the caller adds the node to.
inline std::shared_ptr<orvane::scene::Node> shapeNode(
    orvane::scene::Vec3 position,
    std::variant<orvane::scene::Box, orvane::scene::Cone, orvane::scene::Mesh> shape,
    std::shared_ptr<orvane::scene::Material> material) {
    auto node = orvane::scene::Node::make();
    node->position = position;
    node->geometry = orvane::scene::Geometry::make(std::move(shape), std::move(material));
    return node;
}

struct ShapeVertex {
    QVector3D position;
    QVector3D normal;
};

inline std::vector<ShapeVertex> verticesOf(const orvane::platform::ShapeVertices& shape) {
    std::vector<float> floats(static_cast<std::size_t>(shape.vertices.size()) / sizeof(float));
    std::memcpy(floats.data(), shape.vertices.data(), floats.size() * sizeof(float));
    std::vector<ShapeVertex> out;
    // A vertex spans 14 floats, position first and normal next; the other eight are skipped. The
    // bound admits whole vertices only: 28 floats give two, at 0 and 14, and 30 still give two.
    for (std::size_t i = 0; i + 14 <= floats.size(); i += 14)
        out.push_back({{floats[i], floats[i + 1], floats[i + 2]},
                       {floats[i + 3], floats[i + 4], floats[i + 5]}});
    return out;
}

inline std::vector<std::uint32_t> indicesOf(const orvane::platform::ShapeVertices& shape) {
    // Indices are read as 32 bits wide, so a box's 144 bytes give 36 indices, three for each of 12
    // triangles.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(shape.indices.size()) /
                                   sizeof(std::uint32_t));
    std::memcpy(out.data(), shape.indices.data(), out.size() * sizeof(std::uint32_t));
    return out;
}

}  // namespace orvane::test
