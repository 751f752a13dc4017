#include "render/MaterialShaders.h"

#include <QStringList>

namespace orvane::platform::shaders {
namespace {

// The pool of light each beam throws on a catching surface, one call per live beam slot so the
// shader walks no slot the stage does not fill. The light falls off from the apex as the haze
// beam's does, lands at the surface's slant and softens toward the cone's edge; a point outside
// the cone returns at once, so a catcher pays little beyond the pools it shows.
QString poolFunctions(int beams) {
    QString text = QStringLiteral(R"(
const float orvanePoolFalloff2 = 1.96;
const float orvanePoolGain = 30.0;

vec3 orvaneBeamPool(mat4 beam, vec3 p, vec3 n)
{
    vec3 d = p - beam[0].xyz;
    float dist2 = max(dot(d, d), 1.0e-6);
    float along = dot(d, beam[1].xyz);
    float cos2 = along * abs(along) / dist2;
    if (cos2 <= beam[1].w)
        return vec3(0.0);
    float edge = smoothstep(beam[1].w, beam[2].w, cos2);
    float slant = max(-dot(n, d), 0.0) * inversesqrt(dist2);
    return beam[2].rgb * (beam[0].w * edge * slant / (dist2 + orvanePoolFalloff2));
}

vec3 orvanePool(vec3 p, vec3 n)
{
    vec3 light = vec3(0.0);
)");
    for (int i = 0; i < beams; ++i)
        text += QStringLiteral("    light += orvaneBeamPool(orvaneBeam%1, p, n);\n").arg(i);
    text += QStringLiteral("    return orvanePoolGain * light;\n}\n");
    return text;
}

// The varyings that carry each catching box's view of the fragment: its position in the box's own
// cube and the ray from the eye to it there. Both are affine in the fragment's world position, so
// the vertex stage computes them and interpolation gives them exactly, sparing every fragment two
// matrix products per box.
QString catcherVaryings(int catchers) {
    QString text;
    for (int i = 0; i < catchers; ++i)
        text += QStringLiteral("VARYING vec3 beamCatcherFrom%1;\nVARYING vec3 beamCatcherRay%1;\n")
                    .arg(i);
    return text;
}

// Where a ray leaving the cone's surface first enters a catching box, so a beam ends on the deck
// or the backdrop instead of shining through it. A slab test in each box's own cube, measured
// along the eye's ray to the fragment (`rayLength` long in world space); a ray that starts inside
// a box has nothing left to show.
QString catcherClip(int catchers) {
    if (catchers <= 0) return {};
    QString text = QStringLiteral(R"(
float orvaneCatcherEntry(vec3 o, vec3 dir, float limit)
{
    dir = mix(dir, vec3(1.0e-7), lessThan(abs(dir), vec3(1.0e-7)));
    vec3 t0 = (-1.0 - o) / dir;
    vec3 t1 = (1.0 - o) / dir;
    vec3 lo = min(t0, t1);
    vec3 hi = max(t0, t1);
    float enter = max(max(lo.x, lo.y), lo.z);
    float leave = min(min(hi.x, hi.y), hi.z);
    if (leave < max(enter, 0.0))
        return limit;
    return clamp(enter, 0.0, limit);
}

float orvaneClipped(float chord, float rayLength)
{
    float limit = chord / rayLength;
)");
    for (int i = 0; i < catchers; ++i)
        text += QStringLiteral(
                    "    limit = orvaneCatcherEntry(beamCatcherFrom%1, beamCatcherRay%1, limit);\n")
                    .arg(i);
    text += QStringLiteral("    return limit * rayLength;\n}\n");
    return text;
}

}  // namespace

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

QString coneBeamVertex(int catchers) {
    // The apex, where the cone's sides meet above its narrow top, and the axis toward its open
    // end, in world space; the axial distances of its two ends from the apex in beamRange.
    QString text = QStringLiteral(R"(VARYING vec3 beamPosition;
VARYING vec3 beamApex;
VARYING vec3 beamAxis;
VARYING vec2 beamRange;
)");
    text += catcherVaryings(catchers);
    text += QStringLiteral(R"(
void MAIN()
{
    float spread = max(coneShape.y - coneShape.x, 0.0001) / coneShape.z;
    float apexAboveTop = coneShape.x / spread;
    float scale = length((MODEL_MATRIX * vec4(0.0, 1.0, 0.0, 0.0)).xyz);
    beamApex = (MODEL_MATRIX * vec4(0.0, 0.5 * coneShape.z + apexAboveTop, 0.0, 1.0)).xyz;
    beamAxis = normalize((MODEL_MATRIX * vec4(0.0, -1.0, 0.0, 0.0)).xyz);
    beamRange = vec2(apexAboveTop, apexAboveTop + coneShape.z) * scale;
    beamPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
)");
    for (int i = 0; i < catchers; ++i)
        text +=
            QStringLiteral(
                "    beamCatcherFrom%1 = (orvaneCatcher%1 * vec4(beamPosition, 1.0)).xyz;\n"
                "    beamCatcherRay%1 = (orvaneCatcher%1 * vec4(beamPosition - CAMERA_POSITION, "
                "0.0)).xyz;\n")
                .arg(i);
    text += QStringLiteral("}\n");
    return text;
}

QString coneBeamFragment(int catchers) {
    // The light at a point falls off as 1 / (d^2 + falloff^2) with its distance d from the apex:
    // spread over a cross-section that grows with d, softened near the lens so the head does not
    // blaze. Along the ray P(u) = entry + u v that is 1 / (u^2 + 2 u b + c), whose integral is an
    // arctangent, so a chord's light needs no marching. The chord runs from the fragment (the
    // entry: only front faces are drawn) to where the ray leaves the cone's side or crosses one
    // of its ends; measured from the entry, which lies on the cone, the quadratic stays well
    // conditioned however far the eye is. How far from the axis the chord passes, and how near
    // the open end, shade the beam off toward its silhouette and its end.
    QString text = QStringLiteral(R"(VARYING vec3 beamPosition;
VARYING vec3 beamApex;
VARYING vec3 beamAxis;
VARYING vec2 beamRange;
)");
    text += catcherVaryings(catchers);
    text += QStringLiteral(R"(
const float falloff = 1.4;
const float gain = 7.5;

// How far the ray from `fromApex` (relative to the apex) along `v` runs inside the cone.
float chordLength(vec3 v, vec3 fromApex)
{
    float k = coneShape.w;
    float vd = dot(v, beamAxis);
    float cd = dot(fromApex, beamAxis);
    float a = vd * vd - k;
    float b = vd * cd - k * dot(v, fromApex);
    float c = cd * cd - k * dot(fromApex, fromApex);
    float length = 1.0e9;
    float disc = b * b - a * c;
    if (abs(a) > 1.0e-6 && disc >= 0.0) {
        float root = sqrt(disc);
        float u0 = (-b - root) / a;
        float u1 = (-b + root) / a;
        // Only the nappe below the apex is the beam.
        if (u0 > 1.0e-4 && cd + u0 * vd > 0.0) length = min(length, u0);
        if (u1 > 1.0e-4 && cd + u1 * vd > 0.0) length = min(length, u1);
    }
    if (abs(vd) > 1.0e-6) {
        float toTop = (beamRange.x - cd) / vd;
        float toEnd = (beamRange.y - cd) / vd;
        if (toTop > 1.0e-4) length = min(length, toTop);
        if (toEnd > 1.0e-4) length = min(length, toEnd);
    }
    return length < 1.0e8 ? length : 0.0;
}
)");
    text += catcherClip(catchers);
    text += QStringLiteral(R"(
void MAIN()
{
    vec3 fromEye = beamPosition - CAMERA_POSITION;
    float rayLength = length(fromEye);
    vec3 v = fromEye / rayLength;
    vec3 fromApex = beamPosition - beamApex;
    float chord = chordLength(v, fromApex);
)");
    if (catchers > 0) text += QStringLiteral("    chord = orvaneClipped(chord, rayLength);\n");
    // Past the plane where the beam lands, the surface has taken its light: nothing scatters.
    text += QStringLiteral(R"(
    float cutFrom = dot(beamCut.xyz, beamPosition) + beamCut.w;
    float cutAlong = dot(beamCut.xyz, v);
    if (cutFrom < 0.0)
        chord = 0.0;
    else if (cutAlong < 0.0)
        chord = min(chord, -cutFrom / cutAlong);

    float b = dot(v, fromApex);
    float h = sqrt(max(dot(fromApex, fromApex) + falloff * falloff - b * b, 1.0e-6));
    float light = (atan((chord + b) / h) - atan(b / h)) / h;

    vec3 middle = fromApex + v * (0.5 * chord);
    float along = dot(middle, beamAxis);
    float across = length(middle - along * beamAxis);
    float spread = (coneShape.y - coneShape.x) / coneShape.z;
    float edge = across / max(along * spread, 1.0e-4);
    float shade = (1.0 - smoothstep(0.45, 1.0, edge))
                * (1.0 - smoothstep(0.5 * beamRange.y, beamRange.y, along));

    float glow = beamColor.a * gain * falloff * falloff * max(light, 0.0) * shade;
    FRAGCOLOR = vec4(beamColor.rgb * glow, glow);
}
)");
    return text;
}

QString surfaceVertex() {
    return QStringLiteral(R"(VARYING vec3 surfaceWorldPosition;

void MAIN()
{
    surfaceWorldPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
}
)");
}

QString surfaceFragment(std::string_view surfaceModifier, SurfaceMaps maps, int poolBeams) {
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
    if (poolBeams > 0) text += poolFunctions(poolBeams);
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
)");
    // A pool is light the surface reflects, so it takes the surface's colour; a metallic surface
    // sends much of it away from the eye. The small floor is the haze lying on the surface,
    // lit where the beam lands whatever the surface's colour.
    if (poolBeams > 0)
        text += QStringLiteral(
            "    EMISSIVE_COLOR = orvanePool(surfaceWorldPosition, NORMAL) * "
            "(BASE_COLOR.rgb * (1.0 - 0.6 * METALNESS) + vec3(0.04));\n");
    text += QStringLiteral("}\n");
    return text;
}

QString unlitCatcherVertex() {
    return QStringLiteral(R"(VARYING vec3 surfaceWorldPosition;
VARYING vec3 surfaceWorldNormal;

void MAIN()
{
    surfaceWorldPosition = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
    surfaceWorldNormal = NORMAL_MATRIX * NORMAL;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
)");
}

QString unlitCatcherFragment(int poolBeams) {
    // The surface's own colour is light it gives off (an LED wall); the pool is light it reflects
    // off a grey face, added in linear light and written out as the unlit built-in material
    // writes its colour.
    QString text = QStringLiteral(R"(VARYING vec3 surfaceWorldPosition;
VARYING vec3 surfaceWorldNormal;
)");
    text += poolFunctions(poolBeams);
    text += QStringLiteral(R"(
void MAIN()
{
    vec3 glow = pow(max(orvaneBaseColor.rgb, vec3(0.0)), vec3(2.2));
    glow += 0.5 * orvanePool(surfaceWorldPosition, normalize(surfaceWorldNormal));
    FRAGCOLOR = vec4(pow(glow, vec3(1.0 / 2.2)), orvaneBaseColor.a);
}
)");
    return text;
}

}  // namespace orvane::platform::shaders
