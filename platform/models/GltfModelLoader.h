#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

#include "scene/Node.h"

namespace orvane::platform {

// Loads a glTF binary model (.glb) with assimp into kit scene-graph nodes.
//
// The result is a new node holding the file's top-level nodes in order (a file whose root node
// carries meshes or a transform of its own gives that node as the only child). Node hierarchy
// and transforms are kept: each transform becomes a position and Euler angles (applied z, then
// y, then x); scale, which scene nodes do not carry, is applied to the positions and meshes
// below it (exact for uniform scale). Each triangle mesh becomes a scene::Mesh with a physically
// based material of the file's base colour, roughness and metalness factors; a node with several
// meshes gets one child per mesh. Returns null when the file is missing, larger than
// maxModelFileBytes, not glTF binary (version 2, with a container whose lengths agree with its
// bytes), holding primitives other than triangle lists, or not readable, without a message.
[[nodiscard]] std::shared_ptr<orvane::scene::Node> loadGltfModel(const std::filesystem::path& file);

// The same for the bytes of a .glb file held in memory.
[[nodiscard]] std::shared_ptr<orvane::scene::Node> loadGltfModel(std::span<const std::byte> bytes);

// Model files are small props; anything larger is refused before it is read.
inline constexpr std::uintmax_t maxModelFileBytes = 64u * 1024u * 1024u;

}  // namespace orvane::platform
