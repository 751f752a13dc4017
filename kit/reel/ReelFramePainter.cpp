#include "reel/ReelFramePainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace orvane::reel {
namespace {

QColor colour(double r, double g, double b, double alpha) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(alpha));
}

}  // namespace

double reelProgress(std::int64_t frameIndex, std::int64_t frameCount) {
    return static_cast<double>(frameIndex) /
           static_cast<double>(std::max<std::int64_t>(frameCount - 1, 1));
}

ReelRect reelSnapshotRect(double canvasWidth, double canvasHeight, int imageWidth, int imageHeight,
                          double progress) {
    const double canvasAspect = canvasWidth / canvasHeight;
    const double imageAspect = double(imageWidth) / double(std::max(imageHeight, 1));
    const double zoom = 1 + 0.09 * progress;
    ReelRect rect;
    if (imageAspect > canvasAspect) {
        rect.height = zoom * canvasHeight;
        rect.width = rect.height * imageAspect;
    } else {
        rect.width = zoom * canvasWidth;
        rect.height = rect.width / imageAspect;
    }
    rect.x = (canvasWidth - rect.width) * (0.45 + 0.10 * progress);
    rect.y = (canvasHeight - rect.height) * 0.5;
    return rect;
}

// QPainter's raster engine, measured against raster code of our own on this very frame, paints
// it about ten times faster (bench/ReelPainterBench.cpp) with the same geometry; it paints
// straight into the frame buffer through a QImage that wraps it.
void paintReelFrame(const ReelFrameCanvas& canvas, std::int64_t frameIndex, std::int64_t frameCount,
                    const ReelAccentRGB& accent, const ReelSnapshotImage* snapshot) {
    if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return;
    // Premultiplied ARGB32 words are B, G, R, A bytes in memory on little-endian machines.
    QImage target(canvas.pixels, canvas.width, canvas.height,
                  static_cast<qsizetype>(canvas.bytesPerRow), QImage::Format_ARGB32_Premultiplied);
    const double w = canvas.width;
    const double h = canvas.height;
    const double p = reelProgress(frameIndex, frameCount);
    const auto accentAt = [&](double alpha) { return colour(accent.r, accent.g, accent.b, alpha); };

    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Our geometry has y growing upwards from the bottom edge; the buffer holds the top row first.
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, w, h), colour(0.04, 0.06, 0.10, 1.0));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (snapshot != nullptr) {
        if (snapshot->width > 0 && snapshot->height > 0 &&
            snapshot->bgra.size() >=
                std::size_t(snapshot->width) * std::size_t(snapshot->height) * 4) {
            const QImage source(snapshot->bgra.data(), snapshot->width, snapshot->height,
                                snapshot->width * 4, QImage::Format_ARGB32_Premultiplied);
            const ReelRect r = reelSnapshotRect(w, h, snapshot->width, snapshot->height, p);
            // Images go top row first: undo the flip inside the snapshot's rectangle.
            painter.save();
            painter.translate(0, r.y + r.height);
            painter.scale(1, -1);
            painter.drawImage(QRectF(r.x, 0, r.width, r.height), source);
            painter.restore();
        }
    } else {
        const QPointF centre(w * (0.30 + 0.40 * p), h * 0.55);
        QRadialGradient glow(centre, 0.85 * w, centre, 40);
        glow.setColorAt(0, accentAt(0.52));
        glow.setColorAt(1, colour(0.04, 0.07, 0.12, 0));
        // Between the stops the components themselves are interpolated, alpha included, as
        // the other devices of the family do; premultiplied interpolation would darken the fade.
        glow.setInterpolationMode(QGradient::ComponentInterpolation);
        // The gradient is not extended: the ring between the circles, filled odd-even, leaves
        // the start circle and everything beyond the end circle untouched.
        QPainterPath ring;
        ring.addEllipse(centre, 0.85 * w, 0.85 * w);
        ring.addEllipse(centre, 40, 40);
        painter.fillPath(ring, glow);
        QPainterPath grid;
        for (int k = 0; k < 12; ++k) {
            const double y = h * 0.15 + h * 0.06 * k;
            grid.moveTo(80, y);
            grid.lineTo(w - 80, y);
        }
        painter.strokePath(grid, QPen(accentAt(0.25), 2, Qt::SolidLine, Qt::FlatCap));
    }

    painter.fillRect(QRectF(0, 0, w, 320), colour(0.02, 0.04, 0.07, 0.72));
    painter.fillRect(QRectF(72, 120, (w - 144) * std::max(p, 0.05), 10), accentAt(0.92));
    QPainterPath badge;
    badge.setFillRule(Qt::WindingFill);
    badge.addRoundedRect(QRectF(72, 158, 340, 64), 32, 32);
    painter.fillPath(badge, accentAt(0.22));
    painter.strokePath(badge, QPen(accentAt(0.85), 2.5));
}

}  // namespace orvane::reel
