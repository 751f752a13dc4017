/*
 * Builds three stage props as trees of nodes holding boxes, tubes and cylinders, from fixed
 * dimensions. Each builder first fills the model's material list and then makes meshes that name a
 * material by its index there, so reordering that list recolours the prop. Shapes are laid out in
 * their node's own coordinates, with y up and the front facing +z, and the node's position then
 * places them in the model. The legs and span of the arch share one lattice routine; the other
 * props are plain boxes and cylinders.
 */
#include <cmath>

#include "FabModel.h"

namespace fabgen {
namespace {

// A square box-truss member between two points: four chords at the corners of a section
// `width` wide, and zig-zag lacing on each face, one diagonal per bay of about `bay` metres.
// `across` is one side direction of the section; the other is the member's axis × across.
void boxTruss(FabMesh& mesh, Vec3 from, Vec3 to, Vec3 across, float width, float bay) {
    constexpr float chordRadius = 0.024f;
    constexpr float lacingRadius = 0.009f;
    // The two ends must differ, because the axis is divided by their distance. `across` must have
    // unit length and stand at right angles to the axis, or the section comes out scaled or
    // skewed.
    const Vec3 axis{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const Vec3 unitAxis{axis[0] / length, axis[1] / length, axis[2] / length};
    // The cross product unitAxis × across. For a leg, axis +y and across +x give side -z; for the
    // span, axis +x and across +y give +z.
    const Vec3 side{unitAxis[1] * across[2] - unitAxis[2] * across[1],
                    unitAxis[2] * across[0] - unitAxis[0] * across[2],
                    unitAxis[0] * across[1] - unitAxis[1] * across[0]};
    const float h = width / 2;
    // Moves a point on the centre line to a section corner: `a` and `s` are -1 or 1 and pick the
    // side along `across` and `side`. Chord centre lines thus lie h off the axis, and the tubes
    // reach chordRadius further.
    const auto corner = [&](Vec3 base, float a, float s) {
        return Vec3{base[0] + across[0] * a * h + side[0] * s * h,
                    base[1] + across[1] * a * h + side[1] * s * h,
                    base[2] + across[2] * a * h + side[2] * s * h};
    };
    // Listed in order around the square, so that neighbours, with the last wrapping to the first,
    // bound one face. The lacing loop relies on this order.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        mesh.tube(corner(from, c[0], c[1]), corner(to, c[0], c[1]), chordRadius, 8);

    // Rounds to whole bays so that the lacing ends exactly at both ends: a leg of 3.68 gives 7
    // bays of about 0.526, the span of 6.56 gives 13. At least one bay keeps `along` from dividing
    // by zero.
    const int bays = std::max(1, static_cast<int>(std::lround(length / bay)));
    const auto along = [&](int step) {
        const float t = static_cast<float>(step) / static_cast<float>(bays);
        return Vec3{from[0] + axis[0] * t, from[1] + axis[1] * t, from[2] + axis[2] * t};
    };
    for (int face = 0; face < 4; ++face) {
        const auto& c0 = corners[face];
        const auto& c1 = corners[(face + 1) % 4];
        for (int step = 0; step < bays; ++step) {
            // Alternate the diagonal's direction bay by bay: the zig-zag of real lacing.
            const bool flip = step % 2 == 1;
            // An odd bay starts on the chord where the bay before it ended. On face 0, bay 0 runs
            // from corner (-1, -1) to (1, -1), and bay 1 from (1, -1) back to (-1, -1).
            const Vec3 start = corner(along(step), flip ? c1[0] : c0[0], flip ? c1[1] : c0[1]);
            const Vec3 end = corner(along(step + 1), flip ? c0[0] : c1[0], flip ? c0[1] : c1[1]);
            mesh.tube(start, end, lacingRadius, 5);
        }
    }
}

}  // namespace

FabModel trussArch() {
    FabModel model;
    model.materials = {{"truss_aluminium", {0.74f, 0.76f, 0.79f, 1}, 0.5f, 0.38f},
                       {"truss_steel", {0.3f, 0.31f, 0.33f, 1}, 0.5f, 0.45f}};
    constexpr float width = 0.4f;
    constexpr float legX = 3.5f;        // leg centre lines; outer faces at 3.7
    constexpr float spanCentre = 3.9f;  // the span's section spans 3.7 ... 4.1
    // 3.9 - 0.2 = 3.7, the underside of the span's section.
    constexpr float legTop = spanCentre - width / 2;

    for (const float sign : {-1.0f, 1.0f}) {
        FabNode leg{
            sign < 0 ? "truss_leg_left" : "truss_leg_right", {sign * legX, 0, 0}, {}, {}, {}};
        FabMesh lattice{0, {}, {}, {}};
        // The chords start at 0.02, the top of the base plate, which fills 0 to 0.02. The leg is
        // built around x = 0, since its node already stands at ±legX.
        boxTruss(lattice, {0, 0.02f, 0}, {0, legTop, 0}, {1, 0, 0}, width, 0.5f);
        FabMesh fittings{1, {}, {}, {}};
        fittings.box({0, 0.01f, 0}, {0.24f, 0.01f, 0.24f});       // base plate
        // Reaches from 3.68 to 4.12 in y, so it swallows the open tube ends of the leg at 3.7.
        fittings.box({0, spanCentre, 0}, {0.22f, 0.22f, 0.22f});  // corner block
        leg.meshes = {std::move(lattice), std::move(fittings)};
        model.nodes.push_back(std::move(leg));
    }
    FabNode span{"truss_span", {0, spanCentre, 0}, {}, {}, {}};
    FabMesh lattice{0, {}, {}, {}};
    // The span stops at x = ±3.28, the inner faces of the corner blocks (3.5 - 0.22), so its open
    // ends are covered there.
    boxTruss(lattice, {-legX + 0.22f, 0, 0}, {legX - 0.22f, 0, 0}, {0, 1, 0}, width, 0.5f);
    span.meshes = {std::move(lattice)};
    model.nodes.push_back(std::move(span));
    return model;
}

FabModel djBooth() {
    FabModel model;
    model.materials = {{"booth_body", {0.05f, 0.05f, 0.06f, 1}, 0.1f, 0.62f},
                       {"booth_panel", {0.11f, 0.12f, 0.16f, 1}, 0.3f, 0.4f},
                       {"booth_accent_cyan", {0.1f, 0.85f, 1.0f, 1}, 0.0f, 0.3f},
                       {"booth_accent_magenta", {0.95f, 0.16f, 0.7f, 1}, 0.0f, 0.3f},
                       {"booth_metal", {0.78f, 0.79f, 0.8f, 1}, 0.6f, 0.3f}};

    FabNode body{"booth_body", {0, 0, 0}, {}, {}, {}};
    FabMesh shell{0, {}, {}, {}};
    shell.box({0, 0.47f, 0}, {1.1f, 0.47f, 0.4f});       // cabinet, 0 ... 0.94
    shell.box({0, 0.96f, -0.02f}, {1.1f, 0.02f, 0.4f});  // table top, 0.94 ... 0.98
    FabMesh panel{1, {}, {}, {}};
    // The back of the panel touches the cabinet front at z = 0.4, and its own front is at 0.42.
    panel.box({0, 0.5f, 0.41f}, {1.04f, 0.4f, 0.01f});
    FabMesh stripe{2, {}, {}, {}};
    // Stripes and badge span z 0.419 to 0.431: sunk 0.001 into the panel, so that no faces
    // coincide and flicker, and standing 0.011 proud of it.
    stripe.box({0, 0.86f, 0.425f}, {1.0f, 0.018f, 0.006f});
    stripe.box({0, 0.14f, 0.425f}, {1.0f, 0.018f, 0.006f});
    FabMesh badge{3, {}, {}, {}};
    badge.box({0, 0.5f, 0.425f}, {0.16f, 0.16f, 0.006f});
    body.meshes = {std::move(shell), std::move(panel), std::move(stripe), std::move(badge)};
    model.nodes.push_back(std::move(body));

    for (const float sign : {-1.0f, 1.0f}) {
        // Decks and mixer have their origin on the table top at 0.98, so heights below are
        // measured from there.
        FabNode deck{
            sign < 0 ? "booth_deck_left" : "booth_deck_right", {sign * 0.6f, 0.98f, 0}, {}, {}, {}};
        FabMesh base{1, {}, {}, {}};
        base.box({0, 0.025f, 0}, {0.23f, 0.025f, 0.18f});
        FabMesh platter{4, {}, {}, {}};
        // Stands on the deck's base, whose top is at 0.025 + 0.025 = 0.05. The platter is shifted
        // left and ends at x = 0.12, which leaves room for the tone arm from 0.162.
        platter.cylinder({-0.03f, 0.05f, 0}, 0.15f, 0.012f, 32);
        platter.box({0.17f, 0.058f, -0.04f}, {0.008f, 0.006f, 0.11f});  // tone arm
        deck.meshes = {std::move(base), std::move(platter)};
        model.nodes.push_back(std::move(deck));
    }

    FabNode mixer{"booth_mixer", {0, 0.98f, 0}, {}, {}, {}};
    FabMesh housing{1, {}, {}, {}};
    housing.box({0, 0.035f, 0}, {0.16f, 0.035f, 0.17f});
    FabMesh knobs{3, {}, {}, {}};
    // Columns at x = -0.105, -0.035, 0.035 and 0.105 are centred on the mixer; rows at z = -0.12,
    // -0.05 and 0.02 leave the front strip to the faders.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            knobs.cylinder({-0.105f + 0.07f * static_cast<float>(column), 0.07f,
                            -0.12f + 0.07f * static_cast<float>(row)},
                           0.013f, 0.018f, 10);
    }
    // One fader below each knob column, resting on the housing's top at 0.07. They begin at z =
    // 0.075, clear of the last knob row, which ends at 0.033.
    FabMesh faders{2, {}, {}, {}};
    for (int column = 0; column < 4; ++column)
        faders.box({-0.105f + 0.07f * static_cast<float>(column), 0.075f, 0.11f},
                   {0.01f, 0.005f, 0.035f});
    mixer.meshes = {std::move(housing), std::move(knobs), std::move(faders)};
    model.nodes.push_back(std::move(mixer));
    return model;
}

FabModel lineArray() {
    FabModel model;
    model.materials = {{"cabinet", {0.03f, 0.03f, 0.035f, 1}, 0.05f, 0.82f},
                       {"grille", {0.16f, 0.17f, 0.18f, 1}, 0.6f, 0.55f},
                       {"rigging", {0.45f, 0.46f, 0.48f, 1}, 0.6f, 0.4f}};
    constexpr float subHeight = 0.55f;

    for (int i = 0; i < 2; ++i) {
        FabNode sub{i == 0 ? "sub_lower" : "sub_upper",
                    {0, subHeight * static_cast<float>(i), 0},
                    {},
                    {},
                    {}};
        FabMesh cabinet{0, {}, {}, {}};
        // Taking 0.003 off each half height leaves a visible joint of 0.006 between the stacked
        // cabinets, from 0.547 to 0.553.
        cabinet.box({0, subHeight / 2, 0}, {0.375f, subHeight / 2 - 0.003f, 0.35f});
        FabMesh grille{1, {}, {}, {}};
        grille.box({0, subHeight / 2, 0.355f}, {0.34f, 0.24f, 0.006f});
        // Horizontal slats read as a perforated grille from a few metres away.
        for (int slat = 0; slat < 6; ++slat)
            grille.box({0, 0.08f + 0.078f * static_cast<float>(slat), 0.363f},
                       {0.34f, 0.008f, 0.004f});
        sub.meshes = {std::move(cabinet), std::move(grille)};
        model.nodes.push_back(std::move(sub));
    }

    // The hang: a frame on the subs and three boxes splayed a little more each, as arrays are.
    FabNode hang{"line_array", {0, 2 * subHeight, 0}, {}, {}, {}};
    FabMesh frame{2, {}, {}, {}};
    // The plate's top is at 0.024, just under the first box at 0.03.
    frame.box({0, 0.012f, 0}, {0.37f, 0.012f, 0.3f});
    for (const float sign : {-1.0f, 1.0f})
        frame.box({sign * 0.36f, 0.25f, -0.2f}, {0.012f, 0.24f, 0.012f});
    hang.meshes = {std::move(frame)};
    constexpr float boxHeight = 0.15f;
    for (int i = 0; i < 3; ++i) {
        // Boxes sit at 0.03, 0.192 and 0.354 above the frame's base, 0.012 apart before tilting.
        // Each turns about the centre of its own underside by 0, -0.04 and -0.08 radians; a
        // negative turn about x lifts the front.
        FabNode element{"line_array_box_" + std::to_string(i + 1),
                        {0, 0.03f + (boxHeight + 0.012f) * static_cast<float>(i), 0},
                        {-0.04f * static_cast<float>(i), 0, 0},
                        {},
                        {}};
        FabMesh cabinet{0, {}, {}, {}};
        cabinet.box({0, boxHeight / 2, 0}, {0.35f, boxHeight / 2, 0.28f});
        FabMesh grille{1, {}, {}, {}};
        // Leaves a 0.015 rim of cabinet above and below the grille, which sinks 0.001 into the
        // front at 0.28.
        grille.box({0, boxHeight / 2, 0.285f}, {0.33f, boxHeight / 2 - 0.015f, 0.006f});
        element.meshes = {std::move(cabinet), std::move(grille)};
        hang.children.push_back(std::move(element));
    }
    model.nodes.push_back(std::move(hang));
    return model;
}

}  // namespace fabgen
