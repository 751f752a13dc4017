#pragma once

#include <QMetaType>
#include <QString>

// One device found by browsing: `id` and `name` are both the advertised service name.
// Compared field by field.
struct BonjourPeerSummary final {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
public:
    QString id;
    QString name;

    bool operator==(const BonjourPeerSummary&) const = default;
};
