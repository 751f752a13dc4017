#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/AudioOutput.h"

// Test helpers for the real audio output: whether a PulseAudio server is reachable (under
// scripts/with-pulseaudio it is, with a null sink), and a recording of the default sink's monitor
// made with parec.
namespace orvane::test {

inline bool pulseServerRunning() {
    return std::system("pactl info >/dev/null 2>&1") == 0;
}

// Starts the shared output and waits until it has opened or given up.
inline void startSharedOutput() {
    using namespace std::chrono_literals;
    auto& output = orvane::platform::AudioOutput::shared();
    output.start();
    for (int i = 0; i < 200 && output.state() == orvane::platform::AudioOutput::State::opening; ++i)
        std::this_thread::sleep_for(20ms);
}

class SinkRecording final {
public:
    SinkRecording()
        : pipe_(popen("exec parec --device=@DEFAULT_MONITOR@ --format=float32le --rate=44100 "
                      "--channels=2 --raw --latency-msec=20 2>/dev/null",
                      "r")) {}
    ~SinkRecording() {
        if (pipe_) pclose(pipe_);
    }
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    [[nodiscard]] bool ok() const { return pipe_ != nullptr; }
    // Reads the next `seconds` of the recording and returns its left channel.
    std::vector<float> read(double seconds) {
        std::vector<float> frames(static_cast<std::size_t>(seconds * 44100) * 2);
        frames.resize(std::fread(frames.data(), sizeof(float), frames.size(), pipe_));
        std::vector<float> left;
        for (std::size_t i = 0; i + 1 < frames.size(); i += 2)
            left.push_back(frames[i]);
        return left;
    }

private:
    FILE* pipe_;
};

}  // namespace orvane::test
