#include "core/JsonPullReader.h"

#include <gtest/gtest.h>

using orvane::detail::JsonPullReader;

namespace {

// Skips one whole document, as a reader of an unknown member would.
bool skips(std::string_view text, int maxDepth = 64) {
    JsonPullReader reader(text, maxDepth);
    return reader.skipValue() && reader.finish();
}

}  // namespace

TEST(JsonPullReader, WalksAKnownShape) {
    JsonPullReader reader(R"( {"n": -1.5e2, "s": "a\u00e9\ud83c\udfb5\/", "b": [true, false],
                              "i": 9223372036854775807, "x": {"y": [null, {}]}} )");
    ASSERT_TRUE(reader.beginObject());
    std::string key, s;
    double n = 0;
    std::int64_t i = 0;
    bool b1 = false, b2 = true;
    std::vector<std::string> keys;
    while (reader.nextMember(key)) {
        keys.push_back(key);
        if (key == "n")
            ASSERT_TRUE(reader.readNumber(n));
        else if (key == "s")
            ASSERT_TRUE(reader.readString(s));
        else if (key == "i")
            ASSERT_TRUE(reader.readInt64(i));
        else if (key == "b") {
            ASSERT_TRUE(reader.beginArray());
            ASSERT_TRUE(reader.nextElement() && reader.readBool(b1));
            ASSERT_TRUE(reader.nextElement() && reader.readBool(b2));
            ASSERT_FALSE(reader.nextElement());
        } else
            ASSERT_TRUE(reader.skipValue());
    }
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(keys, (std::vector<std::string>{"n", "s", "b", "i", "x"}));
    EXPECT_EQ(n, -150.0);
    EXPECT_EQ(s, "a\xC3\xA9\xF0\x9F\x8E\xB5/");
    EXPECT_EQ(i, INT64_MAX);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
}

TEST(JsonPullReader, RefusesWhatStrictJsonRefuses) {
    for (const char* text : {"",
                             "{",
                             "[1,]",
                             "[,1]",
                             "{\"a\":1,}",
                             "{\"a\" 1}",
                             "[1 2]",
                             "01",
                             "1.",
                             ".5",
                             "-",
                             "1e",
                             "+1",
                             "NaN",
                             "1e999",
                             "tru",
                             "nul",
                             "'a'",
                             "\"\x01\"",
                             "\"\\x\"",
                             "\"\\ud800\"",
                             "\"\\udc00\"",
                             "\"\\ud800\\u0041\"",
                             "\"\xC3\"",
                             "\"\xED\xA0\x80\"",
                             "[1] [2]",
                             "{\"a\":1}}",
                             "\xEF\xBB\xBF{}"}) {
        EXPECT_FALSE(skips(text)) << text;
    }
    for (const char* text : {"0", "-0.0e+0", "[]", "{}", " [ 1 , [ ] , { } ] ", "\"\"", "null"}) {
        EXPECT_TRUE(skips(text)) << text;
    }
}

TEST(JsonPullReader, BoundsNestingAndTypes) {
    const std::string eight = std::string(8, '[') + std::string(8, ']');
    EXPECT_TRUE(skips(eight, 8));
    EXPECT_FALSE(skips(eight, 7));
    EXPECT_FALSE(skips(std::string(1'000'000, '[')));

    std::int64_t i;
    double d;
    std::string s;
    EXPECT_FALSE(JsonPullReader("1.0").readInt64(i));
    EXPECT_FALSE(JsonPullReader("9223372036854775808").readInt64(i));
    EXPECT_FALSE(JsonPullReader("\"1\"").readNumber(d));
    EXPECT_FALSE(JsonPullReader("1").readString(s));
    // A failed reader stays failed.
    JsonPullReader reader("[x, 1]");
    EXPECT_TRUE(reader.beginArray() && reader.nextElement());
    EXPECT_FALSE(reader.readNumber(d));
    EXPECT_FALSE(reader.nextElement());
    EXPECT_TRUE(reader.failed());
}
