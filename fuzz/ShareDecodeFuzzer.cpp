// Any pasted text into the share-code decoder. Random text almost never carries matching check
// digits, so the same bytes are also wrapped into codes whose digits match what the decoder will
// check them against, the JSON after inflation:
//  - compressed: the bytes deflated as the payload, with digits over the bytes, so inflation
//    gives back the fuzzer's bytes and the blueprint reader reads them as JSON;
//  - as they are: the bytes themselves as the payload, with digits over what they inflate to
//    when they form a DEFLATE stream, or else over the bytes, so arbitrary streams are inflated
//    and their output read.
// Whatever decodes must survive a round trip through the encoder unchanged.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Base64.h"
#include "core/Sha256.h"

namespace {

// What the decoder inflates at most; a stream that fills it is read as its first bytes.
constexpr std::size_t inflateLimit = 65536;

void decodeAndRoundTrip(std::string_view text) {
    const auto blueprint = OrvaneUGCShareCodec::decode(text);
    if (!blueprint) return;
    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    if (package.shareCode.empty() || OrvaneUGCShareCodec::decode(package.shareCode) != blueprint) {
        std::abort();
    }
}

std::string wrapped(std::string_view checkedJson, std::string_view payload) {
    std::string digits = orvane::toLowerHex(orvane::sha256(checkedJson), 4);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c); });
    return "OV3D-" + digits + "-" + orvane::encodeBase64UrlUnpadded(payload);
}

// Raw DEFLATE (RFC 1951) of `bytes`; nullopt if zlib fails.
std::optional<std::string> deflated(std::string_view bytes) {
    if (bytes.size() > UINT_MAX / 2) return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return std::nullopt;
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (!done) return std::nullopt;
    return out;
}

// What the decoder reads when `payload` is the code's payload: the stream's output when it
// inflates completely or fills the limit (and is not empty), else the payload itself.
std::string readAsJson(std::string_view payload) {
    if (payload.empty() || payload.size() > UINT_MAX) return std::string(payload);
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return std::string(payload);
    std::string out(inflateLimit, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    stream.avail_in = static_cast<uInt>(payload.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t written = stream.total_out;
    inflateEnd(&stream);
    const bool complete = status == Z_STREAM_END;
    const bool full = written == inflateLimit && (status == Z_OK || status == Z_BUF_ERROR);
    if ((!complete && !full) || written == 0) return std::string(payload);
    out.resize(written);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decodeAndRoundTrip(bytes);
    if (const auto compressed = deflated(bytes)) decodeAndRoundTrip(wrapped(bytes, *compressed));
    decodeAndRoundTrip(wrapped(readAsJson(bytes), bytes));
    return 0;
}
