/*
 * Pins how a blueprint is written to JSON and read back, and which texts are refused. The base is
 * one fixed text, festivalJson, and the blueprint from festival() that must match it: the two are
 * compared in both directions, and most of the reading tests then alter that text through
 * replaced() and check what fromJSON makes of it. The last test leaves JSON aside and covers
 * equality, which the round trips rest on.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "BlueprintFixtures.h"

namespace {

// Members stand in sorted order at each level, so "yawDeg" falls between "y" and "z", and whole
// numbers carry no fraction. The text is compared byte for byte and also searched for fragments,
// so respacing it breaks the write test and the edits alike.
constexpr const char* festivalJson =
    R"({"flags":{"bonjour":false},"kind":"defenseArena","nodes":[{"kind":"truss","scale":1,)"
    R"("x":0,"y":2.5,"yawDeg":90,"z":-4}],"parameters":{"bpm":128,"haze":0.5,"subPairs":2},)"
    R"("presetID":"Electric Festival","schemaVersion":1,"title":"Tarvel · Electric Festival"})";

// The parameters go in as subPairs, bpm, haze while the text has bpm, haze, subPairs, so the
// comparison also shows that insertion order leaves no trace. The node's values run kind, x, y, z,
// yaw, scale.
Orvane3DBlueprint festival() {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Tarvel · Electric Festival",
                             "Electric Festival", {{"subPairs", 2}, {"bpm", 128}, {"haze", 0.5}},
                             {{"bonjour", false}}, {{"truss", 0, 2.5f, -4, 90, 1}});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match changes. If `from` no longer occurs, find gives npos and replace throws
    // std::out_of_range, so a stale edit fails its test instead of passing on unaltered text.
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

TEST(BlueprintJson, WritesSortedCompactJsonAndReadsItBack) {
    EXPECT_EQ(festival().toJSON(), festivalJson);
    EXPECT_EQ(Orvane3DBlueprint::fromJSON(festivalJson), festival());

    const Orvane3DBlueprint empty(1, BlueprintSceneKind::roomLayout, "t", "p", {}, {}, {});
    const std::string json = empty.toJSON().value();
    // Empty collections are still written as members; a text without "flags", for one, would be
    // refused on reading.
    for (const char* part : {R"("nodes":[])", R"("parameters":{})", R"("flags":{})"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part;
    }
}

TEST(BlueprintJson, EveryKindIsAcceptedAndOnlyExactRawValues) {
    for (const auto kind : BlueprintSceneKinds::allCases()) {
        const std::string raw(BlueprintSceneKinds::rawValue(kind));
        EXPECT_EQ(BlueprintSceneKinds::fromRawValue(raw), kind);
        const auto decoded = Orvane3DBlueprint::fromJSON(
            replaced(festivalJson, "\"defenseArena\"", "\"" + raw + "\""));
        ASSERT_TRUE(decoded.has_value()) << raw;
        EXPECT_EQ(decoded->kind(), kind);
    }
    EXPECT_EQ(BlueprintSceneKinds::allCases().size(), 12u);
    // Index 11 is the last of the twelve, so adding or removing a kind shows up here, as does
    // moving the last one.
    EXPECT_EQ(BlueprintSceneKinds::rawValue(BlueprintSceneKinds::allCases()[11]), "defenseArena");
    for (const char* raw : {"DefenseArena", "defensearena", " defenseArena", "", "stage"}) {
        EXPECT_FALSE(BlueprintSceneKinds::fromRawValue(raw).has_value()) << raw;
    }
}

TEST(BlueprintJson, DecodingFailsAsAWholeOnAnyMissingOrMistypedMember) {
    // Each pair swaps one good fragment for a bad one. No type is coerced: 0 does not pass for
    // false, nor "128" for a number. 9223372036854775808 is 2^63, one more than a signed 64-bit
    // integer holds. A stray 7 ahead of a good node sinks the whole blueprint instead of being
    // skipped.
    const std::pair<std::string, std::string> breakages[] = {
        {R"("kind":"defenseArena")", R"("kind":"DefenseArena")"},
        {R"("flags":{"bonjour":false},)", ""},
        {R"("flags":{"bonjour":false})", R"("flags":{"bonjour":0})"},
        {R"("flags":{"bonjour":false})", R"("flags":null)"},
        {R"("schemaVersion":1)", R"("schemaVersion":1.5)"},
        {R"("schemaVersion":1)", R"("schemaVersion":"1")"},
        {R"("schemaVersion":1)", R"("schemaVersion":9223372036854775808)"},
        {R"("title":"Tarvel · Electric Festival")", R"("title":null)"},
        {R"("bpm":128)", R"("bpm":"128")"},
        {R"("scale":1,)", ""},
        {R"("y":2.5)", R"("y":1e39)"},  // does not fit a 32-bit real
        {R"("nodes":[{)", R"("nodes":[7,{)"},
        {R"("nodes":[)", R"("nodes":{"a":)"},
    };
    for (const auto& [from, to] : breakages) {
        EXPECT_FALSE(Orvane3DBlueprint::fromJSON(replaced(festivalJson, from, to)).has_value())
            << to;
    }
    EXPECT_FALSE(Orvane3DBlueprint::fromJSON("[]").has_value());
}

TEST(BlueprintJson, UnknownMembersAreDroppedAndNumbersWidenedOrNarrowed) {
    const auto decoded = Orvane3DBlueprint::fromJSON(replaced(
        replaced(festivalJson, R"("schemaVersion":1)", R"("schemaVersion":1,"extra":{"x":[1]})"),
        R"("x":0,)", R"("x":0.1,"tint":"red",)"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->nodes()[0].x(), 0.1f);
    EXPECT_EQ(decoded->parameters().at("haze"), 0.5);
    // The float nearest 0.1 is about 0.10000000149 when widened to double, yet it has to be
    // written as 0.1. The expected text has neither "extra" nor "tint", so unknown members are
    // lost on a rewrite.
    EXPECT_EQ(decoded->toJSON(), replaced(festivalJson, R"("x":0,)", R"("x":0.1,)"));
}

TEST(BlueprintJson, NodesReadTheSameInAnyKeyOrderSpacingOrRepetition) {
    // The canonical order is read by a shortcut; every other spelling of the same node, or one
    // that leaves the order part-way through, must read member by member to the same node.
    const std::string canonical = R"({"kind":"truss","scale":1,"x":0,"y":2.5,"yawDeg":90,"z":-4})";
    // In the fourth spelling x is 7 and later 0; the last value wins, since festival() has 0. The
    // final spelling varies only the numbers: 25e-1 is 2.5.
    for (const char* node : {
             R"({"z":-4,"yawDeg":90,"y":2.5,"x":0,"scale":1,"kind":"truss"})",
             R"({ "kind" : "truss" , "scale":1,"x":0,"y":2.5,"yawDeg":90,"z":-4 })",
             R"({"kind":"truss","scale":1,"x":0,"y":2.5,"z":-4,"yawDeg":90})",
             R"({"kind":"truss","scale":1,"x":7,"y":2.5,"yawDeg":90,"z":-4,"x":0})",
             R"({"kind":"truss","scale":1,"x":0,"y":2.5,"yawDeg":90,"z":-4})",
             R"({"kind":"truss","scale":1.0,"x":0e0,"y":25e-1,"yawDeg":90,"z":-4})",
         }) {
        EXPECT_EQ(Orvane3DBlueprint::fromJSON(replaced(festivalJson, canonical, node)), festival())
            << node;
    }
}

TEST(BlueprintJson, CanonicalNodesReadAsTheMemberByMemberReaderWouldReadThem) {
    // A node in the canonical form is scanned in one pass; kinds and numbers near the edges of
    // that form (long kinds read a word at a time, escapes and UTF-8 that it leaves to the full
    // reader, numbers with many digits) must give what the full reader gives, and what the full
    // reader refuses stays refused.
    const std::string canonical = R"({"kind":"truss","scale":1,"x":0,"y":2.5,"yawDeg":90,"z":-4})";
    struct Case {
        std::string node;
        std::optional<std::string> kind;  // nullopt: the whole blueprint is refused
        float x = 0;
    };
    const auto node = [](std::string_view kind, std::string_view x) {
        return R"({"kind":")" + std::string(kind) + R"(","scale":1,"x":)" + std::string(x) +
               R"(,"y":2.5,"yawDeg":90,"z":-4})";
    };
    // "sixteen bytes, " with its trailing space is 15 bytes and the two-byte letter after it fills
    // bytes 16 and 17, so it straddles a 16-byte boundary. JSON allows a raw 0x7F in a string but
    // no control byte below 0x20, and 0xFF never occurs in UTF-8. The last four numbers break the
    // grammar: a leading zero, no digit after the point, no digit at all, no digit before the
    // point.
    const Case cases[] = {
        {node("", "0"), ""},
        {node("t", "0"), "t"},
        {node("sub_stack", "0"), "sub_stack"},
        {node("a kind longer than sixteen bytes", "0"), "a kind longer than sixteen bytes"},
        {node("odd/chars~\x7f", "0"), "odd/chars~\x7f"},
        {node(R"(tr\u0075ss)", "0"), "truss"},
        {node(R"(quote\"d)", "0"), "quote\"d"},
        {node("tr\u00e4ger", "0"), "tr\u00e4ger"},
        {node("sixteen bytes, \u00e4", "0"), "sixteen bytes, \u00e4"},
        {node("truss", "-39.63"), "truss", -39.63f},
        {node("truss", "0.123456789012"), "truss", 0.123456789012f},
        {node("truss", "12345678.5"), "truss", 12345678.5f},
        {node("truss", "-0"), "truss", -0.0f},
        {node("tr\x01uss", "0"), std::nullopt},
        {node("tr\xffuss", "0"), std::nullopt},
        {node("truss", "01"), std::nullopt},
        {node("truss", "1."), std::nullopt},
        {node("truss", "-"), std::nullopt},
        {node("truss", ".5"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = Orvane3DBlueprint::fromJSON(replaced(festivalJson, canonical, c.node));
        // This check has to be fatal: past it, c.kind holds a value whenever decoded does, which
        // the dereference below needs.
        ASSERT_EQ(decoded.has_value(), c.kind.has_value()) << c.node;
        if (!decoded) continue;
        ASSERT_EQ(decoded->nodes().size(), 1u);
        EXPECT_EQ(decoded->nodes()[0].kind(), *c.kind) << c.node;
        // Plain equality takes -0.0f and 0.0f as the same and would miss a lost sign; their bit
        // patterns, 0x80000000 and 0, differ.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(decoded->nodes()[0].x()),
                  std::bit_cast<std::uint32_t>(c.x))
            << c.node;
    }
    // A document that ends inside a node.
    const std::string cut = replaced(festivalJson, canonical, canonical);
    // The lengths run from just before the node's opening brace to one byte short of its closing
    // one. The view is cut from a longer string, so the rest of the document still follows it in
    // memory, and a reader that ignored the length would succeed and be caught.
    for (std::size_t length = cut.find(canonical); length < cut.find(canonical) + canonical.size();
         ++length) {
        EXPECT_FALSE(Orvane3DBlueprint::fromJSON(std::string_view(cut).substr(0, length)))
            << length;
    }
}

TEST(BlueprintEquality, MapsCompareAsSetsAndNaNNeverEquals) {
    std::map<std::string, double> forward;
    forward.emplace("a", 1);
    forward.emplace("b", 2);
    std::map<std::string, double> backward;
    backward.emplace("b", 2);
    backward.emplace("a", 1);
    const auto make = [](std::map<std::string, double> p, float x) {
        return Orvane3DBlueprint(1, BlueprintSceneKind::golfHole, "t", "p", std::move(p), {},
                                 {{"tee", x, 0, 0, 0, 1}});
    };
    EXPECT_EQ(make(forward, 1), make(backward, 1));
    // Both sides hold the same values, so the NaN coordinate alone makes them unequal. A blueprint
    // with NaN can't be checked by comparing it with its copy.
    EXPECT_NE(make(forward, NAN), make(forward, NAN));
    EXPECT_NE(make(forward, 1), make(forward, 2));
}
