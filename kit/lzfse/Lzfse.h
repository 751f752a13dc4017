#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// LZFSE, the compression format of replay packages: one raw stream of blocks ending with "bvx$",
// with no header of ours around it, so streams made by any conforming LZFSE encoder decode here
// and ours decode anywhere.
namespace orvane::lzfse {

// Compresses `input`: inputs under 4 KiB as one LZVN block, larger ones as LZFSE blocks with
// packed tables ("bvx2"), falling back to a stored block whenever that is smaller. Empty input
// gives the end marker alone.
[[nodiscard]] std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input);

// Decompresses a whole stream: every block kind ("bvx-", "bvxn", "bvx1", "bvx2") up to the end
// marker, which must be the stream's last four bytes. Gives nullopt for a malformed or truncated
// stream and for one that would decode to more than `maxOutputBytes`; no more than that is ever
// allocated for output, whatever the stream claims.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decompress(
    std::span<const std::uint8_t> stream, std::size_t maxOutputBytes);

// The two steps of decompress, for a caller that provides the output memory itself (for
// example memory that is not zero-filled first). decodedSize walks the block headers alone:
// the size they declare in all, or nullopt when the blocks do not lead exactly to the end
// marker or declare more than `maxOutputBytes`. decompressInto then decodes into `out`,
// which must be of that size; false for a malformed stream, with `out` holding unspecified bytes.
[[nodiscard]] std::optional<std::size_t> decodedSize(std::span<const std::uint8_t> stream,
                                                     std::size_t maxOutputBytes);
[[nodiscard]] bool decompressInto(std::span<const std::uint8_t> stream,
                                  std::span<std::uint8_t> out);

// Decompresses a whole stream as decompress does, handing the output to `sink` in order in
// non-empty pieces, each valid during its call only, rather than keeping it: for a caller that
// passes the output on (to a file, say). Memory stays at a few MiB whatever the output's size,
// unless a single block is larger. The blocks' headers are checked first, so a truncated stream
// or one over `maxOutputBytes` fails before any piece goes out. False for any stream decompress
// refuses and when `sink` returns false; `sink` may have had part of the output by then.
[[nodiscard]] bool decompressPieces(std::span<const std::uint8_t> stream,
                                    std::size_t maxOutputBytes,
                                    const std::function<bool(std::span<const std::uint8_t>)>& sink);

}  // namespace orvane::lzfse
