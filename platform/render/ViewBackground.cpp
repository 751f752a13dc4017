/*
 * Draws one colour behind the parent, either through the window's clear or as a rectangle node.
 * Changes of size, colour, visibility or window lead to syncWindowClear(), which picks the way and
 * records it in drawnByWindow_; updatePaintNode() then follows that flag. The window's own colour
 * is saved when taken and restored by releaseWindow().
 */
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

ViewBackground::~ViewBackground() {
    releaseWindow();
}

void ViewBackground::fillParent() {
    if (QQuickItem* parent = parentItem()) setSize(parent->size());
}

void ViewBackground::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    syncWindowClear();
    update();
}

void ViewBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    syncWindowClear();
    update();
}

void ViewBackground::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(windowWidth_);
        disconnect(windowHeight_);
        // The old window gets its colour back before the new one is considered.
        releaseWindow();
        if (QQuickWindow* window = value.window) {
            windowWidth_ =
                connect(window, &QWindow::widthChanged, this, &ViewBackground::syncWindowClear);
            windowHeight_ =
                connect(window, &QWindow::heightChanged, this, &ViewBackground::syncWindowClear);
        }
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) syncWindowClear();
}

void ViewBackground::syncWindowClear() {
    QQuickWindow* window = this->window();
    const bool covers =
        window && isVisible() &&
        mapRectToScene(boundingRect()).contains(QRectF(QPointF(0, 0), window->size()));
    if (covers) {
        // Saves the colour only on first taking a window; on later calls window->color() would
        // already be this item's.
        if (heldWindow_ != window) {
            releaseWindow();
            heldWindow_ = window;
            heldWindowColor_ = window->color();
        }
        window->setColor(color_);
    } else {
        releaseWindow();
    }
    // A switch needs a repaint so that the rectangle node is dropped or created.
    if (covers != drawnByWindow_) {
        drawnByWindow_ = covers;
        update();
    }
}

void ViewBackground::releaseWindow() {
    if (heldWindow_) heldWindow_->setColor(heldWindowColor_);
    heldWindow_ = nullptr;
}

QSGNode* ViewBackground::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    // Returning null after deleting the node leaves the scene graph nothing to draw here.
    if (drawnByWindow_) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGRectangleNode*>(old);
    if (!node) node = window()->createRectangleNode();
    node->setRect(boundingRect());
    node->setColor(color_);
    return node;
}

}  // namespace orvane::platform
