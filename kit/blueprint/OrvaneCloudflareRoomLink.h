#pragma once

#include <string>
#include <string_view>

#include "blueprint/Orvane3DBlueprint.h"

// A room invite: a seven-character room code ("ABC-XYZ") derived from a blueprint without any
// server, and the two addresses built from it. Equal blueprints under the same prefix give equal
// invites on every device.
struct CloudflareRoomInvite final {
    std::string roomCode;           // three-letter prefix, "-", three code characters
    std::string previewURL;         // "https://" + hub host + "/room/" + roomCode
    std::string relayWebSocketURL;  // "wss://" + relay host + "/room/" + roomCode

    bool operator==(const CloudflareRoomInvite&) const = default;
};

namespace OrvaneCloudflareRoomLink {

// Builds the invite for `blueprint`. The prefix is `prefix` upper-cased with only its letters kept
// (any script), cut to three and padded with "S". The code characters spell the lowest 15 bits of
// FNV-1a(check digits of the blueprint's share code + "|" + title) in base 32, least significant
// first, over an alphabet without 0, 1, I and O. The hosts are build settings.
[[nodiscard]] CloudflareRoomInvite makeInvite(std::string_view prefix,
                                              const Orvane3DBlueprint& blueprint);

}  // namespace OrvaneCloudflareRoomLink
