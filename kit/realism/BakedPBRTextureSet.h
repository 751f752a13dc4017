#pragma once

#include <cstdint>
#include <vector>

// The three maps of one bake, each dimension x dimension RGBA pixels of 8 bits per channel, row 0
// (the top of the image) first; pixel (x, y) starts at byte 4 * (y * dimension + x). Alpha is
// always 255.
struct BakedPBRTextureSet {
    int dimension = 0;
    std::vector<std::uint8_t> albedoRGBA;     // base colour
    std::vector<std::uint8_t> normalRGBA;     // tangent-space normal n as (n * 0.5 + 0.5) * 255
    std::vector<std::uint8_t> roughnessRGBA;  // roughness * 255 as grey

    friend bool operator==(const BakedPBRTextureSet&, const BakedPBRTextureSet&) = default;
};
