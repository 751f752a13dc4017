#include "audio/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcAudio, "orvane.audio")

namespace orvane::platform {

// Lives on the audio thread and owns the sink there. A precise timer tops the sink's buffer up
// with freshly mixed blocks every few milliseconds (push mode: the pull mode of the PulseAudio
// backend stalls after its first read on a device that never signals readyRead).
class AudioOutputEngine final : public QObject {
public:
    explicit AudioOutputEngine(AudioOutput& output) : output_(output) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { feed(); });
    }

    void open() {
        timer_.stop();
        sink_.reset();
        device_ = nullptr;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(AudioOutput::sampleRate);
        format.setChannelCount(AudioOutput::channels);
        format.setSampleFormat(QAudioFormat::Float);
        if (device.isNull() || !device.isFormatSupported(format)) {
            qCInfo(lcAudio) << "no audio output device; sound stays silent";
            output_.state_ = AudioOutput::State::unavailable;
            return;
        }
        sink_ = std::make_unique<QAudioSink>(device, format);
        // About 46 ms: short enough that a button's click follows the press.
        sink_->setBufferSize(bufferFrames * frameBytes);
        device_ = sink_->start();
        if (!device_ || sink_->error() != QAudio::NoError) {
            qCInfo(lcAudio) << "audio output could not start" << sink_->error();
            sink_.reset();
            device_ = nullptr;
            output_.state_ = AudioOutput::State::unavailable;
            return;
        }
        // The sink may settle on a larger buffer than asked for; size the block once for it.
        scratch_.assign(static_cast<std::size_t>(sink_->bufferSize()) / sizeof(float) + 2, 0.0f);
        output_.state_ = AudioOutput::State::running;
        timer_.start();
    }

private:
    static constexpr qsizetype bufferFrames = 2048;
    static constexpr qsizetype frameBytes = AudioOutput::channels * sizeof(float);

    void feed() {
        if (!sink_ || sink_->error() == QAudio::FatalError || sink_->error() == QAudio::OpenError) {
            timer_.stop();
            output_.state_ = AudioOutput::State::unavailable;
            return;
        }
        const qsizetype frames =
            std::min<qsizetype>(sink_->bytesFree() / frameBytes,
                                static_cast<qsizetype>(scratch_.size() / AudioOutput::channels));
        if (frames <= 0) return;
        const std::span<float> block(scratch_.data(),
                                     static_cast<std::size_t>(frames * AudioOutput::channels));
        output_.render(block);
        device_->write(reinterpret_cast<const char*>(block.data()), frames * frameBytes);
    }

    AudioOutput& output_;
    QTimer timer_{this};
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    std::vector<float> scratch_;
};

AudioOutput::AudioOutput(bool hasDevice) : hasDevice_(hasDevice) {}

// Only offline outputs are destroyed; they never start a thread.
AudioOutput::~AudioOutput() = default;

AudioOutput& AudioOutput::shared() {
    // Never destroyed: the audio thread may still pull while static objects are torn down.
    static AudioOutput* const output = new AudioOutput(true);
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
    const State s = state_.load();
    if (s == State::running || s == State::opening) return;
    const auto now = std::chrono::steady_clock::now();
    if (s == State::unavailable && now - lastAttempt_ < std::chrono::seconds(1)) return;
    lastAttempt_ = now;
    state_ = State::opening;
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("orvane-audio"));
        engine_ = new AudioOutputEngine(*this);
        engine_->moveToThread(thread_);
        thread_->start(QThread::TimeCriticalPriority);
    }
    QMetaObject::invokeMethod(
        engine_, [engine = engine_] { engine->open(); }, Qt::QueuedConnection);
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
