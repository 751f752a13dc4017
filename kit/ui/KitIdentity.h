#pragma once

#include <QString>
#include <optional>

#include "portfolio/OrvaneAppID.h"
#include "voice/VoiceAppDomain.h"

namespace orvane::detail {

// The identity a QML host names, either by case name ("halvory") or raw value
// ("com.orvane.halvory"); nullopt for anything else.
[[nodiscard]] std::optional<OrvaneAppID> appIDFromText(const QString& text);
// The voice domain whose raw value is `text` ("tarvel"); nullopt for anything else.
[[nodiscard]] std::optional<VoiceAppDomain> domainFromText(const QString& text);

[[nodiscard]] inline QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace orvane::detail
