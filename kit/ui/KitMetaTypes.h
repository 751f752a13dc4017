#pragma once

#include <QMetaType>
#include <QVariant>
#include <optional>

#include "blueprint/Orvane3DBlueprint.h"
#include "voice/VoiceCommandResolution.h"

// The two values that cross between the kit's QML views and the host application: a blueprint
// (produced by the host's makeBlueprint, or imported in the share sheet) and a resolved voice
// command. In QML they are opaque values (`var`); C++ wraps them with QVariant::fromValue and
// reads them back with the two functions below.
Q_DECLARE_METATYPE(Orvane3DBlueprint)
Q_DECLARE_METATYPE(VoiceCommandResolution)

namespace orvane::ui {

// The value `variant` holds when it holds exactly that type, else nullopt. (A blueprint has no
// default value, so QVariant::value cannot be used for it.)
template <typename T>
[[nodiscard]] std::optional<T> kitValue(const QVariant& variant) {
    if (variant.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return *static_cast<const T*>(variant.constData());
}

[[nodiscard]] inline std::optional<Orvane3DBlueprint> blueprintFromVariant(const QVariant& v) {
    return kitValue<Orvane3DBlueprint>(v);
}
[[nodiscard]] inline std::optional<VoiceCommandResolution> voiceCommandFromVariant(
    const QVariant& v) {
    return kitValue<VoiceCommandResolution>(v);
}

}  // namespace orvane::ui
