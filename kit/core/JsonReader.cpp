#include "core/JsonReader.h"

#include <cmath>

namespace orvane::json {
namespace {

// The nesting depth of the brackets outside strings; cheap enough to run before the parse so the
// parser never meets a document deeper than the caller allows.
bool depthWithin(std::string_view bytes, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool allNumbersFinite(const nlohmann::json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (!allNumbersFinite(element)) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> readJson(std::string_view bytes, int maxDepth) {
    if (!depthWithin(bytes, maxDepth)) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr,
                                                 /*allow_exceptions=*/false,
                                                 /*ignore_comments=*/false);
    if (value.is_discarded() || !allNumbersFinite(value)) return std::nullopt;
    return value;
}

}  // namespace orvane::json
