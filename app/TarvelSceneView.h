#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "TarvelCameraOrbit.h"
#include "TarvelStageCoordinator.h"

namespace orvane::platform {
class FramePacer;
class SceneMirror;
}  // namespace orvane::platform
class QQuickWindow;

// The live stage of one window: owns the window's stage coordinator and the mirror of its scene
// into the View3D given as `view3D`, and ticks both once per rendered frame. The window renders
// continuously while it is on screen, paced so that its GUI thread never waits for the renderer
// and frames never come faster than the display refreshes; a window off screen renders nothing.
//
// All windows share the one store. Only the oldest stage view whose window is on screen advances
// the store's simulated time, so the rig animates at its tempo however many windows show it and
// whichever of them are minimised; the others only follow it.
class TarvelSceneView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view3D READ view3D WRITE setView3D NOTIFY view3DChanged)
    Q_PROPERTY(bool beamsVisible READ beamsVisible WRITE setBeamsVisible NOTIFY beamsVisibleChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameCountChanged)
    Q_PROPERTY(bool stepsStore READ stepsStore NOTIFY frameCountChanged)

public:
    explicit TarvelSceneView(QObject* parent = nullptr);
    ~TarvelSceneView() override;

    [[nodiscard]] QQuickItem* view3D() const { return view3D_; }
    void setView3D(QQuickItem* view);
    [[nodiscard]] bool beamsVisible() const { return beamsVisible_; }
    // Hides the six beams (for measuring what they cost); the rig itself is unchanged.
    void setBeamsVisible(bool visible);
    // Draws the stage as for a software rasteriser or as for hardware, whatever renders it (for
    // measuring what each look costs).
    void setSoftwareLook(bool software);
    // Frames this view has ticked.
    [[nodiscard]] int frameCount() const { return frameCount_; }
    // Whether this view is the one that advances the shared store's time.
    [[nodiscard]] bool stepsStore() const;
    // Whether this view's window is on screen: exposed, neither minimised nor hidden.
    [[nodiscard]] bool isShowing() const;

    // Pointer camera control, in pixels of drag and wheel steps.
    Q_INVOKABLE void orbit(double dx, double dy);
    Q_INVOKABLE void pan(double dx, double dy);
    Q_INVOKABLE void zoom(double steps);
    Q_INVOKABLE void resetCamera();

    [[nodiscard]] TarvelStageCoordinator* coordinator() const { return coordinator_.get(); }

signals:
    void view3DChanged();
    void beamsVisibleChanged();
    void frameCountChanged();
    // After the first frame this view ticked.
    void firstFrameTicked();

private:
    void attachWindow(QQuickWindow* window);
    void tick();

    QPointer<QQuickItem> view3D_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<orvane::platform::FramePacer> pacer_;
    std::unique_ptr<TarvelStageCoordinator> coordinator_;
    std::unique_ptr<TarvelCameraOrbit> orbit_;
    std::unique_ptr<orvane::platform::SceneMirror> mirror_;
    bool beamsVisible_ = true;
    int frameCount_ = 0;
};
