#pragma once

#include <filesystem>

#include "FabModel.h"

namespace fabgen {

// Writes the model as a glTF binary file with assimp's exporter; false when it cannot.
[[nodiscard]] bool writeGlb(const FabModel& model, const std::filesystem::path& file);

}  // namespace fabgen
