// Tarvel 3D: opens the first window on the shared rig store; Ctrl+N opens more.
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include "TarvelDmxInput.h"
#include "TarvelStore.h"
#include "TarvelWindows.h"
#include "render/FrameMemory.h"
#include "render/FramePacer.h"

// Both QML modules are linked in statically. These references keep the linker from dropping their
// plugins, which the QML imports need at run time.
Q_IMPORT_QML_PLUGIN(TarvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

int main(int argc, char* argv[]) {
    // Dark controls in the kit's sheets, unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_MATERIAL_THEME"))
        qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    orvane::platform::FramePacer::answerUpdateRequestsAtOnce();
    orvane::platform::keepFrameMemoryMapped();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarvel 3D"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvel3d"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Tarvel/icons/tarvel3d.svg")));
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, so this
    // stands well ahead of the engine.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Tarvel 3D: the stage rig in 3D."));
    options.addHelpOption();
    const QCommandLineOption universeOption(
        QStringLiteral("dmx-universe"),
        QStringLiteral("Start with DMX input on, listening to OLA universe <N>."),
        QStringLiteral("N"));
    const QCommandLineOption addressOption(QStringLiteral("dmx-address"),
                                           QStringLiteral("The rig's DMX start address <A> (1-%1).")
                                               .arg(TarvelDmxPatch::lastStartAddress),
                                           QStringLiteral("A"));
    options.addOptions({universeOption, addressOption});
    // Ends the process itself on --help or an unknown option, so nothing below runs in those
    // cases.
    options.process(app);
    // Keeps "not given" (null) apart from "not a number" (-1). Both range checks refuse -1, so
    // "--dmx-universe abc" stops with an error instead of being taken as absent.
    const auto number = [&](const QCommandLineOption& option) -> std::optional<long long> {
        if (!options.isSet(option)) return std::nullopt;
        bool ok = false;
        const long long value = options.value(option).toLongLong(&ok);
        return ok ? std::optional(value) : std::optional<long long>(-1);
    };
    const auto universeValue = number(universeOption);
    const auto addressValue = number(addressOption);
    const auto universe = universeValue ? TarvelDmxPatch::universe(*universeValue) : std::nullopt;
    const auto address = addressValue ? TarvelDmxPatch::startAddress(*addressValue) : std::nullopt;
    // Given but out of range. Leaving here, before the DMX input is touched, means a mistyped
    // option changes no settings.
    if (universeValue && !universe) {
        qCritical("tarvel3d: --dmx-universe wants a universe number within 0-4294967295");
        return 2;
    }
    if (addressValue && !address) {
        qCritical("tarvel3d: --dmx-address: %s", TarvelDmxPatch::startAddressRule().c_str());
        return 2;
    }

    (void)TarvelStore::shared();
    auto& dmx = TarvelDmxInput::shared();
    // An option that was not given keeps the input's present value: "--dmx-address 101" alone
    // moves the start address, leaves the universe as it is and does not switch DMX on.
    if (universe || address)
        dmx.configure(universe.value_or(static_cast<unsigned>(dmx.universe())),
                      address.value_or(dmx.startAddress()));
    // Switched on after configure, so that listening starts on the requested universe.
    if (universe) dmx.setEnabled(true);
    QQmlApplicationEngine engine;
    // Must precede TarvelWindows::of, which imports the Tarvel module from this path.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto* windows = TarvelWindows::of(engine);
    if (!windows || !windows->openWindow()) return 1;
    return QGuiApplication::exec();
}
