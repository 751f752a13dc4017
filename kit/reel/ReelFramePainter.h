#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The colour that tints the reel's backdrop, grid, progress bar and badge: red, green and blue
// in 0...1.
struct ReelAccentRGB {
    double r = 0;
    double g = 0;
    double b = 0;

    friend bool operator==(const ReelAccentRGB&, const ReelAccentRGB&) = default;
};

// A scene picture handed to the reel: premultiplied BGRA, four bytes per pixel, rows packed,
// top row first. An image of height or width 0 has no pixels and draws nothing.
struct ReelSnapshotImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;  // width * height * 4 bytes
};

namespace orvane::reel {

// A frame buffer to paint into: 32-bit BGRA, premultiplied, `bytesPerRow` apart, top row first.
struct ReelFrameCanvas {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerRow = 0;
};

// Paints frame `frameIndex` of `frameCount` of the showcase reel into `canvas`, every pixel of
// it. Geometry is in pixels with the origin at the bottom-left corner and y up: the dark
// background; then the snapshot, aspect-filled, zooming by 9 % and drifting sideways over the
// clip, or without one the accent's radial glow (centre drifting left to right, nothing inside
// radius 40 or beyond 0.85 W) and twelve grid lines; then the bottom band, the progress bar (at
// least 5 % long) and the outlined badge. Edges are anti-aliased by their pixel coverage
// (QPainter); every layer blends source-over, so the finished frame is opaque.
void paintReelFrame(const ReelFrameCanvas& canvas, std::int64_t frameIndex, std::int64_t frameCount,
                    const ReelAccentRGB& accent, const ReelSnapshotImage* snapshot);

// The snapshot's rectangle (x, y, width, height) on a W x H canvas at progress p in 0...1.
struct ReelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
[[nodiscard]] ReelRect reelSnapshotRect(double canvasWidth, double canvasHeight, int imageWidth,
                                        int imageHeight, double progress);

// Progress of frame i of n: i / max(n - 1, 1), so 0 on the first frame and 1 on the last.
[[nodiscard]] double reelProgress(std::int64_t frameIndex, std::int64_t frameCount);

}  // namespace orvane::reel
