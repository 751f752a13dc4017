#include "reel/OrvaneViralClipExporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <latch>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "TemporaryDirectory.h"

using orvane::detail::ReelFrameBuffer;
using orvane::detail::ReelVideoSettings;
using orvane::detail::ReelVideoWriter;
using orvane::detail::ReelVideoWriterOpening;
using orvane::detail::runViralClipExport;

namespace {

namespace fs = std::filesystem;

// What ffprobe reads from the written file, counting the frames by decoding them.
std::map<std::string, std::string> probe(const fs::path& file) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames:format="
        "duration "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "' 2>/dev/null";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return fields;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (const auto eq = text.find('='); eq != text.npos) {
            fields[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    pclose(pipe);
    return fields;
}

ViralClipExportRequest smallRequest(std::int64_t frames, const fs::path& out) {
    ViralClipExportRequest request;
    request.title = "Tarvel 3D";
    request.subtitle = "1080\u00D71920 60fps Showcase";
    request.accentRGB = {0.08, 0.88, 0.78};
    request.width = 96;
    request.height = 160;
    request.fps = 30;
    request.frameCount = frames;
    request.outputURL = out;
    return request;
}

ViralClipExportResult exportNow(const ViralClipExportRequest& request) {
    return OrvaneViralClipExporter::exportVerticalReel(request)->wait();
}

// A writer of our own that records what the loop does with it, for the loop's logic alone:
// frames whose buffer the pool refuses, readiness waits, and the finish outcome are scripted.
struct FakeReelVideoWriter final : ReelVideoWriter {
    struct Log {
        std::vector<std::pair<std::int64_t, std::int64_t>> appended;  // (value, timeScale)
        std::vector<std::size_t> frameHashes;
        int appendedBeforeAfterPainting = 0;  // buffers whose after-painting work had not run
        int readinessPolls = 0;
        bool finished = false;
    };
    Log& log;
    std::set<int> refusedBuffers;      // by buffer request, counted from 0
    std::set<int> failingConversions;  // by buffer request: its after-painting work throws
    int notReadyPolls = 0;
    std::optional<std::string> finishMessage;
    std::function<void(std::int64_t)> onAppend;
    int bufferRequests = 0;
    int width;
    struct Memory {
        std::vector<std::uint8_t> bytes;
        bool afterPaintingDone = false;
    };
    int height;

    FakeReelVideoWriter(Log& l, int w, int h) : log(l), width(w), height(h) {}

    bool readyForMoreMediaData() override {
        ++log.readinessPolls;
        return notReadyPolls-- <= 0;
    }
    std::optional<ReelFrameBuffer> makeFrameBuffer() override {
        const int request = bufferRequests++;
        if (refusedBuffers.contains(request)) return std::nullopt;
        auto memory = std::make_shared<Memory>();
        memory->bytes.resize(std::size_t(width * height * 4));
        ReelFrameBuffer buffer{{memory->bytes.data(), width, height, width * 4}, memory};
        buffer.afterPainting = [done = &memory->afterPaintingDone,
                                fails = failingConversions.contains(request)] {
            if (fails) throw std::runtime_error("converter out of memory");
            *done = true;
        };
        return buffer;
    }
    void append(ReelFrameBuffer frame, std::int64_t value, std::int64_t timeScale) override {
        const auto* memory = static_cast<const Memory*>(frame.owner.get());
        if (!memory->afterPaintingDone) ++log.appendedBeforeAfterPainting;
        log.appended.emplace_back(value, timeScale);
        const auto* bytes = &memory->bytes;
        log.frameHashes.push_back(std::hash<std::string_view>{}(
            {reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
        if (onAppend) onAppend(value);
    }
    std::optional<std::string> finish() override {
        log.finished = true;
        return finishMessage;
    }
};

}  // namespace

TEST(ViralClipExporter, WritesAPlayableHevcReelOfNinetyFramesAt1080x1920) {
    const orvane::test::TemporaryDirectory scratch;
    const fs::path folder(scratch.path());
    ViralClipExportRequest request = smallRequest(90, folder / "reel.mp4");
    request.width = 1080;
    request.height = 1920;
    request.fps = 60;
    const auto result = exportNow(request);
    ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result))
        << std::get<OrvaneViralClipError>(result).description();
    const auto& receipt = std::get<ViralClipExportReceipt>(result);
    EXPECT_EQ(receipt.fileURL, folder / "reel.mp4");
    EXPECT_EQ(receipt.fileSizeBytes, static_cast<std::int64_t>(fs::file_size(receipt.fileURL)));
    EXPECT_EQ(receipt.codecName, "HEVC");
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 1.5);
    EXPECT_GT(receipt.encodeSeconds, 0);

    const auto fields = probe(receipt.fileURL);
    EXPECT_EQ(fields.at("codec_name"), "hevc");
    EXPECT_EQ(fields.at("codec_tag_string"), "hvc1");
    EXPECT_EQ(fields.at("width"), "1080");
    EXPECT_EQ(fields.at("height"), "1920");
    EXPECT_EQ(fields.at("r_frame_rate"), "60/1");
    EXPECT_EQ(fields.at("nb_read_frames"), "90");
    EXPECT_NEAR(std::stod(fields.at("duration")), 1.5, 0.02);
    // 4.8 Mbit/s for 1.5 s is about 900 KB; a flat synthetic picture needs far less, never more.
    EXPECT_LT(receipt.fileSizeBytes, 1'100'000);
}

TEST(ViralClipExporter, HandlesNoFramesOneFrameAndAnExistingFile) {
    const orvane::test::TemporaryDirectory scratch;
    const fs::path folder(scratch.path());
    {
        // Nothing is painted; the encoder and file are finished at once. FFmpeg writes a valid
        // MP4 with an empty track.
        const auto result = exportNow(smallRequest(0, folder / "none.mp4"));
        ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result));
        EXPECT_GT(std::get<ViralClipExportReceipt>(result).fileSizeBytes, 0);
        EXPECT_EQ(std::get<ViralClipExportReceipt>(result).frameCount, 0);
    }
    {
        const auto result = exportNow(smallRequest(1, folder / "one.mp4"));
        ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result));
        EXPECT_EQ(probe(folder / "one.mp4").at("nb_read_frames"), "1");
    }
    {
        // Whatever is at the destination is replaced, not appended to or merged with.
        const fs::path existing = folder / "existing.mp4";
        std::ofstream(existing) << std::string(3'000'000, 'x');
        const auto result = exportNow(smallRequest(3, existing));
        ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result));
        EXPECT_LT(fs::file_size(existing), 1'000'000u);
        EXPECT_EQ(probe(existing).at("nb_read_frames"), "3");
    }
    {
        // Without a destination: a fresh name in the temporary folder.
        auto request = smallRequest(1, {});
        request.outputURL.reset();
        const auto result = exportNow(request);
        ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result));
        const fs::path written = std::get<ViralClipExportReceipt>(result).fileURL;
        EXPECT_EQ(written.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(std::regex_match(written.filename().string(),
                                     std::regex("Orvane_Reel_[0-9A-F]{8}\\.mp4")));
        EXPECT_TRUE(fs::exists(written));
        fs::remove(written);
    }
}

TEST(ViralClipExporter, ReportsEachFailureWithItsDescription) {
    const orvane::test::TemporaryDirectory scratch;
    const fs::path folder(scratch.path());
    // No folder to create the file in.
    auto result = exportNow(smallRequest(2, folder / "missing" / "reel.mp4"));
    ASSERT_TRUE(std::holds_alternative<OrvaneViralClipError>(result));
    EXPECT_EQ(std::get<OrvaneViralClipError>(result).description(),
              "Could not initialize hardware video writer.");

    // A directory at the destination is not deleted to make room, and cannot be written.
    fs::create_directory(folder / "taken.mp4");
    std::ofstream(folder / "taken.mp4" / "keep") << "data";
    result = exportNow(smallRequest(2, folder / "taken.mp4"));
    EXPECT_EQ(std::get<OrvaneViralClipError>(result), OrvaneViralClipError::writerCreationFailed());
    EXPECT_TRUE(fs::exists(folder / "taken.mp4" / "keep"));

    // An encoder that refuses the size (odd dimensions cannot be 4:2:0).
    auto odd = smallRequest(2, folder / "odd.mp4");
    odd.width = 95;
    EXPECT_EQ(std::get<OrvaneViralClipError>(exportNow(odd)),
              OrvaneViralClipError::writerCreationFailed());

    // A writer that fails while finishing is covered end to end by the command-line test, which
    // runs a real export under a file-size limit in a process of its own.
    EXPECT_EQ(OrvaneViralClipError::finishFailed("Unknown error").description(),
              "Video finalization failed: Unknown error");
}

TEST(ViralClipExporter, LoopKeepsFrameTimesWaitsForTheWriterAndSurfacesItsFailures) {
    FakeReelVideoWriter::Log log;
    const auto run = [&](auto configure, std::string title = "A") {
        log = {};
        auto request = smallRequest(6, "/nonexistent/never-written.mp4");
        request.title = title;
        request.width = 200;  // wide enough for the growing progress bar
        request.height = 400;
        return runViralClipExport(
            request, "ultrafast",
            [&](const ReelVideoSettings& s) -> ReelVideoWriterOpening {
                EXPECT_EQ(s.averageBitRate, 4'800'000);
                EXPECT_EQ(s.fps, 30);
                auto writer = std::make_unique<FakeReelVideoWriter>(log, s.width, s.height);
                configure(*writer);
                return std::unique_ptr<ReelVideoWriter>(std::move(writer));
            },
            nullptr);
    };

    // The pool refuses the buffer for frame 2: it is skipped, the others keep i / fps.
    auto result = run([](FakeReelVideoWriter& w) { w.refusedBuffers = {2}; });
    ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result));
    const std::vector<std::pair<std::int64_t, std::int64_t>> times = {
        {0, 30}, {1, 30}, {3, 30}, {4, 30}, {5, 30}};
    EXPECT_EQ(log.appended, times);
    EXPECT_EQ(log.appendedBeforeAfterPainting, 0) << "the writer's work runs before each append";
    EXPECT_EQ(std::get<ViralClipExportReceipt>(result).frameCount, 6) << "skips not subtracted";
    EXPECT_EQ(std::get<ViralClipExportReceipt>(result).fileSizeBytes, 0) << "no file to measure";

    // A writer that is not ready at first is polled until it is; no frame is dropped.
    result = run([](FakeReelVideoWriter& w) { w.notReadyPolls = 5; });
    EXPECT_EQ(log.appended.size(), 6u);
    EXPECT_GE(log.readinessPolls, 6 + 5);

    // The title and subtitle never reach the pixels.
    run([](FakeReelVideoWriter&) {}, "First title");
    const auto firstHashes = log.frameHashes;
    run([](FakeReelVideoWriter&) {}, "Another title entirely");
    EXPECT_EQ(log.frameHashes, firstHashes);
    EXPECT_NE(firstHashes.front(), firstHashes.back()) << "frames do change over the clip";

    result = run([](FakeReelVideoWriter& w) { w.finishMessage = "disk on fire"; });
    EXPECT_EQ(std::get<OrvaneViralClipError>(result).description(),
              "Video finalization failed: disk on fire");

    // A writer that throws mid-export, while the next frame is being painted, ends the export
    // with its message rather than the process; so does anything escaping a job's work.
    result = run([](FakeReelVideoWriter& w) {
        w.onAppend = [](std::int64_t i) {
            if (i == 3) throw std::runtime_error("encoder ran out of memory");
        };
    });
    EXPECT_EQ(std::get<OrvaneViralClipError>(result).description(),
              "Video finalization failed: encoder ran out of memory");
    EXPECT_FALSE(log.finished);
    // So does a failure on a painting thread: the frames before it are in, in order.
    result = run([](FakeReelVideoWriter& w) { w.failingConversions = {4}; });
    EXPECT_EQ(std::get<OrvaneViralClipError>(result).description(),
              "Video finalization failed: converter out of memory");
    const std::vector<std::pair<std::int64_t, std::int64_t>> beforeFailure = {
        {0, 30}, {1, 30}, {2, 30}, {3, 30}};
    EXPECT_EQ(log.appended, beforeFailure);
    EXPECT_FALSE(log.finished);
    ViralClipExportJob throwing(
        1, [](ViralClipExportJob&) -> ViralClipExportResult { throw std::bad_alloc(); });
    EXPECT_EQ(std::get<OrvaneViralClipError>(throwing.wait()).kind(),
              OrvaneViralClipError::Kind::finishFailed);

    const auto noPool = runViralClipExport(
        smallRequest(3, "/nonexistent/x.mp4"), "ultrafast",
        [](const ReelVideoSettings&) -> ReelVideoWriterOpening {
            return OrvaneViralClipError::pixelBufferPoolMissing();
        },
        nullptr);
    EXPECT_EQ(std::get<OrvaneViralClipError>(noPool).description(),
              "Could not allocate hardware pixel buffer pool.");
}

TEST(ViralClipExporter, RunsOffTheCallerReportsProgressAndStopsWhenCancelled) {
    FakeReelVideoWriter::Log log;
    std::latch thirdFrameAppended(1);
    std::latch cancelled(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    ViralClipExportJob job(50, [&](ViralClipExportJob& self) {
        worker = std::this_thread::get_id();
        return runViralClipExport(
            smallRequest(50, "/nonexistent/x.mp4"), "ultrafast",
            [&](const ReelVideoSettings& s) -> ReelVideoWriterOpening {
                auto writer = std::make_unique<FakeReelVideoWriter>(log, s.width, s.height);
                writer->onAppend = [&](std::int64_t i) {
                    if (i == 2) {
                        thirdFrameAppended.count_down();
                        cancelled.wait();
                    }
                };
                return std::unique_ptr<ReelVideoWriter>(std::move(writer));
            },
            &self);
    });
    thirdFrameAppended.wait();
    EXPECT_EQ(job.progress().frameCount, 50);
    EXPECT_EQ(job.progress().framesDone, 2);
    job.cancel();
    cancelled.count_down();
    EXPECT_TRUE(std::holds_alternative<ViralClipExportCancelled>(job.wait()));
    EXPECT_TRUE(job.isFinished());
    EXPECT_EQ(job.progress().framesDone, 3);
    EXPECT_EQ(log.appended.size(), 3u);
    EXPECT_FALSE(log.finished) << "a cancelled writer is abandoned, not finished";
    EXPECT_NE(worker, caller);
}

TEST(ViralClipExportReceipt, SummaryLineAndDerivedValues) {
    ViralClipExportReceipt receipt{"/tmp/r.mp4", 1080, 1920, 60, 90, 831488, 2.3456, "HEVC"};
    EXPECT_EQ(receipt.summaryLine(), "1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.35s)");
    EXPECT_DOUBLE_EQ(receipt.sizeKB(), 812.0);
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 1.5);
    receipt.fps = 0;  // a rate of 1 or less divides by 1
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 90.0);
    receipt.fps = 1;
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 90.0);
}
