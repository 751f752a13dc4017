/*
 * Three subcommands of the voice group, each taking its arguments through parseArguments and
 * ending with one JSON object on stdout when it succeeds. The parse handler resolves a phrase
 * within a domain, quick lists a domain's ready-made phrases, and say synthesises speech and
 * either plays it or writes it to a file. The first two share domainOption, so they treat a
 * missing or unknown domain alike. Failures return before anything is printed to stdout, so a
 * script never gets half a result. voiceCommand at the end ties the handlers to their names and
 * help.
 */
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "Commands.h"
#include "GroupSummaries.h"
#include "WaveFile.h"
#include "audio/AudioOutput.h"
#include "audio/EspeakSpeech.h"
#include "audio/UtterancePlayer.h"
#include "voice/OrvaneOfflineVoiceDirector.h"
#include "voice/OrvaneVoiceIntentParser.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

std::string domainList() {
    std::string names;
    // The separator goes in front of a name once something is already in the string, so two names
    // a and b give "a, b" with nothing trailing.
    for (const auto domain : VoiceAppDomains::allCases()) {
        if (!names.empty()) names += ", ";
        names += VoiceAppDomains::rawValue(domain);
    }
    return names;
}

// The --domain option (tarvel when absent); an unknown name is reported and gives nullopt.
std::optional<VoiceAppDomain> domainOption(const ParsedArguments& parsed) {
    const auto raw = parsed.option("domain");
    if (!raw) return VoiceAppDomain::tarvel;
    const auto named = VoiceAppDomains::fromRawValue(*raw);
    // The result of fail is dropped here because this function returns a domain, not a status.
    // Callers see nullopt and return exitBadInput themselves, the same code that is passed to
    // fail, and need not print a second message.
    if (!named)
        fail(exitBadInput, "unknown domain '" + std::string(*raw) + "'; one of: " + domainList());
    return named;
}

int parse(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"domain"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    // This check must come before front() below, which is undefined on an empty list.
    if (parsed->positionals.empty()) return fail(exitUsage, "parse needs a PHRASE or '-'");

    const auto domain = domainOption(*parsed);
    if (!domain) return exitBadInput;
    std::string phrase(parsed->positionals.front());
    if (phrase == "-") {
        const auto input = readInput("-");
        if (!input) return exitUsage;
        phrase = *input;
        // Piped text normally ends in a line break that is not part of the phrase, so "hello\r\n"
        // becomes "hello". Only the end is trimmed: line breaks inside the text and trailing
        // spaces stay, and a phrase given as an argument is not trimmed at all.
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r'))
            phrase.pop_back();
    }
    // The phrase is moved away here, so the output below takes the transcript from the resolution.
    // The domain is also read back from it rather than from the option.
    const auto resolution = OrvaneVoiceIntentParser::parse(std::move(phrase), *domain);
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
    const auto domain = domainOption(*parsed);
    if (!domain) return exitBadInput;
    CanonicalJson::Array phrases;
    for (const auto phrase : VoiceAppDomains::quickCommands(*domain))
        phrases.emplace_back(phrase);
    printJson(CanonicalJson::Object{{"domain", VoiceAppDomains::rawValue(*domain)},
                                    {"quickCommands", std::move(phrases)}});
    return exitOk;
}

// Plays the line through the audio output and returns once it has been heard (or at once when
// there is no audio device).
bool playAndWait(std::shared_ptr<const std::vector<float>> samples) {
    using namespace std::chrono_literals;
    using orvane::platform::AudioOutput;
    // QCoreApplication keeps references to argc and argv, so they must outlive it. Declaring them
    // first ensures that, as locals are destroyed in reverse order.
    int argc = 1;
    char name[] = "orvane";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);  // the audio backend expects an application object
    auto& output = AudioOutput::shared();
    orvane::platform::UtterancePlayer player;
    // The player is attached and loaded before the output starts, so the samples are already
    // waiting when the device begins to run.
    output.attach(player);
    player.play(std::move(samples));
    output.start();
    // Opening is not finished when start() returns, so the state is polled until it settles.
    // Whatever it settles on decides the result: anything other than running skips both waits
    // below.
    while (output.state() == AudioOutput::State::opening)
        std::this_thread::sleep_for(10ms);
    const bool running = output.state() == AudioOutput::State::running;
    // The state is read again on each pass so that a device which stops partway ends the wait,
    // even if the player still reports that it is playing. The returned value still reflects the
    // state just after opening.
    while (running && player.isPlaying() && output.state() == AudioOutput::State::running)
        std::this_thread::sleep_for(10ms);
    if (running) std::this_thread::sleep_for(150ms);  // what the sink still buffers
    // The player is a local object, so it has to be detached from the shared output before this
    // function returns and destroys it.
    output.detach(player);
    return running;
}

int say(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"out"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.empty()) return fail(exitUsage, "say needs a TEXT");
    const std::string_view text = parsed->positionals.front();
    // An empty argument still counts as a positional, so the check above does not catch it.
    if (text.empty()) return fail(exitBadInput, "say needs a non-empty TEXT");
    auto pcm = orvane::platform::EspeakSpeech::synthesise(
        text, OrvaneOfflineVoiceDirector::speechRate, OrvaneOfflineVoiceDirector::speechVoice);
    if (!pcm) {
        return fail(exitBadInput, "espeak-ng could not speak this text (longer than " +
                                      std::to_string(orvane::platform::EspeakSpeech::maxTextBytes) +
                                      " bytes, or no voice data installed)");
    }
    // Samples are interleaved stereo, so a frame is two floats: 88200 floats are 44100 frames, or
    // one second. The count is taken now because the playback branch moves the buffer away.
    const auto frames = static_cast<std::int64_t>(pcm->size() / 2);
    CanonicalJson::Object result{
        {"frames", frames},
        {"sampleRate", 44100},
        {"voice", OrvaneOfflineVoiceDirector::speechVoice},
        {"wordsPerMinute",
         orvane::platform::EspeakSpeech::wordsPerMinute(OrvaneOfflineVoiceDirector::speechRate)},
    };
    // With --out the audio output is never touched, so this path works on a machine without a
    // sound device. The JSON then carries "out"; otherwise it carries "played".
    if (const auto out = parsed->option("out")) {
        if (!writeFloatWave(std::string(*out), *pcm))
            return fail(exitUsage, "cannot write '" + std::string(*out) + "'");
        result.emplace("out", std::string(*out));
    } else {
        const bool played =
            playAndWait(std::make_shared<const std::vector<float>>(std::move(*pcm)));
        // A missing device is only a warning: the command still prints its JSON and exits with
        // exitOk. Scripts that need to know whether sound came out must look at "played".
        if (!played) std::fputs("orvane: no audio output device; nothing was heard\n", stderr);
        result.emplace("played", played);
    }
    printJson(result);
    return exitOk;
}

}  // namespace

// The help for say spells out the voice, the rate and the words per minute as plain text, while
// the handler reads them from OrvaneOfflineVoiceDirector. Changing those constants means changing
// this text too.
Command voiceCommand() {
    return {"voice",
            summaries::voice,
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
                {"say",
                 "Speak TEXT on the device (espeak-ng, voice en-us, rate 0.51 = 181 words per "
                 "minute) through the audio output, or write it to a 44.1 kHz stereo float WAV.",
                 "TEXT [--out FILE.wav]",
                 {},
                 say},
            },
            {}};
}

}  // namespace orvane::cli
