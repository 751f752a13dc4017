#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace orvane::cli {

// The instant an ISO-8601 date, or date and time, names (UTF-8 text):
//   - "YYYY-MM-DD": that day's midnight, UTC. Any Unicode punctuation character may stand for
//     either "-" ("2026/12/15", "2026.12.15"); the year is 0001 to 9999.
//   - The date, then "T", "t" or a space, then "HH", "HH:mm" or "HH:mm:ss", each optionally with
//     a fraction ("." or "," and digits) of its last field; 24:00 is the next day's midnight.
//   - Then optionally "Z" or "z" (UTC), or an offset of at most six characters: "+" or "-", the
//     hours 0-23, and the minutes 0-59 if any, as "HH:mm", "HHmm", "HHm", "HH", "H", "H:mm" or
//     "HH:" (each number may carry ASCII white space on either side). No zone means UTC.
// Gives nullopt for anything else, including text that is not well-formed UTF-8. The instant is
// counted in milliseconds, which covers every year given (system_clock's nanoseconds end in 2262).
[[nodiscard]] std::optional<std::chrono::sys_time<std::chrono::milliseconds>> parseIsoDateTime(
    std::string_view text);

}  // namespace orvane::cli
