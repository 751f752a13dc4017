#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One seasonal drop: a themed content pack announced for a season. Identified by `id`, compared
// field by field. The hub shows `title`, `badge` and `subtitle`; `presetKey` and `priceLabel`
// travel with the record.
struct LiveOpsFeaturedDrop final {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string badge;
    std::string presetKey;
    std::string priceLabel;

    bool operator==(const LiveOpsFeaturedDrop&) const = default;
};

// The live-ops catalog document served by the hub web service.
//
// Wire form: a JSON object with the keys "schemaVersion" (integer, any value), "seasonTitle"
// (string) and "drops" (array of objects with the string keys "id", "title", "subtitle",
// "badge", "presetKey" and "priceLabel"). Every key is required with its type; unknown keys at
// either level are ignored.
struct LiveOpsCatalogPayload final {
    std::int64_t schemaVersion = 0;
    std::string seasonTitle;
    std::vector<LiveOpsFeaturedDrop> drops;

    bool operator==(const LiveOpsCatalogPayload&) const = default;

    // The largest document read; anything longer is refused before it is parsed.
    static constexpr std::size_t maxDocumentBytes = 1024 * 1024;

    // Reads a document from untrusted bytes; nullopt when it is longer than maxDocumentBytes, is
    // not JSON, or lacks a key or has a value of the wrong type anywhere (the whole document is
    // rejected then).
    [[nodiscard]] static std::optional<LiveOpsCatalogPayload> fromJSON(std::string_view bytes);
};
