#include "audit/OrvaneTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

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

}  // namespace

std::optional<std::vector<RecognizedTextLine>> recognizeText(const QImage& image,
                                                             TextRecognitionLevel level) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::vector<RecognizedTextLine>{};
    }
    tesseract::TessBaseAPI api;
    const bool fast = level == TextRecognitionLevel::fast;
    // The accurate level lets Tesseract combine its engines where the model carries both.
    const auto engine = fast ? tesseract::OEM_LSTM_ONLY : tesseract::OEM_DEFAULT;
    if (api.Init(nullptr, "eng", engine, nullptr, 0, &initNames, &initValues, false) != 0) {
        return std::nullopt;
    }
    // A screenshot carries no resolution; screens are near 96 dots per inch. Interface labels
    // are scattered rather than laid out in columns, which sparse segmentation expects.
    api.SetVariable("user_defined_dpi", fast ? "96" : "192");
    api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);

    // The accurate level reads the frame at twice its size: small interface text is recognised
    // far more reliably at larger glyph heights. Boxes are normalised, so the scale cancels out.
    const QImage source =
        fast ? image
             : image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3,
                 static_cast<int>(rgb.bytesPerLine()));
    if (api.Recognize(nullptr) != 0) return std::nullopt;

    const double w = rgb.width();
    const double h = rgb.height();
    std::vector<RecognizedTextLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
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
