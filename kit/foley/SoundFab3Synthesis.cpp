/*
 * Computes the effect buffers sample by sample from decaying sines and seeded noise, then gathers
 * them into pools with a summary. For each frame, one noise value and the time go through the
 * cue's formula; the result is clamped, measured and stored, with a slowly swaying copy on the
 * right channel. The variant number shifts the pitch, the noise seed and the phase of that sway,
 * so repeated plays of a cue differ.
 */
#include "foley/SoundFab3Synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Every expression below stays in 32-bit floats, in the order written, and calls sinf/expf: the
// buffers are compared bit for bit between builds, so the library is built without fast-math
// and without contracting multiply-adds (see CMakeLists.txt).
namespace {

constexpr float twoPi = 6.283185f;  // seven digits, not 2*pi at full precision
constexpr float pi = 3.1415925f;

// The low 16 bits of the state map to [-1, 1): 0 gives -1 and 32768 gives 0. A zero state would
// stay zero for ever, so the seed must not be zero.
struct Xorshift32 {
    std::uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 65535u) * (1.0f / 32768.0f) - 1.0f;
    }
};

// For cues 0..7 and k 0..3 all 32 seeds differ and none is zero: the cue term reaches at most
// 55433, less than one step of k.
std::uint32_t noiseSeed(std::uint32_t cue, std::uint32_t k) {
    return 104729u * k + 7919u * cue + 2654435769u;  // unsigned wrap = modulo 2^32
}

// A tone that is silent until x passes `threshold`, then decays from there.
struct Gate {
    float threshold;
    float level;
    float gain(float x) const { return x > threshold ? level : 0.0f; }
    // Held at zero before the threshold, so the decay starts from exactly 1 when the tone opens.
    float since(float x) const { return std::max(x - threshold, 0.0f); }
};

// m scales the pitch, t is in seconds, x is the fraction of the duration played and n is this
// frame's noise.
float rawSample(SoundFab3FoleyCue cue, float m, float t, float x, float n) {
    const auto omega = [m](float f) { return (m * f) * twoPi; };
    const float e = std::exp(-6.5f * x);
    switch (cue) {
        case SoundFab3FoleyCue::softCloseLatch: {
            // Opens at 0.18 of 0.22 s, about 40 ms in.
            constexpr Gate g{0.18f, 0.35f};
            return 0.85f *
                   (0.65f * std::exp(-14.0f * x) * std::sin(omega(115.0f) * t) +
                    g.gain(x) * std::exp(-32.0f * g.since(x)) * std::sin(omega(1450.0f) * t) +
                    0.12f * n * std::exp(-18.0f * x));
        }
        // The noise swells from zero to its fullest at mid-buffer. The tone's factor grows while
        // multiplying t, so the pitch heard rises twice as fast: from 180 Hz to about 370 Hz at m
        // = 1.
        case SoundFab3FoleyCue::hydraulicDoor:
            return 0.85f * (0.24f * n * std::sin(pi * x) +
                            0.38f * e * std::sin((95.0f * x + 180.0f) * twoPi * m * t));
        case SoundFab3FoleyCue::timberStep:
            return 0.85f * (0.58f * std::exp(-16.0f * x) * std::sin(omega(165.0f) * t) +
                            0.22f * n * std::exp(-22.0f * x));
        case SoundFab3FoleyCue::rainRoof:
            return 0.8f *
                   (0.45f * n * (0.35f + 0.45f * std::sin(90.0f * t * m)) * std::exp(-3.5f * x) +
                    0.18f * std::sin(omega(820.0f) * t) * std::exp(-12.0f * x));
        case SoundFab3FoleyCue::steelHawserCreak:
            return 0.85f * e *
                   (0.14f * n +
                    0.48f * std::sin((35.0f * std::sin(42.0f * t) + 240.0f * m) * twoPi * t));
        case SoundFab3FoleyCue::watchEscapement: {
            constexpr Gate g{0.32f, 0.42f};
            return 0.55f * std::exp(-48.0f * x) * std::sin(omega(3200.0f) * t) +
                   g.gain(x) * std::exp(-44.0f * g.since(x)) * std::sin(omega(2400.0f) * t);
        }
        // As the falling factor multiplies t, the pitch heard is 92 - 96x at m = 1: 92 Hz at the
        // start, 44 Hz halfway and near zero at the end.
        case SoundFab3FoleyCue::subBassThump:
            return 0.82f * std::exp(-5.2f * x) * std::sin((92.0f - 48.0f * x) * m * twoPi * t);
        case SoundFab3FoleyCue::uiGlassConfirm: {
            constexpr Gate g{0.12f, 0.32f};
            return 0.36f * std::exp(-9.0f * x) * std::sin(omega(880.0f) * t) +
                   g.gain(x) * std::exp(-10.0f * g.since(x)) * std::sin(omega(1320.0f) * t);
        }
    }
    return 0.0f;
}

}  // namespace

FoleyBuffer SoundFab3Synthesis::synthesiseVariant(SoundFab3FoleyCue cue, int k, float& energy,
                                                  float& peak) {
    const auto frames = static_cast<std::size_t>(SoundFab3FoleyCues::frameCount(cue));
    const float d = SoundFab3FoleyCues::duration(cue);
    const float kf = static_cast<float>(k);
    // Variants 0 to 3 get 0.955, 1, 1.045 and 1.09.
    const float m = 1.0f + 0.045f * (kf - 1.0f);
    Xorshift32 noise{noiseSeed(static_cast<std::uint32_t>(SoundFab3FoleyCues::index(cue)),
                               static_cast<std::uint32_t>(k))};

    FoleyBuffer buffer{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t j = 0; j < frames; ++j) {
        const float t = static_cast<float>(j) / 44100.0f;
        const float x = t / d;
        // Drawn once per frame even for cues that ignore it, so sample j uses the same noise value
        // whatever the formula.
        const float n = noise.next();
        float v = rawSample(cue, m, t, x, n);
        v = std::min(v, 0.95f);
        v = std::max(v, -0.95f);
        peak = std::max(peak, std::fabs(v));
        buffer.left[j] = v;
        // The right gain sways between 0.88 and 1, so this channel is never louder than the left.
        buffer.right[j] = v * (0.94f + 0.06f * std::sin(28.0f * t + kf));
        energy += v * v;
    }
    return buffer;
}

SoundFab3SynthesisReport SoundFab3Synthesis::buildAllPools(FoleyPools& pools) {
    float peak = 0.0f;
    bool varianceNonZero = true;
    for (const auto cue : SoundFab3FoleyCues::allCases) {
        std::vector<FoleyBuffer> pool;
        pool.reserve(variantsPerCue);
        std::array<float, variantsPerCue> energies{};
        for (int k = 0; k < variantsPerCue; ++k) {
            pool.push_back(synthesiseVariant(cue, k, energies[static_cast<std::size_t>(k)], peak));
        }
        // Compares the first two variants only; a single cue where they match clears the flag for
        // the whole build.
        if (std::fabs(energies[0] - energies[1]) < 0.000001f) varianceNonZero = false;
        // Frees the buffers held here before, so nothing may still be reading them.
        pools[SoundFab3FoleyCues::index(cue)] = std::move(pool);
    }
    SoundFab3SynthesisReport report;
    report.poolCount = static_cast<int>(pools.size());
    report.buffersPerPool = variantsPerCue;
    for (const auto& pool : pools)
        report.totalBuffers += static_cast<int>(pool.size());
    report.maxPeakAmplitude = peak;
    report.hasNaNOrClip = peak > 0.98f;
    report.roundRobinVarianceNonZero = varianceNonZero;
    return report;
}
