/*
 * Feeds the ecosystem hub with three kinds of rows: daily contracts, seasonal drops and portals.
 * Contracts are copied into the model once QML has set its properties, and their ticks live only
 * in that copy. Drops and the season title are read from the shared catalog on each call, with its
 * signals passed on so that QML reads again. A timer keeps the dated header current, independently
 * of the contracts.
 */
#include "ui/OrvaneEcosystemHubModel.h"

#include <QUrl>
#include <QVariantMap>
#include <chrono>

#include "foley/OrvaneSoundFab3Foley.h"
#include "liveops/OrvaneEcosystemPortals.h"
#include "liveops/OrvaneLiveOpsCatalog.h"
#include "replay/OrvaneDailyChallengeSeed.h"
#include "ui/KitIdentity.h"
#include "ui/OrvaneDesktopShare.h"

using orvane::detail::qstring;

OrvaneEcosystemHubModel::OrvaneEcosystemHubModel(QObject* parent) : QObject(parent) {
    auto& catalog = OrvaneLiveOpsCatalog::shared();
    // The title and the drops share one notification, so a change to either makes QML read both
    // again. With this as receiver, Qt removes the connections when the hub is destroyed.
    connect(&catalog, &OrvaneLiveOpsCatalog::seasonTitleChanged, this,
            &OrvaneEcosystemHubModel::catalogChanged);
    connect(&catalog, &OrvaneLiveOpsCatalog::dropsChanged, this,
            &OrvaneEcosystemHubModel::catalogChanged);
    // The header names today's UTC date; a minute is fine enough to follow midnight.
    dayWatch_.setInterval(std::chrono::seconds(30));
    // After midnight UTC the new date appears within about 30 seconds, at the next tick.
    connect(&dayWatch_, &QTimer::timeout, this, &OrvaneEcosystemHubModel::updateContractsHeader);
    dayWatch_.start();
    // Fills the header at once; otherwise it would be empty until the first tick.
    updateContractsHeader();
}

// Only stores the identity. The contracts are made in componentComplete, so a later change does
// not rebuild them.
void OrvaneEcosystemHubModel::setAppID(const QString& appID) {
    if (appIDText_ == appID) return;
    appIDText_ = appID;
    app_ = orvane::detail::appIDFromText(appID);
    emit appIDChanged();
}

void OrvaneEcosystemHubModel::componentComplete() {
    // Runs here and not in the constructor because appID has not been set from QML at that point.
    // An unrecognised identity leaves the contract list empty.
    if (app_) {
        const auto today =
            OrvaneDailyContractEngine::contractsForToday(*app_, std::chrono::system_clock::now());
        contracts_.assign(today.begin(), today.end());
        emit contractsChanged();
    }
    auto& catalog = OrvaneLiveOpsCatalog::shared();
    // The refresh starts even without a recognised application, since the catalog is shared and
    // does not depend on it.
    catalog.refreshFromCloudflare(catalog.endpoint(), this);
}

void OrvaneEcosystemHubModel::updateContractsHeader() {
    const QString header = QStringLiteral("Daily Studio Contracts · ") +
                           QString::fromStdString(OrvaneDailyChallengeSeed::todaySeedID(
                               std::chrono::system_clock::now()));
    // Most ticks fall on the same day and stop here, so QML is notified only when the date text
    // changes.
    if (header == contractsHeader_) return;
    contractsHeader_ = header;
    emit contractsHeaderChanged();
}

// Builds fresh maps on each read, so editing a row in QML does not reach contracts_;
// toggleContract is the way to change one. A reward of 50 reads "+50 XP".
QVariantList OrvaneEcosystemHubModel::contracts() const {
    QVariantList rows;
    for (const auto& contract : contracts_) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(contract.id)},
            {QStringLiteral("title"), QString::fromStdString(contract.title)},
            {QStringLiteral("reward"), QStringLiteral("+%1 XP").arg(contract.rewardPoints)},
            {QStringLiteral("completed"), contract.completed},
        });
    }
    return rows;
}

QString OrvaneEcosystemHubModel::dropsHeader() const {
    return QStringLiteral("Seasonal LiveOps Drops · ") +
           OrvaneLiveOpsCatalog::shared().seasonTitle();
}

QVariantList OrvaneEcosystemHubModel::drops() const {
    QVariantList rows;
    for (const auto& drop : OrvaneLiveOpsCatalog::shared().drops()) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(drop.id)},
            {QStringLiteral("title"), QString::fromStdString(drop.title)},
            {QStringLiteral("subtitle"), QString::fromStdString(drop.subtitle)},
            {QStringLiteral("badge"), QString::fromStdString(drop.badge)},
        });
    }
    return rows;
}

QVariantList OrvaneEcosystemHubModel::portals() const {
    QVariantList rows;
    for (const auto& portal : OrvaneEcosystemPortals::allDestinations()) {
        // Strict mode rejects a malformed address instead of repairing it. An address without a
        // scheme can still be valid, hence the second test below; a portal failing either gets an
        // empty url.
        const QUrl page(QString::fromStdString(portal.webPreviewURL), QUrl::StrictMode);
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(portal.id)},
            {QStringLiteral("title"), QString::fromStdString(portal.title)},
            {QStringLiteral("pitch"), QString::fromStdString(portal.doorwayPitch)},
            {QStringLiteral("icon"), QString::fromStdString(portal.icon)},
            // Only a valid address gets an "Open" link.
            {QStringLiteral("url"),
             page.isValid() && !page.scheme().isEmpty() ? page.toString() : QString()},
        });
    }
    return rows;
}

void OrvaneEcosystemHubModel::toggleContract(int index) {
    // A negative index must be caught before the cast to an unsigned type. With no contracts,
    // index 0 also stops here, as 0 >= 0.
    if (index < 0 || static_cast<std::size_t>(index) >= contracts_.size()) return;
    auto& contract = contracts_[static_cast<std::size_t>(index)];
    // Flips both ways, so a second tap reopens the contract, and the same cue plays either time.
    // The reference points into contracts_, so the next read shows the change.
    contract.completed = !contract.completed;
    emit contractsChanged();
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm,
                                        OrvaneHapticSignature::successChime);
}

bool OrvaneEcosystemHubModel::openAddress(const QString& address) {
    // Parsed as strictly as the portal rows, so an address that got no link there is refused here
    // too and returns false.
    return OrvaneDesktopShare::openUrl(QUrl(address, QUrl::StrictMode));
}
