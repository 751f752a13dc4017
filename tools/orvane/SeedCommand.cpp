#include <QDateTime>
#include <QTimeZone>

#include <charconv>

#include "Commands.h"
#include "replay/OrvaneDailyChallengeSeed.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// An ISO-8601 date ("2026-12-15", taken as UTC midnight) or date and time with an optional
// offset ("2026-12-15T23:59:59Z", "2026-12-16T09:00:00+10:00"; no offset means UTC).
std::optional<std::chrono::system_clock::time_point> parseIsoDate(std::string_view text) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QDateTime when;
    if (const QDate date = QDate::fromString(qtext, Qt::ISODate);
        date.isValid() && text.size() == 10) {
        when = QDateTime(date, QTime(0, 0), QTimeZone::utc());
    } else {
        when = QDateTime::fromString(qtext, Qt::ISODateWithMs);
        if (when.isValid() && when.timeSpec() == Qt::LocalTime) when.setTimeZone(QTimeZone::utc());
    }
    if (!when.isValid()) return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

int today(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"date"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    auto when = std::chrono::system_clock::now();
    if (const auto date = parsed->option("date")) {
        const auto parsedDate = parseIsoDate(*date);
        if (!parsedDate) {
            return fail(exitBadInput,
                        "'" + std::string(*date) + "' is not an ISO-8601 date or date and time");
        }
        when = *parsedDate;
    }
    printJson(CanonicalJson::Object{{"seedID", OrvaneDailyChallengeSeed::todaySeedID(when)}});
    return exitOk;
}

int hash(std::span<const std::string_view> args) {
    std::string error;
    const auto parsed = parseArguments(args, {}, 2, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.size() != 2) return fail(exitUsage, "hash needs SEED and SALT");
    const auto h =
        OrvaneDailyChallengeSeed::deterministicHash(parsed->positionals[0], parsed->positionals[1]);
    printJson(CanonicalJson::Object{{"hash", h}});
    return exitOk;
}

}  // namespace

Command seedCommand() {
    return {"seed",
            "The daily seed shared by every device, and its deterministic hash.",
            "",
            {
                {"today",
                 "Print the seed identifier (the UTC date) of now or of --date.",
                 "[--date ISO-8601]",
                 {},
                 today},
                {"hash",
                 "Print the 64-bit FNV-1a hash of SEED|SALT as a decimal integer.",
                 "SEED SALT",
                 {},
                 hash},
            },
            {}};
}

}  // namespace orvane::cli
