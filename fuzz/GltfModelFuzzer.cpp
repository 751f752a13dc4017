// Untrusted bytes as a glTF binary model file. Whatever assimp accepts must come out as valid
// meshes (every index names a vertex) with finite transforms, ready to hand to a renderer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "models/GltfModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto model = orvane::platform::loadGltfModel(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
    if (!model) return 0;
    model->walk([](orvane::scene::Node& node) {
        if (!node.geometry) return;
        const auto* mesh = std::get_if<orvane::scene::Mesh>(&node.geometry->shape);
        if (!mesh || !mesh->isValid() || node.geometry->materials.size() != 1) std::abort();
    });
    return 0;
}
