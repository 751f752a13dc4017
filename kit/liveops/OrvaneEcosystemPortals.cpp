/*
 * Builds the fixed list of application portals once and hands out a view of it. portal derives a
 * row's two addresses from its scheme and slug, and allDestinations keeps the finished rows in a
 * static array, so callers may hold the span without copying the rows.
 */
#include "liveops/OrvaneEcosystemPortals.h"

#include <array>

#include "BuildSettings.h"

namespace {

EcosystemPortalDestination portal(const char* id, const char* title, const char* pitch,
                                  const char* icon, const char* accentHex, const char* scheme,
                                  const char* slug) {
    return {id,
            title,
            pitch,
            icon,
            accentHex,
            std::string(scheme) + "://open",
            std::string("https://") + orvane::build::hubHost + "/app/" + slug};
}

}  // namespace

namespace OrvaneEcosystemPortals {

std::span<const EcosystemPortalDestination> allDestinations() {
    // Initialised on the first call, which the language makes thread-safe. A tenth row would not
    // compile, while removing one without lowering the 9 would leave an empty row at the end.
    static const std::array<EcosystemPortalDestination, 9> destinations{
        portal("roomora", "Roomora 3D", "Walk into a furnished room at true scale", "sofa.fill",
               "#F59E0B", "roomora3d", "roomora3d"),
        portal("glowtide", "Glowtide 3D", "Choreograph a street of holiday lights to music",
               "lightbulb.led.fill", "#F43F5E", "glowtide3d", "glowtide3d"),
        portal("evergift", "Evergift 3D", "Dress the gift tree room for the holidays", "gift.fill",
               "#22C55E", "evergift3d", "evergift3d"),
        portal("aerovane", "Aerovane 3D", "Step into the wind tunnel and watch the smoke", "wind",
               "#38BDF8", "aerovane3d", "aerovane3d"),
        portal("calibrix", "Calibrix 3D", "Open the case of a ticking watch calibre", "clock.fill",
               "#A78BFA", "calibrix3d", "calibrix3d"),
        portal("tarvel", "Tarvel 3D", "Step onto the live concert stage & Mac↔iPad rig", "sparkles",
               "#06B6D4", "tarvel3d", "tarvel3d"),
        portal("orbitael", "Orbitael 3D", "Float through a star system of your own making",
               "globe.americas.fill", "#6366F1", "orbitael3d", "orbitael3d"),
        portal("reefkeep", "Reefkeep 3D", "Dive into a living aquascape reef tank", "fish.fill",
               "#14B8A6", "reefkeep3d", "reefkeep3d"),
        portal("skyloom", "Skyloom 3D", "Light a diorama from quiet dawn to storm night",
               "sun.horizon.fill", "#FB923C", "skyloom3d", "skyloom3d"),
    };
    return destinations;
}

}  // namespace OrvaneEcosystemPortals
