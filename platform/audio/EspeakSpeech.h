#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace orvane::platform {

// Text to speech with espeak-ng, entirely on the device: one line in, 44.1 kHz interleaved stereo
// float PCM out, ready for the audio output. Thread-safe (espeak-ng is one global engine, so calls
// are serialised). Texts longer than maxTextBytes are refused, and synthesis stops after
// maxSeconds of speech.
//
// The rate is on a 0…1 scale whose midpoint 0.5 is espeak's normal 175 words per minute; below
// it the rate falls linearly to espeak's slowest, 80 wpm at 0, above it rises linearly to its
// fastest, 450 wpm at 1. So 0.51 speaks at 181 wpm, a shade faster than normal.
class EspeakSpeech final {
public:
    static constexpr std::size_t maxTextBytes = 4096;
    static constexpr int maxSeconds = 120;

    [[nodiscard]] static int wordsPerMinute(double rate);

    // nullopt when espeak-ng cannot be initialised (no voice data) or the text is too long.
    // The voice is `voiceName` (an espeak name such as "en-us"); when espeak has no such voice,
    // its default voice speaks.
    [[nodiscard]] static std::optional<std::vector<float>> synthesise(std::string_view text,
                                                                      double rate,
                                                                      const char* voiceName);
};

}  // namespace orvane::platform
