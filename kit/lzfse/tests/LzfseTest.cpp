#include "lzfse/Lzfse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "ExactBytes.h"
#include "LzfseTestData.h"

namespace lzfse = orvane::lzfse;
using orvane::test::ExactBytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t unlimited = std::size_t{1} << 30;

std::string magicOf(const Bytes& stream) {
    return stream.size() < 4 ? "" : std::string(stream.begin(), stream.begin() + 4);
}

// Every block magic of a stream we wrote, walking the block sizes of the header forms we write.
std::vector<std::string> blockKinds(const Bytes& s) {
    std::vector<std::string> kinds;
    std::size_t p = 0;
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::size_t>(s[at] | s[at + 1] << 8 | s[at + 2] << 16) |
               static_cast<std::size_t>(s[at + 3]) << 24;
    };
    while (p + 4 <= s.size()) {
        const std::string kind(s.begin() + static_cast<std::ptrdiff_t>(p),
                               s.begin() + static_cast<std::ptrdiff_t>(p + 4));
        kinds.push_back(kind);
        if (kind == "bvx$") break;
        if (kind == "bvx-") {
            p += 8 + u32(p + 4);
        } else if (kind == "bvxn") {
            p += 12 + u32(p + 8);
        } else if (kind == "bvx2") {
            const std::uint64_t w0 = u32(p + 8) | static_cast<std::uint64_t>(u32(p + 12)) << 32;
            const std::uint64_t w1 = u32(p + 16) | static_cast<std::uint64_t>(u32(p + 20)) << 32;
            p += u32(p + 24) + ((w0 >> 20) & 0xFFFFF) + ((w1 >> 40) & 0xFFFFF);
        } else {
            break;
        }
    }
    return kinds;
}

Bytes pseudoRandom(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// Bytes drawn from a 64-symbol alphabet: they compress as literals (6 bits each) but hardly ever
// repeat four bytes, so a block fills with literals long before it fills with matches.
Bytes narrowRandom(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>('0' + rng() % 64);
    return out;
}

// Words from a small vocabulary with random numbers between them: compressible, with many short
// matches at many distances, as JSON replays are.
Bytes wordSoup(std::size_t n, std::uint32_t seed) {
    static const char* words[] = {"truss ",     "arch ",     "line ",          "array ",
                                  "subwoofer ", "\"tSec\":", "haze ",          "beam ",
                                  "golden ",    "strobe ",   "{\"actionTag\":"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const std::string word = words[rng() % std::size(words)];
        out.insert(out.end(), word.begin(), word.end());
        if (rng() % 3 == 0) {
            const std::string number = std::to_string(rng() % 100000);
            out.insert(out.end(), number.begin(), number.end());
        }
    }
    out.resize(n);
    return out;
}

// Rewrites every packed ("bvx2") block header of a stream as the plain "bvx1" record: the same
// counts, states and frequencies in fixed-width fields. Empty when the stream holds another kind
// of block.
Bytes withPlainHeaders(const Bytes& packed) {
    Bytes plain;
    std::size_t p = 0;
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(packed[at] | packed[at + 1] << 8 | packed[at + 2] << 16) |
               static_cast<std::uint32_t>(packed[at + 3]) << 24;
    };
    const auto u64 = [&](std::size_t at) {
        return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32;
    };
    const auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            plain.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    while (true) {
        const std::string kind(packed.begin() + static_cast<std::ptrdiff_t>(p),
                               packed.begin() + static_cast<std::ptrdiff_t>(p + 4));
        if (kind == "bvx$") break;
        if (kind != "bvx2") return {};
        const std::uint64_t w0 = u64(p + 8), w1 = u64(p + 16), w2 = u64(p + 24);
        const auto field = [](std::uint64_t w, int shift, int bits) {
            return (w >> shift) & ((1ull << bits) - 1);
        };
        const std::size_t headerBytes = field(w2, 0, 32);
        const std::size_t literalPayload = field(w0, 20, 20);
        const std::size_t lmdPayload = field(w1, 40, 20);
        // The packed frequencies, decoded with the same prefix code the format defines.
        std::vector<std::uint16_t> freq;
        std::uint64_t bits = 0;
        int count = 0;
        std::size_t q = p + 32;
        while (freq.size() < 360) {
            while (count <= 48 && q < p + headerBytes) {
                bits |= static_cast<std::uint64_t>(packed[q++]) << count;
                count += 8;
            }
            int n;
            std::uint16_t v;
            if ((bits & 3) == 0)
                n = 2, v = 0;
            else if ((bits & 3) == 2)
                n = 2, v = 1;
            else if ((bits & 7) == 1)
                n = 3, v = 2;
            else if ((bits & 7) == 5)
                n = 3, v = 3;
            else if ((bits & 7) == 3)
                n = 5, v = static_cast<std::uint16_t>(4 + ((bits >> 3) & 3));
            else if ((bits & 15) == 7)
                n = 8, v = static_cast<std::uint16_t>(8 + ((bits >> 4) & 15));
            else
                n = 14, v = static_cast<std::uint16_t>(24 + ((bits >> 4) & 1023));
            freq.push_back(v);
            bits >>= n;
            count -= n;
        }
        put(0x31787662, 4);
        put(u32(p + 4), 4);
        put(literalPayload + lmdPayload, 4);
        put(field(w0, 0, 20), 4);
        put(field(w0, 40, 20), 4);
        put(literalPayload, 4);
        put(lmdPayload, 4);
        put(static_cast<std::uint32_t>(static_cast<int>(field(w0, 60, 3)) - 7), 4);
        for (int i = 0; i < 4; ++i)
            put(field(w1, 10 * i, 10), 2);
        put(static_cast<std::uint32_t>(static_cast<int>(field(w1, 60, 3)) - 7), 4);
        put(field(w2, 32, 10), 2);
        put(field(w2, 42, 10), 2);
        put(field(w2, 52, 10), 2);
        for (const auto f : freq)
            put(f, 2);
        put(0, 2);  // the record's padding to a multiple of four bytes
        const auto payload = packed.begin() + static_cast<std::ptrdiff_t>(p + headerBytes);
        plain.insert(plain.end(), payload,
                     payload + static_cast<std::ptrdiff_t>(literalPayload + lmdPayload));
        p += headerBytes + literalPayload + lmdPayload;
    }
    put(0x24787662, 4);
    return plain;
}

// decompressPieces with its pieces joined, or nullopt when it fails; `pieces` counts the calls,
// and an empty piece (which the contract rules out) fails the test.
std::optional<Bytes> joinedPieces(std::span<const std::uint8_t> stream, std::size_t limit,
                                  std::size_t* pieces = nullptr) {
    Bytes joined;
    std::size_t calls = 0;
    const bool ok = lzfse::decompressPieces(stream, limit, [&](std::span<const std::uint8_t> p) {
        EXPECT_FALSE(p.empty());
        joined.insert(joined.end(), p.begin(), p.end());
        ++calls;
        return true;
    });
    if (pieces) *pieces = calls;
    return ok ? std::optional{joined} : std::nullopt;
}

}  // namespace

TEST(Lzfse, DecodesEveryReferenceStreamByteForByte) {
    for (const char* name : {"tiny.bin", "lzvn_json_1k.json", "replay_small.json",
                             "replay_medium.json", "text_repeat.txt", "mixed_200k.bin"}) {
        SCOPED_TRACE(name);
        const Bytes original = readTestFile(name);
        const Bytes stream = readTestFile(std::string(name) + ".lzfse");
        ASSERT_FALSE(original.empty());
        const auto decoded = lzfse::decompress(stream, unlimited);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, original);
        EXPECT_EQ(joinedPieces(stream, unlimited), original);
        // The limit is inclusive: exactly the decoded size is enough, one byte less is not.
        EXPECT_TRUE(lzfse::decompress(stream, original.size()).has_value());
        EXPECT_FALSE(lzfse::decompress(stream, original.size() - 1).has_value());
        std::size_t pieces = 0;
        EXPECT_FALSE(joinedPieces(stream, original.size() - 1, &pieces).has_value());
        EXPECT_EQ(pieces, 0u);
        // The headers alone give the size; memory of any other size is refused, not overrun.
        EXPECT_EQ(lzfse::decodedSize(stream, unlimited), original.size());
        Bytes larger(original.size() + 1);
        EXPECT_FALSE(lzfse::decompressInto(stream, larger));
        EXPECT_FALSE(lzfse::decompressInto(stream, std::span(larger).first(original.size() - 1)));
    }
}

TEST(Lzfse, EncodesTheVectorsWithTheBlockKindsAGoodEncoderPicks) {
    struct Case {
        const char* name;
        const char* firstBlock;
    };
    for (const Case c : {Case{"tiny.bin", "bvx-"}, Case{"lzvn_json_1k.json", "bvxn"},
                         Case{"replay_small.json", "bvxn"}, Case{"replay_medium.json", "bvx2"},
                         Case{"text_repeat.txt", "bvx2"}, Case{"mixed_200k.bin", "bvx2"}}) {
        SCOPED_TRACE(c.name);
        const Bytes original = readTestFile(c.name);
        const Bytes reference = readTestFile(std::string(c.name) + ".lzfse");
        const Bytes ours = lzfse::compress(original);
        EXPECT_EQ(magicOf(ours), c.firstBlock);
        EXPECT_EQ(blockKinds(ours).back(), "bvx$");
        EXPECT_EQ(lzfse::decompress(ours, unlimited), original);
        // Within a fifth of the platform encoder's size: a weak parse or a wasteful table shows.
        EXPECT_LE(ours.size(), reference.size() + reference.size() / 5);
    }
}

TEST(Lzfse, RoundTripsInputsThatStressBlockLimitsAndValueRanges) {
    struct Case {
        const char* what;
        Bytes input;
    };
    Bytes longLiteralRuns = pseudoRandom(9000, 7);
    const Bytes tail = wordSoup(9000, 8);
    longLiteralRuns.insert(longLiteralRuns.end(), tail.begin(), tail.end());
    Bytes farRepeat = pseudoRandom(200000, 9);  // a second copy 200,000 bytes back
    farRepeat.insert(farRepeat.end(), farRepeat.begin(), farRepeat.begin() + 5000);
    // Large inputs are coded as two halves: the second half opens with a copy of the end of the
    // first, so its first matches reach back across the cut.
    Bytes acrossTheCut = pseudoRandom(700000, 10);
    acrossTheCut.insert(acrossTheCut.end(), acrossTheCut.end() - 150000, acrossTheCut.end());
    const Bytes rest = pseudoRandom(550000, 11);
    acrossTheCut.insert(acrossTheCut.end(), rest.begin(), rest.end());
    acrossTheCut.resize(1400000);
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"just under the LZVN limit", wordSoup(4095, 1)},
        {"just at the LZVN limit", wordSoup(4096, 2)},
        {"incompressible, stored", pseudoRandom(100000, 3)},
        {"one long run: matches past the longest M", Bytes(300000, 'x')},
        {"more literals than one block holds", narrowRandom(150000, 4)},
        {"more matches than one block holds", wordSoup(400000, 5)},
        {"literal runs longer than the longest L", longLiteralRuns},
        {"a match near the longest distance", farRepeat},
        {"small LZVN input with every distance opcode", wordSoup(4000, 6)},
        {"large, in halves: matches cut short at the half", wordSoup(1500001, 12)},
        {"large, in halves: the second half copies the first", acrossTheCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes stream = lzfse::compress(c.input);
        const auto decoded = lzfse::decompress(stream, unlimited);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.input);
        // Stored blocks of at most one block's worth of literals each: 8 bytes per 40,000.
        EXPECT_LE(stream.size(), c.input.size() + 8 * (c.input.size() / 39996 + 1) + 12);
    }
    for (const Bytes& input : {wordSoup(400000, 5), narrowRandom(150000, 4)}) {
        const auto kinds = blockKinds(lzfse::compress(input));
        EXPECT_GT(std::count(kinds.begin(), kinds.end(), "bvx2"), 1);
    }
    // The copy behind the cut is found: it costs a few bytes, not 150,000.
    EXPECT_LT(lzfse::compress(acrossTheCut).size(), acrossTheCut.size() - 149000);
    EXPECT_EQ(blockKinds(lzfse::compress(Bytes{})), std::vector<std::string>{"bvx$"});
    EXPECT_EQ(blockKinds(lzfse::compress(pseudoRandom(100000, 3))).front(), "bvx-");
}

// The decoder copies literals and matches in pieces that may run past their end while the
// output has room, and exactly near its end: runs of every length class ending at the last byte
// or a few bytes before it, with distances on both sides of the piece sizes, must come back
// whole, decoded into memory of exactly the output's size.
TEST(Lzfse, RoundTripsCopiesThatEndAtOrNearTheEndOfTheOutput) {
    for (const std::size_t distance : {1u, 3u, 7u, 8u, 12u, 15u, 16u, 17u, 40u}) {
        for (const std::size_t length : {4u, 15u, 16u, 17u, 33u}) {
            for (const std::size_t tail : {0u, 1u, 15u, 16u, 17u}) {
                SCOPED_TRACE(std::to_string(distance) + " " + std::to_string(length) + " " +
                             std::to_string(tail));
                Bytes input = narrowRandom(5000 + distance, static_cast<std::uint32_t>(length));
                for (std::size_t i = 0; i < length; ++i)
                    input.push_back(input[input.size() - distance]);
                const Bytes literals = narrowRandom(tail, static_cast<std::uint32_t>(tail + 99));
                input.insert(input.end(), literals.begin(), literals.end());
                const Bytes stream = lzfse::compress(input);
                ASSERT_EQ(magicOf(stream), "bvx2");
                std::vector<std::uint8_t> out(input.size());
                ASSERT_TRUE(lzfse::decompressInto(stream, out));
                EXPECT_EQ(out, input);
            }
        }
    }
}

TEST(Lzfse, RejectsDamagedStreamsWithoutReadingOrWritingOutOfBounds) {
    const Bytes original = readTestFile("replay_medium.json");
    for (const char* name :
         {"replay_medium.json.lzfse", "replay_small.json.lzfse", "tiny.bin.lzfse"}) {
        SCOPED_TRACE(name);
        const Bytes stream = readTestFile(name);
        // Every proper prefix is a truncated stream, each in an allocation of its own size.
        for (std::size_t n = 0; n < stream.size(); ++n) {
            const ExactBytes prefix({stream.data(), n});
            EXPECT_FALSE(lzfse::decompress(prefix.span(), unlimited).has_value()) << n;
            // The headers are checked before any output goes out.
            std::size_t pieces = 0;
            EXPECT_FALSE(joinedPieces(prefix.span(), unlimited, &pieces).has_value()) << n;
            EXPECT_EQ(pieces, 0u) << n;
        }
        Bytes trailing = stream;
        trailing.push_back(0);
        EXPECT_FALSE(lzfse::decompress(ExactBytes(trailing).span(), unlimited).has_value());
    }

    const auto patched = [](Bytes s, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
        return s;
    };
    const Bytes lzvn = readTestFile("replay_small.json.lzfse");
    const Bytes v2 = readTestFile("replay_medium.json.lzfse");
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"unknown magic", {'b', 'v', 'x', '7', 0, 0, 0, 0, 'b', 'v', 'x', '$'}},
        {"stored block longer than the stream", {'b', 'v', 'x', '-', 9, 0, 0, 0, 1, 2, 3, 4}},
        {"LZVN undefined opcode", patched(lzvn, 12, {0x1E})},
        {"LZVN match before the first byte", patched(lzvn, 12, {0x00, 0x01})},
        {"LZVN payload size past the stream", patched(lzvn, 8, {0xFF, 0xFF, 0, 0})},
        {"LZVN raw size that the payload does not fill", patched(lzvn, 4, {0x38, 0x01})},
        {"LZFSE raw size that the matches do not fill", patched(v2, 4, {0x26, 0x11})},
        {"LZFSE L state out of range", patched(v2, 28, {0xFF, 0x03})},
        {"LZFSE header size past the block", patched(v2, 24, {0xFF, 0xFF, 0, 0})},
        {"LZFSE frequencies that overfill the table", patched(v2, 32, {0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(lzfse::decompress(ExactBytes(c.stream).span(), unlimited).has_value())
            << c.what;
        EXPECT_FALSE(joinedPieces(ExactBytes(c.stream).span(), unlimited).has_value()) << c.what;
    }
    EXPECT_EQ(lzfse::decompress(v2, unlimited), original);  // the patches above were copies
}

// Decoded in pieces, the output passes through a window far smaller than itself: matches near the
// longest distance must still find their bytes after the window has moved on, a block larger
// than the window must still decode, and a sink that refuses a piece stops the decoding.
TEST(Lzfse, DecodesInPiecesThroughAWindowSmallerThanTheOutput) {
    // Stored random runs, each followed by a copy of what lies 250,000 bytes back.
    Bytes farCopies;
    for (std::uint32_t i = 0; farCopies.size() < 6000000; ++i) {
        const Bytes fresh = pseudoRandom(150000, 100 + i);
        farCopies.insert(farCopies.end(), fresh.begin(), fresh.end());
        if (farCopies.size() >= 250000) {
            const auto from = farCopies.end() - 250000;
            farCopies.insert(farCopies.end(), from, from + 90000);
        }
    }
    const Bytes farStream = lzfse::compress(farCopies);
    std::size_t pieces = 0;
    EXPECT_EQ(joinedPieces(farStream, unlimited, &pieces), farCopies);
    EXPECT_GT(pieces, 2u);

    // One stored block of 5 MB, then the blocks of a coded tail, which follow it in the window.
    const Bytes big = pseudoRandom(5000000, 7);
    const Bytes tail = wordSoup(3000000, 8);
    Bytes bigStream = {'b', 'v', 'x', '-'};
    for (int i = 0; i < 4; ++i)
        bigStream.push_back(static_cast<std::uint8_t>(big.size() >> (8 * i)));
    bigStream.insert(bigStream.end(), big.begin(), big.end());
    const Bytes tailStream = lzfse::compress(tail);
    bigStream.insert(bigStream.end(), tailStream.begin(), tailStream.end());
    Bytes whole = big;
    whole.insert(whole.end(), tail.begin(), tail.end());
    EXPECT_EQ(joinedPieces(bigStream, unlimited), whole);
    EXPECT_EQ(lzfse::decompress(bigStream, unlimited), whole);

    std::size_t calls = 0;
    EXPECT_FALSE(lzfse::decompressPieces(farStream, unlimited, [&](auto) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1u);
}

TEST(Lzfse, ReadsTheTablesFromAPlainHeaderAsFromAPackedOne) {
    const Bytes input = wordSoup(120000, 11);
    const Bytes packed = lzfse::compress(input);
    ASSERT_EQ(blockKinds(packed).front(), "bvx2");
    const Bytes plain = withPlainHeaders(packed);
    ASSERT_EQ(magicOf(plain), "bvx1");
    EXPECT_EQ(lzfse::decompress(plain, unlimited), input);
}

TEST(Lzfse, RefusesAPackedHeaderShorterThanItsFixedPart) {
    // The packed header's size field (the low 32 bits of its fourth word) places the block's end;
    // below the 32 fixed bytes the block would end where it starts, and the decoder must refuse
    // it rather than walk the same place for ever.
    const Bytes input = wordSoup(20000, 12);
    const Bytes packed = lzfse::compress(input);
    ASSERT_EQ(packed[3], '2');  // one packed (bvx2) block first
    for (const std::uint32_t size : {0u, 1u, 31u}) {
        Bytes s = packed;
        for (int i = 0; i < 4; ++i)
            s[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        EXPECT_FALSE(lzfse::decompress(s, unlimited).has_value()) << size;
    }
}

TEST(Lzfse, RejectsPlainHeaderFieldsOutOfRange) {
    // The plain header's fields are full 32-bit words, far wider than what they may hold; each
    // extreme must be refused before any arithmetic is done on it.
    const Bytes input = wordSoup(20000, 12);
    const Bytes plain = withPlainHeaders(lzfse::compress(input));
    ASSERT_EQ(lzfse::decompress(plain, unlimited), input);
    const auto withField = [&](std::size_t at, std::uint32_t value, int bytes) {
        Bytes s = plain;
        for (int i = 0; i < bytes; ++i)
            s[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return s;
    };
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        int bytes;
    };
    const Case cases[] = {
        {"payload size that disagrees with the two streams", 8, 0xFFFFFFFF, 4},
        {"literal count past any block", 12, 0xFFFFFFFF, 4},
        {"match count past any block", 16, 0x00100000, 4},
        {"literal stream size past the block", 20, 0xFFFFFFFF, 4},
        {"match stream size past the block", 24, 0x7FFFFFFF, 4},
        {"literal final bits at the top of int", 28, 0x7FFFFFFF, 4},
        {"literal final bits one short of overflowing", 28, 0x7FFFFFF8, 4},
        {"literal final bits at the bottom of int", 28, 0x80000000, 4},
        {"literal final bits one above zero", 28, 1, 4},
        {"literal final bits one below -7", 28, static_cast<std::uint32_t>(-8), 4},
        {"match final bits at the top of int", 40, 0x7FFFFFFF, 4},
        {"match final bits at the bottom of int", 40, 0x80000000, 4},
        {"literal state past its table", 32, 1024, 2},
        {"L state past its table", 44, 64, 2},
        {"M state past its table", 46, 0xFFFF, 2},
        {"D state past its table", 48, 256, 2},
        {"L frequency past its table", 50, 0xFFFF, 2},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(
            lzfse::decompress(withField(c.offset, c.value, c.bytes), unlimited).has_value())
            << c.what;
    }
}
