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

QuickObject QuickObjectFactory::create(const QString& body, QQuick3DObject* parentItem) {
    const QString source = QStringLiteral("import QtQuick\nimport QtQuick3D\n") + body;
    auto& component = components_[source];
    if (!component) {
        component = std::make_unique<QQmlComponent>(engine_);
        component->setData(source.toUtf8(), QUrl());
    }
    QQmlContext* context = view_ ? qmlContext(view_) : nullptr;
    QObject* created = component->create(context ? context : engine_->rootContext());
    auto* object = qobject_cast<QQuick3DObject*>(created);
    if (!object) {
        qCWarning(lcRender) << "cannot create" << body << component->errors();
        delete created;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    object->setParentItem(parentItem);
    return QuickObject(object);
}

}  // namespace orvane::platform
