#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/Quaternion.h"
#include "scene/Vec3.h"

namespace orvane::scene {

// One node of the retained scene graph: a transform relative to its parent (position, then
// rotation by Euler angles) with optional geometry, light and camera, and ordered children.
//
// Nodes are shared by reference and always created with make(). A node has at most one parent;
// adding it under another parent first detaches it from the old one. The graph owns its nodes
// downward only (a child does not keep its parent alive).
class Node final : public std::enable_shared_from_this<Node> {
public:
    [[nodiscard]] static std::shared_ptr<Node> make(std::optional<std::string> name = {});

    std::optional<std::string> name;
    Vec3 position;
    // Rotation about x, y and z in radians, applied z first, then y, then x, about the parent's
    // axes.
    Vec3 eulerAngles;
    std::shared_ptr<Geometry> geometry;
    std::shared_ptr<Light> light;
    std::shared_ptr<Camera> camera;

    [[nodiscard]] const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    // The parent, or null for a root or a detached node.
    [[nodiscard]] std::shared_ptr<Node> parent() const { return parent_.lock(); }

    // Appends `child` as the last child, detaching it from its former parent first. Adding a
    // node under itself or under one of its own descendants would make a cycle and is refused
    // (returns false, nothing changes).
    bool addChild(std::shared_ptr<Node> child);

    // Detaches this node from its parent; nothing happens for a node without one.
    void removeFromParent();

    // Detaches every child of this node.
    void removeAllChildren();

    // The first direct child with this name, or null.
    [[nodiscard]] std::shared_ptr<Node> childNamed(std::string_view childName) const;

    // The first node with this name among the descendants (not this node itself), depth first in
    // child order, or null.
    [[nodiscard]] std::shared_ptr<Node> descendantNamed(std::string_view descendantName) const;

    // Calls `visit` for this node and then every descendant, depth first in child order. The
    // visitor must not add or remove nodes of the subtree being walked.
    void walk(const std::function<void(Node&)>& visit);

    // The rotation of the Euler angles, for renderers that take quaternions.
    [[nodiscard]] Quaternion orientation() const {
        return Quaternion::fromEulerAngles(eulerAngles);
    }

    // Turns the node so that its -z axis points at `target` (in the parent's space) with its +y
    // axis as close to the parent's +y as possible. Sets the Euler angles; a target at the node's
    // own position leaves them unchanged.
    void lookAt(Vec3 target);

private:
    struct PrivateTag {};

public:
    explicit Node(PrivateTag) {}

private:
    std::vector<std::shared_ptr<Node>> children_;
    std::weak_ptr<Node> parent_;
};

}  // namespace orvane::scene
