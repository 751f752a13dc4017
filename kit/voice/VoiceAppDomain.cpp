/*
 * Answers questions about the domains from their order in the enum and from the per-domain tables.
 */
#include "voice/VoiceAppDomain.h"

#include "voice/VoiceDomainTable.h"

namespace VoiceAppDomains {

// A case added before tarvel without raising count stops the build here; otherwise allCases()
// would leave out the last one.
static_assert(static_cast<std::size_t>(VoiceAppDomain::tarvel) + 1 == count);

const std::array<VoiceAppDomain, count>& allCases() {
    static constexpr std::array<VoiceAppDomain, count> cases = [] {
        std::array<VoiceAppDomain, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<VoiceAppDomain>(i);
        return all;
    }();
    return cases;
}

std::string_view rawValue(VoiceAppDomain domain) {
    return orvane::detail::voiceDomainTable(domain).rawValue;
}

std::optional<VoiceAppDomain> fromRawValue(std::string_view raw) {
    for (VoiceAppDomain domain : allCases()) {
        if (rawValue(domain) == raw) return domain;
    }
    return std::nullopt;
}

std::span<const std::string_view> quickCommands(VoiceAppDomain domain) {
    const auto& table = orvane::detail::voiceDomainTable(domain);
    // The table has four slots, so a domain with three commands must not hand out the empty
    // fourth.
    return std::span(table.quickCommands).first(table.quickCommandCount);
}

}  // namespace VoiceAppDomains
