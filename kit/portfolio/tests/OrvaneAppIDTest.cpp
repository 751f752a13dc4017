/*
 * Pins the table of application identities: its size and order, the form and uniqueness of each
 * row's texts, and the exact lookup from raw value back to identity. Other tests index allCases()
 * directly, so they depend on the order checked here.
 */
#include "portfolio/OrvaneAppID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

TEST(OrvaneAppID, TheStageApplicationActsAsHalvoryAtIndexOne) {
    ASSERT_EQ(OrvaneAppIDs::allCases().size(), 24u);
    const OrvaneAppID halvory = OrvaneAppIDs::allCases()[1];
    EXPECT_EQ(halvory, OrvaneAppID::halvory);
    EXPECT_EQ(OrvaneAppIDs::rawValue(halvory), "com.orvane.halvory");
    EXPECT_EQ(OrvaneAppIDs::displayName(halvory), "Halvory 3D");
    EXPECT_EQ(OrvaneAppIDs::appStoreURL(halvory),
              "https://apps.apple.com/app/id" + std::string(OrvaneAppIDs::appleAppID(halvory)));
}

TEST(OrvaneAppID, EveryRowIsCompleteAndDistinct) {
    std::set<std::string_view> raws, names, storeIDs;
    for (std::size_t i = 0; i < OrvaneAppIDs::count; ++i) {
        const OrvaneAppID app = OrvaneAppIDs::allCases()[i];
        // The enumerator's number equals its position, so either can stand for the other.
        EXPECT_EQ(static_cast<std::size_t>(app), i);
        const auto raw = OrvaneAppIDs::rawValue(app);
        EXPECT_TRUE(raw.starts_with("com.orvane.")) << raw;
        EXPECT_TRUE(OrvaneAppIDs::displayName(app).ends_with(" 3D")) << raw;
        const auto storeID = OrvaneAppIDs::appleAppID(app);
        EXPECT_EQ(storeID.size(), 10u) << raw;
        EXPECT_TRUE(std::all_of(storeID.begin(), storeID.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) << raw;
        EXPECT_FALSE(OrvaneAppIDs::iconSymbol(app).empty()) << raw;
        EXPECT_FALSE(OrvaneAppIDs::shortTagline(app).empty()) << raw;
        // The sets drop duplicates. A value shared by two rows would leave fewer than `count`
        // entries and fail the size checks after the loop.
        raws.insert(raw);
        names.insert(OrvaneAppIDs::displayName(app));
        storeIDs.insert(storeID);
        EXPECT_EQ(OrvaneAppIDs::fromRawValue(raw), app);
        // An identity hashes exactly like its raw value.
        EXPECT_EQ(std::hash<OrvaneAppID>{}(app), std::hash<std::string_view>{}(raw));
    }
    EXPECT_EQ(raws.size(), OrvaneAppIDs::count);
    EXPECT_EQ(names.size(), OrvaneAppIDs::count);
    EXPECT_EQ(storeIDs.size(), OrvaneAppIDs::count);
}

TEST(OrvaneAppID, OnlyTheExactRawValueNamesAnIdentity) {
    // Near misses: different letter case, surrounding spaces and a missing prefix. The lookup
    // neither trims nor folds its input.
    for (const char* raw : {"COM.ORVANE.HALVORY", "com.orvane.Halvory", " com.orvane.halvory",
                            "com.orvane.halvory ", "halvory", "com.orvane.tarvel", ""}) {
        EXPECT_EQ(OrvaneAppIDs::fromRawValue(raw), std::nullopt) << raw;
    }
}
