/*
 * Checks trimming of Unicode white space at both ends of a string, and refusal of malformed UTF-8.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

using orvane::isValidUtf8;
using orvane::trimUnicodeWhitespace;

TEST(Utf8, TrimsUnicodeWhiteSpaceAndLineBreaksOnly) {
    const struct {
        const char* what;
        std::string text, trimmed;
    } cases[] = {
        {"ASCII white space; the inner space stays", " \t\r\n x y \n", "x y"},
        {"NBSP, ideographic space, LS, NEL", "\xC2\xA0\xE3\x80\x80title\xE2\x80\xA8\xC2\x85",
         "title"},
        {"a zero-width space is not white space",
         "\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},
        {"nothing but white space", " \t\n", ""},
        {"stray bytes are kept, not trimmed through", " \xFF ", "\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimUnicodeWhitespace(c.text), c.trimmed) << c.what;
}

TEST(Utf8, ValidatesWellFormedSequences) {
    EXPECT_TRUE(isValidUtf8("plain ascii"));
    EXPECT_TRUE(isValidUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    // In order: a continuation byte with no lead, a lead with no continuation, an overlong NUL, an
    // encoded surrogate, U+110000 (one past the last code point), and a three-byte sequence
    // missing its last byte.
    for (const char* bad :
         {"\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}
