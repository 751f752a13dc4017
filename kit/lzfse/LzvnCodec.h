#pragma once

#include <cstdint>
#include <span>
#include <vector>

// LZVN, the byte-oriented LZ77 coding of "bvxn" blocks, meant for small inputs.
//
// Each opcode carries up to 3 literals and a match (small, medium or large distance, or the
// previous distance), or a run of literals or of match bytes alone; literals follow their opcode
// directly. The payload ends with the end-of-stream opcode 0x06 and seven zero bytes.
namespace orvane::lzfse::detail {

// Decodes one payload into `out` from `pos` on; matches may reach back into the bytes before
// `pos`. Succeeds only when the end-of-stream opcode is reached with `out` exactly filled; a
// malformed payload never writes outside `out` nor reads bytes of it not yet written.
[[nodiscard]] bool lzvnDecode(std::span<const std::uint8_t> payload, std::span<std::uint8_t> out,
                              std::size_t pos);

// The LZVN payload of `input`, end-of-stream opcode included.
[[nodiscard]] std::vector<std::uint8_t> lzvnEncode(std::span<const std::uint8_t> input);

}  // namespace orvane::lzfse::detail
