/*
 * Wraps Qt's clipboard and desktop services, with revealFile built from the other two functions.
 */
#include "ui/OrvaneDesktopShare.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace OrvaneDesktopShare {

void copyText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

bool openUrl(const QUrl& url) {
    // Qt can treat a relative address such as "page" as valid, so the scheme needs its own check.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

bool revealFile(const QString& filePath) {
    copyText(filePath);
    return openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

}  // namespace OrvaneDesktopShare
