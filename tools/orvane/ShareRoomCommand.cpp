/*
 * Makes a room invite for a blueprint under a caller-supplied prefix and prints its code and two
 * URLs as JSON.
 */
#include "BlueprintInput.h"
#include "Commands.h"
#include "GroupSummaries.h"
#include "blueprint/OrvaneCloudflareRoomLink.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

int room(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"prefix"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    const auto prefix = parsed->option("prefix");
    // The prefix has no default, and it is checked before the blueprint is read, so a missing one
    // is reported without waiting for input.
    if (!prefix) return fail(exitUsage, "room needs --prefix P (e.g. the application's name)");
    int status = exitOk;
    // On failure the blueprint is null and status holds the exit code to return.
    const auto blueprint = readBlueprint(firstPositional(*parsed), status);
    if (!blueprint) return status;

    const auto invite = OrvaneCloudflareRoomLink::makeInvite(*prefix, *blueprint);
    printJson(CanonicalJson::Object{
        {"roomCode", invite.roomCode},
        {"previewURL", invite.previewURL},
        {"relayWebSocketURL", invite.relayWebSocketURL},
    });
    return exitOk;
}

}  // namespace

Command shareRoomCommand() {
    return {"room", summaries::shareRoom, "--prefix P [FILE|-]", {}, room};
}

}  // namespace orvane::cli
