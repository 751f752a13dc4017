#pragma once

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuick3DObject;
class QQuickItem;

Q_DECLARE_LOGGING_CATEGORY(lcRender)

namespace orvane::platform {

// A Qt Quick 3D object the mirror owns; deleting it takes it out of the scene.
using QuickObject = std::unique_ptr<QQuick3DObject>;

// Creates the Qt Quick 3D objects of a mirror from the QML files compiled into this library (the
// module Orvane.Render, checked by its qmllint target), in the QML context of the View3D the
// mirror draws into. Each file is loaded once. GUI thread only.
class QuickObjectFactory final {
public:
    // `view3D` is the View3D item; objects are created in its QML context, or in its engine's
    // root context when it has none. The view must outlive the factory.
    explicit QuickObjectFactory(QQuickItem* view3D);
    ~QuickObjectFactory();
    QuickObjectFactory(const QuickObjectFactory&) = delete;
    QuickObjectFactory& operator=(const QuickObjectFactory&) = delete;

    // The engine that created the view, or null when the view was not created by QML.
    [[nodiscard]] QQmlEngine* engine() const { return engine_; }

    // Creates the object that the library's QML file `file` (a name such as "SceneNode.qml")
    // declares, owned by the caller and placed under `parentItem`. Each of `properties` is set
    // before the object completes, so before Qt Quick 3D first reads it (a custom material's
    // shaders, for one); an enumeration may be given by its key ("NoCulling"). Null, with a
    // warning, when the file does not make a Qt Quick 3D object.
    [[nodiscard]] QuickObject create(const QString& file, QQuick3DObject* parentItem,
                                     const QVariantMap& properties = {});

private:
    QPointer<QQuickItem> view_;
    QQmlEngine* engine_;
    std::map<QString, std::unique_ptr<QQmlComponent>> components_;
};

}  // namespace orvane::platform
