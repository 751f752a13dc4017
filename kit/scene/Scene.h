#pragma once

#include <memory>

#include "scene/Color.h"
#include "scene/Node.h"

namespace orvane::scene {

// A scene: one root node, which is never replaced, and the colour drawn behind everything.
class Scene final {
public:
    Scene() : root_(Node::make()) {}

    [[nodiscard]] const std::shared_ptr<Node>& rootNode() const { return root_; }

    Color background{0.0, 0.0, 0.0, 1.0};

private:
    std::shared_ptr<Node> root_;
};

}  // namespace orvane::scene
