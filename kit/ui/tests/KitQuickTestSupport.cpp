/*
 * Sets up the process and the QML engine for a Qt Quick test. The environment variables and the
 * style come first because later code reads them as it starts; the test types follow once an
 * engine exists.
 */
#include "KitQuickTestSupport.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickStyle>
#include <cstdlib>

#include "KitTestDesktop.h"
#include "LocalHttpServer.h"

namespace orvane::test {

std::unique_ptr<TemporaryDirectory> prepareKitQuickTest() {
    auto home = std::make_unique<TemporaryDirectory>();
    // Each variable's name is also its path inside the home, which keeps the three directories
    // apart.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString path = QString::fromStdString(home->filePath(variable));
        QDir().mkpath(path);
        qputenv(variable, QDir::toNativeSeparators(path).toLocal8Bit());
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    return home;
}

void registerKitTestTypes(QQmlEngine* engine) {
    // Where the static Orvane.Kit module keeps its files.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterType<KitTestDesktop>("Orvane.Kit.Testing", 1, 0, "KitTestDesktop");
    qmlRegisterType<LocalHttpServer>("Orvane.Kit.Testing", 1, 0, "LocalHttpServer");
}

}  // namespace orvane::test
