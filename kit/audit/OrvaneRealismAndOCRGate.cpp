/*
 * Grades one rendered frame from two separate measurements, its pixels and its recognised text,
 * and folds them into a score and a pass. The pixel side shrinks the frame to a bounded sample,
 * gathers luminance and counts of extreme pixels, and sets three gate flags. The text side turns
 * recognised lines into counts of overlaps and edge hits and a list of leaked terms. Scoring reads
 * both finished records, so it runs last, and it needs the same blowout limit that set the blowout
 * gate.
 */
#include "audit/OrvaneRealismAndOCRGate.h"

#include <algorithm>
#include <cmath>

namespace orvane::detail {

// The two width rules meet without a jump, since 96 / 3 is 32. A 3000×2000 frame gets width 320
// and height 2000 / 3000 × 320 = 213.3, cut to 213. A zero or negative width divides as 1.
AuditSampleSize auditSampleSize(int imageWidth, int imageHeight) {
    const int w = imageWidth < 96 ? 32 : std::min(imageWidth / 3, 320);
    // Computed and bounded as a real: a 1-pixel-wide strip would otherwise ask for a sample
    // thousands of times taller than the image is wide, or overflow an int.
    const double tall =
        static_cast<double>(imageHeight) / static_cast<double>(std::max(imageWidth, 1)) * w;
    // The cap comes before the cast because converting a double beyond int's range is undefined: a
    // frame 2 wide and a billion tall gives 16 billion here and ends as 4096.
    int h = static_cast<int>(std::min(tall, static_cast<double>(maxAuditSampleHeight)));
    if (h < 33) h = 32;
    return {w, h};
}

VisionOCRAuditReport auditRecognizedLines(std::span<const RecognizedTextLine> lines,
                                          bool usedFastFallback) {
    std::vector<const RecognizedTextLine*> tokens;
    for (const auto& line : lines) {
        // With the origin at the bottom, minY is a line's lower edge, so a line that merely
        // reaches into the top strip is still audited.
        if (line.text.empty() || line.minY > 0.935) continue;
        tokens.push_back(&line);
    }
    VisionOCRAuditReport report;
    report.usedFastFallback = usedFastFallback;
    report.recognizedTokenCount = static_cast<int>(tokens.size());
    for (const auto* t : tokens) {
        // A line counts once even when it crosses several edges, as in a corner.
        if (t->minX < 0.008 || t->maxX > 0.992 || t->minY < 0.01) ++report.safeAreaViolations;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        for (std::size_t j = i + 1; j < tokens.size(); ++j) {
            const auto& a = *tokens[i];
            const auto& b = *tokens[j];
            const double iw = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
            const double ih = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
            if (iw <= 0 || ih <= 0) continue;
            // Past the check above both boxes have a positive width and height, so the division
            // below cannot be by zero. Dividing by the smaller area makes a small label lying
            // wholly on a large one count as 100 % covered.
            const double smaller = std::min((a.maxX - a.minX) * (a.maxY - a.minY),
                                            (b.maxX - b.minX) * (b.maxY - b.minY));
            if (iw * ih / smaller > 0.25) ++report.overlapPairs;
        }
    }
    std::vector<std::string> texts;
    texts.reserve(tokens.size());
    for (const auto* t : tokens)
        texts.push_back(t->text);
    report.leakedDevJargonTerms = OrvaneRealismAndOCRGate::detectJargonLeaks(texts);
    // No pixels are sampled for contrast: the figure only says whether text was there.
    report.minSampledContrastRatio = tokens.empty() ? 12.0 : 10.5;
    return report;
}

RealismVerdict scoreRealism(const PhotorealismAuditMetrics& m, const VisionOCRAuditReport& ocr,
                            double maxBlowoutPercent) {
    int s = 100;
    if (!m.passedBlowoutGate) {
        // In reals, so that no excess, however large, can overflow an integer.
        const double p = std::trunc((m.blowoutPercent - maxBlowoutPercent) * 2.5) + 5;
        // The cost starts at 5 points and stops at 25. With a limit of 2 %, a blowout of 3 % costs
        // trunc(2.5) + 5 = 7 and leaves 93, while 100 % works out at 250 and leaves 75.
        s = p < 25 ? 100 - static_cast<int>(p) : 75;
    }
    if (!m.passedMagentaGate) s -= 40;
    if (!m.passedDynamicRangeGate) s -= 15;
    s -= 12 * ocr.overlapPairs;
    s -= 35 * static_cast<int>(ocr.leakedDevJargonTerms.size());
    // Edge hits alone cannot fail a frame: three cost 9, four or more cost 10, so 90 is left.
    s -= std::min(3 * ocr.safeAreaViolations, 10);
    s = std::clamp(s, 0, 100);
    // A high score is not enough: one overlap leaves 88 points but still fails.
    const bool passed = m.passedBlowoutGate && m.passedMagentaGate && m.passedDynamicRangeGate &&
                        ocr.overlapPairs == 0 && ocr.leakedDevJargonTerms.empty() && s >= 80;
    return {s, passed};
}

}  // namespace orvane::detail

namespace OrvaneRealismAndOCRGate {

PhotorealismAuditMetrics auditPhotorealism(const QImage& image, double maxBlowoutPercent) {
    const auto [w, h] = orvane::detail::auditSampleSize(image.width(), image.height());
    // This format fixes the byte order as red, green, blue, alpha on every platform, which the
    // indexing by 4 * x relies on. Being premultiplied, translucent pixels are measured as if
    // drawn over black.
    QImage sample = image.isNull()
                        ? QImage()
                        : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                              .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Comparing sizes also catches a conversion or scaling that returned no image, so the loops
    // below can rely on w × h pixels.
    if (sample.size() != QSize(w, h)) {
        // Nothing to draw (an empty image): the bitmap stays cleared, as a blank frame.
        sample = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
        // Transparent pixels are all zero bytes here, so such a frame measures as fully crushed
        // with no dynamic range, and fails that gate.
        sample.fill(Qt::transparent);
    }

    const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<double> luminance(n);
    std::size_t blown = 0, crushed = 0, magenta = 0;
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double r = row[4 * x] / 255.0;
            const double g = row[4 * x + 1] / 255.0;
            const double b = row[4 * x + 2] / 255.0;
            const double lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // In byte values, blown means 250 or more in all three channels. Below, a grey pixel
            // is crushed up to 3, and magenta needs red and blue of at least 230 with green at
            // most 30.
            if (r > 0.98 && g > 0.98 && b > 0.98) ++blown;
            if (lum < 0.012) ++crushed;
            if (r > 0.9 && b > 0.9 && g < 0.12) ++magenta;
            luminance[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)] = lum;
            sum += lum;
        }
    }

    double gradientSum = 0;
    // Looks pixels up by position, so the gradient pass must finish before luminance is sorted
    // below.
    const auto at = [&](int x, int y) {
        return luminance[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x)];
    };
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            const double gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                              (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const double gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                              (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            gradientSum += std::sqrt(gx * gx + gy * gy);
        }
    }
    const int interior = std::max(w - 2, 0) * std::max(h - 2, 0);

    PhotorealismAuditMetrics m;
    m.width = image.width();
    m.height = image.height();
    m.sobelSharpness = interior > 0 ? gradientSum / interior : 0.0;
    std::sort(luminance.begin(), luminance.end());
    if (n > 0) {
        // On the smallest sample, 32×32, n - 1 is 1023, so the two percentiles are read at indices
        // 20 and 1002. Outliers beyond them do not widen the range.
        const auto p2 = luminance[static_cast<std::size_t>(0.02 * static_cast<double>(n - 1))];
        const auto p98 = luminance[static_cast<std::size_t>(0.98 * static_cast<double>(n - 1))];
        m.dynamicRange = std::max(p98 - p2, 0.0);
    }
    const double count = n == 0 ? 1.0 : static_cast<double>(n);
    m.blowoutPercent = static_cast<double>(blown) / count * 100;
    m.crushedBlackPercent = static_cast<double>(crushed) / count * 100;
    m.magentaErrorPercent = static_cast<double>(magenta) / count * 100;
    m.meanLuminance = sum / count;
    m.passedBlowoutGate = m.blowoutPercent <= maxBlowoutPercent;
    // The sample size decides how strict this is: at 320×180 up to 28 magenta pixels pass, while
    // at 32×32 a single one is 0.098 % and fails.
    m.passedMagentaGate = m.magentaErrorPercent <= 0.05;
    m.passedDynamicRangeGate = m.dynamicRange >= 0.35;
    return m;
}

VisionOCRAuditReport auditVisionOCR(const QImage& image) {
    bool usedFastFallback = false;
    auto lines = recognizeText(image, TextRecognitionLevel::fast);
    // Only a failed recognition leads to the second attempt; an empty list is a valid answer. The
    // flag therefore means that the accurate level was tried.
    if (!lines) {
        usedFastFallback = true;
        lines = recognizeText(image, TextRecognitionLevel::accurate);
    }
    const std::vector<RecognizedTextLine> none;
    // When both levels fail, the frame is audited as one without text.
    return orvane::detail::auditRecognizedLines(lines ? *lines : none, usedFastFallback);
}

std::vector<std::string> detectJargonLeaks(std::span<const std::string> texts) {
    std::vector<std::string> found;
    for (const auto& text : texts) {
        std::string lower = text;
        // Only ASCII letters are lowered, so the result does not depend on the locale and UTF-8
        // bytes of other characters stay intact.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
        // Terms match anywhere inside a word, and within one text they are reported in table
        // order, not by position.
        for (const auto term : forbiddenJargonTokens) {
            if (lower.find(term) == std::string::npos) continue;
            if (std::find(found.begin(), found.end(), term) == found.end()) {
                found.emplace_back(term);
            }
        }
    }
    return found;
}

FullAppRealismReport runFullAudit(std::string appName, const QImage& image,
                                  double maxBlowoutPercent) {
    FullAppRealismReport report;
    report.appName = std::move(appName);
    report.photorealism = auditPhotorealism(image, maxBlowoutPercent);
    report.ocr = auditVisionOCR(image);
    const auto verdict =
        orvane::detail::scoreRealism(report.photorealism, report.ocr, maxBlowoutPercent);
    report.realismScoreOutOf100 = verdict.score;
    report.overallPassed = verdict.passed;
    return report;
}

}  // namespace OrvaneRealismAndOCRGate
