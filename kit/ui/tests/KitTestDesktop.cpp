/*
 * Catches what the kit sends to the desktop during a test and reports it. While an instance lives,
 * Qt passes https and file addresses to openUrl, which lists them and emits changed. Further
 * methods read the clipboard, the shared player, the shared portfolio or the disk at the time of
 * the call.
 */
#include "KitTestDesktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "foley/OrvaneSoundFab3Foley.h"
#include "portfolio/OrvanePortfolioGraph.h"

KitTestDesktop::KitTestDesktop(QObject* parent) : QObject(parent) {
    // Qt looks the slot up by this name at run time, so a renamed slot needs both strings changed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

KitTestDesktop::~KitTestDesktop() {
    // Handlers apply to the whole process; removing them gives both schemes back to the desktop.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString KitTestDesktop::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

int KitTestDesktop::foleyCursor(const QString& cue) const {
    const auto parsed = SoundFab3FoleyCues::fromRawValue(cue.toStdString());
    if (!parsed) return -1;
    // Here -1 marks a name that is no cue, and 99 a cue for which the player has no cursor.
    return static_cast<int>(OrvaneSoundFab3Foley::shared().roundRobinCursor(*parsed).value_or(99));
}

QString KitTestDesktop::goldenShareCode() const {
    return QStringLiteral(
        "OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5"
        "BPCw8Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP");
}

bool KitTestDesktop::fileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

QStringList KitTestDesktop::temporaryFiles(const QString& pattern) const {
    return QDir(QDir::tempPath()).entryList({pattern}, QDir::Files, QDir::Name);
}

QString KitTestDesktop::screenshotDirectory() const {
    return qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
}

QStringList KitTestDesktop::visitedApps() const {
    QStringList apps;
    for (const auto& app : OrvanePortfolioGraph::shared().currentProfile().visitedApps)
        apps.append(QString::fromStdString(app));
    return apps;
}

void KitTestDesktop::openUrl(const QUrl& url) {
    openedUrls_.append(url.toString());
    emit changed();
}
