// Our LZFSE codec against zlib at its default level (raw DEFLATE, the share codes' codec) on the
// interoperability inputs: replay packages, JSON, repetitive text and mixed binary. Each run
// reports MB/s of uncompressed data and the compressed size as a share of the input.
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "RatioReporter.h"
#include "lzfse/Lzfse.h"

namespace {

const char* const inputs[] = {"replay_small.json", "lzvn_json_1k.json", "replay_medium.json",
                              "text_repeat.txt", "mixed_200k.bin"};

const std::vector<std::uint8_t>& input(std::int64_t which) {
    static const auto all = [] {
        std::vector<std::vector<std::uint8_t>> files;
        for (const char* name : inputs) {
            std::ifstream file(std::string(ORVANE_LZFSE_DATA) + "/" + name, std::ios::binary);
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

BENCHMARK(lzfseCompress)->DenseRange(0, 4);
BENCHMARK(zlibCompress)->DenseRange(0, 4);
BENCHMARK(lzfseDecompress)->DenseRange(0, 4);
BENCHMARK(zlibDecompress)->DenseRange(0, 4);

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 5; ++i) {
        const std::string arg = "/" + std::to_string(i);
        pairs.emplace_back("lzfseCompress" + arg, "zlibCompress" + arg);
        pairs.emplace_back("lzfseDecompress" + arg, "zlibDecompress" + arg);
    }
    return orvane::bench::runWithRatios(argc, argv, std::move(pairs));
}
