#include "core/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace orvane {

Sha256Digest sha256(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // EVP_Digest only fails on allocation failure inside OpenSSL; there is no sound way on.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        std::abort();
    }
    return digest;
}

std::string toLowerHex(const Sha256Digest& digest, std::size_t byteCount) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(byteCount * 2);
    for (std::size_t i = 0; i < byteCount && i < digest.size(); ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace orvane
