// Qt Quick Test entry for the main window's interaction tests: the Tarvel and Orvane.Kit modules
// linked in, the stores in a temporary directory, the kit's test types, and a helper that sends
// key presses with auto-repeat (which Qt Quick Test cannot) and reads the accessibility tree.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "KitQuickTestSupport.h"
#include "TarvelStore.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "workspace/OrvaneCloudWorkspaceSync.h"

Q_IMPORT_QML_PLUGIN(TarvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

class TestDesktop : public QObject {
    Q_OBJECT
public:
    // A press of `key` producing `text`, delivered to the window of `item` as the desktop would
    // deliver it; true when a handler accepted it.
    Q_INVOKABLE bool press(QQuickItem* item, int key, const QString& text, bool autoRepeat) {
        if (!item || !item->window()) return false;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QCoreApplication::sendEvent(item->window(), &event);
        return event.isAccepted();
    }
    // The names the desktop's accessibility bridge reads from the window of `item`: every
    // accessible object's name, depth first.
    Q_INVOKABLE QStringList accessibleNames(QQuickItem* item) {
        QStringList names;
        if (!item || !item->window()) return names;
        collect(QAccessible::queryAccessibleInterface(item->window()), names, 0);
        return names;
    }
    // The title of the blueprint the workspace holds as "stage_latest", empty when none.
    Q_INVOKABLE QString savedStageLatestTitle() const {
        TarvelStore::shared().workspace().flush();
        const auto ledger = OrvaneCloudWorkspaceSync(OrvaneAppID::halvory).currentLedger();
        const auto it = ledger.savedBlueprintsByID.find("stage_latest");
        if (it == ledger.savedBlueprintsByID.end()) return {};
        const auto blueprint = OrvaneUGCShareCodec::decode(it->second);
        return blueprint ? QString::fromStdString(blueprint->title()) : QString();
    }
    Q_INVOKABLE void release(QQuickItem* item, int key, const QString& text) {
        if (!item || !item->window()) return;
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(item->window(), &event);
    }

private:
    static void collect(QAccessibleInterface* node, QStringList& names, int depth) {
        if (!node || depth > 64) return;
        if (const QString name = node->text(QAccessible::Name); !name.isEmpty()) names << name;
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i), names, depth + 1);
    }
};

class WindowTestSetup : public QObject {
    Q_OBJECT
public:
    WindowTestSetup() : home_(orvane::test::prepareKitQuickTest()) {}

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvane::test::registerKitTestTypes(engine);
        qmlRegisterSingletonInstance("TarvelTest", 1, 0, "TestDesktop", &desktop_);
    }

private:
    std::unique_ptr<orvane::test::TemporaryDirectory> home_;
    TestDesktop desktop_;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvel_window, WindowTestSetup)

#include "WindowTestSetup.moc"
