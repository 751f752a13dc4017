#include "reel/OrvaneViralClipExporter.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <random>

#include "reel/FfmpegReelVideoWriter.h"

ViralClipExportJob::ViralClipExportJob(
    std::int64_t frameCount, std::function<ViralClipExportResult(ViralClipExportJob&)> work)
    : frameCount_(frameCount), worker_([this, work = std::move(work)] {
          result_ = work(*this);
          finished_.store(true);
      }) {}

ViralClipExportJob::~ViralClipExportJob() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

const ViralClipExportResult& ViralClipExportJob::wait() {
    if (worker_.joinable()) worker_.join();
    return *result_;
}

namespace orvane::detail {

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

    // Frame i + 1 is painted on a helper thread while frame i is converted and encoded: the pool
    // lends both buffers, and every call on the writer stays on this thread, in frame order.
    const ReelSnapshotImage* snapshot = request.sourceSnapshot.get();
    const auto paint = [&](ReelFrameBuffer& frame, std::int64_t i) {
        paintReelFrame(frame.canvas, i, request.frameCount, request.accentRGB, snapshot);
    };
    std::optional<ReelFrameBuffer> current;
    for (std::int64_t i = 0; i < request.frameCount; ++i) {
        while (!writer.readyForMoreMediaData()) {
            if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (job != nullptr && job->isCancelled()) return ViralClipExportCancelled{};
        if (i == 0 && (current = writer.makeFrameBuffer())) paint(*current, 0);
        std::optional<ReelFrameBuffer> next;
        std::future<void> painting;
        if (i + 1 < request.frameCount && (next = writer.makeFrameBuffer())) {
            painting = std::async(std::launch::async, paint, std::ref(*next), i + 1);
        }
        if (current) writer.append(std::move(*current), i, request.fps);
        if (painting.valid()) painting.get();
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
