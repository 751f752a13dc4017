// Tarvel 3D: opens the first window on the shared rig store; Ctrl+N opens more.
#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include "TarvelStore.h"
#include "TarvelWindows.h"

Q_IMPORT_QML_PLUGIN(TarvelPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarvel 3D"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvel3d"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Tarvel/icons/tarvel3d.svg")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    (void)TarvelStore::shared();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto* windows = TarvelWindows::of(engine);
    if (!windows || !windows->openWindow()) return 1;
    return QGuiApplication::exec();
}
