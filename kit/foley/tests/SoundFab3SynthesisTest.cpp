/*
 * Checks the synthesized cue pools for shape, level, variation, stereo relation and exact sample
 * values. The pools and their report are built once, before the first test, and the tests read
 * these shared statics without changing them. The early tests check properties that survive small
 * changes to a formula. The later ones compare bits, first against a second build, then against a
 * stored digest and two samples recomputed by hand, so even a change of rounding shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Sha256.h"
#include "foley/SoundFab3Synthesis.h"

namespace {

class SynthesisTest : public testing::Test {
protected:
    // Building here rather than per test keeps the synthesis cost to one run, and leaves a first
    // result for the rebuild test to compare with.
    static void SetUpTestSuite() { report_ = SoundFab3Synthesis::buildAllPools(pools_); }
    static inline FoleyPools pools_;
    static inline SoundFab3SynthesisReport report_;
};

TEST_F(SynthesisTest, ReportShowsEightPoolsOfFourWithinHeadroom) {
    EXPECT_EQ(report_.poolCount, 8);
    EXPECT_EQ(report_.buffersPerPool, 4);
    EXPECT_EQ(report_.totalBuffers, 32);
    EXPECT_FALSE(report_.hasNaNOrClip);
    EXPECT_TRUE(report_.roundRobinVarianceNonZero);
    // The thump is the loudest cue, near 0.79.
    EXPECT_LT(report_.maxPeakAmplitude, 0.8f);
    EXPECT_GT(report_.maxPeakAmplitude, 0.75f);
}

// The two lengths are durations at 44100 Hz: 0.36 s gives 15876 frames and 0.22 s gives 9702. The
// total also fixes how many cues are long: 4 × (3 × 15876 + 5 × 9702) = 384552, so three long and
// five short.
TEST_F(SynthesisTest, FrameCountsFollowTheCueDuration) {
    std::size_t total = 0;
    for (const auto cue : SoundFab3FoleyCues::allCases) {
        const auto& pool = pools_[SoundFab3FoleyCues::index(cue)];
        // Fatal, because later tests index variants 2 and 3 directly.
        ASSERT_EQ(pool.size(), 4u);
        const std::size_t expected = SoundFab3FoleyCues::isLong(cue) ? 15876 : 9702;
        for (const auto& buffer : pool) {
            EXPECT_EQ(buffer.left.size(), expected) << SoundFab3FoleyCues::rawValue(cue);
            EXPECT_EQ(buffer.right.size(), expected);
            total += buffer.frames();
        }
    }
    EXPECT_EQ(total, 384552u);
}

// Exact comparison with zero is intended: a formula whose terms vanish at t = 0 gives exactly 0,
// while a noise term is already non-zero in frame 0.
TEST_F(SynthesisTest, TonalCuesStartAtExactlyZeroAndNoisyOnesDoNot) {
    for (const auto cue : SoundFab3FoleyCues::allCases) {
        const bool startsSilent =
            cue == SoundFab3FoleyCue::hydraulicDoor || cue == SoundFab3FoleyCue::watchEscapement ||
            cue == SoundFab3FoleyCue::subBassThump || cue == SoundFab3FoleyCue::uiGlassConfirm;
        for (const auto& buffer : pools_[SoundFab3FoleyCues::index(cue)]) {
            if (startsSilent) {
                EXPECT_EQ(buffer.left[0], 0.0f) << SoundFab3FoleyCues::rawValue(cue);
            } else {
                EXPECT_NE(buffer.left[0], 0.0f) << SoundFab3FoleyCues::rawValue(cue);
            }
        }
    }
}

TEST_F(SynthesisTest, VariantsDifferAndTheRightChannelIsAScaledLeft) {
    for (const auto& pool : pools_) {
        // Energies of the variants seen so far in this pool. Comparing each new one with them
        // covers every pair, so two identical variants cannot slip through.
        std::vector<float> energies;
        for (const auto& buffer : pool) {
            float energy = 0;
            for (std::size_t j = 0; j < buffer.frames(); ++j) {
                energy += buffer.left[j] * buffer.left[j];
                // Near-zero samples are skipped because the quotient would divide by zero or
                // magnify rounding error.
                if (std::fabs(buffer.left[j]) > 1e-3f) {
                    const float scale = buffer.right[j] / buffer.left[j];
                    // The gain 0.94 + 0.06 · sin(…) swings between 0.88 and 1.0; the 1e-5 allows
                    // for rounding in the division.
                    ASSERT_GE(scale, 0.88f - 1e-5f);
                    ASSERT_LE(scale, 1.0f + 1e-5f);
                }
            }
            for (const float other : energies)
                EXPECT_NE(energy, other);
            energies.push_back(energy);
        }
    }
}

TEST_F(SynthesisTest, ASecondBuildIsBitIdentical) {
    FoleyPools again;
    EXPECT_EQ(SoundFab3Synthesis::buildAllPools(again), report_);
    for (std::size_t c = 0; c < pools_.size(); ++c) {
        for (std::size_t k = 0; k < pools_[c].size(); ++k) {
            const auto& a = pools_[c][k];
            const auto& b = again[c][k];
            // Comparing memory is stricter than comparing floats: it tells −0 from +0 and accepts
            // a NaN with equal bits.
            ASSERT_EQ(0, std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)));
            ASSERT_EQ(0,
                      std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)));
        }
    }
}

// The digest of every sample of every buffer, in cue, variant, channel order. Debug, release and
// sanitizer builds must all produce these exact bits.
TEST_F(SynthesisTest, EveryBuildProducesTheSameBits) {
    std::string bytes;
    for (const auto& pool : pools_) {
        for (const auto& buffer : pool) {
            for (const auto* channel : {&buffer.left, &buffer.right})
                bytes.append(reinterpret_cast<const char*>(channel->data()),
                             channel->size() * sizeof(float));
        }
    }
    EXPECT_EQ(orvane::toLowerHex(orvane::sha256(bytes)),
              "2ca8f1a6a90f53e3e31a5baa2f18aee262d7d55cff32865bc35a2ae06aa57107");
}

// Golden samples pin the arithmetic (constants, operation order, single-precision functions and
// the noise sequence), so a change in any of them shows here even though both builds agree.
TEST_F(SynthesisTest, SamplesMatchTheFormulaComputedIndependently) {
    // softCloseLatch, variant 2, frame 0: only the noise term is non-zero at t = 0.
    std::uint32_t s = 104729u * 2u + 2654435769u;
    // A xorshift step on 32-bit unsigned values. The variant number enters through the seed, which
    // is why variants get different noise.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The low 16 bits map to [−1, 1): 0 gives −1, 32768 gives 0 and 65535 gives 32767/32768, each
    // exact in single precision.
    const float n = static_cast<float>(s & 65535u) * (1.0f / 32768.0f) - 1.0f;
    const float expected = 0.85f * (0.0f + 0.0f + 0.12f * n * 1.0f);
    EXPECT_EQ(pools_[0][2].left[0], expected);

    // subBassThump, variant 3, frame 441 (t = 0.01 s).
    const float t = 441.0f / 44100.0f;
    const float x = t / 0.36f;
    // Detune by variant: variant 1 keeps the pitch, variant 3 raises it by 9 % (m = 1.09).
    const float m = 1.0f + 0.045f * (3.0f - 1.0f);
    const float v = 0.82f * std::exp(-5.2f * x) * std::sin((92.0f - 48.0f * x) * m * 6.283185f * t);
    EXPECT_EQ(pools_[6][3].left[441], v);
    EXPECT_EQ(pools_[6][3].right[441], v * (0.94f + 0.06f * std::sin(28.0f * t + 3.0f)));
}

}  // namespace
