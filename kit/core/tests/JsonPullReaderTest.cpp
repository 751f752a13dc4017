/*
 * Drives a JSON reader that walks a document in place instead of building a tree. The caller opens
 * a container, asks for the next member or element until the answer is false, reads or skips each
 * value in turn, and calls finish() to confirm that nothing is left over. Errors are sticky: after
 * one bad read the later calls fail too. The tests cover that call order, the life of key views,
 * strictness, the nesting limit, and number parsing checked against std::from_chars.
 */
#include "core/JsonPullReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using orvane::json::JsonPullReader;

namespace {

// Skips one whole document, as a reader of an unknown member would.
bool skips(std::string_view text, int maxDepth = 64) {
    JsonPullReader reader(text, maxDepth);
    // Both halves matter: "[1] [2]" begins with a complete value, yet it is refused because text
    // follows it.
    return reader.skipValue() && reader.finish();
}

}  // namespace

TEST(JsonPullReader, WalksAKnownShape) {
    JsonPullReader reader(R"( {"n": -1.5e2, "s": "a\u00e9\ud83c\udfb5\/", "b": [true, false],
                              "i": 9223372036854775807, "x": {"y": [null, {}]}} )");
    ASSERT_TRUE(reader.beginObject());
    std::string_view key;
    std::string s;
    double n = 0;
    std::int64_t i = 0;
    // Each flag starts as the opposite of what the document holds, so a read that reports success
    // without storing anything would show.
    bool b1 = false, b2 = true;
    std::vector<std::string> keys;
    while (reader.nextMember(key)) {
        // A copy is kept because the view may point at storage the reader reuses for a later key.
        keys.emplace_back(key);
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
            // Asking once more after the last element gives false, which ends the array before the
            // loop returns to the object's members.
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

TEST(JsonPullReader, KeysWithEscapesAreDecodedAndOutliveTheValueSkipped) {
    // Plain keys are views into the document; escaped ones are decoded into the reader, and a
    // skipped value full of escaped keys of its own must not overwrite the key being handled.
    JsonPullReader reader(R"({"a\u0062":1,"c\/":{"d\u00e9":{"\"":2}},"e":"\u00e9"})");
    ASSERT_TRUE(reader.beginObject());
    std::vector<std::string> seen;
    std::string_view key;
    while (reader.nextMember(key)) {
        ASSERT_TRUE(reader.skipValue());
        // Copying after the skip is what exposes an overwrite: "c/" would come out as one of the
        // keys nested in its value.
        seen.emplace_back(key);
    }
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "c/", "e"}));
}

TEST(JsonPullReader, ScanValueConsumesOnlyWhatTheScannerTakes) {
    // A scanner that takes exactly the compact pair [1,2] and nothing else.
    const auto pair = [](const char* at, const char* end) -> const char* {
        // A scanner receives the start and end of the remaining text and returns the position
        // after what it took, or nullptr to decline. The bounded view keeps the comparison from
        // running past the end.
        const std::string_view form = "[1,2]";
        return std::string_view(at, static_cast<std::size_t>(end - at)).starts_with(form)
                   ? at + form.size()
                   : nullptr;
    };
    for (const char* document : {R"({"a":[1,2],"b":0})", R"({"a":[1, 2],"b":0})"}) {
        JsonPullReader reader(document);
        std::string_view key;
        ASSERT_TRUE(reader.beginObject() && reader.nextMember(key));
        const bool taken = reader.scanValue(pair);
        // The second document has a space after the comma, so the scanner declines it and the
        // reader must stay in front of the value.
        EXPECT_EQ(taken, std::string_view(document).find("[1,2]") != std::string_view::npos)
            << document;
        // Either way the document reads on: past the value when taken, from it when not.
        if (!taken) {
            EXPECT_TRUE(reader.skipValue()) << document;
        }
        double value = 0;
        EXPECT_TRUE(reader.nextMember(key) && key == "b" && reader.readNumber(value) &&
                    !reader.nextMember(key) && reader.finish())
            << document;
    }
    // A failed reader stays failed and does not ask the scanner.
    JsonPullReader broken("[");
    EXPECT_FALSE(broken.beginObject());
    bool asked = false;
    EXPECT_FALSE(broken.scanValue([&](const char*, const char*) -> const char* {
        asked = true;
        return nullptr;
    }));
    EXPECT_FALSE(asked);
}

// All of these go through skipValue(), so a value nobody reads is checked as strictly as one that
// is read: number range (1e999), lone surrogates and malformed UTF-8 included. A leading byte
// order mark is refused too.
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
    // The limit is inclusive and counts open containers: eight nested arrays pass at 8 and fail at
    // 7.
    EXPECT_TRUE(skips(eight, 8));
    EXPECT_FALSE(skips(eight, 7));
    // Unclosed, this text is invalid at any limit; the point is to get a refusal at the default
    // depth without a million levels of recursion.
    EXPECT_FALSE(skips(std::string(1'000'000, '[')));

    std::int64_t i;
    double d;
    std::string s;
    // An integer read goes by spelling as well as value, so "1.0" is refused. The next number is
    // one more than INT64_MAX.
    EXPECT_FALSE(JsonPullReader("1.0").readInt64(i));
    EXPECT_FALSE(JsonPullReader("9223372036854775808").readInt64(i));
    EXPECT_FALSE(JsonPullReader("\"1\"").readNumber(d));
    EXPECT_FALSE(JsonPullReader("1").readString(s));
    // A failed reader stays failed.
    JsonPullReader reader("[x, 1]");
    // nextElement() is true here because something other than a closing bracket follows; the stray
    // x only comes to light when it is read as a number.
    EXPECT_TRUE(reader.beginArray() && reader.nextElement());
    EXPECT_FALSE(reader.readNumber(d));
    EXPECT_FALSE(reader.nextElement());
    EXPECT_TRUE(reader.failed());
}

TEST(JsonPullReader, ReadsEveryDecimalToTheSameDoubleAsFromChars) {
    // Plain decimals take a shortcut; it must agree bit for bit with a correctly rounded parse,
    // at its edges (2^53, 19 digits, 22 decimals) and beyond them, where it must step aside.
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "0.1",
                                        "-0.30000000000000004",
                                        "1.0019531",
                                        "9007199254740992",
                                        "9007199254740993",
                                        "9007199254740992.5",
                                        "1234567890123456789",
                                        "12345678901234567890",
                                        "0.0000000000000000000001",
                                        "0.00000000000000000000001",
                                        "4.9e-324",
                                        "1.7976931348623157",
                                        "179769313486231570000000000000000000000",
                                        "-39.63",
                                        "123.456e2",
                                        "2.2250738585072014",
                                        "12345678.87654321",
                                        "0.00000001",
                                        "99999999.99999999999",
                                        "-0.32999998"};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // The random shift of 0 to 63 bits varies the length from 1 to 20 digits; unshifted values
        // would nearly all have 19 or 20.
        const std::string digits = std::to_string(rng() >> (rng() % 64));
        const auto point = rng() % (digits.size() + 1);
        std::string number = (rng() % 2 ? "-" : "") + digits.substr(0, point);
        // JSON needs a digit before the point. With digits "123", point 0 gives "0.123", point 1
        // gives "1.23", and point 3 gives "123" with no fraction.
        if (number.empty() || number == "-") number += "0";
        if (point < digits.size()) number += "." + digits.substr(point);
        numbers.push_back(number);
    }
    for (const auto& number : numbers) {
        double expected = 0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        // Alone, and with bytes after it: digits are read eight at a time only where eight bytes
        // remain, so each number is read both ways.
        for (const std::string& text : {number, number + "        ", "[" + number + ",12345678]"}) {
            JsonPullReader reader(text);
            const bool inArray = text.front() == '[';
            // Starts at 1 so that a read which stores nothing cannot pass for a correct zero.
            double read = 1;
            ASSERT_TRUE((!inArray || (reader.beginArray() && reader.nextElement())) &&
                        reader.readNumber(read))
                << text;
            // Bits are compared because -0.0 == 0.0 would hide a lost sign.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected))
                << text;
            // The array form stops after its first element with more text to come, so finish()
            // applies only to the other two.
            if (!inArray) {
                EXPECT_TRUE(reader.finish()) << text;
            }
        }
    }
}
