/*
 * Follows the radiance cache from its seeded weights through training to the finished bounce fill,
 * then checks the frame rate that training reports. Results that must repeat or stay put are
 * compared exactly, while learned values get a small tolerance. The stage constants describe one
 * scene shared by the probe and fill checks. The memory check needs a system with /proc/meminfo.
 */
#include "realism/OrvaneNeuralRadianceCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "realism/PhysicalMemory.h"

namespace {

constexpr RadianceFloat3 stageEmitter{0.0f, 3.8f, 0.0f};
constexpr RadianceFloat3 stageWarm{0.24f, 0.78f, 1.0f};
constexpr RadianceFloat3 stageSky{0.86f, 0.18f, 0.72f};
// Straight below the emitter, at a distance of 3.8 - 1.4 = 2.4.
constexpr RadianceFloat3 stageSample{0.0f, 1.4f, 0.0f};

// Takes an owned snapshot, because a span holds no values itself and could not show what the
// weights were before training.
template <std::size_t N>
std::vector<float> copy(std::span<const float, N> values) {
    return {values.begin(), values.end()};
}

// MemTotal from /proc/meminfo in bytes: what the kernel reports as installed and usable.
std::uint64_t memTotalBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        // Extraction splits on whitespace, so the colon stays part of the key. Lines whose second
        // field is not a number fail the read and are passed over.
        if (fields >> key >> kib && key == "MemTotal:") return kib * 1024;
    }
    return 0;
}

TEST(OrvaneNeuralRadianceCache, SeedZeroDrawsTheKnownWeights) {
    const OrvaneNeuralRadianceCache cache(0);
    EXPECT_FLOAT_EQ(cache.w1()[0], -0.26994646f);
    EXPECT_FLOAT_EQ(cache.w1()[1], -0.25491279f);
    EXPECT_FLOAT_EQ(cache.w1()[2], 0.067406923f);
    EXPECT_FLOAT_EQ(cache.w2()[0], 0.30936098f);  // the generator runs on from w1's last draw
    for (const float b : cache.b1())
        EXPECT_EQ(b, 0.04f);
    for (const float b : cache.b2())
        EXPECT_EQ(b, 0.14f);
    for (const float w : cache.w1()) {
        EXPECT_GE(w, -0.32f);
        EXPECT_LE(w, 0.32f);
    }
}

TEST(OrvaneNeuralRadianceCache, UntrainedQueryClampsEachChannel) {
    const OrvaneNeuralRadianceCache cache(0);
    const auto origin = cache.queryRadiance({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(origin[0], 0.0784f, 5e-5f);
    EXPECT_NEAR(origin[1], 0.2734f, 5e-5f);
    EXPECT_EQ(origin[2], 0.0f);  // negative before the limit
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number must come out as 1 in each channel; had it leaked through, the comparison would
    // fail, since it never equals itself.
    EXPECT_EQ(cache.queryRadiance({nan, 0.0f, 0.0f}), (RadianceFloat3{1.0f, 1.0f, 1.0f}));
}

TEST(OrvaneNeuralRadianceCache, TrainingNothingChangesNothing) {
    OrvaneNeuralRadianceCache cache(0);
    const auto w1 = copy(cache.w1());
    const auto b2 = copy(cache.b2());
    // Without probes the expected rate is a plain 60, whatever memory the machine has.
    EXPECT_EQ(cache.trainOnProbes({}, 12, 0.045f), (NeuralRadianceBenchmark{0.0f, 0.0f, 0.0, 60}));

    const NeuralRadianceProbe probe{{1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f}};
    // A count of zero or below still measures the error, but takes no step, so both readings
    // agree.
    for (const int iterations : {0, -5}) {
        const auto result = cache.trainOnProbes({&probe, 1}, iterations, 0.045f);
        EXPECT_EQ(result.initialMSE, result.convergedMSE);
        EXPECT_GT(result.initialMSE, 0.0f);
    }
    EXPECT_EQ(copy(cache.w1()), w1);
    EXPECT_EQ(copy(cache.b2()), b2);
}

TEST(OrvaneNeuralRadianceCache, StageBounceFillLearnsTheProbes) {
    const auto probes =
        OrvaneNeuralRadianceCache::sceneBounceProbes(stageEmitter, stageWarm, stageSky);
    // Grid x outer, z inner; the emitter is above the centre, so targets mirror in x and z.
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& p = probes[3 * i + k];
            // For example, i = 0 and k = 2 is probe 2, at (-2.5, 1.5, 2.5).
            EXPECT_EQ(p.position,
                      (RadianceFloat3{-2.5f + 2.5f * float(i), 1.5f, -2.5f + 2.5f * float(k)}));
            EXPECT_EQ(p.radianceRGB, probes[3 * (2 - i) + k].radianceRGB);
            EXPECT_EQ(p.radianceRGB, probes[3 * i + (2 - k)].radianceRGB);
            // Swapping x and z keeps the distance to the emitter, so the target is the same.
            EXPECT_EQ(p.radianceRGB, probes[3 * k + i].radianceRGB);
        }
    }
    // The centre probe sits 2.3 below the emitter: 0.45·e^(−0.08·2.3²)·W + 0.55·C.
    EXPECT_NEAR(probes[4].radianceRGB[2], 0.45f * std::exp(-0.08f * 2.3f * 2.3f) + 0.55f * 0.72f,
                1e-6f);

    const auto [fill, training] = OrvaneNeuralRadianceCache::trainSceneBounceFill(
        stageEmitter, stageWarm, stageSky, stageSample);
    // Training has to cut the error to roughly a thirtieth. The tight bounds also catch changes to
    // the seed, the step size or the number of iterations.
    EXPECT_NEAR(training.initialMSE, 0.1229f, 5e-4f);
    EXPECT_NEAR(training.convergedMSE, 0.00367f, 5e-5f);
    // The timing depends on the machine, so only its sign is checked.
    EXPECT_GE(training.query1024Ms, 0.0);
    EXPECT_NEAR(fill[0], 0.5271f, 5e-4f);
    EXPECT_NEAR(fill[1], 0.2050f, 5e-4f);
    EXPECT_NEAR(fill[2], 0.5862f, 5e-4f);
    // The shorter entry point must reproduce the trained fill exactly, not just closely.
    EXPECT_EQ(OrvaneNeuralRadianceCache::computeSceneBounceFill(stageEmitter, stageWarm, stageSky,
                                                                stageSample),
              fill);
}

TEST(OrvaneNeuralRadianceCache, ProbeTargetsStayWithinTheirLimits) {
    // A blinding emitter right on a probe saturates; a black scene floors at 0.05.
    const auto hot =
        OrvaneNeuralRadianceCache::sceneBounceProbes({0, 1.5f, 0}, {9, 9, 9}, {1, 1, 1});
    // Distance 0 means no falloff: 0.45 * 9 + 0.55 * 1 = 4.6, limited to 1.
    EXPECT_EQ(hot[4].radianceRGB, (RadianceFloat3{1.0f, 1.0f, 1.0f}));
    const auto dark = OrvaneNeuralRadianceCache::sceneBounceProbes({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    for (const auto& probe : dark)
        EXPECT_EQ(probe.radianceRGB, (RadianceFloat3{0.05f, 0.05f, 0.05f}));
}

TEST(OrvaneNeuralRadianceCache, TargetRateFollowsPhysicalMemory) {
    // The machine's memory as the code reads it, checked against the kernel's own report.
    const std::uint64_t installed = memTotalBytes();
    // The helper gives 0 when it finds no MemTotal entry; stop here rather than compare against
    // that.
    ASSERT_GT(installed, 0u);
    EXPECT_EQ(orvane::detail::physicalMemoryBytes(), installed);

    constexpr std::uint64_t GiB = 1ull << 30;
    // The middle rows bracket the threshold: one byte short of 12 GiB stays at 60, and exactly 12
    // GiB gets 120.
    const std::pair<std::uint64_t, int> rates[] = {
        {0, 60}, {4 * GiB, 60}, {12 * GiB - 1, 60}, {12 * GiB, 120}, {64 * GiB, 120}};
    for (const auto& [bytes, hz] : rates)
        EXPECT_EQ(orvane::detail::targetHzForMemory(bytes), hz) << bytes;

    OrvaneNeuralRadianceCache cache(7);
    const NeuralRadianceProbe probe{{0.0f, 1.0f, 0.0f}, {0.2f, 0.4f, 0.6f}};
    const auto result = cache.trainOnProbes({&probe, 1}, 3, 0.05f);
    // Three steps on one probe need only lower the error; no particular value is expected.
    EXPECT_LT(result.convergedMSE, result.initialMSE);
    EXPECT_EQ(result.recommendedTargetHz, orvane::detail::targetHzForMemory(installed));
}

}  // namespace
