/*
 * Turns the arguments of the reel command into one export request, runs the export as a job while
 * a progress bar is drawn, and reports the result. Option values go through strict parsers, and
 * the first bad one ends the command with exitUsage before the export starts. Progress and errors
 * go to stderr, so stdout carries just the receipt of a successful export.
 */
#include <QImage>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "Commands.h"
#include "GroupSummaries.h"
#include "reel/OrvaneViralClipExporter.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// Takes a number only if it fills the whole text: "30" parses, while "30fps", " 30", "+30" and
// empty text give nullopt. A value too large for Number is refused too.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "R,G,B" with each component in 0...1.
std::optional<ReelAccentRGB> parseAccent(std::string_view text) {
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        const auto comma = text.find(',');
        // The first two parts must be followed by a comma and the third must not, so "0.1,0.2"
        // fails at i = 1 and "0.1,0.2,0.3,0.4" at i = 2.
        if ((i < 2) == (comma == text.npos)) return std::nullopt;
        const auto value = parseNumber<double>(text.substr(0, comma));
        if (!value || *value < 0 || *value > 1) return std::nullopt;
        parts[i] = *value;
        text = comma == text.npos ? std::string_view() : text.substr(comma + 1);
    }
    return ReelAccentRGB{parts[0], parts[1], parts[2]};
}

// The pixels are copied into a buffer of their own, so the snapshot does not depend on the QImage,
// which ends with this function.
std::optional<std::shared_ptr<const ReelSnapshotImage>> loadSnapshot(std::string_view path) {
    QImage image(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (image.isNull()) return std::nullopt;
    // Premultiplied ARGB32 is BGRA in memory on the little-endian machines we run on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto snapshot = std::make_shared<ReelSnapshotImage>();
    snapshot->width = image.width();
    snapshot->height = image.height();
    snapshot->bgra.resize(std::size_t(image.width()) * std::size_t(image.height()) * 4);
    // Copying row by row leaves the rows tightly packed at width * 4 bytes, whatever stride QImage
    // uses.
    for (int y = 0; y < image.height(); ++y) {
        std::copy_n(image.constScanLine(y), std::size_t(image.width()) * 4,
                    snapshot->bgra.data() + std::size_t(y) * std::size_t(image.width()) * 4);
    }
    return snapshot;
}

void drawProgress(std::int64_t done, std::int64_t total) {
    constexpr int barWidth = 30;
    // Integer division rounds down, so 45 of 90 frames fills 15 of the 30 cells and the last cell
    // fills only at the end. A total of 0 shows a full bar instead of dividing by zero.
    const auto filled = total > 0 ? static_cast<int>(done * barWidth / total) : barWidth;
    std::fprintf(stderr, "\r[%s%s] %lld/%lld frames", std::string(std::size_t(filled), '#').c_str(),
                 std::string(std::size_t(barWidth - filled), '.').c_str(),
                 static_cast<long long>(done), static_cast<long long>(total));
    // The text starts with a carriage return and has no line feed, so each call overwrites the
    // last bar; the caller ends the line.
    std::fflush(stderr);
}

int reel(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"out", "snapshot", "frames",
                                                   "fps", "size",     "accent"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);

    ViralClipExportRequest request;
    request.title = "Tarvel 3D";
    request.subtitle = "1080\u00D71920 60fps Showcase";
    request.accentRGB = {0.08, 0.88, 0.78};
    if (const auto out = parsed->option("out")) request.outputURL = std::filesystem::path(*out);
    if (const auto frames = parsed->option("frames")) {
        const auto n = parseNumber<std::int64_t>(*frames);
        if (!n || *n < 0) return fail(exitUsage, "--frames needs a whole number of 0 or more");
        request.frameCount = *n;
    }
    if (const auto fps = parsed->option("fps")) {
        const auto n = parseNumber<std::int64_t>(*fps);
        if (!n || *n < 1 || *n > INT32_MAX)
            return fail(exitUsage, "--fps needs a whole number from 1");
        request.fps = *n;
    }
    if (const auto size = parsed->option("size")) {
        const auto x = size->find('x');
        // For "1080x1920" x is 4, giving 1080 and 1920. With no "x" the height stays empty, and in
        // "1080x1920x2" the second number does not parse, so both are usage errors.
        const auto w = parseNumber<std::int64_t>(size->substr(0, x));
        const auto h =
            x == size->npos ? std::nullopt : parseNumber<std::int64_t>(size->substr(x + 1));
        if (!w || !h || *w < 1 || *h < 1) return fail(exitUsage, "--size needs WIDTHxHEIGHT");
        request.width = *w;
        request.height = *h;
    }
    if (const auto accent = parsed->option("accent")) {
        const auto rgb = parseAccent(*accent);
        if (!rgb) return fail(exitUsage, "--accent needs R,G,B with each from 0 to 1");
        request.accentRGB = *rgb;
    }
    if (const auto path = parsed->option("snapshot")) {
        auto snapshot = loadSnapshot(*path);
        if (!snapshot) return fail(exitUsage, "cannot read the image '" + std::string(*path) + "'");
        request.sourceSnapshot = std::move(*snapshot);
    }

    const auto job = OrvaneViralClipExporter::exportVerticalReel(std::move(request));
    // The bar is redrawn every 50 ms; the end of the export is taken the moment it comes.
    std::int64_t drawn = -1;
    do {
        if (const auto progress = job->progress(); progress.framesDone != drawn) {
            drawProgress(progress.framesDone, progress.frameCount);
            drawn = progress.framesDone;
        }
    } while (!job->waitFor(std::chrono::milliseconds(50)));
    const auto& result = job->wait();
    const auto progress = job->progress();
    // The job may advance between the loop's last drawing and its end, so the final count is drawn
    // once more.
    drawProgress(progress.framesDone, progress.frameCount);
    std::fputc('\n', stderr);
    if (const auto* failure = std::get_if<OrvaneViralClipError>(&result)) {
        return fail(exitBadInput, failure->description());
    }
    const auto& receipt = std::get<ViralClipExportReceipt>(result);
    printJson(CanonicalJson::Object{
        {"codecName", receipt.codecName},
        {"encodeSeconds", receipt.encodeSeconds},
        {"fileSizeBytes", receipt.fileSizeBytes},
        {"fileURL", receipt.fileURL.string()},
        {"fps", receipt.fps},
        {"frameCount", receipt.frameCount},
        {"height", receipt.height},
        {"width", receipt.width},
    });
    std::printf("%s\n", receipt.summaryLine().c_str());
    return exitOk;
}

}  // namespace

Command reelCommand() {
    // A leaf command: the subcommand list is empty and reel is the runner. The usage text repeats
    // the option names that reel accepts, so the two must change together.
    return {"reel",
            summaries::reel,
            "[--out FILE] [--snapshot IMAGE] [--frames N] [--fps F] [--size WxH] [--accent R,G,B]",
            {},
            reel};
}

}  // namespace orvane::cli
