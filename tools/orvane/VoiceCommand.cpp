#include <string>

#include "Commands.h"
#include "voice/OrvaneVoiceIntentParser.h"

namespace orvane::cli {
namespace {

using detail::CanonicalJson;

std::string domainList() {
    std::string names;
    for (const auto domain : VoiceAppDomains::allCases()) {
        if (!names.empty()) names += ", ";
        names += VoiceAppDomains::rawValue(domain);
    }
    return names;
}

int parse(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"domain"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.empty()) return fail(exitUsage, "parse needs a PHRASE or '-'");

    VoiceAppDomain domain = VoiceAppDomain::tarvel;
    if (const auto raw = parsed->option("domain")) {
        const auto named = VoiceAppDomains::fromRawValue(*raw);
        if (!named) {
            return fail(exitBadInput,
                        "unknown domain '" + std::string(*raw) + "'; one of: " + domainList());
        }
        domain = *named;
    }
    std::string phrase(parsed->positionals.front());
    if (phrase == "-") {
        const auto input = readInput("-");
        if (!input) return exitUsage;
        phrase = *input;
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r'))
            phrase.pop_back();
    }
    const auto resolution = OrvaneVoiceIntentParser::parse(std::move(phrase), domain);
    printJson(CanonicalJson::Object{
        {"transcript", resolution.transcript},
        {"domain", VoiceAppDomains::rawValue(resolution.domain)},
        {"actionID", resolution.actionID},
        {"slotValue", resolution.slotValue},
        {"spokenReply", resolution.spokenReply},
        {"confidence", CanonicalJson::Real32{resolution.confidence}},
        {"parseMs", resolution.parseMs},
    });
    return exitOk;
}

int quick(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"domain"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    VoiceAppDomain domain = VoiceAppDomain::tarvel;
    if (const auto raw = parsed->option("domain")) {
        const auto named = VoiceAppDomains::fromRawValue(*raw);
        if (!named) {
            return fail(exitBadInput,
                        "unknown domain '" + std::string(*raw) + "'; one of: " + domainList());
        }
        domain = *named;
    }
    CanonicalJson::Array phrases;
    for (const auto phrase : VoiceAppDomains::quickCommands(domain))
        phrases.emplace_back(phrase);
    printJson(CanonicalJson::Object{{"domain", VoiceAppDomains::rawValue(domain)},
                                    {"quickCommands", std::move(phrases)}});
    return exitOk;
}

}  // namespace

Command voiceCommand() {
    return {"voice",
            "The on-device voice command parser and its domains.",
            "",
            {
                {"parse",
                 "Resolve a phrase in a domain (default tarvel) into an action, as JSON.",
                 "[--domain RAW] PHRASE|-",
                 {},
                 parse},
                {"quick",
                 "List a domain's one-tap quick commands (default tarvel).",
                 "[--domain RAW]",
                 {},
                 quick},
            },
            {}};
}

}  // namespace orvane::cli
