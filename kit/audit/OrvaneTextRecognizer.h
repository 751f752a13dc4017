#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

// One recognised line of text, its box in coordinates normalised to the image (0...1 on both
// axes) with the origin at the bottom left.
struct RecognizedTextLine {
    std::string text;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool operator==(const RecognizedTextLine&) const = default;
};

enum class TextRecognitionLevel {
    accurate = 0,
    fast = 1,
};

// Text recognition in English with language correction off, keeping lines at least 0.015 of the
// image's height tall. Tesseract does the work with sparse-text segmentation: the fast level runs
// its neural line recogniser on the frame as it is; the accurate level reads the frame enlarged
// (up to twice its size, at most 4096 pixels long) and adds the character classifier where the
// English model carries it. Gives nullopt when recognition fails (the model cannot be loaded, or
// recognising the image fails). Each thread keeps its loaded engines for later calls.
[[nodiscard]] std::optional<std::vector<RecognizedTextLine>> recognizeText(
    const QImage& image, TextRecognitionLevel level);
