// The realism work a scene does while it is built, each beside a peer measured in the same run:
// - a bake of each preset at 128 and 1024 pixels square against filling the same four buffers
//   (three RGBA maps and the height field) with a constant, the memory traffic any bake has;
// - a radiance query against the five sines and cosines of its position features alone;
// - the stage's realism build (the deck material baked at 128 and the bounce light trained and
//   attached) against its budget of 5 ms, reported as "of_budget".
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "realism/OrvaneNeuralRadianceCache.h"
#include "realism/OrvaneSceneKitRealism.h"
#include "realism/ProceduralWeatheringBaker.h"

namespace {

void perPixel(benchmark::State& state, std::int64_t dimension) {
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(dimension * dimension),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bake(benchmark::State& state, WeatheringMaterialPreset preset) {
    const auto d = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto set = ProceduralWeatheringBaker::bake(preset, d, 4301);
        benchmark::DoNotOptimize(set.normalRGBA.data());
    }
    perPixel(state, d);
}

void mapFillPeer(benchmark::State& state) {
    const auto pixels = static_cast<std::size_t>(state.range(0) * state.range(0));
    for (auto _ : state) {
        std::vector<std::uint8_t> albedo(4 * pixels), normal(4 * pixels), roughness(4 * pixels);
        std::vector<float> heights(pixels);
        std::memset(albedo.data(), 61, albedo.size());
        std::memset(normal.data(), 127, normal.size());
        std::memset(roughness.data(), 45, roughness.size());
        std::fill(heights.begin(), heights.end(), 0.68f);
        benchmark::DoNotOptimize(albedo.data());
        benchmark::DoNotOptimize(normal.data());
        benchmark::DoNotOptimize(roughness.data());
        benchmark::DoNotOptimize(heights.data());
    }
    perPixel(state, state.range(0));
}

std::array<float, 3> queryPoint(int n) {
    const float t = static_cast<float>(n);
    return {6.0f * std::sin(0.17f * t), static_cast<float>(n % 4 + 1), 6.0f * std::cos(0.23f * t)};
}

void radianceQuery(benchmark::State& state) {
    const OrvaneNeuralRadianceCache cache(6191129159936ull);
    std::array<std::array<float, 3>, 64> points;
    for (int n = 0; n < 64; ++n)
        points[static_cast<std::size_t>(n)] = queryPoint(n);
    std::size_t next = 0;
    for (auto _ : state) {
        auto rgb = cache.queryRadiance(points[next++ % points.size()]);
        benchmark::DoNotOptimize(rgb);
    }
}

void featureTrigPeer(benchmark::State& state) {
    std::array<std::array<float, 3>, 64> points;
    for (int n = 0; n < 64; ++n)
        points[static_cast<std::size_t>(n)] = queryPoint(n);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& p = points[next++ % points.size()];
        const float f0 = 0.08f * p[0], f1 = 0.12f * p[1], f2 = 0.08f * p[2];
        std::array<float, 5> trig{std::sin(2.1f * f0), std::cos(2.1f * f0), std::sin(2.1f * f2),
                                  std::cos(2.1f * f2), std::sin(2.6f * f1)};
        benchmark::DoNotOptimize(trig);
    }
}

void sceneBounceFill(benchmark::State& state) {
    for (auto _ : state) {
        auto fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(
            {0.0f, 3.8f, 0.0f}, {0.24f, 0.78f, 1.0f}, {0.86f, 0.18f, 0.72f}, {0.0f, 1.4f, 0.0f});
        benchmark::DoNotOptimize(fill);
    }
}

void stageRealismBuild(benchmark::State& state) {
    for (auto _ : state) {
        orvane::scene::Scene scene;
        OrvaneSceneKitRealism::attachNeuralRadianceBounceLight(
            scene, {0.0f, 3.8f, 0.0f}, {0.24f, 0.78f, 1.0f}, {0.86f, 0.18f, 0.72f}, 260.0);
        auto deck = OrvaneSceneKitRealism::makeWeatheredMaterial(
            WeatheringMaterialPreset::carbonFiberWeave, 128);
        benchmark::DoNotOptimize(deck.get());
    }
    // Iterations per 5 ms, inverted: the fraction of the budget one build takes.
    state.counters["of_budget"] = benchmark::Counter(
        0.005, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pairs;
    benchmark::RegisterBenchmark("MapFillPeer", mapFillPeer)->Arg(128)->Arg(1024);
    for (const auto preset : WeatheringMaterialPresets::allCases()) {
        const std::string name = "Bake/" + std::string(WeatheringMaterialPresets::rawValue(preset));
        benchmark::RegisterBenchmark(name.c_str(), bake, preset)->Arg(128)->Arg(1024);
        for (const char* size : {"/128", "/1024"})
            pairs.emplace_back(name + size, std::string("MapFillPeer") + size);
    }
    benchmark::RegisterBenchmark("FeatureTrigPeer", featureTrigPeer);
    benchmark::RegisterBenchmark("RadianceQuery", radianceQuery);
    pairs.emplace_back("RadianceQuery", "FeatureTrigPeer");
    benchmark::RegisterBenchmark("SceneBounceFill", sceneBounceFill)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("StageRealismBuild", stageRealismBuild)
        ->Unit(benchmark::kMicrosecond);
    pairs.emplace_back("SceneBounceFill", "StageRealismBuild");
    return orvane::bench::runWithRatios(argc, argv, std::move(pairs));
}
