#include "blueprint/Orvane3DBlueprint.h"

#include <cfloat>
#include <cmath>

#include "core/CanonicalJson.h"
#include "core/JsonPullReader.h"

using orvane::json::JsonPullReader;

namespace {

// A blueprint nests three levels deep; members the record does not know may nest a little more.
constexpr int maxBlueprintDepth = 16;

bool readReal32(JsonPullReader& reader, float& out) {
    double value;
    if (!reader.readNumber(value) || std::fabs(value) > FLT_MAX) return false;
    out = static_cast<float>(value);
    return true;
}

// Reads one node object and appends it to `nodes`.
bool readNode(JsonPullReader& reader, std::vector<BlueprintPlacedNode>& nodes) {
    if (!reader.beginObject()) return false;
    std::string kind;
    float x = 0, y = 0, z = 0, yawDeg = 0, scale = 0;
    unsigned seen = 0;
    // The keys in the order the canonical form writes them, read without a look-up while the
    // document follows it; anything else is read member by member below.
    if (reader.nextMemberIs("kind") && reader.readString(kind) && (seen |= 1u) &&
        reader.nextMemberIs("scale") && readReal32(reader, scale) && (seen |= 32u) &&
        reader.nextMemberIs("x") && readReal32(reader, x) && (seen |= 2u) &&
        reader.nextMemberIs("y") && readReal32(reader, y) && (seen |= 4u) &&
        reader.nextMemberIs("yawDeg") && readReal32(reader, yawDeg) && (seen |= 16u) &&
        reader.nextMemberIs("z") && readReal32(reader, z)) {
        seen |= 8u;
    }
    if (reader.failed()) return false;
    std::string_view k;
    while (reader.nextMember(k)) {
        bool ok;
        if (k == "kind")
            ok = reader.readString(kind), seen |= 1u;
        else if (k == "x")
            ok = readReal32(reader, x), seen |= 2u;
        else if (k == "y")
            ok = readReal32(reader, y), seen |= 4u;
        else if (k == "z")
            ok = readReal32(reader, z), seen |= 8u;
        else if (k == "yawDeg")
            ok = readReal32(reader, yawDeg), seen |= 16u;
        else if (k == "scale")
            ok = readReal32(reader, scale), seen |= 32u;
        else
            ok = reader.skipValue();
        if (!ok) return false;
    }
    if (reader.failed() || seen != 63u) return false;
    nodes.emplace_back(std::move(kind), x, y, z, yawDeg, scale);
    return true;
}

}  // namespace

std::optional<std::string> Orvane3DBlueprint::toJSON() const {
    // Written straight out, keys in ascending byte order at every level (the maps iterate so).
    // A node takes about 90 bytes.
    orvane::json::CanonicalJsonWriter w(256 + 96 * nodes_.size());
    w.beginObject();
    w.key("flags");
    w.beginObject();
    for (const auto& [key, value] : flags_) {
        w.key(key);
        w.value(value);
    }
    w.endObject();
    w.key("kind");
    w.value(BlueprintSceneKinds::rawValue(kind_));
    w.key("nodes");
    w.beginArray();
    for (const auto& node : nodes_) {
        w.beginObject();
        w.key("kind");
        w.value(node.kind());
        w.key("scale");
        w.value(node.scale());
        w.key("x");
        w.value(node.x());
        w.key("y");
        w.value(node.y());
        w.key("yawDeg");
        w.value(node.yawDeg());
        w.key("z");
        w.value(node.z());
        w.endObject();
    }
    w.endArray();
    w.key("parameters");
    w.beginObject();
    for (const auto& [key, value] : parameters_) {
        w.key(key);
        w.value(value);
    }
    w.endObject();
    w.key("presetID");
    w.value(presetID_);
    w.key("schemaVersion");
    w.value(schemaVersion_);
    w.key("title");
    w.value(title_);
    w.endObject();
    return std::move(w).finish();
}

std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJSON(std::string_view bytes) {
    JsonPullReader reader(bytes, maxBlueprintDepth);
    std::int64_t schemaVersion = 0;
    std::optional<BlueprintSceneKind> kind;
    std::string title, presetID, kindText;
    std::string_view k;
    std::map<std::string, double> parameters;
    std::map<std::string, bool> flags;
    std::vector<BlueprintPlacedNode> nodes;
    unsigned seen = 0;

    if (!reader.beginObject()) return std::nullopt;
    while (reader.nextMember(k)) {
        bool ok = true;
        if (k == "schemaVersion") {
            ok = reader.readInt64(schemaVersion), seen |= 1u;
        } else if (k == "kind") {
            ok = reader.readString(kindText) &&
                 (kind = BlueprintSceneKinds::fromRawValue(kindText)).has_value();
            seen |= 2u;
        } else if (k == "title") {
            ok = reader.readString(title), seen |= 4u;
        } else if (k == "presetID") {
            ok = reader.readString(presetID), seen |= 8u;
        } else if (k == "parameters") {
            parameters.clear();
            ok = reader.beginObject();
            std::string_view name;
            while (ok && reader.nextMember(name)) {
                double value = 0;
                ok = reader.readNumber(value);
                parameters.insert_or_assign(std::string(name), value);
            }
            seen |= 16u;
        } else if (k == "flags") {
            flags.clear();
            ok = reader.beginObject();
            std::string_view name;
            while (ok && reader.nextMember(name)) {
                bool value = false;
                ok = reader.readBool(value);
                flags.insert_or_assign(std::string(name), value);
            }
            seen |= 32u;
        } else if (k == "nodes") {
            nodes.clear();
            // A node takes at least 48 bytes of JSON, so this is never more than the document.
            nodes.reserve(bytes.size() / 48);
            ok = reader.beginArray();
            while (ok && reader.nextElement())
                ok = readNode(reader, nodes);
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
