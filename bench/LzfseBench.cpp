// Our LZFSE codec against zlib at its default level (raw DEFLATE, the share codes' codec) on the
// interoperability inputs: replay packages, JSON, repetitive text and mixed binary, plus any files
// named in ORVANE_LZFSE_BENCH_INPUTS (separated by ':'; bench/lzfse_vs_gzip.sh passes its own).
// Each run reports MB/s of uncompressed data and the compressed size as a share of the input.
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "RatioReporter.h"
#include "lzfse/Lzfse.h"

namespace {

// The built-in inputs, then the extra files, each by its path.
const std::vector<std::string>& inputPaths() {
    static const auto paths = [] {
        std::vector<std::string> all;
        for (const char* name : {"replay_small.json", "lzvn_json_1k.json", "replay_medium.json",
                                 "text_repeat.txt", "mixed_200k.bin"}) {
            all.push_back(std::string(ORVANE_LZFSE_DATA) + "/" + name);
        }
        const char* extra = std::getenv("ORVANE_LZFSE_BENCH_INPUTS");
        for (std::string rest = extra ? extra : ""; !rest.empty();) {
            const auto colon = rest.find(':');
            all.push_back(rest.substr(0, colon));
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        }
        return all;
    }();
    return paths;
}

const std::vector<std::uint8_t>& input(std::int64_t which) {
    static const auto all = [] {
        std::vector<std::vector<std::uint8_t>> files;
        for (const auto& path : inputPaths()) {
            std::ifstream file(path, std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>());
        }
        return files;
    }();
    return all[static_cast<std::size_t>(which)];
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(in.size())) + 64);
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& in, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return out;
}

void report(benchmark::State& state, std::size_t raw, std::size_t packed) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(raw));
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(raw);
}

void lzfseCompress(benchmark::State& state) {
    const auto& in = input(state.range(0));
    std::size_t packed = 0;
    for (auto _ : state)
        packed = orvane::lzfse::compress(in).size();
    report(state, in.size(), packed);
}

void zlibCompress(benchmark::State& state) {
    const auto& in = input(state.range(0));
    std::size_t packed = 0;
    for (auto _ : state)
        packed = deflated(in).size();
    report(state, in.size(), packed);
}

void lzfseDecompress(benchmark::State& state) {
    const auto& in = input(state.range(0));
    const auto packed = orvane::lzfse::compress(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::lzfse::decompress(packed, in.size()));
    report(state, in.size(), packed.size());
}

void zlibDecompress(benchmark::State& state) {
    const auto& in = input(state.range(0));
    const auto packed = deflated(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(inflated(packed, in.size()));
    report(state, in.size(), packed.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Registered by input, named after the file, so that a filter can pick inputs by name.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < inputPaths().size(); ++i) {
        const std::string path = inputPaths()[i];
        const std::string arg = "/" + path.substr(path.find_last_of('/') + 1);
        const auto which = static_cast<std::int64_t>(i);
        struct Kind {
            std::string name;
            void (*run)(benchmark::State&);
        };
        for (const Kind& kind :
             {Kind{"lzfseCompress", lzfseCompress}, Kind{"zlibCompress", zlibCompress},
              Kind{"lzfseDecompress", lzfseDecompress}, Kind{"zlibDecompress", zlibDecompress}}) {
            // Wall time, as the ratios use: the encoder codes a large input on two threads,
            // and the CPU time of the benchmark's own thread would leave the other out.
            benchmark::RegisterBenchmark((kind.name + arg).c_str(), kind.run)
                ->Arg(which)
                ->UseRealTime();
        }
        const std::string suffix = arg + "/" + std::to_string(i) + "/real_time";
        pairs.emplace_back("lzfseCompress" + suffix, "zlibCompress" + suffix);
        pairs.emplace_back("lzfseDecompress" + suffix, "zlibDecompress" + suffix);
    }
    return orvane::bench::runWithRatios(argc, argv, std::move(pairs));
}
