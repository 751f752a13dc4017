/*
 * Resolves --app to a known identity or the caller's fallback; since `fail` only prints and its
 * status is dropped here, the caller must turn nullopt into an exit status itself.
 */
#include "AppOption.h"

namespace orvane::cli {

std::optional<OrvaneAppID> appOption(const ParsedArguments& parsed,
                                     std::optional<OrvaneAppID> fallback) {
    const auto raw = parsed.option("app");
    if (!raw) {
        // Execution goes on to return the empty fallback.
        if (!fallback) fail(exitUsage, "--app RAW is needed, e.g. --app com.orvane.halvory");
        return fallback;
    }
    if (const auto app = OrvaneAppIDs::fromRawValue(*raw)) return app;
    std::string known;
    for (const auto app : OrvaneAppIDs::allCases()) {
        if (!known.empty()) known += ", ";
        known += OrvaneAppIDs::rawValue(app);
    }
    fail(exitBadInput, "unknown application '" + std::string(*raw) + "'; one of: " + known);
    return std::nullopt;
}

}  // namespace orvane::cli
