/*
 * Turns a line of text into samples by driving espeak's global engine under one lock. The first
 * call starts the engine; each call then sets voice and rate, and espeak hands its samples to a
 * callback in pieces. The callback gathers them in a collector owned by that call, and they are
 * resampled once synthesis is over.
 */
#include "audio/EspeakSpeech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvane::platform {
namespace {

// Guards engineRate and the engine's own voice and rate settings, which are shared by the whole
// process.
std::mutex engineLock;
int engineRate = 0;  // espeak's own sample rate once initialised, -1 when it failed

struct Collector {
    std::vector<std::int16_t> samples;
    std::size_t limit = 0;
};

// A null wav marks the end of synthesis. A piece that would pass the limit is dropped whole, so
// the result may end slightly short of it.
int collect(short* wav, int count, espeak_EVENT* events) {
    if (!wav || count <= 0 || !events) return 0;
    auto* out = static_cast<Collector*>(events->user_data);
    if (out->samples.size() + static_cast<std::size_t>(count) > out->limit) return 1;  // stop
    out->samples.insert(out->samples.end(), wav, wav + count);
    return 0;
}

// espeak speaks at 22.05 kHz mono; the output wants 44.1 kHz stereo. Linear interpolation is
// enough for a voice whose content lies far below either Nyquist frequency.
std::vector<float> toOutputFormat(const std::vector<std::int16_t>& in, int rate) {
    // Input samples per output frame: 22050 / 44100 = 0.5, so 100 samples become 200 frames, or
    // 400 floats.
    const double step = static_cast<double>(rate) / 44100.0;
    const auto frames = static_cast<std::size_t>(static_cast<double>(in.size()) / step);
    std::vector<float> out(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        // At step 0.5, frame 3 lies at 1.5, halfway between in[1] and in[2].
        const double pos = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i));
        const float a = in[i] / 32768.0f;
        // The last sample has no successor, so it is repeated.
        const float b = (i + 1 < in.size() ? in[i + 1] : in[i]) / 32768.0f;
        out[2 * f] = out[2 * f + 1] = a + (b - a) * frac;
    }
    return out;
}

}  // namespace

int EspeakSpeech::wordsPerMinute(double rate) {
    const double r = std::clamp(rate, 0.0, 1.0);
    // A rate of 0.25 gives 127.5, which lround takes to 128.
    const double wpm =
        r <= 0.5 ? 80.0 + (175.0 - 80.0) * (r / 0.5) : 175.0 + (450.0 - 175.0) * ((r - 0.5) / 0.5);
    return static_cast<int>(std::lround(wpm));
}

std::optional<std::vector<float>> EspeakSpeech::synthesise(std::string_view text, double rate,
                                                           const char* voiceName) {
    if (text.size() > maxTextBytes) return std::nullopt;
    const std::lock_guard lock(engineLock);
    if (engineRate == 0) {
        engineRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        // A failure is remembered, so later calls return nullopt without trying again.
        if (engineRate <= 0)
            engineRate = -1;
        else
            espeak_SetSynthCallback(collect);
    }
    if (engineRate < 0) return std::nullopt;
    // Set on each call, because the engine keeps the previous caller's settings.
    if (espeak_SetVoiceByName(voiceName) != EE_OK) espeak_SetVoiceByName("default");
    espeak_SetParameter(espeakRATE, wordsPerMinute(rate), 0);

    Collector collector;
    collector.limit = static_cast<std::size_t>(engineRate) * maxSeconds;
    const std::string line(text);  // espeak reads a NUL-terminated string
    // The size includes the closing NUL. The collector comes back to the callback as user_data.
    if (espeak_Synth(line.c_str(), line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &collector) != EE_OK)
        return std::nullopt;
    espeak_Synchronize();
    return toOutputFormat(collector.samples, engineRate);
}

}  // namespace orvane::platform
