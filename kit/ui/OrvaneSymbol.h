#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

// A symbol image drawn by name, tinted with one colour: the kit's own icon set, painted with
// antialiased vector strokes and fills in a square of the item's smaller side. Names follow the
// symbol names the kit's records carry ("mic.fill", "checkmark.seal.fill", "sparkles", ...); a
// name without a drawing gets a neutral tile. Decorative: it carries no accessible name, since
// every control that shows one carries its own.
class OrvaneSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit OrvaneSymbol(QQuickItem* parent = nullptr);

    [[nodiscard]] QString name() const { return name_; }
    void setName(const QString& name);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Whether the name has its own drawing.
    [[nodiscard]] bool known() const;

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString name_;
    QColor color_ = Qt::white;
};
