#pragma once

#include <array>
#include <cstdint>
#include <span>

// A point in scene units or a linear RGB colour.
using RadianceFloat3 = std::array<float, 3>;

// One training sample: the bounce light seen at a position.
struct NeuralRadianceProbe {
    RadianceFloat3 position;
    RadianceFloat3 radianceRGB;  // linear, 0...1
    friend bool operator==(const NeuralRadianceProbe&, const NeuralRadianceProbe&) = default;
};

// What one training run achieved and what it suggests for the frame rate.
struct NeuralRadianceBenchmark {
    float initialMSE = 0.0f;       // mean squared error over the probes before training
    float convergedMSE = 0.0f;     // the same after training
    double query1024Ms = 0.0;      // wall-clock milliseconds of 1024 queries after training
    int recommendedTargetHz = 60;  // 120 on machines with at least 12 GiB of memory, else 60
    friend bool operator==(const NeuralRadianceBenchmark&,
                           const NeuralRadianceBenchmark&) = default;
};

// A tiny two-layer network (8 position features, 24 leaky-rectified hidden units, 3 outputs)
// that learns indirect light from a few probes and can be queried anywhere. Single precision,
// seeded deterministic weights, plain per-sample gradient descent: equal seeds and probes give
// equal weights on every machine up to the last bits of the C library's sinf, cosf and expf.
// Not safe for concurrent use; one thread owns a cache.
class OrvaneNeuralRadianceCache final {
public:
    static constexpr int inDim = 8;
    static constexpr int hidDim = 24;
    static constexpr int outDim = 3;

    // Weights drawn from a 64-bit linear congruential generator started at `seed`, uniform in
    // -0.32...0.32; hidden biases 0.04, output biases 0.14.
    explicit OrvaneNeuralRadianceCache(std::uint64_t seed);

    // The learned radiance at `position`, each channel limited to 0...1 (not-a-number gives 1).
    [[nodiscard]] RadianceFloat3 queryRadiance(RadianceFloat3 position) const;

    // Trains for `iterations` passes over `probes` in order, one gradient step per probe with
    // rate `learningRate`, and reports the error before and after and the time of 1024 queries.
    // An empty list (or no pass) changes nothing; an empty list reports zeros and 60 Hz. A
    // negative iteration count counts as 0.
    NeuralRadianceBenchmark trainOnProbes(std::span<const NeuralRadianceProbe> probes,
                                          int iterations, float learningRate);

    // The colour of an ambient bounce light for a scene lit by a warm emitter at `warmEmitter`
    // and a cool sky: a fresh cache trained on nine probes around the origin, queried at
    // `samplePoint`.
    [[nodiscard]] static RadianceFloat3 computeSceneBounceFill(RadianceFloat3 warmEmitter,
                                                               RadianceFloat3 warmColor,
                                                               RadianceFloat3 coolSkyColor,
                                                               RadianceFloat3 samplePoint);

    // computeSceneBounceFill together with the benchmark of its training run.
    struct BounceFill {
        RadianceFloat3 fill;
        NeuralRadianceBenchmark training;
    };
    [[nodiscard]] static BounceFill trainSceneBounceFill(RadianceFloat3 warmEmitter,
                                                         RadianceFloat3 warmColor,
                                                         RadianceFloat3 coolSkyColor,
                                                         RadianceFloat3 samplePoint);

    // The nine probes the bounce fill trains on, on a 2.5-unit grid at height 1.5.
    [[nodiscard]] static std::array<NeuralRadianceProbe, 9> sceneBounceProbes(
        RadianceFloat3 warmEmitter, RadianceFloat3 warmColor, RadianceFloat3 coolSkyColor);

    // Hidden unit i reads w1[8i ... 8i+7]; output j reads w2[24j ... 24j+23].
    [[nodiscard]] std::span<const float, 192> w1() const { return w1_; }
    [[nodiscard]] std::span<const float, 24> b1() const { return b1_; }
    [[nodiscard]] std::span<const float, 72> w2() const { return w2_; }
    [[nodiscard]] std::span<const float, 3> b2() const { return b2_; }

private:
    using Features = std::array<float, inDim>;
    using Hidden = std::array<float, hidDim>;
    using Outputs = std::array<float, outDim>;

    [[nodiscard]] static Features features(RadianceFloat3 p);
    void forward(const Features& f, Hidden& h, Outputs& o) const;
    [[nodiscard]] float meanSquaredError(std::span<const NeuralRadianceProbe> probes) const;

    std::array<float, inDim * hidDim> w1_{};
    std::array<float, hidDim> b1_{};
    std::array<float, hidDim * outDim> w2_{};
    std::array<float, outDim> b2_{};
};
