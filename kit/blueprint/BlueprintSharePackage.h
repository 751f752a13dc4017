#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The result of encoding a blueprint for sharing; built only by OrvaneUGCShareCodec::encode.
// When the blueprint's JSON could not be written, the texts are empty, the sizes 0, `isValid`
// false and the single note is "JSON encode failed".
struct BlueprintSharePackage final {
    std::string shareCode;         // "OV3D-" + 8 upper-case hex check digits + "-" + payload
    std::string deepLinkURL;       // "orvane-3d://blueprint?code=" + shareCode
    std::int64_t compressedBytes;  // size of the payload the code carries
    std::int64_t rawJSONBytes;     // size of the blueprint's JSON text
    std::string sha256Prefix;      // the 8 check digits
    bool isValid;                  // every validation rule passed and the payload fits 4 KiB
    std::vector<std::string> validationNotes;  // findings, in the order they were made

    bool operator==(const BlueprintSharePackage&) const = default;
};
