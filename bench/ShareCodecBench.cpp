// Share-code encode and decode against the library work they contain. `encode` is the whole
// codec call (validation, canonical JSON, raw DEFLATE, SHA-256, Base64, the notes);
// deflateAndSha256Only is only zlib's raw DEFLATE (same level, on a stream set up once, into a
// zeroed buffer of the codec's size) + SHA-256 of the same JSON, written once before timing.
// `decode` is the whole call (finding the code, Base64, INFLATE by libdeflate, SHA-256, the
// blueprint reader); inflateAndSha256Only is only zlib's raw INFLATE of the same payload (stream
// set up once, into a reused 64 KiB buffer) + SHA-256 of the inflated bytes where they lie, with
// no copy. The encode ratio is the codec's own overhead; the decode ratio is that overhead less
// what libdeflate saves over zlib.
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "RatioReporter.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Base64.h"
#include "core/Sha256.h"

namespace {

Orvane3DBlueprint stageBlueprint() {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Tarvel \u00B7 Electric Festival",
                             "Electric Festival", {{"subPairs", 1}, {"bpm", 128}, {"haze", 0.62}},
                             {{"bonjour", false}}, {});
}

Orvane3DBlueprint largeBlueprint() {
    static constexpr const char* kinds[] = {"truss", "mover", "sub_stack", "led_panel", "wash"};
    std::vector<BlueprintPlacedNode> nodes;
    for (int i = 0; i < 256; ++i) {
        const auto f = static_cast<float>(i);
        nodes.emplace_back(kinds[i % 5], f * 0.37f - 40.0f, static_cast<float>(i % 7) * 1.25f,
                           -f * 0.11f, static_cast<float>((i * 15) % 360), 1.0f + f / 512.0f);
    }
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Festival main stage",
                             "Electric Festival", {{"subPairs", 4}, {"bpm", 174}, {"haze", 0.8}},
                             {{"bonjour", true}}, std::move(nodes));
}

const Orvane3DBlueprint& blueprintFor(std::int64_t which) {
    static const Orvane3DBlueprint stage = stageBlueprint();
    static const Orvane3DBlueprint large = largeBlueprint();
    return which == 0 ? stage : large;
}

// The library calls the codec makes, on streams set up once as the codec keeps them.
std::string deflated(const std::string& json) {
    static z_stream s = [] {
        z_stream stream{};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        return stream;
    }();
    deflateReset(&s);
    std::string out(std::max<std::size_t>(json.size() + 256, 512), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
    s.avail_in = static_cast<uInt>(json.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    return out;
}

std::string_view inflated(const std::string& payload) {
    static const auto buffer = std::make_unique_for_overwrite<char[]>(65536);
    static z_stream s = [] {
        z_stream stream{};
        inflateInit2(&stream, -15);
        return stream;
    }();
    inflateReset(&s);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    s.avail_in = static_cast<uInt>(payload.size());
    s.next_out = reinterpret_cast<Bytef*>(buffer.get());
    s.avail_out = 65536;
    inflate(&s, Z_FINISH);
    return std::string_view(buffer.get(), s.total_out);
}

void encode(benchmark::State& state) {
    const auto& blueprint = blueprintFor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvaneUGCShareCodec::encode(blueprint));
}

void deflateAndSha256Only(benchmark::State& state) {
    const std::string json = *blueprintFor(state.range(0)).toJSON();
    for (auto _ : state) {
        benchmark::DoNotOptimize(deflated(json));
        benchmark::DoNotOptimize(orvane::sha256(json));
    }
}

void decode(benchmark::State& state) {
    const std::string code = OrvaneUGCShareCodec::encode(blueprintFor(state.range(0))).shareCode;
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvaneUGCShareCodec::decode(code));
}

void inflateAndSha256Only(benchmark::State& state) {
    const std::string payload = deflated(*blueprintFor(state.range(0)).toJSON());
    for (auto _ : state) {
        const std::string_view json = inflated(payload);
        benchmark::DoNotOptimize(orvane::sha256(json));
    }
}

// Argument 0 is the stage application's own blueprint, 1 a blueprint of 256 nodes.
BENCHMARK(encode)->Arg(0)->Arg(1);
BENCHMARK(deflateAndSha256Only)->Arg(0)->Arg(1);
BENCHMARK(decode)->Arg(0)->Arg(1);
BENCHMARK(inflateAndSha256Only)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"encode/0", "deflateAndSha256Only/0"},
                                         {"encode/1", "deflateAndSha256Only/1"},
                                         {"decode/0", "inflateAndSha256Only/0"},
                                         {"decode/1", "inflateAndSha256Only/1"}});
}
