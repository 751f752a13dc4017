/*
 * Shows an application's stored profile and records visit, voice and share events against it. Both
 * handlers parse their arguments, resolve the application, and end by evaluating the graph's
 * current profile and printing that snapshot as JSON. The show path builds a graph of its own and
 * makes no recording call, while the record path goes through the shared graph and has to flush it
 * before printing. The command built at the end ties both handlers to their names and help texts.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "AppOption.h"
#include "Commands.h"
#include "GroupSummaries.h"
#include "portfolio/OrvanePortfolioGraph.h"

namespace orvane::cli {
namespace {

// A metric given as KEY=VALUE with a finite decimal VALUE.
std::optional<std::pair<std::string, double>> parseMetric(std::string_view text) {
    // The first '=' ends the key, so a second one stays in VALUE and is refused: "fps=60=1" makes
    // strtod stop after 60 with text left over.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    const std::string value(text.substr(eq + 1));
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear it on success, so a stale
    // ERANGE would refuse a good number.
    errno = 0;
    const double number = std::strtod(value.c_str(), &end);
    // An empty VALUE needs its own test, because strtod then stops at the start, which is also the
    // end. The isfinite test refuses "inf" and "nan", which strtod accepts.
    if (value.empty() || end != value.c_str() + value.size() || errno == ERANGE ||
        !std::isfinite(number)) {
        return std::nullopt;
    }
    return std::pair(std::string(text.substr(0, eq)), number);
}

int show(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"app"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    const auto app = appOption(*parsed, OrvaneAppID::halvory);
    if (!app) return exitBadInput;
    const OrvanePortfolioGraph graph;
    printJson(orvane::portfolio::toCanonicalJson(
        OrvanePortfolioGraph::evaluate(graph.currentProfile(), *app)));
    return exitOk;
}

int record(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"app", "milestone", "metric"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.size() != 1)
        return fail(exitUsage, "record needs visit, voice or share");
    const std::string_view event = parsed->positionals[0];
    if (event != "visit" && event != "voice" && event != "share")
        return fail(exitUsage, "unknown event '" + std::string(event) + "': visit, voice or share");
    if (event != "visit" && (parsed->option("milestone") || parsed->option("metric")))
        return fail(exitUsage, "--milestone and --metric go with 'record visit' only");
    const auto app = appOption(*parsed, std::nullopt);
    // There is no default application here, so a null result means either a missing --app, a usage
    // error, or a value that was refused, which is bad input.
    if (!app) return parsed->option("app") ? exitBadInput : exitUsage;

    // Metric and milestone are settled before the graph is touched, so a refused metric records
    // nothing.
    std::optional<std::pair<std::string, double>> metric;
    if (const auto text = parsed->option("metric")) {
        metric = parseMetric(*text);
        if (!metric) return fail(exitBadInput, "--metric needs KEY=VALUE with a finite number");
    }
    std::optional<std::string> milestone;
    if (const auto text = parsed->option("milestone")) milestone = std::string(*text);

    auto& graph = OrvanePortfolioGraph::shared();
    if (event == "voice") {
        graph.recordVoiceCommand(*app);
    } else if (event == "share") {
        graph.recordBlueprintShared(*app);
    } else {
        // Key and value travel as two optionals that are either both set or both empty.
        graph.recordVisit(*app, milestone, metric ? std::optional(metric->first) : std::nullopt,
                          metric ? std::optional(metric->second) : std::nullopt);
    }
    // Printed once stored, so the output is what the stores now hold, including what other
    // applications stored meanwhile.
    graph.flush();
    printJson(orvane::portfolio::toCanonicalJson(
        OrvanePortfolioGraph::evaluate(graph.currentProfile(), *app)));
    return exitOk;
}

}  // namespace

Command portfolioCommand() {
    return {"portfolio",
            summaries::portfolio,
            "",
            {
                {"show",
                 "Print the snapshot of the stored profile for an application (default Halvory): "
                 "profile, rewards with their unlock state, unlocked count, cards. Writes nothing.",
                 "[--app RAW]",
                 {},
                 show},
                {"record",
                 "Record an event for an application, store the merged profile and print the "
                 "snapshot. A visit may name a milestone and a metric.",
                 "visit|voice|share --app RAW [--milestone M] [--metric KEY=VALUE]",
                 {},
                 record},
            },
            {}};
}

}  // namespace orvane::cli
