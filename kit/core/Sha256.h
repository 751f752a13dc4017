#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of `bytes`, computed by OpenSSL's libcrypto.
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);

// The first `byteCount` bytes of `digest` as lower-case hexadecimal, two digits per byte.
[[nodiscard]] std::string toLowerHex(const Sha256Digest& digest, std::size_t byteCount = 32);

}  // namespace orvane
