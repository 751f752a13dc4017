#pragma once

#include <string>
#include <vector>

#include "core/CanonicalJson.h"

// Exposure and colour statistics of one rendered frame, with the three pixel gates.
struct PhotorealismAuditMetrics {
    int width = 0;
    int height = 0;
    double blowoutPercent = 0;
    double crushedBlackPercent = 0;
    double meanLuminance = 0;
    double dynamicRange = 0;
    double sobelSharpness = 0;
    double magentaErrorPercent = 0;
    bool passedBlowoutGate = false;
    bool passedMagentaGate = false;
    bool passedDynamicRangeGate = false;
    bool operator==(const PhotorealismAuditMetrics&) const = default;
};

// What text recognition found in one frame.
struct VisionOCRAuditReport {
    int recognizedTokenCount = 0;
    int overlapPairs = 0;
    int safeAreaViolations = 0;
    std::vector<std::string> leakedDevJargonTerms;
    double minSampledContrastRatio = 0;
    bool usedFastFallback = false;
    bool operator==(const VisionOCRAuditReport&) const = default;
};

// Both audits of one frame folded into a realism score out of 100 and an overall pass.
struct FullAppRealismReport {
    std::string appName;
    PhotorealismAuditMetrics photorealism;
    VisionOCRAuditReport ocr;
    int realismScoreOutOf100 = 0;
    bool overallPassed = false;
    bool operator==(const FullAppRealismReport&) const = default;
};

// The records as JSON objects keyed by their field names. Fails (nullopt when written) only on a
// non-finite real, which the audits never produce.
[[nodiscard]] orvane::json::CanonicalJson toJson(const PhotorealismAuditMetrics& metrics);
[[nodiscard]] orvane::json::CanonicalJson toJson(const VisionOCRAuditReport& report);
[[nodiscard]] orvane::json::CanonicalJson toJson(const FullAppRealismReport& report);
