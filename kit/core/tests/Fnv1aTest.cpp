/*
 * Checks a 64-bit FNV-1a hash against known values, and that its second argument resumes an
 * earlier hash.
 */
#include "core/Fnv1a.h"

#include <gtest/gtest.h>

#include <string>

TEST(Fnv1a, MatchesTheReferenceVectors) {
    struct Case {
        const char* what;
        std::string_view bytes;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"nothing hashed is the offset basis", "", 0xCBF29CE484222325ull},
        {"one byte", "a", 0xaf63dc4c8601ec8cull},
        {"several bytes", "foobar", 0x85944171f73967e8ull},
        {"bytes above 0x7f are unsigned", "\xff", 0xaf64724c8602eb6eull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::fnv1a64(c.bytes), c.expected) << c.what;
    }
}

TEST(Fnv1a, ContinuingFromAStateEqualsHashingTheConcatenation) {
    const std::string whole = "2026-12-15|com.orvane.halvory";
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string_view view = whole;
        // The hash of the first part is the starting state for the rest. Cuts at 0 and at the full
        // size leave one side empty, and an empty piece must not change the state.
        EXPECT_EQ(orvane::fnv1a64(view.substr(cut), orvane::fnv1a64(view.substr(0, cut))),
                  orvane::fnv1a64(whole))
            << "cut at " << cut;
    }
}
