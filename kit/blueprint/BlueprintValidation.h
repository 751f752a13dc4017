#pragma once

#include <string>
#include <vector>

#include "blueprint/Orvane3DBlueprint.h"

namespace orvane::detail {

struct BlueprintValidation {
    bool isValid;
    std::vector<std::string> notes;
};

// The share rules a blueprint is checked against before it is encoded. All three run, in order,
// each adding one note when it fails; none stops the encoding:
//   1. the title, trimmed of Unicode white space and line breaks, is not empty;
//   2. there are at most 256 nodes;
//   3. every node's x, y and z are finite with magnitude at most 10000 (one note, naming the
//      first node that is not).
[[nodiscard]] BlueprintValidation validateBlueprint(const Orvane3DBlueprint& blueprint);

}  // namespace orvane::detail
