#include "blueprint/OrvaneUGCShareCodec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "blueprint/BlueprintValidation.h"
#include "core/Base64.h"
#include "core/Sha256.h"
#include "core/Utf8.h"

namespace OrvaneUGCShareCodec {
namespace {

constexpr std::string_view codePrefix = "OV3D-";
constexpr std::string_view deepLinkPrefix = "orvane-3d://blueprint?code=";
constexpr std::string_view codeMarker = "code=";
constexpr std::size_t inflateLimit = 65536;

// zlib streams kept per thread and reset between calls: setting one up allocates and clears a few
// hundred kilobytes, which would otherwise cost more than compressing a blueprint.
struct Deflater {
    z_stream stream{};
    bool ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    ~Deflater() {
        if (ready) deflateEnd(&stream);
    }
};

struct Inflater {
    z_stream stream{};
    bool ready = inflateInit2(&stream, -15) == Z_OK;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(inflateLimit);
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

struct QuickInflater {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(inflateLimit);
    ~QuickInflater() { libdeflate_free_decompressor(decompressor); }
};

// Raw DEFLATE in one shot into a buffer of max(n + 256, 512) bytes; nullopt when the stream did
// not fit or zlib failed. Empty input gives empty output.
std::optional<std::string> zlibCompress(std::string_view input) {
    if (input.empty()) return std::string();
    if (input.size() > UINT_MAX - 512) return std::nullopt;
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK) return std::nullopt;
    z_stream& stream = deflater.stream;
    std::string output(std::max<std::size_t>(input.size() + 256, 512), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = deflate(&stream, Z_FINISH);
    const auto written = static_cast<std::size_t>(stream.total_out);
    if (status != Z_STREAM_END || written == 0) return std::nullopt;
    output.resize(written);
    return output;
}

// Raw INFLATE in one shot into 65,536 bytes. A complete stream gives its bytes; one that fills
// the buffer gives the first 65,536 (which then fail the check digits); a damaged or unfinished
// stream gives nullopt. Empty input gives empty output. The bytes stay in this thread's buffer
// until its next call.
std::optional<std::string_view> zlibDecompress(std::string_view input) {
    if (input.empty()) return std::string_view();
    if (input.size() > UINT_MAX) return std::nullopt;
    thread_local Inflater inflater;
    if (!inflater.ready || inflateReset(&inflater.stream) != Z_OK) return std::nullopt;
    z_stream& stream = inflater.stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(inflater.buffer.get());
    stream.avail_out = static_cast<uInt>(inflateLimit);
    const int status = inflate(&stream, Z_FINISH);
    const auto written = static_cast<std::size_t>(stream.total_out);
    const bool complete = status == Z_STREAM_END;
    const bool full = written == inflateLimit && (status == Z_OK || status == Z_BUF_ERROR);
    if ((!complete && !full) || written == 0) return std::nullopt;
    return std::string_view(inflater.buffer.get(), written);
}

// libdeflate's reading of a complete, non-empty stream that fits in 65,536 bytes, in about half
// zlib's time; nullopt for anything else. It reads every stream zlib completes the same, but it
// also reads some that zlib refuses (a fixed-code symbol zlib calls invalid, for one), so it is
// only a candidate: zlibDecompress stays the reading a code is judged by. The bytes stay in this
// thread's buffer until its next call.
std::optional<std::string_view> quickInflate(std::string_view input) {
    thread_local QuickInflater inflater;
    if (input.empty() || inflater.decompressor == nullptr) return std::nullopt;
    std::size_t read = 0;
    std::size_t written = 0;
    if (libdeflate_deflate_decompress_ex(inflater.decompressor, input.data(), input.size(),
                                         inflater.buffer.get(), inflateLimit, &read,
                                         &written) != LIBDEFLATE_SUCCESS ||
        written == 0) {
        return std::nullopt;
    }
    return std::string_view(inflater.buffer.get(), written);
}

std::string checkDigits(std::string_view json) {
    std::string hex = orvane::toLowerHex(orvane::sha256(json), 4);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

// Where "code=" first occurs in `text`, or npos. Found by its "=", which a code's Base64 holds
// only as padding at the very end, so a long code is passed over in a few steps instead of
// stopping at every "c" of its payload.
std::size_t findCodeMarker(std::string_view text) {
    const std::string_view head = codeMarker.substr(0, codeMarker.size() - 1);
    for (std::size_t equals = text.find('=', head.size()); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        if (text.substr(equals - head.size(), head.size()) == head) return equals - head.size();
    }
    return std::string_view::npos;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return out;
}

}  // namespace

BlueprintSharePackage encode(const Orvane3DBlueprint& blueprint) {
    auto [isValid, notes] = orvane::detail::validateBlueprint(blueprint);

    const auto json = blueprint.toJSON();
    if (!json) return {"", "", 0, 0, "", false, {"JSON encode failed"}};

    const auto compressed = zlibCompress(*json);
    const std::string& payload = compressed ? *compressed : *json;
    const std::string digits = checkDigits(*json);

    std::string shareCode;
    shareCode.reserve(codePrefix.size() + 9 + payload.size() * 4 / 3 + 3);
    shareCode.append(codePrefix).append(digits).append("-");
    shareCode.append(orvane::encodeBase64UrlUnpadded(payload));
    std::string deepLink = std::string(deepLinkPrefix) + shareCode;

    const auto payloadSize = static_cast<std::int64_t>(payload.size());
    const auto jsonSize = static_cast<std::int64_t>(json->size());
    if (payloadSize <= maxCompressedBytes) {
        notes.push_back("Verified " + std::to_string(payloadSize) + " B compressed (" +
                        std::to_string(jsonSize) + " B JSON) \u00B7 SHA-256 " + digits);
    } else {
        notes.push_back("Compressed payload (" + std::to_string(payloadSize) +
                        " B) exceeds 4 KB share limit.");
        isValid = false;
    }
    return {std::move(shareCode), std::move(deepLink), payloadSize, jsonSize, digits, isValid,
            std::move(notes)};
}

std::optional<Orvane3DBlueprint> decode(std::string_view text) {
    std::string_view code = orvane::trimUnicodeWhitespace(text);
    if (const auto marker = findCodeMarker(code); marker != std::string_view::npos) {
        code.remove_prefix(marker + codeMarker.size());
        if (const auto amp = code.find('&'); amp != std::string_view::npos)
            code = code.substr(0, amp);
    }
    if (!code.starts_with(codePrefix)) return std::nullopt;
    code.remove_prefix(codePrefix.size());
    const auto separator = code.find('-');
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view claimed = code.substr(0, separator);
    if (claimed.size() != 8) return std::nullopt;

    // Codes pasted through tools that re-pad or use the standard alphabet still read.
    const auto payload = orvane::decodeBase64EitherAlphabet(code.substr(separator + 1));
    if (!payload) return std::nullopt;

    // A quick reading that the check digits confirm is taken: every code zlib writes reads the
    // same in both. Any other code is judged by zlib's reading.
    const std::string digits = upperAscii(claimed);
    if (const auto quick = quickInflate(*payload); quick && checkDigits(*quick) == digits)
        return Orvane3DBlueprint::fromJSON(*quick);
    const auto inflated = zlibDecompress(*payload);
    const std::string_view json = inflated ? *inflated : std::string_view(*payload);
    if (checkDigits(json) != digits) return std::nullopt;
    return Orvane3DBlueprint::fromJSON(json);
}

}  // namespace OrvaneUGCShareCodec
