#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using orvane::Sha256Engine;

// The engines this processor can run; the portable one always.
std::vector<Sha256Engine> availableEngines() {
    std::vector<Sha256Engine> engines;
    for (const Sha256Engine engine : {Sha256Engine::Portable, Sha256Engine::ShaExtensions}) {
        if (orvane::sha256EngineAvailable(engine))
            engines.push_back(engine);
        else
            std::cout << "this processor has no SHA extensions; only the portable engine runs\n";
    }
    return engines;
}

// Bytes that differ from one position to the next, so a misplaced word changes the digest.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

}  // namespace

TEST(Sha256, MatchesTheStandardsTestVectorsOnEveryEngine) {
    struct Case {
        const char* what;
        std::string message;
        const char* expected;
    };
    const Case cases[] = {
        {"empty message", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits: the length spills into a second block",
         "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mn"
         "opqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"one million 'a'", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Sha256Engine engine : availableEngines()) {
        for (const auto& c : cases) {
            EXPECT_EQ(orvane::toLowerHex(orvane::sha256(c.message, engine)), c.expected)
                << c.what << ", engine " << static_cast<int>(engine);
        }
    }
    EXPECT_EQ(orvane::toLowerHex(orvane::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Every length from 0 to 299 bytes crosses the padding edges (55/56 bytes left in the last
// block, whole blocks, several blocks). The digests of all of them, concatenated, are hashed
// once more and compared with a reference digest, so one wrong length anywhere shows; the
// engines must also agree length by length, and on input that does not start on an aligned
// address.
TEST(Sha256, EveryLengthAroundThePaddingEdgesAgreesAcrossEngines) {
    const std::string bytes = pattern(303);
    for (const Sha256Engine engine : availableEngines()) {
        std::string digests;
        for (std::size_t size = 0; size < 300; ++size) {
            const auto digest = orvane::sha256(std::string_view(bytes).substr(0, size), engine);
            digests.append(reinterpret_cast<const char*>(digest.data()), digest.size());
        }
        EXPECT_EQ(orvane::toLowerHex(orvane::sha256(digests, Sha256Engine::Portable)),
                  "7b074096cabb18dd0d1b468a173cb2f97f80e952525bca29542e606fd6d0753a")
            << "engine " << static_cast<int>(engine);
    }
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::size_t size = 0; size < 300; ++size) {
            const std::string_view message = std::string_view(bytes).substr(offset, size);
            const auto portable = orvane::sha256(message, Sha256Engine::Portable);
            EXPECT_EQ(orvane::sha256(message), portable)
                << "offset " << offset << ", " << size << " bytes";
        }
    }
}

TEST(Sha256, HexShowsTheRequestedLeadingBytes) {
    const auto digest = orvane::sha256("abc");
    EXPECT_EQ(orvane::toLowerHex(digest, 4), "ba7816bf");
    EXPECT_EQ(orvane::toLowerHex(digest, 0), "");
    EXPECT_EQ(orvane::toLowerHex(digest, 99).size(), 64u);
}
