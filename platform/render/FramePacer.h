#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>

class QQuickItem;
class QQuickWindow;

namespace orvane::platform {

// When the next frame of a continuously animated window may be asked for, in seconds on one
// clock: never while the frame asked for last is still on its way to the screen, and on the
// display's pace otherwise. Requests fall due one refresh apart, counted from when the last one
// fell due rather than from when it came: a request that a timer delivers late (timers count
// whole milliseconds, and the event loop may be busy) does not push every later frame back, so
// frames come at the display's own rate and never faster. A request late by a whole refresh or
// more (a slow frame) starts the pace anew from itself, so no burst of frames makes up for it.
// Plain logic; FramePacer drives it.
class FrameSchedule final {
public:
    // `refreshInterval` in seconds; a value that is not positive and finite means 60 Hz.
    explicit FrameSchedule(double refreshInterval);

    void setRefreshInterval(double refreshInterval);
    [[nodiscard]] double refreshInterval() const { return interval_; }

    // A frame was asked for at `now`, its scene brought up to date.
    void frameRequested(double now);
    // The window put a frame on screen.
    void frameShown();

    [[nodiscard]] bool frameInFlight() const { return inFlight_; }
    // How long after `now` the next frame may be asked for: 0 when at once; infinity while the
    // frame asked for last is in flight (its end decides).
    [[nodiscard]] double delayAt(double now) const;

private:
    double interval_ = 1.0 / 60.0;
    double nextDue_ = 0.0;  // when the next request falls due, once one was made
    bool requested_ = false;
    bool inFlight_ = false;
};

// Keeps a window that shows continuous animation rendering one frame after another without
// ever making its GUI thread wait for the renderer.
//
// Qt's threaded render loop hands each frame to the render thread in a synchronisation step
// that blocks the GUI thread until the render thread is free, and any change to the scene asks
// for such a step. A window that changes its scene as soon as a frame is prepared therefore keeps
// its GUI thread blocked for nearly the whole of every frame whenever frames take longer than a
// display refresh: input and accessibility calls then wait for frames. The pacer brings the scene
// up to date and asks for the next frame only once the render thread has put the current one on
// screen, and on the display's pace (FrameSchedule), so the synchronisation finds the render
// thread idle and the animation keeps up with the display without ever outrunning it. A
// window that is not exposed (minimised, unmapped or hidden) renders nothing and is asked for
// nothing; it resumes when it is exposed again.
//
// frame() is emitted on the GUI thread when the next frame is asked for; what its slots change
// is synchronised into that frame. GUI thread only.
class FramePacer final : public QObject {
    Q_OBJECT
public:
    // Paces `window`, whose `content` (a View3D) is redrawn every frame.
    FramePacer(QQuickWindow* window, QQuickItem* content, QObject* parent = nullptr);

    // Qt answers a window's update request only some milliseconds after it is made, to leave
    // its event loop idle time to gather system events. The pacer asks for a frame only once the
    // previous one is on screen and the events that came meanwhile are handled, so that pause
    // only keeps the render thread idle between frames; this makes the process answer update
    // requests at once. Call before the QGuiApplication exists; a value the user set is kept.
    static void answerUpdateRequestsAtOnce();

signals:
    void frame();

private:
    void frameSynchronizing();
    void frameShown(std::uint64_t frame);
    void scheduleFrame();
    void requestFrame();
    void updateRefreshInterval();
    [[nodiscard]] double now() const;

    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> content_;
    FrameSchedule schedule_;
    QElapsedTimer clock_;
    QTimer nextFrame_;
    // Frames are numbered by their synchronisation, counted on the GUI thread as it starts each
    // one; the render thread notes the number of the frame it renders and hands it back with
    // the frame's end, so the end of an older frame is not taken for the end of the one asked for.
    std::atomic<std::uint64_t> synchronised_{0};
    std::uint64_t rendering_ = 0;  // render thread only
    std::uint64_t requested_ = 0;  // the frame carrying the last request; 0 until it starts
    bool requestPending_ = false;
};

}  // namespace orvane::platform
