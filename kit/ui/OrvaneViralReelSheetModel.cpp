/*
 * Drives one vertical reel render from a picture to a receipt. exportNow takes the picture,
 * waiting for a grab when it is given an item, and start hands it to the exporter with the texts
 * and the fixed sizes. A timer then calls poll, which copies the job's progress and, once the job
 * is finished, stores either a receipt or an error text. A job still held when the model is
 * destroyed passes to a separate object that outlives it.
 */
#include "ui/OrvaneViralReelSheetModel.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstring>

#include "foley/OrvaneSoundFab3Foley.h"
#include "ui/OrvaneDesktopShare.h"

namespace {

std::shared_ptr<const ReelSnapshotImage> snapshotFrom(const QVariant& value) {
    // Null means no picture, and start accepts it as such. An empty variant or an item pointer
    // ends here, as neither converts to a QImage.
    if (!value.canConvert<QImage>()) return nullptr;
    const QImage image = value.value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    auto snapshot = std::make_shared<ReelSnapshotImage>();
    snapshot->width = image.width();
    snapshot->height = image.height();
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    // Rows are packed at 4 bytes a pixel: 100 x 50 pixels take 400 bytes a row and 20000 in all. A
    // QImage's own rows may be wider than that, so they are copied one by one.
    snapshot->bgra.resize(rowBytes * static_cast<std::size_t>(image.height()));
    // ARGB32 in native byte order is B, G, R, A in memory on the little-endian machines we run on.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(snapshot->bgra.data() + rowBytes * static_cast<std::size_t>(y),
                    image.constScanLine(y), rowBytes);
    return snapshot;
}

// A grabbed item as it shows on screen: its pixels over the colour of its window, which a grab
// leaves out and which draws whatever the item leaves to the window's clear (a view covering its
// window leaves its background to it).
QImage asShownOver(const QImage& grab, const QColor& windowColor) {
    QImage shown(grab.size(), QImage::Format_ARGB32_Premultiplied);
    // Must match the grab's ratio: a grab of ratio 2 drawn on an image of ratio 1 would cover only
    // a quarter of it.
    shown.setDevicePixelRatio(grab.devicePixelRatio());
    shown.fill(windowColor);
    QPainter(&shown).drawImage(0, 0, grab);
    return shown;
}

// Keeps a render whose sheet was closed running to its end, then plays the finished cue as the
// sheet would have, and goes.
class OrphanedReelRender final : public QObject {
public:
    // The application as parent owns this object if the program ends before the render does.
    explicit OrphanedReelRender(std::unique_ptr<ViralClipExportJob> job)
        : QObject(QCoreApplication::instance()), job_(std::move(job)) {
        connect(&poller_, &QTimer::timeout, this, [this] {
            if (!job_->isFinished()) return;
            if (std::holds_alternative<ViralClipExportReceipt>(job_->wait()))
                OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm);
            deleteLater();
        });
        poller_.start(100);
    }

private:
    std::unique_ptr<ViralClipExportJob> job_;
    QTimer poller_;
};

}  // namespace

OrvaneViralReelSheetModel::OrvaneViralReelSheetModel(QObject* parent) : QObject(parent) {
    poller_.setInterval(40);
    connect(&poller_, &QTimer::timeout, this, &OrvaneViralReelSheetModel::poll);
}

OrvaneViralReelSheetModel::~OrvaneViralReelSheetModel() {
    // The hand-over needs an application, whose event loop runs the poller; without one the job is
    // destroyed with the model. A grab still pending has no job yet, so no render follows from it.
    if (job_ && QCoreApplication::instance() != nullptr) new OrphanedReelRender(std::move(job_));
}

void OrvaneViralReelSheetModel::setAppName(const QString& name) {
    if (appName_ == name) return;
    appName_ = name;
    emit appNameChanged();
}

void OrvaneViralReelSheetModel::setSubtitle(const QString& subtitle) {
    if (subtitle_ == subtitle) return;
    subtitle_ = subtitle;
    emit subtitleChanged();
}

QString OrvaneViralReelSheetModel::receiptSummary() const {
    return receipt_ ? QString::fromStdString(receipt_->summaryLine()) : QString();
}

QString OrvaneViralReelSheetModel::receiptPath() const {
    return receipt_ ? QString::fromStdString(receipt_->fileURL.string()) : QString();
}

void OrvaneViralReelSheetModel::exportNow(const QVariant& snapshot) {
    // receipt_ is not cleared once set, so a success blocks further exports, while a failure
    // leaves it empty and allows a retry.
    if (isExporting() || receipt_) return;
    errorText_.clear();
    framesDone_ = 0;
    auto* item = qobject_cast<QQuickItem*>(snapshot.value<QObject*>());
    // grabToImage gives null when the item has no visible window; the render then starts below
    // without a picture.
    if (item != nullptr) pendingGrab_ = item->grabToImage();
    // Taken now and captured by value, so the callback needs neither the item nor its window.
    const QColor behind =
        item && item->window() ? item->window()->color() : QColor(Qt::transparent);
    if (pendingGrab_ == nullptr) {
        start(snapshotFrom(snapshot));
        return;
    }
    // The picture is the item's next frame; the render starts once it is there.
    connect(pendingGrab_.data(), &QQuickItemGrabResult::ready, this, [this, behind] {
        const QImage image = asShownOver(pendingGrab_->image(), behind);
        // No signal is emitted between this reset and the creation of the job, so bindings see
        // isExporting stay true throughout.
        pendingGrab_.reset();
        start(snapshotFrom(image));
    });
    emit progressChanged();
    emit stateChanged();
}

void OrvaneViralReelSheetModel::start(std::shared_ptr<const ReelSnapshotImage> snapshot) {
    // Has to be read before the snapshot is moved into the request. The texts are copied here too,
    // so a change made during a pending grab still reaches the reel, but a later one does not.
    snapshotSize_ =
        snapshot ? QSize(static_cast<int>(snapshot->width), static_cast<int>(snapshot->height))
                 : QSize(0, 0);
    ViralClipExportRequest request;
    request.title = appName_.toStdString();
    request.subtitle = subtitle_.toStdString();
    request.accentRGB = reelAccent;
    request.sourceSnapshot = std::move(snapshot);
    request.width = reelWidth;
    request.height = reelHeight;
    request.fps = reelFps;
    request.frameCount = reelFrames;
    job_ = OrvaneViralClipExporter::exportVerticalReel(std::move(request));
    poller_.start();
    emit progressChanged();
    emit stateChanged();
}

void OrvaneViralReelSheetModel::poll() {
    if (!job_) return;
    const qint64 done = job_->progress().framesDone;
    if (done != framesDone_) {
        framesDone_ = done;
        emit progressChanged();
    }
    if (!job_->isFinished()) return;
    poller_.stop();
    const ViralClipExportResult result = job_->wait();
    // The job goes before the signals below, so isExporting already reads false when bindings
    // react to them.
    job_.reset();
    if (const auto* receipt = std::get_if<ViralClipExportReceipt>(&result)) {
        receipt_ = *receipt;
        // The last progress reading may lag, say at 88 of 90, so a success sets the full count.
        framesDone_ = reelFrames;
        emit progressChanged();
        emit stateChanged();
        OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm);
        return;
    }
    // A result that is neither receipt nor error counts as cancelled. framesDone_ keeps its last
    // value until the next exportNow.
    if (const auto* error = std::get_if<OrvaneViralClipError>(&result))
        errorText_ = QString::fromStdString(error->description());
    else
        errorText_ = QStringLiteral("Export cancelled.");
    emit stateChanged();
}

void OrvaneViralReelSheetModel::shareVideo() {
    if (!receipt_) return;
    OrvaneDesktopShare::revealFile(receiptPath());
    shareNote_ = QStringLiteral("Video path copied — its folder is open in your file manager.");
    emit shareNoteChanged();
}
