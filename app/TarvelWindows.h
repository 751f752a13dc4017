#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <vector>

class QQmlEngine;
class QJSEngine;

// The application's window group: every window shows the one rig store. Windows are created
// from the Tarvel module's window component in the engine that runs the application.
class TarvelWindows final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int windowCount READ windowCount NOTIFY windowsChanged)
    Q_PROPERTY(QObject* lastWindow READ lastWindow NOTIFY windowsChanged)

public:
    explicit TarvelWindows(QQmlEngine& engine, QObject* parent = nullptr);
    static TarvelWindows* create(QQmlEngine* engine, QJSEngine*);
    // The group of `engine` (importing the Tarvel module into it first), or null with a warning
    // when the module cannot be imported.
    [[nodiscard]] static TarvelWindows* of(QQmlEngine& engine);

    // Opens one more window; null (with a warning logged) when the component fails to load.
    Q_INVOKABLE QObject* openWindow();
    // Open windows of the group, and the one opened last (null when none is open).
    [[nodiscard]] int windowCount() const;
    [[nodiscard]] QObject* lastWindow() const;

signals:
    void windowsChanged();

private:
    QQmlEngine& engine_;
    std::vector<QPointer<QQuickWindow>> windows_;
};
