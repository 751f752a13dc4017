#include "render/MaterialShaders.h"

#include <QStringList>

namespace orvane::render::shaders {

QString beamVertex() {
    return QStringLiteral(R"(VARYING vec3 beamWorldPosition;
VARYING vec3 beamWorldNormal;
VARYING float beamAlong;

void MAIN()
{
    beamWorldPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
    beamWorldNormal = NORMAL_MATRIX * NORMAL;
    beamAlong = UV0.y;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
)");
}

QString beamFragment() {
    // Haze scatters most where the eye looks through the thickest part of the cone, so the
    // silhouette fades out; the light thins with distance from the head, so the far end does too.
    return QStringLiteral(R"(VARYING vec3 beamWorldPosition;
VARYING vec3 beamWorldNormal;
VARYING float beamAlong;

void MAIN()
{
    vec3 toEye = normalize(CAMERA_POSITION - beamWorldPosition);
    float facing = abs(dot(normalize(beamWorldNormal), toEye));
    float core = smoothstep(0.0, 0.75, facing);
    float reach = 1.0 - smoothstep(0.2, 1.0, beamAlong);
    float glow = beamColor.a * core * reach;
    FRAGCOLOR = vec4(beamColor.rgb * glow, glow);
}
)");
}

QString surfaceVertex() {
    return QStringLiteral(R"(VARYING vec3 surfaceWorldPosition;

void MAIN()
{
    surfaceWorldPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
}
)");
}

QString surfaceFragment(std::string_view surfaceModifier, SurfaceMaps maps) {
    const QString modifier =
        QString::fromUtf8(surfaceModifier.data(), static_cast<qsizetype>(surfaceModifier.size()));
    const QString marker = QStringLiteral("#pragma body");
    const qsizetype split = modifier.indexOf(marker);
    QString declarations = split < 0 ? QString() : modifier.left(split);
    const QString body = split < 0 ? modifier : modifier.mid(split + marker.size());
    // The other pragmas of the dialect (arguments, transparent, ...) configure the host
    // renderer; they mean nothing to this shader compiler.
    QStringList kept;
    for (const QString& line : declarations.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("#pragma"))) kept << line;
    }
    declarations = kept.join(QLatin1Char('\n'));

    QString text;
    text += QStringLiteral(R"(VARYING vec3 surfaceWorldPosition;

struct OrvaneSurface {
    vec3 position;
    vec3 normal;
    vec4 diffuse;
    float roughness;
    float metalness;
};

struct OrvaneNodeTransforms {
    mat4 modelTransform;
};

vec4 orvaneToLinear(vec4 c)
{
    return vec4(pow(max(c.rgb, vec3(0.0)), vec3(2.2)), c.a);
}

)");
    text += declarations;
    text += QStringLiteral(R"(

void MAIN()
{
    OrvaneSurface _surface;
    // The world position is handed in directly, so the node transform the dialect multiplies
    // by is the identity.
    OrvaneNodeTransforms scn_node;
    scn_node.modelTransform = mat4(1.0);
    _surface.position = surfaceWorldPosition;
)");
    text += maps.baseColor ? QStringLiteral(
                                 "    _surface.diffuse = orvaneBaseColor * "
                                 "texture(orvaneBaseColorMap, UV0);\n")
                           : QStringLiteral("    _surface.diffuse = orvaneBaseColor;\n");
    text += maps.roughness
                ? QStringLiteral("    _surface.roughness = texture(orvaneRoughnessMap, UV0).r;\n")
                : QStringLiteral("    _surface.roughness = orvaneRoughness;\n");
    text += maps.metalness
                ? QStringLiteral("    _surface.metalness = texture(orvaneMetalnessMap, UV0).r;\n")
                : QStringLiteral("    _surface.metalness = orvaneMetalness;\n");
    if (maps.normal) {
        text += QStringLiteral(
            R"(    vec3 tangentNormal = texture(orvaneNormalMap, UV0).xyz * 2.0 - 1.0;
    tangentNormal.xy *= orvaneNormalStrength;
    _surface.normal = normalize(mat3(normalize(TANGENT), normalize(BINORMAL), normalize(NORMAL)) * tangentNormal);
)");
    } else {
        text += QStringLiteral("    _surface.normal = normalize(NORMAL);\n");
    }
    text += QStringLiteral("    {\n");
    text += body;
    text += QStringLiteral(R"(
    }
    BASE_COLOR = orvaneToLinear(_surface.diffuse);
    ROUGHNESS = clamp(_surface.roughness, 0.0, 1.0);
    METALNESS = clamp(_surface.metalness, 0.0, 1.0);
    NORMAL = normalize(_surface.normal);
}
)");
    return text;
}

}  // namespace orvane::render::shaders
