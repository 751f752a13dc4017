#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>

#include "reel/OrvaneViralClipExporter.h"

// The reel sheet's state: idle, exporting (with the frames done so far), then the receipt, or
// idle again with the failure's text. The host's snapshot is a picture (QImage) or an item
// whose next rendered frame is the picture (a live 3D view cannot be read back at once); while
// that frame renders the sheet already counts as exporting. One render per showing: once a receipt
// is there, exportNow does nothing. The export runs on the exporter's own worker; progress is
// polled on the main thread. A sheet closed mid-render lets the render finish (and play its cue)
// unseen. "Share 9:16 Video" opens the reel's folder in the file manager and copies the file's
// path.
class OrvaneViralReelSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY appNameChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY stateChanged)
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY stateChanged)
    Q_PROPERTY(QString receiptSummary READ receiptSummary NOTIFY stateChanged)
    Q_PROPERTY(QString receiptPath READ receiptPath NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(qint64 framesDone READ framesDone NOTIFY progressChanged)
    Q_PROPERTY(qint64 frameCount READ frameCount CONSTANT)
    Q_PROPERTY(QString shareNote READ shareNote NOTIFY shareNoteChanged)
    Q_PROPERTY(QSize snapshotSize READ snapshotSize NOTIFY stateChanged)

public:
    static constexpr std::int64_t reelWidth = 1080;
    static constexpr std::int64_t reelHeight = 1920;
    static constexpr std::int64_t reelFps = 60;
    static constexpr std::int64_t reelFrames = 90;  // 1.5 s of video
    // The reel's own teal, whatever the sheet's accent.
    static constexpr ReelAccentRGB reelAccent{0.08, 0.88, 0.78};

    explicit OrvaneViralReelSheetModel(QObject* parent = nullptr);
    ~OrvaneViralReelSheetModel() override;

    [[nodiscard]] QString appName() const { return appName_; }
    void setAppName(const QString& name);
    [[nodiscard]] QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] bool isExporting() const { return job_ != nullptr || pendingGrab_ != nullptr; }
    [[nodiscard]] bool hasReceipt() const { return receipt_.has_value(); }
    [[nodiscard]] QString receiptSummary() const;
    [[nodiscard]] QString receiptPath() const;
    [[nodiscard]] QString errorText() const { return errorText_; }
    [[nodiscard]] qint64 framesDone() const { return framesDone_; }
    [[nodiscard]] qint64 frameCount() const { return reelFrames; }
    [[nodiscard]] QString shareNote() const { return shareNote_; }
    // The size of the picture under the current or last render; 0 x 0 over the abstract
    // backdrop.
    [[nodiscard]] QSize snapshotSize() const { return snapshotSize_; }

    // Starts a render. `snapshot` is what the host's snapshot provider gave: a QImage, a
    // QQuickItem to picture as it renders next, or nothing (or an item not on screen) for the
    // abstract backdrop.
    Q_INVOKABLE void exportNow(const QVariant& snapshot = {});
    Q_INVOKABLE void shareVideo();

signals:
    void appNameChanged();
    void subtitleChanged();
    void stateChanged();
    void progressChanged();
    void shareNoteChanged();

private:
    void start(std::shared_ptr<const ReelSnapshotImage> snapshot);
    void poll();

    QString appName_;
    QString subtitle_;
    QSharedPointer<QQuickItemGrabResult> pendingGrab_;
    std::unique_ptr<ViralClipExportJob> job_;
    QTimer poller_;
    qint64 framesDone_ = 0;
    std::optional<ViralClipExportReceipt> receipt_;
    QString errorText_;
    QString shareNote_;
    QSize snapshotSize_{0, 0};
};
