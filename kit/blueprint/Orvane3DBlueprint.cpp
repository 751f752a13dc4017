#include "blueprint/Orvane3DBlueprint.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/CanonicalJson.h"
#include "core/JsonPullReader.h"
#include "core/PlainDecimal.h"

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

// The bytes of `text` (a literal) at `at`: the position after them, or nullptr.
template <std::size_t size>
[[gnu::always_inline]] inline const char* skipLiteral(const char* at, const char* end,
                                                      const char (&text)[size]) {
    constexpr auto length = static_cast<std::ptrdiff_t>(size - 1);
    if (end - at < length || std::memcmp(at, text, size - 1) != 0) return nullptr;
    return at + length;
}

// Steps over ASCII that a JSON string holds as it is (no quote, backslash, control character or
// byte above 0x7F, which would need a UTF-8 check), eight bytes at a time while eight remain;
// gives the first byte that is not such, or `end`. In each word, a byte equal to a quote or a
// backslash becomes zero after an XOR, and subtracting 1 from a zero byte (or 0x20 from a
// control character) sets its top bit where it was clear; a borrow only runs upwards, so the
// lowest marked byte is a true stop.
[[gnu::always_inline]] inline const char* skipPlainAscii(const char* at, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const auto belowIn = [](std::uint64_t word, std::uint64_t limit) {
        return (word - limit * ones) & ~word & highs;
    };
    while (end - at >= 8) {
        const std::uint64_t word = orvane::json::loadWord(at);
        const std::uint64_t stops = belowIn(word ^ ('"' * ones), 1) |
                                    belowIn(word ^ ('\\' * ones), 1) | belowIn(word, ' ') |
                                    (word & highs);
        if (stops != 0) return at + std::countr_zero(stops) / 8;
        at += 8;
    }
    while (at < end && *at >= ' ' && *at != '"' && *at != '\\')
        ++at;
    return at;
}

// A node exactly as toJSON writes it, the form nearly every node arrives in:
//   {"kind":"truss","scale":1.0019531,"x":-39.63,"y":1.25,"yawDeg":15,"z":-0.11}
// read in one pass and appended to `nodes`. Gives the end of the node, or nullptr (appending
// nothing) for anything else, such as white space, another key order, a kind outside printable
// ASCII or with escapes, or a number with an exponent or many digits; the member-by-member
// reader then takes the node. The values are the ones that reader gives, bit for bit: the same
// correctly rounded decimal, narrowed to a float the same way.
const char* scanCanonicalNode(const char* at, const char* end,
                              std::vector<BlueprintPlacedNode>& nodes) {
    if ((at = skipLiteral(at, end, "{\"kind\":\"")) == nullptr) return nullptr;
    const char* const kindStart = at;
    if ((at = skipPlainAscii(at, end)) == end || *at != '"') return nullptr;
    const std::string_view kind(kindStart, static_cast<std::size_t>(at - kindStart));
    ++at;
    // A plain decimal is below 2^53, well within a float's range.
    double values[5];
    if ((at = skipLiteral(at, end, ",\"scale\":")) == nullptr ||
        (at = orvane::json::readPlainDecimal(at, end, values[0])) == nullptr ||
        (at = skipLiteral(at, end, ",\"x\":")) == nullptr ||
        (at = orvane::json::readPlainDecimal(at, end, values[1])) == nullptr ||
        (at = skipLiteral(at, end, ",\"y\":")) == nullptr ||
        (at = orvane::json::readPlainDecimal(at, end, values[2])) == nullptr ||
        (at = skipLiteral(at, end, ",\"yawDeg\":")) == nullptr ||
        (at = orvane::json::readPlainDecimal(at, end, values[3])) == nullptr ||
        (at = skipLiteral(at, end, ",\"z\":")) == nullptr ||
        (at = orvane::json::readPlainDecimal(at, end, values[4])) == nullptr ||
        (at = skipLiteral(at, end, "}")) == nullptr) {
        return nullptr;
    }
    nodes.emplace_back(kind, static_cast<float>(values[1]), static_cast<float>(values[2]),
                       static_cast<float>(values[4]), static_cast<float>(values[3]),
                       static_cast<float>(values[0]));
    return at;
}

// A node array in which every node is in the canonical form, read in one pass and appended to
// `nodes`: the end of the array, or nullptr (perhaps after appending some) for anything else.
const char* scanCanonicalNodes(const char* at, const char* end,
                               std::vector<BlueprintPlacedNode>& nodes) {
    if (at == end || *at != '[') return nullptr;
    ++at;
    if (at < end && *at == ']') return at + 1;
    while ((at = scanCanonicalNode(at, end, nodes)) != nullptr && at < end) {
        if (*at == ']') return at + 1;
        if (*at++ != ',') return nullptr;
    }
    return nullptr;
}

// Reads one node object, member by member, and appends it to `nodes`.
bool readNode(JsonPullReader& reader, std::vector<BlueprintPlacedNode>& nodes) {
    if (!reader.beginObject()) return false;
    std::string kind;
    float x = 0, y = 0, z = 0, yawDeg = 0, scale = 0;
    unsigned seen = 0;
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
            // Nodes as toJSON writes them, the usual case, in one pass; otherwise (white space,
            // another order, escapes, exponents in any node) all of them member by member.
            if (!reader.scanValue([&nodes](const char* at, const char* end) {
                    return scanCanonicalNodes(at, end, nodes);
                })) {
                nodes.clear();
                ok = reader.beginArray();
                while (ok && reader.nextElement())
                    ok = readNode(reader, nodes);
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
