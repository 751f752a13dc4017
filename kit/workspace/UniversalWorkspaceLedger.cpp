#include "workspace/UniversalWorkspaceLedger.h"

#include "core/JsonMembers.h"
#include "core/JsonReader.h"
#include "core/Sha256.h"

using orvane::json::CanonicalJson;

namespace {

// The record itself nests two levels, but members it does not know (written by a newer
// application of the family) may nest deeper and are skipped; the cap only stops hostile input
// from exhausting the parser's stack.
constexpr int maxLedgerDepth = 64;

// The clock-ruled merge of one text map: `b` wins shared keys when its clock is not earlier.
std::map<std::string, std::string> mergeTexts(const std::map<std::string, std::string>& a,
                                              const std::map<std::string, std::string>& b,
                                              bool bWinsSharedKeys) {
    std::map<std::string, std::string> result = a;
    for (const auto& [key, value] : b) {
        const auto [it, inserted] = result.emplace(key, value);
        if (!inserted && bWinsSharedKeys) it->second = value;
    }
    return result;
}

template <typename Value>
CanonicalJson::Object objectOf(const std::map<std::string, Value>& map) {
    CanonicalJson::Object object;
    for (const auto& [key, value] : map)
        object.emplace(key, value);
    return object;
}

}  // namespace

UniversalWorkspaceLedger UniversalWorkspaceLedger::mergeCRDT(const UniversalWorkspaceLedger& a,
                                                             const UniversalWorkspaceLedger& b) {
    // Comparisons with a NaN are false, which gives a's clock and a's values, as intended.
    const bool bNotEarlier = a.updatedEpochSec <= b.updatedEpochSec;
    std::map<std::string, std::int64_t> scores = a.highScores;
    for (const auto& [key, value] : b.highScores) {
        const auto [it, inserted] = scores.emplace(key, value);
        if (!inserted && it->second < value) it->second = value;
    }
    return UniversalWorkspaceLedger(
        a.appID, bNotEarlier ? b.updatedEpochSec : a.updatedEpochSec,
        mergeTexts(a.savedBlueprintsByID, b.savedBlueprintsByID, bNotEarlier), std::move(scores),
        mergeTexts(a.preferences, b.preferences, bNotEarlier));
}

std::string UniversalWorkspaceLedger::canonicalSHA256() const {
    const auto json = toJSON();
    if (!json) return {};
    return orvane::toLowerHex(orvane::sha256(*json));
}

std::optional<std::string> UniversalWorkspaceLedger::toJSON() const {
    return orvane::json::writeCanonicalJson(CanonicalJson::Object{
        {"appID", appID},
        {"highScores", objectOf(highScores)},
        {"preferences", objectOf(preferences)},
        {"savedBlueprintsByID", objectOf(savedBlueprintsByID)},
        {"updatedEpochSec", updatedEpochSec},
    });
}

std::optional<UniversalWorkspaceLedger> UniversalWorkspaceLedger::fromJSON(std::string_view bytes) {
    using namespace orvane::json;
    const auto document = readJson(bytes, maxLedgerDepth);
    if (!document || !document->is_object()) return std::nullopt;
    const auto& root = *document;
    auto appID = stringMember(root, "appID");
    auto updatedEpochSec = numberMember(root, "updatedEpochSec");
    auto saved = stringMapMember(root, "savedBlueprintsByID");
    auto highScores = integerMapMember(root, "highScores");
    auto preferences = stringMapMember(root, "preferences");
    if (!appID || !updatedEpochSec || !saved || !highScores || !preferences) return std::nullopt;
    return UniversalWorkspaceLedger(std::move(*appID), *updatedEpochSec, std::move(*saved),
                                    std::move(*highScores), std::move(*preferences));
}
