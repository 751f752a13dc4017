#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace orvane::json {

// Reads one JSON document (RFC 8259) from untrusted bytes: strict syntax, strings must be valid
// UTF-8, nothing but white space after the value, and at most `maxDepth` nested arrays and
// objects, so a hostile document can neither exhaust the stack nor be parsed in more than linear
// time. Numbers past the range of a 64-bit real are refused. Gives nullopt on any failure.
[[nodiscard]] std::optional<nlohmann::json> readJson(std::string_view bytes, int maxDepth = 64);

}  // namespace orvane::json
