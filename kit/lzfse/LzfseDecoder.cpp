#include <algorithm>
#include <array>
#include <cstring>

#include "lzfse/Lzfse.h"
#include "lzfse/LzfseEntropy.h"
#include "lzfse/LzfseFormat.h"
#include "lzfse/LzfseMemory.h"
#include "lzfse/LzvnCodec.h"

namespace orvane::lzfse {
namespace {

using namespace detail;

// The piece in which literals and matches are copied where the output has room.
constexpr std::size_t wideCopy = 16;

// How far back a match can reach: an LZFSE distance is at most maxDValue, an LZVN one 16 bits.
constexpr std::size_t farthestMatch = std::size_t{1} << 18;
static_assert(farthestMatch >= maxDValue);

// Counts of an LZFSE block never exceed the 20 bits the packed header gives them; the plain
// header's 32-bit fields are held to the same bound so no block can ask for more memory.
constexpr std::uint32_t maxBlockCount = (1u << 20) - 1;

struct BlockHeader {
    std::uint32_t rawBytes = 0;
    std::uint32_t literals = 0;
    std::uint32_t matches = 0;
    std::uint32_t literalPayloadBytes = 0;
    std::uint32_t lmdPayloadBytes = 0;
    int literalBits = 0;
    std::array<std::uint32_t, 4> literalState{};
    int lmdBits = 0;
    std::uint32_t lState = 0;
    std::uint32_t mState = 0;
    std::uint32_t dState = 0;
    std::array<std::uint16_t, lSymbols> lFreq{};
    std::array<std::uint16_t, mSymbols> mFreq{};
    std::array<std::uint16_t, dSymbols> dFreq{};
    std::array<std::uint16_t, literalSymbols> literalFreq{};
    std::size_t headerBytes = 0;

    // Every table in stream order, as both header forms store them.
    template <typename Visit>
    void forEachFrequency(Visit visit) {
        for (auto& f : lFreq)
            visit(f);
        for (auto& f : mFreq)
            visit(f);
        for (auto& f : dFreq)
            visit(f);
        for (auto& f : literalFreq)
            visit(f);
    }
};

// Frequencies in the packed header use a prefix code read lowest bit first: 00 -> 0, 10 -> 1,
// x01 -> 2 or 3, xx011 -> 4..7, xxxx0111 -> 8..23, ten bits then 1111 -> 24..1047.
int decodeFrequency(std::uint32_t bits, int& length) {
    if ((bits & 3) == 0) return length = 2, 0;
    if ((bits & 3) == 2) return length = 2, 1;
    if ((bits & 7) == 1) return length = 3, 2;
    if ((bits & 7) == 5) return length = 3, 3;
    if ((bits & 7) == 3) return length = 5, 4 + static_cast<int>((bits >> 3) & 3);
    if ((bits & 15) == 7) return length = 8, 8 + static_cast<int>((bits >> 4) & 15);
    return length = 14, 24 + static_cast<int>((bits >> 4) & 1023);
}

// A stream's last byte holds 8 + finalBits bits.
bool finalBitsInRange(std::int64_t finalBits) {
    return finalBits >= -7 && finalBits <= 0;
}

// The checks both header forms share, so that the decoder can trust every count, bit count and
// initial state it is handed. The states of an empty stream are never used, and are not judged.
bool fieldsInRange(const BlockHeader& h) {
    const auto below = [](std::uint32_t state, int states) {
        return state < static_cast<std::uint32_t>(states);
    };
    const bool literalStatesOk =
        h.literals == 0 || std::all_of(h.literalState.begin(), h.literalState.end(),
                                       [&](std::uint32_t s) { return below(s, literalStates); });
    const bool lmdStatesOk =
        h.matches == 0 ||
        (below(h.lState, lStates) && below(h.mState, mStates) && below(h.dState, dStates));
    return h.literals <= maxBlockCount && h.matches <= maxBlockCount &&
           finalBitsInRange(h.literalBits) && finalBitsInRange(h.lmdBits) && literalStatesOk &&
           lmdStatesOk;
}

std::optional<BlockHeader> readV2Header(std::span<const std::uint8_t> block) {
    if (block.size() < v2FixedHeaderBytes) return std::nullopt;
    const std::uint8_t* p = block.data();
    BlockHeader h;
    h.rawBytes = load32(p + 4);
    const std::uint64_t w0 = load64(p + 8);
    const std::uint64_t w1 = load64(p + 16);
    const std::uint64_t w2 = load64(p + 24);
    const auto field = [](std::uint64_t word, int shift, int bits) {
        return static_cast<std::uint32_t>((word >> shift) & ((1ull << bits) - 1));
    };
    h.literals = field(w0, 0, 20);
    h.literalPayloadBytes = field(w0, 20, 20);
    h.matches = field(w0, 40, 20);
    h.literalBits = static_cast<int>(field(w0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalState[static_cast<std::size_t>(i)] = field(w1, 10 * i, 10);
    h.lmdPayloadBytes = field(w1, 40, 20);
    h.lmdBits = static_cast<int>(field(w1, 60, 3)) - 7;
    h.headerBytes = field(w2, 0, 32);
    h.lState = field(w2, 32, 10);
    h.mState = field(w2, 42, 10);
    h.dState = field(w2, 52, 10);
    if (h.headerBytes < v2FixedHeaderBytes || h.headerBytes > block.size()) return std::nullopt;

    const std::uint8_t* src = p + v2FixedHeaderBytes;
    const std::uint8_t* const end = p + h.headerBytes;
    std::uint32_t accumulator = 0;
    int available = 0;
    bool ok = true;
    h.forEachFrequency([&](std::uint16_t& f) {
        while (src < end && available + 8 <= 32) {
            accumulator |= static_cast<std::uint32_t>(*src++) << available;
            available += 8;
        }
        int length = 0;
        const int value = decodeFrequency(accumulator, length);
        if (length > available) ok = false;
        f = static_cast<std::uint16_t>(value);
        accumulator >>= length;
        available -= length;
    });
    if (!ok || available >= 8 || src != end || !fieldsInRange(h)) return std::nullopt;
    return h;
}

std::optional<BlockHeader> readV1Header(std::span<const std::uint8_t> block) {
    if (block.size() < v1HeaderBytes) return std::nullopt;
    const std::uint8_t* p = block.data();
    BlockHeader h;
    h.rawBytes = load32(p + 4);
    const std::uint64_t payloadBytes = load32(p + 8);
    h.literals = load32(p + 12);
    h.matches = load32(p + 16);
    h.literalPayloadBytes = load32(p + 20);
    h.lmdPayloadBytes = load32(p + 24);
    // The bit counts are signed 32-bit fields of any value here; they are range-checked in 64
    // bits before anything does arithmetic on them.
    const std::int64_t literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (std::size_t i = 0; i < 4; ++i)
        h.literalState[i] = load16(p + 32 + 2 * i);
    const std::int64_t lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = load16(p + 44);
    h.mState = load16(p + 46);
    h.dState = load16(p + 48);
    const std::uint8_t* f = p + 50;
    h.forEachFrequency([&](std::uint16_t& value) {
        value = load16(f);
        f += 2;
    });
    h.headerBytes = v1HeaderBytes;
    if (!finalBitsInRange(literalBits) || !finalBitsInRange(lmdBits) ||
        payloadBytes != std::uint64_t{h.literalPayloadBytes} + h.lmdPayloadBytes) {
        return std::nullopt;
    }
    h.literalBits = static_cast<int>(literalBits);
    h.lmdBits = static_cast<int>(lmdBits);
    return fieldsInRange(h) ? std::optional{h} : std::nullopt;
}

struct ValueDecoder {
    std::span<const ValueDecoderEntry> table;
    std::uint32_t state;

    // `checked`: false once holds() has vouched for the bits of this read.
    template <bool checked>
    std::uint32_t next(BackwardBitReader& in) {
        const ValueDecoderEntry& e = table[state];
        const int n = e.stateBits + e.valueBits;
        const std::uint32_t bits = checked ? in.pull(n) : in.take(n);
        state = static_cast<std::uint32_t>(e.delta + static_cast<int>(bits >> e.valueBits));
        return static_cast<std::uint32_t>(e.base) + (bits & ((1u << e.valueBits) - 1));
    }
};

class LzfseBlockDecoder {
public:
    // Decodes the block whose header is `h` and whose two payloads follow it in `block` into
    // exactly h.rawBytes bytes of `out` from `pos` on, which the caller has checked fit.
    // `previousDistance` carries the distance that a D of 0 repeats.
    bool decode(const BlockHeader& h, std::span<const std::uint8_t> block,
                std::span<std::uint8_t> out, std::size_t pos, std::uint32_t& previousDistance) {
        const std::size_t payloadBytes =
            std::size_t{h.literalPayloadBytes} + std::size_t{h.lmdPayloadBytes};
        if (payloadBytes > block.size() - h.headerBytes) return false;
        const auto literalPayload = block.subspan(h.headerBytes, h.literalPayloadBytes);
        const auto lmdPayload =
            block.subspan(h.headerBytes + h.literalPayloadBytes, h.lmdPayloadBytes);
        return decodeLiterals(h, literalPayload) &&
               decodeMatches(h, lmdPayload, out, pos, previousDistance);
    }

private:
    bool decodeLiterals(const BlockHeader& h, std::span<const std::uint8_t> payload) {
        // Literals come in groups of four, one per interleaved state; a count that is not a
        // multiple of four still decodes its whole last group.
        // Every element is written below before it is read; the padding after the last group is
        // read by the wide copies of decodeMatches and never reaches the output.
        const std::size_t groups = (std::size_t{h.literals} + 3) & ~std::size_t{3};
        literals_.resize(groups + wideCopy);
        if (groups == 0) return true;
        if (!frequenciesFillStates(h.literalFreq, literalStates)) return false;
        buildLiteralDecoder(h.literalFreq, literalStates, literalTable_);
        BackwardBitReader in(payload, h.literalBits);
        std::array<std::uint32_t, 4> state = h.literalState;
        const auto group = [&]<bool checked>(std::size_t i) {
            for (std::size_t j = 0; j < 4; ++j) {
                const LiteralDecoderEntry& e = literalTable_[state[j]];
                literals_[i + j] = e.symbol;
                const std::uint32_t bits = checked ? in.pull(e.stateBits) : in.take(e.stateBits);
                state[j] = static_cast<std::uint32_t>(e.delta + static_cast<int>(bits));
            }
        };
        // A state of 1024 reads at most 10 bits, so one check covers a group of four.
        for (std::size_t i = 0; i < groups; i += 4) {
            if (in.holds(4 * 10)) {
                group.template operator()<false>(i);
            } else {
                group.template operator()<true>(i);
            }
        }
        return !in.failed();
    }

    bool decodeMatches(const BlockHeader& h, std::span<const std::uint8_t> payload,
                       std::span<std::uint8_t> out, std::size_t pos,
                       std::uint32_t& previousDistance) {
        if (h.matches > 0) {
            if (!frequenciesFillStates(h.lFreq, lStates) ||
                !frequenciesFillStates(h.mFreq, mStates) ||
                !frequenciesFillStates(h.dFreq, dStates)) {
                return false;
            }
            buildValueDecoder(h.lFreq, lStates, lExtraBits, lBaseValue, lTable_);
            buildValueDecoder(h.mFreq, mStates, mExtraBits, mBaseValue, mTable_);
            buildValueDecoder(h.dFreq, dStates, dExtraBits, dBaseValue, dTable_);
        }
        ValueDecoder l{lTable_, h.lState};
        ValueDecoder m{mTable_, h.mState};
        ValueDecoder d{dTable_, h.dState};
        BackwardBitReader in(payload, h.lmdBits);
        // `pos` is how far the output is written; bytes past the block belong to later blocks,
        // so a copy may spill into them before they are written.
        const std::size_t blockEnd = pos + h.rawBytes;
        std::uint8_t* const base = out.data();
        std::size_t literal = 0;
        for (std::uint32_t i = 0; i < h.matches; ++i) {
            // At most 6 + 8, 6 + 11 and 8 + 15 bits: one check covers the three reads.
            std::size_t literalCount;
            std::size_t matchLength;
            std::uint32_t distance;
            if (in.holds(54)) {
                literalCount = l.next<false>(in);
                matchLength = m.next<false>(in);
                distance = d.next<false>(in);
            } else {
                literalCount = l.next<true>(in);
                matchLength = m.next<true>(in);
                distance = d.next<true>(in);
            }
            if (distance != 0) previousDistance = distance;
            if (in.failed() || literalCount > h.literals - literal ||
                literalCount + matchLength > blockEnd - pos) {
                return false;
            }
            // The literals and the match are copied in whole 16-byte pieces where the output has
            // room for the overshoot: bytes written past the run are overwritten by what follows
            // (the match, a later entry or a later block) before anything reads them.
            if (out.size() - pos >= literalCount + wideCopy) {
                for (std::size_t done = 0; done < literalCount; done += wideCopy)
                    std::memcpy(base + pos + done, literals_.data() + literal + done, wideCopy);
            } else {
                std::memcpy(base + pos, literals_.data() + literal, literalCount);
            }
            pos += literalCount;
            literal += literalCount;
            if (matchLength == 0) continue;
            if (previousDistance == 0 || previousDistance > pos) return false;
            std::uint8_t* dst = base + pos;
            const std::uint8_t* src = dst - previousDistance;
            const std::size_t room = out.size() - pos - matchLength;
            if (previousDistance >= wideCopy && room >= wideCopy) {
                // Each piece's source lies wholly before its destination.
                for (std::size_t done = 0; done < matchLength; done += wideCopy)
                    std::memcpy(dst + done, src + done, wideCopy);
            } else if (previousDistance >= 8 && room >= 8) {
                for (std::size_t done = 0; done < matchLength; done += 8)
                    std::memcpy(dst + done, src + done, 8);
            } else {
                // Copied in runs no longer than the distance, so no run overlaps its own source;
                // a short distance repeats a pattern and the runs double as it grows.
                for (std::size_t done = 0; done < matchLength;) {
                    const std::size_t run =
                        std::min(matchLength - done, static_cast<std::size_t>(dst + done - src));
                    std::memcpy(dst + done, src, run);
                    done += run;
                }
            }
            pos += matchLength;
        }
        return pos == blockEnd;
    }

    std::vector<std::uint8_t> literals_;
    std::array<LiteralDecoderEntry, literalStates> literalTable_{};
    std::array<ValueDecoderEntry, lStates> lTable_{};
    std::array<ValueDecoderEntry, mStates> mTable_{};
    std::array<ValueDecoderEntry, dStates> dTable_{};
};

// Where a block ends and how many bytes it decodes to, from the fixed part of its header.
struct BlockExtent {
    std::uint32_t magic = 0;
    std::size_t rawBytes = 0;
    std::size_t streamBytes = 0;  // the header and payloads
};

std::optional<BlockExtent> extentOf(std::span<const std::uint8_t> block) {
    if (block.size() < 4) return std::nullopt;
    BlockExtent e{load32(block.data())};
    if (e.magic == magicEnd) return e.streamBytes = 4, e;
    if (block.size() < 8) return std::nullopt;
    e.rawBytes = load32(block.data() + 4);
    if (e.magic == magicRaw) {
        e.streamBytes = 8 + e.rawBytes;
    } else if (e.magic == magicLzvn) {
        if (block.size() < 12) return std::nullopt;
        e.streamBytes = 12 + std::size_t{load32(block.data() + 8)};
    } else if (e.magic == magicV2) {
        if (block.size() < v2FixedHeaderBytes) return std::nullopt;
        // A header shorter than its own fixed part would make the block end where it starts,
        // and the walk over the blocks would never move on.
        const std::size_t headerBytes = load64(block.data() + 24) & 0xFFFFFFFF;
        if (headerBytes < v2FixedHeaderBytes) return std::nullopt;
        e.streamBytes = headerBytes + ((load64(block.data() + 8) >> 20) & 0xFFFFF) +
                        ((load64(block.data() + 16) >> 40) & 0xFFFFF);
    } else if (e.magic == magicV1) {
        if (block.size() < v1HeaderBytes) return std::nullopt;
        e.streamBytes = v1HeaderBytes + std::size_t{load32(block.data() + 8)};
    } else {
        return std::nullopt;
    }
    if (e.streamBytes > block.size()) return std::nullopt;
    return e;
}

// The blocks of a stream in order, each decoded into memory the caller provides.
class BlockWalk {
public:
    explicit BlockWalk(std::span<const std::uint8_t> stream) : stream_(stream) {}

    // The extent of the next block (the end marker included), nullopt where none can start.
    std::optional<BlockExtent> next() {
        block_ = stream_.subspan(p_);
        const auto e = extentOf(block_);
        if (e) p_ += e->streamBytes;
        return e;
    }

    // After the end marker: whether it was the stream's last four bytes.
    [[nodiscard]] bool atEnd() const { return p_ == stream_.size(); }

    // Decodes the block that next() gave into `out` from `pos` on, where the caller has checked
    // that its raw bytes fit; its matches may reach any byte of `out` before `pos`.
    bool decode(const BlockExtent& e, std::span<std::uint8_t> out, std::size_t pos) {
        if (e.magic == magicRaw) {
            if (e.rawBytes > 0) std::memcpy(out.data() + pos, block_.data() + 8, e.rawBytes);
            return true;
        }
        if (e.magic == magicLzvn) {
            return lzvnDecode(block_.subspan(12, e.streamBytes - 12), out.first(pos + e.rawBytes),
                              pos);
        }
        const auto header = e.magic == magicV2 ? readV2Header(block_) : readV1Header(block_);
        return header && blockDecoder_.decode(*header, block_, out, pos, previousDistance_);
    }

private:
    std::span<const std::uint8_t> stream_;
    std::span<const std::uint8_t> block_;
    std::size_t p_ = 0;
    LzfseBlockDecoder blockDecoder_;
    std::uint32_t previousDistance_ = 0;
};

}  // namespace

std::optional<std::size_t> decodedSize(std::span<const std::uint8_t> stream,
                                       std::size_t maxOutputBytes) {
    BlockWalk walk(stream);
    std::size_t total = 0;
    for (;;) {
        const auto e = walk.next();
        if (!e) return std::nullopt;
        if (e->magic == magicEnd) return walk.atEnd() ? std::optional{total} : std::nullopt;
        if (e->rawBytes > maxOutputBytes - total) return std::nullopt;
        total += e->rawBytes;
    }
}

bool decompressInto(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
    BlockWalk walk(stream);
    std::size_t pos = 0;
    for (;;) {
        const auto e = walk.next();
        if (!e) return false;
        if (e->magic == magicEnd) return walk.atEnd() && pos == out.size();
        if (e->rawBytes > out.size() - pos || !walk.decode(*e, out, pos)) return false;
        pos += e->rawBytes;
    }
}

bool decompressPieces(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes,
                      const std::function<bool(std::span<const std::uint8_t>)>& sink) {
    const auto total = decodedSize(stream, maxOutputBytes);
    if (!total) return false;
    // The window holds the output that matches may still reach, then the blocks decoded since
    // the last piece went out. One huge page holds it for a large output, so it is faulted in
    // once and stays in cache while the output passes through it; a small output needs no more
    // than its own size.
    constexpr std::size_t windowBytes = std::size_t{2} << 20;
    std::size_t capacity = std::min(windowBytes, *total + wideCopy);
    LargeBuffer window(capacity, capacity == windowBytes);
    std::size_t pos = 0;
    std::size_t sent = 0;
    const auto send = [&] {
        const bool ok = pos == sent || sink({window.data() + sent, pos - sent});
        sent = pos;
        return ok;
    };
    BlockWalk walk(stream);
    for (;;) {
        const auto e = walk.next();
        if (!e) return false;
        if (e->magic == magicEnd) return walk.atEnd() && send();
        if (e->rawBytes > capacity - pos) {
            if (!send()) return false;
            const std::size_t kept = std::min(pos, farthestMatch);
            std::memmove(window.data(), window.data() + pos - kept, kept);
            pos = sent = kept;
            // A block larger than the window gets one of its own size (the headers were held
            // to maxOutputBytes), with the bytes before it.
            if (e->rawBytes > capacity - pos) {
                capacity = pos + e->rawBytes + wideCopy;
                LargeBuffer larger(capacity, true);
                std::memcpy(larger.data(), window.data(), pos);
                window = std::move(larger);
            }
        }
        if (!walk.decode(*e, {window.data(), capacity}, pos)) return false;
        pos += e->rawBytes;
    }
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream,
                                                    std::size_t maxOutputBytes) {
    const auto size = decodedSize(stream, maxOutputBytes);
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> out(*size);
    if (!decompressInto(stream, out)) return std::nullopt;
    return out;
}

}  // namespace orvane::lzfse
