#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <memory>

class QSvgRenderer;

// A symbol image by name, tinted with one colour: the SVG icon set in assets/icons (the module
// carries it under icons/), drawn in a square of the item's smaller side with every painted pixel
// taking `color`. Names follow the symbol names the kit's records carry ("mic.fill",
// "checkmark.seal.fill", "sparkles", ...) and are the file names without ".svg"; a name without
// an icon gets a neutral tile. Decorative: it carries no accessible name, since every control that
// shows one carries its own.
class OrvaneSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit OrvaneSymbol(QQuickItem* parent = nullptr);
    ~OrvaneSymbol() override;

    [[nodiscard]] QString name() const { return name_; }
    void setName(const QString& name);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Whether the name has its own icon.
    [[nodiscard]] bool known() const { return known_; }

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString name_;
    QColor color_ = Qt::white;
    bool known_ = false;
    std::unique_ptr<QSvgRenderer> renderer_;  // the named icon, or the neutral tile
};
