#pragma once

#include <QString>
#include <QUrl>

// The desktop's share service as the kit's sheets use it: the clipboard and the default
// handlers of addresses and folders. Opening goes through QDesktopServices, so a process (a test)
// can take over a scheme with QDesktopServices::setUrlHandler. Main thread only.
namespace OrvaneDesktopShare {

void copyText(const QString& text);
// Opens `url` with the desktop's handler for its scheme (the default browser for https); false
// when the address is not valid or nothing could open it.
bool openUrl(const QUrl& url);
// Opens the folder that holds `filePath` in the file manager and copies the path; false when the
// folder could not be opened (the path is copied anyway).
bool revealFile(const QString& filePath);

}  // namespace OrvaneDesktopShare
