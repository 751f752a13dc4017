/*
 * Adds the current utterance to each output block; one mutex guards the samples and the read
 * position, which change together.
 */
#include "audio/UtterancePlayer.h"

#include <algorithm>

namespace orvane::platform {

void UtterancePlayer::play(std::shared_ptr<const std::vector<float>> samples) {
    {
        const std::lock_guard lock(lock_);
        samples_.swap(samples);
        position_ = 0;
    }
    // `samples` now holds the cut-off utterance and is released here, off the audio thread.
}

void UtterancePlayer::stop() {
    play(nullptr);
}

bool UtterancePlayer::isPlaying() const {
    const std::lock_guard lock(lock_);
    return samples_ && position_ < samples_->size();
}

void UtterancePlayer::mixInto(std::span<float> interleavedStereo) noexcept {
    // The audio thread must not wait for play(): when the lock is taken, this block gets nothing
    // and position_ stays put, so no samples are skipped.
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock.owns_lock() || !samples_) return;
    const auto n = std::min(interleavedStereo.size(), samples_->size() - position_);
    for (std::size_t i = 0; i < n; ++i)
        interleavedStereo[i] += (*samples_)[position_ + i];
    position_ += n;
}

}  // namespace orvane::platform
