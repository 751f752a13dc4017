// Runs one of the kit's QML test files with the real kit: the Orvane.Kit module, the shared
// portfolio over the file stores (in private directories of this run, so every run starts with
// nothing stored), the real foley player and reel exporter. Each test file runs in its own
// process, so the shared instances start fresh too. KitTestHost stands in for the host's store.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QQmlEngine>

#include "KitQuickTestSupport.h"
#include "KitTestHost.h"

Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

namespace {

class KitTestSetup final : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvane::test::registerKitTestTypes(engine);
        qmlRegisterType<KitTestHost>("Orvane.Kit.Testing", 1, 0, "KitTestHost");
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto home = orvane::test::prepareKitQuickTest();
    KitTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "orvane_kit_ui", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "KitQuickTestMain.moc"
