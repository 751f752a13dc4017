/*
 * Places interleaved stereo sound in an acoustic space, editing the samples in place. Each frame
 * passes through a low-pass filter and then a small reverb, so the echoes are built from already
 * muffled sound. setSpace changes the corner and the wet share but leaves filter state and delay
 * lines alone, so a ringing tail carries on across calls.
 */
#include "foley/FoleyRoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::foley {

void RbjLowPass::setCutoff(float hz, float sampleRate) {
    // Keep the corner below Nyquist, where the bilinear transform still maps it.
    const double f = std::clamp(static_cast<double>(hz), 10.0, 0.49 * sampleRate);
    const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
    constexpr double q = 1.0 / std::numbers::sqrt2;  // Butterworth: flat, no resonant peak
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosw = std::cos(w0);
    // Every coefficient is divided by a0, so process() needs no division. At 0 Hz the gain works
    // out to exactly 1 before rounding: the b terms and 1 + a1 + a2 both come to 2(1 - cosw) / a0.
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>((1.0 - cosw) / 2.0 / a0);
    b1_ = static_cast<float>((1.0 - cosw) / a0);
    b2_ = b0_;
    a1_ = static_cast<float>(-2.0 * cosw / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
}

// Transposed direct form II: two state values per channel, good float behaviour at low corners.
float RbjLowPass::process(float x, std::size_t channel) {
    const float y = b0_ * x + z1_[channel];
    // The order matters: z1 must take the old z2 before the next line replaces it.
    z1_[channel] = b1_ * x - a1_ * y + z2_[channel];
    z2_[channel] = b2_ * x - a2_ * y;
    return y;
}

void RbjLowPass::reset() {
    z1_ = {}, z2_ = {};
}

namespace {

// Delay lengths of the classic Freeverb tuning at 44.1 kHz; the right channel is spread by 23
// samples so the two channels decorrelate.
constexpr std::array<std::size_t, 8> combTuning{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> allPassTuning{556, 441, 341, 225};
constexpr std::size_t stereoSpread = 23;
// A small room: moderate feedback and damping, so the tail dies within about a second.
constexpr float roomFeedback = 0.7f;
constexpr float damping = 0.4f;
constexpr float inputGain = 0.015f;
constexpr float wetScale = 3.0f;
constexpr float allPassFeedback = 0.5f;

}  // namespace

SmallRoomReverb::SmallRoomReverb(float sampleRate) {
    // Scaling keeps the delay times the same at other rates: at 48 kHz the first comb's 1116
    // samples become 1214, rounded down.
    const double scale = sampleRate / 44100.0;
    for (std::size_t c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < combTuning.size(); ++i) {
            const auto len = static_cast<std::size_t>(
                static_cast<double>(combTuning[i] + c * stereoSpread) * scale);
            // At least one sample, because process() reads the line before it wraps the position.
            combs_[c][i].line.assign(std::max<std::size_t>(len, 1), 0.0f);
        }
        for (std::size_t i = 0; i < allPassTuning.size(); ++i) {
            const auto len = static_cast<std::size_t>(
                static_cast<double>(allPassTuning[i] + c * stereoSpread) * scale);
            allPasses_[c][i].line.assign(std::max<std::size_t>(len, 1), 0.0f);
        }
    }
}

void SmallRoomReverb::setWetPercent(float percent) {
    wet_ = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
}

void SmallRoomReverb::process(float& left, float& right) {
    // Summed before the loop, since the first pass overwrites left. Both channels get this same
    // input and differ only in delay lengths.
    const float input = (left + right) * inputGain;
    std::array<float*, 2> io{&left, &right};
    for (std::size_t c = 0; c < 2; ++c) {
        float out = 0;
        for (auto& comb : combs_[c]) {
            const float y = comb.line[comb.pos];
            // A one-pole low-pass inside the feedback loop, so high frequencies fade faster with
            // each repeat.
            comb.filterStore = y * (1 - damping) + comb.filterStore * damping;
            comb.line[comb.pos] = input + comb.filterStore * roomFeedback;
            if (++comb.pos == comb.line.size()) comb.pos = 0;
            out += y;
        }
        for (auto& ap : allPasses_[c]) {
            const float buffered = ap.line[ap.pos];
            ap.line[ap.pos] = out + buffered * allPassFeedback;
            if (++ap.pos == ap.line.size()) ap.pos = 0;
            // Uses the value read before the line was overwritten, and feeds the next all-pass in
            // series.
            out = buffered - out;
        }
        float& sample = *io[c];
        // At 8 percent wet this is 0.92 of the dry sample plus 0.24 of the reverb output.
        sample = sample * (1 - wet_) + out * wetScale * wet_;
    }
}

FoleyRoom::FoleyRoom(float sampleRate) : sampleRate_(sampleRate), reverb_(sampleRate) {}

void FoleyRoom::setSpace(float lowPassHz, float wetPercent) {
    lowPass_.setCutoff(lowPassHz, sampleRate_);
    reverb_.setWetPercent(wetPercent);
}

void FoleyRoom::process(std::span<float> interleavedStereo) {
    // An unpaired last sample is left as it is, and an empty span does nothing.
    for (std::size_t i = 0; i + 1 < interleavedStereo.size(); i += 2) {
        float left = lowPass_.process(interleavedStereo[i], 0);
        float right = lowPass_.process(interleavedStereo[i + 1], 1);
        reverb_.process(left, right);
        interleavedStereo[i] = left;
        interleavedStereo[i + 1] = right;
    }
}

}  // namespace orvane::foley
