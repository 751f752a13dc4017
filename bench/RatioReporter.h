#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::bench {

// Console output as usual, then one line per (subject, peer) pair with the ratio of their real
// times per iteration, so every figure is read against a peer measured in the same run. With
// --benchmark_repetitions the ratio is of the medians over the repetitions, also where only the
// aggregates are reported.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.iterations <= 0) continue;
            // An aggregate's accumulated time is its statistic over the repetitions' accumulated
            // times, each over the same number of iterations.
            const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration)
                nanoseconds_[run.run_name.str()] = ns;
            else if (run.aggregate_name == "median")
                medians_[run.run_name.str()] = ns;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s\n", "subject / peer", "subject ns", "peer ns", "ratio");
        for (const auto& [subject, peer] : pairs_) {
            const auto s = timeOf(subject);
            const auto p = timeOf(peer);
            if (!s || !p) continue;
            std::printf("%-44s %12.0f %12.0f %8.2f\n", subject.c_str(), *s, *p, *s / *p);
        }
    }

private:
    // The median over the repetitions where there were some, else the one run's time.
    std::optional<double> timeOf(const std::string& name) const {
        if (const auto median = medians_.find(name); median != medians_.end())
            return median->second;
        if (const auto single = nanoseconds_.find(name); single != nanoseconds_.end())
            return single->second;
        return std::nullopt;
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> nanoseconds_;
    std::map<std::string, double> medians_;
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
