/*
 * Turns bytes into LZVN opcodes with a greedy single-pass match search, and back again with one
 * loop driven by a 256-entry table. The encoder passes each match, with the literals before it, to
 * the opcode writer, then adds the leftover literals and the terminator. Both directions keep a
 * current distance that starts at zero and changes only with an opcode that carries one, so
 * opcodes that omit it mean the same to both. The opcode forms share one byte's code space, so the
 * table, the length limits and the writer's branches have to change together.
 */
#include "lzfse/LzvnCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lzfse/LzfseFormat.h"

namespace orvane::lzfse::detail {
namespace {

enum class Op : std::uint8_t {
    smallDistance,     // LLMMMDDD DDDDDDDD: L 0-3, M 3-10, D up to 1535
    mediumDistance,    // 101LLMMM DDDDDDMM DDDDDDDD: L 0-3, M 3-34, D up to 16383
    largeDistance,     // LLMMM111 DDDDDDDD DDDDDDDD: L 0-3, M 3-10, D up to 65535
    previousDistance,  // LLMMM110: L 1-3, M 3-10
    smallMatch,        // 1111MMMM: M 1-15 at the previous distance
    largeMatch,        // 11110000 MMMMMMMM: M 16-271 at the previous distance
    smallLiteral,      // 1110LLLL: L 1-15
    largeLiteral,      // 11100000 LLLLLLLL: L 16-271
    nop,
    endOfStream,
    undefined,
};

// Ranges marked by their high bits are tested first, because their low three bits belong to a
// length or a literal count. The tests on `op & 7` hold only for what is left: 0xE7 means seven
// literals, although its low bits are 7.
constexpr std::array<Op, 256> opTable = [] {
    std::array<Op, 256> table{};
    for (int op = 0; op < 256; ++op) {
        Op kind;
        if (op >= 0xF0) {
            kind = op == 0xF0 ? Op::largeMatch : Op::smallMatch;
        } else if (op >= 0xE0) {
            kind = op == 0xE0 ? Op::largeLiteral : Op::smallLiteral;
        } else if (op >= 0xD0 || (op >= 0x70 && op < 0x80)) {
            kind = Op::undefined;
        } else if (op >= 0xA0 && op < 0xC0) {
            kind = Op::mediumDistance;
        } else if ((op & 7) == 7) {
            kind = Op::largeDistance;
        } else if ((op & 7) != 6) {
            kind = Op::smallDistance;
        } else if (op >= 0x40) {
            kind = Op::previousDistance;
        } else {
            // A previous-distance match without literals is spelled as a match opcode, so these
            // codes carry the stream's control opcodes instead.
            kind = op == 0x06                   ? Op::endOfStream
                   : (op == 0x0E || op == 0x16) ? Op::nop
                                                : Op::undefined;
        }
        table[static_cast<std::size_t>(op)] = kind;
    }
    return table;
}();

// The longest first match the distance opcodes can carry after `literals` literals: the codes
// above these lengths belong to the medium-distance, literal and match opcodes.
constexpr std::array<std::size_t, 4> maxFirstMatch = {10, 8, 6, 4};

constexpr std::size_t maxDistance = 65535;
constexpr std::size_t minMatch = 4;

// Use one Writer per payload: previous_ has to start at zero along with the decoder's distance.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    // Takes 1 to 271 bytes; 271 is stored as 255 in the second byte. An empty run would come out
    // as 0xE0, which announces the long form, so callers must skip it.
    void literalRun(std::span<const std::uint8_t> bytes) {
        const std::size_t n = bytes.size();
        if (n < 16) {
            out_.push_back(static_cast<std::uint8_t>(0xE0 | n));
        } else {
            out_.push_back(0xE0);
            out_.push_back(static_cast<std::uint8_t>(n - 16));
        }
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

    // Literals, then a match of `length` bytes at `distance`.
    void sequence(std::span<const std::uint8_t> literals, std::size_t length,
                  std::size_t distance) {
        // A distance opcode has two bits for its literal count, so longer runs go out on their own
        // first: 300 literals become runs of 271 and 29.
        while (literals.size() > 3) {
            const std::size_t run = std::min<std::size_t>(literals.size(), 271);
            literalRun(literals.first(run));
            literals = literals.subspan(run);
        }
        const auto l = static_cast<std::uint8_t>(literals.size());
        if (length == 0) {
            if (l > 0) literalRun(literals);
            return;
        }
        // The part of the match that the first opcode carries. The distance opcodes store first -
        // 3, so a nonzero length must be at least 3; lzvnEncode passes at least minMatch.
        std::size_t first = 0;
        if (distance == previous_ && l == 0) {
            first = 0;  // the match opcodes below reuse the distance directly
        } else if (distance == previous_) {
            first = std::min(length, maxFirstMatch[l]);
            out_.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | 6));
        } else if (distance < 1536 && length <= maxFirstMatch[l]) {
            // Below 1536 the high distance bits are 0 to 5, which keeps 6 and 7 free to mark the
            // previous and large distance forms. Longer matches take the medium form, which holds
            // up to 34 bytes.
            first = length;
            out_.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | distance >> 8));
            out_.push_back(static_cast<std::uint8_t>(distance));
        } else if (distance < 16384) {
            first = std::min<std::size_t>(length, 34);
            // The two low bits of first - 3 share a word with the distance, the upper three go
            // into the opcode. Two literals, length 20 and distance 2000 give 0xB4 0x41 0x1F.
            const std::size_t word = distance << 2 | ((first - 3) & 3);
            out_.push_back(static_cast<std::uint8_t>(0xA0 | l << 3 | (first - 3) >> 2));
            out_.push_back(static_cast<std::uint8_t>(word));
            out_.push_back(static_cast<std::uint8_t>(word >> 8));
        } else {
            first = std::min(length, maxFirstMatch[l]);
            out_.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | 7));
            out_.push_back(static_cast<std::uint8_t>(distance));
            out_.push_back(static_cast<std::uint8_t>(distance >> 8));
        }
        // The decoder copies an opcode's literals before its match, so they must precede the match
        // opcodes that extend it.
        out_.insert(out_.end(), literals.begin(), literals.end());
        previous_ = distance;
        // The rest reuses the distance just sent. Length 310 at a new distance of 2000 sends 34
        // above, then 271 and 5 as 0xF0 0xFF 0xF5.
        for (length -= first; length > 0;) {
            if (length < 16) {
                out_.push_back(static_cast<std::uint8_t>(0xF0 | length));
                length = 0;
            } else {
                const std::size_t run = std::min<std::size_t>(length, 271);
                out_.push_back(0xF0);
                out_.push_back(static_cast<std::uint8_t>(run - 16));
                length -= run;
            }
        }
    }

    void endOfStream() { out_.insert(out_.end(), {0x06, 0, 0, 0, 0, 0, 0, 0}); }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t previous_ = 0;
};

// The result indexes the 1 << 14 slots of `head`. Different words can share a slot, so a
// candidate's bytes still have to be compared.
std::uint32_t hash4(const std::uint8_t* p) {
    return (load32(p) * 2654435761u) >> 18;  // 14 bits
}

}  // namespace

// Needs `pos` <= out.size(), since the room left is an unsigned subtraction. `distance` outlives
// each turn of the loop for the opcodes that carry none.
bool lzvnDecode(std::span<const std::uint8_t> payload, std::span<std::uint8_t> out,
                std::size_t pos) {
    const std::uint8_t* src = payload.data();
    std::uint8_t* const dst = out.data();
    const std::size_t blockEnd = out.size();
    const std::size_t n = payload.size();
    std::size_t p = 0;
    std::size_t distance = 0;
    while (p < n) {
        const std::uint8_t op = src[p];
        std::size_t literals = 0;
        std::size_t length = 0;
        std::size_t opLength = 1;
        switch (opTable[op]) {
            case Op::smallDistance:
                opLength = 2;
                if (n - p < opLength) return false;
                literals = op >> 6;
                length = ((op >> 3) & 7) + 3;
                distance = static_cast<std::size_t>(op & 7) << 8 | src[p + 1];
                break;
            case Op::mediumDistance: {
                opLength = 3;
                if (n - p < opLength) return false;
                const std::uint16_t word = load16(src + p + 1);
                literals = (op >> 3) & 3;
                length = ((static_cast<std::size_t>(op & 7) << 2) | (word & 3)) + 3;
                distance = word >> 2;
                break;
            }
            case Op::largeDistance:
                opLength = 3;
                if (n - p < opLength) return false;
                literals = op >> 6;
                length = ((op >> 3) & 7) + 3;
                distance = load16(src + p + 1);
                break;
            case Op::previousDistance:
                literals = op >> 6;
                length = ((op >> 3) & 7) + 3;
                break;
            case Op::smallMatch: length = op & 15; break;
            case Op::largeMatch:
                opLength = 2;
                if (n - p < opLength) return false;
                length = src[p + 1] + 16u;
                break;
            case Op::smallLiteral: literals = op & 15; break;
            case Op::largeLiteral:
                opLength = 2;
                if (n - p < opLength) return false;
                literals = src[p + 1] + 16u;
                break;
            case Op::nop: break;
            case Op::endOfStream: return pos == blockEnd;
            case Op::undefined: return false;
        }
        p += opLength;
        // Multi-byte opcodes checked their size above, so p <= n here and n - p can't wrap.
        if (literals > n - p || literals > blockEnd - pos) return false;
        if (literals > 0) std::memcpy(dst + pos, src + p, literals);
        pos += literals;
        p += literals;
        if (length > 0) {
            // Tested after the literals have moved `pos`, so a match may start in its own opcode's
            // literals. Zero means that no distance has been sent yet.
            if (distance == 0 || distance > pos || length > blockEnd - pos) return false;
            // Byte by byte: a match may overlap the bytes it produces.
            for (std::size_t i = 0; i < length; ++i, ++pos)
                dst[pos] = dst[pos - distance];
        }
    }
    return false;  // no end-of-stream opcode
}

std::vector<std::uint8_t> lzvnEncode(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    out.reserve(input.size() + input.size() / 16 + 16);
    Writer writer(out);
    const std::uint8_t* data = input.data();
    const std::size_t n = input.size();
    std::array<std::int32_t, 1 << 14> head;
    // Position 0 is a valid candidate, so -1 marks an empty slot.
    head.fill(-1);

    std::size_t pos = 0;
    std::size_t pending = 0;  // start of the literals not yet written
    std::size_t lastDistance = 0;
    while (n >= minMatch && pos + minMatch <= n) {
        const std::uint32_t h = hash4(data + pos);
        const std::int32_t candidate = head[h];
        head[h] = static_cast<std::int32_t>(pos);
        std::size_t distance = 0;
        // The previous distance costs no distance bytes, so it is tried first.
        if (lastDistance != 0 && lastDistance <= pos &&
            load32(data + pos - lastDistance) == load32(data + pos)) {
            distance = lastDistance;
        } else if (candidate >= 0 && pos - static_cast<std::size_t>(candidate) <= maxDistance &&
                   load32(data + candidate) == load32(data + pos)) {
            distance = pos - static_cast<std::size_t>(candidate);
        }
        if (distance == 0) {
            ++pos;
            continue;
        }
        // The match may run into the bytes it covers: in eight equal bytes, position 1 matches at
        // distance 1 for 7 bytes.
        std::size_t length = minMatch;
        while (pos + length < n && data[pos + length] == data[pos + length - distance])
            ++length;
        writer.sequence(input.subspan(pending, pos - pending), length, distance);
        lastDistance = distance;
        const std::size_t end = pos + length;
        // Positions inside the match are indexed too, so later data can match them; hashing stops
        // where fewer than four bytes remain.
        for (++pos; pos < end && pos + minMatch <= n; ++pos)
            head[hash4(data + pos)] = static_cast<std::int32_t>(pos);
        pos = end;
        pending = end;
    }
    // Length 0 writes literals only, and nothing if the last match reached the end. Empty input
    // yields just the eight terminator bytes.
    writer.sequence(input.subspan(pending), 0, 0);
    writer.endOfStream();
    return out;
}

}  // namespace orvane::lzfse::detail
