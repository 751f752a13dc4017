/*
 * Tests the shadow matrices on the CPU by projecting known world points and comparing where they
 * land. The slanted-light cases rebuild the expected eye and axes from the light direction, the
 * vertical case uses fixed coordinates, and the cascade test compares with direct calls to the
 * matrix function.
 */
#include <gtest/gtest.h>

#include "gpu/CascadedVirtualShadowAtlas.h"

using orvane::Float3;
using orvane::GpuFloat4;
using orvane::GpuFloat4x4;
using orvane::detail::orthoLightVP;
using orvane::detail::shadowCascades;

namespace {

// A w of 1 lets the translation column act. No division follows, since an orthographic projection
// leaves w at 1.
GpuFloat4 project(const GpuFloat4x4& m, Float3 p) {
    return m * GpuFloat4{p.x, p.y, p.z, 1};
}

void expectNear(GpuFloat4 actual, GpuFloat4 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}

}  // namespace

TEST(OrthoLightVP, FocusSitsMidFrameAndDepthSpansHalfToFourAndAHalfH) {
    struct Case {
        const char* what;
        Float3 sunDir;
        float h;
    };
    // A focus away from the origin, so a wrong translation cannot go unnoticed.
    const Float3 focus{3, 1, -2};
    for (const Case& c : {Case{"near, slanted sun", {0.3f, -0.8f, 0.5f}, 14.0f},
                          Case{"far, low sun", {-1, -0.2f, 0}, 52.0f}}) {
        const auto m = orthoLightVP(c.sunDir, focus, c.h);
        const Float3 d = orvane::normalize(c.sunDir);
        // 62.5 for h = 14 and 233.5 for h = 52.
        const float span = 4.5f * c.h - 0.5f;
        // The focus lies 2h in front of the eye, straight ahead.
        expectNear(project(m, focus), {0, 0, (2 * c.h - 0.5f) / span, 1}, c.what);
        // Depth 0 at 0.5 from the eye and 1 at 4.5h, along the light.
        const Float3 eye = focus - d * (2 * c.h);
        EXPECT_NEAR(project(m, eye + d * 0.5f).z, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(project(m, eye + d * (4.5f * c.h)).z, 1.0f, 1e-5f) << c.what;
        // h across the light's view maps to the frame's edge.
        const Float3 side = orvane::normalize(orvane::cross({0, 1, 0}, d * -1.0f));
        EXPECT_NEAR(std::fabs(project(m, focus + side * c.h).x), 1.0f, 1e-5f) << c.what;
        // Up in the light's view is world up, as far as the light's direction allows.
        EXPECT_GT(project(m, focus + Float3{0, c.h, 0}).y, 0.5f) << c.what;
    }
}

// Here z is +y, so x = cross(+z, +y) = −x and y = +z. That is why a point 14 along +x lands at −1.
TEST(OrthoLightVP, StraightDownSunUsesZAsUp) {
    const auto m = orthoLightVP({0, -1, 0}, {0, 0, 0}, 14);
    expectNear(project(m, {0, 0, 14}), {0, 1, (28 - 0.5f) / 62.5f, 1}, "+z is up");
    expectNear(project(m, {14, 0, 0}), {-1, 0, (28 - 0.5f) / 62.5f, 1}, "+x is left");
    // With +y as up, the cross product would be the zero vector and normalizing it would have no
    // defined direction.
    for (float v : m.columnMajor)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(ShadowCascades, NearAndFarAroundTheCamerasView) {
    const Float3 sun{0.4f, -0.7f, 0.2f};
    const Float3 camera{1, 2, 3};
    const Float3 forward{0, 0, -1};
    const auto u = shadowCascades(sun, camera, forward);
    // Focus points are the camera plus 7 and 24 along −z: 3 − 7 = −4 and 3 − 24 = −21. These small
    // integers are exact in float, so the matrices can be compared exactly.
    EXPECT_EQ(u.nearLightVP, orthoLightVP(sun, {1, 2, -4}, 14));
    EXPECT_EQ(u.farLightVP, orthoLightVP(sun, {1, 2, -21}, 52));
    EXPECT_FLOAT_EQ(u.nearSplitDist, 14);
    EXPECT_FLOAT_EQ(u.farSplitDist, 68);
    EXPECT_FLOAT_EQ(u.shadowBias, 0.0018f);
    EXPECT_FLOAT_EQ(u.pcfRadiusTexels, 1.5f);

    const CascadedVSMUniforms initial;
    EXPECT_EQ(initial.nearLightVP, GpuFloat4x4::identity());
    // The null check comes before any GL call, so this needs no context.
    EXPECT_EQ(CascadedVirtualShadowAtlas::create(nullptr), nullptr);
}
