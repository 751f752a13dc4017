/*
 * Checks the model loader against real prop files and against deliberately broken bytes. The first
 * two tests load assets and inspect the resulting nodes: one walks the tree with gather() to
 * measure its extent, the other compares names, angles and materials. The last two expect null,
 * first for bad files on disk, then for copies of a good file altered so that a refusal can be
 * traced to a single rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "models/GltfModelLoader.h"

namespace {

using orvane::platform::loadGltfModel;
using orvane::scene::Mesh;
using orvane::scene::Node;
using orvane::scene::Quaternion;
using orvane::scene::Vec3;

const std::filesystem::path assets = ORVANE_FAB_ASSETS;

struct Bounds {
    // Starts inside out, min at the largest float and max at the lowest, so the first vertex sets
    // both.
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};
    int meshes = 0;
};

// Carries every vertex into the model's space through the node transforms, as a renderer does.
void gather(const Node& node, Vec3 origin, Quaternion turn, Bounds& bounds) {
    // Hamilton product a·b: the result turns by b first and then by a.
    const auto compose = [](Quaternion a, Quaternion b) {
        return Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    // A node's position is given in its parent's frame, so only the parent's turn applies to it;
    // the node's own orientation affects its mesh and children.
    const Vec3 here = origin + turn.rotate(node.position);
    const Quaternion turned = compose(turn, node.orientation());
    if (node.geometry) {
        const auto* mesh = std::get_if<Mesh>(&node.geometry->shape);
        // A failed ASSERT leaves only this call of gather(); the callers carry on, but the test is
        // still marked as failed.
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(mesh->isValid());
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(node.geometry->materials.size(), 1u);
        ++bounds.meshes;
        for (const Vec3& p : mesh->positions) {
            const Vec3 q = here + turned.rotate(p);
            bounds.min = {std::min(bounds.min.x, q.x), std::min(bounds.min.y, q.y),
                          std::min(bounds.min.z, q.z)};
            bounds.max = {std::max(bounds.max.x, q.x), std::max(bounds.max.y, q.y),
                          std::max(bounds.max.z, q.z)};
        }
    }
    for (const auto& child : node.children())
        gather(*child, here, turned, bounds);
}

struct ModelCase {
    const char* file;
    Vec3 min;
    Vec3 max;
};

TEST(GltfModelLoader, LoadsEachPropWithItsSize) {
    const ModelCase cases[] = {
        {"fab_tl_truss_arch.glb", {-3.74f, 0.0f, -0.24f}, {3.74f, 4.13f, 0.24f}},
        {"fab_tl_dj_booth.glb", {-1.1f, 0.0f, -0.42f}, {1.1f, 1.05f, 0.43f}},
        {"fab_tl_line_array.glb", {-0.375f, 0.0f, -0.35f}, {0.375f, 1.6f, 0.37f}},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto model = loadGltfModel(assets / c.file);
        ASSERT_NE(model, nullptr);
        Bounds bounds;
        gather(*model, {}, {}, bounds);
        EXPECT_GT(bounds.meshes, 2);
        // The tolerance holds for each face of the box: for the truss arch, min.x may lie between
        // about -3.80 and -3.68.
        EXPECT_NEAR(bounds.min.x, c.min.x, 0.06f);
        EXPECT_NEAR(bounds.min.y, c.min.y, 0.06f);
        EXPECT_NEAR(bounds.min.z, c.min.z, 0.06f);
        EXPECT_NEAR(bounds.max.x, c.max.x, 0.06f);
        EXPECT_NEAR(bounds.max.y, c.max.y, 0.06f);
        EXPECT_NEAR(bounds.max.z, c.max.z, 0.06f);
        EXPECT_LT(std::filesystem::file_size(assets / c.file), 200u * 1024u);
    }
}

TEST(GltfModelLoader, KeepsTheHierarchyTransformsAndMaterials) {
    const auto model = loadGltfModel(assets / "fab_tl_line_array.glb");
    ASSERT_NE(model, nullptr);
    std::vector<std::string> names;
    for (const auto& child : model->children())
        names.push_back(child->name.value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"sub_lower", "sub_upper", "line_array"}));

    const auto& hang = model->children().at(2);
    EXPECT_NEAR(hang->position.y, 1.1f, 1e-5f);
    ASSERT_EQ(hang->children().size(), 3u);
    // Radians about x, each element tilted 0.04 (about 2.3 degrees) further than the one before.
    const float splay[] = {0.0f, -0.04f, -0.08f};
    for (std::size_t i = 0; i < 3; ++i) {
        const Vec3 angles = hang->children()[i]->eulerAngles;
        EXPECT_NEAR(angles.x, splay[i], 1e-5f);
        EXPECT_NEAR(angles.y, 0.0f, 1e-5f);
        EXPECT_NEAR(angles.z, 0.0f, 1e-5f);
    }

    // A node of several meshes keeps each with its own material: the sub's black cabinet and
    // its grey grille.
    const auto& sub = model->children().at(0);
    ASSERT_EQ(sub->children().size(), 2u);
    const auto colourOf = [](const Node& node) {
        return std::get<orvane::scene::Color>(node.geometry->materials.front()->baseColor);
    };
    EXPECT_NEAR(colourOf(*sub->children()[0]).r, 0.03, 1e-3);
    EXPECT_NEAR(colourOf(*sub->children()[1]).r, 0.16, 1e-3);
    EXPECT_NEAR(std::get<double>(sub->children()[0]->geometry->materials.front()->roughness), 0.82,
                1e-3);
}

TEST(GltfModelLoader, MissingOrDamagedFilesGiveNothing) {
    const orvane::test::TemporaryDirectory temp;
    const std::filesystem::path scratch(temp.path());
    const auto write = [&](const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(scratch / name, std::ios::binary) << bytes;
        return scratch / name;
    };
    std::ifstream real(assets / "fab_tl_dj_booth.glb", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(real)), {});

    EXPECT_EQ(loadGltfModel(scratch / "absent.glb"), nullptr);
    EXPECT_EQ(loadGltfModel(write("empty.glb", "")), nullptr);
    EXPECT_EQ(loadGltfModel(write("garbage.glb", std::string(4096, '\x5a'))), nullptr);
    // Half the file keeps its good header, but the total length stated there no longer equals the
    // size.
    EXPECT_EQ(loadGltfModel(write("truncated.glb", whole.substr(0, whole.size() / 2))), nullptr);
    EXPECT_EQ(loadGltfModel(scratch), nullptr) << "a folder";
}

// The container's lengths and the primitives' modes are checked before assimp sees the bytes: it
// allocates what a chunk claims before reading it (a small file claiming a huge chunk cost
// gigabytes and seconds), and its line-loop reader trusts the indices.
TEST(GltfModelLoader, RefusesUnsoundContainersAndPrimitivesOtherThanTriangles) {
    std::ifstream real(assets / "fab_tl_dj_booth.glb", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(real)), {});
    // The 12-byte file header plus the 8-byte header of the first chunk; withWord() below
    // overwrites fields within these 20 bytes.
    ASSERT_GT(whole.size(), 20u);
    const auto load = [](const std::string& bytes) {
        return loadGltfModel(std::span<const std::byte>(
            reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
    };
    // Gives a copy with one little-endian word replaced: offset 4 holds the version, 8 the total
    // length, 12 the first chunk's length and 16 its type.
    const auto withWord = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = whole;
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xffu);
        return bytes;
    };
    const auto withFirstMode = [&](char mode) {
        std::string bytes = whole;
        // The digit is 7 characters into the matched text, and swapping one character for another
        // keeps the container lengths right, so it is the primitive check that refuses the result.
        // The asset must spell the mode without spaces.
        bytes[bytes.find("\"mode\":4") + 7] = mode;
        return bytes;
    };
    const auto size = static_cast<std::uint32_t>(whole.size());
    // The unaltered bytes load, so the refusals below come from the alterations.
    ASSERT_NE(load(whole), nullptr);

    // Chunk data starts at byte 20, so size - 20 is the most the first chunk can hold; for a
    // 1000-byte file the claim of 981 is one too many.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 1", withWord(4, 1)},
        {"total length beyond the bytes", withWord(8, size + 4)},
        {"total length short of the bytes", withWord(8, size - 4)},
        {"JSON chunk claiming 1.2 GB", withWord(12, 1'207'969'016u)},
        {"JSON chunk claiming one byte past the end", withWord(12, size - 20 + 1)},
        {"first chunk not JSON", withWord(16, 0x004E4942u)},
        {"a chunk header cut short",
         [&] {
             // Four trailing bytes are fewer than the 8 a chunk header needs. The total length is
             // raised by 4 to match, so that check passes and the walk over the chunks has to
             // catch the stub.
             std::string bytes = whole + std::string(4, '\0');
             bytes.replace(8, 4, withWord(8, size + 4).substr(8, 4));
             return bytes;
         }()},
        {"a line loop", withFirstMode('2')},
        {"a line strip", withFirstMode('3')},
        {"points", withFirstMode('0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.bytes), nullptr) << c.what;
}

}  // namespace
