/*
 * Checks that readJson returns a tree for strict JSON and no value for malformed or too deeply
 * nested text.
 */
#include "core/JsonReader.h"

#include <gtest/gtest.h>

using orvane::json::readJson;

TEST(JsonReader, ReadsStrictJsonOnly) {
    EXPECT_EQ(readJson(R"( {"a":[1,2.5,"x"]} )")->at("a").size(), 3u);
    for (const char* bad : {"", "{", "{\"a\":1,}", "[1] [2]", "{'a':1}", "/*c*/1", "NaN", "[1e999]",
                            "\"\xC3\x28\"", "{\"\xFF\":1}"}) {
        EXPECT_FALSE(readJson(bad).has_value()) << bad;
    }
}

TEST(JsonReader, BoundsNestingBeforeParsing) {
    const std::string deep(100000, '[');
    EXPECT_FALSE(readJson(deep).has_value());
    // Limits are inclusive: eight nested arrays fit a limit of 8 but not 7. The text is valid, so
    // only depth can refuse it.
    const std::string fits = std::string(8, '[') + std::string(8, ']');
    EXPECT_TRUE(readJson(fits, 8).has_value());
    EXPECT_FALSE(readJson(fits, 7).has_value());
    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_TRUE(readJson(R"(["\"[[[[[[[[[["])", 1).has_value());
}
