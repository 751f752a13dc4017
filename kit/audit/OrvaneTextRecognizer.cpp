#include "audit/OrvaneTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr double minimumTextHeight = 0.015;

// Tesseract's settings that cannot change after its model is loaded: the dictionaries that
// would correct words towards English are left out, and diagnostics stay off stderr.
const std::vector<std::string> initNames = {"load_system_dawg", "load_freq_dawg", "debug_file"};
const std::vector<std::string> initValues = {"0", "0", "/dev/null"};

std::string trimmed(const char* text) {
    std::string s = text == nullptr ? std::string() : std::string(text);
    const auto notSpace = [](unsigned char c) {
        return c != ' ' && c != '\n' && c != '\t' && c != '\r';
    };
    const auto first = std::find_if(s.begin(), s.end(), notSpace);
    const auto last = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// Loading the English model costs about a third of a recognition, so each thread keeps one loaded
// engine per level for the audits that follow. Nullptr when the model cannot be loaded.
tesseract::TessBaseAPI* engineFor(TextRecognitionLevel level) {
    thread_local std::array<std::unique_ptr<tesseract::TessBaseAPI>, 2> engines;
    const bool fast = level == TextRecognitionLevel::fast;
    auto& engine = engines[fast ? 1 : 0];
    if (engine) return engine.get();
    auto fresh = std::make_unique<tesseract::TessBaseAPI>();
    // The accurate level lets Tesseract combine its engines where the model carries both.
    const auto mode = fast ? tesseract::OEM_LSTM_ONLY : tesseract::OEM_DEFAULT;
    if (fresh->Init(nullptr, "eng", mode, nullptr, 0, &initNames, &initValues, false) != 0) {
        return nullptr;
    }
    // A screenshot carries no resolution; screens are near 96 dots per inch. Interface labels
    // are scattered rather than laid out in columns, which sparse segmentation expects.
    fresh->SetVariable("user_defined_dpi", fast ? "96" : "192");
    fresh->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    engine = std::move(fresh);
    return engine.get();
}

// The accurate level reads the frame enlarged, up to twice its size: small interface text is
// recognised far more reliably at larger glyph heights. Enlarging stops at 4096 pixels on the
// long side so that a huge frame cannot take unbounded memory.
QImage enlargedForAccuracy(const QImage& image) {
    const int longSide = std::max(image.width(), image.height());
    const double scale = std::min(2.0, 4096.0 / longSide);
    if (scale <= 1.0) return image;
    return image.scaled(static_cast<int>(image.width() * scale),
                        static_cast<int>(image.height() * scale), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

}  // namespace

std::optional<std::vector<RecognizedTextLine>> recognizeText(const QImage& image,
                                                             TextRecognitionLevel level) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::vector<RecognizedTextLine>{};
    }
    tesseract::TessBaseAPI* api = engineFor(level);
    if (api == nullptr) return std::nullopt;
    // Boxes are normalised, so the accurate level's enlargement cancels out of them.
    const QImage source = level == TextRecognitionLevel::fast ? image : enlargedForAccuracy(image);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    api->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3,
                  static_cast<int>(rgb.bytesPerLine()));
    // The engine is kept for the next frame; this frame's image and results are not.
    struct ClearAfterUse {
        tesseract::TessBaseAPI* api;
        ~ClearAfterUse() { api->Clear(); }
    } clear{api};
    if (api->Recognize(nullptr) != 0) return std::nullopt;

    const double w = rgb.width();
    const double h = rgb.height();
    std::vector<RecognizedTextLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it) return lines;
    do {
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
            continue;
        }
        if ((bottom - top) < minimumTextHeight * h) continue;
        lines.push_back(
            {trimmed(text.get()), left / w, 1.0 - bottom / h, right / w, 1.0 - top / h});
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}
