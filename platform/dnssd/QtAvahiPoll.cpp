/*
 * Implements Avahi's watch and timeout functions on Qt objects. Avahi calls through the table
 * filled in the QtAvahiPoll constructor; a watch becomes a pair of socket notifiers and a timeout
 * a timer, whose signals call Avahi back. Avahi holds the raw AvahiWatch and AvahiTimeout pointers
 * until it passes them to watchFree() or timeoutFree(), which delete them.
 */
#include "dnssd/QtAvahiPoll.h"

#include <avahi-common/timeval.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <limits>

// Avahi declares these opaque; the poll implementation defines them.
struct AvahiWatch {
    int fd;
    AvahiWatchEvent wanted;
    // Last event delivered, not the current socket state; watchGetEvents() returns it.
    AvahiWatchEvent happened;
    AvahiWatchCallback callback;
    void* userdata;
    QSocketNotifier* readable;
    QSocketNotifier* writable;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback;
    void* userdata;
    QTimer* timer;
};

namespace orvane::platform {
namespace {

// Avahi may free a watch or timeout from inside its own callback, which runs inside a Qt signal
// of the notifier or timer; the Qt objects are therefore released with deleteLater and the
// lambdas never touch their watch or timeout after calling back.
void fire(AvahiWatch* watch, AvahiWatchEvent event) {
    watch->happened = event;
    watch->callback(watch, watch->fd, event, watch->userdata);
}

void applyEvents(AvahiWatch* watch, AvahiWatchEvent events) {
    watch->wanted = events;
    // Hang-ups and errors on a socket show up as readability, so the read notifier covers them
    // too.
    watch->readable->setEnabled((events & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR)) !=
                                0);
    watch->writable->setEnabled((events & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
    auto* watch = new AvahiWatch{fd,
                                 events,
                                 static_cast<AvahiWatchEvent>(0),
                                 callback,
                                 userdata,
                                 new QSocketNotifier(fd, QSocketNotifier::Read),
                                 new QSocketNotifier(fd, QSocketNotifier::Write)};
    QObject::connect(watch->readable, &QSocketNotifier::activated,
                     [watch] { fire(watch, AVAHI_WATCH_IN); });
    QObject::connect(watch->writable, &QSocketNotifier::activated,
                     [watch] { fire(watch, AVAHI_WATCH_OUT); });
    // New notifiers start enabled. Without this, a watch for input alone would also be called for
    // output whenever the socket can be written, which is nearly always.
    applyEvents(watch, events);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
    applyEvents(watch, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
    return watch->happened;
}

void watchFree(AvahiWatch* watch) {
    for (QSocketNotifier* notifier : {watch->readable, watch->writable}) {
        notifier->setEnabled(false);
        // The notifiers outlive the watch until the event loop deletes them, so the lambdas
        // holding its pointer must be cut off first.
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
    delete watch;
}

void armTimer(AvahiTimeout* timeout, const struct timeval* when) {
    // Avahi passes null for a timeout that should exist but stay idle; timeoutUpdate() can arm it
    // later.
    if (when == nullptr) {
        timeout->timer->stop();
        return;
    }
    // avahi_age is negative for a moment in the future.
    const AvahiUsec dueInUsec = -avahi_age(when);
    // Rounded up so the timer does not fire early: 1500 µs gives (1500 + 999) / 1000 = 2 ms. A
    // moment already past clamps to 0 and fires on the next pass of the event loop.
    const AvahiUsec dueInMsec =
        std::clamp<AvahiUsec>((dueInUsec + 999) / 1000, 0, std::numeric_limits<int>::max());
    timeout->timer->start(static_cast<int>(dueInMsec));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* when,
                         AvahiTimeoutCallback callback, void* userdata) {
    auto* timeout = new AvahiTimeout{callback, userdata, new QTimer()};
    timeout->timer->setSingleShot(true);
    // Qt's default coarse timer may fire some per cent early or late.
    timeout->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timeout->timer, &QTimer::timeout,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    armTimer(timeout, when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) {
    armTimer(timeout, when);
}

void timeoutFree(AvahiTimeout* timeout) {
    timeout->timer->stop();
    QObject::disconnect(timeout->timer, nullptr, nullptr, nullptr);
    timeout->timer->deleteLater();
    delete timeout;
}

}  // namespace

QtAvahiPoll::QtAvahiPoll() {
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

}  // namespace orvane::platform
