/*
 * Converts presets to and from their names, using the enum value as an index into one table. The
 * table must therefore follow the declaration order of the enum.
 */
#include "realism/WeatheringMaterialPreset.h"

namespace WeatheringMaterialPresets {
namespace {

constexpr std::array<std::string_view, count> rawValues = {
    "brushedTitanium", "pouredConcrete",   "warmBrickHearth",
    "flutedWalnut",    "carbonFiberWeave", "artisanPorcelain",
};

// Ties count to the position of the last case: artisanPorcelain is 5, so count must be 6.
static_assert(static_cast<std::size_t>(WeatheringMaterialPreset::artisanPorcelain) + 1 == count);

}  // namespace

const std::array<WeatheringMaterialPreset, count>& allCases() {
    static constexpr std::array<WeatheringMaterialPreset, count> cases = [] {
        std::array<WeatheringMaterialPreset, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<WeatheringMaterialPreset>(i);
        return all;
    }();
    return cases;
}

std::string_view rawValue(WeatheringMaterialPreset preset) {
    // The index is unchecked, so preset must be a declared case.
    return rawValues[static_cast<std::size_t>(preset)];
}

std::optional<WeatheringMaterialPreset> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<WeatheringMaterialPreset>(i);
    }
    return std::nullopt;
}

}  // namespace WeatheringMaterialPresets
