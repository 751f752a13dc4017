/*
 * Looks up one member of a decoded object and converts it strictly, so a wrong type is refused
 * rather than coerced. The scalar readers pair one lookup with one converter, and the map and set
 * readers run the same converters over each element. Those collections are all or nothing: one bad
 * element discards the whole result.
 */
#include "core/JsonMembers.h"

namespace orvane::json {
namespace {

using Json = nlohmann::json;

// Borrows from `object`, so the pointer holds only while that value is left unchanged. A member
// holding JSON null is found here and gets a real pointer; the converters then turn it down.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::int64_t> asInteger(const Json& value) {
    // Must come before the signed test, because is_number_integer() is also true for unsigned
    // values. Without the range check 9223372036854775808 would turn into a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Integers beyond 2^53 are rounded to a double: 9007199254740993 comes back as 9007199254740992.
std::optional<double> asNumber(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<std::string> asString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

template <typename Value, typename Convert>
std::optional<std::map<std::string, Value>> mapMember(const Json& object, const char* key,
                                                      Convert convert) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_object()) return std::nullopt;
    std::map<std::string, Value> map;
    // An empty object skips the loop and gives an empty map, which differs from nullopt.
    for (const auto& [name, element] : value->items()) {
        auto converted = convert(element);
        if (!converted) return std::nullopt;
        map.emplace(name, std::move(*converted));
    }
    return map;
}

}  // namespace

std::optional<std::string> stringMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value == nullptr ? std::nullopt : asString(*value);
}

std::optional<std::int64_t> integerMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value == nullptr ? std::nullopt : asInteger(*value);
}

std::optional<double> numberMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value == nullptr ? std::nullopt : asNumber(*value);
}

std::optional<std::map<std::string, std::string>> stringMapMember(const Json& object,
                                                                  const char* key) {
    return mapMember<std::string>(object, key, asString);
}

std::optional<std::map<std::string, std::int64_t>> integerMapMember(const Json& object,
                                                                    const char* key) {
    return mapMember<std::int64_t>(object, key, asInteger);
}

std::optional<std::map<std::string, double>> numberMapMember(const Json& object, const char* key) {
    return mapMember<double>(object, key, asNumber);
}

std::optional<std::set<std::string>> stringSetMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_array()) return std::nullopt;
    std::set<std::string> set;
    for (const auto& element : *value) {
        auto text = asString(element);
        if (!text) return std::nullopt;
        set.insert(std::move(*text));
    }
    return set;
}

}  // namespace orvane::json
