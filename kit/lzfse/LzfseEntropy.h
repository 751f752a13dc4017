#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lzfse/LzfseFormat.h"

// Finite-state entropy coding as LZFSE uses it, and the two bit streams around it.
//
// A table of N states (a power of two) is built from normalised frequencies f[s] that sum to N:
// symbol s owns f[s] consecutive states. Decoding in state x emits the symbol that owns x and
// moves to delta + (the next k or k - 1 bits of the stream), where k makes f << k fall in
// [N, 2N). The encoder runs the same transitions backwards, so it works from the last symbol to
// the first and the decoder reads its bit stream from the end towards the start.
namespace orvane::lzfse::detail {

struct LiteralDecoderEntry {
    std::int16_t delta = 0;
    std::uint8_t symbol = 0;
    std::uint8_t stateBits = 0;
};

// A state of an L, M or D table: besides the next state it yields base + valueBits extra bits.
// The stream holds the state bits above the value bits, so both come from one read.
struct ValueDecoderEntry {
    std::int16_t delta = 0;
    std::uint8_t stateBits = 0;
    std::uint8_t valueBits = 0;
    std::int32_t base = 0;
};

struct EncoderEntry {
    std::int32_t s0 = 0;  // states at or above s0 write k bits, the others k - 1
    std::int32_t k = 0;
    std::int32_t delta0 = 0;  // next-state offsets for the two cases
    std::int32_t delta1 = 0;
};

// Whether `freq` is a usable table of `states` states: every frequency at most `states` and the
// sum exactly `states`.
[[nodiscard]] bool frequenciesFillStates(std::span<const std::uint16_t> freq, int states);

// Tables for frequencies that satisfy frequenciesFillStates; `table` has `states` entries.
void buildLiteralDecoder(std::span<const std::uint16_t> freq, int states,
                         std::span<LiteralDecoderEntry> table);
void buildValueDecoder(std::span<const std::uint16_t> freq, int states,
                       std::span<const std::uint8_t> extraBits, std::span<const std::int32_t> base,
                       std::span<ValueDecoderEntry> table);
void buildEncoder(std::span<const std::uint16_t> freq, int states, std::span<EncoderEntry> table);

// Scales symbol counts to frequencies that sum to `states`, keeping at least 1 for every symbol
// that occurs. All zero when no symbol occurs. The number of distinct symbols must not exceed
// `states`.
void normaliseFrequencies(std::span<const std::uint32_t> counts, int states,
                          std::span<std::uint16_t> freq);

// Reads a bit stream written forwards from its end: the last byte holds 8 + finalBits bits
// (finalBits in -7...0) and its unused high bits must be zero. Reading past the start of the
// stream fails the reader instead of inventing bits.
class BackwardBitReader final {
public:
    BackwardBitReader(std::span<const std::uint8_t> stream, int finalBits);

    // The next `n` bits (at most 32), most recent first; 0 once the reader has failed.
    std::uint32_t pull(int n) {
        if (!holds(n)) {
            failed_ = true;
            available_ = 0;
            return 0;
        }
        return take(n);
    }

    // Whether the next `n` bits (at most 56) are there, so that reads adding up to `n` bits can
    // use take() without a check each.
    bool holds(int n) {
        if (available_ < n) refill();
        return available_ >= n;
    }

    // The next `n` bits, which holds() has vouched for.
    std::uint32_t take(int n) {
        available_ -= n;
        return static_cast<std::uint32_t>((accumulator_ >> available_) & ((1ull << n) - 1));
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    void refill() {
        if (next_ - begin_ >= 8) {
            // Whole bytes up to 63 bits in one load: the byte just before `next_` is the most
            // recent, so it goes highest, as the little-endian word's top byte already is.
            const int bytes = (63 - available_) / 8;
            next_ -= bytes;
            const std::uint64_t word = load64(next_ + bytes - 8);
            accumulator_ = accumulator_ << (8 * bytes) | word >> (64 - 8 * bytes);
            available_ += 8 * bytes;
            return;
        }
        // At most 63 bits held, as in the word path: with 64, a read of no bits would shift the
        // accumulator by its whole width.
        while (available_ < 56 && next_ > begin_) {
            accumulator_ = accumulator_ << 8 | *--next_;
            available_ += 8;
        }
    }

    const std::uint8_t* begin_;
    const std::uint8_t* next_;
    std::uint64_t accumulator_ = 0;
    int available_ = 0;
    bool failed_ = false;
};

// Appends bits to `out` lowest first.
class ForwardBitWriter final {
public:
    explicit ForwardBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void push(std::uint32_t value, int n) {
        if (pending_ > 32) flush();
        accumulator_ |= static_cast<std::uint64_t>(value & ((1ull << n) - 1)) << pending_;
        pending_ += n;
    }

    // Writes the last partial byte and gives the finalBits a reader needs (-7...0).
    [[nodiscard]] int finish();

private:
    void flush() {
        while (pending_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            pending_ -= 8;
        }
    }

    std::vector<std::uint8_t>& out_;
    std::uint64_t accumulator_ = 0;
    int pending_ = 0;
};

// One FSE step of the encoder: writes the bits that lead the decoder from the new state back to
// `state`, and moves `state` to the state that decodes to the entry's symbol.
inline void encodeSymbol(int& state, const EncoderEntry& e, ForwardBitWriter& out) {
    const bool high = state >= e.s0;
    const int n = high ? e.k : e.k - 1;
    out.push(static_cast<std::uint32_t>(state), n);
    state = (high ? e.delta0 : e.delta1) + (state >> n);
}

}  // namespace orvane::lzfse::detail
