#include "core/Base64.h"

#include <gtest/gtest.h>

using orvane::decodeBase64EitherAlphabet;
using orvane::decodeBase64Strict;
using orvane::encodeBase64UrlUnpadded;

namespace {

// `text` in the standard alphabet's spelling, padded to whole groups.
std::string standardPadded(std::string text) {
    for (char& c : text)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (text.size() % 4)
        text.push_back('=');
    return text;
}

}  // namespace

TEST(Base64, UrlSafeUnpaddedRoundTripsThroughStrictDecoding) {
    // RFC 4648 test vectors, plus bytes that use both characters that differ in the URL alphabet.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "-_-_"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encodeBase64UrlUnpadded(bytes), text);
        const std::string standard = standardPadded(text);
        EXPECT_EQ(decodeBase64Strict(standard), bytes) << standard;
    }
}

TEST(Base64, StrictDecodingRefusesAnythingOutsideTheAlphabetOrShape) {
    for (const char* text :
         {"Zg", "Zg=", "Z===", "Zm9v YmFy", "Zm9v\n", "Zg==Zg==", "Zm=v", "-_-_", "Zm9\x80"}) {
        EXPECT_FALSE(decodeBase64Strict(text).has_value()) << text;
    }
}

TEST(Base64, EitherAlphabetIsStrictDecodingOfTheStandardSpellingPadded) {
    for (const std::string text :
         {"",     "Zg",   "Zg=",   "Zg==",      "Zm8",     "Zm8=",       "Zm9v",  "Zm9vYg", "-_-_",
          "+/+/", "+_-/", "Z",     "Z=",        "Z==",     "Z===",       "Zm9vY", "Zg=A",   "Zm=v",
          "=",    "==",   "Zm9v=", "Zm9v YmFy", "Zm9\x80", "Zm9vYmFy\n", "Zg==Zg"}) {
        const std::string standard = standardPadded(text);
        EXPECT_EQ(decodeBase64EitherAlphabet(text), decodeBase64Strict(standard)) << text;
    }
}

TEST(Base64, LongTextsDecodeInBothAlphabetsAndAStrayCharacterAnywhereIsRefused) {
    // Long enough for the wide path of the decoder (32 characters at a time) and every tail
    // after it; the stray characters sit just outside each range of the alphabets.
    std::string bytes;
    for (int n = 0; n < 120; ++n) {
        const std::string url = encodeBase64UrlUnpadded(bytes);
        const std::string standard = standardPadded(url);
        EXPECT_EQ(decodeBase64EitherAlphabet(url), bytes) << url;
        EXPECT_EQ(decodeBase64EitherAlphabet(standard), bytes) << standard;
        EXPECT_EQ(decodeBase64Strict(standard), bytes) << standard;
        bytes.push_back(static_cast<char>(n * 167 + 13));
    }
    const std::string url = encodeBase64UrlUnpadded(bytes);
    ASSERT_GT(url.size(), 96u);
    for (const char stray : {'\0', ' ', '*', ',', '.', ':', '=', '@', '[', '^', '`', '{', '\x7f',
                             '\x80', '\xc0', '\xff'}) {
        for (std::size_t at = 0; at + 4 < url.size(); ++at) {
            std::string text = url;
            text[at] = stray;
            EXPECT_FALSE(decodeBase64EitherAlphabet(text).has_value()) << int(stray) << " " << at;
        }
    }
    // The URL spellings are strays to strict decoding of the standard alphabet.
    for (std::size_t at = 0; at + 4 < url.size(); ++at) {
        std::string text = standardPadded(url);
        text.resize(url.size() / 4 * 4);
        const char original = text[at];
        text[at] = original == '+' || original == '/' ? '_' : '-';
        EXPECT_FALSE(decodeBase64Strict(text).has_value()) << at;
    }
}
