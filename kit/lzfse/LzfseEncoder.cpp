#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "lzfse/Lzfse.h"
#include "lzfse/LzfseEntropy.h"
#include "lzfse/LzfseFormat.h"
#include "lzfse/LzfseMemory.h"
#include "lzfse/LzvnCodec.h"

namespace orvane::lzfse {
namespace {

using namespace detail;

// Below this size the table headers of an LZFSE block cost more than they save.
constexpr std::size_t lzvnThreshold = 4096;
constexpr std::size_t minMatch = 4;
constexpr int chainDepth = 32;  // a power of two, for the ring of each bucket
// Smaller tables stay in ordinary pages: a fresh huge page can cost more than the faults it saves.
constexpr std::size_t hugePageTable = std::size_t{8} << 20;
constexpr std::size_t prefetchDistance = 16;
// From this size on an input is coded as two halves at once (see writeLzfseHalves).
constexpr std::size_t parallelThreshold = std::size_t{1} << 20;
constexpr std::size_t goodEnoughMatch = 256;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Room for the coding of `inputBytes`, reserved before it starts: a block never takes more than
// its stored form, 8 bytes over its input, so the output seldom needs more and is then neither
// copied nor faulted in twice over as it grows.
std::size_t reservedOutput(std::size_t inputBytes) {
    return inputBytes + inputBytes / 1024 + 64;
}

void writeRaw(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t n =
            std::min<std::size_t>(bytes.size(), std::numeric_limits<std::uint32_t>::max());
        put32(out, magicRaw);
        put32(out, static_cast<std::uint32_t>(n));
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
    }
}

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// For each hash of a 4-byte prefix, the last chainDepth positions that had it, newest last in a
// ring. These are exactly the first chainDepth links of a hash chain, but the candidates of one
// position lie side by side in one or two cache lines instead of one line each: walking a chain
// waited on a cache miss per link, and that was most of the encoder's time.
class MatchFinder {
public:
    // Tables sized to the input, two to four slots a byte up to 2^16 buckets, so that small inputs
    // (the common replay package) do not pay for clearing megabytes. Searching starts at
    // `begin`, with the positions up to the longest distance before it already in place.
    MatchFinder(std::span<const std::uint8_t> data, std::size_t begin)
        : data_(data),
          hashBits_(std::clamp(static_cast<int>(std::bit_width(data.size())) - 4, 9, 16)),
          slotMemory_(slotBytes(hashBits_), slotBytes(hashBits_) >= hugePageTable),
          slots_(reinterpret_cast<std::uint32_t*>(slotMemory_.data())),
          newest_(std::size_t{1} << hashBits_, 0),
          inserted_(begin > maxDValue ? begin - maxDValue : 0) {
        insertUpTo(begin);
    }

    void insertUpTo(std::size_t pos) {
        for (; inserted_ < pos && inserted_ + minMatch <= data_.size(); ++inserted_) {
            // The bucket of a position a little ahead is fetched now, so that inserting and
            // searching there find it in cache.
            if (inserted_ + prefetchDistance + minMatch <= data_.size()) {
                __builtin_prefetch(bucket(hash(inserted_ + prefetchDistance)));
            }
            const std::size_t h = hash(inserted_);
            std::uint8_t& newest = newest_[h];
            newest = static_cast<std::uint8_t>((newest + 1) & (chainDepth - 1));
            slots_[h * chainDepth + newest] = static_cast<std::uint32_t>(inserted_ + 1);
        }
        inserted_ = std::max(inserted_, pos);
    }

    // The longest match for `pos` among earlier positions, preferring `repeat` (whose distance
    // costs almost nothing to code) when it is as long; none unless it is longer than
    // `longerThan` (below goodEnoughMatch), and then the same match as without that bound.
    Match find(std::size_t pos, std::size_t repeat, std::size_t longerThan = 0) const {
        // A distance of 0 marks the bound, which no candidate has matched yet.
        Match best{longerThan, 0};
        if (pos + minMatch > data_.size()) return {};
        if (repeat != 0 && repeat <= pos) {
            const std::size_t length = extend(pos, pos - repeat);
            if (length > best.length) best = {length, repeat};
        }
        const std::size_t h = hash(pos);
        const std::uint32_t* const candidates = bucket(h);
        for (int depth = 0; depth < chainDepth; ++depth) {
            const std::uint32_t candidate = candidates[(newest_[h] - depth) & (chainDepth - 1)];
            if (candidate == 0) break;
            const std::size_t c = candidate - 1;
            const std::size_t distance = pos - c;
            if (distance > maxDValue) break;
            if (best.length >= goodEnoughMatch) break;
            // A candidate that differs in the four bytes up to the one just past the best match
            // cannot beat it, and they cost much less than measuring the whole common run, which
            // a byte alone that happens to agree would start.
            if (best.length < minMatch || (pos + best.length < data_.size() &&
                                           load32(data_.data() + c + best.length - 3) ==
                                               load32(data_.data() + pos + best.length - 3))) {
                const std::size_t length = extend(pos, c);
                if (length > best.length) best = {length, distance};
            }
        }
        if (best.length < minMatch || best.distance == 0) return {};
        return best;
    }

private:
    // Each bucket of 32 positions fills two whole cache lines rather than three. The tables of
    // large inputs go into huge pages: a page fault per 4 KiB cost a sixth of the encoding there.
    static std::size_t slotBytes(int hashBits) {
        return (std::size_t{1} << hashBits) * chainDepth * sizeof(std::uint32_t);
    }

    std::size_t hash(std::size_t pos) const {
        return (load32(data_.data() + pos) * 2654435761u) >> (32 - hashBits_);
    }

    const std::uint32_t* bucket(std::size_t h) const { return slots_ + h * chainDepth; }

    // Length of the common run at `pos` and `from`, eight bytes at a time while it can.
    std::size_t extend(std::size_t pos, std::size_t from) const {
        const std::uint8_t* d = data_.data();
        std::size_t n = 0;
        while (pos + n + 8 <= data_.size()) {
            const std::uint64_t diff = load64(d + pos + n) ^ load64(d + from + n);
            if (diff != 0) return n + static_cast<std::size_t>(std::countr_zero(diff) / 8);
            n += 8;
        }
        while (pos + n < data_.size() && d[from + n] == d[pos + n])
            ++n;
        return n;
    }

    std::span<const std::uint8_t> data_;
    int hashBits_;
    LargeBuffer slotMemory_;
    // chainDepth per hash: a position plus one, 0 where none yet
    std::uint32_t* slots_;
    std::vector<std::uint8_t> newest_;  // the slot of each bucket written last
    std::size_t inserted_;
};

// The symbol of every L or M value: the last whose base is at most the value. Looked up rather
// than searched, since each entry of a block needs three symbols twice.
template <std::size_t N, std::uint32_t maxValue>
constexpr std::array<std::uint8_t, maxValue + 1> symbolTable(
    const std::array<std::int32_t, N>& base) {
    std::array<std::uint8_t, maxValue + 1> table{};
    std::size_t symbol = 0;
    for (std::size_t v = 0; v <= maxValue; ++v) {
        while (symbol + 1 < N && static_cast<std::size_t>(base[symbol + 1]) <= v)
            ++symbol;
        table[v] = static_cast<std::uint8_t>(symbol);
    }
    return table;
}

constexpr auto lSymbolOf = symbolTable<lSymbols, maxLValue>(lBaseValue);
constexpr auto mSymbolOf = symbolTable<mSymbols, maxMValue>(mBaseValue);

// D bases come four to each extra-bit count e >= 1: symbol 4e + k starts at 2^(e+2) - 4 + k 2^e.
std::size_t dSymbolOf(std::uint32_t d) {
    if (d < 4) return d;
    const int e = static_cast<int>(std::bit_width(d + 4)) - 3;
    return static_cast<std::size_t>(4 * e) + ((d + 4 - (1u << (e + 2))) >> e);
}

struct LSymbol {
    static std::size_t of(std::uint32_t v) { return lSymbolOf[v]; }
};
struct MSymbol {
    static std::size_t of(std::uint32_t v) { return mSymbolOf[v]; }
};
struct DSymbol {
    static std::size_t of(std::uint32_t v) { return dSymbolOf(v); }
};

// Codes a value as its symbol's FSE step with the extra bits below the state bits.
template <typename Symbol, std::size_t N>
void encodeValue(std::uint32_t value, int& state, const std::array<std::int32_t, N>& base,
                 const std::array<std::uint8_t, N>& extraBits, std::span<const EncoderEntry> table,
                 ForwardBitWriter& out) {
    const std::size_t symbol = Symbol::of(value);
    out.push(value - static_cast<std::uint32_t>(base[symbol]), extraBits[symbol]);
    encodeSymbol(state, table[symbol], out);
}

// The packed header's prefix code for one frequency (see the decoder for the code table).
void putFrequency(std::uint16_t f, std::uint64_t& bits, int& count,
                  std::vector<std::uint8_t>& out) {
    std::uint32_t code;
    int length;
    if (f == 0) {
        code = 0, length = 2;
    } else if (f == 1) {
        code = 2, length = 2;
    } else if (f == 2) {
        code = 1, length = 3;
    } else if (f == 3) {
        code = 5, length = 3;
    } else if (f < 8) {
        code = static_cast<std::uint32_t>(f - 4) << 3 | 3, length = 5;
    } else if (f < 24) {
        code = static_cast<std::uint32_t>(f - 8) << 4 | 7, length = 8;
    } else {
        code = static_cast<std::uint32_t>(f - 24) << 4 | 15, length = 14;
    }
    bits |= static_cast<std::uint64_t>(code) << count;
    count += length;
    while (count >= 8) {
        out.push_back(static_cast<std::uint8_t>(bits));
        bits >>= 8;
        count -= 8;
    }
}

struct Lmd {
    std::uint32_t l;
    std::uint32_t m;
    std::uint32_t d;  // 0 for a literal-only entry, whose distance is never used
};

// One alphabet's normalised frequencies and the encoder table built from them.
template <std::size_t N>
struct SymbolCode {
    std::array<std::uint16_t, N> freq{};
    std::array<EncoderEntry, N> table{};
};

template <std::size_t N>
SymbolCode<N> symbolCode(const std::array<std::uint32_t, N>& counts, int states) {
    SymbolCode<N> code;
    normaliseFrequencies(counts, states, code.freq);
    buildEncoder(code.freq, states, code.table);
    return code;
}

struct BlockCodes {
    SymbolCode<literalSymbols> literal;
    SymbolCode<lSymbols> l;
    SymbolCode<mSymbols> m;
    SymbolCode<dSymbols> d;
};

// The packed header's frequency tables: L, M, D, then the literals, each frequency in the prefix
// code of putFrequency, the bits run together and the last byte zero-filled.
std::vector<std::uint8_t> packFrequencyTables(const BlockCodes& codes) {
    std::vector<std::uint8_t> tables;
    std::uint64_t pendingBits = 0;
    int pendingCount = 0;
    const auto put = [&](std::span<const std::uint16_t> freq) {
        for (const auto f : freq)
            putFrequency(f, pendingBits, pendingCount, tables);
    };
    put(codes.l.freq);
    put(codes.m.freq);
    put(codes.d.freq);
    put(codes.literal.freq);
    if (pendingCount > 0) tables.push_back(static_cast<std::uint8_t>(pendingBits));
    return tables;
}

// An entropy-coded stream and the finalBits its reader needs (see ForwardBitWriter::finish).
struct CodedStream {
    std::vector<std::uint8_t> bytes;
    int finalBits = 0;
};

// The (L, M, D) stream's three final states, where its decoder starts.
struct LmdStates {
    int l = 0;
    int m = 0;
    int d = 0;
};

// Gathers literals and (L, M, D) entries up to the per-block limits and writes each full block
// as "bvx2", or as stored bytes when that is smaller.
class BlockWriter {
public:
    BlockWriter(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out)
        : input_(input), out_(out) {}

    void add(std::span<const std::uint8_t> literals, std::size_t length, std::size_t distance) {
        while (literals.size() > maxLValue) {
            push(literals.first(maxLValue), 0, 0);
            literals = literals.subspan(maxLValue);
        }
        for (; length > maxMValue; length -= maxMValue) {
            push(literals, maxMValue, distance);
            literals = {};
        }
        if (length > 0 || !literals.empty()) push(literals, length, distance);
    }

    void finish() {
        if (!lmds_.empty()) writeBlock();
    }

private:
    void push(std::span<const std::uint8_t> literals, std::size_t length, std::size_t distance) {
        // Four literals of room stay free for the padding to a whole group.
        if (lmds_.size() == matchesPerBlock ||
            literals_.size() + literals.size() > literalsPerBlock - 4) {
            writeBlock();
        }
        literals_.insert(literals_.end(), literals.begin(), literals.end());
        lmds_.push_back({static_cast<std::uint32_t>(literals.size()),
                         static_cast<std::uint32_t>(length),
                         length > 0 ? static_cast<std::uint32_t>(distance) : 0});
        rawBytes_ += literals.size() + length;
    }

    void writeBlock() {
        const std::size_t before = out_.size();
        encodeBlock();
        const auto source = input_.subspan(blockStart_, rawBytes_);
        if (out_.size() - before >= 8 + rawBytes_) {
            out_.resize(before);
            writeRaw(out_, source);
        }
        blockStart_ += rawBytes_;
        rawBytes_ = 0;
        literals_.clear();
        lmds_.clear();
    }

    // One "bvx2" block of the gathered literals and entries: the fixed header, the packed
    // frequency tables, then the literal and (L, M, D) bit streams.
    void encodeBlock() {
        padLiteralsToWholeGroups();
        const std::vector<std::uint32_t> d = codedDistances();
        const BlockCodes codes = buildCodes(d);
        std::array<int, 4> literalState{};
        const CodedStream literals = encodeLiterals(codes.literal, literalState);
        LmdStates lmdState;
        const CodedStream lmds = encodeLmds(d, codes, lmdState);
        const std::vector<std::uint8_t> tables = packFrequencyTables(codes);

        const auto u64 = [](auto v) { return static_cast<std::uint64_t>(v); };
        put32(out_, magicV2);
        put32(out_, static_cast<std::uint32_t>(rawBytes_));
        put64(out_, u64(literals_.size()) | u64(literals.bytes.size()) << 20 |
                        u64(lmds_.size()) << 40 | u64(literals.finalBits + 7) << 60);
        put64(out_, u64(literalState[0]) | u64(literalState[1]) << 10 | u64(literalState[2]) << 20 |
                        u64(literalState[3]) << 30 | u64(lmds.bytes.size()) << 40 |
                        u64(lmds.finalBits + 7) << 60);
        put64(out_, u64(v2FixedHeaderBytes + tables.size()) | u64(lmdState.l) << 32 |
                        u64(lmdState.m) << 42 | u64(lmdState.d) << 52);
        out_.insert(out_.end(), tables.begin(), tables.end());
        out_.insert(out_.end(), literals.bytes.begin(), literals.bytes.end());
        out_.insert(out_.end(), lmds.bytes.begin(), lmds.bytes.end());
    }

    // Literals are decoded four at a time, so the count is padded to a whole (non-empty) group
    // with copies of a byte already in the table.
    void padLiteralsToWholeGroups() {
        const std::uint8_t pad = literals_.empty() ? 0 : literals_.back();
        while (literals_.empty() || literals_.size() % 4 != 0)
            literals_.push_back(pad);
    }

    // The D value each entry carries. A distance equal to the previous one is coded as 0.
    // Literal-only entries reuse it too; before any distance exists in the block they carry 1,
    // which any decoder accepts.
    [[nodiscard]] std::vector<std::uint32_t> codedDistances() const {
        std::vector<std::uint32_t> d(lmds_.size());
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < lmds_.size(); ++i) {
            std::uint32_t distance = lmds_[i].d;
            if (distance == 0) distance = previous != 0 ? previous : 1;
            d[i] = distance == previous ? 0 : distance;
            previous = distance;
        }
        return d;
    }

    // The four alphabets' codes, from how often each symbol occurs in this block.
    [[nodiscard]] BlockCodes buildCodes(std::span<const std::uint32_t> d) const {
        std::array<std::uint32_t, literalSymbols> literalCounts{};
        for (const auto b : literals_)
            ++literalCounts[b];
        std::array<std::uint32_t, lSymbols> lCounts{};
        std::array<std::uint32_t, mSymbols> mCounts{};
        std::array<std::uint32_t, dSymbols> dCounts{};
        for (std::size_t i = 0; i < lmds_.size(); ++i) {
            ++lCounts[LSymbol::of(lmds_[i].l)];
            ++mCounts[MSymbol::of(lmds_[i].m)];
            ++dCounts[DSymbol::of(d[i])];
        }
        return {symbolCode(literalCounts, literalStates), symbolCode(lCounts, lStates),
                symbolCode(mCounts, mStates), symbolCode(dCounts, dStates)};
    }

    // Both streams are written from the last symbol to the first, the order in which the
    // decoder's reads, taken from the end, meet them. `state` ends as the decoder's start.
    [[nodiscard]] CodedStream encodeLiterals(const SymbolCode<literalSymbols>& code,
                                             std::array<int, 4>& state) const {
        CodedStream stream;
        ForwardBitWriter bits(stream.bytes);
        for (std::size_t i = literals_.size(); i > 0; i -= 4) {
            for (std::size_t j = 4; j > 0; --j)
                encodeSymbol(state[j - 1], code.table[literals_[i - 5 + j]], bits);
        }
        stream.finalBits = bits.finish();
        return stream;
    }

    [[nodiscard]] CodedStream encodeLmds(std::span<const std::uint32_t> d, const BlockCodes& codes,
                                         LmdStates& state) const {
        CodedStream stream;
        ForwardBitWriter bits(stream.bytes);
        for (std::size_t i = lmds_.size(); i-- > 0;) {
            encodeValue<DSymbol>(d[i], state.d, dBaseValue, dExtraBits, codes.d.table, bits);
            encodeValue<MSymbol>(lmds_[i].m, state.m, mBaseValue, mExtraBits, codes.m.table, bits);
            encodeValue<LSymbol>(lmds_[i].l, state.l, lBaseValue, lExtraBits, codes.l.table, bits);
        }
        stream.finalBits = bits.finish();
        return stream;
    }

    std::span<const std::uint8_t> input_;
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> literals_;
    std::vector<Lmd> lmds_;
    std::size_t rawBytes_ = 0;
    std::size_t blockStart_ = 0;
};

// Codes data[begin, end) as LZFSE blocks appended to `out`, where `data` ends at `end`: matches
// end there, and may start anywhere before it up to the longest distance, including before
// `begin`. Coding a later part needs only the input, not what an earlier part chose.
void writeLzfseBlocks(std::span<const std::uint8_t> data, std::size_t begin,
                      std::vector<std::uint8_t>& out) {
    MatchFinder finder(data, begin);
    BlockWriter blocks(data.subspan(begin), out);
    std::size_t pos = begin;
    std::size_t pending = begin;
    std::size_t repeat = 0;
    while (pos + minMatch <= data.size()) {
        finder.insertUpTo(pos);
        Match match = finder.find(pos, repeat);
        if (match.length == 0) {
            ++pos;
            continue;
        }
        // One step of lazy matching: a longer match one byte on is worth a literal.
        while (pos + 1 + minMatch <= data.size()) {
            finder.insertUpTo(pos + 1);
            // Only a match longer than this one by two counts, so the search there can pass over
            // every candidate that cannot be.
            const std::size_t bound = match.length + 1 < goodEnoughMatch ? match.length + 1 : 0;
            const Match next = finder.find(pos + 1, repeat, bound);
            if (next.length <= match.length + 1) break;
            ++pos;
            match = next;
        }
        blocks.add(data.subspan(pending, pos - pending), match.length, match.distance);
        repeat = match.distance;
        pos += match.length;
        pending = pos;
    }
    blocks.add(data.subspan(pending), 0, 0);
    blocks.finish();
}

// A large input is coded as two halves side by side, the second on a thread of its own: the
// halves' blocks simply follow each other in the stream, and the second half still finds its
// matches in the first. Where the input is cut depends on its size alone, so the output is the
// same on any machine; without a thread to be had, the halves are coded one after the other.
void writeLzfseHalves(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    const std::size_t half = input.size() / 2;
    std::vector<std::uint8_t> second;
    second.reserve(reservedOutput(input.size() - half));
    std::exception_ptr secondFailed;
    {
        std::optional<std::jthread> worker;
        try {
            worker.emplace([&] {
                try {
                    writeLzfseBlocks(input, half, second);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
        writeLzfseBlocks(input.first(half), 0, out);
        if (!worker) writeLzfseBlocks(input, half, second);
    }
    if (secondFailed) std::rethrow_exception(secondFailed);
    out.insert(out.end(), second.begin(), second.end());
}

}  // namespace

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    out.reserve(reservedOutput(input.size()));
    if (input.size() < lzvnThreshold) {
        if (!input.empty()) {
            const auto payload = lzvnEncode(input);
            if (12 + payload.size() < 8 + input.size()) {
                put32(out, magicLzvn);
                put32(out, static_cast<std::uint32_t>(input.size()));
                put32(out, static_cast<std::uint32_t>(payload.size()));
                out.insert(out.end(), payload.begin(), payload.end());
            } else {
                writeRaw(out, input);
            }
        }
    } else if (input.size() < parallelThreshold) {
        writeLzfseBlocks(input, 0, out);
    } else {
        writeLzfseHalves(input, out);
    }
    put32(out, magicEnd);
    return out;
}

}  // namespace orvane::lzfse
