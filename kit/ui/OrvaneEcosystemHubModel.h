#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <optional>
#include <vector>

#include "liveops/OrvaneDailyContractEngine.h"
#include "portfolio/OrvaneAppID.h"

// The ecosystem hub's state: the day's three contracts for the current application (made when
// the hub is built, all open; a tap flips one and plays the confirm cue), the shared live-ops
// catalog's season and drops (a refresh from the catalog's endpoint starts when the hub is built
// and is cancelled if the hub goes first), and the portals. The contracts header follows the UTC
// day while the hub stays open; the rows keep the day they were made on.
class OrvaneEcosystemHubModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY appIDChanged)
    Q_PROPERTY(QString contractsHeader READ contractsHeader NOTIFY contractsHeaderChanged)
    Q_PROPERTY(QVariantList contracts READ contracts NOTIFY contractsChanged)
    Q_PROPERTY(QString dropsHeader READ dropsHeader NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList drops READ drops NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList portals READ portals CONSTANT)

public:
    explicit OrvaneEcosystemHubModel(QObject* parent = nullptr);

    [[nodiscard]] QString appID() const { return appIDText_; }
    void setAppID(const QString& appID);
    [[nodiscard]] QString contractsHeader() const { return contractsHeader_; }
    [[nodiscard]] QVariantList contracts() const;
    [[nodiscard]] QString dropsHeader() const;
    [[nodiscard]] QVariantList drops() const;
    [[nodiscard]] QVariantList portals() const;

    Q_INVOKABLE void toggleContract(int index);
    // Opens a portal's page in the default browser.
    Q_INVOKABLE bool openAddress(const QString& address);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void appIDChanged();
    void contractsHeaderChanged();
    void contractsChanged();
    void catalogChanged();

private:
    void updateContractsHeader();

    QString appIDText_;
    std::optional<OrvaneAppID> app_;
    std::vector<DailyStudioContract> contracts_;
    QString contractsHeader_;
    QTimer dayWatch_;
};
