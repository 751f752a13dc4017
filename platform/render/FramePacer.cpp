#include "render/FramePacer.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>
#include <limits>

namespace orvane::platform {

FrameSchedule::FrameSchedule(double refreshInterval) {
    setRefreshInterval(refreshInterval);
}

void FrameSchedule::setRefreshInterval(double refreshInterval) {
    interval_ =
        std::isfinite(refreshInterval) && refreshInterval > 0.0 ? refreshInterval : 1.0 / 60.0;
}

void FrameSchedule::frameRequested(double now) {
    const bool onPace = requested_ && now < nextDue_ + interval_;
    nextDue_ = (onPace ? nextDue_ : now) + interval_;
    requested_ = true;
    inFlight_ = true;
}

void FrameSchedule::frameShown() {
    inFlight_ = false;
}

double FrameSchedule::delayAt(double now) const {
    if (inFlight_) return std::numeric_limits<double>::infinity();
    if (!requested_) return 0.0;
    const double wait = nextDue_ - now;
    return wait > 0.0 ? wait : 0.0;
}

FramePacer::FramePacer(QQuickWindow* window, QQuickItem* content, QObject* parent)
    : QObject(parent), window_(window), content_(content), schedule_(0.0) {
    clock_.start();
    nextFrame_.setSingleShot(true);
    nextFrame_.setTimerType(Qt::PreciseTimer);
    connect(&nextFrame_, &QTimer::timeout, this, &FramePacer::requestFrame);
    if (!window) return;
    updateRefreshInterval();
    connect(window, &QWindow::screenChanged, this, &FramePacer::updateRefreshInterval);
    // afterAnimating comes on the GUI thread as a frame starts, before its synchronisation;
    // afterSynchronizing and frameSwapped come on the render thread, the first while the GUI
    // thread still waits for the synchronisation, the second once the frame is on screen. A frame
    // with nothing to draw is synchronised but never swapped, which the numbering allows for.
    connect(window, &QQuickWindow::afterAnimating, this, &FramePacer::frameSynchronizing,
            Qt::DirectConnection);
    connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] { rendering_ = synchronised_.load(); }, Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            const std::uint64_t frame = rendering_;
            QMetaObject::invokeMethod(
                this, [this, frame] { frameShown(frame); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // A window that is not exposed renders its first frame on its own when it is exposed; that
    // frame carries this request and its end sets the pace.
    requestFrame();
}

void FramePacer::answerUpdateRequestsAtOnce() {
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

double FramePacer::now() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void FramePacer::updateRefreshInterval() {
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 0.0;
    schedule_.setRefreshInterval(rate > 0.0 ? 1.0 / rate : 0.0);
}

void FramePacer::frameSynchronizing() {
    const std::uint64_t frame = synchronised_.fetch_add(1) + 1;
    if (requestPending_) {
        requestPending_ = false;
        requested_ = frame;
    }
}

void FramePacer::frameShown(std::uint64_t frame) {
    if (requested_ == 0 || frame < requested_) return;
    requested_ = 0;
    schedule_.frameShown();
    scheduleFrame();
}

void FramePacer::scheduleFrame() {
    const double delay = schedule_.delayAt(now());
    if (std::isinf(delay)) return;
    if (delay > 0.0)
        nextFrame_.start(static_cast<int>(std::ceil(delay * 1000.0)));
    else
        requestFrame();
}

void FramePacer::requestFrame() {
    nextFrame_.stop();
    if (!window_) return;
    schedule_.frameRequested(now());
    requestPending_ = true;
    // Off screen nothing is drawn; the frame the window draws when it is exposed again carries
    // this request.
    if (!window_->isExposed()) return;
    emit frame();
    // The 3D content is redrawn every frame even when nothing in it changed, so the frame is
    // always rendered and shown, and its end always asks for the next.
    if (content_) content_->update();
    window_->update();
}

}  // namespace orvane::platform
