#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Where the application's data files are: the installed share folder next to the executable's
// bin folder, and, when running from the build tree, the source tree's assets folder.
namespace orvane::scene {
class Node;
}

namespace TarvelResources {

[[nodiscard]] std::vector<std::filesystem::path> roots();

// The model file `name`.glb in a root's FabAssets folder, else at the top of a root; the first
// root that has it wins. Nothing when no root has it.
[[nodiscard]] std::optional<std::filesystem::path> fabAsset(
    std::string_view name, const std::vector<std::filesystem::path>& roots);

// The model `name` from the first root that has it, loaded as a scene subtree; null when no root
// has it or it cannot be read. Reads the file on every call.
[[nodiscard]] std::shared_ptr<orvane::scene::Node> loadFabAsset(std::string_view name);

}  // namespace TarvelResources
