// One 1080 x 1920 reel frame painted by our raster code against the same frame painted with
// QPainter (antialiased, on a QImage wrapping the buffer): the backdrop frame (radial glow, grid,
// band, bar, badge) and the snapshot frame (a 1920 x 1080 image scaled with smooth filtering).
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <memory>

#include "RatioReporter.h"
#include "reel/ReelFramePainter.h"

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

QColor accentAt(double alpha) {
    return QColor::fromRgbF(float(accent.r), float(accent.g), float(accent.b), float(alpha));
}

// The same frame with QPainter, y flipped so that the geometry reads as ours does.
void paintWithQPainter(QImage& image, const ReelSnapshotImage* snap) {
    const double w = width;
    const double h = height;
    const double p = orvane::detail::reelProgress(frameIndex, frameCount);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.fillRect(QRectF(0, 0, w, h), QColor::fromRgbF(0.04f, 0.06f, 0.10f));
    if (snap != nullptr) {
        static const QImage source(snap->bgra.data(), snap->width, snap->height, snap->width * 4,
                                   QImage::Format_ARGB32_Premultiplied);
        const auto r = orvane::detail::reelSnapshotRect(w, h, snap->width, snap->height, p);
        // Images are drawn top row first, so undo the flip for this one call.
        painter.save();
        painter.translate(0, r.y + r.height);
        painter.scale(1, -1);
        painter.drawImage(QRectF(r.x, 0, r.width, r.height), source);
        painter.restore();
    } else {
        const QPointF centre(w * (0.30 + 0.40 * p), h * 0.55);
        QRadialGradient glow(centre, 0.85 * w, centre, 40);
        glow.setColorAt(0, accentAt(0.52));
        glow.setColorAt(1, QColor::fromRgbF(0.04f, 0.07f, 0.12f, 0));
        QPainterPath ring;
        ring.addEllipse(centre, 0.85 * w, 0.85 * w);
        ring.addEllipse(centre, 40, 40);  // odd-even fill leaves the start circle unpainted
        painter.fillPath(ring, glow);
        QPainterPath grid;
        for (int k = 0; k < 12; ++k) {
            const double y = h * 0.15 + h * 0.06 * k;
            grid.moveTo(80, y);
            grid.lineTo(w - 80, y);
        }
        painter.strokePath(grid, QPen(accentAt(0.25), 2, Qt::SolidLine, Qt::FlatCap));
    }
    painter.fillRect(QRectF(0, 0, w, 320), QColor::fromRgbF(0.02f, 0.04f, 0.07f, 0.72f));
    painter.fillRect(QRectF(72, 120, (w - 144) * std::max(p, 0.05), 10), accentAt(0.92));
    QPainterPath badge;
    badge.addRoundedRect(QRectF(72, 158, 340, 64), 32, 32);
    painter.fillPath(badge, accentAt(0.22));
    painter.strokePath(badge, QPen(accentAt(0.85), 2.5));
}

void ownRaster(benchmark::State& state) {
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 4);
    const ReelSnapshotImage* snap = state.range(0) == 1 ? &snapshot() : nullptr;
    for (auto _ : state) {
        orvane::detail::paintReelFrame({frame.data(), width, height, width * 4}, frameIndex,
                                       frameCount, accent, snap);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["ms_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 1000.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void qpainter(benchmark::State& state) {
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 4);
    QImage image(frame.data(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    const ReelSnapshotImage* snap = state.range(0) == 1 ? &snapshot() : nullptr;
    for (auto _ : state) {
        paintWithQPainter(image, snap);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["ms_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 1000.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument 0: the abstract backdrop; 1: a 1920 x 1080 snapshot.
BENCHMARK(ownRaster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qpainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(
        argc, argv, {{"ownRaster/0/real_time", "qpainter/0/real_time"},
                     {"ownRaster/1/real_time", "qpainter/1/real_time"}});
}
