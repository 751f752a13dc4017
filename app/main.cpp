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
Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

int main(int argc, char* argv[]) {
    // Dark controls in the kit's sheets, unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_MATERIAL_THEME"))
        qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarvel 3D"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvel3d"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Tarvel/icons/tarvel3d.svg")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    (void)TarvelStore::shared();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto* windows = TarvelWindows::of(engine);
    if (!windows || !windows->openWindow()) return 1;
    return QGuiApplication::exec();
}
