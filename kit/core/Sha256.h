#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The ways this build can compute SHA-256. Every engine gives the same digest; they differ only
// in speed. `Portable` runs everywhere; `ShaExtensions` uses the x86 SHA instructions (SHA-NI)
// and exists only on x86-64 processors that have them.
enum class Sha256Engine { Portable, ShaExtensions };

// SHA-256 (FIPS 180-4) of `bytes`, on the fastest engine this processor offers (chosen once, on
// the first call, by asking the processor).
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);

// SHA-256 of `bytes` on the given engine. The caller makes sure it is available
// (sha256EngineAvailable); an unavailable engine aborts rather than fault on an illegal
// instruction. For tests and benchmarks that compare the engines.
[[nodiscard]] Sha256Digest sha256(std::string_view bytes, Sha256Engine engine);

// Whether this processor and build can run `engine`.
[[nodiscard]] bool sha256EngineAvailable(Sha256Engine engine);

// The first `byteCount` bytes of `digest` as lower-case hexadecimal, two digits per byte.
[[nodiscard]] std::string toLowerHex(const Sha256Digest& digest, std::size_t byteCount = 32);

}  // namespace orvane
