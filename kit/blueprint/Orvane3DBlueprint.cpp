#include "blueprint/Orvane3DBlueprint.h"

#include <cfloat>
#include <cmath>

#include "core/CanonicalJson.h"
#include "core/JsonReader.h"

using orvane::detail::CanonicalJson;
using Json = nlohmann::json;

namespace {

// A blueprint nests three levels deep; anything much deeper is not one.
constexpr int maxBlueprintDepth = 8;

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> readString(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> readReal(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<float> readReal32(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr) return std::nullopt;
    const auto real = readReal(*value);
    if (!real || std::fabs(*real) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*real);
}

std::optional<std::int64_t> readInt64(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

std::optional<BlueprintPlacedNode> readNode(const Json& node) {
    if (!node.is_object()) return std::nullopt;
    auto kind = readString(node, "kind");
    const auto x = readReal32(node, "x");
    const auto y = readReal32(node, "y");
    const auto z = readReal32(node, "z");
    const auto yaw = readReal32(node, "yawDeg");
    const auto scale = readReal32(node, "scale");
    if (!kind || !x || !y || !z || !yaw || !scale) return std::nullopt;
    return BlueprintPlacedNode(std::move(*kind), *x, *y, *z, *yaw, *scale);
}

}  // namespace

std::optional<std::string> Orvane3DBlueprint::toJSON() const {
    CanonicalJson::Object parameters;
    for (const auto& [key, value] : parameters_)
        parameters.emplace(key, value);
    CanonicalJson::Object flags;
    for (const auto& [key, value] : flags_)
        flags.emplace(key, value);
    CanonicalJson::Array nodes;
    nodes.reserve(nodes_.size());
    for (const auto& node : nodes_) {
        nodes.emplace_back(CanonicalJson::Object{
            {"kind", node.kind()},
            {"scale", CanonicalJson::Real32{node.scale()}},
            {"x", CanonicalJson::Real32{node.x()}},
            {"y", CanonicalJson::Real32{node.y()}},
            {"yawDeg", CanonicalJson::Real32{node.yawDeg()}},
            {"z", CanonicalJson::Real32{node.z()}},
        });
    }
    return orvane::detail::writeCanonicalJson(CanonicalJson::Object{
        {"flags", std::move(flags)},
        {"kind", BlueprintSceneKinds::rawValue(kind_)},
        {"nodes", std::move(nodes)},
        {"parameters", std::move(parameters)},
        {"presetID", presetID_},
        {"schemaVersion", schemaVersion_},
        {"title", title_},
    });
}

std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJSON(std::string_view bytes) {
    const auto document = orvane::detail::readJson(bytes, maxBlueprintDepth);
    if (!document || !document->is_object()) return std::nullopt;
    const Json& root = *document;

    const auto schemaVersion = readInt64(root, "schemaVersion");
    const auto kindText = readString(root, "kind");
    auto title = readString(root, "title");
    auto presetID = readString(root, "presetID");
    const Json* parametersJson = member(root, "parameters");
    const Json* flagsJson = member(root, "flags");
    const Json* nodesJson = member(root, "nodes");
    if (!schemaVersion || !kindText || !title || !presetID || parametersJson == nullptr ||
        !parametersJson->is_object() || flagsJson == nullptr || !flagsJson->is_object() ||
        nodesJson == nullptr || !nodesJson->is_array()) {
        return std::nullopt;
    }
    const auto kind = BlueprintSceneKinds::fromRawValue(*kindText);
    if (!kind) return std::nullopt;

    std::map<std::string, double> parameters;
    for (const auto& [key, value] : parametersJson->items()) {
        const auto real = readReal(value);
        if (!real) return std::nullopt;
        parameters.emplace(key, *real);
    }
    std::map<std::string, bool> flags;
    for (const auto& [key, value] : flagsJson->items()) {
        if (!value.is_boolean()) return std::nullopt;
        flags.emplace(key, value.get<bool>());
    }
    std::vector<BlueprintPlacedNode> nodes;
    nodes.reserve(nodesJson->size());
    for (const auto& nodeJson : *nodesJson) {
        auto node = readNode(nodeJson);
        if (!node) return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return Orvane3DBlueprint(*schemaVersion, *kind, std::move(*title), std::move(*presetID),
                             std::move(parameters), std::move(flags), std::move(nodes));
}
