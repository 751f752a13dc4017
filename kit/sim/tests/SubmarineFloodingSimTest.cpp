/*
 * Compares single frames with the same arithmetic written out by hand, and one-second runs with
 * per-second rates. Levels are set directly or through a breach, so that an effect can be seen
 * alone. The one-second runs take twenty steps because step() accepts at most 0.05 s at a time.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sim/SubmarineFloodingSim.h"

TEST(SubmarineFloodingSim, BreachFloodsThenLeaksIntoUnsealedNeighbours) {
    SubmarineFloodingSim hull(100);
    hull.triggerHullBreach(1);
    hull.step(1, false, 0.05f);

    float l1 = 0.22f + 0.048f * 0.05f * (100.0f / 120.0f + 1.0f);
    float l0 = 0;
    // e0 is negative: compartment 0 is the emptier, so subtracting e0 raises it by about 0.0028.
    // The later lines reuse l1 and l2 as already changed, as the in-place pass does.
    const float e0 = (l0 - l1) * 0.05f * 0.25f;
    l0 -= e0;
    l1 += e0;
    const float e1 = (l1 - 0.0f) * 0.05f * 0.25f;
    l1 -= e1;
    float l2 = e1;
    const float e2 = l2 * 0.05f * 0.25f;
    l2 -= e2;
    const float l3 = e2;
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[0], l0);
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[1], l1);
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[2], l2);
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[3], l3);
    const float avg = (l0 + l1 + l2 + l3) / 4.0f;
    EXPECT_FLOAT_EQ(hull.averageFlood01(), avg);
    EXPECT_FLOAT_EQ(hull.depthMeters, 100.0f + 4.2f * avg * 0.05f);
    EXPECT_FLOAT_EQ(hull.oxygenSecondsRemaining, 420.0f - (avg * 1.4f + 1.0f) * 0.05f);
    EXPECT_FLOAT_EQ(hull.pressureAtmospheres(), hull.depthMeters / 10.0f + 1.0f);
}

TEST(SubmarineFloodingSim, SealedBulkheadsStopLeakageAndInflow) {
    SubmarineFloodingSim hull(100);
    hull.compartmentFlood01 = {0, 0.5f, 0, 0.8f};
    // Sealing compartment 2 closes both its sides, leaving only 0 and 1 to exchange water.
    hull.sealBulkhead(2);
    hull.step(std::nullopt, false, 0.05f);
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[2], 0.0f);
    EXPECT_FLOAT_EQ(hull.compartmentFlood01[3], 0.8f);
    EXPECT_GT(hull.compartmentFlood01[0], 0.0f);

    SubmarineFloodingSim sealed(100);
    // No triggerHullBreach() here, since that would unseal the compartment.
    sealed.sealBulkhead(1);
    sealed.step(1, false, 0.05f);
    EXPECT_FLOAT_EQ(sealed.averageFlood01(), 0.0f);

    // Invalid compartments are ignored everywhere.
    SubmarineFloodingSim untouched(100);
    // 4 is the first index past the end. As a breach index, each must act like nullopt for the
    // hulls to compare equal.
    for (int i : {-1, 4, 99}) {
        untouched.triggerHullBreach(i);
        untouched.sealBulkhead(i);
        untouched.step(i, false, 0.05f);
    }
    SubmarineFloodingSim reference(100);
    for (int i = 0; i < 3; ++i)
        reference.step(std::nullopt, false, 0.05f);
    EXPECT_EQ(untouched, reference);
}

TEST(SubmarineFloodingSim, PumpsOxygenCrushDepthAndBallast) {
    SubmarineFloodingSim dry(100);
    for (int i = 0; i < 20; ++i)
        dry.step(std::nullopt, true, 0.05f);
    EXPECT_NEAR(dry.depthMeters, 98.9f, 1e-4f);
    EXPECT_NEAR(dry.oxygenSecondsRemaining, 419.0f, 1e-3f);
    SubmarineFloodingSim shallow(25.01f);
    // Pumping lifts 0.055 m, which would end at 24.955 m; the floor holds it at 25.
    shallow.step(std::nullopt, true, 0.05f);
    EXPECT_FLOAT_EQ(shallow.depthMeters, 25.0f);

    SubmarineFloodingSim full(100);
    full.compartmentFlood01 = {1, 1, 1, 1};
    for (int i = 0; i < 20; ++i)
        full.step(std::nullopt, false, 0.05f);
    EXPECT_NEAR(full.oxygenSecondsRemaining, 420.0f - 2.4f, 1e-3f);

    // 20 m below the crush depth costs 20 × 0.0008 = 0.016 a second; a dry hull with its pumps off
    // keeps its depth.
    SubmarineFloodingSim deep(400);
    for (int i = 0; i < 20; ++i)
        deep.step(std::nullopt, false, 0.05f);
    EXPECT_NEAR(deep.hullIntegrity01, 1.0f - 0.016f, 1e-5f);

    SubmarineFloodingSim bad(100);
    bad.step(std::nullopt, true, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(bad.depthMeters, 100.0f - 1.1f * 0.001f);

    for (auto [from, to] : {std::pair{60.0f, 40.0f}, {100.0f, 52.0f}, {30.0f, 40.0f}}) {
        SubmarineFloodingSim hull(from);
        hull.blowEmergencyBallast();
        EXPECT_FLOAT_EQ(hull.depthMeters, to) << from;
    }
}
