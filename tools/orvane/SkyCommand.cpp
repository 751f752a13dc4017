/*
 * Evaluates the lighting for a named sky phase and prints it as JSON. The phase name is looked up
 * first, and an unknown one is answered with the list of valid names. The resulting rig then feeds
 * the radiance cache, whose bounce colour is printed beside the rig's own values.
 */
#include <string>

#include "Commands.h"
#include "GroupSummaries.h"
#include "realism/OrvaneNeuralRadianceCache.h"
#include "sky/OrvaneFilmicSkyLighting.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Each name is quoted so that its limits stay clear in the comma-separated list, which serves both
// the error message and the help text.
std::string phaseList() {
    std::string names;
    for (const auto phase : OrvaneSkyPhases::allCases()) {
        if (!names.empty()) names += ", ";
        names += "'" + std::string(OrvaneSkyPhases::rawValue(phase)) + "'";
    }
    return names;
}

CanonicalJson tripleJson(const std::array<float, 3>& v) {
    return CanonicalJson::Array{CanonicalJson::Real32{v[0]}, CanonicalJson::Real32{v[1]},
                                CanonicalJson::Real32{v[2]}};
}

int sky(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.empty()) return fail(exitUsage, "sky needs a PHASE");
    const auto phase = OrvaneSkyPhases::fromRawValue(parsed->positionals.front());
    if (!phase) {
        return fail(exitBadInput, "unknown phase '" + std::string(parsed->positionals.front()) +
                                      "'; one of: " + phaseList());
    }
    const SkyDomeSHL2Rig rig = OrvaneFilmicSkyLighting::evaluate(*phase);
    // The bounce colour applying the phase would give the scene's ambient light.
    const auto& d = rig.sunDirection;
    // The sun direction is stretched six times to give the light a position: a direction of 0,1,0
    // puts it at 0,6,0. The last triple, 0,1.4,0, is the same sampling point that the radiance
    // fill command uses by default.
    const auto bounce = OrvaneNeuralRadianceCache::computeSceneBounceFill(
        {d[0] * 6.0f, d[1] * 6.0f, d[2] * 6.0f}, rig.skyBounceRGB, rig.skyZenithRGB,
        {0.0f, 1.4f, 0.0f});
    printJson(CanonicalJson::Object{
        {"phase", OrvaneSkyPhases::rawValue(*phase)},
        {"sunDirection", tripleJson(rig.sunDirection)},
        {"sunColorRGB", tripleJson(rig.sunColorRGB)},
        {"sunIntensity", CanonicalJson::Real32{rig.sunIntensity}},
        {"skyZenithRGB", tripleJson(rig.skyZenithRGB)},
        {"skyBounceRGB", tripleJson(rig.skyBounceRGB)},
        {"ambientIntensity", CanonicalJson::Real32{rig.ambientIntensity}},
        {"bounceFillRGB", tripleJson(bounce)},
    });
    return exitOk;
}

}  // namespace

// The phase list is built along with the command, so the help follows allCases.
Command skyCommand() {
    return {"sky", summaries::sky, "PHASE\n\nPhases: " + phaseList(), {}, sky};
}

}  // namespace orvane::cli
