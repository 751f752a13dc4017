#include "audio/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>

Q_LOGGING_CATEGORY(lcAudio, "orvane.audio")

namespace orvane::platform {

// The sink pulls from this device on the audio thread; every read is a freshly mixed block.
class AudioPullDevice final : public QIODevice {
public:
    explicit AudioPullDevice(AudioOutput& output) : output_(output) {}

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const auto frames = static_cast<std::size_t>(maxlen) / (2 * sizeof(float));
        if (frames == 0) return 0;
        // The sink hands us its own byte buffer, which QAudioSink keeps aligned for its format.
        output_.render(std::span<float>(reinterpret_cast<float*>(data), frames * 2));
        return static_cast<qint64>(frames * 2 * sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 bytesAvailable() const override { return std::numeric_limits<qint32>::max(); }
    bool isSequential() const override { return true; }

private:
    AudioOutput& output_;
};

// Lives on the audio thread and owns the sink there, so the sink's timers and pulls run on it.
class AudioOutputEngine final : public QObject {
public:
    explicit AudioOutputEngine(AudioOutput& output) : output_(output), device_(output) {
        device_.open(QIODevice::ReadOnly);
    }

    void open() {
        sink_.reset();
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
        sink_->setBufferSize(2048 * 2 * static_cast<qsizetype>(sizeof(float)));
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) {
                qCInfo(lcAudio) << "audio output stopped with error" << sink_->error();
                output_.state_ = AudioOutput::State::unavailable;
            }
        });
        sink_->start(&device_);
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
            qCInfo(lcAudio) << "audio output could not start" << sink_->error();
            output_.state_ = AudioOutput::State::unavailable;
            return;
        }
        output_.state_ = AudioOutput::State::running;
    }

private:
    AudioOutput& output_;
    AudioPullDevice device_;
    std::unique_ptr<QAudioSink> sink_;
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
