// Time per parse of the stage domain's quick commands, beside the Qt lower-casing and NFC
// composition every parse performs first. The "x_peer" counter of each parse is its time over
// that peer's, so it reads as the parser's overhead on top of the unavoidable text work: the
// keyword searches, the transcript copy and the result's strings.

#include <benchmark/benchmark.h>

#include <QString>
#include <array>
#include <chrono>
#include <string>

#include "voice/OrvaneVoiceIntentParser.h"

namespace {

struct Phrase {
    const char* name;
    const char* text;
};

// The four quick commands, then a miss, which runs every keyword search of the domain.
constexpr std::array<Phrase, 5> phrases = {{
    {"Golden_spotlight", "Golden spotlight"},
    {"Drop_strobe_cue", "Drop strobe cue"},
    {"Add_subwoofer_stack", "Add subwoofer stack"},
    {"Sync_to_iPad", "Sync to iPad"},
    {"miss_Turn_it_up", "Turn it up"},
}};

std::array<double, phrases.size()> peerNsPerOp{};

void lowerAndCompose(const std::string& text) {
    QString lowered = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                          .toLower()
                          .normalized(QString::NormalizationForm_C);
    benchmark::DoNotOptimize(lowered);
}

template <typename Body>
double nsPerOp(benchmark::State& state, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(state.iterations());
}

void lowerComposePeer(benchmark::State& state, std::size_t index) {
    const std::string text = phrases[index].text;
    peerNsPerOp[index] = nsPerOp(state, [&] { lowerAndCompose(text); });
}

void intentParse(benchmark::State& state, std::size_t index) {
    const std::string text = phrases[index].text;
    // When a filter left the peer out, measure it here, outside the timed loop.
    if (peerNsPerOp[index] == 0.0) {
        constexpr int rounds = 20000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            lowerAndCompose(text);
        const std::chrono::duration<double, std::nano> elapsed =
            std::chrono::steady_clock::now() - start;
        peerNsPerOp[index] = elapsed.count() / rounds;
    }
    const double ns = nsPerOp(state, [&] {
        VoiceCommandResolution r = OrvaneVoiceIntentParser::parse(text, VoiceAppDomain::tarvel);
        benchmark::DoNotOptimize(r);
    });
    state.counters["peer_ns"] = peerNsPerOp[index];
    state.counters["x_peer"] = ns / peerNsPerOp[index];
}

}  // namespace

int main(int argc, char** argv) {
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const std::string name = phrases[i].name;
        benchmark::RegisterBenchmark(("LowerComposePeer/" + name).c_str(), lowerComposePeer, i);
        benchmark::RegisterBenchmark(("IntentParse/" + name).c_str(), intentParse, i);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
