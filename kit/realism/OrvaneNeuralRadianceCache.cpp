/*
 * Learns a smooth colour field from a handful of probes and evaluates it at arbitrary points. A
 * position is expanded into features, and one forward pass turns these into raw outputs. Queries
 * clamp those outputs, while training compares them unclamped with the probe colours and updates
 * the weights in place after each probe. The scene helpers build nine probes, train a fresh cache
 * on them and query it once. Results depend on the order of weight draws, probes and additions, so
 * reordering loops changes the numbers.
 */
#include "realism/OrvaneNeuralRadianceCache.h"

#include <chrono>
#include <cmath>

#include "realism/PhysicalMemory.h"

// Sums run left to right in the written order and the build turns off floating-point
// contraction, so the weights come out the same on every machine.

OrvaneNeuralRadianceCache::OrvaneNeuralRadianceCache(std::uint64_t seed) {
    std::uint64_t state = seed;
    const auto draw = [&state] {
        // Unsigned arithmetic wraps modulo 2 to the power 64, which is the generator's modulus.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, since the low bits of such a generator repeat with short
        // periods, and scales them to 0...1. For example r = 0.75 becomes (1.5 - 1) * 0.32 = 0.16.
        const float r = static_cast<float>(state >> 33) * 0x1p-31f;
        return (2.0f * r - 1.0f) * 0.32f;
    };
    // Both layers draw from one stream, w1_ before w2_; swapping the loops would give every seed
    // different weights.
    for (float& w : w1_)
        w = draw();
    b1_.fill(0.04f);
    for (float& w : w2_)
        w = draw();
    b2_.fill(0.14f);
}

// Scales the coordinates to small inputs and adds waves of the scaled values. At x = 2.5, f0 is
// 0.2 and the sine argument 0.42, so the x and z waves repeat only about every 37 units and the
// field stays smooth. Height gets a sine but no cosine, which makes eight features.
OrvaneNeuralRadianceCache::Features OrvaneNeuralRadianceCache::features(RadianceFloat3 p) {
    const float f0 = 0.08f * p[0];
    const float f1 = 0.12f * p[1];
    const float f2 = 0.08f * p[2];
    return {f0,
            f1,
            f2,
            std::sin(2.1f * f0),
            std::cos(2.1f * f0),
            std::sin(2.1f * f2),
            std::cos(2.1f * f2),
            std::sin(2.6f * f1)};
}

void OrvaneNeuralRadianceCache::forward(const Features& f, Hidden& h, Outputs& o) const {
    for (std::size_t i = 0; i < hidDim; ++i) {
        float z = b1_[i];
        for (std::size_t k = 0; k < inDim; ++k)
            z += w1_[inDim * i + k] * f[k];
        // Negative sums are scaled by 0.05, not cut to zero, so a unit still learns: z = -2 gives
        // -0.1. The sign survives, and training relies on that to recover the slope from h alone.
        h[i] = z > 0.0f ? z : 0.05f * z;
    }
    for (std::size_t j = 0; j < outDim; ++j) {
        float sum = b2_[j];
        for (std::size_t i = 0; i < hidDim; ++i)
            sum += w2_[hidDim * j + i] * h[i];
        o[j] = sum;
    }
}

RadianceFloat3 OrvaneNeuralRadianceCache::queryRadiance(RadianceFloat3 position) const {
    Hidden h;
    Outputs o;
    forward(features(position), h, o);
    RadianceFloat3 rgb;
    // NaN is tested first because fmax would return its other argument and turn it into 0.
    for (std::size_t j = 0; j < outDim; ++j)
        rgb[j] = std::isnan(o[j]) ? 1.0f : std::fmin(std::fmax(o[j], 0.0f), 1.0f);
    return rgb;
}

// Measures the clamped colours that callers see, not the raw outputs training works on. An empty
// span would divide zero by zero, so trainOnProbes returns before calling this.
float OrvaneNeuralRadianceCache::meanSquaredError(
    std::span<const NeuralRadianceProbe> probes) const {
    float sum = 0.0f;
    for (const auto& probe : probes) {
        const RadianceFloat3 q = queryRadiance(probe.position);
        const RadianceFloat3& t = probe.radianceRGB;
        const float dr = q[0] - t[0], dg = q[1] - t[1], db = q[2] - t[2];
        sum += (dr * dr + dg * dg + db * db) / 3.0f;
    }
    return sum / static_cast<float>(probes.size());
}

NeuralRadianceBenchmark OrvaneNeuralRadianceCache::trainOnProbes(
    std::span<const NeuralRadianceProbe> probes, int iterations, float learningRate) {
    if (probes.empty()) return {0.0f, 0.0f, 0.0, 60};
    const float eta = learningRate;
    NeuralRadianceBenchmark result;
    result.initialMSE = meanSquaredError(probes);
    for (int pass = 0; pass < iterations; ++pass) {
        for (const auto& probe : probes) {
            const Features f = features(probe.position);
            Hidden h;
            Outputs o;
            forward(f, h, o);
            Hidden delta{};
            for (std::size_t j = 0; j < outDim; ++j) {
                // 2/3: the derivative of the mean over three channels of the squared error.
                const float g = (o[j] - probe.radianceRGB[j]) * 0.6666667f;
                b2_[j] -= eta * g;
                for (std::size_t i = 0; i < hidDim; ++i) {
                    float& w = w2_[hidDim * j + i];
                    delta[i] += w * g;  // back-propagates through the weight before its step
                    w -= h[i] * (eta * g);
                }
            }
            // Runs after the output loop because delta[i] needs the contributions of all three
            // outputs. The learning rate is already part of d and must not be applied again to
            // w1_.
            for (std::size_t i = 0; i < hidDim; ++i) {
                const float slope = h[i] > 0.0f ? 1.0f : 0.05f;
                const float d = delta[i] * slope * eta;
                b1_[i] -= d;
                for (std::size_t k = 0; k < inDim; ++k)
                    w1_[inDim * i + k] -= f[k] * d;
            }
        }
    }
    result.convergedMSE = meanSquaredError(probes);

    const auto start = std::chrono::steady_clock::now();
    float checksum = 0.0f;  // keeps the optimiser from dropping the timed queries
    // Spreads the queries over x and z within 6 units of the origin and heights 1 to 4. The time
    // includes computing these positions.
    for (int n = 0; n < 1024; ++n) {
        const float t = static_cast<float>(n);
        checksum += queryRadiance({6.0f * std::sin(0.17f * t), static_cast<float>(n % 4 + 1),
                                   6.0f * std::cos(0.23f * t)})[0];
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    [[maybe_unused]] volatile float sink = checksum;
    result.query1024Ms = elapsed.count();

    // Depends on installed memory alone; the query time measured above does not influence it.
    result.recommendedTargetHz =
        orvane::detail::targetHzForMemory(orvane::detail::physicalMemoryBytes());
    return result;
}

std::array<NeuralRadianceProbe, 9> OrvaneNeuralRadianceCache::sceneBounceProbes(
    RadianceFloat3 warmEmitter, RadianceFloat3 warmColor, RadianceFloat3 coolSkyColor) {
    std::array<NeuralRadianceProbe, 9> probes;
    constexpr float grid[] = {-2.5f, 0.0f, 2.5f};
    std::size_t next = 0;
    for (const float x : grid) {
        // z varies fastest, so probe 3 * i + k sits at x = grid[i], z = grid[k], and probe 4 is
        // the centre.
        for (const float z : grid) {
            NeuralRadianceProbe& probe = probes[next++];
            probe.position = {x, 1.5f, z};
            const float dx = x - warmEmitter[0];
            const float dy = 1.5f - warmEmitter[1];
            const float dz = z - warmEmitter[2];
            // Warm light fades with squared distance: 0.45 at the emitter, about 0.166 at a
            // squared distance of 12.5. Together with the sky's 0.55 the factors sum to at most 1.
            const float w = 0.45f * std::exp(-0.08f * (dx * dx + dy * dy + dz * dz));
            for (std::size_t c = 0; c < 3; ++c) {
                const float radiance = w * warmColor[c] + 0.55f * coolSkyColor[c];
                probe.radianceRGB[c] = std::fmin(std::fmax(radiance, 0.05f), 1.0f);
            }
        }
    }
    return probes;
}

OrvaneNeuralRadianceCache::BounceFill OrvaneNeuralRadianceCache::trainSceneBounceFill(
    RadianceFloat3 warmEmitter, RadianceFloat3 warmColor, RadianceFloat3 coolSkyColor,
    RadianceFloat3 samplePoint) {
    // The fixed seed makes equal arguments give the same colour on each call; twelve passes over
    // nine probes are 108 gradient steps.
    OrvaneNeuralRadianceCache cache(6191129159936ull);
    const auto probes = sceneBounceProbes(warmEmitter, warmColor, coolSkyColor);
    const NeuralRadianceBenchmark training = cache.trainOnProbes(probes, 12, 0.045f);
    return {cache.queryRadiance(samplePoint), training};
}

RadianceFloat3 OrvaneNeuralRadianceCache::computeSceneBounceFill(RadianceFloat3 warmEmitter,
                                                                 RadianceFloat3 warmColor,
                                                                 RadianceFloat3 coolSkyColor,
                                                                 RadianceFloat3 samplePoint) {
    // Costs as much as the full variant, including the 1024 timed queries, and then drops the
    // benchmark.
    return trainSceneBounceFill(warmEmitter, warmColor, coolSkyColor, samplePoint).fill;
}
