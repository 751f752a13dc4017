#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvane::json {

// A strict, allocation-light pull reader over one JSON document (RFC 8259) from untrusted bytes,
// for records whose shape the caller knows. The caller walks the document with the calls below;
// any syntax error, type mismatch, string that is not valid UTF-8 (or escapes a lone surrogate),
// number outside a 64-bit real, or nesting deeper than `maxDepth` makes the reader fail, and a
// failed reader stays failed: every later call returns false. Time is linear in the input.
//
//   JsonPullReader r(bytes);
//   if (!r.beginObject()) return nullopt;
//   std::string_view key;
//   while (r.nextMember(key)) { if (key == "x") r.readNumber(x); else r.skipValue(); }
//   if (!r.finish()) return nullopt;   // the object closed and nothing but white space follows
class JsonPullReader final {
public:
    explicit JsonPullReader(std::string_view bytes, int maxDepth = 64)
        : at_(bytes.data()), end_(bytes.data() + bytes.size()), maxDepth_(maxDepth) {}

    // Enters an object; then nextMember() yields each member's key until the closing brace.
    [[nodiscard]] bool beginObject();
    // Reads the next member's key (and its colon), or consumes "}" and returns false. Returns
    // false on an error too; failed() tells the two apart. The key is a view into the document,
    // or into the reader when it held escapes, valid until the next call to nextMember().
    [[nodiscard]] bool nextMember(std::string_view& key);
    // A shortcut for records written compactly in a known key order: when the next member's
    // key is exactly `key` (plain ASCII without escapes), written with no white space around its
    // comma, quotes and colon, consumes up to its value and returns true. Otherwise consumes
    // nothing and returns false, and nextMember() reads on as usual. Inline, so that a literal
    // key is compared as a constant.
    [[nodiscard, gnu::always_inline]] bool nextMemberIs(std::string_view key) {
        const char* at = at_;
        if (!first_) {
            if (at == end_ || *at != ',') return false;
            ++at;
        }
        const auto length = static_cast<std::ptrdiff_t>(key.size());
        if (failed_ || end_ - at < length + 3 || at[0] != '"' ||
            std::memcmp(at + 1, key.data(), key.size()) != 0 || at[length + 1] != '"' ||
            at[length + 2] != ':') {
            return false;
        }
        at_ = at + length + 3;
        first_ = false;
        return true;
    }

    // Enters an array; then nextElement() returns true before each element until "]".
    [[nodiscard]] bool beginArray();
    [[nodiscard]] bool nextElement();

    [[nodiscard]] bool readString(std::string& out);
    [[nodiscard]] bool readNumber(double& out);
    // An integer literal (no fraction or exponent) within the range of a signed 64-bit integer.
    [[nodiscard]] bool readInt64(std::int64_t& out);
    [[nodiscard]] bool readBool(bool& out);
    // Consumes one value of any type, checking its syntax.
    [[nodiscard]] bool skipValue();

    // True when the document ended after the outermost value with only white space after it.
    [[nodiscard]] bool finish();
    [[nodiscard]] bool failed() const { return failed_; }

private:
    bool fail();
    void skipWhitespace();
    bool consume(char c);
    bool skipPlainStringBytes();
    bool readStringInto(std::string& out, std::string_view& view);
    bool readEscapedRest(const char* start, std::string& out);
    bool scanNumber(std::string_view& token, bool& integral);
    bool skipValueAt(int depth);

    const char* at_;
    const char* end_;
    // The decoded text of the last key that held escapes.
    std::string keyBuffer_;
    int maxDepth_;
    int depth_ = 0;
    // Whether the container being read still expects its first member or element.
    bool first_ = false;
    bool failed_ = false;
};

}  // namespace orvane::json
