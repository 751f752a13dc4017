/*
 * Holds the share sheet's state and turns a blueprint into a share code and a room invite. The
 * first usable blueprint is encoded once, and the text getters read from that stored package and
 * invite, returning empty strings until they exist. The application identity supplies the room
 * prefix and the portfolio entry to credit. Importing runs the other way: the typed text is
 * decoded and handed out by signal, without touching the blueprint being shared.
 */
#include "ui/OrvaneBlueprintShareSheetModel.h"

#include "blueprint/OrvaneUGCShareCodec.h"
#include "portfolio/OrvanePortfolioGraph.h"
#include "ui/KitIdentity.h"
#include "ui/KitMetaTypes.h"
#include "ui/OrvaneDesktopShare.h"

using orvane::detail::qstring;

OrvaneBlueprintShareSheetModel::OrvaneBlueprintShareSheetModel(QObject* parent) : QObject(parent) {}

void OrvaneBlueprintShareSheetModel::setAppID(const QString& appID) {
    if (appIDText_ == appID) return;
    appIDText_ = appID;
    app_ = orvane::detail::appIDFromText(appID);
    // QML may set the blueprint before the identity, in which case the invite was made with an
    // empty prefix. It is rebuilt here, while the share code does not depend on the application
    // and stays.
    if (blueprint_) invite_ = OrvaneCloudflareRoomLink::makeInvite(roomPrefix(), *blueprint_);
    emit appIDChanged();
    // The room code and preview address notify through blueprintChanged, so their bindings would
    // keep the old prefix without this.
    emit blueprintChanged();
}

QVariant OrvaneBlueprintShareSheetModel::blueprint() const {
    return blueprint_ ? QVariant::fromValue(*blueprint_) : QVariant();
}

void OrvaneBlueprintShareSheetModel::setBlueprint(const QVariant& blueprint) {
    if (blueprint_) return;
    auto value = orvane::ui::blueprintFromVariant(blueprint);
    // A value of another type is dropped without using up the single assignment, so a proper
    // blueprint can still follow.
    if (!value) return;
    // Stored before encoding because both the package and the invite are made from the stored
    // copy.
    blueprint_ = std::move(value);
    package_ = OrvaneUGCShareCodec::encode(*blueprint_);
    invite_ = OrvaneCloudflareRoomLink::makeInvite(roomPrefix(), *blueprint_);
    emit blueprintChanged();
}

// The room's letters come from the application's display name ("Halvory 3D" gives "HAL").
std::string OrvaneBlueprintShareSheetModel::roomPrefix() const {
    if (!app_) return {};
    const QString name = qstring(OrvaneAppIDs::displayName(*app_));
    return name.left(3).toStdString();
}

QString OrvaneBlueprintShareSheetModel::title() const {
    return blueprint_ ? qstring(blueprint_->title()) : QString();
}

QString OrvaneBlueprintShareSheetModel::shareCode() const {
    return package_ ? qstring(package_->shareCode) : QString();
}

QString OrvaneBlueprintShareSheetModel::compactLine() const {
    if (!package_) return {};
    return QStringLiteral(
               "Compact %1-byte share code — send by message or AirDrop so anyone can "
               "open your exact 3D setup.")
        .arg(package_->compressedBytes);
}

QString OrvaneBlueprintShareSheetModel::roomCode() const {
    return invite_ ? qstring(invite_->roomCode) : QString();
}

QString OrvaneBlueprintShareSheetModel::previewURL() const {
    return invite_ ? qstring(invite_->previewURL) : QString();
}

void OrvaneBlueprintShareSheetModel::setImportText(const QString& text) {
    if (importText_ == text) return;
    importText_ = text;
    emit importTextChanged();
}

void OrvaneBlueprintShareSheetModel::shareCodeNow() {
    if (!package_) return;
    OrvaneDesktopShare::copyText(shareCode());
    codeNote_ = QStringLiteral("Share code copied to the clipboard.");
    emit shareNoteChanged();
    // Counted only after the copy, and only if the identity was recognised; inviteNow records
    // nothing.
    recordShared();
}

void OrvaneBlueprintShareSheetModel::inviteNow() {
    if (!invite_) return;
    OrvaneDesktopShare::copyText(previewURL());
    inviteNote_ = QStringLiteral("Room link copied to the clipboard.");
    emit shareNoteChanged();
}

void OrvaneBlueprintShareSheetModel::load() {
    // The decoder gets a view into these bytes, so the array must stay alive in a local until
    // decode returns.
    const QByteArray text = importText_.toUtf8();
    auto decoded = OrvaneUGCShareCodec::decode(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!decoded) {
        setStatusBanner(QStringLiteral("Invalid or incomplete OV3D share code."));
        return;
    }
    // The import is credited to the application showing the sheet. The blueprint goes out before
    // closeRequested, so the host has it before the sheet can go away.
    recordShared();
    emit imported(QVariant::fromValue(*decoded));
    setStatusBanner(QStringLiteral("Loaded \"%1\"!").arg(qstring(decoded->title())));
    emit closeRequested();
}

void OrvaneBlueprintShareSheetModel::recordShared() {
    if (app_) (void)OrvanePortfolioGraph::shared().recordBlueprintShared(*app_);
}

void OrvaneBlueprintShareSheetModel::setStatusBanner(const QString& text) {
    // A repeated failure leaves the same text in place and sends no signal.
    if (statusBanner_ == text) return;
    statusBanner_ = text;
    emit statusBannerChanged();
}
