#include "TarvelWindows.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <algorithm>
#include <memory>

#include "render/BakedShaderCache.h"

Q_LOGGING_CATEGORY(lcWindows, "tarvel.app")

TarvelWindows::TarvelWindows(QQmlEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {}

TarvelWindows* TarvelWindows::create(QQmlEngine* engine, QJSEngine*) {
    // QML asks once per engine and the engine owns the group. The stage's material shaders are
    // baked on the first start and read back on the next ones, before any window draws.
    orvane::platform::enableBakedShaderCache(orvane::platform::defaultBakedShaderCacheFolder());
    return new TarvelWindows(*engine);
}

TarvelWindows* TarvelWindows::of(QQmlEngine& engine) {
    // A module's types are registered when it is first imported.
    QQmlComponent probe(&engine);
    probe.setData(
        "import QtQml\nimport Tarvel\nQtObject { readonly property var group: TarvelWindows }",
        QUrl());
    const std::unique_ptr<QObject> made(probe.create());
    if (!made) {
        qCWarning(lcWindows).noquote() << "cannot load the Tarvel module:" << probe.errorString();
        return nullptr;
    }
    return made->property("group").value<TarvelWindows*>();
}

QObject* TarvelWindows::openWindow() {
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Tarvel/TarvelWindow.qml")));
    QObject* made = component.create();
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qCWarning(lcWindows).noquote() << "cannot open a window:" << component.errorString();
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // A closed window is gone for good; the application ends with the last one.
    connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible) window->deleteLater();
    });
    connect(window, &QObject::destroyed, this, [this] {
        std::erase_if(windows_, [](const QPointer<QQuickWindow>& w) { return w.isNull(); });
        emit windowsChanged();
    });
    windows_.emplace_back(window);
    emit windowsChanged();
    return window;
}

QObject* TarvelWindows::lastWindow() const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (!it->isNull()) return it->data();
    return nullptr;
}

int TarvelWindows::windowCount() const {
    return static_cast<int>(
        std::count_if(windows_.begin(), windows_.end(),
                      [](const QPointer<QQuickWindow>& w) { return !w.isNull(); }));
}
