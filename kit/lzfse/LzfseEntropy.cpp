#include "lzfse/LzfseEntropy.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace orvane::lzfse::detail {
namespace {

// The shift that puts f << k in [states, 2 * states).
int shiftFor(int f, int states) {
    return std::countl_zero(static_cast<std::uint32_t>(f)) -
           std::countl_zero(static_cast<std::uint32_t>(states));
}

// Walks the states of every symbol in order and gives, for state j of a symbol of frequency f,
// the number of bits the decoder reads and the offset it adds. The first j0 states read k bits
// and land in [f << k - N, N); the rest read k - 1 bits and land in [0, f << k - N).
template <typename Visit>
void forEachState(std::span<const std::uint16_t> freq, int states, Visit visit) {
    int index = 0;
    for (std::size_t symbol = 0; symbol < freq.size(); ++symbol) {
        const int f = freq[symbol];
        if (f == 0) continue;
        const int k = shiftFor(f, states);
        const int j0 = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j, ++index) {
            if (j < j0) {
                visit(index, symbol, k, ((f + j) << k) - states);
            } else {
                visit(index, symbol, k - 1, (j - j0) << (k - 1));
            }
        }
    }
}

}  // namespace

bool frequenciesFillStates(std::span<const std::uint16_t> freq, int states) {
    int sum = 0;
    for (const auto f : freq) {
        if (f > states) return false;
        sum += f;
    }
    return sum == states;
}

void buildLiteralDecoder(std::span<const std::uint16_t> freq, int states,
                         std::span<LiteralDecoderEntry> table) {
    forEachState(freq, states, [&](int index, std::size_t symbol, int bits, int delta) {
        table[static_cast<std::size_t>(index)] = {static_cast<std::int16_t>(delta),
                                                  static_cast<std::uint8_t>(symbol),
                                                  static_cast<std::uint8_t>(bits)};
    });
}

void buildValueDecoder(std::span<const std::uint16_t> freq, int states,
                       std::span<const std::uint8_t> extraBits, std::span<const std::int32_t> base,
                       std::span<ValueDecoderEntry> table) {
    forEachState(freq, states, [&](int index, std::size_t symbol, int bits, int delta) {
        table[static_cast<std::size_t>(index)] = {static_cast<std::int16_t>(delta),
                                                  static_cast<std::uint8_t>(bits),
                                                  extraBits[symbol], base[symbol]};
    });
}

void buildEncoder(std::span<const std::uint16_t> freq, int states, std::span<EncoderEntry> table) {
    int offset = 0;
    for (std::size_t symbol = 0; symbol < freq.size(); ++symbol) {
        const int f = freq[symbol];
        if (f == 0) continue;
        const int k = shiftFor(f, states);
        EncoderEntry& e = table[symbol];
        e.s0 = (f << k) - states;
        e.k = k;
        e.delta0 = offset - f + (states >> k);
        // With k == 0 the symbol owns every state and every state is at or above s0 == 0.
        e.delta1 = k > 0 ? offset - f + (states >> (k - 1)) : 0;
        offset += f;
    }
}

void normaliseFrequencies(std::span<const std::uint32_t> counts, int states,
                          std::span<std::uint16_t> freq) {
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    std::fill(freq.begin(), freq.end(), std::uint16_t{0});
    if (total == 0) return;

    // Largest remainder: floor of the exact share (at least 1), then the states left over go to
    // the symbols that lost most to rounding; an overshoot caused by the 1s is taken back from
    // the largest frequencies, which lose least relative precision.
    std::vector<std::pair<double, std::size_t>> remainders;
    int sum = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] == 0) continue;
        const double exact = static_cast<double>(counts[s]) * states / static_cast<double>(total);
        const int f = std::max(1, static_cast<int>(exact));
        freq[s] = static_cast<std::uint16_t>(f);
        sum += f;
        remainders.emplace_back(exact - f, s);
    }
    std::sort(remainders.begin(), remainders.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; sum < states; i = (i + 1) % remainders.size(), ++sum) {
        ++freq[remainders[i].second];
    }
    while (sum > states) {
        const auto largest = std::max_element(freq.begin(), freq.end());
        --*largest;
        --sum;
    }
}

BackwardBitReader::BackwardBitReader(std::span<const std::uint8_t> stream, int finalBits)
    : begin_(stream.data()), next_(stream.data() + stream.size()) {
    if (stream.empty()) return;
    const std::uint8_t last = *--next_;
    if (finalBits < -7 || finalBits > 0 || (last >> (8 + finalBits)) != 0) {
        failed_ = true;
        return;
    }
    accumulator_ = last;
    available_ = 8 + finalBits;
}

int ForwardBitWriter::finish() {
    flush();
    if (pending_ == 0) return 0;
    out_.push_back(static_cast<std::uint8_t>(accumulator_));
    const int finalBits = pending_ - 8;
    accumulator_ = 0;
    pending_ = 0;
    return finalBits;
}

}  // namespace orvane::lzfse::detail
