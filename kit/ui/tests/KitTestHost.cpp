#include "KitTestHost.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

#include "blueprint/Orvane3DBlueprint.h"
#include "foley/OrvaneSoundFab3Foley.h"
#include "portfolio/OrvanePortfolioGraph.h"
#include "ui/KitMetaTypes.h"

KitTestHost::KitTestHost(QObject* parent) : QObject(parent) {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

KitTestHost::~KitTestHost() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QVariant KitTestHost::blueprint() {
    ++makeBlueprintCalls_;
    emit changed();
    return QVariant::fromValue(Orvane3DBlueprint(
        1, BlueprintSceneKind::defenseArena, "Electric Festival", "Electric Festival",
        {{"bpm", 128.0}, {"hazeDensity", 0.55}}, {{"bonjour", false}},
        {BlueprintPlacedNode("fab_tl_truss_arch", 0, 0, -2, 0, 1),
         BlueprintPlacedNode("fab_tl_line_array", -4, 0, 1, 0, 1),
         BlueprintPlacedNode("fab_tl_line_array", 4, 0, 1, 0, 1)}));
}

void KitTestHost::applyBlueprintValue(const QVariant& blueprint) {
    const auto value = orvane::detail::blueprintFromVariant(blueprint);
    if (!value) return;
    ++importCalls_;
    importedTitle_ = QString::fromStdString(value->title());
    importedPreset_ = QString::fromStdString(value->presetID());
    emit changed();
}

void KitTestHost::handleVoiceValue(const QVariant& command) {
    const auto value = orvane::detail::voiceCommandFromVariant(command);
    if (!value) return;
    ++voiceCalls_;
    lastActionID_ = QString::fromStdString(value->actionID);
    emit changed();
}

QString KitTestHost::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

int KitTestHost::foleyCursor(const QString& cue) const {
    const auto parsed = SoundFab3FoleyCues::fromRawValue(cue.toStdString());
    if (!parsed) return -1;
    return static_cast<int>(OrvaneSoundFab3Foley::shared().roundRobinCursor(*parsed).value_or(99));
}

QString KitTestHost::goldenShareCode() const {
    return QStringLiteral(
        "OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5"
        "BPCw8Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP");
}

bool KitTestHost::fileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

QString KitTestHost::screenshotDirectory() const {
    return qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
}

QStringList KitTestHost::visitedApps() const {
    QStringList apps;
    for (const auto& app : OrvanePortfolioGraph::shared().currentProfile().visitedApps)
        apps.append(QString::fromStdString(app));
    return apps;
}

void KitTestHost::openUrl(const QUrl& url) {
    openedUrls_.append(url.toString());
    emit changed();
}
