/*
 * Pins the voice domain enumeration to a hand-written table, checking that position, raw text,
 * reverse lookup and hash agree for each domain. Two more tests probe the reverse lookup with near
 * misses and hold one domain's quick commands to fixed texts in a fixed order.
 */
#include "voice/VoiceAppDomain.h"

#include <gtest/gtest.h>

#include <string_view>
#include <unordered_set>
#include <utility>

using namespace std::string_view_literals;

namespace {

// Spelled out by hand so that a case inserted or moved in the enumeration without its table
// row (or the other way round) shows up as a mismatch here.
constexpr std::pair<VoiceAppDomain, std::string_view> expectedOrder[] = {
    {VoiceAppDomain::roomora, "roomora"},       {VoiceAppDomain::glowtide, "glowtide"},
    {VoiceAppDomain::evergift, "evergift"},     {VoiceAppDomain::aerovane, "aerovane"},
    {VoiceAppDomain::calibrix, "calibrix"},     {VoiceAppDomain::orbitael, "orbitael"},
    {VoiceAppDomain::quotaplate, "quotaplate"}, {VoiceAppDomain::dominova, "dominova"},
    {VoiceAppDomain::millforge, "millforge"},   {VoiceAppDomain::reefkeep, "reefkeep"},
    {VoiceAppDomain::fairwyn, "fairwyn"},       {VoiceAppDomain::bastionfall, "bastionfall"},
    {VoiceAppDomain::hullbreak, "hullbreak"},   {VoiceAppDomain::cablewright, "cablewright"},
    {VoiceAppDomain::casterly, "casterly"},     {VoiceAppDomain::hingewell, "hingewell"},
    {VoiceAppDomain::skyloom, "skyloom"},       {VoiceAppDomain::shardcraft, "shardcraft"},
    {VoiceAppDomain::tarvel, "tarvel"},
};

}  // namespace

TEST(VoiceAppDomain, CasesRawValuesAndHashesFollowDeclarationOrder) {
    const auto& all = VoiceAppDomains::allCases();
    // A size mismatch has to stop the test here, because the loop indexes expectedOrder up to
    // all.size().
    ASSERT_EQ(all.size(), std::size(expectedOrder));
    std::unordered_set<VoiceAppDomain> distinct;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto [domain, raw] = expectedOrder[i];
        EXPECT_EQ(all[i], domain) << i;
        EXPECT_EQ(VoiceAppDomains::rawValue(domain), raw);
        EXPECT_EQ(VoiceAppDomains::fromRawValue(raw), domain);
        // The hash has to be that of the raw text, not of the enumerator's number.
        EXPECT_EQ(std::hash<VoiceAppDomain>{}(domain), std::hash<std::string_view>{}(raw));
        distinct.insert(domain);
    }
    // The set drops duplicates, so a domain listed twice would leave it smaller than the list.
    EXPECT_EQ(distinct.size(), all.size());
    EXPECT_EQ(all.back(), VoiceAppDomain::tarvel);
    // The table has 19 rows and numbering starts at 0, so the last one is 18; a case inserted
    // earlier would shift it.
    EXPECT_EQ(static_cast<int>(VoiceAppDomain::tarvel), 18);
}

TEST(VoiceAppDomain, FromRawValueIsExactAndCaseSensitive) {
    // The sv suffix keeps the NUL in "tarvel\0", making it seven characters long; a plain C string
    // would end before it and match.
    for (std::string_view bad : {"Tarvel"sv, "TARVEL"sv, ""sv, " tarvel"sv, "tarvel "sv,
                                 "tarvel\0"sv, "tarve"sv, "tarvels"sv, "0"sv, "18"sv}) {
        EXPECT_EQ(VoiceAppDomains::fromRawValue(bad), std::nullopt) << bad;
    }
}

TEST(VoiceAppDomain, TarvelQuickCommandsAreFixed) {
    const auto commands = VoiceAppDomains::quickCommands(VoiceAppDomain::tarvel);
    const std::string_view expected[] = {"Golden spotlight", "Drop strobe cue",
                                         "Add subwoofer stack", "Sync to iPad"};
    ASSERT_EQ(commands.size(), std::size(expected));
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i], expected[i]);
}
