#include "core/JsonPullReader.h"

#include <charconv>
#include <cmath>

#include "core/Utf8.h"

namespace orvane::json {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads a plain decimal ("-12.375": no exponent, at most 19 digits whose digits as an integer m
// fit in 53 bits, at most 22 of them after the point) at the start of `text` in one pass. Such a
// number is m / 10^k with both operands exact doubles, so one division rounds it correctly: the
// value from_chars gives, far sooner. Gives the length read, or 0 for anything else (including
// what is not a number at all), which is then left to the full scan.
std::size_t readPlainDecimal(std::string_view text, double& out) {
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const bool negative = at(0) == '-';
    std::size_t i = negative ? 1 : 0;
    // A leading zero followed by a digit is not JSON; the full scan refuses it.
    if (!isDigit(at(i)) || (at(i) == '0' && isDigit(at(i + 1)))) return 0;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    for (; isDigit(at(i)); ++i, ++digits) {
        if (digits == 19) return 0;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(at(i) - '0');
    }
    if (at(i) == '.') {
        if (!isDigit(at(++i))) return 0;
        for (; isDigit(at(i)); ++i, ++digits, ++fractionDigits) {
            if (digits == 19) return 0;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(at(i) - '0');
        }
    }
    if (at(i) == 'e' || at(i) == 'E' || mantissa > (std::uint64_t{1} << 53) ||
        fractionDigits > 22) {
        return 0;
    }
    const double magnitude = static_cast<double>(mantissa) / powersOfTen[fractionDigits];
    out = negative ? -magnitude : magnitude;
    return i;
}

}  // namespace

bool JsonPullReader::fail() {
    failed_ = true;
    return false;
}

void JsonPullReader::skipWhitespace() {
    // Compact documents, the usual input, have none.
    if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') return;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

bool JsonPullReader::consume(char c) {
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return true;
    }
    return false;
}

bool JsonPullReader::beginObject() {
    if (failed_ || depth_ >= maxDepth_ || !consume('{')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

bool JsonPullReader::nextMember(std::string& key) {
    if (failed_) return false;
    if (consume('}')) {
        --depth_;
        first_ = false;
        return false;
    }
    if (!first_ && !consume(',')) return fail();
    first_ = false;
    if (!readString(key) || !consume(':')) return fail();
    return true;
}

bool JsonPullReader::beginArray() {
    if (failed_ || depth_ >= maxDepth_ || !consume('[')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

bool JsonPullReader::nextElement() {
    if (failed_) return false;
    if (consume(']')) {
        --depth_;
        first_ = false;
        return false;
    }
    if (!first_ && !consume(',')) return fail();
    first_ = false;
    return true;
}

bool JsonPullReader::readString(std::string& out) {
    if (failed_ || !consume('"')) return fail();
    out.clear();
    while (true) {
        // Copy the longest run without quotes, escapes or control characters in one go.
        const std::size_t start = pos_;
        bool ascii = true;
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ascii = ascii && c < 0x80;
            ++pos_;
        }
        const std::string_view run = text_.substr(start, pos_ - start);
        if (!ascii && !isValidUtf8(run)) return fail();
        out.append(run);
        if (pos_ >= text_.size()) return fail();
        const char c = text_[pos_++];
        if (c == '"') return true;
        if (c != '\\' || pos_ >= text_.size()) return fail();  // a raw control character
        const char escape = text_[pos_++];
        switch (escape) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                const auto hex4 = [&](char32_t& unit) {
                    if (pos_ + 4 > text_.size()) return false;
                    unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int v = hexValue(text_[pos_++]);
                        if (v < 0) return false;
                        unit = unit << 4 | static_cast<char32_t>(v);
                    }
                    return true;
                };
                char32_t unit;
                if (!hex4(unit)) return fail();
                if (unit >= 0xDC00 && unit <= 0xDFFF) return fail();
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low;
                    if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        return fail();
                    pos_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail();
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                break;
            }
            default: return fail();
        }
    }
}

bool JsonPullReader::scanNumber(std::string_view& token, bool& integral) {
    skipWhitespace();
    const std::size_t start = pos_;
    const auto at = [&](std::size_t i) { return i < text_.size() ? text_[i] : '\0'; };
    if (at(pos_) == '-') ++pos_;
    if (at(pos_) == '0') {
        ++pos_;
    } else if (isDigit(at(pos_))) {
        while (isDigit(at(pos_)))
            ++pos_;
    } else {
        return fail();
    }
    integral = true;
    if (at(pos_) == '.') {
        integral = false;
        ++pos_;
        if (!isDigit(at(pos_))) return fail();
        while (isDigit(at(pos_)))
            ++pos_;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
        integral = false;
        ++pos_;
        if (at(pos_) == '+' || at(pos_) == '-') ++pos_;
        if (!isDigit(at(pos_))) return fail();
        while (isDigit(at(pos_)))
            ++pos_;
    }
    token = text_.substr(start, pos_ - start);
    return true;
}

bool JsonPullReader::readNumber(double& out) {
    if (failed_) return false;
    skipWhitespace();
    if (const std::size_t length = readPlainDecimal(text_.substr(pos_), out); length > 0) {
        pos_ += length;
        return true;
    }
    std::string_view token;
    bool integral;
    if (!scanNumber(token, integral)) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    if (result.ec != std::errc() || !std::isfinite(out)) return fail();
    return true;
}

bool JsonPullReader::readInt64(std::int64_t& out) {
    std::string_view token;
    bool integral;
    if (failed_ || !scanNumber(token, integral) || !integral) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    if (result.ec != std::errc()) return fail();
    return true;
}

bool JsonPullReader::readBool(bool& out) {
    if (failed_) return false;
    skipWhitespace();
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("true")) {
        out = true;
        pos_ += 4;
    } else if (rest.starts_with("false")) {
        out = false;
        pos_ += 5;
    } else {
        return fail();
    }
    return true;
}

bool JsonPullReader::skipValueAt(int depth) {
    skipWhitespace();
    if (pos_ >= text_.size()) return fail();
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
        if (depth >= maxDepth_) return fail();
        const char close = c == '{' ? '}' : ']';
        ++pos_;
        if (consume(close)) return true;
        std::string key;
        do {
            if (c == '{' && (!readString(key) || !consume(':'))) return fail();
            if (!skipValueAt(depth + 1)) return false;
        } while (consume(','));
        return consume(close) || fail();
    }
    if (c == '"') {
        std::string ignored;
        return readString(ignored);
    }
    if (c == 't' || c == 'f') {
        bool ignored;
        return readBool(ignored);
    }
    if (c == 'n') {
        if (!text_.substr(pos_).starts_with("null")) return fail();
        pos_ += 4;
        return true;
    }
    double ignored;
    return readNumber(ignored);
}

bool JsonPullReader::skipValue() {
    return !failed_ && skipValueAt(depth_);
}

bool JsonPullReader::finish() {
    if (failed_ || depth_ != 0) return fail();
    skipWhitespace();
    return pos_ == text_.size() || fail();
}

}  // namespace orvane::json
