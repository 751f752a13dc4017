// Any pasted text into the share-code decoder. Random text almost never carries matching check
// digits, so the same bytes are also wrapped as the payload of a code whose digits match them:
// that drives inflation of arbitrary streams and the blueprint reader behind it. Whatever
// decodes must survive a round trip through the encoder unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Base64.h"
#include "core/Sha256.h"

namespace {

void decodeAndRoundTrip(std::string_view text) {
    const auto blueprint = OrvaneUGCShareCodec::decode(text);
    if (!blueprint) return;
    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    if (package.shareCode.empty() || OrvaneUGCShareCodec::decode(package.shareCode) != blueprint) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decodeAndRoundTrip(bytes);

    std::string digits = orvane::detail::toLowerHex(orvane::detail::sha256(bytes), 4);
    for (char& c : digits)
        c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    decodeAndRoundTrip("OV3D-" + digits + "-" + orvane::detail::encodeBase64UrlUnpadded(bytes));
    return 0;
}
