#include "reel/ReelFramePainter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using orvane::reel::paintReelFrame;
using orvane::reel::ReelFrameCanvas;
using orvane::reel::reelSnapshotRect;

namespace {

using Bgra = std::array<double, 4>;

constexpr int width = 1080;
constexpr int height = 1920;
constexpr ReelAccentRGB accent{0.2, 0.8, 0.6};

// A painted frame, read by pixel with y counted from the bottom as the painter's geometry is.
struct Frame {
    std::vector<std::uint8_t> bytes;
    int w;
    int h;

    Frame(int frameIndex, int frameCount, const ReelSnapshotImage* snapshot, int w_ = width,
          int h_ = height)
        : bytes(std::size_t(w_) * std::size_t(h_) * 4, 0xCD), w(w_), h(h_) {
        paintReelFrame({bytes.data(), w, h, w * 4}, frameIndex, frameCount, accent, snapshot);
    }

    Bgra at(int x, int y) const {
        const std::uint8_t* p =
            bytes.data() + (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4;
        return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }
};

// Source-over of (r, g, b) at `alpha` with `coverage` onto `dst`, on the 0...255 scale.
Bgra over(double r, double g, double b, double alpha, const Bgra& dst, double coverage = 1.0) {
    const double a = alpha * coverage;
    return {b * 255 * a + dst[0] * (1 - a), g * 255 * a + dst[1] * (1 - a),
            r * 255 * a + dst[2] * (1 - a), 255 * a + dst[3] * (1 - a)};
}

Bgra overAccent(double alpha, const Bgra& dst, double coverage = 1.0) {
    return over(accent.r, accent.g, accent.b, alpha, dst, coverage);
}

const Bgra background{0.10 * 255, 0.06 * 255, 0.04 * 255, 255};

Bgra band(const Bgra& under) {
    return over(0.02, 0.04, 0.07, 0.72, under);
}

// The backdrop's glow at pixel (x, y) around centre (cx, 1056): the accent at 0.52 fading to
// (0.04, 0.07, 0.12) at 0 between radius 40 and 0.85 W, over the background.
Bgra glow(double cx, int x, int y) {
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - 1056);
    if (d < 40 || d > 918) return background;
    const double t = (d - 40) / (918 - 40);
    return over(accent.r + (0.04 - accent.r) * t, accent.g + (0.07 - accent.g) * t,
                accent.b + (0.12 - accent.b) * t, 0.52 * (1 - t), background);
}

// Within 1.5 per channel: each of the few layers rounds to whole bytes.
void expectColour(const Bgra& actual, const Bgra& expected, const char* what) {
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1.5) << what << ", channel " << k;
    }
}

// A solid opaque grey snapshot covers the canvas, so the overlays sit on one known colour.
ReelSnapshotImage solidSnapshot(std::uint8_t grey) {
    ReelSnapshotImage image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, grey)};
    for (std::size_t i = 3; i < image.bgra.size(); i += 4)
        image.bgra[i] = 255;
    return image;
}

}  // namespace

TEST(ReelFramePainter, BandBarAndBadgeSitWhereTheGeometrySays) {
    const ReelSnapshotImage grey = solidSnapshot(128);
    const Bgra base{128, 128, 128, 255};
    const Bgra banded = band(base);
    const Bgra bar = overAccent(0.92, banded);
    struct Case {
        int frame;
        double barEnd;  // 72 + 936 * max(p, 0.05)
    };
    for (const Case c : {Case{0, 72 + 46.8}, Case{45, 72 + 936 * 45.0 / 89}, Case{89, 1008}}) {
        SCOPED_TRACE(c.frame);
        const Frame f(c.frame, 90, &grey);
        expectColour(f.at(600, 400), base, "above the band");
        expectColour(f.at(600, 319), banded, "top row of the band");
        expectColour(f.at(600, 320), base, "just above the band");
        expectColour(f.at(72, 125), bar, "bar start");
        expectColour(f.at(71, 125), banded, "left of the bar");
        expectColour(f.at(80, 129), bar, "bar top row");
        expectColour(f.at(80, 130), banded, "above the bar");
        expectColour(f.at(80, 119), banded, "below the bar");
        const int last = static_cast<int>(std::floor(c.barEnd));
        const double partial = c.barEnd - last;
        expectColour(f.at(last - 1, 125), bar, "bar end, whole pixel");
        expectColour(f.at(last, 125), overAccent(0.92, banded, partial), "bar end, partial pixel");
        expectColour(f.at(last + 1, 125), banded, "past the bar");
    }

    // The badge: a stadium (72, 158, 340, 64) filled at 0.22 and outlined 2.5 wide at 0.85.
    const Frame f(0, 90, &grey);
    const Bgra fill = overAccent(0.22, banded);
    expectColour(f.at(240, 190), fill, "badge centre");
    expectColour(f.at(240, 218), fill, "inside, clear of the outline");
    expectColour(f.at(240, 221), overAccent(0.85, fill), "outline just inside the top edge");
    expectColour(f.at(240, 222), overAccent(0.85, banded), "outline just outside the top edge");
    expectColour(f.at(240, 223), overAccent(0.85, banded, 0.25), "outline's outer rim");
    expectColour(f.at(240, 225), banded, "clear of the badge");
    expectColour(f.at(71, 190), overAccent(0.85, banded), "just outside the left cap");
    expectColour(f.at(72, 190), overAccent(0.85, fill), "just inside the left cap");
    expectColour(f.at(75, 190), fill, "inside the left cap");
    // The corner of the bounding box lies outside the round cap.
    expectColour(f.at(74, 160), banded, "outside the cap's curve");
    expectColour(f.at(411, 190), overAccent(0.85, fill), "just inside the right cap");
    expectColour(f.at(412, 190), overAccent(0.85, banded), "just outside the right cap");
}

TEST(ReelFramePainter, BackdropGlowDriftsAndGridLinesLieAtTheirHeights) {
    const Frame first(0, 90, nullptr);
    const Frame last(89, 90, nullptr);
    const Frame middle(45, 90, nullptr);
    // Nothing is painted inside the start circle of radius 40 around the drifting centre.
    expectColour(first.at(324, 1056), background, "centre of the first frame");
    expectColour(first.at(324 + 38, 1056), background, "inside the start circle");
    expectColour(last.at(756, 1056), background, "centre of the last frame");
    const double middleX = 1080 * (0.30 + 0.40 * 45.0 / 89);
    expectColour(middle.at(static_cast<int>(middleX), 1056), background, "centre of the middle");
    // Just outside the start circle the glow is at its strongest: the accent at 0.52.
    expectColour(first.at(324 + 41, 1056), overAccent(0.52, background), "start circle's rim");
    for (const int x : {324, 500, 1000}) {
        for (const int y : {1056, 1400, 300}) {
            expectColour(first.at(x, y), y < 320 ? band(glow(324, x, y)) : glow(324, x, y), "glow");
            expectColour(last.at(x, y), y < 320 ? band(glow(756, x, y)) : glow(756, x, y), "glow");
        }
    }
    // Beyond the end circle (radius 918) the background shows.
    expectColour(first.at(324, 1056 - 919), band(background), "past the end circle");

    // Grid lines, 2 wide, from x = 80 to W - 80 at y = 288 + 115.2 k; x = 950 lies outside the
    // glow at y = 288 on the first frame.
    const Bgra line = overAccent(0.25, background);
    expectColour(first.at(950, 287), band(line), "first line, lower row");
    expectColour(first.at(950, 288), band(line), "first line, upper row");
    expectColour(first.at(950, 289), band(background), "above the first line");
    expectColour(first.at(950, 286), band(background), "below the first line");
    expectColour(first.at(999, 288), band(line), "last covered column");
    expectColour(first.at(1000, 288), band(background), "right end of the line");
    // Line 11 at y = 1555.2 spans 1554.2 to 1556.2: 0.8, 1 and 0.2 of three rows, in the glow.
    for (const auto& [y, coverage] :
         {std::pair{1554, 0.8}, std::pair{1555, 1.0}, std::pair{1556, 0.2}}) {
        expectColour(last.at(990, y), overAccent(0.25, glow(756, 990, y), coverage), "line 11");
    }
    expectColour(last.at(990, 1557), glow(756, 990, 1557), "above line 11");
    expectColour(last.at(990, 1553), glow(756, 990, 1553), "below line 11");

    // Every pixel of a finished frame is opaque.
    for (std::size_t i = 3; i < middle.bytes.size(); i += 4)
        ASSERT_EQ(middle.bytes[i], 255) << i / 4;
}

TEST(ReelFramePainter, AWideSnapshotFillsTheHeightZoomsAndDrifts) {
    // 1920 x 1080: left half red, right half blue, top tenth green.
    ReelSnapshotImage image{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            std::uint8_t* p = image.bgra.data() + (std::size_t(y) * 1920 + std::size_t(x)) * 4;
            const bool top = y < 108;
            p[0] = !top && x >= 960 ? 255 : 0;
            p[1] = top ? 255 : 0;
            p[2] = !top && x < 960 ? 255 : 0;
            p[3] = 255;
        }
    }
    const auto first = reelSnapshotRect(1080, 1920, 1920, 1080, 0);
    EXPECT_NEAR(first.x, -1050, 0.005);
    EXPECT_NEAR(first.y, 0, 0.005);
    EXPECT_NEAR(first.width, 3413.33, 0.005);
    EXPECT_NEAR(first.height, 1920, 0.005);
    const auto last = reelSnapshotRect(1080, 1920, 1920, 1080, 1);
    EXPECT_NEAR(last.x, -1452.29, 0.005);
    EXPECT_NEAR(last.y, -86.4, 0.005);
    EXPECT_NEAR(last.width, 3720.53, 0.005);
    EXPECT_NEAR(last.height, 2092.8, 0.005);

    const Bgra red{0, 0, 255, 255};
    const Bgra blue{255, 0, 0, 255};
    const Bgra green{0, 255, 0, 255};
    struct Case {
        int frame;
        double split;     // canvas x of the image's red/blue edge
        double greenTop;  // canvas y below which the green tenth ends
    };
    for (const Case c : {Case{0, -1050 + 3413.333 / 2, 1920 - 192.0},
                         Case{89, -1452.29 + 3720.53 / 2, -86.4 + 2092.8 * 0.9}}) {
        SCOPED_TRACE(c.frame);
        const Frame f(c.frame, 90, &image);
        expectColour(f.at(static_cast<int>(c.split) - 3, 1000), red, "left of the split");
        expectColour(f.at(static_cast<int>(c.split) + 3, 1000), blue, "right of the split");
        expectColour(f.at(50, static_cast<int>(c.greenTop) + 3), green, "top tenth");
        expectColour(f.at(50, static_cast<int>(c.greenTop) - 3), red, "below the top tenth");
        expectColour(f.at(5, 1919), green, "top-left corner");
        expectColour(f.at(1075, 600), blue, "right edge");
    }
}

TEST(ReelFramePainter, EdgeCasesOfProgressAndSnapshotSize) {
    // One frame: progress 0, so the bar is the 5 % stub; two frames: 0 then 1.
    const ReelSnapshotImage grey = solidSnapshot(60);
    const Bgra banded = band({60, 60, 60, 255});
    expectColour(Frame(0, 1, &grey).at(117, 125), overAccent(0.92, banded), "stub, one frame");
    expectColour(Frame(0, 1, &grey).at(119, 125), banded, "past the stub, one frame");
    expectColour(Frame(0, 2, &grey).at(119, 125), banded, "first of two");
    expectColour(Frame(1, 2, &grey).at(1007, 125), overAccent(0.92, banded), "last of two");

    // A snapshot without pixels still replaces the backdrop: no glow, just the background.
    const ReelSnapshotImage empty{1920, 0, {}};
    expectColour(Frame(0, 90, &empty).at(324 + 41, 1056), background, "no glow");

    // Small canvases, with and without a snapshot, each inside a larger buffer: guard
    // bytes before and after the canvas and in each row's padding past its last pixel. The painter
    // must cover every pixel of the canvas (all opaque) and leave every guard byte as it was.
    constexpr std::uint8_t guardByte = 0xCD;
    constexpr std::ptrdiff_t guard = 64;
    constexpr std::ptrdiff_t rowPadding = 12;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 1},
                               std::pair{160, 90}, std::pair{90, 160}}) {
        for (const ReelSnapshotImage* snapshot : {static_cast<const ReelSnapshotImage*>(nullptr),
                                                  static_cast<const ReelSnapshotImage*>(&grey)}) {
            SCOPED_TRACE(testing::Message()
                         << w << "x" << h << (snapshot ? " with" : " without") << " a snapshot");
            const std::ptrdiff_t stride = std::ptrdiff_t(w) * 4 + rowPadding;
            std::vector<std::uint8_t> buffer(std::size_t(2 * guard + stride * h), guardByte);
            paintReelFrame({buffer.data() + guard, w, h, stride}, 0, 90, accent, snapshot);
            for (std::ptrdiff_t at = 0; at < std::ptrdiff_t(buffer.size()); ++at) {
                const std::ptrdiff_t inCanvas = at - guard;
                const bool isPixel = inCanvas >= 0 && inCanvas < stride * h &&
                                     inCanvas % stride < std::ptrdiff_t(w) * 4;
                if (isPixel && inCanvas % 4 != 3) continue;  // colour: the cases above check it
                const std::uint8_t expected = isPixel ? 255 : guardByte;
                ASSERT_EQ(buffer[std::size_t(at)], expected)
                    << (isPixel ? "alpha of pixel byte " : "guard byte ") << at - guard;
            }
        }
    }
}
