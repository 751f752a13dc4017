/*
 * Converts the audit result structs into CanonicalJson objects, one overload per struct, with the
 * full-app report nesting what the other two return.
 */
#include "audit/AuditReports.h"

using orvane::json::CanonicalJson;

// Pass flags are copied as stored, not worked out again from the percentages beside them, so the
// caller must have set both consistently.
CanonicalJson toJson(const PhotorealismAuditMetrics& m) {
    return CanonicalJson::Object{
        {"width", m.width},
        {"height", m.height},
        {"blowoutPercent", m.blowoutPercent},
        {"crushedBlackPercent", m.crushedBlackPercent},
        {"meanLuminance", m.meanLuminance},
        {"dynamicRange", m.dynamicRange},
        {"sobelSharpness", m.sobelSharpness},
        {"magentaErrorPercent", m.magentaErrorPercent},
        {"passedBlowoutGate", m.passedBlowoutGate},
        {"passedMagentaGate", m.passedMagentaGate},
        {"passedDynamicRangeGate", m.passedDynamicRangeGate},
    };
}

CanonicalJson toJson(const VisionOCRAuditReport& r) {
    // The report is const, so the terms are copied, each becoming one array element in the same
    // order; no terms gives an empty array.
    CanonicalJson::Array terms(r.leakedDevJargonTerms.begin(), r.leakedDevJargonTerms.end());
    return CanonicalJson::Object{
        {"recognizedTokenCount", r.recognizedTokenCount},
        {"overlapPairs", r.overlapPairs},
        {"safeAreaViolations", r.safeAreaViolations},
        {"leakedDevJargonTerms", std::move(terms)},
        {"minSampledContrastRatio", r.minSampledContrastRatio},
        {"usedFastFallback", r.usedFastFallback},
    };
}

// Argument types pick the overloads for the two nested reports, so a key added there also appears
// here.
CanonicalJson toJson(const FullAppRealismReport& r) {
    return CanonicalJson::Object{
        {"appName", r.appName},
        {"photorealism", toJson(r.photorealism)},
        {"ocr", toJson(r.ocr)},
        {"realismScoreOutOf100", r.realismScoreOutOf100},
        {"overallPassed", r.overallPassed},
    };
}
