/*
 * Converts replay packages between plain JSON and their compressed stored form. Encoding
 * compresses the input, passes it through the same decoder that reads stored packages, encodes the
 * resulting package again under a size limit and writes it to a file. Decoding takes stored bytes
 * through that decoder and prints the fields as JSON, under the same names that encoding requires.
 * Both read their input from an optional positional argument.
 */
#include <fstream>

#include "Commands.h"
#include "lzfse/Lzfse.h"
#include "replay/OrvaneDailyChallengeSeed.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Gives a view of the string's own bytes without copying them, so the string must outlive the
// span. The callers pass named locals; a span kept from a temporary would dangle.
std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

int encode(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"out"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    const auto out = parsed->option("out");
    if (!out) return fail(exitUsage, "encode needs --out FILE");
    // At most one input is accepted, and its absence is passed on as nullopt, leaving the choice
    // of source to readInput.
    const auto json = readInput(parsed->positionals.empty()
                                    ? std::nullopt
                                    : std::optional<std::string_view>(parsed->positionals[0]));
    if (!json) return exitUsage;
    // The package is read exactly as a stored one is, so what is accepted here reads back.
    const auto package =
        OrvaneDailyChallengeSeed::decodeReplay(orvane::lzfse::compress(asBytes(*json)));
    if (!package)
        return fail(exitBadInput,
                    "not a replay package: appID, dailySeedID, "
                    "createdEpochSec and keyframes are required");
    // The output is made from the parsed package, not from the bytes compressed above, so the
    // spacing of the input JSON has no effect on it. An empty result is the size refusal.
    const auto stored = OrvaneDailyChallengeSeed::encodeReplayUnder50KB(*package);
    if (!stored) return fail(exitBadInput, "the compressed package reaches 50,000 bytes");
    // Opening truncates an existing file, so this waits until the package has been accepted and
    // encoded; refused input leaves the old file as it was.
    std::ofstream file{std::string(*out), std::ios::binary | std::ios::trunc};
    file.write(reinterpret_cast<const char*>(stored->data()),
               static_cast<std::streamsize>(stored->size()));
    // Stream errors are sticky, so this one test covers a failed open, a failed write and a failed
    // flush.
    if (!file.flush()) return fail(exitUsage, "cannot write '" + std::string(*out) + "'");
    printJson(
        CanonicalJson::Object{{"compressedBytes", static_cast<std::int64_t>(stored->size())},
                              {"keyframes", static_cast<std::int64_t>(package->keyframes.size())}});
    return exitOk;
}

int decode(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 1, error);
    if (!parsed) return fail(exitUsage, error);
    const auto stored = readInput(parsed->positionals.empty()
                                      ? std::nullopt
                                      : std::optional<std::string_view>(parsed->positionals[0]));
    if (!stored) return exitUsage;
    const auto package = OrvaneDailyChallengeSeed::decodeReplay(asBytes(*stored));
    if (!package) return fail(exitBadInput, "not a replay package");
    // Keyframes are printed in the order the package holds them.
    CanonicalJson::Array keyframes;
    for (const auto& k : package->keyframes) {
        keyframes.emplace_back(CanonicalJson::Object{{"actionTag", k.actionTag},
                                                     {"tSec", CanonicalJson::Real32{k.tSec}},
                                                     {"valueA", CanonicalJson::Real32{k.valueA}},
                                                     {"valueB", CanonicalJson::Real32{k.valueB}}});
    }
    printJson(CanonicalJson::Object{{"appID", package->appID},
                                    {"createdEpochSec", package->createdEpochSec},
                                    {"dailySeedID", package->dailySeedID},
                                    {"keyframes", std::move(keyframes)}});
    return exitOk;
}

}  // namespace

Command replayCommand() {
    return {"replay",
            "Deterministic replay packages: LZFSE-compressed JSON under 50,000 bytes.",
            "",
            {
                {"encode",
                 "Store the package JSON of FILE (or '-') as a replay package in --out FILE.",
                 "FILE|- --out FILE",
                 {},
                 encode},
                {"decode",
                 "Print the replay package stored in FILE (or '-') as JSON.",
                 "FILE|-",
                 {},
                 decode},
            },
            {}};
}

}  // namespace orvane::cli
