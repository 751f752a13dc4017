/*
 * Runs two pieces of the realism code from the command line: baking a weathered material preset
 * into three PNG textures, and training the radiance cache for a bounce-fill colour. Each handler
 * turns its option texts into checked values first, replacing built-in defaults, then calls the
 * library once and prints the result as JSON. The bake also creates the output directory and
 * writes the images before it prints their paths. The number parsers return nothing for text they
 * cannot use up completely, and the handlers turn that into an error message.
 */
#include <QImage>
#include <QString>

#include <charconv>
#include <filesystem>
#include <string>

#include "Commands.h"
#include "GroupSummaries.h"
#include "realism/OrvaneNeuralRadianceCache.h"
#include "realism/ProceduralWeatheringBaker.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Joins the raw names of the presets with commas; the unknown-preset error and the help text both
// use it, so they follow allCases without further edits.
std::string presetList() {
    std::string names;
    for (const auto preset : WeatheringMaterialPresets::allCases()) {
        if (!names.empty()) names += ", ";
        names += WeatheringMaterialPresets::rawValue(preset);
    }
    return names;
}

// from_chars skips no white space, accepts no '+', and reports a value too large for Integer as an
// error. It also stops quietly at the first character it cannot use, hence the end test: "12x"
// parses as 12 but leaves the x, so it is refused. For an unsigned Integer a minus sign is refused
// as well.
template <typename Integer>
std::optional<Integer> parseInteger(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "X,Y,Z": three finite decimal numbers.
std::optional<RadianceFloat3> parseTriple(std::string_view text) {
    RadianceFloat3 triple{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < 3; ++i) {
        // Each number is parsed straight into its slot, and parsing resumes where it stopped. For
        // "1,2.5,3" the first call stops at the comma, which is checked and stepped over before
        // the second. from_chars accepts "inf" and "nan", so finiteness is tested separately.
        const auto [next, error] = std::from_chars(at, end, triple[i]);
        if (error != std::errc{} || !std::isfinite(triple[i])) return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
    }
    // Text after the third number is refused, so "1,2,3,4" does not pass as its first three
    // numbers.
    if (at != end) return std::nullopt;
    return triple;
}

CanonicalJson tripleJson(const RadianceFloat3& v) {
    return CanonicalJson::Array{CanonicalJson::Real32{v[0]}, CanonicalJson::Real32{v[1]},
                                CanonicalJson::Real32{v[2]}};
}

// All arguments are checked before the directory is created, so a wrong preset, size or seed
// leaves the file system untouched.
int bake(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"size", "seed", "out"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.empty()) return fail(exitUsage, "bake needs a PRESET");
    const auto out = parsed->option("out");
    if (!out || out->empty()) return fail(exitUsage, "bake needs --out DIR");

    const auto preset = WeatheringMaterialPresets::fromRawValue(parsed->positionals.front());
    if (!preset) {
        return fail(exitBadInput, "unknown preset '" + std::string(parsed->positionals.front()) +
                                      "'; one of: " + presetList());
    }
    int size = 128;
    if (const auto text = parsed->option("size")) {
        const auto value = parseInteger<int>(*text);
        // A number too large for int arrives here as nullopt and gets the same message as one
        // outside the range; the null test must stay first, since the others dereference the
        // value.
        if (!value || *value < 1 || *value > ProceduralWeatheringBaker::maxDimension) {
            return fail(exitBadInput, "--size must be a whole number from 1 to " +
                                          std::to_string(ProceduralWeatheringBaker::maxDimension));
        }
        size = *value;
    }
    std::uint32_t seed = 4301;  // the seed the weathered materials use
    if (const auto text = parsed->option("seed")) {
        const auto value = parseInteger<std::uint32_t>(*text);
        if (!value) return fail(exitBadInput, "--seed must be a whole number from 0 to 4294967295");
        seed = *value;
    }

    const std::filesystem::path directory{std::string(*out)};
    std::error_code ec;
    // The error code decides here, not the return value, which is also false when the directory
    // already exists.
    std::filesystem::create_directories(directory, ec);
    if (ec) return fail(exitUsage, "cannot create '" + directory.string() + "': " + ec.message());

    const BakedPBRTextureSet set = ProceduralWeatheringBaker::bake(*preset, size, seed);
    CanonicalJson::Object files;
    // The list holds pointers because the elements of an initializer list are copies, and copying
    // would duplicate whole textures. They point into set, which outlives the loop.
    for (const auto& [name, bytes] : {std::pair{"albedo", &set.albedoRGBA},
                                      {"normal", &set.normalRGBA},
                                      {"roughness", &set.roughnessRGBA}}) {
        const auto path = directory / (std::string(name) + ".png");
        const auto image = ProceduralWeatheringBaker::makeImage(*bytes, set.dimension);
        // The format is named explicitly, so it does not depend on the file extension. A failure
        // returns at once and leaves the images already written in place.
        if (!image || !image->save(QString::fromStdString(path.string()), "PNG"))
            return fail(exitUsage, "cannot write '" + path.string() + "'");
        files.emplace(name, path.string());
    }
    // The seed is widened to 64 bits so that values above 2147483647 stay positive in the output.
    printJson(CanonicalJson::Object{{"preset", WeatheringMaterialPresets::rawValue(*preset)},
                                    {"dimension", set.dimension},
                                    {"seed", std::int64_t{seed}},
                                    {"files", std::move(files)}});
    return exitOk;
}

int radianceFill(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"emitter", "warm", "sky", "at"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    // The stage's own inputs unless told otherwise.
    struct Input {
        std::string_view option;
        RadianceFloat3 value;
    };
    // The order matters: the call below passes these entries by index as emitter, warm, sky and
    // sampling point. The names must also match the accepted options.
    Input inputs[] = {{"emitter", {0.0f, 3.8f, 0.0f}},
                      {"warm", {0.24f, 0.78f, 1.0f}},
                      {"sky", {0.86f, 0.18f, 0.72f}},
                      {"at", {0.0f, 1.4f, 0.0f}}};
    // Binding by reference lets the assignment below overwrite the default inside inputs; a copy
    // would lose the user's value.
    for (auto& [option, value] : inputs) {
        if (const auto text = parsed->option(option)) {
            const auto triple = parseTriple(*text);
            if (!triple) {
                return fail(exitBadInput, "--" + std::string(option) +
                                              " must be three numbers X,Y,Z, not '" +
                                              std::string(*text) + "'");
            }
            value = *triple;
        }
    }
    const auto [fill, training] = OrvaneNeuralRadianceCache::trainSceneBounceFill(
        inputs[0].value, inputs[1].value, inputs[2].value, inputs[3].value);
    printJson(CanonicalJson::Object{
        {"fillRGB", tripleJson(fill)},
        {"training",
         CanonicalJson::Object{
             {"initialMSE", CanonicalJson::Real32{training.initialMSE}},
             {"convergedMSE", CanonicalJson::Real32{training.convergedMSE}},
             {"query1024Ms", training.query1024Ms},
             {"recommendedTargetHz", training.recommendedTargetHz},
         }},
    });
    return exitOk;
}

}  // namespace

Command bakeCommand() {
    return {"bake",
            summaries::bake,
            "PRESET [--size N] [--seed S] --out DIR\n\n"
            "Writes DIR/albedo.png, DIR/normal.png and DIR/roughness.png, N x N pixels (default\n"
            "128, at most 4096) from seed S (default 4301, the weathered materials' seed).\n"
            "Presets: " +
                presetList(),
            {},
            bake};
}

// The help text repeats the defaults held in radianceFill's inputs array, so the two have to be
// changed together.
Command radianceCommand() {
    return {
        "radiance",
        summaries::radiance,
        "",
        {
            {"fill",
             "Train the bounce-fill cache; print its colour and training figures.",
             "[--emitter X,Y,Z] [--warm R,G,B] [--sky R,G,B] [--at X,Y,Z]\n\n"
             "Defaults are the stage's: emitter 0,3.8,0, warm 0.24,0.78,1, sky 0.86,0.18,0.72,\n"
             "sampled at 0,1.4,0.",
             {},
             radianceFill},
        },
        {}};
}

}  // namespace orvane::cli
