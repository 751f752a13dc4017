#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::bench {

// Console output as usual, then one line per (subject, peer) pair with the ratio of their real
// times per iteration, so every figure is read against a peer measured in the same run.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                nanoseconds_[run.benchmark_name()] =
                    run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s\n", "subject / peer", "subject ns", "peer ns", "ratio");
        for (const auto& [subject, peer] : pairs_) {
            const auto s = nanoseconds_.find(subject);
            const auto p = nanoseconds_.find(peer);
            if (s == nanoseconds_.end() || p == nanoseconds_.end()) continue;
            std::printf("%-44s %12.0f %12.0f %8.2f\n", subject.c_str(), s->second, p->second,
                        s->second / p->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> nanoseconds_;
};

// Runs the registered benchmarks with the ratio lines for `pairs` after them.
inline int runWithRatios(int argc, char** argv,
                         std::vector<std::pair<std::string, std::string>> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvane::bench
