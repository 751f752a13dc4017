// The foley's hot paths, each beside a peer measured in the same run:
// - the whole pool build (8 cues x 4 variants, 384,552 stereo frames), as time and as ns per
//   frame, beside the simplest synthesis of as many frames (one sinf tone per frame);
// - one play() call (cursor, modulo, queue hand-off), beside the dictionary look-up and
//   increment it amounts to;
// - the audio-thread cost of one 512-frame block (queue read, low-pass, reverb) and of the room
//   alone, beside the low-pass alone. "rt_percent" is the block's cost as a percentage of its
//   real-time duration (11.6 ms): the share of one core the foley output takes while it plays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "RatioReporter.h"
#include "foley/FoleyRoom.h"
#include "foley/OrvaneSoundFab3Foley.h"
#include "foley/SoundFab3Synthesis.h"

namespace {

constexpr std::int64_t poolFrames = 384552;
constexpr std::size_t block = 512;
constexpr double blockSeconds = static_cast<double>(block) / 44100.0;

// Wall-clock seconds per iteration of the loop that `run` drives, for the derived counters.
template <typename Body>
double secondsPerIteration(benchmark::State& state, Body run) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void perFrame(benchmark::State& state, double seconds) {
    state.counters["ns_per_frame"] = seconds * 1e9 / static_cast<double>(poolFrames);
}

void realTimePercent(benchmark::State& state, double seconds) {
    state.counters["rt_percent"] = 100.0 * seconds / blockSeconds;
}

void FoleyPoolBuild(benchmark::State& state) {
    FoleyPools pools;
    perFrame(state, secondsPerIteration(state, [&] {
                 benchmark::DoNotOptimize(SoundFab3Synthesis::buildAllPools(pools));
             }));
}
BENCHMARK(FoleyPoolBuild)->Unit(benchmark::kMillisecond);

void ToneOfPoolLengthPeer(benchmark::State& state) {
    std::vector<float> left(poolFrames), right(poolFrames);
    perFrame(state, secondsPerIteration(state, [&] {
                 for (std::size_t j = 0; j < left.size(); ++j) {
                     const float t = static_cast<float>(j) / 44100.0f;
                     left[j] = right[j] = std::sin(6.283185f * 440.0f * t);
                 }
                 benchmark::DoNotOptimize(left.data());
                 benchmark::DoNotOptimize(right.data());
             }));
}
BENCHMARK(ToneOfPoolLengthPeer)->Unit(benchmark::kMillisecond);

// The queue holds 64 plays; past that a play does everything but store the pointer, which is
// the same work, so the loop needs no draining.
void FoleyPlay(benchmark::State& state) {
    auto output = orvane::platform::AudioOutput::offline();
    OrvaneSoundFab3Foley foley(*output);
    for (auto _ : state)
        foley.play(SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::softClick);
}
BENCHMARK(FoleyPlay);

void MapLookupPeer(benchmark::State& state) {
    std::map<int, std::size_t> cursors{{7, 0}};
    for (auto _ : state) {
        auto& cursor = cursors[7];
        cursor = cursor % 4 + 1;
        benchmark::DoNotOptimize(cursor);
    }
}
BENCHMARK(MapLookupPeer);

// Keeps a cue playing so every block runs the queue read as well as the room.
void FoleyOutputBlock(benchmark::State& state) {
    auto output = orvane::platform::AudioOutput::offline();
    OrvaneSoundFab3Foley foley(*output);
    foley.setAcousticSpace(SoundFabAcousticSpace::concertArena);
    std::vector<float> out(2 * block);
    std::size_t played = 0;
    realTimePercent(state, secondsPerIteration(state, [&] {
                        if (played++ % 16 == 0) foley.play(SoundFab3FoleyCue::rainRoof);
                        output->render(out);
                        benchmark::DoNotOptimize(out.data());
                    }));
}
BENCHMARK(FoleyOutputBlock);

void FoleyRoomBlock(benchmark::State& state) {
    orvane::foley::FoleyRoom room;
    room.setSpace(12000.0f, 48.0f);
    std::vector<float> samples(2 * block, 0.25f);
    realTimePercent(state, secondsPerIteration(state, [&] {
                        room.process(samples);
                        benchmark::DoNotOptimize(samples.data());
                    }));
}
BENCHMARK(FoleyRoomBlock);

void LowPassBlockPeer(benchmark::State& state) {
    orvane::foley::RbjLowPass lowPass;
    lowPass.setCutoff(12000.0f, 44100.0f);
    std::vector<float> samples(2 * block, 0.25f);
    realTimePercent(state, secondsPerIteration(state, [&] {
                        for (std::size_t i = 0; i < samples.size(); i += 2) {
                            samples[i] = lowPass.process(samples[i], 0);
                            samples[i + 1] = lowPass.process(samples[i + 1], 1);
                        }
                        benchmark::DoNotOptimize(samples.data());
                    }));
}
BENCHMARK(LowPassBlockPeer);

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"FoleyPoolBuild", "ToneOfPoolLengthPeer"},
                                         {"FoleyPlay", "MapLookupPeer"},
                                         {"FoleyOutputBlock", "LowPassBlockPeer"},
                                         {"FoleyRoomBlock", "LowPassBlockPeer"}});
}
