#pragma once

#include <QColor>
#include <QQuickItem>

namespace orvane::platform {

// A plain colour under its parent item's own drawing (z below 0), filling the parent, drawn by
// Qt Quick's own renderer. The mirror puts one under a View3D that renders inline, where Qt Quick
// 3D clears nothing and the view's clear colour would otherwise never be drawn. Its parent owns
// it, as any item's. GUI thread only.
class ViewBackground final : public QQuickItem {
    Q_OBJECT
public:
    explicit ViewBackground(QQuickItem* parent);

    void setColor(const QColor& color);
    [[nodiscard]] QColor color() const { return color_; }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void fillParent();

    QColor color_ = Qt::black;
};

}  // namespace orvane::platform
