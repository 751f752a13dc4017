/*
 * Builds scene objects by QQmlComponent's two-phase creation: beginCreate, property writes,
 * completeCreate, then handover to the caller. Components stay cached by file name, while every
 * call makes a fresh object.
 */
#include "render/QuickObjectFactory.h"

#include <QtQuick3D/qquick3dobject.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcRender, "orvane.render")

namespace orvane::platform {

QuickObjectFactory::QuickObjectFactory(QQuickItem* view3D)
    : view_(view3D), engine_(qmlEngine(view3D)) {}

QuickObjectFactory::~QuickObjectFactory() = default;

QuickObject QuickObjectFactory::create(const QString& file, QQuick3DObject* parentItem,
                                       const QVariantMap& properties) {
    // A component that failed to load stays cached too, so later calls for that file warn again
    // without reloading it.
    auto& component = components_[file];
    if (!component) {
        component = std::make_unique<QQmlComponent>(
            engine_, QUrl(QStringLiteral("qrc:/qt/qml/Orvane/Render/") + file));
    }
    QQmlContext* context = view_ ? qmlContext(view_) : nullptr;
    QObject* created = component->beginCreate(context ? context : engine_->rootContext());
    auto* object = qobject_cast<QQuick3DObject*>(created);
    if (!object) {
        qCWarning(lcRender) << "cannot create" << file << component->errors();
        // Every successful beginCreate needs its completeCreate, even for an object of the wrong
        // type about to be deleted.
        if (created) component->completeCreate();
        delete created;
        return nullptr;
    }
    // A failed write is only logged; the object is still returned.
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        // QObject::setProperty turns an enumeration's key into its value.
        if (!object->setProperty(property.key().toUtf8().constData(), property.value()))
            qCWarning(lcRender) << "cannot set" << property.key() << "of" << file;
    }
    component->completeCreate();
    // Keeps the QML engine's garbage collector from deleting what the returned unique_ptr owns.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    object->setParentItem(parentItem);
    return QuickObject(object);
}

}  // namespace orvane::platform
