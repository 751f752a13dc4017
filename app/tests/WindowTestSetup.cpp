// Qt Quick Test entry for the main window's interaction tests: the Tarvel module linked in, the
// stores in a temporary directory, and a helper that sends key presses with auto-repeat (which
// Qt Quick Test cannot).
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(TarvelPlugin)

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
    WindowTestSetup() {
        setenv("XDG_CONFIG_HOME", qPrintable(home_.path() + "/config"), 1);
        setenv("XDG_DATA_HOME", qPrintable(home_.path() + "/data"), 1);
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("TarvelTest", 1, 0, "TestDesktop", &keys_);
    }

private:
    QTemporaryDir home_;
    TestDesktop keys_;
};

QUICK_TEST_MAIN_WITH_SETUP(tarvel_window, WindowTestSetup)

#include "WindowTestSetup.moc"
