/*
 * Checks the cable's spacing rules, its resting state and one step replayed by hand. The settled
 * cases allow a tolerance, as the constraint passes only approach the segment length. The replay
 * repeats step()'s order with local points, so a change to that order shows up as different
 * positions.
 */
#include <gtest/gtest.h>

#include "sim/VerletCableSolver.h"

using Point = VerletCableSolver::Point;

TEST(VerletCableSolver, ConstructionSpacingAndLength) {
    struct Case {
        const char* what;
        int nodeCount;
        std::size_t points;
    };
    for (const Case c :
         {Case{"a negative count, raised to three", -1, 3}, Case{"too few, raised to three", 2, 3},
          Case{"the fewest", 3, 3}, Case{"four", 4, 4}, Case{"ten", 10, 10}}) {
        SCOPED_TRACE(c.what);
        const VerletCableSolver cable(c.nodeCount, {0, 0, 0}, {0, -9, 0});
        EXPECT_EQ(cable.nodes().size(), c.points) << c.nodeCount;
        EXPECT_EQ(cable.prevNodes(), cable.nodes());
        // Three points give 4.5 m per segment, four give 3 m, ten give 1 m.
        EXPECT_FLOAT_EQ(cable.segmentLengthM(), 9.0f / static_cast<float>(c.points - 1));
        EXPECT_EQ(cable.nodes().back(), (Point{0, -9, 0}));
    }

    VerletCableSolver shortCable(3, {0, 0, 0}, {0, -0.1f, 0});
    EXPECT_FLOAT_EQ(shortCable.segmentLengthM(), 0.05f);
    EXPECT_EQ(shortCable.nodes()[1], (Point{0, -0.05f, 0}));
    // 0.1 m over two segments is 0.05, below the setter's own floor of 0.06.
    shortCable.setTotalLength(0.1f);
    EXPECT_FLOAT_EQ(shortCable.segmentLengthM(), 0.06f);
    shortCable.setTotalLength(3.0f);
    EXPECT_FLOAT_EQ(shortCable.segmentLengthM(), 1.5f);
}

TEST(VerletCableSolver, RestsWithoutForcesAndSagsUnderGravityBetweenPins) {
    const Point top{0, 0, 0};
    const Point payload{4, 0, 0};
    // The spacing of 1 m equals the rest length, so without forces there is nothing to correct.
    VerletCableSolver still(5, top, payload);
    const auto before = still.nodes();
    for (int i = 0; i < 10; ++i)
        still.step(top, payload, 0, 0, 0, 1.0f / 60.0f);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(still.nodes()[i].x, before[i].x, 1e-6f);
        EXPECT_NEAR(still.nodes()[i].y, before[i].y, 1e-6f);
    }

    VerletCableSolver hanging(9, top, payload);
    // 0.55 m a segment against 0.5 m on the straight line.
    hanging.setTotalLength(4.4f);  // slack, so it can sag
    for (int i = 0; i < 300; ++i)
        hanging.step(top, payload, 0, 0, 9.81f, 1.0f / 60.0f);
    const auto& nodes = hanging.nodes();
    // The pins match exactly: each pass writes them, and the corrections next to them move only
    // the inner point.
    EXPECT_EQ(nodes.front(), top);
    EXPECT_EQ(nodes.back(), payload);
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
        EXPECT_LT(nodes[i].y, -0.1f) << i;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        EXPECT_NEAR((nodes[i + 1] - nodes[i]).length(), hanging.segmentLengthM(), 0.02f) << i;
    }
}

TEST(VerletCableSolver, OneStepFollowsTheIntegrationAndConstraintOrder) {
    // Three points, no payload: integrate, then six passes of segment 0 (lower point only) and
    // segment 1 (both halves), in place.
    VerletCableSolver cable(3, {0, 0, 0}, {0, -2, 0});
    // The history still holds x = 0, so the step reads a displacement of 0.5 m.
    cable.nodes()[2] = {0.5f, -2, 0};  // a sideways kick becomes velocity
    const float dt = 0.1f;
    std::vector<Point> expected = cable.nodes();
    std::vector<Point> prev = cable.prevNodes();
    // The anchor is left out of the integration. Point 2 reaches x = 0.5 + 0.491 + 0.003 = 0.994.
    for (std::size_t i = 1; i < 3; ++i) {
        const Point v = expected[i] - prev[i];
        expected[i] = expected[i] + v * 0.982f + Point{0.3f * dt * dt, -9.8f * dt * dt, 0};
    }
    for (int pass = 0; pass < 6; ++pass) {
        expected[0] = {0, 0, 0};
        Point d = expected[1] - expected[0];
        float len = std::max(d.length(), 0.0001f);
        expected[1] -= d * ((len - 1.0f) / len);
        d = expected[2] - expected[1];
        len = std::max(d.length(), 0.0001f);
        // Both halves use the d measured before either point moves.
        expected[1] += d * ((len - 1.0f) / len) / 2.0f;
        expected[2] -= d * ((len - 1.0f) / len) / 2.0f;
    }
    cable.step({0, 0, 0}, std::nullopt, 0.3f, 0, 9.8f, dt);
    EXPECT_EQ(cable.nodes(), expected);
    // The history holds the place before the step, kick included.
    EXPECT_EQ(cable.prevNodes()[2], (Point{0.5f, -2, 0}));

    // The free end keeps swinging, its velocity damped by 0.982 each step.
    float swing = 0;
    for (int i = 0; i < 30; ++i) {
        cable.step({0, 0, 0}, std::nullopt, 0, 0, 9.8f, 1.0f / 60.0f);
        swing = std::max(swing, std::abs(cable.nodes()[2].x));
    }
    EXPECT_GT(swing, 0.05f);
}
