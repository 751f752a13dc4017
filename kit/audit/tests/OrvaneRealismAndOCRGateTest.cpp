/*
 * Checks the audit from its smallest rules up to a full run on a drawn frame. Sample sizes, line
 * audits, term search and scoring are fed hand-made values, so their expected numbers can be
 * worked out on paper. The pixel audit gets flat or half-and-half images whose statistics are
 * known beforehand. The last test draws real text and needs a GUI application, the font and
 * Tesseract's English model, since it runs recognition at both levels.
 */
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include "audit/OrvaneRealismAndOCRGate.h"

using namespace OrvaneRealismAndOCRGate;
using orvane::detail::auditRecognizedLines;
using orvane::detail::auditSampleSize;
using orvane::detail::scoreRealism;

namespace {

// The format has no alpha, so the audit's premultiplied conversion leaves the given colour
// unchanged.
QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Both corners are fractions of the image with y growing upwards, so minY is the bottom of the
// box.
RecognizedTextLine line(std::string text, double minX, double minY, double maxX, double maxY) {
    return {std::move(text), minX, minY, maxX, maxY};
}

}  // namespace

TEST(AuditSampleSize, NarrowFramesAtThirtyTwoWideOthersAtAThirdUpToThreeTwenty) {
    struct Case {
        const char* what;
        int w, h, sw, sh;
    };
    // The height follows the chosen width: 200×50 gives width 66 and 50 / 200 × 66 = 16.5 rows,
    // raised to 32. The empty frame divides by 1 instead of 0 and gets the minimum on both sides.
    const Case cases[] = {
        {"narrow: thirty-two wide", 90, 60, 32, 32},
        {"wide: capped at three twenty", 3000, 2000, 320, 213},
        {"full HD: capped", 1920, 1080, 320, 180},
        {"portrait: a third", 300, 600, 100, 200},
        {"short: the height raised to thirty-two", 200, 50, 66, 32},
        {"empty", 0, 0, 32, 32},
    };
    for (const Case& c : cases) {
        const auto s = auditSampleSize(c.w, c.h);
        EXPECT_EQ(s.width, c.sw) << c.what;
        EXPECT_EQ(s.height, c.sh) << c.what;
    }
}

// The products here would overflow an int, or divide by a width below 1, without the bounds. A
// width of -5 counts as 1 and gives 100 × 32 = 3200 rows; a height of -5 gives a negative figure,
// raised to 32.
TEST(AuditSampleSize, ExtremeAspectRatiosStayWithinTheSampleBounds) {
    constexpr int maxSide = OrvaneRealismAndOCRGate::maxImageSide;
    const struct {
        const char* what;
        int w, h;
    } cases[] = {
        {"one pixel wide, very tall", 1, 500'000},
        {"one pixel wide, the tallest allowed", 1, maxSide},
        {"two wide, a billion tall", 2, 1'000'000'000},
        {"three wide, the tallest int", 3, 2'147'483'647},
        {"just narrower than the sample, tallest allowed", 95, maxSide},
        {"the sample's width, the tallest int", 96, 2'147'483'647},
        {"the widest allowed, one tall", maxSide, 1},
        {"the widest int, one tall", 2'147'483'647, 1},
        {"the largest allowed square", maxSide, maxSide},
        {"a negative width", -5, 100},
        {"a negative height", 100, -5},
    };
    for (const auto& c : cases) {
        const auto s = auditSampleSize(c.w, c.h);
        EXPECT_TRUE(s.width >= 32 && s.width <= 320) << c.what;
        EXPECT_TRUE(s.height >= 32 && s.height <= orvane::detail::maxAuditSampleHeight) << c.what;
    }
    // The range check above would accept any height in bounds; this pins the cap itself, as
    // 500,000 × 32 is 16 million rows.
    EXPECT_EQ(auditSampleSize(1, 500'000).height, orvane::detail::maxAuditSampleHeight);
}

TEST(AuditPhotorealism, TallAndWideStripsAreMeasuredOnABoundedSample) {
    // Half black, half white along the long side of each strip.
    for (const QSize size : {QSize(1, 500'000), QSize(3, 40'000), QSize(40'000, 2)}) {
        // Each painter below is a temporary that ends with its statement, so drawing is finished
        // before the audit reads the strip. The rectangles run past the far edge and are clipped.
        QImage strip = filled(size.width(), size.height(), Qt::black);
        if (size.height() > size.width())
            QPainter(&strip).fillRect(0, size.height() / 2, size.width(), size.height(), Qt::white);
        else
            QPainter(&strip).fillRect(size.width() / 2, 0, size.width(), size.height(), Qt::white);
        const auto m = auditPhotorealism(strip, 60.0);
        EXPECT_EQ(m.width, size.width());
        EXPECT_EQ(m.height, size.height());
        // The tolerance allows for smooth scaling blending the two colours where they meet; one
        // column of a 320-wide sample is already 0.3 %.
        EXPECT_NEAR(m.blowoutPercent, 50.0, 2.0) << size.width() << "x" << size.height();
        EXPECT_NEAR(m.meanLuminance, 0.5, 0.02) << size.width() << "x" << size.height();
    }
}

TEST(AuditPhotorealism, FlatAndSplitFramesGiveTheirStatistics) {
    // In a flat frame both percentiles are the same value, so the range is exactly 0. The mean is
    // only near 1 because the three luminance weights are summed in floating point.
    const auto white = auditPhotorealism(filled(400, 300, Qt::white), 2.0);
    EXPECT_EQ(white.width, 400);
    EXPECT_EQ(white.height, 300);
    EXPECT_DOUBLE_EQ(white.blowoutPercent, 100.0);
    EXPECT_DOUBLE_EQ(white.dynamicRange, 0.0);
    EXPECT_NEAR(white.sobelSharpness, 0.0, 1e-12);
    EXPECT_NEAR(white.meanLuminance, 1.0, 1e-12);
    EXPECT_FALSE(white.passedBlowoutGate);
    EXPECT_FALSE(white.passedDynamicRangeGate);
    EXPECT_TRUE(white.passedMagentaGate);

    const auto magenta = auditPhotorealism(filled(120, 120, QColor(255, 0, 255)), 2.0);
    EXPECT_DOUBLE_EQ(magenta.magentaErrorPercent, 100.0);
    EXPECT_FALSE(magenta.passedMagentaGate);
    // Full red and blue are not blown out while green is 0, so a pixel never counts as both.
    EXPECT_DOUBLE_EQ(magenta.blowoutPercent, 0.0);

    // Left half black, right half white: half crushed, half blown, full range, one sharp edge.
    QImage split = filled(960, 540, Qt::black);
    QPainter(&split).fillRect(480, 0, 480, 540, Qt::white);
    // The limit of 60 lets the white half through, so all three gates can pass. The 2nd percentile
    // falls in the black half and the 98th in the white, which gives the full range of 1.
    const auto m = auditPhotorealism(split, 60.0);
    EXPECT_NEAR(m.crushedBlackPercent, 50.0, 1.0);
    EXPECT_NEAR(m.blowoutPercent, 50.0, 1.0);
    EXPECT_NEAR(m.meanLuminance, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(m.dynamicRange, 1.0);
    EXPECT_GT(m.sobelSharpness, 0.01);
    EXPECT_TRUE(m.passedBlowoutGate && m.passedDynamicRangeGate && m.passedMagentaGate);

    // The reported size is that of the null image, although a blank 32×32 sample was measured.
    const auto empty = auditPhotorealism(QImage(), 2.0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_DOUBLE_EQ(empty.blowoutPercent, 0.0);
}

TEST(AuditRecognizedLines, TopStripEdgesOverlapsAndContrast) {
    const std::vector<RecognizedTextLine> lines = {
        line("Status bar", 0.1, 0.95, 0.3, 0.99),   // top strip: skipped
        line("", 0.4, 0.4, 0.5, 0.5),               // empty: skipped
        line("Golden Arena", 0.4, 0.5, 0.6, 0.55),  // fine
        line("Edge left", 0.005, 0.3, 0.2, 0.35),   // touches the left edge
        line("Edge right", 0.8, 0.2, 0.995, 0.25),  // and the right
        line("Bottom", 0.4, 0.005, 0.5, 0.05),      // and the bottom
        line("Label A", 0.1, 0.6, 0.3, 0.7),        //
        line("Label B", 0.2, 0.62, 0.4, 0.72),      // overlaps A by 0.5 × 0.8 = 40 %
        line("Touching", 0.3, 0.6, 0.35, 0.7),      // shares only an edge with A; 50 % of B
        line("Debug HUD fps: 60", 0.6, 0.8, 0.9, 0.85),
    };
    // Ten lines less the two skipped leave eight.
    const auto r = auditRecognizedLines(lines, true);
    EXPECT_EQ(r.recognizedTokenCount, 8);
    EXPECT_EQ(r.safeAreaViolations, 3);
    // The pairs are A with B, and B with Touching: the latter share 0.05 × 0.08 = 0.004, which is
    // 80 % of Touching's 0.005. A and Touching have a shared width of 0 and do not count.
    EXPECT_EQ(r.overlapPairs, 2);
    // Both terms come from one line, so they follow the table, where "fps:" stands before "debug",
    // not the wording.
    EXPECT_EQ(r.leakedDevJargonTerms, (std::vector<std::string>{"fps:", "debug"}));
    EXPECT_DOUBLE_EQ(r.minSampledContrastRatio, 10.5);

    const auto none = auditRecognizedLines({}, false);
    EXPECT_EQ(none.recognizedTokenCount, 0);
    EXPECT_DOUBLE_EQ(none.minSampledContrastRatio, 12.0);
}

TEST(DetectJargonLeaks, EachTermOnceInOrderOfDiscovery) {
    const std::vector<std::string> texts = {"TODO: wire up", "GTest passed", "todo again",
                                            "Made with OrvaneNextKit", "nothing here"};
    EXPECT_EQ(detectJargonLeaks(texts),
              (std::vector<std::string>{"todo", "gtest", "orvanenextkit"}));
    EXPECT_TRUE(detectJargonLeaks(std::vector<std::string>{"Golden Arena", "128 BPM"}).empty());
    // Adding or removing a term means updating this count too.
    EXPECT_EQ(forbiddenJargonTokens.size(), 14u);
}

TEST(ScoreRealism, PenaltiesAndThePassRule) {
    // Scoring goes by the gate flags and reads the blowout percentage only when that gate failed,
    // so the measurements can stay at 0.
    PhotorealismAuditMetrics good;
    good.passedBlowoutGate = good.passedMagentaGate = good.passedDynamicRangeGate = true;
    struct Case {
        const char* what;
        PhotorealismAuditMetrics metrics;
        VisionOCRAuditReport ocr;
        int score;
        bool passed;
    };
    // The blowout and dynamic-range flags keep their default of false, so this frame pays for
    // both: 100 becomes 75, then 60.
    auto whiteFrame = PhotorealismAuditMetrics{};
    whiteFrame.blowoutPercent = 100;
    whiteFrame.passedMagentaGate = true;
    auto slightBlowout = good;
    slightBlowout.blowoutPercent = 3.0;
    slightBlowout.passedBlowoutGate = false;
    auto magenta = good;
    magenta.passedMagentaGate = false;
    const auto ocr = [](int overlaps, int edges, std::vector<std::string> leaks) {
        VisionOCRAuditReport r;
        r.overlapPairs = overlaps;
        r.safeAreaViolations = edges;
        r.leakedDevJargonTerms = std::move(leaks);
        return r;
    };
    // Several rows separate score from pass: 93 for a slight blowout and 88 for one overlap both
    // fail, while 90 with nine edge hits passes. In the last row 60 - 9 × 12 = -48 is raised to 0.
    const Case cases[] = {
        {"clean", good, {}, 100, true},
        {"white frame", whiteFrame, {}, 60, false},
        {"blowout just over", slightBlowout, {}, 93, false},
        {"magenta", magenta, {}, 60, false},
        {"one leak", good, ocr(0, 0, {"debug"}), 65, false},
        {"three at the edges", good, ocr(0, 3, {}), 91, true},
        {"edges capped at 10", good, ocr(0, 9, {}), 90, true},
        {"one overlap", good, ocr(1, 0, {}), 88, false},
        {"floor at 0", whiteFrame, ocr(9, 0, {}), 0, false},
    };
    for (const Case& c : cases) {
        const auto v = scoreRealism(c.metrics, c.ocr, 2.0);
        EXPECT_EQ(v.score, c.score) << c.what;
        EXPECT_EQ(v.passed, c.passed) << c.what;
    }
}

// Text rendering needs the GUI application the test main makes (offscreen, no display).
TEST(WithGui, TesseractReadsRenderedTextAndFindsTheLeak) {
    QImage frame = filled(1280, 720, QColor(30, 34, 48));
    {
        // The inner scope ends the painter before the frame is audited.
        QPainter painter(&frame);
        painter.fillRect(0, 360, 1280, 360, QColor(200, 190, 170));
        QFont font("DejaVu Sans");
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The y given here is the text's baseline counted from the top, while recognised boxes
        // count from the bottom.
        painter.drawText(200, 200, "Golden Arena");
        painter.setPen(Qt::black);
        painter.drawText(200, 560, "debug overlay");
    }
    const auto report = runFullAudit("test", frame, 2.0);
    EXPECT_EQ(report.appName, "test");
    EXPECT_EQ(report.ocr.recognizedTokenCount, 2);
    EXPECT_EQ(report.ocr.leakedDevJargonTerms, (std::vector<std::string>{"debug"}));
    EXPECT_EQ(report.ocr.safeAreaViolations, 0);
    EXPECT_EQ(report.ocr.overlapPairs, 0);
    EXPECT_DOUBLE_EQ(report.ocr.minSampledContrastRatio, 10.5);
    EXPECT_FALSE(report.ocr.usedFastFallback) << "the fast level read this frame";
    // The leaked term is enough for this, whatever the pixel gates say.
    EXPECT_FALSE(report.overallPassed);

    // Both levels find the same two lines, boxed with the origin at the bottom left: the title
    // drawn near the top sits high, the overlay low.
    for (const auto level : {TextRecognitionLevel::fast, TextRecognitionLevel::accurate}) {
        const auto lines = recognizeText(frame, level);
        ASSERT_TRUE(lines);
        // Stops the test here on a wrong count, since both lines are then read by index.
        ASSERT_EQ(lines->size(), 2u);
        const auto& title = lines->at(0).text == "Golden Arena" ? lines->at(0) : lines->at(1);
        // Comparing addresses picks whichever line is not the title, so the order in which lines
        // are recognised does not matter.
        const auto& overlay = &title == &lines->at(0) ? lines->at(1) : lines->at(0);
        EXPECT_EQ(title.text, "Golden Arena");
        EXPECT_EQ(overlay.text, "debug overlay");
        // The same fractions hold at both levels: the accurate one reads a 2560×1440 enlargement,
        // but divides its boxes by that size.
        EXPECT_NEAR(title.minX, 200.0 / 1280, 0.01);
        EXPECT_NEAR(title.minY, 1 - 212.0 / 720, 0.02);  // baseline at 200, descenders below
        EXPECT_NEAR(title.maxY, 1 - 165.0 / 720, 0.02);  // cap height of a 48-pixel font
        EXPECT_LT(overlay.maxY, 0.3);
    }

    const auto blank = auditVisionOCR(filled(640, 360, QColor(90, 120, 160)));
    EXPECT_EQ(blank.recognizedTokenCount, 0);
    EXPECT_DOUBLE_EQ(blank.minSampledContrastRatio, 12.0);
}
