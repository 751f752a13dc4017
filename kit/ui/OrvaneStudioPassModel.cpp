/*
 * Turns one recorded portfolio visit into text and lists that QML can bind to. The QML engine sets
 * appID and then calls componentComplete, which parses the text, records the visit and stores the
 * snapshot it gets back. The getters build their rows from that snapshot at each read and give
 * empty results until it exists.
 */
#include "ui/OrvaneStudioPassModel.h"

#include <QUrl>
#include <QVariantMap>

#include "portfolio/OrvanePortfolioGraph.h"
#include "ui/KitIdentity.h"
#include "ui/OrvaneDesktopShare.h"

using orvane::detail::qstring;

OrvaneStudioPassModel::OrvaneStudioPassModel(QObject* parent) : QObject(parent) {}

void OrvaneStudioPassModel::setAppID(const QString& appID) {
    if (appIDText_ == appID) return;
    // A change after completion updates only this text; the visit and the snapshot still belong to
    // the earlier value.
    appIDText_ = appID;
    emit appIDChanged();
}

void OrvaneStudioPassModel::componentComplete() {
    // The visit waits until here because appID is still empty in the constructor. Text that parses
    // to no application records no visit and leaves the snapshot unset.
    const auto app = orvane::detail::appIDFromText(appIDText_);
    if (!app) return;
    snapshot_ = OrvanePortfolioGraph::shared().recordVisit(*app);
    emit snapshotChanged();
}

QString OrvaneStudioPassModel::unlockedLine() const {
    if (!snapshot_) return {};
    return QStringLiteral(
               "%1 of %2 cross-app studio finishes unlocked via private iCloud Sync. "
               "Zero ads, zero tracking.")
        .arg(snapshot_->unlockedCount)
        .arg(snapshot_->rewards.size());
}

QVariantList OrvaneStudioPassModel::rewards() const {
    QVariantList rows;
    if (!snapshot_) return rows;
    for (const auto& reward : snapshot_->rewards) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(reward.id)},
            {QStringLiteral("title"), QString::fromStdString(reward.rewardTitle)},
            {QStringLiteral("requirement"), QString::fromStdString(reward.requirementText)},
            {QStringLiteral("target"), qstring(OrvaneAppIDs::displayName(reward.targetApp))},
            {QStringLiteral("unlocked"), reward.isUnlocked},
        });
    }
    return rows;
}

QVariantList OrvaneStudioPassModel::cards() const {
    QVariantList rows;
    if (!snapshot_) return rows;
    for (const auto& card : snapshot_->discoveryCards) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(card.id)},
            {QStringLiteral("name"), qstring(OrvaneAppIDs::displayName(card.app))},
            {QStringLiteral("icon"), qstring(OrvaneAppIDs::iconSymbol(card.app))},
            {QStringLiteral("perk"), QString::fromStdString(card.perkSubtitle)},
            {QStringLiteral("url"), QString::fromStdString(card.appStoreURL)},
        });
    }
    return rows;
}

bool OrvaneStudioPassModel::openCard(const QString& address) {
    // StrictMode turns a malformed address into an invalid QUrl instead of letting Qt repair it
    // into a different one.
    return OrvaneDesktopShare::openUrl(QUrl(address, QUrl::StrictMode));
}
