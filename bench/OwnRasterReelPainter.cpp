/*
 * Paints one reel frame straight into a BGRA pixel buffer, with no graphics library. The entry
 * point at the end lays down an opaque background, then a snapshot or a glow with grid lines, then
 * the lower panel, the progress bar and a pill outline. Each shape works out how much of a pixel
 * it covers and hands that share to one source-over blend, which reads the pixel already there, so
 * the order of the calls decides what ends up on top. Coordinates are in pixels with y growing
 * upwards; only the pixel lookup flips them to rows in memory.
 */
#include "OwnRasterReelPainter.h"

#include <algorithm>
#include <cmath>

namespace orvane::bench {
namespace {

using orvane::reel::ReelFrameCanvas;
using orvane::reel::ReelRect;

// A colour ready to blend: premultiplied channels on the 0...255 scale, alpha on 0...1.
struct Paint {
    // Declared in the byte order of a BGRA pixel, since paintOf and drawSnapshot fill the struct
    // by position.
    float b = 0;
    float g = 0;
    float r = 0;
    float a = 0;
};

// Takes straight channels on 0...1 in RGB order and returns them as BGR, already multiplied by
// alpha: blue 0.07 at alpha 0.72 becomes 0.07 * 183.6, about 12.9.
Paint paintOf(double r, double g, double b, double alpha) {
    const auto scale = static_cast<float>(255.0 * alpha);
    return {static_cast<float>(b) * scale, static_cast<float>(g) * scale,
            static_cast<float>(r) * scale, static_cast<float>(alpha)};
}

// Adding a half makes the truncating cast round to nearest. The clamp comes before the cast
// because converting an out-of-range float to a byte is undefined.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// Source-over of `paint` at `coverage` onto one BGRA pixel.
inline void blend(std::uint8_t* px, const Paint& paint, float coverage) {
    // Scaling the premultiplied paint by coverage scales its alpha too, so one factor serves all
    // four channels. A destination alpha of 255 stays 255.
    const float keep = 1.0f - paint.a * coverage;
    px[0] = toByte(paint.b * coverage + px[0] * keep);
    px[1] = toByte(paint.g * coverage + px[1] * keep);
    px[2] = toByte(paint.r * coverage + px[2] * keep);
    px[3] = toByte(255.0f * paint.a * coverage + px[3] * keep);
}

// Length of [lo, hi] inside the unit pixel [i, i + 1].
inline float overlap(double lo, double hi, int i) {
    // Goes negative when the interval misses the pixel, hence the clamp to 0. For [80.25, 100] and
    // pixel 80 it gives 81 - 80.25 = 0.75.
    return static_cast<float>(
        std::clamp(std::min(hi, i + 1.0) - std::max(lo, double(i)), 0.0, 1.0));
}

class Painter {
public:
    explicit Painter(const ReelFrameCanvas& canvas)
        : c_(canvas), w_(canvas.width), h_(canvas.height) {}

    // The pixel whose square spans [x, x + 1] x [y, y + 1], y counted from the bottom.
    std::uint8_t* pixel(int x, int y) const {
        // No bounds check here: callers clip x and y to the canvas first. Row y = 0 is the last
        // one in memory.
        return c_.pixels + (h_ - 1 - y) * c_.bytesPerRow + 4 * x;
    }

    // Overwrites instead of blending and ignores the paint's alpha, so it has to run before
    // anything else is drawn. Bytes past the width in each row stay untouched.
    void fillOpaque(const Paint& paint) const {
        const std::uint8_t bgra[4] = {toByte(paint.b), toByte(paint.g), toByte(paint.r), 255};
        for (int y = 0; y < h_; ++y) {
            std::uint8_t* row = pixel(0, y);
            for (int x = 0; x < w_; ++x)
                std::copy_n(bgra, 4, row + 4 * x);
        }
    }

    // The rectangle [x0, x1] x [y0, y1]; edge pixels get the area they share with it.
    void fillRect(double x0, double y0, double x1, double y1, const Paint& paint) const {
        forCoveredPixels(x0, y0, x1, y1, [&](int x, int y, float coverage) {
            blend(pixel(x, y), paint, coverage);
        });
    }

    // Clips the rectangle to the canvas and visits each pixel it touches with the product of its
    // horizontal and vertical overlap, which is the exact shared area for an axis-aligned
    // rectangle. An empty or inverted rectangle visits nothing.
    template <typename Visit>
    void forCoveredPixels(double x0, double y0, double x1, double y1, Visit visit) const {
        const int xa = std::max(0, static_cast<int>(std::floor(x0)));
        const int xb = std::min(w_, static_cast<int>(std::ceil(x1)));
        const int ya = std::max(0, static_cast<int>(std::floor(y0)));
        const int yb = std::min(h_, static_cast<int>(std::ceil(y1)));
        for (int y = ya; y < yb; ++y) {
            const float cy = overlap(y0, y1, y);
            if (cy <= 0) continue;
            for (int x = xa; x < xb; ++x) {
                const float coverage = cy * overlap(x0, x1, x);
                if (coverage > 0) visit(x, y, coverage);
            }
        }
    }

    void drawSnapshot(const ReelSnapshotImage& image, const ReelRect& rect) const {
        // The sampler below indexes rows as tightly packed, width * 4 bytes each, so a shorter
        // buffer is refused before any read.
        if (image.width <= 0 || image.height <= 0 ||
            image.bgra.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
            return;
        }
        const double sx = image.width / rect.width;
        const double sy = image.height / rect.height;
        const double top = rect.y + rect.height;
        forCoveredPixels(
            rect.x, rect.y, rect.x + rect.width, top, [&](int x, int y, float coverage) {
                // Bilinear sample at the pixel centre, mapped into the image (top row first).
                const double u = (x + 0.5 - rect.x) * sx - 0.5;
                // Measured down from the top edge because image rows run downwards. With 200 image
                // rows over a height of 100, the topmost pixel gives 0.5 * 2 - 0.5 = 0.5, an even
                // mix of rows 0 and 1.
                const double v = (top - (y + 0.5)) * sy - 0.5;
                const int u0 = std::clamp(static_cast<int>(std::floor(u)), 0, image.width - 1);
                const int v0 = std::clamp(static_cast<int>(std::floor(v)), 0, image.height - 1);
                const int u1 = std::min(u0 + 1, image.width - 1);
                const int v1 = std::min(v0 + 1, image.height - 1);
                const auto fu = static_cast<float>(std::clamp(u - std::floor(u), 0.0, 1.0));
                const auto fv = static_cast<float>(std::clamp(v - std::floor(v), 0.0, 1.0));
                const auto at = [&](int px, int py) {
                    return image.bgra.data() +
                           (std::size_t(py) * std::size_t(image.width) + std::size_t(px)) * 4;
                };
                const std::uint8_t* p00 = at(u0, v0);
                const std::uint8_t* p10 = at(u1, v0);
                const std::uint8_t* p01 = at(u0, v1);
                const std::uint8_t* p11 = at(u1, v1);
                float s[4];
                for (int k = 0; k < 4; ++k) {
                    const float top0 = p00[k] + (p10[k] - p00[k]) * fu;
                    const float bottom0 = p01[k] + (p11[k] - p01[k]) * fu;
                    s[k] = top0 + (bottom0 - top0) * fv;
                }
                // The sample is taken as premultiplied already: colours go in unscaled and only
                // alpha is brought to 0...1.
                blend(pixel(x, y), Paint{s[0], s[1], s[2], s[3] / 255.0f}, coverage);
            });
    }

    // The two-stop radial glow between concentric circles of radius r0 and r1, not extended:
    // pixels inside r0 or beyond r1 are left alone, the inner rim is anti-aliased.
    void radialGlow(double cx, double cy, double r0, double r1, const ReelAccentRGB& accent) const {
        constexpr double a0 = 0.52;
        constexpr double end[3] = {0.04, 0.07, 0.12};
        const int ya = std::max(0, static_cast<int>(std::floor(cy - r1)));
        const int yb = std::min(h_, static_cast<int>(std::ceil(cy + r1)));
        for (int y = ya; y < yb; ++y) {
            const double dy = y + 0.5 - cy;
            // Half the width of the circle at this row, so the inner loop skips the corners of the
            // bounding box. The max covers rows whose centre lies just outside the circle, where
            // the root would be of a negative number.
            const double span = std::sqrt(std::max(0.0, r1 * r1 - dy * dy));
            const int xa = std::max(0, static_cast<int>(std::floor(cx - span)));
            const int xb = std::min(w_, static_cast<int>(std::ceil(cx + span)));
            for (int x = xa; x < xb; ++x) {
                const double dx = x + 0.5 - cx;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > r1 || d < r0 - 0.5) continue;
                // Ramps from 0 at r0 - 0.5 to 1 at r0 + 0.5: with r0 = 40, a distance of 39.75
                // gives 0.25. The outer rim needs no ramp, as alpha has faded to 0 there.
                const float rim = static_cast<float>(std::min(1.0, d - r0 + 0.5));
                // Held at 0 for rim pixels just inside r0, which would otherwise get more than the
                // starting alpha.
                const double t = std::max(0.0, (d - r0) / (r1 - r0));
                const Paint paint =
                    paintOf(accent.r + (end[0] - accent.r) * t, accent.g + (end[1] - accent.g) * t,
                            accent.b + (end[2] - accent.b) * t, a0 * (1.0 - t));
                blend(pixel(x, y), paint, rim);
            }
        }
    }

    // A rounded rectangle filled, or stroked with a line of `lineWidth` centred on its edge.
    // Coverage is the share of a pixel-wide window across the edge's signed distance.
    void roundedRect(double x, double y, double width, double height, double radius,
                     const Paint& paint, double lineWidth) const {
        // Leaves room outside the edge for half the line plus the anti-aliased pixels. The area
        // coverage passed to the visitor is ignored; the distance below replaces it.
        const double margin = lineWidth / 2 + 1;
        const double cx = x + width / 2;
        const double cy = y + height / 2;
        // Half extents of the inner box whose corners are the centres of the corner arcs. A 340 by
        // 64 pill with radius 32 gives 138 and 0.
        const double hx = width / 2 - radius;
        const double hy = height / 2 - radius;
        forCoveredPixels(
            x - margin, y - margin, x + width + margin, y + height + margin,
            [&](int px, int py, float) {
                const double qx = std::fabs(px + 0.5 - cx) - hx;
                const double qy = std::fabs(py + 0.5 - cy) - hy;
                const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
                // Negative inside the shape, 0 on the edge, positive outside. The hypot term
                // handles the rounded corners, the min term points within the inner box.
                const double sd = outside + std::min(std::max(qx, qy), 0.0) - radius;
                double coverage;
                if (lineWidth <= 0) {
                    coverage = std::clamp(0.5 - sd, 0.0, 1.0);
                } else {
                    const double half = lineWidth / 2;
                    // Overlap of the window [sd - 0.5, sd + 0.5] with the line [-half, half]. For
                    // a width of 2.5, sd = 0.5 gives full coverage and sd = 1.5 gives 1.25 - 1 =
                    // 0.25.
                    coverage = std::max(0.0, std::min(sd + 0.5, half) - std::max(sd - 0.5, -half));
                    coverage = std::min(coverage, 1.0);
                }
                if (coverage > 0) blend(pixel(px, py), paint, static_cast<float>(coverage));
            });
    }

private:
    // Held by reference, so the canvas must outlive the painter.
    const ReelFrameCanvas& c_;
    int w_;
    int h_;
};

}  // namespace

void paintReelFrameOwnRaster(const ReelFrameCanvas& canvas, std::int64_t frameIndex,
                             std::int64_t frameCount, const ReelAccentRGB& accent,
                             const ReelSnapshotImage* snapshot) {
    if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return;
    const Painter painter(canvas);
    const double w = canvas.width;
    const double h = canvas.height;
    const double p = orvane::reel::reelProgress(frameIndex, frameCount);
    const auto accentAt = [&](double alpha) {
        return paintOf(accent.r, accent.g, accent.b, alpha);
    };

    painter.fillOpaque(paintOf(0.04, 0.06, 0.10, 1.0));
    // The choice rests on the pointer alone: a snapshot that drawSnapshot refuses leaves the plain
    // background, without glow or grid.
    if (snapshot != nullptr) {
        painter.drawSnapshot(
            *snapshot, orvane::reel::reelSnapshotRect(w, h, snapshot->width, snapshot->height, p));
    } else {
        painter.radialGlow(w * (0.30 + 0.40 * p), h * 0.55, 40, 0.85 * w, accent);
        // The twelve lines form one path stroked once; they never overlap, so filling each
        // line's 2-pixel band is the same paint.
        const Paint grid = accentAt(0.25);
        for (int k = 0; k < 12; ++k) {
            const double y = h * 0.15 + h * 0.06 * k;
            painter.fillRect(80, y - 1, w - 80, y + 1, grid);
        }
    }
    // Covers the bottom 320 rows and darkens what is there, so the bar and the pill must come
    // after it.
    painter.fillRect(0, 0, w, 320, paintOf(0.02, 0.04, 0.07, 0.72));
    // The bar never drops below 5% of its track: at a width of 1080 the track is 936, so progress
    // 0 still draws 46.8 pixels.
    painter.fillRect(72, 120, 72 + (w - 144) * std::max(p, 0.05), 130, accentAt(0.92));
    // A line width of 0 selects the fill; the next call strokes the same outline over it. The
    // radius is half the height, so the ends are semicircles.
    painter.roundedRect(72, 158, 340, 64, 32, accentAt(0.22), 0);
    painter.roundedRect(72, 158, 340, 64, 32, accentAt(0.85), 2.5);
}

}  // namespace orvane::bench
