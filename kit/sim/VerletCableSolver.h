#pragma once

#include <optional>
#include <vector>

#include "core/Float3.h"

// A hanging cable as a chain of points: position-based Verlet integration with 0.982 velocity
// damping, then six passes of distance constraints, pinned at the top and optionally at a payload,
// drifting with a horizontal current. All arithmetic is 32-bit; positions are in scene metres.
class VerletCableSolver final {
public:
    using Point = orvane::Float3;

    // Points evenly spaced from `start` to `end`, at rest: `nodeCount` of them, but never fewer
    // than three. The segment length is the spacing, at least 0.05 m.
    VerletCableSolver(int nodeCount, Point start, Point end);

    // Sets the rest length so that the whole cable is `totalLength` long, at least 0.06 m per
    // segment.
    void setTotalLength(float totalLength);

    // One frame: integrates every point but the anchor, then satisfies the segment lengths in six
    // in-place passes with point 0 at `anchorTop` and, if given, the last point at the payload.
    // `gravity` is a positive acceleration along −y; `currentXZ` is an acceleration along x and z.
    void step(Point anchorTop, std::optional<Point> payloadBottom, float currentX, float currentZ,
              float gravity, float dt);

    [[nodiscard]] std::vector<Point>& nodes() { return nodes_; }
    [[nodiscard]] const std::vector<Point>& nodes() const { return nodes_; }
    [[nodiscard]] const std::vector<Point>& prevNodes() const { return prevNodes_; }
    [[nodiscard]] float segmentLengthM() const { return segmentLengthM_; }
    void setSegmentLengthM(float length) { segmentLengthM_ = length; }

private:
    std::vector<Point> nodes_;
    std::vector<Point> prevNodes_;
    float segmentLengthM_;
};
