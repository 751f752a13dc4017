#include "realism/ProceduralWeatheringBaker.h"

#include <cmath>
#include <cstring>

namespace ProceduralWeatheringBaker {
namespace {

// Every constant below is single precision and every expression keeps the written order, so
// bakes agree byte for byte across machines (the build turns off floating-point contraction).

struct Texel {
    float r, g, b;  // albedo
    float height;   // feeds the normal map
    float roughness;
};

float corner(std::uint32_t seed, std::uint32_t i, std::uint32_t j) {
    std::uint32_t h = seed + i * 374761393u + j * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h >> 16) ^ (h & 0xFFFFu)) / 65535.0f;
}

// Multiply by 255, truncate toward zero, clamp to a byte. Not-a-number gives 0.
std::uint8_t toByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

float fractionalPart(float value) {
    return value - std::trunc(value);
}

struct Noises {
    float coarse;
    float fine;
};

Noises noisesAt(float u, float v, std::uint32_t seed) {
    return {valueNoise(u, v, 8, seed), valueNoise(u, v, 32, seed + 71u)};
}

Texel brushedTitanium(float u, float v, std::uint32_t seed) {
    const float nf = valueNoise(u, v, 32, seed + 71u);
    // The streak noise is stretched 4x along y and squeezed to a quarter across x, so it only
    // spans 8 of its 32 lattice cells horizontally and does not wrap left to right.
    const float s = valueNoise(0.25f * u, 4.0f * v, 32, seed + 19u);
    const float b = 0.14f * s + 0.62f - 0.05f * nf;
    return {b * 0.96f, b * 0.98f, b * 1.02f, 0.5f + 0.18f * s, 0.22f + 0.14f * s};
}

Texel pouredConcrete(float u, float v, std::uint32_t seed) {
    const auto [nc, nf] = noisesAt(u, v, seed);
    const float pit = nf < 0.22f ? 0.68f : 1.0f;
    const float c = (0.48f + 0.14f * nc) * pit;
    return {c * 1.0f, c * 0.99f, c * 0.96f, (0.45f + 0.25f * nc) * pit, 0.72f + 0.18f * nf};
}

Texel warmBrickHearth(float u, float v, std::uint32_t seed) {
    const float course = 8.0f * v;
    const bool oddRow = static_cast<int>(std::floor(course)) % 2 != 0;
    const bool bedJoint = fractionalPart(course) < 0.1f;
    const bool headJoint = fractionalPart(4.0f * u + (oddRow ? 0.5f : 0.0f)) < 0.06f;
    if (bedJoint || headJoint) return {0.55f, 0.52f, 0.48f, 0.15f, 0.92f};
    const auto [nc, nf] = noisesAt(u, v, seed);
    return {0.56f + 0.12f * nc, 0.23f + 0.06f * nf, 0.16f + 0.04f * nc, 0.72f + 0.15f * nf,
            0.68f + 0.14f * nf};
}

Texel flutedWalnut(float u, float v, std::uint32_t seed) {
    const float nc = valueNoise(u, v, 8, seed);
    // The largest single-precision value below pi, as the flute phase has always used.
    constexpr float pi = 3.1415925f;
    const float g = 0.5f + 0.5f * std::sin(pi * (2.4f * nc + 18.0f * u));
    return {0.28f + 0.14f * g, 0.16f + 0.09f * g, 0.09f + 0.05f * g, 0.45f + 0.22f * g,
            0.34f + 0.16f * (1.0f - g)};
}

Texel carbonFiberWeave(float u, float v, std::uint32_t) {
    const int cellX = static_cast<int>(std::floor(24.0f * u));
    const int cellY = static_cast<int>(std::floor(24.0f * v));
    const bool even = (cellX + cellY) % 2 == 0;
    const float k = even ? 0.24f : 0.11f;
    return {k * 1.0f, k * 1.03f, k * 1.08f, even ? 0.68f : 0.34f, even ? 0.18f : 0.36f};
}

Texel artisanPorcelain(float u, float v, std::uint32_t seed) {
    const auto [nc, nf] = noisesAt(u, v, seed);
    const float c = 0.9f + 0.06f * nc;
    return {c * 1.0f, c * 0.98f, c * 0.94f, 0.5f + 0.06f * nc, 0.1f + 0.06f * nf};
}

void putPixel(std::uint8_t* at, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    at[0] = r;
    at[1] = g;
    at[2] = b;
    at[3] = 255;
}

// One instantiation per preset keeps the per-pixel dispatch out of the loop.
template <Texel (*shade)(float, float, std::uint32_t)>
void shadeAll(BakedPBRTextureSet& set, std::vector<float>& heights, std::uint32_t seed) {
    const int d = set.dimension;
    const float size = static_cast<float>(d);
    for (int y = 0; y < d; ++y) {
        const float v = static_cast<float>(y) / size;
        for (int x = 0; x < d; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(d) +
                                      static_cast<std::size_t>(x);
            const Texel t = shade(static_cast<float>(x) / size, v, seed);
            heights[index] = t.height;
            putPixel(&set.albedoRGBA[4 * index], toByte(t.r), toByte(t.g), toByte(t.b));
            const std::uint8_t rough = toByte(t.roughness);
            putPixel(&set.roughnessRGBA[4 * index], rough, rough, rough);
        }
    }
}

void deriveNormals(BakedPBRTextureSet& set, const std::vector<float>& heights) {
    const std::size_t d = static_cast<std::size_t>(set.dimension);
    for (std::size_t y = 0; y < d; ++y) {
        // Neighbours wrap around the edges, so the normal map tiles like the height field.
        const std::size_t up = (y + d - 1) % d, down = (y + 1) % d;
        for (std::size_t x = 0; x < d; ++x) {
            const std::size_t left = (x + d - 1) % d, right = (x + 1) % d;
            const float dx = heights[y * d + right] - heights[y * d + left];
            const float dy = heights[down * d + x] - heights[up * d + x];
            const float nx = -2.4f * dx;
            const float ny = -2.4f * dy;
            const float nz = 1.0f;
            // Exact normalisation rather than a hardware reciprocal-square-root estimate: the
            // estimate differs between instruction sets, the correctly rounded square root does
            // not, and the bytes must agree on every machine.
            const float inverseLength = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
            putPixel(&set.normalRGBA[4 * (y * d + x)], toByte(nx * inverseLength * 0.5f + 0.5f),
                     toByte(ny * inverseLength * 0.5f + 0.5f),
                     toByte(nz * inverseLength * 0.5f + 0.5f));
        }
    }
}

}  // namespace

float valueNoise(float x, float y, int period, std::uint32_t seed) {
    if (period < 1) period = 1;
    const float cells = static_cast<float>(period);
    const float xs = x * cells;
    const float ys = y * cells;
    if (!std::isfinite(xs) || !std::isfinite(ys)) return 0.0f;
    const float x0 = std::floor(xs);
    const float y0 = std::floor(ys);
    // Lattice indices wrap with a non-negative modulo. The floors are whole numbers: within
    // +-2^30 the integer remainder is exact and cheap; beyond, fmod is just as exact and stays
    // defined where a conversion to int would overflow.
    const auto wrap = [period, cells](float lattice) {
        if (std::fabs(lattice) < 1073741824.0f) {
            const int m = static_cast<int>(lattice) % period;
            return static_cast<std::uint32_t>(m < 0 ? m + period : m);
        }
        float m = std::fmod(lattice, cells);
        if (m < 0.0f) m += cells;
        return static_cast<std::uint32_t>(m);
    };
    const std::uint32_t p = static_cast<std::uint32_t>(period);
    const std::uint32_t i0 = wrap(x0), i1 = (i0 + 1u) % p;
    const std::uint32_t j0 = wrap(y0), j1 = (j0 + 1u) % p;
    const float fx = xs - x0;
    const float fy = ys - y0;
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float c00 = corner(seed, i0, j0);
    const float c10 = corner(seed, i1, j0);
    const float c01 = corner(seed, i0, j1);
    const float c11 = corner(seed, i1, j1);
    const float a0 = c00 + sx * (c10 - c00);
    const float a1 = c01 + sx * (c11 - c01);
    return a0 + sy * (a1 - a0);
}

BakedPBRTextureSet bake(WeatheringMaterialPreset preset, int dimension, std::uint32_t seed) {
    BakedPBRTextureSet set;
    if (dimension <= 0 || dimension > maxDimension) return set;
    set.dimension = dimension;
    const std::size_t pixels = static_cast<std::size_t>(dimension) * std::size_t(dimension);
    set.albedoRGBA.resize(4 * pixels);
    set.normalRGBA.resize(4 * pixels);
    set.roughnessRGBA.resize(4 * pixels);
    std::vector<float> heights(pixels);
    switch (preset) {
        case WeatheringMaterialPreset::brushedTitanium:
            shadeAll<brushedTitanium>(set, heights, seed);
            break;
        case WeatheringMaterialPreset::pouredConcrete:
            shadeAll<pouredConcrete>(set, heights, seed);
            break;
        case WeatheringMaterialPreset::warmBrickHearth:
            shadeAll<warmBrickHearth>(set, heights, seed);
            break;
        case WeatheringMaterialPreset::flutedWalnut:
            shadeAll<flutedWalnut>(set, heights, seed);
            break;
        case WeatheringMaterialPreset::carbonFiberWeave:
            shadeAll<carbonFiberWeave>(set, heights, seed);
            break;
        case WeatheringMaterialPreset::artisanPorcelain:
            shadeAll<artisanPorcelain>(set, heights, seed);
            break;
    }
    deriveNormals(set, heights);
    return set;
}

std::optional<QImage> makeImage(std::span<const std::uint8_t> rgba, int dimension) {
    if (dimension <= 0) return std::nullopt;
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(dimension);
    if (rgba.size() / rowBytes != static_cast<std::size_t>(dimension) ||
        rgba.size() % rowBytes != 0) {
        return std::nullopt;
    }
    QImage image(dimension, dimension, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || static_cast<std::size_t>(image.bytesPerLine()) != rowBytes) {
        return std::nullopt;
    }
    std::memcpy(image.bits(), rgba.data(), rgba.size());
    return image;
}

}  // namespace ProceduralWeatheringBaker
