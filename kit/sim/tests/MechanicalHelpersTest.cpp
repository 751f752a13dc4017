/*
 * Exercises the door spring, the spring scale, the load model and the caster wheels by stepping
 * them with fixed frame times. Long loops let a value settle before it is compared with its
 * target, while single steps from a known state check rates and frame-time bounds against numbers
 * worked out by hand. Each test builds its own objects, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/AckermannCasterSwivel.h"
#include "sim/DampedSpringScale.h"
#include "sim/DynamicLoadMassPhysics.h"
#include "sim/HydraulicDoorSpring.h"

namespace {
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST(HydraulicDoorSpring, HeldOpenOvershootsByAtMostSixPercentAndShowsAtMostHundred) {
    HydraulicDoorSpring door(1.2f, 60.0f, 3.0f);  // lightly damped: it overshoots
    float highest = 0;
    // Ten seconds: the swing decays by a factor of about e^-1.5 per second, so it ends within 1e-4
    // of the target. The vapour gains 1.2 per second above 0.35 rad and is full long before.
    for (int i = 0; i < 600; ++i) {
        door.step(1.0f / 60.0f, true);
        highest = std::max(highest, door.angleRad);
        EXPECT_LE(door.angleRad, 1.2f * 1.06f);
        // Beyond the open angle, up to 1.272 rad, the ratio is clamped, so the percentage stays at
        // 100.
        EXPECT_LE(door.openPercent(), 100);
        EXPECT_GE(door.openPercent(), 0);
    }
    EXPECT_GT(highest, 1.2f);
    EXPECT_NEAR(door.angleRad, 1.2f, 1e-4f);
    EXPECT_EQ(door.openPercent(), 100);
    EXPECT_FLOAT_EQ(door.vaporBurst01, 1.0f);

    // Let go: it swings shut and never past closed, and the puff fades.
    for (int i = 0; i < 600; ++i) {
        door.step(1.0f / 60.0f, false);
        EXPECT_GE(door.angleRad, 0.0f);
    }
    EXPECT_EQ(door.openPercent(), 0);
    EXPECT_FLOAT_EQ(door.vaporBurst01, 0.0f);
}

TEST(HydraulicDoorSpring, BurstOnlyFromNearlyShutAndBadFrameTimesAreBounded) {
    HydraulicDoorSpring door(1.2f, 20.0f, 4.0f);
    // 0.3 rad is above the 0.25 limit, so only the target changes; 0.2 rad, below it, starts the
    // puff.
    door.angleRad = 0.3f;
    door.triggerOpen(true);
    EXPECT_FLOAT_EQ(door.targetAngleRad, 1.2f);
    EXPECT_FLOAT_EQ(door.vaporBurst01, 0.0f);
    door.angleRad = 0.2f;
    door.triggerOpen(true);
    EXPECT_FLOAT_EQ(door.vaporBurst01, 1.0f);

    // One step from rest: v = 1.2 × 20 × d with d bounded to 0.033, or 0.001 for NaN.
    for (auto [dt, d] : {std::pair{1.0f, 0.033f}, {notANumber, 0.001f}, {0.0f, 0.001f}}) {
        HydraulicDoorSpring fresh(1.2f, 20.0f, 4.0f);
        fresh.step(dt, true);
        // At rest there is no damping term: 0.033 s gives 24 × 0.033 = 0.792 rad/s, and the angle
        // moves with that new velocity, to about 0.0261 rad.
        EXPECT_FLOAT_EQ(fresh.angularVelocity, 1.2f * 20.0f * d) << dt;
        EXPECT_FLOAT_EQ(fresh.angleRad, fresh.angularVelocity * d) << dt;
    }

    // Percentages round halves away from zero; a tiny open angle divides by 0.01.
    HydraulicDoorSpring half(1.0f, 1.0f, 1.0f);
    half.angleRad = 0.125f;
    EXPECT_EQ(half.openPercent(), 13);
    HydraulicDoorSpring tiny(0.0f, 1.0f, 1.0f);
    tiny.angleRad = 0.005f;
    EXPECT_EQ(tiny.openPercent(), 50);
    tiny.angleRad = notANumber;
    EXPECT_EQ(tiny.openPercent(), 0);
}

TEST(DampedSpringScale, SettlesOnThePlacedWeightWithThePanCapped) {
    DampedSpringScale scale;
    scale.placeWeight(10);
    for (int i = 0; i < 2000; ++i)
        scale.step(1.0f / 60.0f);
    EXPECT_NEAR(scale.displayedMassKg, 10.0f, 1e-4f);
    EXPECT_EQ(scale.poundsLabel(), "22.05 lb");
    EXPECT_FLOAT_EQ(scale.panDropMeters, 0.095f);

    // The pan reaches its cap at about 5.28 kg.
    DampedSpringScale light;
    light.displayedMassKg = 5.27f;
    light.step(0.001f);
    EXPECT_LT(light.panDropMeters, 0.095f);
    light.displayedMassKg = 5.28f;
    // Target and displayed mass agree and the velocity is zero, so the spring has no error to
    // correct in this step.
    light.velocityKg = 0;
    light.targetMassKg = 5.28f;
    light.step(0.001f);
    EXPECT_FLOAT_EQ(light.panDropMeters, 0.095f);

    struct Case {
        const char* what;
        float kg;
        float placed;
    };
    for (const Case c : {Case{"over the scale's range", 80, 50}, Case{"negative", -3, 0},
                         Case{"not a number", notANumber, 0}, Case{"within range", 2, 2}}) {
        scale.placeWeight(c.kg);
        EXPECT_FLOAT_EQ(scale.targetMassKg, c.placed) << c.what;
    }
    DampedSpringScale two;
    two.displayedMassKg = 2;
    EXPECT_EQ(two.poundsLabel(), "4.41 lb");
}

TEST(DynamicLoadMassPhysics, SagApproachesItsCapAndHandlingFloorsAtSixtyKilos) {
    DynamicLoadMassPhysics load;
    load.setLoad(45);
    load.step(0.02f);  // target 0.025, k = 0.18
    // 0.18 of the way to 0.025 m is 0.0045 m.
    EXPECT_FLOAT_EQ(load.smoothedSagMeters, 0.025f * (0.02f * 9.0f));
    DynamicLoadMassPhysics slow;
    slow.setLoad(45);
    // 0.0001 × 9 would be 0.0009; the expected 0.009 is that of a 0.001 s frame.
    slow.step(0.0001f);  // below the floor: k = 0.009
    EXPECT_FLOAT_EQ(slow.smoothedSagMeters, 0.025f * 0.009f);

    load.setLoad(500);
    EXPECT_FLOAT_EQ(load.currentLoadKg, 200.0f);
    for (int i = 0; i < 1000; ++i)
        load.step(1.0f / 30.0f);
    EXPECT_NEAR(load.smoothedSagMeters, 0.04f, 1e-6f);
    // 72 kg is the load at which the target meets the cap: 72 / 45 × 0.025 = 0.04.
    load.setLoad(72);
    EXPECT_FLOAT_EQ(std::min(load.currentLoadKg / 45.0f * 0.025f, 0.04f), 0.04f);

    struct Case {
        const char* what;
        float kg;
        float handling;
    };
    // The scale loses 0.22 over 60 kg, so 30 kg gives 1 − 0.11 = 0.89.
    for (const Case c : {Case{"unloaded", 0, 1.0f}, Case{"half way to the floor", 30, 0.89f},
                         Case{"at the floor", 60, 0.78f}, Case{"past it", 200, 0.78f}}) {
        load.setLoad(c.kg);
        EXPECT_FLOAT_EQ(load.handlingScale(), c.handling) << c.what;
    }
}

TEST(AckermannCasterSwivel, WheelsSettleOnTheirInnerAndOuterTargets) {
    struct Case {
        const char* what;
        float speed;
        float steer;
        float left;
        float right;
    };
    const float reverseAngle = std::atan2(0.85f * 0.3f, 0.42f);  // within the 0.78 limit
    // One wheel takes 1.12 of the base angle and the other 0.9, swapped with the steering side:
    // the limit 0.78 gives 0.8736 and 0.702, the pivot's 0.42 gives 0.4704 and 0.378. Reversing
    // flips the sign.
    const Case cases[] = {
        {"rolling, full right, limited", 1.0f, 1.0f, -0.8736f, -0.702f},
        {"pivoting left", 0.0f, -1.0f, 0.378f, 0.4704f},
        {"reversing, slight right", -0.5f, 0.3f, 1.12f * reverseAngle, 0.9f * reverseAngle},
        {"creeping, small input", 0.05f, 0.05f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AckermannCasterSwivel casters;
        casters.frontLeftYawRad = 0.3f;  // relaxes from here when the target is 0
        for (int i = 0; i < 200; ++i)
            casters.step(0.05f, c.speed, c.steer);
        EXPECT_NEAR(casters.frontLeftYawRad, c.left, 1e-5f) << c.what;
        EXPECT_NEAR(casters.frontRightYawRad, c.right, 1e-5f) << c.what;
    }

    // One step: spin by d × speed × 4.5 and ease by k = 10.5 d, with NaN and long frames as 0.05.
    for (float dt : {notANumber, 0.5f}) {
        AckermannCasterSwivel casters;
        casters.step(dt, 2.0f, 0.0f);
        EXPECT_FLOAT_EQ(casters.wheelSpinRad, 0.05f * 2.0f * 4.5f);
    }
    AckermannCasterSwivel casters;
    // k = 10.5 × 0.05 = 0.525, so the left wheel covers 0.525 of its way to 0.378, about 0.198
    // rad.
    casters.step(0.05f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(casters.frontLeftYawRad, 0.378f * 0.525f);
}
