#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A procedurally built stage prop, as the generator writes it to a glTF binary file: a tree of
// named nodes with a position, Euler angles (about x, y, z, applied z first, then y, then x) and
// triangle meshes, each mesh drawn with one of the model's metal/roughness materials.
namespace fabgen {

using Vec3 = std::array<float, 3>;

struct FabMaterial {
    std::string name;
    std::array<float, 4> baseColor{1, 1, 1, 1};
    float metalness = 0.0f;
    float roughness = 0.5f;
};

struct FabMesh {
    unsigned material = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> indices;

    // An axis-aligned box centred at `centre` with half sizes `half`, flat faces.
    void box(Vec3 centre, Vec3 half);
    // A round tube of `radius` from `a` to `b` with `sides` smooth sides and open ends (its ends
    // meet other members).
    void tube(Vec3 a, Vec3 b, float radius, int sides);
    // A closed cylinder standing along y, its base centre at `base`.
    void cylinder(Vec3 base, float radius, float height, int sides);
};

struct FabNode {
    std::string name;
    Vec3 position{0, 0, 0};
    Vec3 eulerAngles{0, 0, 0};
    std::vector<FabMesh> meshes;
    std::vector<FabNode> children;
};

struct FabModel {
    std::vector<FabMaterial> materials;
    std::vector<FabNode> nodes;  // the top-level nodes
};

// A box-truss arch: two square-section legs and a top span, 7.4 wide, 4.1 high, 0.4 deep,
// standing on its origin.
[[nodiscard]] FabModel trussArch();
// A DJ booth 2.2 wide, 1.05 high, 0.8 deep: body, front panel, two decks and a mixer.
[[nodiscard]] FabModel djBooth();
// Two stacked subwoofer cabinets with grille fronts and three splayed line-array boxes on top,
// 0.75 wide, 1.6 high, 0.7 deep.
[[nodiscard]] FabModel lineArray();

}  // namespace fabgen
