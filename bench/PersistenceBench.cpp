// The two persistence paths that run inside user actions, against the real file stores
// (temporary file, fsync, rename, directory fsync, under the directory lock):
//   recordVoiceCommand        what the button action waits for: merge and hand-off to the writer
//   recordVoiceCommandStored  the same, end to end: until both stores hold the merged profile
//   workspaceSave             OrvaneCloudWorkspaceSync creation (two reads) + saveBlueprint
// The stored paths are set beside their peer: the same number of bare atomic replacements of a
// file of the same size, written here with plain system calls, so the ratio is the kit's own
// cost on top of the I/O the operating system must do anyway. "median_ms" is the median time of
// one call.
//
// The stores live in a fresh directory under ORVANE_BENCH_DIR (default: the working directory),
// so fsync reaches a real file system rather than a memory one.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "RatioReporter.h"
#include "TemporaryDirectory.h"
#include "portfolio/OrvanePortfolioGraph.h"
#include "store/FileKeyValueStore.h"
#include "workspace/OrvaneCloudWorkspaceSync.h"

namespace {

using orvane::platform::FileKeyValueStore;

// A directory per benchmark under $ORVANE_BENCH_DIR (the disk being measured), or the
// working directory.
class BenchDirectory final {
public:
    [[nodiscard]] const std::string& path() const { return directory_.path(); }

private:
    static std::filesystem::path parent() {
        const char* base = std::getenv("ORVANE_BENCH_DIR");
        return base != nullptr ? base : ".";
    }
    orvane::test::TemporaryDirectory directory_{parent()};
};

// Times every iteration and reports the median as a counter.
template <typename Body>
void timed(benchmark::State& state, Body body) {
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (milliseconds.empty()) return;
    const auto middle = milliseconds.begin() + static_cast<std::ptrdiff_t>(milliseconds.size() / 2);
    std::nth_element(milliseconds.begin(), middle, milliseconds.end());
    state.counters["median_ms"] = *middle;
}

void atomicReplace(const std::string& directory, const std::string& bytes) {
    const std::string temporary = directory + "/.peer.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::write(fd, bytes.data(), bytes.size()) < 0) std::abort();
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), (directory + "/peer").c_str());
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(directoryFd);
    ::close(directoryFd);
}

void recordVoiceCommand(benchmark::State& state) {
    const BenchDirectory directory;
    FileKeyValueStore local(directory.path() + "/preferences", FileKeyValueStore::Watching::off);
    FileKeyValueStore cloud(directory.path() + "/cloud-kv", FileKeyValueStore::Watching::off);
    OrvanePortfolioGraph graph(local, cloud);
    graph.recordVisit(OrvaneAppID::halvory);
    const bool endToEnd = state.range(0) != 0;
    timed(state, [&] {
        benchmark::DoNotOptimize(graph.recordVoiceCommand(OrvaneAppID::halvory));
        if (endToEnd) graph.flush();
    });
    graph.flush();
    state.SetLabel(
        std::to_string(local.read(std::string(OrvaneStudioProfile::storageKey))->size()) +
        " B profile");
}

Orvane3DBlueprint stageBlueprint() {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Tarvel \u00B7 Electric Festival",
                             "Electric Festival", {{"subPairs", 1}, {"bpm", 128}, {"haze", 0.62}},
                             {{"bonjour", false}}, {});
}

void workspaceSave(benchmark::State& state) {
    const BenchDirectory directory;
    FileKeyValueStore local(directory.path() + "/preferences", FileKeyValueStore::Watching::off);
    FileKeyValueStore cloud(directory.path() + "/cloud-kv", FileKeyValueStore::Watching::off);
    const Orvane3DBlueprint blueprint = stageBlueprint();
    timed(state, [&] {
        OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
        benchmark::DoNotOptimize(workspace.saveBlueprint("stage_latest", blueprint));
    });
}

// Two bare atomic replacements of `state.range(0)` bytes: the I/O both paths must do.
void twoAtomicWrites(benchmark::State& state) {
    const BenchDirectory directory;
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    timed(state, [&] {
        atomicReplace(directory.path(), bytes);
        atomicReplace(directory.path(), bytes);
    });
}

BENCHMARK(recordVoiceCommand)
    ->ArgName("stored")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(workspaceSave)->Unit(benchmark::kMillisecond)->UseRealTime();
// About the size of the stored profile and ledger of the two paths above.
BENCHMARK(twoAtomicWrites)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(
        argc, argv,
        {{"recordVoiceCommand/stored:1/real_time", "twoAtomicWrites/300/real_time"},
         {"workspaceSave/real_time", "twoAtomicWrites/300/real_time"},
         {"recordVoiceCommand/stored:0/real_time", "twoAtomicWrites/300/real_time"}});
}
