#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The procedural surface looks the weathering baker can make. The raw value of each case (also
// its stored form) is its name; the declaration order is the order of allCases. Equality and
// hashing go by case.
enum class WeatheringMaterialPreset {
    brushedTitanium,   // grey metal with long vertical brush streaks
    pouredConcrete,    // warm grey with dark pits
    warmBrickHearth,   // running-bond brick courses with light mortar joints
    flutedWalnut,      // brown wood with sinuous vertical flutes
    carbonFiberWeave,  // dark 24 x 24 checker weave
    artisanPorcelain,  // near-white glaze
};

namespace WeatheringMaterialPresets {

inline constexpr std::size_t count = 6;

// Every case, in declaration order.
[[nodiscard]] const std::array<WeatheringMaterialPreset, count>& allCases();

// The case's raw value, e.g. "carbonFiberWeave".
[[nodiscard]] std::string_view rawValue(WeatheringMaterialPreset preset);

// The case whose raw value is exactly `raw`, or nullopt.
[[nodiscard]] std::optional<WeatheringMaterialPreset> fromRawValue(std::string_view raw);

}  // namespace WeatheringMaterialPresets
