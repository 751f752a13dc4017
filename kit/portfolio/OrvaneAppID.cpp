/*
 * Holds the fixed texts of the applications in one compile-time table and looks them up by enum
 * value. The accessors index the table through row(), while fromRawValue() goes the other way by
 * scanning the cases. The data is constant, so the functions need no lock and no set-up call, and
 * the views they return stay valid for the whole run.
 */
#include "portfolio/OrvaneAppID.h"

namespace OrvaneAppIDs {
namespace {

// The views point at string literals, which live as long as the program, so the accessors can hand
// them out without copying.
struct Row {
    // Has to be unique among the rows, because fromRawValue() stops at the first match.
    std::string_view rawValue;
    std::string_view displayName;
    // Kept as text because it is only ever joined into the store address and never calculated
    // with.
    std::string_view appleAppID;
    std::string_view iconSymbol;
    std::string_view shortTagline;
};

// One row per case, in declaration order.
constexpr std::array<Row, count> rows{{
    {"com.orvane.roomora", "Roomora 3D", "6741203518", "sofa.fill",
     "Plan and furnish rooms at true scale"},
    {"com.orvane.halvory", "Halvory 3D", "6741203604", "sparkles",
     "Aurora light shows and live stage rigs"},
    {"com.orvane.evergift", "Evergift 3D", "6741203687", "gift.fill",
     "Dress a gift tree room for the holidays"},
    {"com.orvane.glowtide", "Glowtide 3D", "6741203752", "lightbulb.led.fill",
     "Choreograph holiday light shows to music"},
    {"com.orvane.aerovane", "Aerovane 3D", "6741203839", "wind",
     "Smoke-test shapes in a desktop wind tunnel"},
    {"com.orvane.calibrix", "Calibrix 3D", "6741203901", "clock.fill",
     "Assemble and regulate a watch calibre"},
    {"com.orvane.orbitael", "Orbitael 3D", "6741203975", "globe.americas.fill",
     "Build a star system and watch it orbit"},
    {"com.orvane.quotaplate", "Quotaplate 3D", "6741204046", "printer.fill",
     "Quote a 3D print plate before it prints"},
    {"com.orvane.dominova", "Dominova 3D", "6741204113", "square.grid.3x3.fill",
     "Set up domino runs and topple them"},
    {"com.orvane.millforge", "Millforge 3D", "6741204190", "gearshape.2.fill",
     "Simulate CNC toolpaths in a workshop"},
    {"com.orvane.reefkeep", "Reefkeep 3D", "6741204258", "fish.fill",
     "Aquascape a living reef tank"},
    {"com.orvane.fairwyn", "Fairwyn 3D", "6741204331", "figure.golf",
     "Design golf holes and play them through"},
    {"com.orvane.bastionfall", "Bastionfall 3D", "6741204409", "shield.lefthalf.filled",
     "Hold the arena against waves of raiders"},
    {"com.orvane.hullbreak", "Hullbreak 3D", "6741204472", "water.waves",
     "Seal flooding compartments before she sinks"},
    {"com.orvane.cablewright", "Cablewright 3D", "6741204540", "cable.connector",
     "Hang cables and rig them under load"},
    {"com.orvane.casterly", "Casterly 3D", "6741204617", "cart.fill",
     "Steer heavy trolleys on swivel casters"},
    {"com.orvane.hingewell", "Hingewell 3D", "6741204683", "door.left.hand.open",
     "Tune door springs and spring scales"},
    {"com.orvane.skyloom", "Skyloom 3D", "6741204756", "sun.horizon.fill",
     "Light a diorama from dawn to storm night"},
    {"com.orvane.shardcraft", "Shardcraft 3D", "6741204829", "diamond.fill",
     "Shatter glass and study every shard"},
    {"com.orvane.kilnmere", "Kilnmere 3D", "6741204895", "flame.fill",
     "Throw, glaze and fire pottery in a kiln"},
    {"com.orvane.trellisford", "Trellisford 3D", "6741204962", "leaf.fill",
     "Plan a garden of trellises and climbers"},
    {"com.orvane.prismara", "Prismara 3D", "6741205034", "rainbow",
     "Bend light through prisms on an optics bench"},
    {"com.orvane.gearhaven", "Gearhaven 3D", "6741205107", "gear",
     "Mesh gear trains into working clockwork"},
    {"com.orvane.beaconry", "Beaconry 3D", "6741205181", "light.beacon.max.fill",
     "Keep a lighthouse lens turning through the night"},
}};

// The enum value is the index, so the table has to follow the order in the header. There is no
// range check: a value cast from an integer that matches no case would read outside the array.
const Row& row(OrvaneAppID app) {
    return rows[static_cast<std::size_t>(app)];
}

}  // namespace

// Ties count to the last case: beaconry is 23, and 23 + 1 = 24. A case added after it needs this
// line, count and the table changed together. Too many rows fail to compile, but too few merely
// leave empty ones at the end, and swapped rows go unnoticed by the compiler.
static_assert(static_cast<std::size_t>(OrvaneAppID::beaconry) + 1 == count);

const std::array<OrvaneAppID, count>& allCases() {
    // The lambda runs during compilation, so the first call has nothing to initialise and the
    // returned reference is valid at any time, from any thread.
    static constexpr std::array<OrvaneAppID, count> cases = [] {
        std::array<OrvaneAppID, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<OrvaneAppID>(i);
        return all;
    }();
    return cases;
}

// Profiles store this string for a visited application, so changing it in the table would cut the
// application off from what was stored earlier.
std::string_view rawValue(OrvaneAppID app) {
    return row(app).rawValue;
}

// A linear scan is enough for 24 short strings. "com.orvane.halvory" matches the second row and
// gives the case with value 1.
std::optional<OrvaneAppID> fromRawValue(std::string_view raw) {
    for (const OrvaneAppID app : allCases()) {
        if (rawValue(app) == raw) return app;
    }
    // An unknown identifier is an ordinary result, reported without an exception.
    return std::nullopt;
}

std::string_view displayName(OrvaneAppID app) {
    return row(app).displayName;
}
std::string_view appleAppID(OrvaneAppID app) {
    return row(app).appleAppID;
}
std::string_view iconSymbol(OrvaneAppID app) {
    return row(app).iconSymbol;
}
std::string_view shortTagline(OrvaneAppID app) {
    return row(app).shortTagline;
}

// The view is turned into a string first, because a literal and a string_view cannot be joined
// with +. For roomora the result ends in "id6741203518".
std::string appStoreURL(OrvaneAppID app) {
    return "https://apps.apple.com/app/id" + std::string(appleAppID(app));
}

}  // namespace OrvaneAppIDs
