#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <optional>

#include "portfolio/PortfolioGraphSnapshot.h"

// The studio pass's state: built once, it records a visit of the current application in the
// shared portfolio and keeps the evaluated snapshot for its whole life (later events show at the
// next building). Cards open the application's store page in the default browser.
class OrvaneStudioPassModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY appIDChanged)
    Q_PROPERTY(QString unlockedLine READ unlockedLine NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList rewards READ rewards NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY snapshotChanged)

public:
    explicit OrvaneStudioPassModel(QObject* parent = nullptr);

    [[nodiscard]] QString appID() const { return appIDText_; }
    void setAppID(const QString& appID);
    [[nodiscard]] QString unlockedLine() const;
    [[nodiscard]] QVariantList rewards() const;
    [[nodiscard]] QVariantList cards() const;

    Q_INVOKABLE bool openCard(const QString& address);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void appIDChanged();
    void snapshotChanged();

private:
    QString appIDText_;
    std::optional<PortfolioGraphSnapshot> snapshot_;
};
