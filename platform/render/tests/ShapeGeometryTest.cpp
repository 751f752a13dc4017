/*
 * Builds vertex and index data for boxes, cones and meshes and checks it without drawing anything.
 * A table of shapes goes through one loop that decodes each buffer and tests its bounds, normal
 * lengths and triangle winding. Two further tests cover the rounding of a box's edges and a mesh
 * whose indices are out of range. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RenderTestData.h"
#include "render/ShapeGeometry.h"

namespace {

using orvane::platform::boxVertices;
using orvane::platform::coneVertices;
using orvane::platform::meshVertices;
using orvane::platform::ShapeVertices;
using orvane::scene::Box;
using orvane::scene::Cone;
using orvane::scene::Mesh;
using orvane::test::indicesOf;
using orvane::test::verticesOf;
using Vertex = orvane::test::ShapeVertex;

struct ShapeCase {
    std::string what;
    ShapeVertices shape;
    QVector3D expectedMin;
    QVector3D expectedMax;
};

// Every shape is drawn with back faces culled, so each triangle must wind counter-clockwise
// seen from the side its normals face, and its bounds must be the shape's own.
TEST(ShapeGeometry, TrianglesFaceOutwardWithinTheShapesBounds) {
    // Has no normals, so meshVertices must supply them. The first face, 0 2 1, has the cross
    // product (0, 0, -1), which points out of the solid.
    Mesh tetrahedron;
    tetrahedron.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tetrahedron.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    // The radius of 5 on a unit box must not push the bounds past 0.5.
    const ShapeCase cases[] = {
        {"chamfered deck",
         boxVertices(Box{9.6f, 0.65f, 5.2f, 0.04f}),
         {-4.8f, -0.325f, -2.6f},
         {4.8f, 0.325f, 2.6f}},
        {"sharp box", boxVertices(Box{1, 2, 3, 0}), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"over-rounded box",
         boxVertices(Box{1, 1, 1, 5}),
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"beam cone",
         coneVertices(Cone{0.07f, 0.85f, 5.4f}),
         {-0.85f, -2.7f, -0.85f},
         {0.85f, 2.7f, 0.85f}},
        {"pointed cone", coneVertices(Cone{0.0f, 1.0f, 2.0f}), {-1, -1, -1}, {1, 1, 1}},
        {"beam hull",
         coneVertices(Cone{0.07f, 0.85f, 5.4f}, 16),
         {-0.85f, -2.7f, -0.85f},
         {0.85f, 2.7f, 0.85f}},
        {"mesh without normals", meshVertices(tetrahedron), {0, 0, 0}, {1, 1, 1}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto vertices = verticesOf(c.shape);
        const auto indices = indicesOf(c.shape);
        // With no indices the winding loop would pass without checking anything.
        ASSERT_FALSE(indices.empty());
        EXPECT_NEAR(c.shape.boundsMin.distanceToPoint(c.expectedMin), 0.0f, 1e-3f);
        EXPECT_NEAR(c.shape.boundsMax.distanceToPoint(c.expectedMax), 0.0f, 1e-3f);
        for (const Vertex& v : vertices)
            EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
        int inward = 0;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const Vertex& a = vertices.at(indices[i]);
            const Vertex& b = vertices.at(indices[i + 1]);
            const Vertex& cc = vertices.at(indices[i + 2]);
            const QVector3D winding =
                QVector3D::crossProduct(b.position - a.position, cc.position - a.position);
            // The cross product's length is twice the triangle's area, so areas under 5e-7 are
            // skipped.
            if (winding.lengthSquared() < 1e-12f) continue;  // a rounded corner's sliver
            if (QVector3D::dotProduct(winding, a.normal + b.normal + cc.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(ShapeGeometry, ChamferRoundsEveryEdgeByItsRadius) {
    const float radius = 0.04f;
    // Half the box's size less the radius, here (4.76, 0.285, 2.56).
    const QVector3D inner(4.8f - radius, 0.325f - radius, 2.6f - radius);
    for (const Vertex& v : verticesOf(boxVertices(Box{9.6f, 0.65f, 5.2f, radius}))) {
        // Clamping gives the closest point of the inner box. A vertex at (4.8, 0, 0) clamps to
        // (4.76, 0, 0), which is 0.04 away, so flat faces meet the same rule as rounded edges.
        const QVector3D nearest(std::clamp(v.position.x(), -inner.x(), inner.x()),
                                std::clamp(v.position.y(), -inner.y(), inner.y()),
                                std::clamp(v.position.z(), -inner.z(), inner.z()));
        ASSERT_NEAR(v.position.distanceToPoint(nearest), radius, 1e-5f);
        // On the rounding the normal points away from the inner box.
        ASSERT_NEAR((v.position - nearest).normalized().distanceToPoint(v.normal), 0.0f, 1e-4f);
    }
}

TEST(ShapeGeometry, InvalidMeshGivesNoTriangles) {
    Mesh broken;
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 is past the three positions, and the result must be empty rather than partial.
    broken.indices = {0, 1, 7};
    EXPECT_TRUE(meshVertices(broken).indices.isEmpty());
}

}  // namespace
