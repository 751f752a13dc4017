// The realism work a scene does while it is built, each beside a peer measured in the same run:
// - a bake of each preset at 128 and 1024 pixels square against filling the same four buffers
//   (three RGBA maps and the height field) with a constant, the memory traffic any bake has;
// - a radiance query against the five sines and cosines of its position features alone;
// - the stage's realism build (the deck material baked at 128 and the bounce light trained and
//   attached) against its budget of 5 ms, reported as "of_budget".
// The allocator keeps freed memory instead of handing it back to the kernel, so repeated bakes
// reuse their pages: otherwise fresh page faults on every iteration dominate and, on a busy
// machine, vary tenfold between runs. A scene build pays those faults once.
#include <malloc.h>

#include <array>
#include <chrono>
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

// The same buffers, allocated and released in the same pattern as a bake, filled with constants.
BakedPBRTextureSet filledSet(int d) {
    const auto pixels = static_cast<std::size_t>(d) * static_cast<std::size_t>(d);
    BakedPBRTextureSet set;
    set.dimension = d;
    set.albedoRGBA.resize(4 * pixels);
    set.normalRGBA.resize(4 * pixels);
    set.roughnessRGBA.resize(4 * pixels);
    std::vector<float> heights(pixels);
    std::fill(heights.begin(), heights.end(), 0.68f);
    benchmark::DoNotOptimize(heights.data());
    std::memset(set.albedoRGBA.data(), 61, set.albedoRGBA.size());
    std::memset(set.normalRGBA.data(), static_cast<int>(heights.back() * 100.0f),
                set.normalRGBA.size());
    std::memset(set.roughnessRGBA.data(), 45, set.roughnessRGBA.size());
    return set;
}

void mapFillPeer(benchmark::State& state) {
    const auto d = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto set = filledSet(d);
        benchmark::DoNotOptimize(set.normalRGBA.data());
    }
    perPixel(state, d);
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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        orvane::scene::Scene scene;
        OrvaneSceneKitRealism::attachNeuralRadianceBounceLight(
            scene, {0.0f, 3.8f, 0.0f}, {0.24f, 0.78f, 1.0f}, {0.86f, 0.18f, 0.72f}, 260.0);
        auto deck = OrvaneSceneKitRealism::makeWeatheredMaterial(
            WeatheringMaterialPreset::carbonFiberWeave, 128);
        benchmark::DoNotOptimize(deck.get());
    }
    // Wall-clock time of one build as a fraction of its 5 ms budget.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["of_budget"] = elapsed.count() / static_cast<double>(state.iterations()) / 0.005;
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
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
