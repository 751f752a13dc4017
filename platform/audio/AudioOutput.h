#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/AudioSource.h"

class QThread;

namespace orvane::platform {

// The process's audio output: 44.1 kHz stereo float through Qt Multimedia's QAudioSink on the
// default output device, rendered on a thread of its own that pulls from the attached sources
// and sums them. Nothing is opened until start() is first called.
//
// start() never blocks and never fails: the device is opened on the audio thread; when there is
// no audio server or device, or the sink stops with an error, the output is simply silent and a
// later start() tries again (at most once a second). Sources may be attached and detached at any
// time from any thread; detach() returns once the audio thread no longer uses the source.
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
    [[nodiscard]] State state() const { return state_.load(); }

    // Sums the attached sources into `out` (zeroed first). Used by the audio thread; public so
    // that offline renders and benchmarks run the same mixing.
    void render(std::span<float> interleavedStereo) noexcept;

private:
    explicit AudioOutput(bool hasDevice);
    friend class AudioOutputEngine;

    const bool hasDevice_;

    std::mutex sourcesLock_;
    std::vector<AudioSource*> sources_;
    std::atomic<State> state_{State::closed};
    std::chrono::steady_clock::time_point lastAttempt_{};
    std::mutex startLock_;
    QThread* thread_ = nullptr;
    class AudioOutputEngine* engine_ = nullptr;
};

}  // namespace orvane::platform
