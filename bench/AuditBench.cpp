// One audit of a 1920×1080 screenshot, in its parts and whole. Peers: the smooth scaling to the
// 320-pixel sample that the pixel statistics start with, and loading Tesseract's English model,
// which every text recognition pays before it reads a pixel.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <tesseract/baseapi.h>

#include "RatioReporter.h"
#include "audit/OrvaneRealismAndOCRGate.h"

namespace {

// One synthetic image feeds every benchmark here except the model load, so the audit parts and the
// whole see the same pixels. The image is painted on the first call and shared by reference
// afterwards. That first call has to come after main has created QGuiApplication, because drawing
// text needs its font system.
const QImage& screenshot() {
    static const QImage image = [] {
        QImage img(1920, 1080, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, 1080);
        sky.setColorAt(0, QColor(10, 12, 30));
        sky.setColorAt(1, QColor(120, 80, 40));
        // QImage leaves new pixels uninitialised, so this fill has to cover the whole image before
        // anything else is drawn.
        p.fillRect(img.rect(), sky);
        p.setBrush(QColor(250, 200, 80));
        p.drawEllipse(800, 400, 300, 300);
        QFont font("DejaVu Sans");
        font.setPixelSize(36);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(60, 120, "Tarvel 3D  Golden Arena");
        p.drawText(60, 1000, "Peak 128 dB   12 fixtures");
        return img;
    }();
    return image;
}

void scalePeer(benchmark::State& state) {
    for (auto _ : state) {
        // Both sides shrink by six (1920 to 320, 1080 to 180), so ignoring the aspect ratio
        // distorts nothing. The format conversion is part of the timed work.
        benchmark::DoNotOptimize(
            screenshot()
                .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                .scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void modelLoadPeer(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop so that each iteration loads the model afresh; its
        // destruction is timed too.
        tesseract::TessBaseAPI api;
        benchmark::DoNotOptimize(api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY));
    }
}

void photorealism(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvaneRealismAndOCRGate::auditPhotorealism(screenshot(), 2.0));
    }
}

void textRecognition(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvaneRealismAndOCRGate::auditVisionOCR(screenshot()));
    }
}

void fullAudit(benchmark::State& state) {
    for (auto _ : state) {
        // Takes the same image and the same 2.0 as the photorealism benchmark, which keeps the two
        // times comparable.
        benchmark::DoNotOptimize(OrvaneRealismAndOCRGate::runFullAudit("bench", screenshot(), 2.0));
    }
}

}  // namespace

BENCHMARK(scalePeer)->Unit(benchmark::kMillisecond);
BENCHMARK(modelLoadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(photorealism)->Unit(benchmark::kMillisecond);
BENCHMARK(textRecognition)->Unit(benchmark::kMillisecond);
BENCHMARK(fullAudit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Lets Qt run without a display; it has to be set before QGuiApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Each pair names a benchmark and then its peer, spelled as registered above. The full audit
    // is set against the model load, as text recognition is.
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"photorealism", "scalePeer"},
                                         {"textRecognition", "modelLoadPeer"},
                                         {"fullAudit", "modelLoadPeer"}});
}
