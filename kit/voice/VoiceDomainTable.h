#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "voice/VoiceAppDomain.h"

namespace orvane::detail {

// One parser rule: up to four keywords (lower case, NFC, UTF-16; unused slots empty), tested in
// order, and what a hit on any of them resolves to.
struct VoiceRule {
    std::array<std::u16string_view, 4> keywords;
    std::string_view actionID;
    std::string_view slotValue;
    std::string_view spokenReply;
};

// Everything one domain knows: its raw value, its rules in evaluation order (unused slots have
// an empty actionID and come last), its quick commands and its fallback hint line.
struct VoiceDomainTable {
    std::string_view rawValue;
    std::array<VoiceRule, 4> rules;
    std::array<std::string_view, 4> quickCommands;
    std::size_t quickCommandCount;
    std::string_view hintLine;
};

// The table of `domain`, indexed by declaration order.
[[nodiscard]] const VoiceDomainTable& voiceDomainTable(VoiceAppDomain domain);

}  // namespace orvane::detail
