#include <sys/mman.h>

#include <cstdlib>
#include <fstream>
#include <memory>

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

// Memory for a whole decoded file, left as the allocator gives it (no zero-filling of ours), in
// huge pages where the kernel offers them on request: a fault per 4 KiB page costs more than
// decoding the page.
struct OutputBuffer {
    static constexpr std::size_t hugePage = std::size_t{2} << 20;

    explicit OutputBuffer(std::size_t size)
        : bytes(static_cast<std::uint8_t*>(
              std::aligned_alloc(hugePage, (size + hugePage - 1) / hugePage * hugePage))) {
        if (bytes && size >= hugePage) {
            madvise(bytes.get(), (size + hugePage - 1) / hugePage * hugePage, MADV_HUGEPAGE);
        }
    }

    std::unique_ptr<std::uint8_t, decltype([](std::uint8_t* p) { std::free(p); })> bytes;
};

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
        // Decoded straight into memory of the declared size that is neither zero-filled nor
        // grown, which is most of the time of a large stream otherwise.
        const auto size = orvane::lzfse::decodedSize(bytes, maxDecompressedBytes);
        const OutputBuffer output(size.value_or(0));
        if (!output.bytes && size.value_or(0) > 0) return fail(exitBadInput, "out of memory");
        if (!size || !orvane::lzfse::decompressInto(bytes, {output.bytes.get(), *size})) {
            return fail(exitBadInput, "not a complete LZFSE stream (or over 256 MiB)");
        }
        outputBytes = *size;
        if (!writeFile(parsed->positionals[1], {output.bytes.get(), *size})) {
            return cannotWrite(parsed->positionals[1]);
        }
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
