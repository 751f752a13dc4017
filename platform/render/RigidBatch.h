#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "render/ShapeGeometry.h"
#include "scene/Node.h"

namespace orvane::platform {

// Drawing a subtree that holds still inside itself as one model per material.
//
// A loaded prop arrives as a tree of small pieces (a loudspeaker stack is eleven boxes and
// meshes in three materials), and every piece drawn as a model of its own costs the renderer a
// draw with all its state and uniforms. On a software rasteriser that per-draw work runs on the
// render thread before any pixel is drawn and outweighs the pieces' pixels. A rigid batch puts
// the pieces of such a subtree, transformed into the space of the node that heads it, into one
// mesh per material: the head still moves and turns as a whole, and the batch is built anew
// whenever anything inside changes. The picture is the same: the vertices are where the pieces'
// own transforms put them, and each mesh is drawn with the material its pieces share.

// Whether `node` can be part of a rigid batch: it carries no light and no camera, and its
// geometry, if any, is drawn with a first material that needs nothing per model (lit or unlit,
// alpha-blended, catching no beams and running no shader modifier).
[[nodiscard]] bool isRigid(const orvane::scene::Node& node);

// Whether `node` heads a rigid batch: it has children, and it and every node below it are rigid.
[[nodiscard]] bool headsRigidBatch(const orvane::scene::Node& node);

// The pieces of one material look under a head: the material they are drawn with (the first of
// them to come in walk order) and their triangles in the head's space.
struct RigidBatchGroup {
    std::shared_ptr<orvane::scene::Material> material;
    ShapeVertices vertices;
};

// What a batch was built from: every node under its head (the head included) in walk order, with
// its transform, child count, geometry and material, and the values of the materials that are
// grouped by value. Holding the nodes keeps a dropped node's address from being taken for it.
class RigidBatchKey final {
public:
    explicit RigidBatchKey(const orvane::scene::Node& head);
    ~RigidBatchKey();
    RigidBatchKey(RigidBatchKey&&) noexcept;
    RigidBatchKey& operator=(RigidBatchKey&&) noexcept;

    // Whether the subtree under `head` is still what the key was taken of and still rigid.
    [[nodiscard]] bool matches(const orvane::scene::Node& head) const;

private:
    struct Entry;
    void add(const orvane::scene::Node& node);
    bool matchesFrom(const orvane::scene::Node& node, std::size_t& at) const;
    std::vector<Entry> entries_;
};

// The triangles of every piece under `head` (its own geometry in its own space, each
// descendant's through the transforms between them), one group per material look. Materials
// with plain values (a colour, a roughness, a metalness, no maps) that agree in every value
// share a group, so copies of one prop loaded for each place it stands share their groups;
// materials with maps group only with themselves. Groups come in the order their first piece
// comes in walk order; a head that is not rigid, or pieces without triangles, add nothing.
[[nodiscard]] std::vector<RigidBatchGroup> buildRigidBatch(const orvane::scene::Node& head);

}  // namespace orvane::platform
