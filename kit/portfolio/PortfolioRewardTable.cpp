/*
 * Holds the fixed reward and discovery card tables and hands them out as read-only spans. The
 * order of both is part of their meaning: rewards are listed in row order and the first row naming
 * an application supplies its card's perk, while cards are drawn from the front of the candidates.
 */
#include "portfolio/PortfolioRewardTable.h"

#include <array>

namespace orvane::detail {
namespace {

using enum OrvaneAppID;

// The size is explicit: an extra row fails to compile, but a missing one would leave an empty row
// at the end, so change the 12 together with the rows. The last row shares roomora as its source
// with the first.
constexpr std::array<RewardDefinition, 12> rewards{{
    {"rw_roomora_green_room", roomora, halvory, "roomora_first_room", "Green Room Lounge Set",
     "Furnish a first room in Roomora 3D"},
    {"rw_halvory_aurora_hearth", halvory, evergift, "halvory_aurora_show",
     "Northern Aurora Tree Theme", "Preview an Aurora Light Show in Halvory 3D"},
    {"rw_evergift_ribbon_glow", evergift, glowtide, "evergift_tree_wrapped",
     "Ribbon Glow String Lights", "Wrap every gift under the tree in Evergift 3D"},
    {"rw_glowtide_tidal_wash", glowtide, reefkeep, "glowtide_show_synced",
     "Tidal Wash Tank Lighting", "Sync a light show to music in Glowtide 3D"},
    {"rw_aerovane_comet_trails", aerovane, orbitael, "aerovane_smoke_run", "Vortex Comet Trails",
     "Run a smoke test in Aerovane 3D"},
    {"rw_calibrix_jewel_spindle", calibrix, millforge, "calibrix_calibre_regulated",
     "Ruby Jewel Spindle Bits", "Regulate a calibre to within two seconds a day in Calibrix 3D"},
    {"rw_orbitael_star_dome", orbitael, skyloom, "orbitael_system_stable", "Star Dome Night Sky",
     "Keep a star system stable for a hundred orbits in Orbitael 3D"},
    {"rw_quotaplate_brass_tiles", quotaplate, dominova, "quotaplate_first_quote",
     "Brushed Brass Domino Tiles", "Quote a first print plate in Quotaplate 3D"},
    {"rw_bastionfall_siege_banner", bastionfall, hullbreak, "bastionfall_wave_ten",
     "Siege Banner Hull Paint", "Hold the arena through wave ten in Bastionfall 3D"},
    {"rw_cablewright_catenary_rails", cablewright, casterly, "cablewright_span_rigged",
     "Catenary Guide Rails", "Rig a cable span under full load in Cablewright 3D"},
    {"rw_hingewell_spring_chime", hingewell, shardcraft, "hingewell_spring_tuned",
     "Spring Chime Glass Set", "Tune a door spring to a soft close in Hingewell 3D"},
    {"rw_universal_blueprint_pioneer", roomora, glowtide, "shared_first_blueprint",
     "Studio Blueprint Pioneer Badge", "Share or import any 3D Blueprint code"},
}};

// With one of the first eight left out as the current application, the ninth, bastionfall, moves
// in; the later ones are then not reached by an eight-card list.
constexpr std::array<OrvaneAppID, 14> candidates{
    roomora, halvory,     evergift, glowtide,  aerovane, reefkeep, orbitael,
    fairwyn, bastionfall, skyloom,  millforge, calibrix, kilnmere, shardcraft,
};

}  // namespace

// The arrays have static storage, so the spans stay valid for the whole run.
std::span<const RewardDefinition> rewardTable() {
    return rewards;
}

std::span<const OrvaneAppID> discoveryCandidates() {
    return candidates;
}

}  // namespace orvane::detail
