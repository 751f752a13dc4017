/*
 * Merges the pieces of a rigid subtree into one mesh per material look and records what those
 * meshes were made from. Building, recording and checking walk the tree in the same order, each
 * node before its children, so a key's flat list can be compared with the live tree step by step.
 * All of them rest on one per-node test of rigidity. A caller keeps the key beside the built
 * groups and builds both anew once the key no longer matches.
 */
#include "render/RigidBatch.h"

#include <QQuaternion>

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "render/MaterialMirror.h"

namespace orvane::platform {
namespace {

using orvane::scene::BlendMode;
using orvane::scene::Color;
using orvane::scene::Material;
using orvane::scene::Node;
using orvane::scene::Vec3;

// A material's values where they are all plain, so that two materials with equal values draw
// alike and may share a mesh; none for a material with any map.
struct PlainLook {
    orvane::scene::LightingModel lightingModel;
    Color baseColor;
    double roughness;
    double metalness;
    bool doubleSided;
    friend bool operator==(const PlainLook&, const PlainLook&) = default;
};

std::optional<PlainLook> plainLookOf(const Material& material) {
    const auto* color = std::get_if<Color>(&material.baseColor);
    const auto* roughness = std::get_if<double>(&material.roughness);
    const auto* metalness = std::get_if<double>(&material.metalness);
    if (!color || !roughness || !metalness ||
        !std::holds_alternative<std::monostate>(material.normalMap))
        return std::nullopt;
    return PlainLook{material.lightingModel, *color, *roughness, *metalness, material.doubleSided};
}

// Points into the node's own material list, so the result holds only until that list changes.
const std::shared_ptr<Material>* firstMaterial(const Node& node) {
    if (!node.geometry || node.geometry->materials.empty() || !node.geometry->materials.front())
        return nullptr;
    return &node.geometry->materials.front();
}

// Opaque: a translucent piece is sorted back to front with the scene's other translucent models,
// which one mesh for several pieces could not be.
bool drawsOpaque(const Material& material) {
    // A mapped base colour yields null here and so counts as not opaque, which keeps its piece out
    // of batches.
    const auto* color = std::get_if<Color>(&material.baseColor);
    return color && color->a >= 1.0 && material.blendMode == BlendMode::alpha &&
           material.writesToDepthBuffer;
}

bool isAllRigid(const Node& node) {
    if (!isRigid(node)) return false;
    for (const auto& child : node.children())
        if (!isAllRigid(*child)) return false;
    return true;
}

// The calls multiply on the right, so a point is turned first and moved second: with position (1,
// 0, 0) and a quarter turn about z, the point (1, 0, 0) goes to (0, 1, 0), then to (1, 1, 0).
QMatrix4x4 localTransform(const Node& node) {
    QMatrix4x4 transform;
    transform.translate(node.position.x, node.position.y, node.position.z);
    const orvane::scene::Quaternion q = node.orientation();
    transform.rotate(QQuaternion(q.w, q.x, q.y, q.z));
    return transform;
}

void gather(const Node& node, const QMatrix4x4& transform, std::vector<RigidBatchGroup>& groups) {
    if (const auto* material = firstMaterial(node)) {
        const std::optional<PlainLook> look = plainLookOf(**material);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const RigidBatchGroup& g) {
            // Sharing the same material object is the only way a material with maps joins a group,
            // as it has no plain look to compare.
            if (g.material == *material) return true;
            const std::optional<PlainLook> theirs = plainLookOf(*g.material);
            return look && theirs && *look == *theirs;
        });
        if (group == groups.end()) {
            groups.push_back({*material, {}});
            // Appending may move the vector's storage, so the iterator is taken afresh.
            group = groups.end() - 1;
        }
        appendTransformed(group->vertices, shapeVertices(node.geometry->shape), transform);
    }
    for (const auto& child : node.children())
        gather(*child, transform * localTransform(*child), groups);
}

}  // namespace

bool isRigid(const Node& node) {
    if (node.light || node.camera) return false;
    if (!node.geometry) return true;
    const auto* material = firstMaterial(node);
    if (!material) return false;
    const MaterialKind kind = kindOf(**material);
    return (kind == MaterialKind::principled || kind == MaterialKind::unlit) &&
           (*material)->shaderModifiers.empty() && drawsOpaque(**material);
}

bool headsRigidBatch(const Node& node) {
    return !node.children().empty() && isAllRigid(node);
}

struct RigidBatchKey::Entry {
    std::shared_ptr<const Node> node;
    Vec3 position;
    Vec3 eulerAngles;
    // Tells apart trees with the same walk order: A over B over C gives counts 1, 1, 0, while A
    // over both B and C gives 2, 0, 0.
    std::size_t childCount;
    std::shared_ptr<const orvane::scene::Geometry> geometry;
    std::shared_ptr<const Material> material;
    // Values copied at the time of recording, since a material edited in place keeps its pointer
    // yet may now belong to another group.
    std::optional<PlainLook> look;
};

RigidBatchKey::RigidBatchKey(const Node& head) {
    add(head);
    // The head moves the batch as a whole: its own transform is not built into the meshes.
    entries_.front().position = {};
    entries_.front().eulerAngles = {};
}

// Defined here, where Entry is complete, as the vector of entries needs.
RigidBatchKey::~RigidBatchKey() = default;
RigidBatchKey::RigidBatchKey(RigidBatchKey&&) noexcept = default;
RigidBatchKey& RigidBatchKey::operator=(RigidBatchKey&&) noexcept = default;

void RigidBatchKey::add(const Node& node) {
    const auto* material = firstMaterial(node);
    // The node must already be owned by a shared_ptr.
    entries_.push_back({node.shared_from_this(), node.position, node.eulerAngles,
                        node.children().size(), node.geometry, material ? *material : nullptr,
                        material ? plainLookOf(**material) : std::nullopt});
    for (const auto& child : node.children())
        add(*child);
}

bool RigidBatchKey::matches(const Node& head) const {
    std::size_t at = 0;
    return matchesFrom(head, at) && at == entries_.size();
}

bool RigidBatchKey::matchesFrom(const Node& node, std::size_t& at) const {
    // Rigidity is tested again because an entry does not record lights, cameras, blend mode or
    // shader modifiers.
    if (at >= entries_.size() || !isRigid(node)) return false;
    // Must be read before the index advances; only the head may move without ending the match.
    const bool head = at == 0;
    const Entry& entry = entries_[at++];
    const auto* material = firstMaterial(node);
    const std::shared_ptr<Material> first = material ? *material : nullptr;
    if (entry.node.get() != &node ||
        (!head && (entry.position != node.position || entry.eulerAngles != node.eulerAngles)) ||
        entry.childCount != node.children().size() || entry.geometry != node.geometry ||
        entry.material != first || entry.look != (first ? plainLookOf(*first) : std::nullopt))
        return false;
    for (const auto& child : node.children())
        if (!matchesFrom(*child, at)) return false;
    return true;
}

std::vector<RigidBatchGroup> buildRigidBatch(const Node& head) {
    std::vector<RigidBatchGroup> groups;
    // Starting from the identity leaves out the head's own transform, which its scene object
    // applies.
    if (isAllRigid(head)) gather(head, QMatrix4x4(), groups);
    std::erase_if(groups, [](const RigidBatchGroup& g) { return g.vertices.indices.isEmpty(); });
    return groups;
}

}  // namespace orvane::platform
