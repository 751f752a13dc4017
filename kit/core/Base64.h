#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Base64 of `bytes` in the URL- and file-safe alphabet ("-" and "_" for 62 and 63) of RFC 4648
// section 5, on one line, without "=" padding.
[[nodiscard]] std::string encodeBase64UrlUnpadded(std::string_view bytes);

// Strict decoding of standard Base64 (RFC 4648 section 4): the length must be a multiple of four,
// every character must be in the alphabet, and "=" may only pad the last group (one or two of
// them). Anything else, white space included, gives nullopt.
[[nodiscard]] std::optional<std::string> decodeBase64Strict(std::string_view text);

// Decoding of Base64 in either alphabet, with or without its padding: exactly what
// decodeBase64Strict gives for `text` with "-" read as "+", "_" as "/" and "=" appended up to a
// multiple of four characters. So "Zg", "Zg==", "-_-_" and "+/-_" all decode, while "Z" (a lone
// character in its group) and any other character outside the alphabets do not.
[[nodiscard]] std::optional<std::string> decodeBase64EitherAlphabet(std::string_view text);

}  // namespace orvane
