/*
 * Turns the text a QML host supplies into typed identities, giving nullopt when nothing matches.
 */
#include "ui/KitIdentity.h"

namespace orvane::detail {

std::optional<OrvaneAppID> appIDFromText(const QString& text) {
    const std::string raw = text.toStdString();
    // The full raw value is tried first; "halvory" fails here and is retried as
    // "com.orvane.halvory".
    if (auto app = OrvaneAppIDs::fromRawValue(raw)) return app;
    return OrvaneAppIDs::fromRawValue("com.orvane." + raw);
}

std::optional<VoiceAppDomain> domainFromText(const QString& text) {
    return VoiceAppDomains::fromRawValue(text.toStdString());
}

}  // namespace orvane::detail
