#include "blueprint/Orvane3DBlueprint.h"

#include <cfloat>
#include <cmath>

#include "core/CanonicalJson.h"
#include "core/JsonPullReader.h"

using orvane::detail::CanonicalJson;
using orvane::detail::JsonPullReader;

namespace {

// A blueprint nests three levels deep; members the record does not know may nest a little more.
constexpr int maxBlueprintDepth = 16;

bool readReal32(JsonPullReader& reader, float& out) {
    double value;
    if (!reader.readNumber(value) || std::fabs(value) > FLT_MAX) return false;
    out = static_cast<float>(value);
    return true;
}

std::optional<BlueprintPlacedNode> readNode(JsonPullReader& reader) {
    if (!reader.beginObject()) return std::nullopt;
    std::string kind;
    float x = 0, y = 0, z = 0, yawDeg = 0, scale = 0;
    unsigned seen = 0;
    std::string key;
    while (reader.nextMember(key)) {
        bool ok;
        if (key == "kind")
            ok = reader.readString(kind), seen |= 1u;
        else if (key == "x")
            ok = readReal32(reader, x), seen |= 2u;
        else if (key == "y")
            ok = readReal32(reader, y), seen |= 4u;
        else if (key == "z")
            ok = readReal32(reader, z), seen |= 8u;
        else if (key == "yawDeg")
            ok = readReal32(reader, yawDeg), seen |= 16u;
        else if (key == "scale")
            ok = readReal32(reader, scale), seen |= 32u;
        else
            ok = reader.skipValue();
        if (!ok) return std::nullopt;
    }
    if (reader.failed() || seen != 63u) return std::nullopt;
    return BlueprintPlacedNode(std::move(kind), x, y, z, yawDeg, scale);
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
    JsonPullReader reader(bytes, maxBlueprintDepth);
    std::int64_t schemaVersion = 0;
    std::optional<BlueprintSceneKind> kind;
    std::string title, presetID, kindText, key;
    std::map<std::string, double> parameters;
    std::map<std::string, bool> flags;
    std::vector<BlueprintPlacedNode> nodes;
    unsigned seen = 0;

    if (!reader.beginObject()) return std::nullopt;
    while (reader.nextMember(key)) {
        bool ok = true;
        if (key == "schemaVersion") {
            ok = reader.readInt64(schemaVersion), seen |= 1u;
        } else if (key == "kind") {
            ok = reader.readString(kindText) &&
                 (kind = BlueprintSceneKinds::fromRawValue(kindText)).has_value();
            seen |= 2u;
        } else if (key == "title") {
            ok = reader.readString(title), seen |= 4u;
        } else if (key == "presetID") {
            ok = reader.readString(presetID), seen |= 8u;
        } else if (key == "parameters") {
            parameters.clear();
            ok = reader.beginObject();
            std::string name;
            while (ok && reader.nextMember(name)) {
                double value = 0;
                ok = reader.readNumber(value);
                parameters.insert_or_assign(std::move(name), value);
            }
            seen |= 16u;
        } else if (key == "flags") {
            flags.clear();
            ok = reader.beginObject();
            std::string name;
            while (ok && reader.nextMember(name)) {
                bool value = false;
                ok = reader.readBool(value);
                flags.insert_or_assign(std::move(name), value);
            }
            seen |= 32u;
        } else if (key == "nodes") {
            nodes.clear();
            ok = reader.beginArray();
            while (ok && reader.nextElement()) {
                auto node = readNode(reader);
                ok = node.has_value();
                if (ok) nodes.push_back(std::move(*node));
            }
            seen |= 64u;
        } else {
            ok = reader.skipValue();
        }
        if (!ok || reader.failed()) return std::nullopt;
    }
    if (!reader.finish() || seen != 127u) return std::nullopt;
    return Orvane3DBlueprint(schemaVersion, *kind, std::move(title), std::move(presetID),
                             std::move(parameters), std::move(flags), std::move(nodes));
}
