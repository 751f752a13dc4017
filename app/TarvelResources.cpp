/*
 * Finds model files by name in an ordered list of asset directories and loads them as scene nodes.
 */
#include "TarvelResources.h"

#include <QCoreApplication>
#include <system_error>

#include "models/GltfModelLoader.h"
#include "scene/Node.h"

namespace TarvelResources {

std::vector<std::filesystem::path> roots() {
    std::vector<std::filesystem::path> found;
    // applicationDirPath() needs the application object. A program in /usr/bin yields
    // /usr/share/tarvel3d, searched before the source assets.
    if (QCoreApplication::instance()) {
        const std::filesystem::path bin = QCoreApplication::applicationDirPath().toStdString();
        found.push_back(bin.parent_path() / "share" / "tarvel3d");
    }
    found.emplace_back(TARVEL_SOURCE_ASSETS);
    return found;
}

std::optional<std::filesystem::path> fabAsset(std::string_view name,
                                              const std::vector<std::filesystem::path>& roots) {
    const std::string file = std::string(name) + ".glb";
    for (const auto& root : roots) {
        for (const auto& candidate : {root / "FabAssets" / file, root / file}) {
            // With an error code, an unreadable path counts as not found instead of throwing.
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        }
    }
    return std::nullopt;
}

std::shared_ptr<orvane::scene::Node> loadFabAsset(std::string_view name) {
    // Computed once, on the first call, so the application object should exist by then.
    static const auto searched = roots();
    const auto file = fabAsset(name, searched);
    return file ? orvane::platform::loadGltfModel(*file) : nullptr;
}

}  // namespace TarvelResources
