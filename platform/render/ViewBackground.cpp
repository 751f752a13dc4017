#include "render/ViewBackground.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace orvane::platform {

ViewBackground::ViewBackground(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setZ(-1);
    connect(parent, &QQuickItem::widthChanged, this, &ViewBackground::fillParent);
    connect(parent, &QQuickItem::heightChanged, this, &ViewBackground::fillParent);
    fillParent();
}

void ViewBackground::fillParent() {
    if (QQuickItem* parent = parentItem()) setSize(parent->size());
}

void ViewBackground::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ViewBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode* ViewBackground::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    auto* node = static_cast<QSGRectangleNode*>(old);
    if (!node) node = window()->createRectangleNode();
    node->setRect(boundingRect());
    node->setColor(color_);
    return node;
}

}  // namespace orvane::platform
