/*
 * Checks the texture baker and its helpers against fixed values and general rules. The value noise
 * is tested alone, then whole baked sets for exact bytes, repeatability, layout, refused sizes and
 * seams, and last the image wrapper and the preset names. The small helpers read single pixels and
 * measure how far neighbours differ, so a seam is judged against the map's own interior and not a
 * fixed tolerance. Tests that need a set bake their own and share no state, so their order does
 * not matter.
 */
#include "realism/ProceduralWeatheringBaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

namespace Baker = ProceduralWeatheringBaker;
using Pixel = std::array<int, 4>;

// Rows are stored top to bottom with four bytes per pixel: in a map 240 wide, (15, 5) starts at
// byte 4 * (5 * 240 + 15) = 4860. There is no bounds check, so callers must know the map's size
// first.
Pixel pixel(const std::vector<std::uint8_t>& rgba, int dimension, int x, int y) {
    const std::size_t at =
        4 * (static_cast<std::size_t>(y) * std::size_t(dimension) + std::size_t(x));
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

int largestChannelStep(const Pixel& a, const Pixel& b) {
    int step = 0;
    for (std::size_t c = 0; c < 4; ++c)
        step = std::max(step, std::abs(a[c] - b[c]));
    return step;
}

// The largest channel step across the wrap-around seam (last column or row against the first)
// and the largest between any two neighbours inside the map, along one axis.
struct Steps {
    int seam = 0;
    int interior = 0;
};

// Each line of d pixels gives d - 1 interior pairs and one seam pair, the one where next wraps to
// 0. With d = 1 a pixel is its own neighbour and only the seam is measured.
Steps steps(const std::vector<std::uint8_t>& rgba, int d, bool horizontal) {
    Steps s;
    for (int line = 0; line < d; ++line) {
        for (int i = 0; i < d; ++i) {
            const int next = (i + 1) % d;
            const Pixel a = horizontal ? pixel(rgba, d, i, line) : pixel(rgba, d, line, i);
            const Pixel b = horizontal ? pixel(rgba, d, next, line) : pixel(rgba, d, line, next);
            int& worst = next == 0 ? s.seam : s.interior;
            worst = std::max(worst, largestChannelStep(a, b));
        }
    }
    return s;
}

TEST(ValueNoise, MatchesTheLatticeValuesAndFade) {
    // Lattice point (0, 0) of seed 0 is 0 and (1, 0) is 0.44467843; halfway between, the fade
    // weight is exactly 0.5.
    EXPECT_EQ(Baker::valueNoise(0.0f, 0.0f, 8, 0), 0.0f);
    EXPECT_EQ(Baker::valueNoise(0.125f, 0.0f, 8, 0), 0.44467843f);
    // 0.0625 * 8 = 0.5 lies midway between the two lattice points, so the result is half of
    // 0.44467843.
    EXPECT_EQ(Baker::valueNoise(0.0625f, 0.0f, 8, 0), 0.22233921f);
}

TEST(ValueNoise, WrapsWithItsPeriodAndStaysInRange) {
    for (const int period : {1, 8, 32}) {
        for (int i = -70; i <= 70; ++i) {
            // Multiples of 1/64: every product with the period is exact, so wrapping is exact.
            const float x = static_cast<float>(i) / 64.0f;
            // The remainder keeps the sign of i, so negative coordinates are covered too: i = -70
            // gives -490 % 64 = -42 and y = -42/64.
            const float y = static_cast<float>(i * 7 % 64) / 64.0f;
            const float n = Baker::valueNoise(x, y, period, 99);
            EXPECT_EQ(Baker::valueNoise(x + 1.0f, y, period, 99), n) << x << ' ' << period;
            EXPECT_EQ(Baker::valueNoise(x, y - 1.0f, period, 99), n) << x << ' ' << period;
            EXPECT_GE(n, 0.0f);
            EXPECT_LE(n, 1.0f);
        }
    }
    // Out-of-contract input stays defined: period below 1 acts as 1, non-finite gives 0.
    EXPECT_EQ(Baker::valueNoise(0.3f, 0.6f, 0, 5), Baker::valueNoise(0.3f, 0.6f, 1, 5));
    EXPECT_EQ(Baker::valueNoise(0.3f, 0.6f, -4, 5), Baker::valueNoise(0.3f, 0.6f, 1, 5));
    EXPECT_EQ(Baker::valueNoise(std::numeric_limits<float>::quiet_NaN(), 0.0f, 8, 5), 0.0f);
    // Lattice coordinates beyond the range of int still wrap (2^35 and -2^31 are multiples of 8).
    EXPECT_EQ(Baker::valueNoise(4294967296.0f, 0.5f, 8, 5), Baker::valueNoise(0.0f, 0.5f, 8, 5));
    EXPECT_EQ(Baker::valueNoise(-268435456.0f, 0.5f, 8, 5), Baker::valueNoise(0.0f, 0.5f, 8, 5));
    // 1e37 * 32 is 3.2e38, still below the largest float, and a float of that size is a multiple
    // of 32, so the result must match y = 0.
    EXPECT_EQ(Baker::valueNoise(0.5f, 1e37f, 32, 5), Baker::valueNoise(0.5f, 0.0f, 32, 5));
}

TEST(Bake, CarbonFiberWeaveCellsHaveTheirFixedBytes) {
    const auto set = Baker::bake(WeatheringMaterialPreset::carbonFiberWeave, 240, 4301);
    // Ends the test on a wrong size, because pixel() would otherwise read outside the maps.
    ASSERT_EQ(set.dimension, 240);
    // Cells of 10 pixels: (5, 5) inside an even cell, (15, 5) inside an odd one.
    EXPECT_EQ(pixel(set.albedoRGBA, 240, 5, 5), (Pixel{61, 63, 66, 255}));
    EXPECT_EQ(pixel(set.roughnessRGBA, 240, 5, 5), (Pixel{45, 45, 45, 255}));
    EXPECT_EQ(pixel(set.normalRGBA, 240, 5, 5), (Pixel{127, 127, 255, 255}));
    EXPECT_EQ(pixel(set.albedoRGBA, 240, 15, 5), (Pixel{28, 28, 30, 255}));
    EXPECT_EQ(pixel(set.roughnessRGBA, 240, 15, 5), (Pixel{91, 91, 91, 255}));
    EXPECT_EQ(pixel(set.normalRGBA, 240, 15, 5), (Pixel{127, 127, 255, 255}));
    // On a cell edge the height steps from 0.68 to 0.34, tilting the normal towards +x.
    const Pixel edge = pixel(set.normalRGBA, 240, 9, 5);
    EXPECT_GT(edge[0], 127);
    EXPECT_EQ(edge[1], 127);
}

TEST(Bake, BrickRowZeroIsMortar) {
    // Both ends of the 32-bit seed range are included: the mortar's bytes must not depend on the
    // seed.
    for (const std::uint32_t seed : {0u, 4301u, 0xFFFFFFFFu}) {
        const auto set = Baker::bake(WeatheringMaterialPreset::warmBrickHearth, 128, seed);
        for (int x = 0; x < 128; ++x) {
            EXPECT_EQ(pixel(set.albedoRGBA, 128, x, 0), (Pixel{140, 132, 122, 255})) << x;
            EXPECT_EQ(pixel(set.roughnessRGBA, 128, x, 0), (Pixel{234, 234, 234, 255})) << x;
        }
    }
}

TEST(Bake, SeedChangesOnlyTheNoise) {
    using enum WeatheringMaterialPreset;
    // The weave uses no noise, so whole sets baked from different seeds must be equal.
    EXPECT_EQ(Baker::bake(carbonFiberWeave, 96, 1), Baker::bake(carbonFiberWeave, 96, 2));
    for (const auto preset : WeatheringMaterialPresets::allCases()) {
        EXPECT_EQ(Baker::bake(preset, 64, 7), Baker::bake(preset, 64, 7))
            << WeatheringMaterialPresets::rawValue(preset);
        if (preset != carbonFiberWeave) {
            EXPECT_NE(Baker::bake(preset, 64, 7).albedoRGBA, Baker::bake(preset, 64, 8).albedoRGBA)
                << WeatheringMaterialPresets::rawValue(preset);
        }
    }
}

TEST(Bake, EveryMapIsOpaqueAndSized) {
    for (const auto preset : WeatheringMaterialPresets::allCases()) {
        // Size 1 makes every pixel its own neighbour, and 3 is neither even nor a power of two.
        for (const int d : {1, 3, 128}) {
            const auto set = Baker::bake(preset, d, 4301);
            ASSERT_EQ(set.dimension, d);
            for (const auto* map : {&set.albedoRGBA, &set.normalRGBA, &set.roughnessRGBA}) {
                // The size is asserted before the loops below index the map. Alpha is every fourth
                // byte, starting at 3.
                ASSERT_EQ(map->size(), 4u * std::size_t(d) * std::size_t(d));
                for (std::size_t i = 3; i < map->size(); i += 4)
                    ASSERT_EQ((*map)[i], 255);
            }
            // Roughness is grey: red, green and blue repeat one value.
            for (std::size_t i = 0; i < set.roughnessRGBA.size(); i += 4) {
                ASSERT_EQ(set.roughnessRGBA[i], set.roughnessRGBA[i + 1]);
                ASSERT_EQ(set.roughnessRGBA[i], set.roughnessRGBA[i + 2]);
            }
        }
    }
}

TEST(Bake, OutOfRangeDimensionsGiveAnEmptySet) {
    // Covers zero, negatives, the first size above the limit, and a size whose square does not fit
    // an int.
    for (const int d : {0, -1, -128, Baker::maxDimension + 1, std::numeric_limits<int>::max()}) {
        const auto set = Baker::bake(WeatheringMaterialPreset::pouredConcrete, d, 1);
        EXPECT_EQ(set, BakedPBRTextureSet{}) << d;
    }
}

TEST(Bake, MapsTileAcrossTheirSeams) {
    for (const auto preset : WeatheringMaterialPresets::allCases()) {
        const auto set = Baker::bake(preset, 128, 4301);
        const std::string_view name = WeatheringMaterialPresets::rawValue(preset);
        for (const auto* map : {&set.albedoRGBA, &set.normalRGBA, &set.roughnessRGBA}) {
            // Walking down the columns compares the last row with the first. A seam passes when it
            // is no rougher than the roughest step already inside the map.
            const Steps vertical = steps(*map, 128, false);
            EXPECT_LE(vertical.seam, vertical.interior) << name;
            const Steps horizontal = steps(*map, 128, true);
            // The titanium's streak noise covers only a quarter of its lattice across the width.
            if (preset == WeatheringMaterialPreset::brushedTitanium) {
                // Comparing addresses tells which map this is. The normal map's horizontal seam is
                // left unchecked for this preset.
                if (map != &set.normalRGBA) {
                    // This pins the visible seam, so a change that makes the titanium tile across
                    // its width has to update this test.
                    EXPECT_GT(horizontal.seam, horizontal.interior) << name;
                }
            } else {
                EXPECT_LE(horizontal.seam, horizontal.interior) << name;
            }
        }
    }
}

TEST(MakeImage, WrapsACopyWithTheSameLayout) {
    const auto set = Baker::bake(WeatheringMaterialPreset::flutedWalnut, 16, 3);
    // A separate copy is wrapped, so that the set keeps the original bytes to compare with after
    // this copy is zeroed.
    auto bytes = set.albedoRGBA;
    const auto image = Baker::makeImage(bytes, 16);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 16);
    EXPECT_EQ(image->bytesPerLine(), 64);
    bytes.assign(bytes.size(), 0);  // the image owns its copy
    for (int y = 0; y < 16; ++y) {
        const auto* row = image->constScanLine(y);
        // A row is 16 * 4 = 64 bytes; the last one starts at 960 and ends at 1024, the size of the
        // whole map.
        EXPECT_TRUE(std::equal(row, row + 64, set.albedoRGBA.begin() + 64 * y)) << y;
    }
    // The last column of the first row shows up swapped axes or channels. Alpha is 255, so
    // premultiplied and plain colours are the same.
    const QColor corner = image->pixelColor(15, 0);
    const Pixel expected = pixel(set.albedoRGBA, 16, 15, 0);
    EXPECT_EQ((Pixel{corner.red(), corner.green(), corner.blue(), corner.alpha()}), expected);
}

TEST(MakeImage, RefusesWhatItCannotWrap) {
    // 36 bytes are exactly a 3 by 3 image. Sizes 2 and 4 would need 16 and 64, so both a surplus
    // and a shortage are refused.
    const std::vector<std::uint8_t> bytes(4 * 9, 255);
    EXPECT_FALSE(Baker::makeImage(bytes, 0).has_value());
    // The square of -3 is 9, so the byte count alone would match; the sign has to be checked as
    // well.
    EXPECT_FALSE(Baker::makeImage(bytes, -3).has_value());
    EXPECT_FALSE(Baker::makeImage(bytes, 2).has_value());
    EXPECT_FALSE(Baker::makeImage(bytes, 4).has_value());
    EXPECT_FALSE(Baker::makeImage({}, 0).has_value());
    EXPECT_TRUE(Baker::makeImage(bytes, 3).has_value());
}

TEST(WeatheringMaterialPreset, RawValuesAreCaseNamesInDeclarationOrder) {
    constexpr std::string_view names[] = {"brushedTitanium",  "pouredConcrete",
                                          "warmBrickHearth",  "flutedWalnut",
                                          "carbonFiberWeave", "artisanPorcelain"};
    const auto& all = WeatheringMaterialPresets::allCases();
    // Stops here on a different count, as the loop indexes names with the positions of all.
    ASSERT_EQ(all.size(), std::size(names));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
        EXPECT_EQ(WeatheringMaterialPresets::rawValue(all[i]), names[i]);
        EXPECT_EQ(WeatheringMaterialPresets::fromRawValue(names[i]), all[i]);
    }
    // The lookup is exact: a capital first letter or an empty name finds no preset.
    EXPECT_EQ(WeatheringMaterialPresets::fromRawValue("CarbonFiberWeave"), std::nullopt);
    EXPECT_EQ(WeatheringMaterialPresets::fromRawValue(""), std::nullopt);
}

}  // namespace
