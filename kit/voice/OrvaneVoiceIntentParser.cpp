#include "voice/OrvaneVoiceIntentParser.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <utility>

#include "voice/VoiceDomainTable.h"

namespace OrvaneVoiceIntentParser {
namespace {

using orvane::detail::VoiceDomainTable;
using orvane::detail::VoiceRule;

constexpr float hitConfidence = 0.94f;
constexpr float fallbackConfidence = 0.4f;

bool isCombiningMark(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: return true;
        default: return false;
    }
}

// Marks outside the Basic Multilingual Plane (Brahmi, musical symbols, …) arrive as surrogate
// pairs, so the code point has to be rebuilt before its category means anything.
char32_t codePointAt(QStringView text, qsizetype index) {
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[index + 1]);
    return first.unicode();
}

// NFC makes equivalent spellings identical wherever Unicode has a precomposed letter, so a plain
// code-unit search is exact there. Where it has none (m with cedilla, q with circumflex, …) the
// mark stays a separate code point after its base, and only the look at what follows a hit keeps
// "warm" from matching inside "warm" + U+0327.
bool containsKeyword(QStringView text, std::u16string_view keyword) {
    const std::u16string_view haystack(text.utf16(), static_cast<std::size_t>(text.size()));
    for (std::size_t at = haystack.find(keyword); at != std::u16string_view::npos;
         at = haystack.find(keyword, at + 1)) {
        const std::size_t end = at + keyword.size();
        if (end == haystack.size() ||
            !isCombiningMark(codePointAt(text, static_cast<qsizetype>(end))))
            return true;
    }
    return false;
}

const VoiceRule* firstHit(QStringView text, const VoiceDomainTable& table) {
    for (const VoiceRule& rule : table.rules) {
        if (rule.actionID.empty()) break;
        for (std::u16string_view keyword : rule.keywords) {
            if (!keyword.empty() && containsKeyword(text, keyword)) return &rule;
        }
    }
    return nullptr;
}

}  // namespace

VoiceCommandResolution parse(std::string transcript, VoiceAppDomain domain) {
    const auto t0 = std::chrono::steady_clock::now();

    const VoiceDomainTable& table = orvane::detail::voiceDomainTable(domain);
    // toLower() on a temporary works in place, and normalized() returns the same shared buffer
    // when the text is already NFC (always for ASCII), so the common phrase costs one allocation.
    const QString lowered =
        QString::fromUtf8(transcript.data(), static_cast<qsizetype>(transcript.size()))
            .toLower()
            .normalized(QString::NormalizationForm_C);
    const VoiceRule* rule = firstHit(lowered, table);

    const auto t1 = std::chrono::steady_clock::now();
    const double parseMs = std::chrono::duration<double, std::milli>(t1 - t0).count();

    if (rule == nullptr) {
        return {.transcript = std::move(transcript),
                .domain = domain,
                .actionID = "unknown",
                .slotValue = {},
                .spokenReply = std::string(table.hintLine),
                .confidence = fallbackConfidence,
                .parseMs = parseMs};
    }
    return {.transcript = std::move(transcript),
            .domain = domain,
            .actionID = std::string(rule->actionID),
            .slotValue = std::string(rule->slotValue),
            .spokenReply = std::string(rule->spokenReply),
            .confidence = hitConfidence,
            .parseMs = parseMs};
}

}  // namespace OrvaneVoiceIntentParser
