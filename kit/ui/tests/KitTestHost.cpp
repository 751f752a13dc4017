/*
 * Counts and keeps what passes through the fake host. Each entry point updates its fields before
 * it emits changed, so a handler reads the count and the values of the same call. A variant that
 * does not unpack to the expected type changes nothing and emits nothing.
 */
#include "KitTestHost.h"

#include "blueprint/Orvane3DBlueprint.h"
#include "ui/KitMetaTypes.h"

QVariant KitTestHost::blueprint() {
    ++makeBlueprintCalls_;
    emit changed();
    // Two nodes share an id and differ only in -4 against 4, so a consumer that merged nodes by id
    // would lose one of the three.
    return QVariant::fromValue(Orvane3DBlueprint(
        1, BlueprintSceneKind::defenseArena, "Electric Festival", "Electric Festival",
        {{"bpm", 128.0}, {"hazeDensity", 0.55}}, {{"bonjour", false}},
        {BlueprintPlacedNode("fab_tl_truss_arch", 0, 0, -2, 0, 1),
         BlueprintPlacedNode("fab_tl_line_array", -4, 0, 1, 0, 1),
         BlueprintPlacedNode("fab_tl_line_array", 4, 0, 1, 0, 1)}));
}

void KitTestHost::applyBlueprintValue(const QVariant& blueprint) {
    const auto value = orvane::ui::blueprintFromVariant(blueprint);
    if (!value) return;
    ++importCalls_;
    importedTitle_ = QString::fromStdString(value->title());
    importedPreset_ = QString::fromStdString(value->presetID());
    emit changed();
}

void KitTestHost::handleVoiceValue(const QVariant& command) {
    const auto value = orvane::ui::voiceCommandFromVariant(command);
    if (!value) return;
    ++voiceCalls_;
    lastActionID_ = QString::fromStdString(value->actionID);
    emit changed();
}
