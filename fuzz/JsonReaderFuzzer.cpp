// Untrusted bytes into both JSON readers and the blueprint reader built on the pull reader.
// The pull reader must never accept what the general reader refuses as JSON, and a blueprint
// that reads must write back to JSON that reads as the same blueprint.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blueprint/Orvane3DBlueprint.h"
#include "core/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool isJson = orvane::json::readJson(bytes).has_value();
    const auto blueprint = Orvane3DBlueprint::fromJSON(bytes);
    if (!blueprint) return 0;
    if (!isJson) std::abort();
    const auto json = blueprint->toJSON();
    if (!json || Orvane3DBlueprint::fromJSON(*json) != blueprint) std::abort();
    return 0;
}
