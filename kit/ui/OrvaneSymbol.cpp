#include "ui/OrvaneSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <unordered_map>

namespace {

// Every drawing works in a 24 x 24 box; `ink` fills or strokes, `cut` punches holes.
struct Pen {
    QPainter& p;
    QColor color;

    void stroke(const QPainterPath& path, double width = 1.8) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void fill(const QPainterPath& path) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
    }
    void cutStroke(const QPainterPath& path, double width = 1.8) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void cutFill(const QPainterPath& path) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(path);
    }
};

QPainterPath line(QPointF a, QPointF b) {
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}
QPainterPath circle(QPointF c, double r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}
QPainterPath rounded(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}
// A four-pointed sparkle centred on `c` with arm length `r`.
QPainterPath sparkle(QPointF c, double r) {
    const double k = r * 0.28;
    QPainterPath path(QPointF(c.x(), c.y() - r));
    path.quadTo(QPointF(c.x() + k, c.y() - k), QPointF(c.x() + r, c.y()));
    path.quadTo(QPointF(c.x() + k, c.y() + k), QPointF(c.x(), c.y() + r));
    path.quadTo(QPointF(c.x() - k, c.y() + k), QPointF(c.x() - r, c.y()));
    path.quadTo(QPointF(c.x() - k, c.y() - k), QPointF(c.x(), c.y() - r));
    return path;
}
QPainterPath check(QPointF c, double s) {
    return polyline({{c.x() - 0.45 * s, c.y()},
                     {c.x() - 0.12 * s, c.y() + 0.33 * s},
                     {c.x() + 0.5 * s, c.y() - 0.35 * s}});
}
void microphone(Pen& pen, QPointF c, double s, bool cut) {
    const QPainterPath body =
        rounded(c.x() - 0.25 * s, c.y() - 0.5 * s, 0.5 * s, 0.75 * s, 0.25 * s);
    QPainterPath cradle;
    cradle.arcMoveTo(QRectF(c.x() - 0.45 * s, c.y() - 0.3 * s, 0.9 * s, 0.75 * s), 180);
    cradle.arcTo(QRectF(c.x() - 0.45 * s, c.y() - 0.3 * s, 0.9 * s, 0.75 * s), 180, 180);
    const QPainterPath stem = line({c.x(), c.y() + 0.45 * s}, {c.x(), c.y() + 0.65 * s});
    const double w = s * 0.12;
    if (cut) {
        pen.cutFill(body);
        pen.cutStroke(cradle, w);
        pen.cutStroke(stem, w);
    } else {
        pen.fill(body);
        pen.stroke(cradle, w);
        pen.stroke(stem, w);
    }
}
QPainterPath seal() {
    QPainterPath path;
    for (int i = 0; i <= 24; ++i) {
        const double angle = i * M_PI / 12.0;
        const double radius = (i % 2 == 0) ? 11.0 : 9.4;
        const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

using Drawing = std::function<void(Pen&)>;

const std::unordered_map<QString, Drawing>& drawings() {
    static const std::unordered_map<QString, Drawing> table{
        {"mic.fill",
         [](Pen& pen) {
             microphone(pen, {12, 11}, 16, false);
         }},
        {"mic.circle.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 12}, 11));
             microphone(pen, {12, 11}, 11, true);
         }},
        {"film.stack.fill",
         [](Pen& pen) {
             pen.fill(rounded(6, 2.5, 12, 1.6, 0.8));
             pen.fill(rounded(4.5, 5, 15, 1.8, 0.9));
             pen.fill(rounded(3, 8, 18, 13.5, 2));
             for (double y : {10.0, 13.5, 17.0}) {
                 pen.cutFill(rounded(4.4, y, 2, 2, 0.5));
                 pen.cutFill(rounded(17.6, y, 2, 2, 0.5));
             }
         }},
        {"square.and.arrow.up",
         [](Pen& pen) {
             pen.stroke(
                 polyline({{8.5, 10}, {5.5, 10}, {5.5, 21}, {18.5, 21}, {18.5, 10}, {15.5, 10}}));
             pen.stroke(line({12, 2.8}, {12, 14.5}));
             pen.stroke(polyline({{8.5, 6.3}, {12, 2.8}, {15.5, 6.3}}));
         }},
        {"door.left.hand.open",
         [](Pen& pen) {
             pen.stroke(polyline({{13, 3}, {18.5, 3}, {18.5, 21}, {13, 21}}));
             pen.stroke(line({3.5, 21}, {20.5, 21}));
             QPainterPath leaf = polyline({{5.5, 3.5}, {13, 2}, {13, 22}, {5.5, 20.5}});
             leaf.closeSubpath();
             pen.fill(leaf);
             pen.cutFill(circle({11, 12.5}, 0.9));
         }},
        {"sparkles.rectangle.stack",
         [](Pen& pen) {
             pen.stroke(line({6, 3.5}, {18, 3.5}));
             pen.stroke(rounded(3, 6.5, 18, 14.5, 2.5));
             pen.fill(sparkle({12, 13.75}, 4.5));
         }},
        {"sparkles.rectangle.stack.fill",
         [](Pen& pen) {
             pen.fill(rounded(6, 2.5, 12, 2, 1));
             pen.fill(rounded(3, 6, 18, 15.5, 2.5));
             pen.cutFill(sparkle({12, 13.75}, 4.8));
         }},
        {"sparkles",
         [](Pen& pen) {
             pen.fill(sparkle({10, 13.5}, 7.5));
             pen.fill(sparkle({18.5, 5.5}, 3.2));
             pen.fill(sparkle({19, 18.5}, 2.3));
         }},
        {"checkmark.circle.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 12}, 10.5));
             pen.cutStroke(check({12, 12}, 10), 2.2);
         }},
        {"circle",
         [](Pen& pen) {
             pen.stroke(circle({12, 12}, 9.8), 1.6);
         }},
        {"checkmark.seal.fill",
         [](Pen& pen) {
             pen.fill(seal());
             pen.cutStroke(check({12, 12}, 9), 2.2);
         }},
        {"lock.circle",
         [](Pen& pen) {
             pen.stroke(circle({12, 12}, 10), 1.6);
             pen.fill(rounded(8, 11, 8, 6.5, 1.2));
             QPainterPath shackle;
             shackle.moveTo(9.6, 11);
             shackle.lineTo(9.6, 9);
             shackle.arcTo(QRectF(9.6, 6.6, 4.8, 4.8), 180, -180);
             shackle.lineTo(14.4, 11);
             pen.stroke(shackle, 1.5);
         }},
        {"globe",
         [](Pen& pen) {
             pen.stroke(circle({12, 12}, 9.5), 1.5);
             QPainterPath meridian;
             meridian.addEllipse(QPointF(12, 12), 4, 9.5);
             pen.stroke(meridian, 1.4);
             pen.stroke(line({2.5, 12}, {21.5, 12}), 1.4);
             pen.stroke(line({4.2, 7}, {19.8, 7}), 1.2);
             pen.stroke(line({4.2, 17}, {19.8, 17}), 1.2);
         }},
        {"globe.americas.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 12}, 10));
             QPainterPath land = polyline({{8, 5},
                                           {12, 4.5},
                                           {13, 8},
                                           {10, 10.5},
                                           {11.5, 14},
                                           {10, 19},
                                           {8, 15},
                                           {6, 11},
                                           {5.5, 8}});
             land.closeSubpath();
             pen.cutFill(land);
             pen.cutFill(circle({16.5, 9.5}, 1.6));
         }},
        {"record.circle.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 12}, 10.5));
             pen.cutFill(circle({12, 12}, 6));
             pen.fill(circle({12, 12}, 4.5));
         }},
        {"arrow.up.right.square",
         [](Pen& pen) {
             pen.stroke(rounded(3.5, 3.5, 17, 17, 3.5), 1.6);
             pen.stroke(line({9, 15}, {15, 9}), 1.6);
             pen.stroke(polyline({{10.5, 9}, {15, 9}, {15, 13.5}}), 1.6);
         }},
        {"sofa.fill",
         [](Pen& pen) {
             pen.fill(rounded(5, 6, 14, 7, 2));
             pen.fill(rounded(2.5, 10, 4, 8, 1.5));
             pen.fill(rounded(17.5, 10, 4, 8, 1.5));
             pen.fill(rounded(6, 13.5, 12, 4.5, 1));
             pen.stroke(line({5, 18.5}, {5, 20.5}), 1.6);
             pen.stroke(line({19, 18.5}, {19, 20.5}), 1.6);
         }},
        {"gift.fill",
         [](Pen& pen) {
             pen.fill(rounded(3.5, 8, 17, 4, 1));
             pen.fill(rounded(5, 12.8, 14, 8.5, 1));
             pen.cutFill(QPainterPath([] {
                 QPainterPath p;
                 p.addRect(11.1, 8, 1.8, 13.5);
                 return p;
             }()));
             QPainterPath bow;
             bow.moveTo(12, 8);
             bow.cubicTo(8, 2.5, 5.5, 6.5, 12, 8);
             bow.cubicTo(18.5, 6.5, 16, 2.5, 12, 8);
             pen.stroke(bow, 1.5);
         }},
        {"lightbulb.led.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 9.5}, 6.5));
             pen.fill(rounded(9, 14, 6, 4, 1));
             pen.stroke(line({10, 20}, {14, 20}), 1.6);
             pen.cutStroke(polyline({{10, 9.5}, {12, 12}, {14, 9.5}}), 1.2);
         }},
        {"wind",
         [](Pen& pen) {
             QPainterPath a;
             a.moveTo(3, 8.5);
             a.lineTo(15, 8.5);
             a.cubicTo(19, 8.5, 19, 3.5, 15.5, 4);
             pen.stroke(a);
             QPainterPath b;
             b.moveTo(3, 12.5);
             b.lineTo(19, 12.5);
             b.cubicTo(23, 12.5, 22, 18, 18.5, 17);
             pen.stroke(b);
             pen.stroke(line({3, 16.5}, {12, 16.5}));
         }},
        {"fish.fill",
         [](Pen& pen) {
             QPainterPath body;
             body.addEllipse(QPointF(10.5, 12), 7.5, 5);
             pen.fill(body);
             QPainterPath tail = polyline({{16.5, 12}, {22, 7.5}, {22, 16.5}});
             tail.closeSubpath();
             pen.fill(tail);
             pen.cutFill(circle({7, 11}, 1));
         }},
        {"figure.golf",
         [](Pen& pen) {
             pen.fill(circle({10, 4}, 2));
             pen.stroke(polyline({{10, 7}, {10.5, 13}, {8, 20.5}}));
             pen.stroke(line({10.5, 13}, {13.5, 20.5}));
             pen.stroke(polyline({{6, 9.5}, {10, 8.5}, {14, 10}}));
             pen.stroke(line({14, 10}, {19, 19.5}), 1.4);
             pen.fill(circle({20.5, 20.5}, 1));
         }},
        {"shield.lefthalf.filled",
         [](Pen& pen) {
             QPainterPath shield;
             shield.moveTo(12, 2.5);
             shield.lineTo(20, 5.5);
             shield.cubicTo(20, 14, 17, 18.5, 12, 21.5);
             shield.cubicTo(7, 18.5, 4, 14, 4, 5.5);
             shield.closeSubpath();
             pen.stroke(shield, 1.6);
             QPainterPath left;
             left.moveTo(12, 2.5);
             left.lineTo(4, 5.5);
             left.cubicTo(4, 14, 7, 18.5, 12, 21.5);
             left.closeSubpath();
             pen.fill(left);
         }},
        {"clock.fill",
         [](Pen& pen) {
             pen.fill(circle({12, 12}, 10));
             pen.cutStroke(polyline({{12, 6}, {12, 12}, {16, 14.5}}), 1.8);
         }},
        {"sun.horizon.fill",
         [](Pen& pen) {
             QPainterPath sun;
             sun.moveTo(6.5, 16);
             sun.arcTo(QRectF(6.5, 10.5, 11, 11), 180, -180);
             sun.closeSubpath();
             pen.fill(sun);
             pen.stroke(line({2.5, 17.5}, {21.5, 17.5}), 1.6);
             pen.stroke(line({12, 4}, {12, 7.5}), 1.6);
             pen.stroke(line({4.5, 8.5}, {6.8, 10.8}), 1.6);
             pen.stroke(line({19.5, 8.5}, {17.2, 10.8}), 1.6);
             pen.stroke(line({7, 20.5}, {17, 20.5}), 1.6);
         }},
    };
    return table;
}

void neutralTile(Pen& pen) {
    pen.stroke(rounded(3.5, 3.5, 17, 17, 4), 1.6);
    pen.fill(sparkle({12, 12}, 5));
}

}  // namespace

OrvaneSymbol::OrvaneSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void OrvaneSymbol::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    emit nameChanged();
    update();
}

void OrvaneSymbol::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    emit colorChanged();
    update();
}

bool OrvaneSymbol::known() const {
    return drawings().contains(name_);
}

void OrvaneSymbol::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    Pen pen{*painter, color_};
    const auto& table = drawings();
    if (const auto it = table.find(name_); it != table.end())
        it->second(pen);
    else
        neutralTile(pen);
    painter->restore();
}
