#include "ui/OrvaneSymbol.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>

namespace {

// The module carries the icon set under icons/ and the neutral tile beside it (outside the set, so
// no symbol name reaches it).
QString iconPath(const QString& name) {
    return QStringLiteral(":/qt/qml/Orvane/Kit/icons/") + name + QStringLiteral(".svg");
}
QString unknownTilePath() {
    return QStringLiteral(":/qt/qml/Orvane/Kit/unknown-symbol.svg");
}

}  // namespace

OrvaneSymbol::OrvaneSymbol(QQuickItem* parent)
    : QQuickPaintedItem(parent), renderer_(std::make_unique<QSvgRenderer>(unknownTilePath())) {
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

OrvaneSymbol::~OrvaneSymbol() = default;

void OrvaneSymbol::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    // The name may be anything a record carries: only a plain file name inside the set counts.
    known_ =
        !name_.isEmpty() && !name_.contains(QLatin1Char('/')) && QFile::exists(iconPath(name_));
    renderer_ = std::make_unique<QSvgRenderer>(known_ ? iconPath(name_) : unknownTilePath());
    emit nameChanged();
    update();
}

void OrvaneSymbol::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    emit colorChanged();
    update();
}

void OrvaneSymbol::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0) return;
    // The icons are drawn in one colour: render the shape offscreen at device resolution, then
    // keep its coverage and replace its colour, so every icon takes `color` whatever its file says.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int pixels = qCeil(side * ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ink(&image);
        ink.setRenderHint(QPainter::Antialiasing);
        renderer_->render(&ink, QRectF(0, 0, pixels, pixels));
        ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ink.fillRect(image.rect(), color_);
    }
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image);
}
