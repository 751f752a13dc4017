#pragma once

#include <QImage>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/AuditReports.h"
#include "audit/OrvaneTextRecognizer.h"

// Release-quality audit of one rendered frame: pixel statistics for exposure and colour, text
// recognition for leaked developer terms, text at the frame's edges and overlapping labels, and
// a realism score out of 100 with an overall pass.
namespace OrvaneRealismAndOCRGate {

// Lower-case terms that must never reach a user's screen: our internal module and tool names,
// chip models, performance metrics and debugging markers.
inline constexpr std::array<std::string_view, 14> forbiddenJargonTokens = {
    "orvanenextkit", "tarvelstore", "qquick3d", "cmake",     "gtest", "llvmpipe", "geforce",
    "radeon",        "fps:",        "ms/frame", "drawcalls", "todo",  "fixme",    "debug",
};

// The largest width or height the audit accepts: beyond any display, and beyond what the text
// recogniser reads. Callers refuse larger images before decoding them.
inline constexpr int maxImageSide = 16384;

// Exposure and colour of `image`, measured on a copy scaled smoothly to at most 320 pixels
// wide and at most orvane::detail::maxAuditSampleHeight rows. The blowout gate passes at most
// `maxBlowoutPercent` of blown-out pixels, the magenta gate at most 0.05 %, the dynamic-range gate
// a 2nd-to-98th percentile luminance spread of at least 0.35.
[[nodiscard]] PhotorealismAuditMetrics auditPhotorealism(const QImage& image,
                                                         double maxBlowoutPercent);

// Text recognition of `image` at the fast level, retried at the accurate level when that fails.
[[nodiscard]] VisionOCRAuditReport auditVisionOCR(const QImage& image);

// The forbidden terms contained in any of `texts` (case-insensitively), each once, in the order
// they were first found.
[[nodiscard]] std::vector<std::string> detectJargonLeaks(std::span<const std::string> texts);

// Both audits and the score.
[[nodiscard]] FullAppRealismReport runFullAudit(std::string appName, const QImage& image,
                                                double maxBlowoutPercent);

}  // namespace OrvaneRealismAndOCRGate

namespace orvane::detail {

struct AuditSampleSize {
    int width;
    int height;
};
// Tall, narrow frames are measured on at most this many rows, so the sample stays small
// whatever the aspect ratio.
inline constexpr int maxAuditSampleHeight = 4096;
// The size a frame is scaled to before its pixels are measured.
[[nodiscard]] AuditSampleSize auditSampleSize(int imageWidth, int imageHeight);

// The text audit of lines a recogniser found (the top 6.5 % strip and empty lines are skipped).
[[nodiscard]] VisionOCRAuditReport auditRecognizedLines(std::span<const RecognizedTextLine> lines,
                                                        bool usedFastFallback);

// The score out of 100 and the overall pass of two audits.
struct RealismVerdict {
    int score;
    bool passed;
};
[[nodiscard]] RealismVerdict scoreRealism(const PhotorealismAuditMetrics& metrics,
                                          const VisionOCRAuditReport& ocr,
                                          double maxBlowoutPercent);

}  // namespace orvane::detail
