#pragma once

#include <optional>
#include <string_view>

#include "blueprint/BlueprintSharePackage.h"
#include "blueprint/Orvane3DBlueprint.h"

// Share codes: the one text form in which blueprints travel between devices, stores and people.
//
// A code is "OV3D-" + H + "-" + P. H is the first four bytes of SHA-256 (FIPS 180-4) of the
// blueprint's canonical JSON as 8 upper-case hex digits; P is that JSON compressed as raw DEFLATE
// (RFC 1951; the JSON itself when compression yields nothing) in unpadded URL-safe Base64
// (RFC 4648 section 5). The deep link is "orvane-3d://blueprint?code=" + code.
namespace OrvaneUGCShareCodec {

// The largest payload, in bytes, that a valid code may carry.
inline constexpr int maxCompressedBytes = 4096;

// Validates and encodes `blueprint`. Never fails: an invalid blueprint or an oversized payload
// still gets a complete, decodable code, with the findings in `validationNotes`.
[[nodiscard]] BlueprintSharePackage encode(const Orvane3DBlueprint& blueprint);

// Reads a blueprint from any pasted text: a bare code, a code with white space around it, the
// deep link, or any text holding "code=" followed by the code (ended by "&" or the text's end;
// no percent-decoding). Gives nullopt on any failure: a missing prefix or separator, bad Base64,
// a check-digit mismatch, or JSON that is not a blueprint. Inflation stops at 65,536 bytes, so
// larger documents fail the check digits. Decoded blueprints are not validated.
[[nodiscard]] std::optional<Orvane3DBlueprint> decode(std::string_view text);

}  // namespace OrvaneUGCShareCodec
