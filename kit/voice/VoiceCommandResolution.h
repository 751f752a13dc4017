#pragma once

#include <string>

#include "voice/VoiceAppDomain.h"

// The result of parsing one phrase in one domain; built by OrvaneVoiceIntentParser::parse.
// An immutable value: equality is member-wise over all seven fields, so a NaN never compares
// equal, and two parses of the same phrase usually differ in `parseMs`.
struct VoiceCommandResolution final {
    std::string transcript;   // the phrase exactly as given (not lower-cased)
    VoiceAppDomain domain{};  // the domain it was parsed in
    std::string actionID;     // lower snake case action identifier, or "unknown"
    std::string slotValue;    // the action's short parameter; empty for "unknown"
    std::string spokenReply;  // the confirmation line; the domain's hint line for "unknown"
    float confidence{};       // 0.94f on a keyword hit, 0.4f for the fallback
    double parseMs{};         // wall-clock time the parse took, in milliseconds

    bool operator==(const VoiceCommandResolution&) const = default;
};
