#pragma once

#include <span>

namespace orvane::platform {

// Something that sounds through the shared audio output: it adds its next frames into the block
// the output is about to play. Called on the audio thread only; an implementation must neither
// block nor allocate there.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds `interleavedStereo.size() / 2` frames of interleaved stereo 44.1 kHz float samples.
    virtual void mixInto(std::span<float> interleavedStereo) noexcept = 0;
};

}  // namespace orvane::platform
