#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/CanonicalJson.h"

// The small mergeable record in which an application keeps what the user should find again on
// any of their devices: saved blueprints (as share codes), best scores and free-form settings.
// A plain value with mutable fields; equality is member-wise (maps as sets of pairs, the clock by
// numeric value, so a NaN never equals).
//
// JSON form: one object with exactly the keys "appID", "highScores", "preferences",
// "savedBlueprintsByID" and "updatedEpochSec", written compact with every object's keys in
// ascending byte order.
struct UniversalWorkspaceLedger final {
    UniversalWorkspaceLedger(std::string owner, double clock,
                             std::map<std::string, std::string> blueprints,
                             std::map<std::string, std::int64_t> scores,
                             std::map<std::string, std::string> settings)
        : appID(std::move(owner)),
          updatedEpochSec(clock),
          savedBlueprintsByID(std::move(blueprints)),
          highScores(std::move(scores)),
          preferences(std::move(settings)) {}

    std::string appID;       // raw value of the owning application's identity
    double updatedEpochSec;  // the ledger's one clock: seconds since 1970 of its last change
    std::map<std::string, std::string> savedBlueprintsByID;  // caller's id → share code
    std::map<std::string, std::int64_t> highScores;          // best score per key
    std::map<std::string, std::string> preferences;          // free-form settings

    bool operator==(const UniversalWorkspaceLedger&) const = default;

    // Merges `b` (the incoming copy) into `a` (the copy held). The result keeps a's appID and the
    // later clock. In the two text maps b's value wins a shared key unless a's clock is strictly
    // later (or either clock is NaN); keys on one side only are kept. Scores take the larger
    // value. Nothing is ever removed.
    [[nodiscard]] static UniversalWorkspaceLedger mergeCRDT(const UniversalWorkspaceLedger& a,
                                                            const UniversalWorkspaceLedger& b);

    // SHA-256 (FIPS 180-4) of the JSON form, as 64 lower-case hex digits; empty when the ledger
    // cannot be encoded.
    [[nodiscard]] std::string canonicalSHA256() const;

    // The JSON form; nullopt when the clock is not finite or a text is not UTF-8.
    [[nodiscard]] std::optional<std::string> toJSON() const;
    // Reads the JSON form from untrusted bytes: every key present with its type (a number for
    // the clock, objects of strings for the text maps, of integers for the scores); unknown keys
    // ignored. Anything else gives nullopt.
    [[nodiscard]] static std::optional<UniversalWorkspaceLedger> fromJSON(std::string_view bytes);
};
