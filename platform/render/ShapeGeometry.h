#pragma once

#include <QtQuick3D/qquick3dgeometry.h>
#include <QMatrix4x4>
#include <QVector3D>

#include "scene/Geometry.h"

namespace orvane::platform {

// Triangle data of one scene shape for Qt Quick 3D: interleaved position, normal, texture
// coordinate, tangent and binormal (14 floats a vertex) with 32-bit indices, counter-clockwise
// seen from outside.
struct ShapeVertices {
    QByteArray vertices;
    QByteArray indices;
    QVector3D boundsMin;
    QVector3D boundsMax;
};

// A box rounded along its edges and corners by its chamfer radius (limited to half its smallest
// side), each face mapped once by the texture coordinates.
[[nodiscard]] ShapeVertices boxVertices(const orvane::scene::Box& box);

// How many flat sides a cone is drawn with: enough for a shaded cone's outline and highlights to
// read as round.
inline constexpr int coneSegments = 40;

// A truncated cone along y with closed caps where a radius is above 0, its round sides made of
// `segments` (at least 3) flat ones whose corners lie on the cone. Texture coordinates run around
// the side in u and from the top (v = 0) to the bottom (v = 1), so the top cap is at v = 0 and the
// bottom cap at v = 1.
[[nodiscard]] ShapeVertices coneVertices(const orvane::scene::Cone& cone,
                                         int segments = coneSegments);

// A valid mesh as given; smooth normals are computed where the mesh has none, texture coordinates
// default to 0. An invalid mesh gives no triangles.
[[nodiscard]] ShapeVertices meshVertices(const orvane::scene::Mesh& mesh);

// The triangles of any scene shape, as the three functions above make them.
[[nodiscard]] ShapeVertices shapeVertices(
    const std::variant<orvane::scene::Box, orvane::scene::Cone, orvane::scene::Mesh>& shape);

// Appends `piece` to `into` moved by the rigid `transform` (a rotation and a translation):
// positions through the whole transform, normals, tangents and binormals through its rotation;
// the piece's indices follow its vertices, and the bounds grow to hold them.
void appendTransformed(ShapeVertices& into, const ShapeVertices& piece,
                       const QMatrix4x4& transform);

// The Qt Quick 3D geometry of one scene shape, or of triangles made for it, built once.
class ShapeGeometry final : public QQuick3DGeometry {
    Q_OBJECT
public:
    explicit ShapeGeometry(
        const std::variant<orvane::scene::Box, orvane::scene::Cone, orvane::scene::Mesh>& shape);
    explicit ShapeGeometry(const ShapeVertices& data);
};

}  // namespace orvane::platform
