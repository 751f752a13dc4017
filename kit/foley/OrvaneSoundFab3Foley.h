#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/AudioOutput.h"
#include "audio/AudioSource.h"
#include "foley/FoleyRoom.h"
#include "foley/OrvaneHapticSignature.h"
#include "foley/SoundFab3FoleyCue.h"
#include "foley/SoundFab3Synthesis.h"
#include "foley/SoundFabAcousticSpace.h"

// Short sound effects for button presses and rig changes, synthesised at construction (eight cues
// of four variants, no audio files) and played on request in rotation through the acoustic
// space's low-pass and room reverb to the shared audio output.
//
// play() is a look-up, a modulo and a hand-off to a queue: buffers played in quick succession
// sound one after another, never mixed and never cut off. The output graph (filter, reverb and
// the link to the audio output) is made by the first play; with no audio device the foley stays
// silent, and play() never blocks or fails. A play that could not be heard on time (it waited
// more than lateNs while no audio was drawn, because the device was away) is dropped when the
// audio resumes, so plays never pile up and burst out late. Used from one (the UI) thread; the
// audio thread reads only the buffers, which never change after the build, and the queue.
class OrvaneSoundFab3Foley final : public orvane::platform::AudioSource {
public:
    static constexpr double sampleRate = 44100.0;
    // Plays beyond this many queued and not yet started are dropped.
    static constexpr std::size_t queueCapacity = 64;

    // How long a play may wait for an output that draws no audio before it is dropped.
    static constexpr std::int64_t lateNs = 250'000'000;
    // A monotonic time in nanoseconds.
    using Clock = std::int64_t (*)();

    // The instance of the whole process, created (and synthesised) on first use.
    [[nodiscard]] static OrvaneSoundFab3Foley& shared();

    // Builds all pools (the report is dropped) and plays through `output` once played. Lateness
    // is measured with `clock`; without one, with the steady clock for an output with a device,
    // and not at all for an offline output (its owner pulls blocks at its own pace).
    explicit OrvaneSoundFab3Foley(
        orvane::platform::AudioOutput& output = orvane::platform::AudioOutput::shared(),
        Clock clock = nullptr);
    ~OrvaneSoundFab3Foley() override;
    OrvaneSoundFab3Foley(const OrvaneSoundFab3Foley&) = delete;
    OrvaneSoundFab3Foley& operator=(const OrvaneSoundFab3Foley&) = delete;

    // Plays the next variant of `cue`. The haptic signature is accepted and has no effect.
    void play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature> haptic = std::nullopt);
    void setAcousticSpace(SoundFabAcousticSpace space);
    SoundFab3SynthesisReport buildAllPools();

    bool isMuted = false;
    [[nodiscard]] SoundFabAcousticSpace acousticSpace() const { return acousticSpace_; }
    [[nodiscard]] const FoleyPools& pools() const { return pools_; }
    // How many plays each cue has had since its cursor last wrapped (at most the pool size).
    [[nodiscard]] std::optional<std::size_t> roundRobinCursor(SoundFab3FoleyCue cue) const;
    [[nodiscard]] bool hasOutputGraph() const { return room_ != nullptr; }
    // The space the graph was last tuned to; nullopt before the first play.
    [[nodiscard]] std::optional<SoundFabAcousticSpace> graphSpace() const;

    // Audio thread: plays queued buffers in order through the room.
    void mixInto(std::span<float> interleavedStereo) noexcept override;

private:
    void makeGraph();

    orvane::platform::AudioOutput& output_;
    SoundFabAcousticSpace acousticSpace_ = SoundFabAcousticSpace::studioIndoor;
    FoleyPools pools_;
    std::array<std::optional<std::size_t>, SoundFab3FoleyCues::count> cursors_{};

    // Made by the first play; afterwards touched only by the audio thread.
    std::unique_ptr<orvane::foley::FoleyRoom> room_;
    std::atomic<int> graphSpace_{-1};  // written by the UI thread, applied by the audio thread
    int appliedSpace_ = -1;
    // Single-producer (UI), single-consumer (audio) ring of buffers waiting to play.
    std::array<const FoleyBuffer*, queueCapacity> queue_{};
    std::array<std::int64_t, queueCapacity> queuedAt_{};  // the clock when each entry was queued
    std::atomic<std::size_t> queueHead_{0};  // next to play; advanced by the audio thread
    std::atomic<std::size_t> queueTail_{0};  // next free slot; advanced by the UI thread
    Clock clock_;
    // The clock at the audio thread's previous block; none before the first.
    std::int64_t lastMixAt_ = INT64_MIN;
    const FoleyBuffer* current_ = nullptr;
    std::size_t currentFrame_ = 0;
    std::array<float, 2 * 512> block_{};
};
