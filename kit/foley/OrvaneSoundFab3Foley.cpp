/*
 * Plays prepared buffers one at a time through the room, with a lock-free ring between the thread
 * that asks and the audio thread. A play picks the cue's next variant, puts its pointer and time
 * in the ring and starts the output; the mixer takes entries out, drops late ones and adds the
 * rest to the output block. A non-null room_ also marks the source as attached, so the destructor
 * and a rebuild detach only then.
 */
#include "foley/OrvaneSoundFab3Foley.h"

#include <algorithm>
#include <chrono>

OrvaneSoundFab3Foley& OrvaneSoundFab3Foley::shared() {
    // Never destroyed: the audio thread may still read its buffers while the process exits.
    static OrvaneSoundFab3Foley* const instance = new OrvaneSoundFab3Foley;
    return *instance;
}

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every stamp is 0, so a wait measures 0 ns and no play counts as late.
std::int64_t timeStandsStill() {
    return 0;
}

}  // namespace

OrvaneSoundFab3Foley::OrvaneSoundFab3Foley(orvane::platform::AudioOutput& output, Clock clock)
    : output_(output),
      clock_(clock != nullptr     ? clock
             : output.hasDevice() ? &steadyNanoseconds
                                  : &timeStandsStill) {
    (void)buildAllPools();
}

OrvaneSoundFab3Foley::~OrvaneSoundFab3Foley() {
    if (room_) output_.detach(*this);
}

SoundFab3SynthesisReport OrvaneSoundFab3Foley::buildAllPools() {
    // Rebuilding while the audio thread reads the old buffers would free them under it.
    if (room_) {
        // Detach first, then forget the playing buffer and empty the ring: both point into the
        // pools that the build below replaces.
        output_.detach(*this);
        current_ = nullptr;
        queueHead_.store(queueTail_.load());
    }
    auto report = SoundFab3Synthesis::buildAllPools(pools_);
    if (room_) output_.attach(*this);
    return report;
}

std::optional<std::size_t> OrvaneSoundFab3Foley::roundRobinCursor(SoundFab3FoleyCue cue) const {
    return cursors_[SoundFab3FoleyCues::index(cue)];
}

std::optional<SoundFabAcousticSpace> OrvaneSoundFab3Foley::graphSpace() const {
    if (!room_) return std::nullopt;
    return static_cast<SoundFabAcousticSpace>(graphSpace_.load());
}

void OrvaneSoundFab3Foley::play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature>) {
    if (isMuted) return;
    const auto& pool = pools_[SoundFab3FoleyCues::index(cue)];
    if (pool.empty()) return;
    makeGraph();
    // The cursor is the last index plus one: with four variants it runs 1, 2, 3, 4, then 4 % 4 = 0
    // picks the first again. It advances even if a full ring drops the play.
    auto& cursor = cursors_[SoundFab3FoleyCues::index(cue)];
    const std::size_t i = cursor.value_or(0) % pool.size();
    cursor = i + 1;

    const std::size_t tail = queueTail_.load(std::memory_order_relaxed);
    if (tail - queueHead_.load(std::memory_order_acquire) < queueCapacity) {
        queue_[tail % queueCapacity] = &pool[i];
        queuedAt_[tail % queueCapacity] = clock_();
        // The release publishes the slot's pointer and stamp, so both must be written before the
        // tail moves.
        queueTail_.store(tail + 1, std::memory_order_release);
    }
    output_.start();
}

void OrvaneSoundFab3Foley::setAcousticSpace(SoundFabAcousticSpace space) {
    acousticSpace_ = space;
    if (room_) graphSpace_.store(static_cast<int>(space));
}

void OrvaneSoundFab3Foley::makeGraph() {
    if (room_) return;
    room_ = std::make_unique<orvane::foley::FoleyRoom>(static_cast<float>(sampleRate));
    // Stored before attaching, so the first block finds a real space; it differs from the initial
    // appliedSpace_ of -1 and so tunes the room.
    graphSpace_.store(static_cast<int>(acousticSpace_));
    output_.attach(*this);
}

void OrvaneSoundFab3Foley::mixInto(std::span<float> out) noexcept {
    if (const int space = graphSpace_.load(); space != appliedSpace_) {
        const auto s = static_cast<SoundFabAcousticSpace>(space);
        room_->setSpace(SoundFabAcousticSpaces::lowPassHz(s),
                        SoundFabAcousticSpaces::reverbWetDryPercent(s));
        appliedSpace_ = space;
    }
    // While the audio keeps being drawn, a play waiting behind others is on time whenever it
    // starts; only a gap in the drawing (the device was away) makes plays late.
    const std::int64_t now = clock_();
    const std::int64_t drawnUntil = lastMixAt_;
    lastMixAt_ = now;
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t samples = std::min(block_.size(), out.size() - done);
        for (std::size_t i = 0; i + 1 < samples; i += 2) {
            while (!current_) {
                const std::size_t head = queueHead_.load(std::memory_order_relaxed);
                if (head == queueTail_.load(std::memory_order_acquire)) break;
                // The wait counts from the later of the queueing and the previous block. Queued
                // 2100 ms ago with no block since, a play exceeds 250 ms and is dropped; with
                // blocks every 10 ms it counts as 10 ms at most.
                const std::int64_t due = std::max(queuedAt_[head % queueCapacity], drawnUntil);
                if (now - due <= lateNs) {
                    current_ = queue_[head % queueCapacity];
                    currentFrame_ = 0;
                }
                queueHead_.store(head + 1, std::memory_order_release);
            }
            if (current_) {
                block_[i] = current_->left[currentFrame_];
                block_[i + 1] = current_->right[currentFrame_];
                if (++currentFrame_ == current_->frames()) current_ = nullptr;
            } else {
                block_[i] = block_[i + 1] = 0.0f;
            }
        }
        // Silence goes through the room too, so the reverb tail rings on after the last buffer.
        room_->process(std::span<float>(block_.data(), samples));
        for (std::size_t i = 0; i < samples; ++i)
            out[done + i] += block_[i];
        done += samples;
    }
}
