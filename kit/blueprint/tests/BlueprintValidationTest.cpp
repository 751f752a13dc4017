/*
 * Checks the three rules validateBlueprint applies, on title, node count and coordinates, and the
 * exact note each one adds. Every test builds its blueprint with blueprintWithNodes, breaks one
 * rule at a time and compares the full list of notes; the last test breaks all three together to
 * fix their order.
 */
#include "blueprint/BlueprintValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BlueprintFixtures.h"

using orvane::detail::validateBlueprint;

namespace {

// The quoted name is the node's kind, so nodes meant to trigger this note have to be built as
// "spot".
const std::string spotOutOfBounds = "Node 'spot' coordinates out of playable bounds.";

BlueprintPlacedNode at(const char* kind, float x, float y, float z) {
    return BlueprintPlacedNode(kind, x, y, z, 0, 1);
}

}  // namespace

TEST(BlueprintValidation, TitleMustHoldSomethingVisible) {
    // The last entry is U+3000, the ideographic space, in UTF-8, so blankness goes beyond ASCII
    // white space.
    for (const char* blank : {"", "  ", " \t\r\n ", "\xE3\x80\x80"}) {
        const auto result = validateBlueprint(blueprintWithNodes({}, blank));
        EXPECT_FALSE(result.isValid);
        EXPECT_EQ(result.notes, std::vector<std::string>{"Blueprint title cannot be empty."});
    }
    EXPECT_TRUE(validateBlueprint(blueprintWithNodes({}, " x ")).isValid);
}

TEST(BlueprintValidation, NodeCountLimitIs256) {
    const std::vector<BlueprintPlacedNode> full(256, at("n", 0, 0, 0));
    EXPECT_TRUE(validateBlueprint(blueprintWithNodes(full)).isValid);
    auto over = full;
    over.push_back(at("n", 0, 0, 0));
    const auto result = validateBlueprint(blueprintWithNodes(over));
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.notes, std::vector<std::string>{"Node count exceeds 256 limit."});
}

TEST(BlueprintValidation, PlayableBoundsAreInclusiveAndFinite) {
    // The next float above 10000 is 10000.0009765625, the smallest step that must be refused.
    const float above = std::nextafter(10000.0f, 20000.0f);
    EXPECT_TRUE(validateBlueprint(blueprintWithNodes({at("edge", 10000, -10000, 10000)})).isValid);
    // One coordinate is bad at a time, and each axis has a turn. NaN compares false with
    // everything, so a bare "greater than the limit" test would let it through.
    for (const auto& node :
         {at("spot", 0, 0, above), at("spot", 0, NAN, 0),
          at("spot", std::numeric_limits<float>::infinity(), 0, 0), at("spot", -above, 0, 0)}) {
        const auto result = validateBlueprint(blueprintWithNodes({node}));
        EXPECT_FALSE(result.isValid);
        EXPECT_EQ(result.notes, std::vector<std::string>{spotOutOfBounds});
    }
}

TEST(BlueprintValidation, EveryRuleRunsAndOnlyTheFirstStrayNodeIsNamed) {
    std::vector<BlueprintPlacedNode> nodes(257, at("ok", 0, 0, 0));
    nodes[3] = at("spot", 20000, 0, 0);
    // This second stray node, at index 9, must add no note of its own; only the one at index 3 is
    // named.
    nodes[9] = at("lamp", 0, 0, -20000);
    const auto result = validateBlueprint(blueprintWithNodes(nodes, "  "));
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{"Blueprint title cannot be empty.",
                                        "Node count exceeds 256 limit.", spotOutOfBounds}));
}
