#include "core/Utf8.h"

#include <gtest/gtest.h>

using orvane::isValidUtf8;
using orvane::trimUnicodeWhitespace;

TEST(Utf8, TrimsUnicodeWhiteSpaceAndLineBreaksOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t\r\n x y \n", "x y"},
        {"\xC2\xA0\xE3\x80\x80title\xE2\x80\xA8\xC2\x85", "title"},  // NBSP, ideographic, LS, NEL
        {"\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},  // a zero-width space is not white space
        {" \t\n", ""},
        {" \xFF ", "\xFF"},  // stray bytes are kept, not trimmed through
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trimUnicodeWhitespace(text), trimmed);
}

TEST(Utf8, ValidatesWellFormedSequences) {
    EXPECT_TRUE(isValidUtf8("plain ascii"));
    EXPECT_TRUE(isValidUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    for (const char* bad :
         {"\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}
