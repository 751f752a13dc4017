#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Commands.h"
#include "lzfse/Lzfse.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Decompressed output is bounded like every input the tool reads, a little above it.
constexpr std::size_t maxDecompressedBytes = std::size_t{256} << 20;

bool writeFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    std::ofstream file{std::string(path), std::ios::binary | std::ios::trunc};
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

int cannotWrite(std::string_view path) {
    return fail(exitUsage, "cannot write '" + std::string(path) + "'");
}

template <bool compress>
int transform(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 2, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.size() != 2) return fail(exitUsage, "needs IN and OUT");
    const auto input = InputBytes::open(parsed->positionals[0]);
    if (!input) return exitUsage;
    const auto bytes = input->bytes();
    std::size_t outputBytes = 0;
    if constexpr (compress) {
        const auto output = orvane::lzfse::compress(bytes);
        outputBytes = output.size();
        if (!writeFile(parsed->positionals[1], output)) return cannotWrite(parsed->positionals[1]);
    } else {
        // The output goes to OUT piece by piece as it is decoded, through a window that stays in
        // cache, rather than into memory of its whole size first. OUT is opened at the first
        // piece, after the stream's block headers passed, so a truncated stream leaves it as it
        // was; one found damaged further on leaves no partial file behind.
        const std::string outPath(parsed->positionals[1]);
        std::ofstream file;
        bool writeFailed = false;
        const auto open = [&] {
            if (!file.is_open()) file.open(outPath, std::ios::binary | std::ios::trunc);
            return file.is_open();
        };
        const bool decoded = orvane::lzfse::decompressPieces(
            bytes, maxDecompressedBytes, [&](std::span<const std::uint8_t> piece) {
                writeFailed = !open() || !file.write(reinterpret_cast<const char*>(piece.data()),
                                                     static_cast<std::streamsize>(piece.size()));
                outputBytes += piece.size();
                return !writeFailed;
            });
        if (!decoded && !writeFailed) {
            if (file.is_open()) {
                file.close();
                struct stat info {};
                if (stat(outPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                    unlink(outPath.c_str());
                }
            }
            return fail(exitBadInput, "not a complete LZFSE stream (or over 256 MiB)");
        }
        if (writeFailed || !open() || !file.flush()) return cannotWrite(outPath);
    }
    printJson(CanonicalJson::Object{{"inputBytes", static_cast<std::int64_t>(bytes.size())},
                                    {"outputBytes", static_cast<std::int64_t>(outputBytes)}});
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
