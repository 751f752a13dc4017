#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace orvane::platform {

// A plain colour under its parent item's own drawing (z below 0), filling the parent. The mirror
// puts one under a View3D that renders inline, where Qt Quick 3D clears nothing and the view's
// clear colour would otherwise never be drawn. While the item is visible and covers its whole
// window, the window's own clear draws the colour (the window takes it as its colour, and gets
// its own back when the item stops covering it): on a software rasteriser a clear costs next to
// nothing, where a window-sized rectangle is a full pass over every pixel. Otherwise Qt Quick's
// renderer draws it as a rectangle. Its parent owns it, as any item's. GUI thread only.
class ViewBackground final : public QQuickItem {
    Q_OBJECT
public:
    explicit ViewBackground(QQuickItem* parent);
    ~ViewBackground() override;

    void setColor(const QColor& color);
    [[nodiscard]] QColor color() const { return color_; }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void fillParent();
    // Hands the colour to the window's clear when the item covers the window, or takes it back.
    void syncWindowClear();
    void releaseWindow();

    QColor color_ = Qt::black;
    bool drawnByWindow_ = false;
    QPointer<QQuickWindow> heldWindow_;
    QColor heldWindowColor_;
    QMetaObject::Connection windowWidth_;
    QMetaObject::Connection windowHeight_;
};

}  // namespace orvane::platform
