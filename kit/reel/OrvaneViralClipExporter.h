#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "reel/OrvaneViralClipError.h"
#include "reel/ReelFramePainter.h"
#include "reel/ReelVideoWriter.h"
#include "reel/ViralClipExportReceipt.h"

// The export was cancelled between frames; the partial file stays at the destination.
struct ViralClipExportCancelled {
    friend bool operator==(const ViralClipExportCancelled&,
                           const ViralClipExportCancelled&) = default;
};

using ViralClipExportResult =
    std::variant<ViralClipExportReceipt, OrvaneViralClipError, ViralClipExportCancelled>;

// Everything one export is asked for. `title` and `subtitle` are carried, never drawn: frames do
// not depend on them.
struct ViralClipExportRequest {
    std::string title;
    std::string subtitle;
    ReelAccentRGB accentRGB;
    std::shared_ptr<const ReelSnapshotImage> sourceSnapshot;  // null: the abstract backdrop
    std::int64_t width = 1080;
    std::int64_t height = 1920;
    std::int64_t fps = 60;                           // 1 ... 2^31 - 1
    std::int64_t frameCount = 90;                    // 0 or more
    std::optional<std::filesystem::path> outputURL;  // absent: a fresh file in the temp folder
};

// A running export on its own worker thread: ask it for progress, cancel it, or wait for its
// result. Destroying the job cancels it and waits for the worker. An exception escaping `work`,
// or a worker thread that cannot be started, ends the job with finishFailed and its message.
class ViralClipExportJob final {
public:
    struct Progress {
        std::int64_t framesDone = 0;
        std::int64_t frameCount = 0;
    };

    ViralClipExportJob(std::int64_t frameCount,
                       std::function<ViralClipExportResult(ViralClipExportJob&)> work);
    ~ViralClipExportJob();
    ViralClipExportJob(const ViralClipExportJob&) = delete;
    ViralClipExportJob& operator=(const ViralClipExportJob&) = delete;

    [[nodiscard]] Progress progress() const {
        return {framesDone_.load(std::memory_order_relaxed), frameCount_};
    }
    // Asks the export to stop before its next frame; harmless once it has finished.
    void cancel() { cancelled_.store(true); }
    [[nodiscard]] bool isCancelled() const { return cancelled_.load(); }
    [[nodiscard]] bool isFinished() const { return finished_.load(); }
    // Blocks until the export ends and gives its result.
    const ViralClipExportResult& wait();
    // Blocks until the export ends or `timeout` passes: true once it has ended, at once.
    [[nodiscard]] bool waitFor(std::chrono::milliseconds timeout);

    // For the worker: frames painted and appended (or skipped) so far.
    void reportFrameDone(std::int64_t done) { framesDone_.store(done, std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> framesDone_{0};
    const std::int64_t frameCount_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::mutex finishing_;
    std::condition_variable finishedChanged_;
    std::optional<ViralClipExportResult> result_;
    std::thread worker_;
};

// Renders the vertical showcase reel and encodes it as HEVC in an MP4 file.
namespace OrvaneViralClipExporter {

// The x265 preset of every export, chosen by measuring 90 frames of 1080 x 1920 at 60 fps and
// 4.8 Mbit/s on two cores: on a busy moving picture (ffmpeg's testsrc2) ultrafast took 6.1 s for
// 37.7 dB PSNR, superfast 11.3 s for 37.9 dB, veryfast 21.2 s for 38.5 dB and medium 30.3 s for
// 39.0 dB; on the reel's own backdrop every preset stays above 54 dB. A fifth of a decibel is not
// worth doubling the user's wait.
inline constexpr const char* x265Preset = "ultrafast";

// Starts an export off the calling thread and returns at once. The file is
// "Orvane_Reel_XXXXXXXX.mp4" in the temporary folder unless `outputURL` is given; whatever
// regular file or link is already there is deleted first. Frame i is painted into a pooled buffer
// and stamped i / fps; a frame whose buffer cannot be had is skipped without shifting the
// others. The result is a receipt, an OrvaneViralClipError, or ViralClipExportCancelled.
[[nodiscard]] std::unique_ptr<ViralClipExportJob> exportVerticalReel(
    ViralClipExportRequest request);

}  // namespace OrvaneViralClipExporter

namespace orvane::detail {

using ReelVideoWriterOpener = std::function<ReelVideoWriterOpening(const ReelVideoSettings&)>;

// The export itself, run on the calling thread with the writer that `open` makes: what the job
// runs with the FFmpeg writer, and what tests run with a writer of their own. Frames are painted
// ahead of the encoding on helper threads that live as long as the export (one per four
// processors, one to four), several at once where there are several. Nothing throws out of it:
// an exception from the writer, the painting or starting the helpers becomes finishFailed with
// the exception's message.
[[nodiscard]] ViralClipExportResult runViralClipExport(const ViralClipExportRequest& request,
                                                       const std::string& x265Preset,
                                                       const ReelVideoWriterOpener& open,
                                                       ViralClipExportJob* job);

// "Orvane_Reel_" + the first 8 upper-case hexadecimal digits of a fresh random UUID + ".mp4" in
// the temporary folder.
[[nodiscard]] std::filesystem::path freshReelPath();

}  // namespace orvane::detail
