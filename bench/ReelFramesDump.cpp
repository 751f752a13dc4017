// Writes the showcase reel's own frames, painted exactly as the exporter paints them (abstract
// backdrop), as raw BGRA rows packed top first, so that the ffmpeg command line can encode the
// very same pictures in bench/reel_vs_ffmpeg.sh.
//   orvane_bench_reel_frames OUT.bgra FRAMES WIDTH HEIGHT R G B
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reel/ReelFramePainter.h"

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s OUT.bgra FRAMES WIDTH HEIGHT R G B\n", argv[0]);
        return 2;
    }
    const long frames = std::strtol(argv[2], nullptr, 10);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const ReelAccentRGB accent{std::atof(argv[5]), std::atof(argv[6]), std::atof(argv[7])};
    if (frames < 1 || width < 1 || height < 1) {
        std::fprintf(stderr, "frames, width and height must be positive\n");
        return 2;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(argv[1], "wb"),
                                                              std::fclose);
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    const orvane::reel::ReelFrameCanvas canvas{pixels.data(), width, height,
                                               static_cast<std::ptrdiff_t>(rowBytes)};
    for (long i = 0; i < frames; ++i) {
        orvane::reel::paintReelFrame(canvas, i, frames, accent, nullptr);
        if (std::fwrite(pixels.data(), 1, pixels.size(), out.get()) != pixels.size()) {
            std::perror(argv[1]);
            return 1;
        }
    }
    return 0;
}
