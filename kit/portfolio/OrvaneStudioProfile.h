#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/CanonicalJson.h"

// The studio portfolio shared by the whole family of applications: which applications the user
// opened, the milestones reached, the rewards found unlocked, two counters and the best value per
// metric. A plain value; copies are independent and equality is member-wise (a NaN never equals).
//
// Stored as one JSON object with exactly the eight field names as keys, written compact with the
// keys ascending; sets are arrays of strings (in any order when read), `bestMetrics` an object of
// numbers, `schemaVersion` and the counters integers, `updatedEpochSec` a number.
struct OrvaneStudioProfile final {
    // The key under which every application of the family stores the profile.
    static constexpr std::string_view storageKey = "com.orvane.studio_portfolio_graph_crdt_v2";
    // The format version every profile made here carries.
    static constexpr std::int64_t currentSchemaVersion = 2;

    std::int64_t schemaVersion;
    double updatedEpochSec;                   // seconds since 1970 of the latest change merged in
    std::set<std::string> visitedApps;        // raw values of identities with recorded events
    std::set<std::string> milestones;         // e.g. "used_handsfree_voice"
    std::set<std::string> unlockedRewardIDs;  // rewards found unlocked
    std::int64_t sharedBlueprintCount;
    std::int64_t voiceCommandsExecuted;
    std::map<std::string, double> bestMetrics;  // best value reached per metric key

    bool operator==(const OrvaneStudioProfile&) const = default;

    // Nothing recorded yet: schema 2, stamped `nowEpochSec`, empty sets, zero counters.
    [[nodiscard]] static OrvaneStudioProfile fresh(double nowEpochSec);

    // The merge that lets every copy converge: maxima for the version, the time stamp and the
    // counters, unions for the sets, the larger value per metric key. Commutative, associative
    // and idempotent for finite values; it never removes anything.
    [[nodiscard]] static OrvaneStudioProfile mergeCRDT(const OrvaneStudioProfile& a,
                                                       const OrvaneStudioProfile& b);

    // SHA-256 (FIPS 180-4) of the canonical record, as 64 lower-case hex digits: the three sets
    // sorted, `bestMetrics` split into sorted `metricKeys` and matching `metricVals`, the time
    // stamp left out, written as compact JSON with ascending keys. Empty when a metric value or
    // text cannot be written (a non-finite real, text that is not UTF-8).
    [[nodiscard]] std::string canonicalSHA256() const;

    // The stored form; nullopt when a real is not finite or a text is not UTF-8.
    [[nodiscard]] std::optional<std::string> toJSON() const;
    // Reads the stored form from untrusted bytes: all eight keys with their types, unknown keys
    // ignored. Anything else gives nullopt, and the caller treats the copy as absent.
    [[nodiscard]] static std::optional<OrvaneStudioProfile> fromJSON(std::string_view bytes);
};

namespace orvane::portfolio {
// The stored form as a JSON value, for embedding in larger documents.
[[nodiscard]] json::CanonicalJson toCanonicalJson(const OrvaneStudioProfile& profile);
}  // namespace orvane::portfolio
