#include "TarvelSceneView.h"

#include <QElapsedTimer>
#include <QQuickWindow>

#include "TarvelResources.h"
#include "TarvelStageClock.h"
#include "TarvelStore.h"
#include "render/FramePacer.h"
#include "render/SceneMirror.h"

namespace {

// Renderer time in seconds since the application started, never 0 (0 means "no frame yet").
double rendererTime() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return 1.0 + static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

TarvelSceneView::TarvelSceneView(QObject* parent) : QObject(parent) {
    TarvelStageClock::shared().join(this, [this] { return isShowing(); });
}

TarvelSceneView::~TarvelSceneView() {
    TarvelStageClock::shared().leave(this);
    pacer_.reset();
    // The mirror's objects belong to the view; drop them before it goes.
    mirror_.reset();
}

bool TarvelSceneView::stepsStore() const {
    return TarvelStageClock::shared().steps(this);
}

bool TarvelSceneView::isShowing() const {
    return window_ && window_->isExposed() && window_->visibility() != QWindow::Minimized &&
           window_->visibility() != QWindow::Hidden;
}

void TarvelSceneView::setView3D(QQuickItem* view) {
    if (view == view3D_) return;
    if (view3D_) return;  // a stage view drives one View3D for its whole life
    view3D_ = view;
    emit view3DChanged();
    if (!view) return;
    coordinator_ = std::make_unique<TarvelStageCoordinator>(TarvelStore::shared(),
                                                            TarvelResources::loadFabAsset);
    coordinator_->buildScene();
    orbit_ = std::make_unique<TarvelCameraOrbit>(coordinator_->cameraNode(),
                                                 orvane::scene::Vec3{0.0f, 2.0f, 0.0f});
    setBeamsVisible(beamsVisible_);
    mirror_ = std::make_unique<orvane::platform::SceneMirror>(view, coordinator_->scene());
    connect(view, &QQuickItem::windowChanged, this, &TarvelSceneView::attachWindow);
    attachWindow(view->window());
}

void TarvelSceneView::setBeamsVisible(bool visible) {
    const bool changed = visible != beamsVisible_;
    beamsVisible_ = visible;
    if (coordinator_) {
        // Hidden beams are detached from the graph; the coordinator keeps animating them.
        auto& root = *coordinator_->scene().rootNode();
        for (const auto& beam : coordinator_->beamNodes()) {
            if (visible && !beam->parent())
                root.addChild(beam);
            else if (!visible)
                beam->removeFromParent();
        }
    }
    if (changed) emit beamsVisibleChanged();
}

void TarvelSceneView::setSoftwareLook(bool software) {
    if (mirror_) mirror_->setSoftwareLook(software);
}

void TarvelSceneView::orbit(double dx, double dy) {
    if (orbit_) orbit_->orbit(dx, dy);
}

void TarvelSceneView::pan(double dx, double dy) {
    if (orbit_) orbit_->pan(dx, dy);
}

void TarvelSceneView::zoom(double steps) {
    if (orbit_) orbit_->zoom(steps);
}

void TarvelSceneView::resetCamera() {
    if (orbit_) orbit_->reset();
}

void TarvelSceneView::attachWindow(QQuickWindow* window) {
    if (window == window_) return;
    pacer_.reset();
    window_ = window;
    if (!window) return;
    // The pacer's frame comes once per rendered frame on the GUI thread, before the scene is
    // synchronised to the renderer, so what the tick changes shows in that very frame.
    pacer_ = std::make_unique<orvane::platform::FramePacer>(window, view3D_);
    connect(pacer_.get(), &orvane::platform::FramePacer::frame, this, &TarvelSceneView::tick);
}

void TarvelSceneView::tick() {
    if (!coordinator_ || !window_) return;
    coordinator_->frameTick(rendererTime(), stepsStore());
    mirror_->push();
    ++frameCount_;
    emit frameCountChanged();
    if (frameCount_ == 1) emit firstFrameTicked();
}
