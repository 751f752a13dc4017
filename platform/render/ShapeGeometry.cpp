/*
 * Turns box, cone and mesh shapes into interleaved vertex bytes, 32-bit indices and a bounding
 * box, and wraps the result as a Qt Quick 3D geometry. Each builder feeds a VertexSink, which
 * hands out vertex indices and tracks the bounds, and ends with its finish(). shapeVertices picks
 * the builder for a variant, and appendTransformed joins several results into one so they can
 * share a single geometry. The builders, appendTransformed and the ShapeGeometry constructor share
 * one vertex layout and have to change together.
 */
#include "render/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace orvane::platform {
namespace {

// Position takes floats 0 to 2, normal 3 to 5, texture coordinate 6 and 7, tangent 8 to 10 and
// binormal 11 to 13. The offsets written out in appendTransformed and in the ShapeGeometry
// constructor repeat this order.
constexpr int floatsPerVertex = 14;

// Collects one shape. A vertex's index is the number of vertices added before it, so builders keep
// what add() returns and pass it to triangle().
class VertexSink {
public:
    // Vertices are never merged: two calls with the same position give two indices, which is how a
    // shape keeps different normals or texture coordinates at one point.
    std::uint32_t add(QVector3D position, QVector3D normal, float u, float v, QVector3D tangent,
                      QVector3D binormal) {
        const float values[floatsPerVertex] = {
            position.x(), position.y(), position.z(), normal.x(),   normal.y(),   normal.z(),  u, v,
            tangent.x(),  tangent.y(),  tangent.z(),  binormal.x(), binormal.y(), binormal.z()};
        vertices_.insert(vertices_.end(), std::begin(values), std::end(values));
        min_ = QVector3D(std::min(min_.x(), position.x()), std::min(min_.y(), position.y()),
                         std::min(min_.z(), position.z()));
        max_ = QVector3D(std::max(max_.x(), position.x()), std::max(max_.y(), position.y()),
                         std::max(max_.z(), position.z()));
        return count_++;
    }

    // The order of the corners matters: builders pass them counter-clockwise as seen from outside.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices_.insert(indices_.end(), {a, b, c});
    }

    [[nodiscard]] std::uint32_t vertexCount() const { return count_; }

    // The byte arrays are deep copies, so the result outlives the sink.
    [[nodiscard]] ShapeVertices finish() const {
        ShapeVertices out;
        out.vertices = QByteArray(reinterpret_cast<const char*>(vertices_.data()),
                                  static_cast<qsizetype>(vertices_.size() * sizeof(float)));
        out.indices = QByteArray(reinterpret_cast<const char*>(indices_.data()),
                                 static_cast<qsizetype>(indices_.size() * sizeof(std::uint32_t)));
        // With no vertices the running bounds still hold their inverted start values, so an empty
        // shape reports a zero box instead.
        out.boundsMin = count_ ? min_ : QVector3D();
        out.boundsMax = count_ ? max_ : QVector3D();
        return out;
    }

private:
    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint32_t count_ = 0;
    // Starting from the largest and lowest floats lets the first vertex set both corners without a
    // special case.
    QVector3D min_{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    QVector3D max_{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
};

// Grid lines across one face: dense inside the rounded band at each end, one span between.
std::vector<float> faceGridLines(float half, float radius) {
    // With half 1 and radius 0.3 the lines are -1, -0.9, -0.8, -0.7, 0.7, 0.8, 0.9 and 1. When the
    // radius equals half, both bands end at 0 and the middle span has no width. A sharp box needs
    // just the two edges.
    constexpr int bandSegments = 3;
    if (radius <= 0.0f) return {-half, half};
    std::vector<float> lines;
    for (int k = 0; k <= bandSegments; ++k)
        lines.push_back(-half + radius * static_cast<float>(k) / bandSegments);
    for (int k = 0; k <= bandSegments; ++k)
        lines.push_back(half - radius + radius * static_cast<float>(k) / bandSegments);
    return lines;
}

float component(QVector3D v, int axis) {
    return v[axis];
}

// Expects a unit vector. Crossing with the Y axis gives next to nothing when n is nearly parallel
// to it, so such normals use the X axis: (0, 1, 0) yields (0, 0, 1).
QVector3D anyPerpendicular(QVector3D n) {
    const QVector3D helper = std::abs(n.y()) < 0.99f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0);
    return QVector3D::crossProduct(helper, n).normalized();
}

}  // namespace

// Builds six separate face grids around the origin. A sharp box has 4 vertices a face, 24 in all;
// a rounded one has 8 by 8 a face, 384 in all. Negative sizes count as zero.
ShapeVertices boxVertices(const orvane::scene::Box& box) {
    const QVector3D half(std::max(box.width, 0.0f) / 2, std::max(box.height, 0.0f) / 2,
                         std::max(box.length, 0.0f) / 2);
    // The radius can't exceed the smallest half size, or the inner box would turn inside out and
    // the clamps below would get a lower limit above the upper one. A box of 4 by 2 by 1 allows at
    // most 0.5.
    const float radius =
        std::clamp(box.chamferRadius, 0.0f, std::min({half.x(), half.y(), half.z()}));
    const QVector3D inner = half - QVector3D(radius, radius, radius);

    struct Face {
        QVector3D normal;
        QVector3D up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}}};
    VertexSink sink;
    for (const Face& face : faces) {
        // u × up = normal keeps every face counter-clockwise seen from outside.
        const QVector3D across = QVector3D::crossProduct(face.up, face.normal);
        // Works because the vectors passed in lie along one axis; the sign doesn't matter, as only
        // the half size is looked up.
        const auto axisOf = [](QVector3D v) { return v.x() != 0 ? 0 : v.y() != 0 ? 1 : 2; };
        const float halfAcross = component(half, axisOf(across));
        const float halfUp = component(half, axisOf(face.up));
        const float halfNormal = component(half, axisOf(face.normal));
        const std::vector<float> us = faceGridLines(halfAcross, radius);
        const std::vector<float> vs = faceGridLines(halfUp, radius);
        const std::uint32_t first = sink.vertexCount();
        for (const float v : vs) {
            for (const float u : us) {
                const QVector3D onBox = face.normal * halfNormal + across * u + face.up * v;
                // Rounded edges: push each point out from the inner box by the radius.
                const QVector3D nearest(std::clamp(onBox.x(), -inner.x(), inner.x()),
                                        std::clamp(onBox.y(), -inner.y(), inner.y()),
                                        std::clamp(onBox.z(), -inner.z(), inner.z()));
                // On a 2 by 2 by 2 box with radius 0.3, the corner (1, 1, 1) has its nearest inner
                // point at (0.7, 0.7, 0.7). The normal is then about 0.577 on each axis and the
                // corner moves in to about 0.873. Faces that meet at an edge start from the same
                // points there, so their positions and normals agree and the seam stays closed.
                const QVector3D out = onBox - nearest;
                const QVector3D normal = radius > 0.0f ? out.normalized() : face.normal;
                const QVector3D position = radius > 0.0f ? nearest + normal * radius : onBox;
                // Taken from the flat grid, not the rounded position, so the texture runs from 0
                // to 1 over the full face. A face without width gets 0 instead of a division by
                // zero.
                const float texU = halfAcross > 0 ? (u + halfAcross) / (2 * halfAcross) : 0.0f;
                const float texV = halfUp > 0 ? (v + halfUp) / (2 * halfUp) : 0.0f;
                sink.add(position, normal, texU, texV, across, face.up);
            }
        }
        const auto columns = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t row = 0; row + 1 < vs.size(); ++row) {
            for (std::uint32_t column = 0; column + 1 < columns; ++column) {
                // Corners of one grid cell, counter-clockwise from the lowest u and v. With first
                // 0 and 8 columns, row 1 and column 2 give a = 10, b = 11, c = 19 and d = 18.
                const std::uint32_t a = first + row * columns + column;
                const std::uint32_t b = a + 1;
                const std::uint32_t c = a + columns + 1;
                const std::uint32_t d = a + columns;
                sink.triangle(a, b, c);
                sink.triangle(a, c, d);
            }
        }
    }
    return sink.finish();
}

// Builds a side wall and up to two caps, centred on the origin along Y. Equal radii make a
// cylinder and a zero radius makes a tip. Fewer than 3 segments are raised to 3, the least that
// encloses an area.
ShapeVertices coneVertices(const orvane::scene::Cone& cone, int segments) {
    segments = std::max(segments, 3);
    const float height = std::max(cone.height, 0.0f);
    const float top = std::max(cone.topRadius, 0.0f);
    const float bottom = std::max(cone.bottomRadius, 0.0f);
    const float yTop = height / 2;
    const float yBottom = -height / 2;
    VertexSink sink;

    // Unit vector in the XZ plane, turning from +X towards +Z. The winding of the wall and of both
    // caps depends on this sense of rotation.
    const auto direction = [segments](int segment) {
        const double angle = 2.0 * std::numbers::pi * segment / segments;
        return QVector3D(static_cast<float>(std::cos(angle)), 0.0f,
                         static_cast<float>(std::sin(angle)));
    };

    if (height > 0.0f && (top > 0.0f || bottom > 0.0f)) {
        std::uint32_t previousTop = 0;
        std::uint32_t previousBottom = 0;
        // Runs one step past the last segment: the closing column repeats the first position but
        // has u = 1 instead of 0, so the texture doesn't run backwards across the last segment.
        for (int segment = 0; segment <= segments; ++segment) {
            const QVector3D radial = direction(segment);
            // The wall's slope tilts the normal. With bottom 1, top 0 and height 2 it points along
            // (1, 0.5) in radius and height, at right angles to the down slope (1, -2). The
            // division is safe from zero because of the height check above.
            const QVector3D normal =
                (radial + QVector3D(0, (bottom - top) / height, 0)).normalized();
            const QVector3D tangent(-radial.z(), 0.0f, radial.x());
            const QVector3D downSlope =
                (radial * (bottom - top) - QVector3D(0, height, 0)).normalized();
            const float u = static_cast<float>(segment) / static_cast<float>(segments);
            const std::uint32_t topIndex =
                sink.add(radial * top + QVector3D(0, yTop, 0), normal, u, 0.0f, tangent, downSlope);
            const std::uint32_t bottomIndex = sink.add(radial * bottom + QVector3D(0, yBottom, 0),
                                                       normal, u, 1.0f, tangent, downSlope);
            if (segment > 0) {
                // At a tip the top vertices share one position but keep a normal per column, so
                // shading still follows the wall; one triangle of each pair then has no area.
                sink.triangle(previousBottom, previousTop, bottomIndex);
                sink.triangle(bottomIndex, previousTop, topIndex);
            }
            previousTop = topIndex;
            previousBottom = bottomIndex;
        }
    }

    // Caps use their own vertices because their normals differ from the wall's at the rim. They
    // don't depend on the height, so a cone of zero height still gives its discs. All of a cap has
    // one v, that of the wall's edge it closes.
    const auto cap = [&](float radius, float y, bool facesUp) {
        if (radius <= 0.0f) return;
        const QVector3D normal(0, facesUp ? 1.0f : -1.0f, 0);
        const float v = facesUp ? 0.0f : 1.0f;
        const QVector3D tangent(1, 0, 0);
        const QVector3D binormal = QVector3D::crossProduct(normal, tangent);
        const std::uint32_t centre =
            sink.add(QVector3D(0, y, 0), normal, 0.5f, v, tangent, binormal);
        std::uint32_t previous = 0;
        for (int segment = 0; segment <= segments; ++segment) {
            const QVector3D radial = direction(segment);
            const std::uint32_t index = sink.add(radial * radius + QVector3D(0, y, 0), normal,
                                                 0.5f + radial.x() / 2, v, tangent, binormal);
            if (segment > 0) {
                // Directions advance from +X to +Z, which is clockwise seen from above, so the
                // upper cap swaps the two rim vertices to face up.
                if (facesUp)
                    sink.triangle(centre, index, previous);
                else
                    sink.triangle(centre, previous, index);
            }
            previous = index;
        }
    };
    cap(top, yTop, true);
    cap(bottom, yBottom, false);
    return sink.finish();
}

// Keeps the mesh's own vertices and indices, so sink indices equal mesh indices. An invalid mesh
// gives empty arrays and zero bounds.
ShapeVertices meshVertices(const orvane::scene::Mesh& mesh) {
    VertexSink sink;
    if (!mesh.isValid()) return sink.finish();
    const auto toQt = [](orvane::scene::Vec3 v) { return QVector3D(v.x, v.y, v.z); };

    std::vector<QVector3D> normals(mesh.positions.size());
    if (!mesh.normals.empty()) {
        // The array is sized by the positions, so there must be no more normals than positions.
        std::transform(mesh.normals.begin(), mesh.normals.end(), normals.begin(), toQt);
    } else {
        // Area-weighted face normals, summed per vertex, give smooth shading across shared
        // vertices and flat shading where the mesh splits them.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const QVector3D a = toQt(mesh.positions[mesh.indices[i]]);
            const QVector3D b = toQt(mesh.positions[mesh.indices[i + 1]]);
            const QVector3D c = toQt(mesh.positions[mesh.indices[i + 2]]);
            // Left unnormalised on purpose of the weighting: its length is twice the triangle's
            // area, so a triangle with legs 2 and 1 adds a vector of length 2.
            const QVector3D faceNormal = QVector3D::crossProduct(b - a, c - a);
            for (std::size_t k = 0; k < 3; ++k)
                normals[mesh.indices[i + k]] += faceNormal;
        }
    }
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // A vertex that no triangle uses, or whose face normals cancel out exactly, has no
        // direction of its own and gets straight up.
        const QVector3D normal = normals[i].isNull() ? QVector3D(0, 1, 0) : normals[i].normalized();
        const QVector3D tangent = anyPerpendicular(normal);
        // Texture coordinates are all or nothing: if there are any, one is read for every
        // position.
        const auto uv = mesh.textureCoordinates.empty() ? std::array<float, 2>{0.0f, 0.0f}
                                                        : mesh.textureCoordinates[i];
        sink.add(toQt(mesh.positions[i]), normal, uv[0], uv[1], tangent,
                 QVector3D::crossProduct(normal, tangent));
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        sink.triangle(mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]);
    return sink.finish();
}

// The last branch takes whatever is neither box nor cone, so a new kind of shape in the variant
// needs a branch of its own here.
ShapeVertices shapeVertices(
    const std::variant<orvane::scene::Box, orvane::scene::Cone, orvane::scene::Mesh>& shape) {
    return std::visit(
        [](const auto& s) -> ShapeVertices {
            using Shape = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<Shape, orvane::scene::Box>)
                return boxVertices(s);
            else if constexpr (std::is_same_v<Shape, orvane::scene::Cone>)
                return coneVertices(s);
            else
                return meshVertices(s);
        },
        shape);
}

// Adds a moved copy of piece to the end of into; piece itself isn't changed. Pieces without
// vertices leave into as it was, bounds included.
void appendTransformed(ShapeVertices& into, const ShapeVertices& piece,
                       const QMatrix4x4& transform) {
    const auto pieceVertices =
        static_cast<std::size_t>(piece.vertices.size()) / (floatsPerVertex * sizeof(float));
    if (pieceVertices == 0) return;
    // Has to be counted before the new vertices are appended, since it is the offset for the
    // piece's indices.
    const auto first = static_cast<std::uint32_t>(static_cast<std::size_t>(into.vertices.size()) /
                                                  (floatsPerVertex * sizeof(float)));
    std::vector<float> floats(pieceVertices * floatsPerVertex);
    std::memcpy(floats.data(), piece.vertices.constData(), floats.size() * sizeof(float));
    const bool wasEmpty = first == 0;
    QVector3D low = into.boundsMin;
    QVector3D high = into.boundsMax;
    for (std::size_t v = 0; v < pieceVertices; ++v) {
        float* at = floats.data() + v * floatsPerVertex;
        const QVector3D position = transform.map(QVector3D(at[0], at[1], at[2]));
        // mapVector leaves out the translation: a move by (5, 0, 0) shifts positions by 5 but
        // leaves directions alone. The texture coordinates at 6 and 7 aren't touched.
        const QVector3D normal = transform.mapVector(QVector3D(at[3], at[4], at[5]));
        const QVector3D tangent = transform.mapVector(QVector3D(at[8], at[9], at[10]));
        const QVector3D binormal = transform.mapVector(QVector3D(at[11], at[12], at[13]));
        for (int axis = 0; axis < 3; ++axis) {
            at[axis] = position[axis];
            at[3 + axis] = normal[axis];
            at[8 + axis] = tangent[axis];
            at[11 + axis] = binormal[axis];
        }
        // Empty bounds are zero, which would pull the origin into the box: a first piece spanning
        // 4 to 6 would be reported as 0 to 6. The first vertex therefore replaces them.
        if (wasEmpty && v == 0) {
            low = high = position;
        } else {
            low = QVector3D(std::min(low.x(), position.x()), std::min(low.y(), position.y()),
                            std::min(low.z(), position.z()));
            high = QVector3D(std::max(high.x(), position.x()), std::max(high.y(), position.y()),
                             std::max(high.z(), position.z()));
        }
    }
    into.vertices.append(reinterpret_cast<const char*>(floats.data()),
                         static_cast<qsizetype>(floats.size() * sizeof(float)));
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(piece.indices.size()) /
                                       sizeof(std::uint32_t));
    std::memcpy(indices.data(), piece.indices.constData(), indices.size() * sizeof(std::uint32_t));
    // Piece indices count from its own first vertex. If into already held 24 vertices, index 3
    // becomes 27.
    for (std::uint32_t& index : indices)
        index += first;
    into.indices.append(reinterpret_cast<const char*>(indices.data()),
                        static_cast<qsizetype>(indices.size() * sizeof(std::uint32_t)));
    into.boundsMin = low;
    into.boundsMax = high;
}

ShapeGeometry::ShapeGeometry(
    const std::variant<orvane::scene::Box, orvane::scene::Cone, orvane::scene::Mesh>& shape)
    : ShapeGeometry(shapeVertices(shape)) {}

// Offsets are in bytes: 14 floats make a stride of 56, with the normal at 12, texture coordinate
// at 24, tangent at 32 and binormal at 44. The index type has to match the 32-bit indices the sink
// writes.
ShapeGeometry::ShapeGeometry(const ShapeVertices& data) {
    constexpr int stride = floatsPerVertex * sizeof(float);
    setStride(stride);
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::TexCoord0Semantic, 6 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::TangentSemantic, 8 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::BinormalSemantic, 11 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setVertexData(data.vertices);
    setIndexData(data.indices);
    // Qt Quick 3D doesn't work the bounds out from the vertex bytes, so they have to be passed
    // along with the data.
    setBounds(data.boundsMin, data.boundsMax);
}

}  // namespace orvane::platform
