/*
 * Checks the parser's results against the real domain tables. The tarvel domain is tested in
 * detail, with its expected ids, slots and replies spelled out, while loops over allCases() hold
 * every domain to the rules its table must keep. The remaining tests cover Unicode matching,
 * ill-formed input and the equality of results. The parser keeps no state, so the tests need no
 * fixture and no order.
 */
#include "voice/OrvaneVoiceIntentParser.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "voice/VoiceDomainTable.h"

namespace {

using OrvaneVoiceIntentParser::parse;

// Spelled out and not read from the table, so a changed hint in the tarvel table fails the
// fallback cases.
constexpr std::string_view tarvelHint =
    "Say golden spotlight, drop strobe cue, add subwoofer stack, or sync to iPad.";

struct TarvelAction {
    std::string_view actionID;
    std::string_view slotValue;
    std::string_view spokenReply;
};

// The rig store compares these identifiers byte for byte, and the replies are shown and spoken.
constexpr TarvelAction golden{"mood_golden", "goldenSpot",
                              "Switching overhead truss movers to warm golden spotlight."};
constexpr TarvelAction strobe{"mood_strobe", "cyanStrobe",
                              "Engaging electric cyan festival strobe lighting cue."};
constexpr TarvelAction subStack{"add_sub_stack", "subwoofer",
                                "Spawning dual eighteen-inch line-array subwoofer stack on stage."};
constexpr TarvelAction bonjour{"toggle_bonjour", "bonjourSync",
                               "Broadcasting live 3D stage rig over local Bonjour Wi-Fi."};
// A miss has an empty slot and speaks the hint, so it can go through the same helper as a hit.
constexpr TarvelAction fallback{"unknown", "", tarvelHint};

// Most checks print the transcript, since one failing line here serves a whole list of phrases.
void expectResolves(std::string_view transcript, const TarvelAction& expected) {
    const VoiceCommandResolution r = parse(std::string(transcript), VoiceAppDomain::tarvel);
    EXPECT_EQ(r.transcript, transcript);
    EXPECT_EQ(r.domain, VoiceAppDomain::tarvel);
    EXPECT_EQ(r.actionID, expected.actionID) << transcript;
    EXPECT_EQ(r.slotValue, expected.slotValue) << transcript;
    EXPECT_EQ(r.spokenReply, expected.spokenReply) << transcript;
    // Exact comparison works because parse returns these same float constants; 0.94 without the
    // suffix would be a different number.
    EXPECT_EQ(r.confidence, expected.actionID == "unknown" ? 0.4f : 0.94f) << transcript;
    // The time varies from run to run, so only its range can be checked.
    EXPECT_TRUE(std::isfinite(r.parseMs) && r.parseMs >= 0.0) << transcript;
}

}  // namespace

TEST(OrvaneVoiceIntentParser, TarvelRulesResolveInOrderOnSubstrings) {
    // Each phrase is paired with a reference to one of the constants above. "s-u-b" misses because
    // the parser leaves the hyphens in, so "sub" is not found as one piece.
    const std::pair<std::string_view, const TarvelAction&> cases[] = {
        // the quick commands
        {"Golden spotlight", golden},
        {"Drop strobe cue", strobe},
        {"Add subwoofer stack", subStack},
        {"Sync to iPad", bonjour},
        // case folding; punctuation and spacing stay but do not hinder a substring
        {"GOLD", golden},
        {"Gold!", golden},
        {"iPad", bonjour},
        {"Bonjour!", bonjour},
        {"  SPEAKER\tplease", subStack},
        // the earliest rule with any hit wins, whatever the order in the phrase
        {"Warm strobe", golden},
        {"strobe and gold", golden},
        {"club sync", strobe},
        {"drop the sub", strobe},
        {"stack then sync", subStack},
        // no word boundaries
        {"subway", subStack},
        {"address", subStack},
        {"hotspot", golden},
        {"nightclub", strobe},
        // nothing to hit
        {"", fallback},
        {"   ", fallback},
        {"turn it up", fallback},
        {"s-u-b", fallback},
    };
    for (const auto& [transcript, expected] : cases)
        expectResolves(transcript, expected);
}

TEST(OrvaneVoiceIntentParser, KeepsTheCallersTranscriptAndDomain) {
    // Capitals and a multi-byte character would show it if the lowered copy were returned in place
    // of the caller's text.
    for (const std::string transcript : {"ADD Sub STACK \xE2\x9C\xA8", "Nothing Here.", ""}) {
        const VoiceCommandResolution r = parse(transcript, VoiceAppDomain::tarvel);
        EXPECT_EQ(r.transcript, transcript);
        EXPECT_EQ(r.domain, VoiceAppDomain::tarvel);
    }
    const VoiceCommandResolution other = parse("Golden spotlight", VoiceAppDomain::skyloom);
    EXPECT_EQ(other.domain, VoiceAppDomain::skyloom);
    EXPECT_EQ(other.actionID, "phase_dusk");  // each domain has its own table
}

// Every domain must be usable from its own quick-command buttons: each button resolves, and
// no two buttons of one domain do the same thing.
TEST(OrvaneVoiceIntentParser, EveryDomainsQuickCommandsResolveToDistinctActions) {
    for (VoiceAppDomain domain : VoiceAppDomains::allCases()) {
        const std::string_view raw = VoiceAppDomains::rawValue(domain);
        const auto commands = VoiceAppDomains::quickCommands(domain);
        EXPECT_GE(commands.size(), 3u) << raw;
        EXPECT_LE(commands.size(), 4u) << raw;
        // The set drops repeats: if two of four buttons gave the same action, it would hold three
        // ids and the size check below would fail.
        std::set<std::string> actions;
        for (std::string_view command : commands) {
            const VoiceCommandResolution r = parse(std::string(command), domain);
            EXPECT_NE(r.actionID, "unknown") << raw << ": " << command;
            EXPECT_FALSE(r.slotValue.empty()) << raw << ": " << command;
            EXPECT_EQ(r.confidence, 0.94f) << raw << ": " << command;
            actions.insert(r.actionID);
        }
        EXPECT_EQ(actions.size(), commands.size()) << raw;

        // For this to miss everywhere, no domain may have "z", "zz" or "zzz" as a keyword, as any
        // substring counts.
        const VoiceCommandResolution miss = parse("zzz", domain);
        EXPECT_EQ(miss.actionID, "unknown") << raw;
        EXPECT_EQ(miss.slotValue, "") << raw;
        EXPECT_EQ(miss.spokenReply, orvane::detail::voiceDomainTable(domain).hintLine) << raw;
        EXPECT_EQ(miss.confidence, 0.4f) << raw;
    }
}

// The transcript is lowered and composed before the search, never the keywords, so a keyword
// with a capital or a decomposed letter could never hit; and the store expects snake case ids.
TEST(OrvaneVoiceIntentParser, DomainTablesHoldSearchableKeywordsAndSnakeCaseIds) {
    for (VoiceAppDomain domain : VoiceAppDomains::allCases()) {
        const auto& table = orvane::detail::voiceDomainTable(domain);
        std::set<std::string_view> ids;
        for (const auto& rule : table.rules) {
            if (rule.actionID.empty()) continue;
            // insert() reports false for an id already seen, so two rules of one domain cannot
            // share an id. Different domains may, as the set starts afresh for each.
            EXPECT_TRUE(ids.insert(rule.actionID).second) << rule.actionID;
            // parse returns this id for a miss, so a rule using it could not be told from one by
            // its id.
            EXPECT_NE(rule.actionID, "unknown");
            for (char c : rule.actionID) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
                    << rule.actionID;
            }
            for (std::u16string_view keyword : rule.keywords) {
                // Unused slots are empty. The parser skips them too, because an empty keyword
                // would be found in every phrase.
                if (keyword.empty()) continue;
                const QString k =
                    QString::fromUtf16(keyword.data(), static_cast<qsizetype>(keyword.size()));
                // Uses the same lowering as the parser: a keyword "iPad" would be sought in text
                // that only holds "ipad".
                EXPECT_EQ(k, k.toLower()) << k.toStdString();
                EXPECT_EQ(k, k.normalized(QString::NormalizationForm_C)) << k.toStdString();
            }
        }
    }
}

// Precomposed and decomposed spellings are the same text; a base letter is not the same text
// as that letter with a mark, whether or not Unicode has a precomposed form for the pair.
TEST(OrvaneVoiceIntentParser, MatchesByCanonicalEquivalence) {
    struct Case {
        // Names the case in a failure message, as many of these spellings look alike when printed.
        const char* what;
        VoiceAppDomain domain;
        std::string transcript;
        std::string_view actionID;
    };
    // In "warm", U+0327, " but warm" the first hit ends at index 4, where the mark stands, and is
    // rejected. The search goes on from index 1 and finds the word again at 10, which ends the
    // text and counts. The astral mark takes two UTF-16 units, so it is recognised only once they
    // are joined.
    const Case cases[] = {
        {"precomposed é", VoiceAppDomain::roomora, "Add caf\u00e9 table", "place_cafe_table"},
        {"decomposed é", VoiceAppDomain::roomora, "Add cafe\u0301 table", "place_cafe_table"},
        {"precomposed É", VoiceAppDomain::roomora, "CAF\u00c9", "place_cafe_table"},
        {"decomposed É", VoiceAppDomain::roomora, "CAFE\u0301", "place_cafe_table"},
        {"e is not é", VoiceAppDomain::roomora, "cafe table", "unknown"},
        {"é with a second acute", VoiceAppDomain::roomora, "caf\u00e9\u0301", "unknown"},
        {"ẹ́ has no composed form", VoiceAppDomain::roomora, "cafe\u0323\u0301", "unknown"},
        {"composes to ü", VoiceAppDomain::tarvel, "clu\u0308b", "unknown"},
        {"composes to ó", VoiceAppDomain::tarvel, "go\u0301ld", "unknown"},
        {"m̧ never composes", VoiceAppDomain::tarvel, "warm\u0327", "unknown"},
        {"an enclosing circle", VoiceAppDomain::tarvel, "sync\u20dd", "unknown"},
        {"an astral combining mark", VoiceAppDomain::tarvel, "sync\U0001D165", "unknown"},
        {"a later clean hit", VoiceAppDomain::tarvel, "warm\u0327 but warm", "mood_golden"},
        {"another rule's word after a marked one", VoiceAppDomain::tarvel, "warm\u0327 drop",
         "mood_strobe"},
        {"a mark before is no matter", VoiceAppDomain::tarvel, "\u00e9sub", "add_sub_stack"},
        {"full lower-case mapping: İ lowers to i + combining dot, not a plain i",
         VoiceAppDomain::tarvel, "\u0130PAD", "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.transcript, c.domain).actionID, c.actionID) << c.what;
    }
}

TEST(OrvaneVoiceIntentParser, IllFormedUtf8StillParsesAndIsKeptAsGiven) {
    // The bad bytes turn into U+FFFD in the parser's working copy. That is no combining mark, so
    // the one after "sync" does not spoil the hit.
    const std::string transcript = "\xFF\xFEsync\xC3";
    const VoiceCommandResolution r = parse(transcript, VoiceAppDomain::tarvel);
    EXPECT_EQ(r.actionID, "toggle_bonjour");
    // Holds byte for byte because the result carries the original string, not one converted back
    // from the working copy.
    EXPECT_EQ(r.transcript, transcript);
}

TEST(OrvaneVoiceIntentParser, ResolutionsCompareEveryField) {
    const VoiceCommandResolution r = parse("Sync to iPad", VoiceAppDomain::tarvel);
    VoiceCommandResolution same = r;
    EXPECT_EQ(same, r);
    // Changes the timing alone, which is enough to make two results for the same phrase unequal.
    same.parseMs += 1.0;
    EXPECT_NE(same, r);
    VoiceCommandResolution nan = r;
    nan.parseMs = std::nan("");
    // NaN is unequal even to itself, and the member-wise comparison passes that on to the whole
    // result.
    EXPECT_NE(nan, nan);
}
