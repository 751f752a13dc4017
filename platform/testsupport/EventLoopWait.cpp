/*
 * Waits for a condition while Qt events keep being handled on the calling thread, either by
 * polling inside a nested event loop or by sending repeatedly between rounds of event processing.
 */
#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace orvane::test {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

bool sendUntil(const std::function<bool()>& send, const std::function<bool()>& done,
               std::chrono::milliseconds pace, std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    while (!done()) {
        // The deadline is checked once per round, before sending, so a round already begun may run
        // past it by up to about one pace.
        if (deadline.hasExpired() || !send()) return false;
        const QDeadlineTimer paced(pace);
        while (!done() && !paced.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace orvane::test
