#include "scene/Node.h"

#include <algorithm>
#include <cmath>

namespace orvane::scene {

std::shared_ptr<Node> Node::make(std::optional<std::string> name) {
    auto node = std::make_shared<Node>(PrivateTag{});
    node->name = std::move(name);
    return node;
}

bool Node::addChild(std::shared_ptr<Node> child) {
    if (!child) return false;
    for (const Node* ancestor = this; ancestor != nullptr;
         ancestor = ancestor->parent_.lock().get()) {
        if (ancestor == child.get()) return false;
    }
    child->removeFromParent();
    child->parent_ = weak_from_this();
    children_.push_back(std::move(child));
    return true;
}

void Node::removeFromParent() {
    const auto owner = parent_.lock();
    parent_.reset();
    if (!owner) return;
    auto& siblings = owner->children_;
    const auto at =
        std::find_if(siblings.begin(), siblings.end(),
                     [this](const std::shared_ptr<Node>& n) { return n.get() == this; });
    // Erasing may drop the last owner of this node; nothing touches `this` afterwards.
    if (at != siblings.end()) siblings.erase(at);
}

void Node::removeAllChildren() {
    for (const auto& child : children_)
        child->parent_.reset();
    children_.clear();
}

std::shared_ptr<Node> Node::childNamed(std::string_view childName) const {
    for (const auto& child : children_) {
        if (child->name == childName) return child;
    }
    return nullptr;
}

std::shared_ptr<Node> Node::descendantNamed(std::string_view descendantName) const {
    for (const auto& child : children_) {
        if (child->name == descendantName) return child;
        if (auto found = child->descendantNamed(descendantName)) return found;
    }
    return nullptr;
}

void Node::walk(const std::function<void(Node&)>& visit) {
    visit(*this);
    for (const auto& child : children_)
        child->walk(visit);
}

void Node::lookAt(Vec3 target) {
    // The look-at basis in double precision: forward f (the node's -z), right r = f x up,
    // up u = r x f. Columns of the rotation are r, u, -f.
    const double fx = double(target.x) - position.x;
    const double fy = double(target.y) - position.y;
    const double fz = double(target.z) - position.z;
    const double fLength = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(fLength > 0.0)) return;
    const double f[3] = {fx / fLength, fy / fLength, fz / fLength};
    // Looking straight up or down, the parent's -z stands in for up so the basis stays defined.
    const bool vertical = std::abs(f[1]) > 0.999999;
    const double up[3] = {0.0, vertical ? 0.0 : 1.0, vertical ? -1.0 : 0.0};
    double r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                   f[0] * up[1] - f[1] * up[0]};
    const double rLength = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (double& c : r)
        c /= rLength;
    const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2],
                         r[0] * f[1] - r[1] * f[0]};
    // m[row][column] with columns r, u, -f; decomposed as Rx(a)·Ry(b)·Rz(c).
    const double m02 = -f[0], m12 = -f[1], m22 = -f[2];
    const double m00 = r[0], m01 = u[0];
    const double m10 = r[1], m11 = u[1];
    const double cosB = std::sqrt(m00 * m00 + m01 * m01);
    const double b = std::atan2(m02, cosB);
    double a = 0.0, c = 0.0;
    if (cosB > 1e-12) {
        a = std::atan2(-m12, m22);
        c = std::atan2(-m01, m00);
    } else {
        // Gimbal lock (looking exactly along the parent's x axis): only a combination of a and
        // c is defined, so c is taken as 0 and the whole turn goes into a.
        a = std::atan2(m02 > 0.0 ? m10 : -m10, m11);
    }
    eulerAngles = {float(a), float(b), float(c)};
}

}  // namespace orvane::scene
