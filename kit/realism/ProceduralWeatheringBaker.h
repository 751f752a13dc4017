#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

#include "realism/BakedPBRTextureSet.h"
#include "realism/WeatheringMaterialPreset.h"

// Bakes repeating albedo, normal and roughness maps for a weathering preset on the CPU. Pure and
// deterministic: the same preset, dimension and seed give the same bytes on every machine (all
// arithmetic is single precision in a fixed order). Safe to call from any thread.
namespace ProceduralWeatheringBaker {

// The largest dimension bake() accepts: four 64 MiB buffers.
inline constexpr int maxDimension = 4096;

// The three maps of `preset` at dimension x dimension pixels. Every preset tiles seamlessly in
// both directions except brushedTitanium, which tiles top to bottom only. A dimension of 0, a
// negative one or one above maxDimension gives a set of dimension 0 with empty maps.
[[nodiscard]] BakedPBRTextureSet bake(WeatheringMaterialPreset preset, int dimension,
                                      std::uint32_t seed);

// Smooth value noise in 0...1 over a lattice of `period` x `period` cells across the unit
// square that wraps around, so the pattern repeats with period 1 in x and y. A period below 1 is
// taken as 1.
[[nodiscard]] float valueNoise(float x, float y, int period, std::uint32_t seed);

// An image of dimension x dimension pixels holding a copy of `rgba` with the same layout: 8 bits
// per channel, R, G, B, A, premultiplied alpha, 4 * dimension bytes per row. Nothing when the
// dimension is not positive, `rgba` is not exactly 4 * dimension^2 bytes, or the image cannot be
// allocated.
[[nodiscard]] std::optional<QImage> makeImage(std::span<const std::uint8_t> rgba, int dimension);

}  // namespace ProceduralWeatheringBaker
