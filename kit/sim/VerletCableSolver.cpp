/*
 * Stores no velocity: a point's motion is the difference between its current and previous
 * position, so moving a point through nodes() also gives it speed. step() first moves the points
 * freely, then pulls the segments back towards their rest length. Each correction disturbs the
 * neighbouring segment, which is why the passes repeat and the lengths are met only approximately.
 */
#include "sim/VerletCableSolver.h"

#include <algorithm>

VerletCableSolver::VerletCableSolver(int nodeCount, Point start, Point end) {
    const int s = nodeCount < 4 ? 2 : nodeCount - 1;
    nodes_.reserve(static_cast<std::size_t>(s) + 1);
    for (int j = 0; j <= s; ++j) {
        nodes_.push_back(start + (end - start) * static_cast<float>(j) / static_cast<float>(s));
    }
    prevNodes_ = nodes_;
    const float spacing = (start - end).length() / static_cast<float>(s);
    // A NaN spacing fails the comparison and also gives 0.05.
    segmentLengthM_ = spacing > 0.05f ? spacing : 0.05f;
}

void VerletCableSolver::setTotalLength(float totalLength) {
    const float segments = nodes_.size() < 3 ? 1.0f : static_cast<float>(nodes_.size() - 1);
    segmentLengthM_ = std::max(totalLength / segments, 0.06f);
}

void VerletCableSolver::step(Point anchorTop, std::optional<Point> payloadBottom, float currentX,
                             float currentZ, float gravity, float dt) {
    const std::size_t count = nodes_.size();
    if (count == 0) return;
    // Callers may replace the points through nodes(); the history follows their count.
    prevNodes_.resize(count, nodes_.back());

    const float dt2 = dt * dt;
    const Point push{currentX * dt2, -gravity * dt2, currentZ * dt2};
    for (std::size_t i = 1; i < count; ++i) {
        const Point v = nodes_[i] - prevNodes_[i];
        prevNodes_[i] = nodes_[i];
        nodes_[i] = nodes_[i] + v * 0.982f + push;
    }

    for (int pass = 0; pass < 6; ++pass) {
        nodes_[0] = anchorTop;
        if (payloadBottom) nodes_[count - 1] = *payloadBottom;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const Point d = nodes_[i + 1] - nodes_[i];
            // The floor avoids dividing by zero when two points coincide.
            const float len = std::max(d.length(), 0.0001f);
            // c is the share of d to correct, negative for a short segment. Length 1.2 against a
            // rest of 1 gives 1/6, so the ends close by 0.2 in total.
            const float c = (len - segmentLengthM_) / len;
            if (i == 0) {
                nodes_[1] -= d * c;
            } else if (payloadBottom && i == count - 2) {
                nodes_[i] += d * c;
            } else {
                nodes_[i] += d * c / 2.0f;
                nodes_[i + 1] -= d * c / 2.0f;
            }
        }
    }
}
