#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orvane::json {

// Typed reads of one member of a decoded JSON object, for the kit's strict decoders: each gives
// nullopt when the member is missing or has another JSON type. Integers must be JSON integers
// within the signed 64-bit range; numbers may be integers or reals.
[[nodiscard]] std::optional<std::string> stringMember(const nlohmann::json& object,
                                                      const char* key);
[[nodiscard]] std::optional<std::int64_t> integerMember(const nlohmann::json& object,
                                                        const char* key);
[[nodiscard]] std::optional<double> numberMember(const nlohmann::json& object, const char* key);
// An object whose every value is a string / an integer / a number.
[[nodiscard]] std::optional<std::map<std::string, std::string>> stringMapMember(
    const nlohmann::json& object, const char* key);
[[nodiscard]] std::optional<std::map<std::string, std::int64_t>> integerMapMember(
    const nlohmann::json& object, const char* key);
[[nodiscard]] std::optional<std::map<std::string, double>> numberMapMember(
    const nlohmann::json& object, const char* key);
// An array whose every element is a string; repeated elements collapse.
[[nodiscard]] std::optional<std::set<std::string>> stringSetMember(const nlohmann::json& object,
                                                                   const char* key);

}  // namespace orvane::json
