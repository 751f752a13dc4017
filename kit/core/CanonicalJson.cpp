#include "core/CanonicalJson.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#include "core/Utf8.h"

namespace orvane::json {
namespace {

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Digits and decimal exponent of the shortest round-trip form: value = 0.DIGITS × 10^exponent.
template <typename Real>
void appendShortest(std::string& out, Real value, Real exponentialAbove) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));

    bool negative = false;
    char digitBuffer[64];
    std::size_t digitLength = 0;
    std::size_t i = 0;
    if (sci[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < sci.size() && sci[i] != 'e'; ++i) {
        if (sci[i] != '.') digitBuffer[digitLength++] = sci[i];
    }
    const std::string_view digits(digitBuffer, digitLength);
    int sciExponent = 0;
    std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    sciExponent);
    const int exponent = sciExponent + 1;

    if (negative) out.push_back('-');
    const Real magnitude = value < 0 ? -value : value;
    if (exponent < -3 || magnitude > exponentialAbove) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits.substr(1));
        }
        int e = exponent - 1;
        out.push_back('e');
        out.push_back(e < 0 ? '-' : '+');
        if (e < 0) e = -e;
        if (e < 10) out.push_back('0');
        appendInteger(out, e);
        return;
    }
    const auto digitCount = static_cast<int>(digits.size());
    if (exponent <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent), '0');
        out.append(digits);
    } else if (exponent < digitCount) {
        out.append(digits.substr(0, static_cast<std::size_t>(exponent)));
        out.push_back('.');
        out.append(digits.substr(static_cast<std::size_t>(exponent)));
    } else {
        // An integral value: written without a fraction.
        out.append(digits);
        out.append(static_cast<std::size_t>(exponent - digitCount), '0');
    }
}

// The shortest form of a float from 1e-4 to 2^24, which the writer puts in fixed notation, found
// without the general conversion: for k = 0, 1, ... fraction digits, the two k-digit decimals
// either side of the value are tested against the interval of reals that read back to it. The
// first k with one inside gives the shortest form; with both inside, the nearer is the one the
// general conversion picks too. All of it is exact in doubles: the value times 10^k (k <= 12)
// fits 53 bits, and so do the distances and the interval's scaled half-widths. Gives false,
// leaving the value to the general path, outside that range, past 12 digits or on an exact tie.
bool appendShortestFixed(std::string& out, float value) {
    static constexpr std::uint64_t powersOfTen[] = {
        1,        10,        100,        1000,        10000,        100000,       1000000,
        10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};
    const double magnitude = std::fabs(static_cast<double>(value));
    if (!(magnitude >= 1e-4 && magnitude <= 0x1.0p24)) return false;
    // A normal float's gap to the next one up is 2^(biased exponent - 150); half of it is built
    // directly as a double of that power of two. Below a power of two the gap is half as wide.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biasedExponent = (bits >> 23) & 0xFF;
    const double halfGapAbove =
        std::bit_cast<double>(std::uint64_t{biasedExponent + 1023 - 151} << 52);
    const double halfGapBelow = (bits & 0x7FFFFF) == 0 ? halfGapAbove / 2 : halfGapAbove;
    // A decimal exactly half-way reads back to the float with the even significand.
    const bool boundsInclusive = (bits & 1) == 0;
    const auto within = [&](double distance, double halfWidth) {
        return distance < halfWidth || (boundsInclusive && distance == halfWidth);
    };
    for (std::size_t k = 0; k < std::size(powersOfTen); ++k) {
        const auto scale = static_cast<double>(powersOfTen[k]);
        const double scaled = magnitude * scale;
        if (scaled >= 0x1.0p53) return false;
        const auto whole = static_cast<std::uint64_t>(scaled);
        const double distanceBelow = scaled - static_cast<double>(whole);
        const double distanceAbove = 1 - distanceBelow;
        const bool belowFits = within(distanceBelow, halfGapBelow * scale);
        const bool aboveFits = distanceBelow > 0 && within(distanceAbove, halfGapAbove * scale);
        if (!belowFits && !aboveFits) continue;
        if (belowFits && aboveFits && distanceBelow == distanceAbove) return false;
        const bool takeBelow = belowFits && (!aboveFits || distanceBelow < distanceAbove);
        std::uint64_t digits = takeBelow ? whole : whole + 1;
        // Written from the last digit back: the fraction's k digits, the point, the integer part.
        char text[40];
        char* at = text + sizeof text;
        for (std::size_t i = 0; i < k; ++i, digits /= 10)
            *--at = static_cast<char>('0' + digits % 10);
        if (k > 0) *--at = '.';
        do {
            *--at = static_cast<char>('0' + digits % 10);
            digits /= 10;
        } while (digits > 0);
        if (value < 0) *--at = '-';
        out.append(at, static_cast<std::size_t>(text + sizeof text - at));
        return true;
    }
    return false;
}

// Bytes a string may hold unescaped: printable ASCII other than the quote, the backslash and the
// slash (which the canonical form escapes).
constexpr std::array<bool, 256> plainStringBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\' && c != '/';
    return plain;
}
constexpr auto plainStringByte = plainStringBytes();

bool appendString(std::string& out, std::string_view text) {
    // Keys and most values need no escape and no UTF-8 check: copied whole.
    std::size_t plain = 0;
    while (plain < text.size() && plainStringByte[static_cast<unsigned char>(text[plain])])
        ++plain;
    if (plain == text.size()) {
        out.push_back('"');
        out.append(text);
        out.push_back('"');
        return true;
    }
    if (!isValidUtf8(text)) return false;
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    // Runs that need no escape are copied whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '/': out.append("\\/"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                out.append("\\u00");
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text.substr(run));
    out.push_back('"');
    return true;
}

void write(CanonicalJsonWriter& w, const CanonicalJson& value) {
    struct Visitor {
        CanonicalJsonWriter& w;
        void operator()(std::nullptr_t) const { w.null(); }
        void operator()(bool b) const { w.value(b); }
        void operator()(std::int64_t i) const { w.value(i); }
        void operator()(std::uint64_t u) const { w.value(u); }
        void operator()(double d) const { w.value(d); }
        void operator()(CanonicalJson::Real32 f) const { w.value(f.value); }
        void operator()(const std::string& s) const { w.value(std::string_view(s)); }
        void operator()(const CanonicalJson::Array& a) const {
            w.beginArray();
            for (const auto& element : a)
                write(w, element);
            w.endArray();
        }
        void operator()(const CanonicalJson::Object& o) const {
            w.beginObject();
            for (const auto& [key, member] : o) {
                w.key(key);
                write(w, member);
            }
            w.endObject();
        }
    };
    std::visit(Visitor{w}, value.storage());
}

}  // namespace

void appendJsonNumber(std::string& out, double value) {
    if (value == 0) {
        out.append(std::signbit(value) ? "-0" : "0");
        return;
    }
    appendShortest(out, value, 0x1.0p53);
}

void appendJsonNumber(std::string& out, float value) {
    if (value == 0) {
        out.append(std::signbit(value) ? "-0" : "0");
        return;
    }
    if (!appendShortestFixed(out, value)) appendShortest(out, value, 0x1.0p24f);
}

void CanonicalJsonWriter::key(std::string_view name) {
    separate();
    if (!appendString(out_, name)) failed_ = true;
    out_.push_back(':');
    needsComma_ = false;
}

void CanonicalJsonWriter::null() {
    separate();
    out_.append("null");
}

void CanonicalJsonWriter::value(bool b) {
    separate();
    out_.append(b ? "true" : "false");
}

void CanonicalJsonWriter::value(std::int64_t i) {
    separate();
    appendInteger(out_, i);
}

void CanonicalJsonWriter::value(std::uint64_t u) {
    separate();
    appendInteger(out_, u);
}

void CanonicalJsonWriter::value(double d) {
    separate();
    if (!std::isfinite(d))
        failed_ = true;
    else
        appendJsonNumber(out_, d);
}

void CanonicalJsonWriter::value(float f) {
    separate();
    if (!std::isfinite(f))
        failed_ = true;
    else
        appendJsonNumber(out_, f);
}

void CanonicalJsonWriter::value(std::string_view text) {
    separate();
    if (!appendString(out_, text)) failed_ = true;
}

std::optional<std::string> CanonicalJsonWriter::finish() && {
    if (failed_) return std::nullopt;
    return std::move(out_);
}

std::optional<std::string> writeCanonicalJson(const CanonicalJson& value) {
    CanonicalJsonWriter writer;
    write(writer, value);
    return std::move(writer).finish();
}

}  // namespace orvane::json
