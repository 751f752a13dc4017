#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>

#include <vector>

// The scene's lights packed as the uniforms the software look's lit surfaces read (see
// MaterialShaders.h), taken from the Qt Quick 3D lights the built-in materials are lit by, with
// Qt Quick 3D's own conversions, so a lit surface and a built-in material beside it agree.
namespace orvane::platform {

// How many lights a surface lighting itself takes at most: the slots SurfaceMaterial.qml declares.
inline constexpr int lightSlots = 4;

// A colour's channels in linear light, converted as Qt Quick 3D converts material and light
// colours (its polynomial fit of the sRGB curve).
[[nodiscard]] QVector3D linearFromSrgb(const QColor& color);

struct SurfaceLights {
    // One mat4 per light. Columns: the point light's position with w = 1, or the unit direction
    // toward a directional light with w = 0; the light's linear colour times its brightness; the
    // constant, linear and quadratic terms of the fade with distance (1, 0, 0 for a directional
    // light); zero.
    std::vector<QMatrix4x4> lights;
    // The ambient light every lit surface gets, linear.
    QVector4D ambient;

    // Adds a point light at `position` with Qt Quick 3D's fade properties as a PointLight holds
    // them (it scales the linear one by 1/100 and the quadratic one by 1/10000).
    void addPoint(const QVector3D& position, const QColor& color, double brightness,
                  double constantFade, double linearFade, double quadraticFade);
    // Adds a directional light shining along `direction`.
    void addDirectional(const QVector3D& direction, const QColor& color, double brightness);

    friend bool operator==(const SurfaceLights&, const SurfaceLights&) = default;
};

}  // namespace orvane::platform
