#pragma once

#include "blueprint/Orvane3DBlueprint.h"

// The blueprint whose share code is worked through by hand in the codec's tests.
inline Orvane3DBlueprint goldenArenaBlueprint() {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Golden Arena", "Golden Arena",
                             {{"bpm", 128}}, {{"bonjour", true}}, {});
}

inline Orvane3DBlueprint blueprintWithNodes(std::vector<BlueprintPlacedNode> nodes,
                                            std::string title = "Rig") {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, std::move(title), "Preset", {},
                             {}, std::move(nodes));
}
