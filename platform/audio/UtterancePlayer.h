#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioSource.h"

namespace orvane::platform {

// Plays one utterance (44.1 kHz interleaved stereo float) at a time through the audio output.
// play() replaces whatever is playing at once, mid-word if need be; stop() silences it. The
// audio thread never frees an utterance: replaced ones are released on the caller's thread.
class UtterancePlayer final : public AudioSource {
public:
    void play(std::shared_ptr<const std::vector<float>> samples);
    void stop();
    // True while frames of the current utterance remain to be played.
    [[nodiscard]] bool isPlaying() const;

    void mixInto(std::span<float> interleavedStereo) noexcept override;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const std::vector<float>> samples_;
    std::size_t position_ = 0;
};

}  // namespace orvane::platform
