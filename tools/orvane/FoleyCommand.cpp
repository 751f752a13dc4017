/*
 * Provides the `foley` command group: one command builds all the variant pools and prints the
 * synthesis figures, the other renders a single variant to a WAV file. A render checks its
 * arguments first, then synthesises the dry sound, interleaves it into a buffer that is longer
 * than the sound by the tail, and runs the room over that buffer in place. The JSON receipt is
 * printed last, after the file has been written, so a failed render prints none. No state passes
 * from one command to the other.
 */
#include <charconv>
#include <string>
#include <vector>

#include "Commands.h"
#include "GroupSummaries.h"
#include "WaveFile.h"
#include "foley/FoleyRoom.h"
#include "foley/SoundFab3Synthesis.h"
#include "foley/SoundFabAcousticSpace.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Long enough for the small room's tail to fall below audibility.
constexpr std::size_t tailFrames = 44100;

// Joins the names with a comma and a space. The error messages build their lists from the same
// case tables that parsing uses, so a new cue or space shows up there without a second edit.
template <typename Cases, typename Name>
std::string names(const Cases& cases, Name name) {
    std::string out;
    for (const auto c : cases) {
        if (!out.empty()) out += ", ";
        out += name(c);
    }
    return out;
}

int report(std::span<const std::string_view> args) {
    std::string error;
    if (!parseArguments(args, {}, 0, error)) return fail(exitUsage, error);
    FoleyPools pools;
    const auto r = SoundFab3Synthesis::buildAllPools(pools);
    printJson(CanonicalJson::Object{
        {"poolCount", r.poolCount},
        {"buffersPerPool", r.buffersPerPool},
        {"totalBuffers", r.totalBuffers},
        {"maxPeakAmplitude", CanonicalJson::Real32{r.maxPeakAmplitude}},
        {"hasNaNOrClip", r.hasNaNOrClip},
        {"roundRobinVarianceNonZero", r.roundRobinVarianceNonZero},
    });
    return exitOk;
}

int render(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"space", "out"};
    std::string error;
    const auto parsed = parseArguments(args, options, 2, error);
    if (!parsed) return fail(exitUsage, error);
    // The limit given to the parser is an upper bound, so too few positionals have to be caught
    // here.
    if (parsed->positionals.size() != 2) return fail(exitUsage, "render needs CUE and VARIANT");
    const auto out = parsed->option("out");
    if (!out) return fail(exitUsage, "render needs --out FILE.wav");

    const auto cue = SoundFab3FoleyCues::fromRawValue(parsed->positionals[0]);
    if (!cue) {
        return fail(exitBadInput,
                    "unknown cue '" + std::string(parsed->positionals[0]) + "'; one of: " +
                        names(SoundFab3FoleyCues::allCases, SoundFab3FoleyCues::rawValue));
    }
    const auto variantText = parsed->positionals[1];
    int variant = -1;
    const auto [end, ec] =
        std::from_chars(variantText.data(), variantText.data() + variantText.size(), variant);
    // The whole text must be consumed: "2x" parses as 2 but stops at the "x", and an empty text
    // sets the error code. A minus sign does parse for an int, hence the test for negative values.
    if (ec != std::errc{} || end != variantText.data() + variantText.size() || variant < 0 ||
        variant >= SoundFab3Synthesis::variantsPerCue)
        return fail(exitBadInput, "VARIANT must be 0, 1, 2 or 3");
    auto space = SoundFabAcousticSpace::studioIndoor;
    if (const auto raw = parsed->option("space")) {
        const auto named = SoundFabAcousticSpaces::fromRawValue(*raw);
        if (!named) {
            return fail(exitBadInput, "unknown space '" + std::string(*raw) + "'; one of: " +
                                          names(SoundFabAcousticSpaces::allCases,
                                                SoundFabAcousticSpaces::rawValue));
        }
        space = *named;
    }

    // The call fills these two by reference; the receipt does not use them.
    float energy = 0, peak = 0;
    const auto buffer = SoundFab3Synthesis::synthesiseVariant(*cue, variant, energy, peak);
    // Two floats per frame, zeroed so that the room gets silent input while its tail rings out. A
    // dry sound of 1000 frames gives 2 * (1000 + 44100) = 90200 floats.
    std::vector<float> samples(2 * (buffer.frames() + tailFrames), 0.0f);
    for (std::size_t j = 0; j < buffer.frames(); ++j) {
        samples[2 * j] = buffer.left[j];
        samples[2 * j + 1] = buffer.right[j];
    }
    orvane::foley::FoleyRoom room;
    // The space has to be set before processing, since the single pass below covers the whole
    // buffer.
    room.setSpace(SoundFabAcousticSpaces::lowPassHz(space),
                  SoundFabAcousticSpaces::reverbWetDryPercent(space));
    room.process(samples);
    if (!writeFloatWave(std::string(*out), samples))
        return fail(exitUsage, "cannot write '" + std::string(*out) + "'");
    printJson(CanonicalJson::Object{
        {"cue", std::string(SoundFab3FoleyCues::rawValue(*cue))},
        {"variant", variant},
        {"space", std::string(SoundFabAcousticSpaces::rawValue(space))},
        {"dryFrames", static_cast<std::int64_t>(buffer.frames())},
        {"frames", static_cast<std::int64_t>(samples.size() / 2)},
        {"sampleRate", 44100},
        {"out", std::string(*out)},
    });
    return exitOk;
}

}  // namespace

Command foleyCommand() {
    return {"foley",
            summaries::foley,
            "",
            {
                {"report",
                 "Synthesise every cue and print the self-check report as JSON.",
                 "",
                 {},
                 report},
                {"render",
                 "Render one variant through the space's low-pass and reverb (default "
                 "studioIndoor) to a 44.1 kHz stereo float WAV: the dry sound, then the tail.",
                 "CUE VARIANT [--space SPACE] --out FILE.wav",
                 {},
                 render},
            },
            {}};
}

}  // namespace orvane::cli
