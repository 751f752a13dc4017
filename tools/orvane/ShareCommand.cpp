/*
 * Turns blueprints into share codes and back. Encoding reads a blueprint and prints the codec's
 * package, with its code, link, sizes and validation outcome, as JSON. Decoding takes text from
 * the command line or from standard input and prints the blueprint's JSON. The room subcommand is
 * built elsewhere and passed in, so this code only places it beside the other two.
 */
#include <utility>

#include "BlueprintInput.h"
#include "Commands.h"
#include "blueprint/OrvaneUGCShareCodec.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

int encode(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 1, error);
    if (!parsed) return fail(exitUsage, error);
    // readBlueprint reports the exit status of a failure through this variable; it is returned
    // only when no blueprint came back.
    int status = exitOk;
    const auto blueprint = readBlueprint(firstPositional(*parsed), status);
    if (!blueprint) return status;

    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    CanonicalJson::Array notes(package.validationNotes.begin(), package.validationNotes.end());
    printJson(CanonicalJson::Object{
        {"shareCode", package.shareCode},
        {"deepLinkURL", package.deepLinkURL},
        {"compressedBytes", package.compressedBytes},
        {"rawJSONBytes", package.rawJSONBytes},
        {"sha256Prefix", package.sha256Prefix},
        {"isValid", package.isValid},
        {"validationNotes", std::move(notes)},
    });
    // The status is exitOk even for a package that is not valid, so scripts have to look at
    // isValid and validationNotes.
    return exitOk;
}

int decode(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.empty()) return fail(exitUsage, "decode needs TEXT or '-'");

    std::string text(parsed->positionals.front());
    // Only an argument of exactly "-" switches to standard input; other text is decoded as it
    // stands and not tried as a file name.
    if (text == "-") {
        const auto input = readInput("-");
        if (!input) return exitUsage;
        text = *input;
    }
    const auto blueprint = OrvaneUGCShareCodec::decode(text);
    if (!blueprint) return fail(exitBadInput, "Invalid or incomplete OV3D share code.");
    const auto json = blueprint->toJSON();
    if (!json) return fail(exitBadInput, "the decoded blueprint cannot be written as JSON");
    // The JSON is already text, so it is written directly instead of going through printJson.
    std::fputs(json->c_str(), stdout);
    std::fputc('\n', stdout);
    return exitOk;
}

}  // namespace

Command shareCommand(Command room) {
    return {"share",
            "Share codes and room invites for blueprints.",
            "",
            {
                {"encode",
                 "Encode a blueprint (JSON, any formatting) into its share package.",
                 "[FILE|-]",
                 {},
                 encode},
                {"decode",
                 "Decode pasted text (a code, a deep link, any text holding code=...) into the "
                 "blueprint's canonical JSON. Exit 1 when it does not decode.",
                 "TEXT|-",
                 {},
                 decode},
                std::move(room),
            },
            {}};
}

}  // namespace orvane::cli
