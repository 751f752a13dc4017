#include "audio/AudioOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcAudio, "orvane.audio")

namespace orvane::platform {
namespace {

// Frames per block handed to the server. The server's buffer holds four blocks (about 46 ms):
// short enough that a button's click follows the press, long enough for a busy machine.
constexpr std::size_t blockFrames = 512;
constexpr std::uint32_t targetBufferBytes = 4 * blockFrames * AudioOutput::channels * sizeof(float);

struct PulseStream {
    pa_simple* handle = nullptr;
    ~PulseStream() {
        if (handle) pa_simple_free(handle);
    }
};

}  // namespace

AudioOutput::AudioOutput(bool hasDevice) : hasDevice_(hasDevice) {}

// Only offline outputs are destroyed; they never start a thread.
AudioOutput::~AudioOutput() = default;

AudioOutput& AudioOutput::shared() {
    // Never destroyed (the audio thread may still pull while static objects are torn down);
    // the thread itself is ended by an exit handler so the stream closes cleanly.
    static AudioOutput* const output = [] {
        auto* made = new AudioOutput(true);
        std::atexit([] { AudioOutput::shared().stop(); });
        return made;
    }();
    return *output;
}

std::unique_ptr<AudioOutput> AudioOutput::offline() {
    return std::unique_ptr<AudioOutput>(new AudioOutput(false));
}

void AudioOutput::attach(AudioSource& source) {
    const std::lock_guard lock(sourcesLock_);
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.push_back(&source);
}

void AudioOutput::detach(AudioSource& source) {
    const std::lock_guard lock(sourcesLock_);
    std::erase(sources_, &source);
}

void AudioOutput::start() {
    if (!hasDevice_) return;
    const std::lock_guard lock(startLock_);
    if (stopped_) return;
    const State s = state_.load();
    if (s == State::running || s == State::opening) return;
    const auto now = std::chrono::steady_clock::now();
    if (s == State::unavailable && now - lastAttempt_ < std::chrono::seconds(1)) return;
    lastAttempt_ = now;
    // A thread that gave up has finished by now (or is about to); reap it before the next try.
    if (thread_.joinable()) thread_.join();
    state_ = State::opening;
    thread_ = std::thread([this] { run(); });
}

void AudioOutput::stop() {
    const std::lock_guard lock(startLock_);
    stopped_ = true;
    stopRequested_ = true;
    if (thread_.joinable()) thread_.join();
    state_ = State::closed;
}

void AudioOutput::run() {
    pa_sample_spec format{};
    format.format = PA_SAMPLE_FLOAT32LE;
    format.rate = sampleRate;
    format.channels = channels;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = targetBufferBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    PulseStream stream;
    stream.handle = pa_simple_new(nullptr, "Orvane", PA_STREAM_PLAYBACK, nullptr, "output", &format,
                                  nullptr, &attr, &error);
    if (!stream.handle) {
        qCInfo(lcAudio) << "no audio output; sound stays silent:" << pa_strerror(error);
        state_ = State::unavailable;
        return;
    }
    state_ = State::running;
    std::vector<float> block(blockFrames * channels);
    while (!stopRequested_.load(std::memory_order_relaxed)) {
        render(block);
        // Blocks until the server has room, which paces the loop at the device's rate.
        if (pa_simple_write(stream.handle, block.data(), block.size() * sizeof(float), &error) <
            0) {
            qCInfo(lcAudio) << "audio output stopped:" << pa_strerror(error);
            state_ = State::unavailable;
            return;
        }
    }
}

void AudioOutput::render(std::span<float> interleavedStereo) noexcept {
    std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.0f);
    // A source being attached or detached holds the lock for a moment; this block then stays
    // silent rather than waiting on the real-time thread.
    std::unique_lock lock(sourcesLock_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (auto* source : sources_)
        source->mixInto(interleavedStereo);
    for (auto& sample : interleavedStereo)
        sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace orvane::platform
