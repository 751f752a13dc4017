#pragma once

#include <string_view>

namespace orvane {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
[[nodiscard]] bool isValidUtf8(std::string_view text);

// `text` without the Unicode white space and line breaks at either end (U+0009–U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Bytes that do
// not form such a character, valid UTF-8 or not, are kept.
[[nodiscard]] std::string_view trimUnicodeWhitespace(std::string_view text);

}  // namespace orvane
