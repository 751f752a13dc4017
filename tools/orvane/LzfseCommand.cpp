#include <fstream>

#include "Commands.h"
#include "reel/lzfse/Lzfse.h"

namespace orvane::cli {
namespace {

using detail::CanonicalJson;

// Decompressed output is bounded like every input the tool reads, a little above it.
constexpr std::size_t maxDecompressedBytes = std::size_t{256} << 20;

bool writeFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    std::ofstream file{std::string(path), std::ios::binary | std::ios::trunc};
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

template <bool compress>
int transform(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 2, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.size() != 2) return fail(exitUsage, "needs IN and OUT");
    const auto input = readInput(parsed->positionals[0]);
    if (!input) return exitUsage;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input->data()),
                                              input->size());
    std::vector<std::uint8_t> output;
    if constexpr (compress) {
        output = detail::lzfseCompress(bytes);
    } else {
        auto decoded = detail::lzfseDecompress(bytes, maxDecompressedBytes);
        if (!decoded) return fail(exitBadInput, "not a complete LZFSE stream (or over 256 MiB)");
        output = std::move(*decoded);
    }
    if (!writeFile(parsed->positionals[1], output)) {
        return fail(exitUsage, "cannot write '" + std::string(parsed->positionals[1]) + "'");
    }
    printJson(CanonicalJson::Object{{"inputBytes", static_cast<std::int64_t>(bytes.size())},
                                    {"outputBytes", static_cast<std::int64_t>(output.size())}});
    return exitOk;
}

}  // namespace

Command lzfseCommand() {
    return {"lzfse",
            "Compress and decompress LZFSE streams, as replay packages are stored.",
            "",
            {
                {"compress",
                 "Compress IN (a file or '-') into the LZFSE stream OUT.",
                 "IN OUT",
                 {},
                 transform<true>},
                {"decompress",
                 "Decompress the LZFSE stream IN (a file or '-') into OUT.",
                 "IN OUT",
                 {},
                 transform<false>},
            },
            {}};
}

}  // namespace orvane::cli
