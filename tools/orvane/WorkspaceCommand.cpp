/*
 * Shows a workspace ledger or saves a blueprint into one, with the application chosen by --app and
 * Halvory as the default. Both handlers build an OrvaneCloudWorkspaceSync for that application and
 * print its ledger as JSON. Saving passes through two gates: the input must first be readable as a
 * blueprint, and then the workspace must accept it.
 */
#include <cstdio>

#include "AppOption.h"
#include "Commands.h"
#include "GroupSummaries.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "workspace/OrvaneCloudWorkspaceSync.h"

namespace orvane::cli {
namespace {

constexpr std::string_view appOptionName[] = {"app"};

void printLedger(const UniversalWorkspaceLedger& ledger) {
    // A ledger that cannot be turned into JSON prints as null, so stdout still holds one valid
    // JSON value.
    std::puts(ledger.toJSON().value_or("null").c_str());
}

int show(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, appOptionName, 0, error);
    if (!parsed) return fail(exitUsage, error);
    const auto app = appOption(*parsed, OrvaneAppID::halvory);
    if (!app) return parsed->option("app") ? exitBadInput : exitUsage;
    printLedger(OrvaneCloudWorkspaceSync(*app).currentLedger());
    return exitOk;
}

int saveBlueprint(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, appOptionName, 2, error);
    if (!parsed) return fail(exitUsage, error);
    // Exactly two are required, because both are indexed below.
    if (parsed->positionals.size() != 2)
        return fail(exitUsage, "save-blueprint needs ID and FILE|-");
    const auto app = appOption(*parsed, OrvaneAppID::halvory);
    if (!app) return exitBadInput;
    const auto input = readInput(parsed->positionals[1]);
    if (!input) return exitUsage;
    const auto blueprint = Orvane3DBlueprint::fromJSON(*input);
    if (!blueprint) {
        return fail(exitBadInput,
                    "the input is not a blueprint: a JSON object with schemaVersion, kind, title, "
                    "presetID, parameters, flags and nodes is expected");
    }

    OrvaneCloudWorkspaceSync workspace(*app);
    const auto saved = workspace.trySaveBlueprint(parsed->positionals[0], *blueprint);
    // The ledger is printed before the outcome is examined, so a refused save also leaves JSON on
    // stdout. Callers must use the exit status to tell whether the blueprint was stored.
    printLedger(saved.ledger);
    if (!saved.failure) return exitOk;
    // Failures unrelated to the blueprint's content give exitFailed, while an invalid blueprint
    // gives exitBadInput, so a script can tell a problem with the save from one with its input.
    if (*saved.failure != WorkspaceSaveFailure::invalidBlueprint)
        return fail(exitFailed,
                    "the blueprint was not saved: " + std::string(describe(*saved.failure)));
    // The workspace drops invalid blueprints silently; a person at the command line is told.
    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    std::string notes;
    for (const auto& note : package.validationNotes)
        notes += (notes.empty() ? "" : "; ") + note;
    return fail(exitBadInput, "the blueprint is not valid and was not saved: " + notes);
}

}  // namespace

Command workspaceCommand() {
    return {"workspace",
            summaries::workspace,
            "",
            {
                {"show",
                 "Print the merged workspace ledger of an application (default Halvory). "
                 "Writes nothing.",
                 "[--app RAW]",
                 {},
                 show},
                {"save-blueprint",
                 "Save a blueprint (JSON) under ID in the workspace and print the ledger. An "
                 "invalid blueprint is not saved (exit 1).",
                 "[--app RAW] ID FILE|-",
                 {},
                 saveBlueprint},
            },
            {}};
}

}  // namespace orvane::cli
