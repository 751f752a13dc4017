#pragma once

#include <array>
#include <vector>

#include "foley/SoundFab3FoleyCue.h"

// One synthesised variant: two channels (left, right) of 32-bit float samples at 44.1 kHz, of the
// cue's frame count. Never changed after the build, so the audio thread reads it without locks.
struct FoleyBuffer final {
    std::vector<float> left;
    std::vector<float> right;

    [[nodiscard]] std::size_t frames() const { return left.size(); }
};

// The self-check of a pool build.
struct SoundFab3SynthesisReport final {
    int poolCount = 0;
    int buffersPerPool = 0;
    int totalBuffers = 0;
    float maxPeakAmplitude = 0.0f;
    bool hasNaNOrClip = false;
    bool roundRobinVarianceNonZero = false;

    bool operator==(const SoundFab3SynthesisReport&) const = default;
};

// The variants of every cue, indexed by cue number.
using FoleyPools = std::array<std::vector<FoleyBuffer>, SoundFab3FoleyCues::count>;

namespace SoundFab3Synthesis {

inline constexpr int variantsPerCue = 4;
inline constexpr double sampleRate = 44100.0;

// Synthesises variant `k` (0..3) of `cue` and adds v*v of every sample to `energy` and raises
// `peak` to the largest |v|. Pure 32-bit float arithmetic with the single-precision library sine
// and exponential, and noise seeded by cue and variant: the same inputs give the same bits on
// every build.
[[nodiscard]] FoleyBuffer synthesiseVariant(SoundFab3FoleyCue cue, int k, float& energy,
                                            float& peak);

// Builds all eight pools of four variants into `pools` (replacing what they held) and reports.
SoundFab3SynthesisReport buildAllPools(FoleyPools& pools);

}  // namespace SoundFab3Synthesis
