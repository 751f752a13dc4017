#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// The foley's room: a second-order low-pass (the RBJ cookbook biquad, Q = 1/sqrt 2) at the
// acoustic space's corner frequency, followed by a small-room reverb (a Freeverb-style network of
// eight parallel damped combs and four series all-passes per channel) mixed in at the space's wet
// percentage. Processes interleaved stereo 44.1 kHz float blocks in place. All memory is taken at
// construction: process() and setSpace() never allocate, so they are safe on the audio thread.
// The same code runs live and in offline renders.
namespace orvane::foley {

class RbjLowPass final {
public:
    void setCutoff(float hz, float sampleRate);
    float process(float x, std::size_t channel);
    void reset();

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    std::array<float, 2> z1_{}, z2_{};
};

class SmallRoomReverb final {
public:
    explicit SmallRoomReverb(float sampleRate);
    void setWetPercent(float percent);
    // Replaces one frame of both channels by its wet/dry mix.
    void process(float& left, float& right);

private:
    struct Delay {
        std::vector<float> line;
        std::size_t pos = 0;
        float filterStore = 0;
    };
    std::array<std::array<Delay, 8>, 2> combs_;
    std::array<std::array<Delay, 4>, 2> allPasses_;
    float wet_ = 0;
};

class FoleyRoom final {
public:
    explicit FoleyRoom(float sampleRate = 44100.0f);
    void setSpace(float lowPassHz, float wetPercent);
    void process(std::span<float> interleavedStereo);

private:
    float sampleRate_;
    RbjLowPass lowPass_;
    SmallRoomReverb reverb_;
};

}  // namespace orvane::foley
