/*
 * Holds no state of its own: reads and writes go straight to the shared catalog, and the catalog's
 * three signals are passed on as this object's own, so QML bindings also follow changes made to
 * the catalog from elsewhere.
 */
#include "ui/OrvaneLiveOps.h"

#include "liveops/OrvaneLiveOpsCatalog.h"

OrvaneLiveOps::OrvaneLiveOps(QObject* parent) : QObject(parent) {
    auto& catalog = OrvaneLiveOpsCatalog::shared();
    connect(&catalog, &OrvaneLiveOpsCatalog::endpointChanged, this,
            &OrvaneLiveOps::endpointChanged);
    connect(&catalog, &OrvaneLiveOpsCatalog::seasonTitleChanged, this,
            &OrvaneLiveOps::seasonTitleChanged);
    connect(&catalog, &OrvaneLiveOpsCatalog::refreshFinished, this,
            &OrvaneLiveOps::refreshFinished);
}

QUrl OrvaneLiveOps::endpoint() const {
    return OrvaneLiveOpsCatalog::shared().endpoint();
}

void OrvaneLiveOps::setEndpoint(const QUrl& endpoint) {
    OrvaneLiveOpsCatalog::shared().setEndpoint(endpoint);
}

QString OrvaneLiveOps::seasonTitle() const {
    return OrvaneLiveOpsCatalog::shared().seasonTitle();
}
