/*
 * Pins down the exact text of the canonical JSON writer, through two entrances: writeCanonicalJson
 * takes a finished CanonicalJson tree, while CanonicalJsonWriter is driven call by call and gives
 * up its text in finish(). Expected strings are compared byte for byte, so key order, escapes and
 * number notation all count. Input that JSON cannot represent has to yield no value at all, by
 * either entrance, rather than partial text.
 */
#include "core/CanonicalJson.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using orvane::json::CanonicalJson;
using orvane::json::writeCanonicalJson;

namespace {

// For values the writer must accept: value() throws on a refusal, so the test fails there instead
// of comparing against nothing.
std::string written(const CanonicalJson& value) {
    return writeCanonicalJson(value).value();
}

}  // namespace

TEST(CanonicalJson, RealsTakeTheirShortestFormAtTheirOwnPrecision) {
    struct Case {
        const char* what;
        CanonicalJson value;
        const char* text;
    };
    // Real32 asks for the digits that single out a float among floats. 0.1f then needs only "0.1",
    // while the same number held as a double needs 0.10000000149011612 to differ from its
    // neighbours. The last case is -(2^53 + 1), which a detour through double would round to
    // -9007199254740992.
    const Case cases[] = {
        {"an integral real, no fraction", 128.0, "128"},
        {"a negative integral real", -3.0, "-3"},
        {"a half", 0.5, "0.5"},
        {"a tenth", 0.1, "0.1"},
        {"a 32-bit tenth, not 0.10000000149011612", CanonicalJson::Real32{0.1f}, "0.1"},
        {"the same tenth widened to 64 bits", static_cast<double>(0.1f), "0.10000000149011612"},
        {"a 32-bit fraction", CanonicalJson::Real32{2.5f}, "2.5"},
        {"a 32-bit integral value", CanonicalJson::Real32{-4.0f}, "-4"},
        {"the smallest fixed notation", 0.0001, "0.0001"},
        {"the largest exponent notation below one", 0.00001, "1e-05"},
        {"a small fraction", 1.5e-7, "1.5e-07"},
        {"the largest fixed notation", 1e15, "1000000000000000"},
        {"the smallest exponent notation above one", 1e16, "1e+16"},
        {"2^53, the last integral value in full", 9007199254740992.0, "9007199254740992"},
        {"beyond 2^53", 1e20, "1e+20"},
        {"the largest real", 1.7976931348623157e308, "1.7976931348623157e+308"},
        {"2^24, a 32-bit integral value in full", CanonicalJson::Real32{16777216.0f}, "16777216"},
        {"2^25 at 32 bits", CanonicalJson::Real32{33554432.0f}, "3.3554432e+07"},
        {"zero", 0.0, "0"},
        {"a decimal fraction", 123.456, "123.456"},
        {"an integer past 2^53", std::int64_t{-9007199254740993}, "-9007199254740993"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.value), c.text) << c.what;
}

TEST(CanonicalJson, Real32TakesTheDecimalTheStandardShortestConversionGives) {
    // Floats the writer puts in fixed notation take a shortcut; its text must be the decimal
    // std::to_chars picks (fewest digits, then nearest), at powers of two (where the gap below is
    // half the gap above), either side of the fixed-notation range, and at random.
    std::vector<float> values = {
        0.1f,         0.3f,       1.0f / 3,      2.0f / 3,        1.0019531f,
        -0.32999998f, 1e-4f,      9.9999997e-5f, 1.00000005e-4f,  16777215.0f,
        0x1.0p24f,    8388607.5f, 3.4028235e38f, 1.17549435e-38f, 1e-45f};
    // 2^-16 is about 1.5e-5 and 2^26 is 67108864, so the powers run past both ends of the fixed
    // range, 1e-4 to 2^24.
    for (int e = -16; e <= 26; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (const float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)})
            values.insert(values.end(), {v, -v});
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns spread evenly over exponents, not over values, so small and large
        // magnitudes are equally covered. About a fifth of them pass the filter, which also drops
        // NaN and infinity.
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(v) && std::fabs(v) > 1e-6f && std::fabs(v) < 1e9f) values.push_back(v);
    }
    // Comparing parsed values sets notation aside: "16777216" and "1.6777216e+07" are the same
    // decimal here. The notation is checked separately below.
    const auto decimal = [](const std::string& text) {
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d);
        return d;
    };
    for (const float v : values) {
        const std::string text = written(CanonicalJson::Real32{v});
        char shortest[64];
        const auto end =
            std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
        // Different decimals of nine digits or fewer read as different doubles.
        EXPECT_EQ(decimal(text), decimal(std::string(shortest, end.ptr))) << text;
        // Both ends are inclusive: 2^24 is still written in full, and the next float above it
        // takes an exponent.
        const bool fixed = std::fabs(v) >= 1e-4f && std::fabs(v) <= 0x1.0p24f;
        EXPECT_EQ(text.find('e') == std::string::npos, fixed) << text;
    }
}

TEST(CanonicalJson, ObjectsAreSortedByByteAndStringsEscaped) {
    // Bytes compare as unsigned: "B" (0x42), "a/" (0x61), "b" (0x62), then "é" (0xC3), which
    // signed bytes would put first. Slashes are escaped in keys and values alike, while "é" stays
    // as raw UTF-8.
    const CanonicalJson value = CanonicalJson::Object{
        {"b", CanonicalJson::Array{1, true, nullptr}},
        {"a/", "x/y\"\\\n\t\x01 caf\xC3\xA9"},
        {"B", CanonicalJson::Object{}},
        {"\xC3\xA9", CanonicalJson::Array{}},
    };
    EXPECT_EQ(written(value),
              R"({"B":{},"a\/":"x\/y\"\\\n\t\u0001 café","b":[1,true,null],"é":[]})");
}

TEST(CanonicalJson, StreamingWriterSeparatesNestedValuesAndFailsAsTheTreeDoes) {
    // The caller never writes a comma or colon; the writer places them, also after an empty
    // container and after a nested one closes.
    orvane::json::CanonicalJsonWriter w;
    w.beginArray();
    w.beginArray();
    w.endArray();
    w.beginObject();
    w.key("a");
    w.beginArray();
    w.value(1);
    w.beginObject();
    w.endObject();
    w.value(0.1f);
    w.value(0.1);
    w.endArray();
    w.key("b");
    w.null();
    w.endObject();
    w.value("x/");
    w.value(std::uint64_t{18446744073709551615u});
    w.endArray();
    EXPECT_EQ(std::move(w).finish(),
              R"([[],{"a":[1,{},0.1,0.1],"b":null},"x\/",18446744073709551615])");

    // The object is closed normally after the bad write, so an error has to stick until finish()
    // reports it.
    const auto failsWith = [](auto write) {
        orvane::json::CanonicalJsonWriter writer;
        writer.beginObject();
        write(writer);
        writer.endObject();
        return !std::move(writer).finish().has_value();
    };
    EXPECT_TRUE(failsWith([](auto& writer) {
        writer.key("\xC3");
        writer.value(1);
    }));
    EXPECT_TRUE(failsWith([](auto& writer) {
        writer.key("x");
        writer.value(std::numeric_limits<float>::infinity());
    }));
    EXPECT_TRUE(failsWith([](auto& writer) {
        writer.key("x");
        writer.value(std::nan(""));
    }));
    EXPECT_TRUE(failsWith([](auto& writer) {
        writer.key("x");
        writer.value("\xC0\xAF");
    }));
}

TEST(CanonicalJson, RefusesWhatJsonCannotHold) {
    // Bad values and keys also sit inside containers, because one of them must sink the whole
    // document.
    const CanonicalJson refused[] = {
        std::numeric_limits<double>::quiet_NaN(),
        CanonicalJson::Array{std::numeric_limits<double>::infinity()},
        CanonicalJson::Object{{"x", CanonicalJson::Real32{-INFINITY}}},
        "\xC3",                                      // truncated sequence
        CanonicalJson::Object{{"\xED\xA0\x80", 1}},  // a surrogate as a key
        "\xC0\xAF",                                  // overlong "/"
    };
    for (const auto& value : refused)
        EXPECT_FALSE(writeCanonicalJson(value).has_value());
}
