// Interpolator ingest and sample, each beside the floor every call pays: taking and releasing
// one uncontended lock. The ratio reads as the work done under the lock.
#include <benchmark/benchmark.h>

#include <mutex>

#include "RatioReporter.h"
#include "match/PeerSnapshotInterpolator.h"

namespace {

ZeroServerStatePacket packetAt(std::uint32_t tick) {
    return {ZeroServerMatchMode::bastionDefense4P,
            1,
            tick,
            {static_cast<float>(tick), 0, 0},
            0.1f,
            0,
            {1, 0},
            0,
            0,
            tick * 50};
}

void lockPeer(benchmark::State& state) {
    std::mutex m;
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
}

// A full history, so every ingest also drops the oldest packet.
void ingest(benchmark::State& state) {
    PeerSnapshotInterpolator interpolator;
    std::uint32_t tick = 1;
    for (; tick <= 16; ++tick)
        interpolator.ingest(packetAt(tick));
    for (auto _ : state)
        interpolator.ingest(packetAt(tick++));
}

// Sixteen packets, render time inside the oldest pair: the backwards search walks them all.
void sampleOldest(benchmark::State& state) {
    PeerSnapshotInterpolator interpolator;
    for (std::uint32_t tick = 1; tick <= 16; ++tick)
        interpolator.ingest(packetAt(tick));
    for (auto _ : state)
        benchmark::DoNotOptimize(interpolator.samplePeer(1, 75));
}

// The usual case: a render time just behind the newest packet.
void sampleRecent(benchmark::State& state) {
    PeerSnapshotInterpolator interpolator;
    for (std::uint32_t tick = 1; tick <= 16; ++tick)
        interpolator.ingest(packetAt(tick));
    for (auto _ : state)
        benchmark::DoNotOptimize(interpolator.samplePeer(1, 775));
}

}  // namespace

BENCHMARK(lockPeer);
BENCHMARK(ingest);
BENCHMARK(sampleOldest);
BENCHMARK(sampleRecent);

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(
        argc, argv,
        {{"ingest", "lockPeer"}, {"sampleOldest", "lockPeer"}, {"sampleRecent", "lockPeer"}});
}
