#include "reel/OrvaneViralClipExporter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <stop_token>
#include <utility>
#include <vector>

#include "reel/FfmpegReelVideoWriter.h"

namespace {

// An exception escaping the export (a thread that cannot be started, memory that cannot be had)
// must end that export, never the process.
ViralClipExportResult failureOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return OrvaneViralClipError::finishFailed(e.what());
    } catch (...) {
        return OrvaneViralClipError::finishFailed("Unknown error");
    }
}

}  // namespace

ViralClipExportJob::ViralClipExportJob(
    std::int64_t frameCount, std::function<ViralClipExportResult(ViralClipExportJob&)> work)
    : frameCount_(frameCount) {
    const auto finish = [this] {
        const std::lock_guard lock(finishing_);
        finished_.store(true);
        finishedChanged_.notify_all();
    };
    try {
        worker_ = std::thread([this, finish, work = std::move(work)] {
            try {
                result_ = work(*this);
            } catch (...) {
                result_ = failureOf(std::current_exception());
            }
            finish();
        });
    } catch (...) {
        result_ = failureOf(std::current_exception());
        finish();
    }
}

ViralClipExportJob::~ViralClipExportJob() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

bool ViralClipExportJob::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(finishing_);
    return finishedChanged_.wait_for(lock, timeout, [this] { return finished_.load(); });
}

const ViralClipExportResult& ViralClipExportJob::wait() {
    if (worker_.joinable()) worker_.join();
    return *result_;
}

namespace orvane::detail {
namespace {

// Paints frames on a few threads that live as long as the export, each frame on whichever is
// free. submit() queues a frame; wait() blocks until that frame is painted and rethrows whatever
// its painting threw. Destroying the painters drops the frames not yet started and waits for
// those being painted, so a frame submitted must outlive them. Making them throws when a thread
// cannot be started.
class FramePainters final {
public:
    using Paint = std::function<void(ReelFrameBuffer&, std::int64_t)>;

    FramePainters(Paint paint, int threads) : paint_(std::move(paint)) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this](std::stop_token stop) { run(stop); });
    }

    ~FramePainters() {
        {
            const std::lock_guard lock(mutex_);
            queue_.clear();
        }
        for (auto& thread : threads_)
            thread.request_stop();
        for (auto& thread : threads_)
            thread.join();
    }

    FramePainters(const FramePainters&) = delete;
    FramePainters& operator=(const FramePainters&) = delete;

    void submit(ReelFrameBuffer& frame, std::int64_t index) {
        const std::lock_guard lock(mutex_);
        queue_.push_back({&frame, index});
        wakeUp_.notify_all();
    }

    void wait(std::int64_t index) {
        std::unique_lock lock(mutex_);
        wakeUp_.wait(lock, [&] { return painted_.contains(index); });
        const std::exception_ptr failure = painted_.extract(index).mapped();
        if (failure) std::rethrow_exception(failure);
    }

private:
    struct Job {
        ReelFrameBuffer* frame;
        std::int64_t index;
    };

    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (wakeUp_.wait(lock, stop, [&] { return !queue_.empty(); })) {
            const Job job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            std::exception_ptr failure;
            try {
                paint_(*job.frame, job.index);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            painted_.emplace(job.index, failure);
            wakeUp_.notify_all();
        }
    }

    Paint paint_;
    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    std::deque<Job> queue_;
    std::map<std::int64_t, std::exception_ptr> painted_;  // painted, not yet waited for
    std::vector<std::jthread> threads_;  // last: they start once everything they use exists
};

// Painting and converting a frame costs about twice what x265 needs per frame on four
// processors, so one painter per four processors keeps the encoder fed without crowding it.
int paintingThreads() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(processors / 4), 1, 4);
}

ViralClipExportResult exportOnThisThread(const ViralClipExportRequest& request,
                                         const std::string& x265Preset,
                                         const ReelVideoWriterOpener& open,
                                         ViralClipExportJob* job) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const std::filesystem::path destination = request.outputURL.value_or(freshReelPath());

    // Only a file or a link is cleared away: a destination naming a directory or a device
    // (say /dev/null, for a dry run) must never be deleted, least of all when run as root. The
    // writer then fails on a directory as it would on any unwritable path.
    std::error_code ignored;
    const auto existing = std::filesystem::symlink_status(destination, ignored).type();
    if (existing == std::filesystem::file_type::regular ||
        existing == std::filesystem::file_type::symlink) {
        std::filesystem::remove(destination, ignored);
    }

    const auto inRange = [](std::int64_t v) { return v > 0 && v <= INT32_MAX; };
    if (!inRange(request.width) || !inRange(request.height) || !inRange(request.fps)) {
        return OrvaneViralClipError::writerCreationFailed();
    }
    ReelVideoSettings settings;
    settings.destination = destination;
    settings.width = static_cast<int>(request.width);
    settings.height = static_cast<int>(request.height);
    settings.fps = static_cast<int>(request.fps);
    settings.x265Preset = x265Preset;
    auto opening = open(settings);
    if (auto* error = std::get_if<OrvaneViralClipError>(&opening)) return *error;
    ReelVideoWriter& writer = *std::get<std::unique_ptr<ReelVideoWriter>>(opening);

    // The frames after frame i are painted (and, if the writer asks, converted) by the painters
    // while frame i is encoded: the pool lends their buffers, and every call on the writer stays
    // on this thread, in frame order. `inFlight` outlives the painters, which may still hold
    // its frames when an append throws or the export is cancelled.
    const ReelSnapshotImage* snapshot = request.sourceSnapshot.get();
    const auto paint = [&](ReelFrameBuffer& frame, std::int64_t i) {
        reel::paintReelFrame(frame.canvas, i, request.frameCount, request.accentRGB, snapshot);
        if (frame.afterPainting) frame.afterPainting();
    };
    std::deque<std::optional<ReelFrameBuffer>> inFlight;  // frames i, i + 1, ... in order
    const int painterCount = paintingThreads();
    FramePainters painters(paint, painterCount);
    std::int64_t submitted = 0;
    for (std::int64_t i = 0; i < request.frameCount; ++i) {
        while (!writer.readyForMoreMediaData()) {
            if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
        for (; submitted < request.frameCount && submitted <= i + painterCount; ++submitted) {
            // A deque keeps its elements where they are as it grows at the back.
            auto& frame = inFlight.emplace_back(writer.makeFrameBuffer());
            if (frame) painters.submit(*frame, submitted);
        }
        if (auto& frame = inFlight.front()) {
            painters.wait(i);
            writer.append(std::move(*frame), i, request.fps);
        }
        inFlight.pop_front();
        if (job != nullptr) job->reportFrameDone(i + 1);
    }
    if (auto message = writer.finish()) {
        return OrvaneViralClipError::finishFailed(std::move(*message));
    }

    ViralClipExportReceipt receipt;
    receipt.fileURL = destination;
    receipt.width = request.width;
    receipt.height = request.height;
    receipt.fps = request.fps;
    receipt.frameCount = request.frameCount;
    const auto size = std::filesystem::file_size(destination, ignored);
    receipt.fileSizeBytes = ignored ? 0 : static_cast<std::int64_t>(size);
    receipt.encodeSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    return receipt;
}

}  // namespace

std::filesystem::path freshReelPath() {
    // The first group of a random (version 4) UUID is 32 random bits.
    std::random_device random;
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    char name[32];
    std::snprintf(name, sizeof name, "Orvane_Reel_%08X.mp4", bits);
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    return folder / name;
}

ViralClipExportResult runViralClipExport(const ViralClipExportRequest& request,
                                         const std::string& x265Preset,
                                         const ReelVideoWriterOpener& open,
                                         ViralClipExportJob* job) {
    try {
        return exportOnThisThread(request, x265Preset, open, job);
    } catch (...) {
        return failureOf(std::current_exception());
    }
}

}  // namespace orvane::detail

namespace OrvaneViralClipExporter {

std::unique_ptr<ViralClipExportJob> exportVerticalReel(ViralClipExportRequest request) {
    const std::int64_t frameCount = request.frameCount;
    return std::make_unique<ViralClipExportJob>(
        frameCount, [request = std::move(request)](ViralClipExportJob& job) {
            return orvane::detail::runViralClipExport(
                request, x265Preset, orvane::detail::openFfmpegReelVideoWriter, &job);
        });
}

}  // namespace OrvaneViralClipExporter
