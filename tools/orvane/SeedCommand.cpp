/*
 * Prints the daily seed identifier for a moment in time, and the deterministic hash of a seed and
 * a salt. The first handler starts from the current time and replaces it with a parsed date when
 * one is given, after checking that the system clock can represent it. The second passes its two
 * arguments straight to the hash function. Both print a one-field JSON object.
 */
#include "Commands.h"
#include "IsoDateTime.h"
#include "replay/OrvaneDailyChallengeSeed.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

int today(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"date"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    auto when = std::chrono::system_clock::now();
    if (const auto date = parsed->option("date")) {
        const auto parsedDate = parseIsoDateTime(*date);
        if (!parsedDate) {
            return fail(exitBadInput,
                        "'" + std::string(*date) + "' is not an ISO-8601 date or date and time");
        }
        // The seed is defined on system_clock, whose nanoseconds cover 1677 to 2262 only; a
        // later date would wrap round to a wrong day.
        using Clock = std::chrono::system_clock;
        // Both bounds are rounded inwards to whole milliseconds. The latest nanosecond time ends
        // in .854775807 seconds: floor gives .854, which converts back, while rounding up to .855
        // would lie beyond the range.
        const auto earliest =
            std::chrono::ceil<std::chrono::milliseconds>(Clock::time_point::min());
        const auto latest = std::chrono::floor<std::chrono::milliseconds>(Clock::time_point::max());
        // This test has to come before the conversion to Clock::time_point below, because the
        // overflow would happen in that conversion.
        if (*parsedDate < earliest || *parsedDate > latest) {
            return fail(exitBadInput, "'" + std::string(*date) +
                                          "' is outside the times the daily seed covers "
                                          "(1677-09-21T00:12:44Z to 2262-04-11T23:47:16Z)");
        }
        when = Clock::time_point(*parsedDate);
    }
    printJson(CanonicalJson::Object{{"seedID", OrvaneDailyChallengeSeed::todaySeedID(when)}});
    return exitOk;
}

int hash(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 2, error);
    if (!parsed) return fail(exitUsage, error);
    // Both arguments are required, so too few are refused here before the positionals are indexed.
    if (parsed->positionals.size() != 2) return fail(exitUsage, "hash needs SEED and SALT");
    const auto h =
        OrvaneDailyChallengeSeed::deterministicHash(parsed->positionals[0], parsed->positionals[1]);
    // The hash is a 64-bit integer, so a reader that keeps JSON numbers as doubles loses digits
    // above 2^53.
    printJson(CanonicalJson::Object{{"hash", h}});
    return exitOk;
}

}  // namespace

Command seedCommand() {
    return {"seed",
            "The daily seed shared by every device, and its deterministic hash.",
            "",
            {
                {"today",
                 "Print the seed identifier (the UTC date) of now or of --date.",
                 "[--date ISO-8601]",
                 {},
                 today},
                {"hash",
                 "Print the 64-bit FNV-1a hash of SEED|SALT as a decimal integer.",
                 "SEED SALT",
                 {},
                 hash},
            },
            {}};
}

}  // namespace orvane::cli
