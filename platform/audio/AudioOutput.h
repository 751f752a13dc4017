#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "audio/AudioSource.h"

namespace orvane::platform {

// The process's audio output: 44.1 kHz stereo float to the default device of the PulseAudio
// server (or PipeWire's PulseAudio service), rendered on a thread of its own that pulls from the
// attached sources, sums them and hands each block to the server. Nothing is opened until start()
// is first called.
//
// start() never blocks and never fails: the server is reached from the audio thread; when there
// is none, or the stream breaks, the output is simply silent and a later start() tries again (at
// most once a second). Sources may be attached and detached at any time from any thread;
// detach() returns once the audio thread no longer uses the source.
class AudioOutput final {
public:
    enum class State { closed, opening, running, unavailable };

    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    // The output of the whole process, created on first use and kept until the process ends.
    [[nodiscard]] static AudioOutput& shared();

    // An output with no device: start() does nothing and the owner pulls blocks with render(),
    // for offline rendering and for tests of what the sources play.
    [[nodiscard]] static std::unique_ptr<AudioOutput> offline();
    ~AudioOutput();

    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void start();
    // Closes the device and ends the audio thread; start() does nothing afterwards. Runs by
    // itself when the process exits; callers may run it earlier.
    void stop();
    [[nodiscard]] State state() const { return state_.load(); }
    // False for an offline output, whose blocks are pulled by its owner, not by a device's clock.
    [[nodiscard]] bool hasDevice() const { return hasDevice_; }

    // Sums the attached sources into `out` (zeroed first). Used by the audio thread; public so
    // that offline renders and benchmarks run the same mixing.
    void render(std::span<float> interleavedStereo) noexcept;

private:
    explicit AudioOutput(bool hasDevice);
    void run();

    const bool hasDevice_;

    std::mutex sourcesLock_;
    std::vector<AudioSource*> sources_;
    std::atomic<State> state_{State::closed};
    std::chrono::steady_clock::time_point lastAttempt_{};
    std::mutex startLock_;
    bool stopped_ = false;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

}  // namespace orvane::platform
