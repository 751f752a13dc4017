/*
 * Makes, merges, hashes and serialises studio profiles. mergeCRDT combines two copies without
 * changing either, toJSON and fromJSON turn a profile into the stored text and back, and
 * canonicalSHA256 gives a digest for comparing content. Hashing and storing both go through
 * CanonicalJson but build different objects, so a new field has to be added to each of them, to
 * the merge and to the reader. Nothing here keeps state or touches a store.
 */
#include "portfolio/OrvaneStudioProfile.h"

#include <cfloat>

#include "core/JsonMembers.h"
#include "core/JsonReader.h"
#include "core/Sha256.h"

using orvane::json::CanonicalJson;

namespace {

// The record itself nests two levels, but members it does not know (written by a newer
// application of the family) may nest deeper and are skipped; the cap only stops hostile input
// from exhausting the parser's stack.
constexpr int maxProfileDepth = 64;

// The larger of two values, keeping `a` when they are equal or unordered.
template <typename T>
T larger(T a, T b) {
    // An unordered comparison is false, so larger(NaN, 3.0) is NaN while larger(3.0, NaN) is 3.0.
    // The argument order stops mattering only for ordered values.
    return a < b ? b : a;
}

std::set<std::string> unionOf(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> result = a;
    result.insert(b.begin(), b.end());
    return result;
}

// std::set iterates in ascending order, so equal sets give equal arrays whatever the order of
// insertion.
CanonicalJson::Array arrayOf(const std::set<std::string>& set) {
    return CanonicalJson::Array(set.begin(), set.end());
}

}  // namespace

OrvaneStudioProfile OrvaneStudioProfile::fresh(double nowEpochSec) {
    // Positional, so the values must follow the declaration order of the fields: version, time
    // stamp, three sets, two counters, metrics.
    return {currentSchemaVersion, nowEpochSec, {}, {}, {}, 0, 0, {}};
}

OrvaneStudioProfile OrvaneStudioProfile::mergeCRDT(const OrvaneStudioProfile& a,
                                                   const OrvaneStudioProfile& b) {
    // A metric present on one side only is compared against the lowest finite value, so it
    // keeps its own value.
    const auto valueIn = [](const std::map<std::string, double>& metrics, const std::string& key) {
        // find, because operator[] would insert a missing key and is not available on a const map.
        const auto it = metrics.find(key);
        return it == metrics.end() ? -DBL_MAX : it->second;
    };
    std::map<std::string, double> metrics;
    // A key held by both sides is computed twice with the same result, as each pass compares both
    // inputs: {x: 3} and {x: 5, y: 1} give {x: 5, y: 1}.
    for (const auto* side : {&a.bestMetrics, &b.bestMetrics}) {
        for (const auto& [key, value] : *side)
            metrics[key] = larger(valueIn(a.bestMetrics, key), valueIn(b.bestMetrics, key));
    }
    return {larger(a.schemaVersion, b.schemaVersion),
            larger(a.updatedEpochSec, b.updatedEpochSec),
            unionOf(a.visitedApps, b.visitedApps),
            unionOf(a.milestones, b.milestones),
            unionOf(a.unlockedRewardIDs, b.unlockedRewardIDs),
            larger(a.sharedBlueprintCount, b.sharedBlueprintCount),
            larger(a.voiceCommandsExecuted, b.voiceCommandsExecuted),
            std::move(metrics)};
}

std::string OrvaneStudioProfile::canonicalSHA256() const {
    CanonicalJson::Array keys;
    CanonicalJson::Array values;
    // One pass fills both arrays, so keys[i] belongs to values[i], and the map's ascending order
    // makes the pairing reproducible.
    for (const auto& [key, value] : bestMetrics) {
        keys.emplace_back(key);
        values.emplace_back(value);
    }
    // Two copies with the same records but different times of last change get the same digest.
    const auto json = orvane::json::writeCanonicalJson(CanonicalJson::Object{
        {"schemaVersion", schemaVersion},
        {"visitedApps", arrayOf(visitedApps)},
        {"milestones", arrayOf(milestones)},
        {"unlockedRewardIDs", arrayOf(unlockedRewardIDs)},
        {"sharedBlueprintCount", sharedBlueprintCount},
        {"voiceCommandsExecuted", voiceCommandsExecuted},
        {"metricKeys", std::move(keys)},
        {"metricVals", std::move(values)},
    });
    // A digest has 64 digits, so a caller can tell this empty result from one.
    if (!json) return {};
    return orvane::toLowerHex(orvane::sha256(*json));
}

CanonicalJson orvane::portfolio::toCanonicalJson(const OrvaneStudioProfile& profile) {
    CanonicalJson::Object metrics;
    for (const auto& [key, value] : profile.bestMetrics)
        metrics.emplace(key, value);
    return CanonicalJson::Object{
        {"bestMetrics", std::move(metrics)},
        {"milestones", arrayOf(profile.milestones)},
        {"schemaVersion", profile.schemaVersion},
        {"sharedBlueprintCount", profile.sharedBlueprintCount},
        {"unlockedRewardIDs", arrayOf(profile.unlockedRewardIDs)},
        {"updatedEpochSec", profile.updatedEpochSec},
        {"visitedApps", arrayOf(profile.visitedApps)},
        {"voiceCommandsExecuted", profile.voiceCommandsExecuted},
    };
}

std::optional<std::string> OrvaneStudioProfile::toJSON() const {
    return orvane::json::writeCanonicalJson(orvane::portfolio::toCanonicalJson(*this));
}

std::optional<OrvaneStudioProfile> OrvaneStudioProfile::fromJSON(std::string_view bytes) {
    using namespace orvane::json;
    const auto document = readJson(bytes, maxProfileDepth);
    if (!document || !document->is_object()) return std::nullopt;
    const auto& root = *document;
    // The version is carried over without being compared with currentSchemaVersion: a version 3
    // record that has these eight members is accepted, and mergeCRDT then keeps the 3.
    auto schemaVersion = integerMember(root, "schemaVersion");
    auto updatedEpochSec = numberMember(root, "updatedEpochSec");
    auto visitedApps = stringSetMember(root, "visitedApps");
    auto milestones = stringSetMember(root, "milestones");
    auto unlockedRewardIDs = stringSetMember(root, "unlockedRewardIDs");
    auto sharedBlueprintCount = integerMember(root, "sharedBlueprintCount");
    auto voiceCommandsExecuted = integerMember(root, "voiceCommandsExecuted");
    auto bestMetrics = numberMapMember(root, "bestMetrics");
    // Tests presence, not value: a counter of 0 or an empty set passes. One absent member rejects
    // the whole record, so no half-filled profile reaches a merge.
    if (!schemaVersion || !updatedEpochSec || !visitedApps || !milestones || !unlockedRewardIDs ||
        !sharedBlueprintCount || !voiceCommandsExecuted || !bestMetrics) {
        return std::nullopt;
    }
    return OrvaneStudioProfile{*schemaVersion,
                               *updatedEpochSec,
                               std::move(*visitedApps),
                               std::move(*milestones),
                               std::move(*unlockedRewardIDs),
                               *sharedBlueprintCount,
                               *voiceCommandsExecuted,
                               std::move(*bestMetrics)};
}
