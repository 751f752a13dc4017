#include "core/CanonicalJson.h"

#include <charconv>
#include <cmath>

#include "core/Utf8.h"

namespace orvane::detail {
namespace {

// Digits and decimal exponent of the shortest round-trip form: value = 0.DIGITS × 10^exponent.
template <typename Real>
void appendShortest(std::string& out, Real value, Real exponentialAbove) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));

    bool negative = false;
    std::string digits;
    std::size_t i = 0;
    if (sci[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < sci.size() && sci[i] != 'e'; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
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
            out.append(digits, 1);
        }
        int e = exponent - 1;
        out.push_back('e');
        out.push_back(e < 0 ? '-' : '+');
        if (e < 0) e = -e;
        if (e < 10) out.push_back('0');
        out.append(std::to_string(e));
        return;
    }
    const auto digitCount = static_cast<int>(digits.size());
    if (exponent <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent), '0');
        out.append(digits);
    } else if (exponent < digitCount) {
        out.append(digits, 0, static_cast<std::size_t>(exponent));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(exponent));
    } else {
        // An integral value: written without a fraction.
        out.append(digits);
        out.append(static_cast<std::size_t>(exponent - digitCount), '0');
    }
}

bool appendString(std::string& out, std::string_view text) {
    if (!isValidUtf8(text)) return false;
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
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
                if (static_cast<unsigned char>(c) < 0x20) {
                    out.append("\\u00");
                    out.push_back(hex[(c >> 4) & 0xF]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return true;
}

bool append(std::string& out, const CanonicalJson& value) {
    struct Visitor {
        std::string& out;
        bool operator()(std::nullptr_t) const {
            out.append("null");
            return true;
        }
        bool operator()(bool b) const {
            out.append(b ? "true" : "false");
            return true;
        }
        bool operator()(std::int64_t i) const {
            out.append(std::to_string(i));
            return true;
        }
        bool operator()(std::uint64_t u) const {
            out.append(std::to_string(u));
            return true;
        }
        bool operator()(double d) const {
            if (!std::isfinite(d)) return false;
            appendJsonNumber(out, d);
            return true;
        }
        bool operator()(CanonicalJson::Real32 f) const {
            if (!std::isfinite(f.value)) return false;
            appendJsonNumber(out, f.value);
            return true;
        }
        bool operator()(const std::string& s) const { return appendString(out, s); }
        bool operator()(const CanonicalJson::Array& a) const {
            out.push_back('[');
            bool first = true;
            for (const auto& element : a) {
                if (!first) out.push_back(',');
                first = false;
                if (!append(out, element)) return false;
            }
            out.push_back(']');
            return true;
        }
        bool operator()(const CanonicalJson::Object& o) const {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : o) {
                if (!first) out.push_back(',');
                first = false;
                if (!appendString(out, key)) return false;
                out.push_back(':');
                if (!append(out, member)) return false;
            }
            out.push_back('}');
            return true;
        }
    };
    return std::visit(Visitor{out}, value.storage());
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
    appendShortest(out, value, 0x1.0p24f);
}

std::optional<std::string> writeCanonicalJson(const CanonicalJson& value) {
    std::string out;
    if (!append(out, value)) return std::nullopt;
    return out;
}

}  // namespace orvane::detail
