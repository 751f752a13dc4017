#include "reel/OrvaneViralClipExporter.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <random>
#include <stop_token>
#include <utility>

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
    try {
        worker_ = std::thread([this, work = std::move(work)] {
            try {
                result_ = work(*this);
            } catch (...) {
                result_ = failureOf(std::current_exception());
            }
            finished_.store(true);
        });
    } catch (...) {
        result_ = failureOf(std::current_exception());
        finished_.store(true);
    }
}

ViralClipExportJob::~ViralClipExportJob() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

const ViralClipExportResult& ViralClipExportJob::wait() {
    if (worker_.joinable()) worker_.join();
    return *result_;
}

namespace orvane::detail {
namespace {

// Paints frames on one thread that lives as long as the export, one frame at a time: start()
// hands it a frame, wait() blocks until that frame is painted and rethrows whatever the painting
// threw. Making it throws when the thread cannot be started.
class FramePaintingHelper final {
public:
    using Paint = std::function<void(ReelFrameBuffer&, std::int64_t)>;

    explicit FramePaintingHelper(Paint paint)
        : paint_(std::move(paint)), thread_([this](std::stop_token stop) { run(stop); }) {}

    FramePaintingHelper(const FramePaintingHelper&) = delete;
    FramePaintingHelper& operator=(const FramePaintingHelper&) = delete;

    void start(ReelFrameBuffer& frame, std::int64_t index) {
        const std::lock_guard lock(mutex_);
        frame_ = &frame;
        index_ = index;
        wakeUp_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        wakeUp_.wait(lock, [&] { return frame_ == nullptr; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (wakeUp_.wait(lock, stop, [&] { return frame_ != nullptr; })) {
            lock.unlock();
            std::exception_ptr failure;
            try {
                paint_(*frame_, index_);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failure_ = failure;
            frame_ = nullptr;
            wakeUp_.notify_all();
        }
    }

    Paint paint_;
    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    ReelFrameBuffer* frame_ = nullptr;  // the frame being painted, null while idle
    std::int64_t index_ = 0;
    std::exception_ptr failure_;
    std::jthread thread_;  // last: it starts once everything it uses exists
};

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

    // Frame i + 1 is painted (and, if the writer asks, converted) on a helper thread while frame i
    // is encoded: the pool lends both buffers, and every call on the writer stays on this
    // thread, in frame order.
    const ReelSnapshotImage* snapshot = request.sourceSnapshot.get();
    const auto paint = [&](ReelFrameBuffer& frame, std::int64_t i) {
        reel::paintReelFrame(frame.canvas, i, request.frameCount, request.accentRGB, snapshot);
        if (frame.afterPainting) frame.afterPainting();
    };
    FramePaintingHelper helper(paint);
    std::optional<ReelFrameBuffer> current;
    for (std::int64_t i = 0; i < request.frameCount; ++i) {
        while (!writer.readyForMoreMediaData()) {
            if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
        if (i == 0 && (current = writer.makeFrameBuffer())) paint(*current, 0);
        std::optional<ReelFrameBuffer> next;
        if (i + 1 < request.frameCount && (next = writer.makeFrameBuffer())) {
            helper.start(*next, i + 1);
        }
        // The helper still holds `next` if append throws: wait for it before anything unwinds.
        try {
            if (current) writer.append(std::move(*current), i, request.fps);
        } catch (...) {
            if (next) helper.wait();
            throw;
        }
        if (next) helper.wait();
        current = std::move(next);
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
