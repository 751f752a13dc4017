#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "dmx/DmxFrameSlot.h"

namespace ola {
class DmxBuffer;
namespace client {
struct DMXMetadata;
class Result;
}  // namespace client
namespace io {
class SelectServer;
}  // namespace io
}  // namespace ola

namespace orvane::platform {

// Listens to one DMX universe through the OLA daemon (olad) on this machine. Whatever olad
// receives for the universe (Art-Net, sACN, a USB interface patched to it) arrives here; this
// class opens no DMX sockets of its own and never starts olad.
//
// OLA's client runs its own event loop on a thread of this class. Each frame is copied into a
// latest-frame slot (DmxFrameSlot): the owner's thread is told with one queued frameArrived()
// however many frames came meanwhile, and takes the newest with takeFrame(). A frame shorter than
// one still in the slot carries that one's levels past its own end, as if both had been taken in
// turn. When olad is not reachable, or goes away, the thread tries again after 0.25 s, doubling up
// to 4 s, and reports `unreachable` until it is back.
//
// Create, start, stop and destroy on one thread with a Qt event loop (the owner's).
class OlaDmxReceiver final : public QObject {
    Q_OBJECT

public:
    enum class State { stopped, connecting, listening, unreachable };
    Q_ENUM(State)

    using Frame = DmxFrameSlot::Frame;

    explicit OlaDmxReceiver(QObject* parent = nullptr);
    ~OlaDmxReceiver() override;

    // Listens to `universe` from now on (stopping an earlier start first).
    void start(unsigned universe);
    // Ends the listening thread and drops any frame not yet taken. Returns once it has ended.
    void stop();

    [[nodiscard]] State state() const { return state_; }
    // The newest frame since the last take, or nothing.
    [[nodiscard]] std::optional<Frame> takeFrame();

signals:
    void frameArrived();
    void stateChanged(orvane::platform::OlaDmxReceiver::State state);

private:
    // On the listening thread.
    void run(std::stop_token stop, unsigned universe, unsigned generation);
    void onDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer);
    void onRegistered(ola::io::SelectServer* loop, unsigned generation,
                      const ola::client::Result& result);
    void tell(unsigned generation, State state);
    // On the owner's thread.
    void report(State state);

    DmxFrameSlot slot_;
    State state_ = State::stopped;
    // Counts starts, so that a state told by an ended thread is not taken for the current one.
    unsigned generation_ = 0;
    std::jthread thread_;
};

}  // namespace orvane::platform
