#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::json {

// A JSON value as the kit writes it for hashing and storage.
//
// Objects keep their members in a std::map, so they always come out with keys ascending by byte,
// whatever order they were inserted in. Reals carry their precision: a 32-bit field is written
// with the fewest digits that read back to the same 32-bit value (0.1f is "0.1"), a 64-bit one
// with the fewest that read back to the same 64-bit value.
class CanonicalJson final {
public:
    struct Real32 {
        float value;
    };
    using Array = std::vector<CanonicalJson>;
    using Object = std::map<std::string, CanonicalJson>;

    CanonicalJson() : value_(nullptr) {}
    CanonicalJson(std::nullptr_t) : value_(nullptr) {}
    CanonicalJson(bool b) : value_(b) {}
    CanonicalJson(int i) : value_(std::int64_t{i}) {}
    CanonicalJson(std::int64_t i) : value_(i) {}
    CanonicalJson(std::uint64_t u) : value_(u) {}
    CanonicalJson(double d) : value_(d) {}
    CanonicalJson(Real32 f) : value_(f) {}
    CanonicalJson(std::string s) : value_(std::move(s)) {}
    CanonicalJson(std::string_view s) : value_(std::string(s)) {}
    CanonicalJson(const char* s) : value_(std::string(s)) {}
    CanonicalJson(Array a) : value_(std::move(a)) {}
    CanonicalJson(Object o) : value_(std::move(o)) {}

    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, Real32,
                                 std::string, Array, Object>;
    [[nodiscard]] const Storage& storage() const { return value_; }

private:
    Storage value_;
};

// Writes canonical JSON straight into a string as the caller walks its record, with no value
// tree in between: the same text writeCanonicalJson gives for the same value. The caller emits
// each object's keys in ascending byte order (as a std::map<std::string, ...> iterates) and
// balances every begin with its end; values that JSON cannot hold (a NaN or infinite real, text
// that is not valid UTF-8) make the writer fail, and a failed writer gives nothing.
//
//   CanonicalJsonWriter w;
//   w.beginObject(); w.key("a"); w.value(1); w.key("b"); w.value(0.5f); w.endObject();
//   std::optional<std::string> text = std::move(w).finish();   // {"a":1,"b":0.5}
class CanonicalJsonWriter final {
public:
    // `expectedBytes` reserves room for the text up front.
    explicit CanonicalJsonWriter(std::size_t expectedBytes = 0) { out_.reserve(expectedBytes); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);

    void null();
    void value(bool b);
    void value(int i) { value(std::int64_t{i}); }
    void value(std::int64_t i);
    void value(std::uint64_t u);
    void value(double d);
    void value(float f);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }

    [[nodiscard]] bool failed() const { return failed_; }
    // The text, or nullopt when any value could not be written.
    [[nodiscard]] std::optional<std::string> finish() &&;

private:
    void separate() {
        if (needsComma_) out_.push_back(',');
        needsComma_ = true;
    }
    void open(char bracket) {
        separate();
        out_.push_back(bracket);
        needsComma_ = false;
    }
    void close(char bracket) {
        out_.push_back(bracket);
        needsComma_ = true;
    }

    std::string out_;
    bool needsComma_ = false;  // a value was written at this level and another would need ','
    bool failed_ = false;
};

// Writes `value` compactly: no white space, object keys ascending by byte, integers as integers,
// a 64-bit real with an integral value below 2^53 without a fraction ("128"), other reals in their
// shortest round-trip form (exponent form below 1e-4 and above 2^53, or 2^24 for 32-bit reals,
// as "1e-05" / "2.5e+20"), "/" escaped as "\/", control characters escaped, other text as UTF-8.
// Fails (nullopt) on a NaN or infinite real, or on text that is not valid UTF-8.
[[nodiscard]] std::optional<std::string> writeCanonicalJson(const CanonicalJson& value);

// Appends the shortest round-trip decimal form of a finite real to `out`, as above.
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(std::string& out, float value);

}  // namespace orvane::json
