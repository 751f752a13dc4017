/*
 * Turns a replay package into JSON text and then an LZFSE stream, and back again. Writing builds
 * the text by hand, one member after another, and gives up at the first value JSON cannot carry;
 * the two size limits are then checked around the compression. Reading runs the same path
 * backwards: decompress under the JSON limit, parse, fetch each member with a type check, then
 * convert the keyframes one by one. Failures travel as empty optionals, so a caller gets a whole
 * package or nothing.
 */
#include <cmath>
#include <limits>

#include "core/CanonicalJson.h"
#include "core/JsonReader.h"
#include "lzfse/Lzfse.h"
#include "replay/OrvaneDailyChallengeSeed.h"

namespace OrvaneDailyChallengeSeed {
namespace {

using orvane::json::CanonicalJson;

constexpr std::size_t storedFormLimit = 50000;
// A package decodes to at most this much JSON, which keeps a small hostile stream from
// expanding into memory without bound; the encoder refuses anything larger so that every
// package it writes can be read back.
constexpr std::size_t maxJsonBytes = 16u << 20;

// Quoting and escaping are left to the canonical writer. On failure nothing is appended, and the
// caller drops the text built so far.
bool appendString(std::string& out, std::string_view text) {
    const auto quoted = orvane::json::writeCanonicalJson(CanonicalJson(text));
    if (!quoted) return false;
    out += *quoted;
    return true;
}

// JSON has no spelling for infinity or NaN, so these are refused before any digits are written.
bool appendReal(std::string& out, float value) {
    if (!std::isfinite(value)) return false;
    orvane::json::appendJsonNumber(out, value);
    return true;
}

// The keys go out in the record's own order rather than sorted: this is the form the other
// devices of the family write and read.
std::optional<std::string> packageJson(const DeterministicReplayPackage& package) {
    std::string out = "{\"appID\":";
    if (!appendString(out, package.appID)) return std::nullopt;
    out += ",\"dailySeedID\":";
    if (!appendString(out, package.dailySeedID)) return std::nullopt;
    out += ",\"createdEpochSec\":" + std::to_string(package.createdEpochSec) + ",\"keyframes\":[";
    // The comma goes before each keyframe but the first, so an empty list comes out as [] and two
    // keyframes as {...},{...}.
    bool first = true;
    for (const auto& keyframe : package.keyframes) {
        out += first ? "{\"tSec\":" : ",{\"tSec\":";
        first = false;
        if (!appendReal(out, keyframe.tSec)) return std::nullopt;
        out += ",\"actionTag\":";
        if (!appendString(out, keyframe.actionTag)) return std::nullopt;
        out += ",\"valueA\":";
        if (!appendReal(out, keyframe.valueA)) return std::nullopt;
        out += ",\"valueB\":";
        if (!appendReal(out, keyframe.valueB)) return std::nullopt;
        out += '}';
    }
    out += "]}";
    return out;
}

// A missing key and a value of the wrong type give the same empty result. The lookup uses find
// because operator[] on a const object requires the key to exist.
std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<float> realMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    // The range test must come before the cast, which is undefined for a double that float cannot
    // represent: 1e39 is refused against a maximum of about 3.4e38.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

std::optional<std::int64_t> integerMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // is_number_integer also holds for unsigned values, so 9223372036854775808 (2^63) gets this
    // far. Without this test the conversion below would turn it negative.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

std::optional<ReplayKeyframe> readKeyframe(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    auto tSec = realMember(object, "tSec");
    auto actionTag = stringMember(object, "actionTag");
    auto valueA = realMember(object, "valueA");
    auto valueB = realMember(object, "valueB");
    if (!tSec || !actionTag || !valueA || !valueB) return std::nullopt;
    return ReplayKeyframe{*tSec, std::move(*actionTag), *valueA, *valueB};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(
    const DeterministicReplayPackage& package) {
    const auto json = packageJson(package);
    // The limit applies to the JSON before compression because decodeReplay caps its decompressed
    // output at the same number.
    if (!json || json->size() > maxJsonBytes) return std::nullopt;
    auto compressed = orvane::lzfse::compress(
        {reinterpret_cast<const std::uint8_t*>(json->data()), json->size()});
    // The limit itself is excluded: 49,999 bytes pass and 50,000 do not.
    if (compressed.size() >= storedFormLimit) return std::nullopt;
    return compressed;
}

std::optional<DeterministicReplayPackage> decodeReplay(std::span<const std::uint8_t> bytes) {
    const auto json = orvane::lzfse::decompress(bytes, maxJsonBytes);
    if (!json) return std::nullopt;
    const auto document =
        orvane::json::readJson({reinterpret_cast<const char*>(json->data()), json->size()});
    if (!document || !document->is_object()) return std::nullopt;

    DeterministicReplayPackage package;
    auto appID = stringMember(*document, "appID");
    auto dailySeedID = stringMember(*document, "dailySeedID");
    const auto created = integerMember(*document, "createdEpochSec");
    // This iterator points into the parsed document, which must stay alive until the loop below
    // has finished.
    const auto keyframes = document->find("keyframes");
    if (!appID || !dailySeedID || !created || keyframes == document->end() ||
        !keyframes->is_array()) {
        return std::nullopt;
    }
    package.appID = std::move(*appID);
    package.dailySeedID = std::move(*dailySeedID);
    package.createdEpochSec = *created;
    package.keyframes.reserve(keyframes->size());
    for (const auto& element : *keyframes) {
        auto keyframe = readKeyframe(element);
        // One bad keyframe rejects the whole package; the keyframes already converted are
        // discarded with it.
        if (!keyframe) return std::nullopt;
        package.keyframes.push_back(std::move(*keyframe));
    }
    return package;
}

}  // namespace OrvaneDailyChallengeSeed
