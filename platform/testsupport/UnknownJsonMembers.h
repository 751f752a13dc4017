#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace orvane::test {

// Checks that a record's JSON reader skips members it does not know, however they nest, up to the
// hostile-input cap of 64 levels for the whole record, and refuses deeper nesting. `json` is a
// readable record (an object) that reads back as `expected`; `nearKnown` names an unknown member
// that looks like one of the record's own. Record::fromJSON(std::string) returns an optional.
template <typename Record>
void expectUnknownMembersSkippedUpToTheDepthCap(const std::string& json, const Record& expected,
                                                const std::string& nearKnown) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const struct {
        const char* what;
        std::string member;
        bool readable;
    } cases[] = {
        {"nested objects", R"("meta":{"device":{"os":"x"}})", true},
        {"a name like a known one", '"' + nearKnown + R"(":{"a":{"b":{"c":[{"d":null}]}}})", true},
        {"the whole record then nests 64 levels", R"("deep":)" + nested(63), true},
        {"65 levels", R"("deep":)" + nested(64), false},
        {"a hundred thousand levels", R"("deep":)" + nested(100000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto withMember = json;
        withMember.insert(1, c.member + ",");
        const auto read = Record::fromJSON(withMember);
        EXPECT_EQ(read.has_value(), c.readable);
        if (c.readable) {
            EXPECT_EQ(read, expected);
        }
    }
}

}  // namespace orvane::test
