#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>

// The shared live-ops catalog's fetch address and refresh outcome, for QML. The address is the
// hub host build setting's; a test points it at a local server.
class OrvaneLiveOps final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl endpoint READ endpoint WRITE setEndpoint NOTIFY endpointChanged)
    Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY seasonTitleChanged)

public:
    explicit OrvaneLiveOps(QObject* parent = nullptr);

    [[nodiscard]] QUrl endpoint() const;
    void setEndpoint(const QUrl& endpoint);
    [[nodiscard]] QString seasonTitle() const;

signals:
    void endpointChanged();
    void seasonTitleChanged();
    void refreshFinished(bool applied);
};
