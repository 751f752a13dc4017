#pragma once

#include <cstddef>
#include <cstdint>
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
    // A shortcut for values of a record written in one known compact form, read by the caller's
    // own scanner: `scan(at, end)` gets the bytes from the next value (at the same place as a
    // read call would start) to the end of the document and gives where the value ends, or
    // nullptr when the bytes are not in its form. The scanner must check every byte it passes as
    // strictly as this reader would (a whole value, nested containers closed, strings valid
    // UTF-8 without raw control characters). On nullptr nothing is consumed and the value is
    // read with the calls above as usual. Inline, so that the scanner is too.
    template <typename Scanner>
    [[nodiscard, gnu::always_inline]] bool scanValue(Scanner&& scan) {
        if (failed_) return false;
        const char* const next = scan(at_, end_);
        if (next == nullptr) return false;
        at_ = next;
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
