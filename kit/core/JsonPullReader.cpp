/*
 * Reads a JSON document in one forward pass, with the caller asking for each value by the type it
 * expects. One cursor, at_, moves towards end_, while depth_ counts the open containers and first_
 * tells whether the next item needs a comma before it. The caller opens a container, then loops on
 * nextMember or nextElement and reads or skips one value per turn until that gives false. Errors
 * gather in failed_, which also ends those loops, so finish() must have the last word on whether
 * the document was good.
 */
#include "core/JsonPullReader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/PlainDecimal.h"
#include "core/Utf8.h"

namespace orvane::json {
namespace {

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

// What a byte inside a string asks of the scanner: 0 a plain ASCII character, 1 part of a
// multi-byte UTF-8 sequence (checked once the run ends), 2 a stop (quote, backslash or a raw
// control character, which the slow path sorts out).
constexpr std::array<std::uint8_t, 256> stringByteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\' ? 2
                                               : c >= 0x80                       ? 1
                                                                                 : 0;
    return classes;
}
constexpr auto stringByteClass = stringByteClasses();

}  // namespace

// Returns false so that callers can write `return fail()` or `|| fail()`. The cursor stays where
// the error was found, so nothing may be read after it.
bool JsonPullReader::fail() {
    failed_ = true;
    return false;
}

[[gnu::always_inline]] inline void JsonPullReader::skipWhitespace() {
    // Compact documents, the usual input, have none.
    if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return;
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r'))
        ++at_;
}

// Skips white space even when `c` is not there, which does no harm between tokens. Never call it
// inside a string, where spaces are content.
[[gnu::always_inline]] inline bool JsonPullReader::consume(char c) {
    skipWhitespace();
    if (at_ < end_ && *at_ == c) {
        ++at_;
        return true;
    }
    return false;
}

bool JsonPullReader::beginObject() {
    // The depth test comes before the bracket is taken, so at most maxDepth_ containers can be
    // open at once.
    if (failed_ || depth_ >= maxDepth_ || !consume('{')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

// False means either the end of the object or a failure. `key` points into the document or into
// keyBuffer_, so it may change once the next key is read.
bool JsonPullReader::nextMember(std::string_view& key) {
    if (failed_) return false;
    if (consume('}')) {
        --depth_;
        // The container just closed was itself an item of its parent, so the parent's next item
        // needs a comma.
        first_ = false;
        return false;
    }
    if (!first_ && !consume(',')) return fail();
    first_ = false;
    // After a comma a key must follow, so {"a":1,} fails here on the closing brace.
    if (!consume('"') || !readStringInto(keyBuffer_, key) || !consume(':')) return fail();
    return true;
}

bool JsonPullReader::beginArray() {
    if (failed_ || depth_ >= maxDepth_ || !consume('[')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

// Leaves the cursor before the element, which the caller must then read or skip. A trailing comma,
// as in [1,], passes here and fails in that read, since no value starts with a bracket that
// closes.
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

// Steps over the bytes a string holds as they are (no quote, backslash or control character) and
// says whether any of them was outside ASCII, which then needs a UTF-8 check.
[[gnu::always_inline]] inline bool JsonPullReader::skipPlainStringBytes() {
    std::uint8_t nonAscii = 0;
    std::uint8_t byteClass = 2;
    while (at_ < end_ && (byteClass = stringByteClass[static_cast<unsigned char>(*at_)]) < 2) {
        // The stop byte ends the loop before it is merged in, so only classes 0 and 1 reach the
        // flag.
        nonAscii |= byteClass;
        ++at_;
    }
    return nonAscii != 0;
}

// Past the opening quote. A string without escapes, the usual case, is left in the document and
// `view` points at it; one with escapes is decoded into `buffer` and `view` points there.
bool JsonPullReader::readStringInto(std::string& buffer, std::string_view& view) {
    const char* const start = at_;
    const bool nonAscii = skipPlainStringBytes();
    if (at_ < end_ && *at_ == '"') {
        view = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return !nonAscii || isValidUtf8(view) || fail();
    }
    // Reached on a backslash, a raw control character or the end of input. The rest is decoded
    // from `start` again, so the buffer gets the plain prefix too.
    if (!readEscapedRest(start, buffer)) return false;
    view = buffer;
    return true;
}

// Decodes the string that starts at `start` (past its opening quote) into `out`, escapes and all.
bool JsonPullReader::readEscapedRest(const char* start, std::string& out) {
    at_ = start;
    out.clear();
    while (true) {
        // Copy the longest run without quotes, escapes or control characters in one go.
        const char* const runStart = at_;
        const bool nonAscii = skipPlainStringBytes();
        const std::string_view run(runStart, static_cast<std::size_t>(at_ - runStart));
        // Each run must be valid UTF-8 by itself, so an escape cannot split a multi-byte sequence.
        if (nonAscii && !isValidUtf8(run)) return fail();
        out.append(run);
        if (at_ >= end_) return fail();
        const char c = *at_++;
        if (c == '"') return true;
        if (c != '\\' || at_ >= end_) return fail();  // a raw control character
        const char escape = *at_++;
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
                    if (end_ - at_ < 4) return false;
                    unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int v = hexValue(*at_++);
                        if (v < 0) return false;
                        unit = unit << 4 | static_cast<char32_t>(v);
                    }
                    return true;
                };
                char32_t unit;
                if (!hex4(unit)) return fail();
                // A low surrogate with no high one before it stands for no character.
                if (unit >= 0xDC00 && unit <= 0xDFFF) return fail();
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low;
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return fail();
                    at_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail();
                    // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                break;
            }
            default: return fail();
        }
    }
}

bool JsonPullReader::readString(std::string& out) {
    if (failed_ || !consume('"')) return fail();
    std::string_view view;
    if (!readStringInto(out, view)) return false;
    // Without escapes the view lies in the document and `out` is still untouched, so the text is
    // copied now. With escapes it was decoded straight into `out`.
    if (view.data() != out.data()) out.assign(view);
    return true;
}

// Holds the token to JSON's grammar, which from_chars does not: that would also take "inf" or
// "01". After a leading zero the scan stops, so "01" gives "0" and leaves the "1" for the next
// step to reject.
bool JsonPullReader::scanNumber(std::string_view& token, bool& integral) {
    skipWhitespace();
    const char* const start = at_;
    const auto digitAt = [&] { return at_ < end_ && isDigit(*at_); };
    const auto charAt = [&] { return at_ < end_ ? *at_ : '\0'; };
    if (charAt() == '-') ++at_;
    if (charAt() == '0') {
        ++at_;
    } else if (digitAt()) {
        while (digitAt())
            ++at_;
    } else {
        return fail();
    }
    integral = true;
    if (charAt() == '.') {
        integral = false;
        ++at_;
        if (!digitAt()) return fail();
        while (digitAt())
            ++at_;
    }
    if (charAt() == 'e' || charAt() == 'E') {
        integral = false;
        ++at_;
        if (charAt() == '+' || charAt() == '-') ++at_;
        if (!digitAt()) return fail();
        while (digitAt())
            ++at_;
    }
    token = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return true;
}

bool JsonPullReader::readNumber(double& out) {
    if (failed_) return false;
    skipWhitespace();
    // A null result sends the number to the full scan, which starts again from the same place
    // because at_ has not moved.
    if (const char* const next = readPlainDecimal(at_, end_, out)) {
        at_ = next;
        return true;
    }
    std::string_view token;
    bool integral;
    if (!scanNumber(token, integral)) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    // A number too large for a double, such as 1e400, is a failure and not infinity.
    if (result.ec != std::errc() || !std::isfinite(out)) return fail();
    return true;
}

bool JsonPullReader::readInt64(std::int64_t& out) {
    std::string_view token;
    bool integral;
    // Judged by spelling, not by value: 1.0 and 1e3 are refused although they are whole. An
    // integer outside the signed 64-bit range fails in the conversion below.
    if (failed_ || !scanNumber(token, integral) || !integral) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    if (result.ec != std::errc()) return fail();
    return true;
}

bool JsonPullReader::readBool(bool& out) {
    if (failed_) return false;
    skipWhitespace();
    // Only the prefix is compared, so in "truex" the "x" is left for the next read to refuse.
    const std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
    if (rest.starts_with("true")) {
        out = true;
        at_ += 4;
    } else if (rest.starts_with("false")) {
        out = false;
        at_ += 5;
    } else {
        return fail();
    }
    return true;
}

// Checks what it skips as strictly as a real read. Nesting is counted in `depth`, leaving depth_
// and first_ as they were, and the limit also bounds the recursion.
bool JsonPullReader::skipValueAt(int depth) {
    skipWhitespace();
    if (at_ >= end_) return fail();
    const char c = *at_;
    if (c == '{' || c == '[') {
        if (depth >= maxDepth_) return fail();
        const char close = c == '{' ? '}' : ']';
        ++at_;
        // Empty containers end here, because the loop below demands an item on each turn. That
        // demand is also what refuses a trailing comma.
        if (consume(close)) return true;
        // Not keyBuffer_: the caller's key stays valid while it skips the member's value.
        std::string ignoredBuffer;
        std::string_view ignoredKey;
        do {
            if (c == '{' &&
                (!consume('"') || !readStringInto(ignoredBuffer, ignoredKey) || !consume(':')))
                return fail();
            if (!skipValueAt(depth + 1)) return false;
        } while (consume(','));
        return consume(close) || fail();
    }
    if (c == '"') {
        ++at_;
        std::string ignored;
        std::string_view view;
        return readStringInto(ignored, view);
    }
    if (c == 't' || c == 'f') {
        bool ignored;
        return readBool(ignored);
    }
    if (c == 'n') {
        if (!std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with("null"))
            return fail();
        at_ += 4;
        return true;
    }
    // Anything else must be a number, so stray characters fail here.
    double ignored;
    return readNumber(ignored);
}

bool JsonPullReader::skipValue() {
    return !failed_ && skipValueAt(depth_);
}

// Call it once the top-level value has been read: an open container or any text after the value,
// other than white space, is a failure.
bool JsonPullReader::finish() {
    if (failed_ || depth_ != 0) return fail();
    skipWhitespace();
    return at_ == end_ || fail();
}

}  // namespace orvane::json
