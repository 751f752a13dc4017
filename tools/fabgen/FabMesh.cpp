/*
 * Appends boxes, tubes and upright cylinders to a mesh as indexed triangles. Each shape first
 * stores its vertices with their normals, then joins them by index; the winding is worked out from
 * the stored normals, so vertices must exist before their triangle. Shapes accumulate in the same
 * arrays.
 */
#include <cmath>
#include <numbers>

#include "FabModel.h"

namespace fabgen {
namespace {

Vec3 add(Vec3 a, Vec3 b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(Vec3 a, Vec3 b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scale(Vec3 a, float s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
float dot(Vec3 a, Vec3 b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The vector must not have zero length, since the division has no guard.
Vec3 normalized(Vec3 a) {
    return scale(a, 1.0f / std::sqrt(dot(a, a)));
}

std::uint32_t vertex(FabMesh& mesh, Vec3 position, Vec3 normal) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// Winds the triangle counter-clockwise seen from the side its vertex normals face, so callers
// need not track orientation.
void triangle(FabMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // With corners (0,0,0), (1,0,0), (0,1,0) the cross product points to +z. If all three normals
    // are (0,0,-1), the dot product is -3 and the last two corners are swapped.
    const Vec3 winding =
        cross(sub(mesh.positions[b], mesh.positions[a]), sub(mesh.positions[c], mesh.positions[a]));
    const Vec3 facing = add(add(mesh.normals[a], mesh.normals[b]), mesh.normals[c]);
    if (dot(winding, facing) < 0)
        mesh.indices.insert(mesh.indices.end(), {a, c, b});
    else
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

}  // namespace

void FabMesh::box(Vec3 centre, Vec3 half) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {1.0f, -1.0f}) {
            Vec3 normal{0, 0, 0};
            normal[static_cast<std::size_t>(axis)] = sign;
            // The two other axes span the face: for axis 1, u is 2 and v is 0.
            const auto u = static_cast<std::size_t>((axis + 1) % 3);
            const auto v = static_cast<std::size_t>((axis + 2) % 3);
            std::uint32_t corners[4];
            const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                Vec3 p = centre;
                p[static_cast<std::size_t>(axis)] += sign * half[static_cast<std::size_t>(axis)];
                p[u] += signs[k][0] * half[u];
                p[v] += signs[k][1] * half[v];
                // Faces share no corners, so each keeps its own flat normal: 24 vertices for a
                // box.
                corners[k] = vertex(*this, p, normal);
            }
            triangle(*this, corners[0], corners[1], corners[2]);
            triangle(*this, corners[0], corners[2], corners[3]);
        }
    }
}

void FabMesh::tube(Vec3 a, Vec3 b, float radius, int sides) {
    const Vec3 axis = normalized(sub(b, a));
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalized. An axis close to x therefore uses z.
    const Vec3 helper = std::abs(axis[0]) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 u = normalized(cross(axis, helper));
    const Vec3 v = cross(axis, u);
    // Indices count from here, because the mesh may already hold other shapes.
    const auto first = static_cast<std::uint32_t>(positions.size());
    for (int k = 0; k < sides; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / sides;
        const Vec3 out = add(scale(u, static_cast<float>(std::cos(angle))),
                             scale(v, static_cast<float>(std::sin(angle))));
        vertex(*this, add(a, scale(out, radius)), out);
        vertex(*this, add(b, scale(out, radius)), out);
    }
    const auto count = static_cast<std::uint32_t>(sides);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t a0 = first + 2 * k;
        // Vertices alternate between the two ends, and the modulo closes the ring: with 8 sides, k
        // = 7 pairs first + 14 with first + 0.
        const std::uint32_t a1 = first + 2 * ((k + 1) % count);
        triangle(*this, a0, a1, a0 + 1);
        triangle(*this, a0 + 1, a1, a1 + 1);
    }
}

void FabMesh::cylinder(Vec3 base, float radius, float height, int sides) {
    const Vec3 top = add(base, {0, height, 0});
    tube(base, top, radius, sides);
    for (const auto& [centre, normal] :
         {std::pair{top, Vec3{0, 1, 0}}, std::pair{base, Vec3{0, -1, 0}}}) {
        // The caps get vertices of their own, as their normals point along y while the tube's
        // point outwards.
        const std::uint32_t middle = vertex(*this, centre, normal);
        std::uint32_t previous = 0;
        // Runs one step past the last side to repeat the starting point and close the fan: 8 sides
        // give 9 rim vertices and 8 triangles. Step 0 only sets the previous vertex.
        for (int k = 0; k <= sides; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / sides;
            const Vec3 rim = add(centre, {radius * static_cast<float>(std::cos(angle)), 0,
                                          radius * static_cast<float>(std::sin(angle))});
            const std::uint32_t current = vertex(*this, rim, normal);
            if (k > 0) triangle(*this, middle, previous, current);
            previous = current;
        }
    }
}

}  // namespace fabgen
