/*
 * Turns ISO-8601 text into a UTC instant in milliseconds. The bytes are first decoded to code
 * points, so that a separator of several bytes still takes up one position and the date can be
 * read at fixed indexes. The parser then cuts the text from the outside in: the date from the
 * front, the zone from the back, and what remains is the time. Each reader returns nullopt on the
 * first thing it can't accept, and that ends the whole parse. The functions keep no state.
 */
#include "IsoDateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/Utf8.h"

namespace orvane::cli {
namespace {

using std::chrono::milliseconds;
using Text = std::u32string_view;

// The Unicode punctuation (general categories Pc, Pd, Ps, Pe, Pi, Pf and Po) of the Basic
// Multilingual Plane beyond ASCII, as inclusive ranges in ascending order.
constexpr std::pair<char32_t, char32_t> punctuationRanges[] = {
    {0x00A1, 0x00A1}, {0x00A7, 0x00A7}, {0x00AB, 0x00AB}, {0x00B6, 0x00B7}, {0x00BB, 0x00BB},
    {0x00BF, 0x00BF}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A},
    {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05C6, 0x05C6}, {0x05F3, 0x05F4},
    {0x0609, 0x060A}, {0x060C, 0x060D}, {0x061B, 0x061B}, {0x061D, 0x061F}, {0x066A, 0x066D},
    {0x06D4, 0x06D4}, {0x0700, 0x070D}, {0x07F7, 0x07F9}, {0x0830, 0x083E}, {0x085E, 0x085E},
    {0x0964, 0x0965}, {0x0970, 0x0970}, {0x09FD, 0x09FD}, {0x0A76, 0x0A76}, {0x0AF0, 0x0AF0},
    {0x0C77, 0x0C77}, {0x0C84, 0x0C84}, {0x0DF4, 0x0DF4}, {0x0E4F, 0x0E4F}, {0x0E5A, 0x0E5B},
    {0x0F04, 0x0F12}, {0x0F14, 0x0F14}, {0x0F3A, 0x0F3D}, {0x0F85, 0x0F85}, {0x0FD0, 0x0FD4},
    {0x0FD9, 0x0FDA}, {0x104A, 0x104F}, {0x10FB, 0x10FB}, {0x1360, 0x1368}, {0x1400, 0x1400},
    {0x166E, 0x166E}, {0x169B, 0x169C}, {0x16EB, 0x16ED}, {0x1735, 0x1736}, {0x17D4, 0x17D6},
    {0x17D8, 0x17DA}, {0x1800, 0x180A}, {0x1944, 0x1945}, {0x1A1E, 0x1A1F}, {0x1AA0, 0x1AA6},
    {0x1AA8, 0x1AAD}, {0x1B5A, 0x1B60}, {0x1B7D, 0x1B7E}, {0x1BFC, 0x1BFF}, {0x1C3B, 0x1C3F},
    {0x1C7E, 0x1C7F}, {0x1CC0, 0x1CC7}, {0x1CD3, 0x1CD3}, {0x2010, 0x2027}, {0x2030, 0x2043},
    {0x2045, 0x2051}, {0x2053, 0x205E}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2308, 0x230B},
    {0x2329, 0x232A}, {0x2768, 0x2775}, {0x27C5, 0x27C6}, {0x27E6, 0x27EF}, {0x2983, 0x2998},
    {0x29D8, 0x29DB}, {0x29FC, 0x29FD}, {0x2CF9, 0x2CFC}, {0x2CFE, 0x2CFF}, {0x2D70, 0x2D70},
    {0x2E00, 0x2E2E}, {0x2E30, 0x2E4F}, {0x2E52, 0x2E5D}, {0x3001, 0x3003}, {0x3008, 0x3011},
    {0x3014, 0x301F}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB},
    {0xA4FE, 0xA4FF}, {0xA60D, 0xA60F}, {0xA673, 0xA673}, {0xA67E, 0xA67E}, {0xA6F2, 0xA6F7},
    {0xA874, 0xA877}, {0xA8CE, 0xA8CF}, {0xA8F8, 0xA8FA}, {0xA8FC, 0xA8FC}, {0xA92E, 0xA92F},
    {0xA95F, 0xA95F}, {0xA9C1, 0xA9CD}, {0xA9DE, 0xA9DF}, {0xAA5C, 0xAA5F}, {0xAADE, 0xAADF},
    {0xAAF0, 0xAAF1}, {0xABEB, 0xABEB}, {0xFD3E, 0xFD3F}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52},
    {0xFE54, 0xFE61}, {0xFE63, 0xFE63}, {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03},
    {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D},
    {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF65},
};

bool isPunctuation(char32_t c) {
    // ASCII is matched against a literal list because the table starts beyond it. Symbols such as
    // "+", "$", "<" and "~" are not punctuation in Unicode's sense and are left out.
    if (c < 0x80)
        return std::string_view("!\"#%&'()*,-./:;?@[\\]_{}").find(static_cast<char>(c)) !=
               std::string_view::npos;
    // Finds the first range that starts after c, so the one before it is the only range that can
    // hold c. This relies on the table staying sorted and free of overlaps. For 0x2013 the search
    // stops at 0x2030, and the range before it, 0x2010 to 0x2027, contains the value; 0x2028 lands
    // on the same range but lies past its end.
    const auto* range =
        std::upper_bound(std::begin(punctuationRanges), std::end(punctuationRanges), c,
                         [](char32_t value, const auto& r) { return value < r.first; });
    // Values from 0x80 to 0xA0 come before the first range, where there is no previous entry to
    // look at.
    return range != std::begin(punctuationRanges) && c <= std::prev(range)->second;
}

bool isAsciiSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

// The code points of well-formed UTF-8 text; nullopt when one lies beyond the Basic Multilingual
// Plane, since no field of a date accepts such a character.
std::optional<std::u32string> decode(std::string_view text) {
    // Validation has to come first: the loop below takes the length from the lead byte alone and
    // reads the continuation bytes without checking bounds.
    if (!isValidUtf8(text)) return std::nullopt;
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 4) return std::nullopt;
        // Keeps the payload bits of the lead byte, then adds six bits per continuation byte. E2 80
        // 93 goes 0x2, 0x80, 0x2013.
        char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1Fu : 0x0Fu);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        points.push_back(c);
        i += length;
    }
    return points;
}

// A whole field of ASCII digits that fits in 64 bits.
std::optional<std::uint64_t> readDigits(Text field) {
    // An empty field is refused, which readTime relies on to reject a separator with no digits
    // after it.
    if (field.empty()) return std::nullopt;
    std::string digits;
    for (const char32_t c : field) {
        if (c < U'0' || c > U'9') return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The characters are known to be digits by now, so the only failure left is a value above 64
    // bits.
    if (error != std::errc{}) return std::nullopt;
    return value;
}

// A field of an offset: ASCII digits with ASCII white space allowed on either side.
std::optional<std::uint64_t> readOffsetField(Text field) {
    while (!field.empty() && isAsciiSpace(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && isAsciiSpace(field.back()))
        field.remove_suffix(1);
    return readDigits(field);
}

std::optional<std::chrono::sys_days> readDate(Text text) {
    // The caller guarantees at least ten code points, so these indexes exist. The two separators
    // are tested independently and may differ, as in "2026/12-15".
    if (!isPunctuation(text[4]) || !isPunctuation(text[7])) return std::nullopt;
    const auto year = readDigits(text.substr(0, 4));
    const auto month = readDigits(text.substr(5, 2));
    const auto day = readDigits(text.substr(8, 2));
    if (!year || !month || !day || *year == 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Without this test an impossible day would roll over in the conversion: 30 February 2026
    // would become 2 March.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date);
}

// "HH[:mm[:ss]]" with an optional fraction of the last field given; the time since midnight,
// where 24:00 gives a whole day.
std::optional<milliseconds> readTime(Text text) {
    Text tail;
    bool fractionGiven = false;
    // A dot is looked for first. A comma left in front of it stays in the text and fails the field
    // checks below, while one behind it ends up in the tail and is refused there.
    if (const auto dot = text.find(U'.'); dot != Text::npos) {
        tail = text.substr(dot + 1);
        if (tail.find(U'.') != Text::npos) return std::nullopt;
        text = text.substr(0, dot);
        fractionGiven = true;
    } else if (const auto comma = text.find(U','); comma != Text::npos) {
        tail = text.substr(comma + 1);
        text = text.substr(0, comma);
        fractionGiven = true;
    }
    if (tail.find(U',') != Text::npos) return std::nullopt;
    const auto digits = readDigits(tail);
    // An absent fraction and an empty one both read as no digits; the flag tells "12" from "12.".
    if (fractionGiven && !digits) return std::nullopt;
    // The fraction is worked in binary floating point and the milliseconds rounded to nearest,
    // while the minutes and seconds a fraction of a larger field gives are rounded down.
    double fraction =
        digits ? static_cast<double>(*digits) * std::pow(0.1, static_cast<double>(tail.size()))
               : 0.0;

    if (text.size() < 2 || text.size() > 8) return std::nullopt;
    const auto hour = readDigits(text.substr(0, 2));
    if (!hour || *hour > 24) return std::nullopt;
    std::uint64_t minute = 0;
    if (text.size() > 2) {
        // Three or four characters can't hold a full minutes field, so "12:" and "12:3" are
        // refused.
        const auto field =
            text[2] == U':' && text.size() > 4 ? readDigits(text.substr(3, 2)) : std::nullopt;
        if (!field || *field >= 60) return std::nullopt;
        minute = *field;
    } else if (digits) {
        // Only the hour was given, so the fraction belongs to it and is passed down through the
        // smaller fields. "10.5" gives 0.5 * 60 = 30 minutes with nothing left for the seconds.
        fraction *= 60;
        minute = static_cast<std::uint64_t>(fraction);
        fraction -= static_cast<double>(minute);
    }
    std::uint64_t second = 0;
    if (text.size() > 5) {
        const auto field =
            text[5] == U':' && text.size() == 8 ? readDigits(text.substr(6, 2)) : std::nullopt;
        if (!field || *field >= 60) return std::nullopt;
        second = *field;
    } else if (digits) {
        // Reached with the fraction of a minute, whether given directly or left over from the
        // hour: "10:15.5" gives 30 seconds.
        fraction *= 60;
        second = static_cast<std::uint64_t>(fraction);
        fraction -= static_cast<double>(second);
    }
    auto millisecond = digits ? static_cast<std::uint64_t>(1000 * fraction + 0.5) : 0;
    std::uint64_t wholeHour = *hour;
    // Rounding can reach a full second, which must carry upwards. "23:59:59.9996" rounds to 1000
    // ms and carries through seconds and minutes to hour 24, the next midnight.
    if (millisecond == 1000) {
        millisecond = 0;
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                ++wholeHour;
            }
        }
    }
    // A fraction of an hour or a minute may have come to a whole 60 in floating point.
    if (minute >= 60 || second >= 60 || wholeHour > 24 ||
        (wholeHour == 24 && (minute != 0 || second != 0 || millisecond != 0)))
        return std::nullopt;
    return milliseconds(
        static_cast<std::int64_t>(((wholeHour * 60 + minute) * 60 + second) * 1000 + millisecond));
}

// "+HH:mm" and the shorter forms the header names, as seconds east of UTC.
std::optional<std::int64_t> readOffset(Text text) {
    if (text.size() < 2 || text.size() > 6) return std::nullopt;
    // The caller cuts the text at a "+" or "-", so anything other than "+" here is a minus.
    const std::int64_t sign = text[0] == U'+' ? 1 : -1;
    const Text rest = text.substr(1);
    const auto colon = rest.find(U':');
    // Without a colon the first two characters are the hours and the rest the minutes: "+053" is 5
    // hours 3 minutes, while "+530" reads as 53 hours and is refused.
    const auto hoursLength = colon == Text::npos ? 2 : colon;
    const auto minutesStart = colon == Text::npos ? 2 : colon + 1;
    const auto hours = readOffsetField(rest.substr(0, std::min(hoursLength, rest.size())));
    if (!hours || *hours > 23) return std::nullopt;
    // The clamp matters for "+5", where the minutes would start past the end and substr would
    // throw.
    const Text minutesText = rest.substr(std::min(minutesStart, rest.size()));
    const auto minutes =
        minutesText.empty() ? std::optional<std::uint64_t>(0) : readOffsetField(minutesText);
    if (!minutes || *minutes > 59) return std::nullopt;
    return sign * static_cast<std::int64_t>(*hours * 60 + *minutes) * 60;
}

}  // namespace

std::optional<std::chrono::sys_time<milliseconds>> parseIsoDateTime(std::string_view utf8) {
    const auto decoded = decode(utf8);
    // The length is counted in code points, and this minimum is what lets readDate index without
    // checks of its own.
    if (!decoded || decoded->size() < 10) return std::nullopt;
    const Text text = *decoded;
    const auto date = readDate(text);
    if (!date) return std::nullopt;
    const std::chrono::sys_time<milliseconds> midnight(*date);
    if (text.size() == 10) return midnight;

    Text rest = text.substr(10);
    if (rest.size() < 2 || (rest[0] != U'T' && rest[0] != U't' && rest[0] != U' '))
        return std::nullopt;
    rest.remove_prefix(1);
    std::int64_t offsetSeconds = 0;
    // A final Z rules out an offset: in "10:00+05:00Z" only the Z is removed, and the offset left
    // in the time makes readTime fail.
    if (rest.back() == U'Z' || rest.back() == U'z') {
        rest.remove_suffix(1);
    } else if (const auto sign = rest.find_last_of(U"+-"); sign != Text::npos) {
        const auto offset = readOffset(rest.substr(sign));
        if (!offset) return std::nullopt;
        offsetSeconds = *offset;
        rest = rest.substr(0, sign);
    }
    const auto sinceMidnight = readTime(rest);
    if (!sinceMidnight) return std::nullopt;
    // Local time east of UTC is ahead of it, so the offset is subtracted: 02:00 at +05:30 is 20:30
    // UTC on the day before.
    return midnight + *sinceMidnight - std::chrono::seconds(offsetSeconds);
}

}  // namespace orvane::cli
