/*
 * Checks that a catalog document is accepted or refused as a whole, and that a new catalog object
 * shows its built-in content. The decoder tests build JSON text around one shared valid drop, so a
 * refusal can be put down to the part that was altered. The last test looks at a catalog that has
 * never been refreshed, so no server takes part.
 */
#include <gtest/gtest.h>

#include <string>

#include "liveops/LiveOpsCatalogPayload.h"
#include "liveops/OrvaneLiveOpsCatalog.h"

namespace {

// The text must end exactly at its closing brace, because the first test cuts off that last
// character to splice in another key.
const std::string drop =
    R"({"id":"drop_a","title":"A","subtitle":"S","badge":"NEW","presetKey":"k","priceLabel":"Free"})";

TEST(LiveOpsCatalogPayload, ReadsAGoodDocumentIgnoringUnknownKeys) {
    // Unknown keys sit at both levels: "extra" beside the drop list, and "more" inside the drop,
    // where it takes the place of the brace removed by substr. The version of -7 shows that a
    // negative number is accepted as well.
    const std::string document =
        R"({"schemaVersion":-7,"seasonTitle":"Spring","extra":{"x":[1,2]},"drops":[)" +
        drop.substr(0, drop.size() - 1) + R"(,"more":true}]})";
    const auto payload = LiveOpsCatalogPayload::fromJSON(document);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->schemaVersion, -7);
    EXPECT_EQ(payload->seasonTitle, "Spring");
    // Stops the test here on a wrong count, so that drops[0] is not read from an empty vector.
    ASSERT_EQ(payload->drops.size(), 1u);
    EXPECT_EQ(payload->drops[0], (LiveOpsFeaturedDrop{"drop_a", "A", "S", "NEW", "k", "Free"}));
}

TEST(LiveOpsCatalogPayload, RejectsTheWholeDocumentForAnyMissingOrMistypedKey) {
    // Placed after a good drop in the table, so a decoder that kept the good entries and skipped
    // the bad one would fail the test.
    const std::string withoutPrice =
        R"({"id":"d","title":"A","subtitle":"S","badge":"B","presetKey":"k"})";
    const std::string numericTitle =
        R"({"id":"d","title":1,"subtitle":"S","badge":"B","presetKey":"k","priceLabel":"p"})";
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"no schema version", R"({"seasonTitle":"S","drops":[)" + drop + "]}"},
        {"no season title", R"({"schemaVersion":1,"drops":[)" + drop + "]}"},
        {"no drops", R"({"schemaVersion":1,"seasonTitle":"S"})"},
        {"a fractional version",
         R"({"schemaVersion":1.5,"seasonTitle":"S","drops":[)" + drop + "]}"},
        {"a version as text", R"({"schemaVersion":"1","seasonTitle":"S","drops":[)" + drop + "]}"},
        {"a null title", R"({"schemaVersion":1,"seasonTitle":null,"drops":[)" + drop + "]}"},
        {"drops as an object", R"({"schemaVersion":1,"seasonTitle":"S","drops":{}})"},
        {"a drop without a price",
         R"({"schemaVersion":1,"seasonTitle":"S","drops":[)" + drop + "," + withoutPrice + "]}"},
        {"a drop with a numeric title",
         R"({"schemaVersion":1,"seasonTitle":"S","drops":[)" + numericTitle + "]}"},
        {"a drop as text", R"({"schemaVersion":1,"seasonTitle":"S","drops":["drop"]})"},
        {"an array", R"([1,2,3])"},
        {"cut short", R"({"schemaVersion":1,"seasonTitle":"S","drops":[)" + drop + "]"},
        {"empty", ""},
    };
    // All cases fail on the same source line, so the printed label is what tells them apart;
    // EXPECT lets the remaining cases run after a failure.
    for (const auto& c : cases)
        EXPECT_FALSE(LiveOpsCatalogPayload::fromJSON(c.document).has_value()) << c.what;
}

TEST(LiveOpsCatalogPayload, AnEmptyDropListDecodesAndTheCapIsExact) {
    // An empty list is well formed for the decoder. Refusing it is a rule of the catalog's
    // refresh, not of the document format.
    const std::string empty = R"({"schemaVersion":3,"seasonTitle":"S","drops":[]})";
    ASSERT_TRUE(LiveOpsCatalogPayload::fromJSON(empty).has_value());
    EXPECT_TRUE(LiveOpsCatalogPayload::fromJSON(empty)->drops.empty());

    // White space pads a good document to the cap, then one byte past it.
    std::string padded = empty;
    // JSON allows white space after the closing brace, so the text stays valid at 1,048,576 bytes
    // and the refusal at 1,048,577 can only come from its length.
    padded.resize(LiveOpsCatalogPayload::maxDocumentBytes, ' ');
    EXPECT_TRUE(LiveOpsCatalogPayload::fromJSON(padded).has_value());
    padded.push_back(' ');
    EXPECT_FALSE(LiveOpsCatalogPayload::fromJSON(padded).has_value());
}

TEST(OrvaneLiveOpsCatalog, StartsWithTheBuiltInCatalogOnTheHubHost) {
    const OrvaneLiveOpsCatalog catalog;
    EXPECT_EQ(catalog.seasonTitle().toStdString(), "Winter Studio Collection");
    ASSERT_EQ(catalog.drops().size(), 3u);
    EXPECT_EQ(catalog.drops()[0].id, "drop_nordic_oak");
    EXPECT_EQ(catalog.drops()[1].subtitle, "Acoustic walnut slat & laser calibration suite");
    EXPECT_EQ(catalog.drops()[2],
              (LiveOpsFeaturedDrop{"drop_festival_cyan", "Electric Horizon Lighting Cue",
                                   "Synchronized concert beam & volumetric haze rig", "TRENDING",
                                   "electric_horizon", "Free Seasonal Drop"}));
    // Scheme and path are compared on their own because the host between them is a build setting.
    EXPECT_EQ(OrvaneLiveOpsCatalog::defaultEndpoint().scheme().toStdString(), "https");
    EXPECT_EQ(OrvaneLiveOpsCatalog::defaultEndpoint().path().toStdString(),
              "/api/liveops-catalog.json");
    EXPECT_EQ(catalog.endpoint(), OrvaneLiveOpsCatalog::defaultEndpoint());
}

}  // namespace
