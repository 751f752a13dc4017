/*
 * Converts light colours to linear values and packs each light into one matrix appended to the
 * list, in call order. Point and directional lights share a layout, told apart by w in column 0.
 * Keeping to lightSlots is left to the caller.
 */
#include "render/SurfaceLights.h"

namespace orvane::platform {
namespace {

QVector4D intensity(const QColor& color, double brightness) {
    return QVector4D(linearFromSrgb(color) * static_cast<float>(brightness), 0.0f);
}

}  // namespace

QVector3D linearFromSrgb(const QColor& color) {
    // The products are per channel and alpha is ignored. The coefficients add up to 1, so 0 stays
    // 0 and 1 stays 1, while 0.5 becomes about 0.215.
    const QVector3D c(color.redF(), color.greenF(), color.blueF());
    return c * (c * (c * 0.305306011f + QVector3D(0.682171111f, 0.682171111f, 0.682171111f)) +
                QVector3D(0.012522878f, 0.012522878f, 0.012522878f));
}

void SurfaceLights::addPoint(const QVector3D& position, const QColor& color, double brightness,
                             double constantFade, double linearFade, double quadraticFade) {
    QMatrix4x4 light;
    // A new QMatrix4x4 is the identity, which would leave a 1 in the unused last column.
    light.fill(0.0f);
    light.setColumn(0, QVector4D(position, 1.0f));
    light.setColumn(1, intensity(color, brightness));
    light.setColumn(
        2, QVector4D(static_cast<float>(constantFade), static_cast<float>(linearFade * 0.01),
                     static_cast<float>(quadraticFade * 0.0001), 0.0f));
    lights.push_back(light);
}

void SurfaceLights::addDirectional(const QVector3D& direction, const QColor& color,
                                   double brightness) {
    QMatrix4x4 light;
    light.fill(0.0f);
    light.setColumn(0, QVector4D(-direction.normalized(), 0.0f));
    light.setColumn(1, intensity(color, brightness));
    light.setColumn(2, QVector4D(1.0f, 0.0f, 0.0f, 0.0f));
    lights.push_back(light);
}

}  // namespace orvane::platform
