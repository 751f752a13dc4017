// Runs one of the kit's QML test files with the real kit: the Orvane.Kit module, the shared
// portfolio over the file stores (in private XDG directories of this run, so every run starts
// with nothing stored), the real foley player and reel exporter. Each test file runs in its own
// process, so the shared instances start fresh too.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <cstdlib>

#include "KitTestHost.h"
#include "LocalHttpServer.h"

Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

namespace {

class KitTestSetup final : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterType<KitTestHost>("Orvane.Kit.Testing", 1, 0, "KitTestHost");
        qmlRegisterType<LocalHttpServer>("Orvane.Kit.Testing", 1, 0, "LocalHttpServer");
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Every file the kit writes lands in this run's own directory, removed at exit.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString path = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(path);
        ::setenv(variable, QDir::toNativeSeparators(path).toLocal8Bit().constData(), 1);
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ::setenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark", 1);
    KitTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "orvane_kit_ui", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "KitQuickTestMain.moc"
