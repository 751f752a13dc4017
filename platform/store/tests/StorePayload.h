#pragma once

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace orvane::test {

// The lines of `text` as a set, plus `member`, written back one per line in order: the store's
// stand-in for a record whose merge must never drop a member.
inline std::string withLine(const std::string& text, const std::string& member) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    lines.insert(member);
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

inline std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// A payload of `length` body bytes that says its own length and hash in its first line, so a
// torn or mixed file is recognised.
inline std::string checkedPayload(std::size_t length, std::uint32_t seed) {
    std::string body(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        body[i] = static_cast<char>('a' + (seed >> 24) % 26);
    }
    return std::to_string(length) + " " + std::to_string(fnv1a(body)) + "\n" + body;
}

inline bool isCheckedPayload(const std::string& bytes) {
    const auto newline = bytes.find('\n');
    if (newline == std::string::npos) return false;
    const std::string body = bytes.substr(newline + 1);
    return bytes.substr(0, newline) ==
           std::to_string(body.size()) + " " + std::to_string(fnv1a(body));
}

}  // namespace orvane::test
