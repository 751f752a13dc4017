#pragma once

#include <span>
#include <string>

// A walk-in portal to one application of the family, as the ecosystem hub lists it. Identified by
// `id`, compared field by field. `urlScheme` and `accentHex` travel with the record; the hub
// uses the web page.
struct EcosystemPortalDestination final {
    std::string id;             // short lower-case identifier, the row identity
    std::string title;          // display name
    std::string doorwayPitch;   // one-line pitch under the title
    std::string icon;           // symbol image name
    std::string accentHex;      // "#" + six hexadecimal digits
    std::string urlScheme;      // the application's own scheme + "://open"
    std::string webPreviewURL;  // "https://" + hub host + "/app/" + slug

    bool operator==(const EcosystemPortalDestination&) const = default;
};

namespace OrvaneEcosystemPortals {

// The family's nine portals in their fixed order; the stage application's row ("tarvel") is the
// sixth. The web pages are on the hub host build setting.
[[nodiscard]] std::span<const EcosystemPortalDestination> allDestinations();

}  // namespace OrvaneEcosystemPortals
