#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// What the kit's sheets hand to the desktop, seen from a QML test: addresses opened (it takes
// over the https and file schemes, so no browser or file manager starts), the clipboard, the
// foley player's cues and the studio profile's visits. Usable with any host behind the pill.
class KitTestDesktop : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList openedUrls MEMBER openedUrls_ NOTIFY changed)

public:
    explicit KitTestDesktop(QObject* parent = nullptr);
    ~KitTestDesktop() override;

    Q_INVOKABLE QString clipboardText() const;
    // How far the foley player's rotation of `cue` has moved: every play changes it.
    Q_INVOKABLE int foleyCursor(const QString& cue) const;
    // The raw identities the shared studio profile has recorded visits of.
    Q_INVOKABLE QStringList visitedApps() const;
    // The code of the golden preset blueprint ("Golden Arena", bpm 128, bonjour on, no nodes).
    Q_INVOKABLE QString goldenShareCode() const;
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // The names of the files in the temporary folder (this test process's own) that match the
    // wildcard `pattern`, in order.
    Q_INVOKABLE QStringList temporaryFiles(const QString& pattern) const;
    // Where screenshots go ($ORVANE_UI_SCREENSHOTS), or empty when none are wanted.
    Q_INVOKABLE QString screenshotDirectory() const;

public slots:
    void openUrl(const QUrl& url);

signals:
    void changed();

private:
    QStringList openedUrls_;
};
