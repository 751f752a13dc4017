// One 1080 x 1920 reel frame painted by the kit's painter (QPainter on a QImage wrapping the
// buffer) against the same frame painted by raster code of our own: the backdrop frame (radial
// glow, grid, band, bar, badge) and the snapshot frame (a 1920 x 1080 image, bilinear). This is
// the measurement that chose QPainter; ms per frame is the time column.
#include <memory>

#include "OwnRasterReelPainter.h"
#include "RatioReporter.h"

namespace {

constexpr int width = 1080;
constexpr int height = 1920;
constexpr std::int64_t frameIndex = 45;
constexpr std::int64_t frameCount = 90;
constexpr ReelAccentRGB accent{0.08, 0.88, 0.78};

const ReelSnapshotImage& snapshot() {
    static const ReelSnapshotImage image = [] {
        ReelSnapshotImage s{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
        for (std::size_t i = 0; i < s.bgra.size(); i += 4) {
            const auto p = i / 4;
            s.bgra[i] = static_cast<std::uint8_t>(p % 1920 / 8);
            s.bgra[i + 1] = static_cast<std::uint8_t>(p / 1920 / 5);
            s.bgra[i + 2] = static_cast<std::uint8_t>((p * 7) % 251);
            s.bgra[i + 3] = 255;
        }
        return s;
    }();
    return image;
}

void ownRaster(benchmark::State& state) {
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 4);
    const ReelSnapshotImage* snap = state.range(0) == 1 ? &snapshot() : nullptr;
    for (auto _ : state) {
        orvane::bench::paintReelFrameOwnRaster({frame.data(), width, height, width * 4}, frameIndex,
                                               frameCount, accent, snap);
        benchmark::DoNotOptimize(frame.data());
    }
}

void qpainter(benchmark::State& state) {
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 4);
    const ReelSnapshotImage* snap = state.range(0) == 1 ? &snapshot() : nullptr;
    for (auto _ : state) {
        orvane::reel::paintReelFrame({frame.data(), width, height, width * 4}, frameIndex,
                                     frameCount, accent, snap);
        benchmark::DoNotOptimize(frame.data());
    }
}

// Argument 0: the abstract backdrop; 1: a 1920 x 1080 snapshot.
BENCHMARK(ownRaster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qpainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"qpainter/0/real_time", "ownRaster/0/real_time"},
                                         {"qpainter/1/real_time", "ownRaster/1/real_time"}});
}
