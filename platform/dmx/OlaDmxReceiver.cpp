#include "OlaDmxReceiver.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/Logging.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>

#include <QMetaObject>
#include <algorithm>
#include <condition_variable>

namespace orvane::platform {

namespace {

using namespace std::chrono_literals;

constexpr auto firstRetry = 250ms;
constexpr auto lastRetry = 4000ms;

// Sleeps for `duration` unless a stop is requested first.
void pause(const std::stop_token& stop, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    (void)wake.wait_for(lock, stop, duration, [] { return false; });
}

}  // namespace

OlaDmxReceiver::OlaDmxReceiver(QObject* parent) : QObject(parent) {
    // OLA logs to stderr at warning level and above unless told otherwise; a missing daemon is
    // reported through state(), not as a log line per retry.
    static const bool quiet = [] {
        ola::InitLogging(ola::OLA_LOG_FATAL, ola::OLA_LOG_STDERR);
        return true;
    }();
    (void)quiet;
}

OlaDmxReceiver::~OlaDmxReceiver() {
    stop();
}

void OlaDmxReceiver::start(unsigned universe) {
    stop();
    report(State::connecting);
    const unsigned generation = ++generation_;
    thread_ = std::jthread(
        [this, universe, generation](std::stop_token stop) { run(stop, universe, generation); });
}

void OlaDmxReceiver::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    ++generation_;
    slot_.clear();
    report(State::stopped);
}

std::optional<OlaDmxReceiver::Frame> OlaDmxReceiver::takeFrame() {
    return slot_.take();
}

void OlaDmxReceiver::report(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

void OlaDmxReceiver::tell(unsigned generation, State state) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, state] {
            if (generation == generation_) report(state);
        },
        Qt::QueuedConnection);
}

void OlaDmxReceiver::onDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& buffer) {
    const std::uint8_t* data = buffer.GetRaw();
    if (slot_.put(std::vector<std::uint8_t>(data, data + buffer.Size()),
                  std::chrono::steady_clock::now()))
        QMetaObject::invokeMethod(this, &OlaDmxReceiver::frameArrived, Qt::QueuedConnection);
}

void OlaDmxReceiver::onRegistered(ola::io::SelectServer* loop, unsigned generation,
                                  const ola::client::Result& result) {
    if (result.Success())
        tell(generation, State::listening);
    else
        loop->Terminate();  // and try again, as after a dropped connection
}

void OlaDmxReceiver::run(std::stop_token stop, unsigned universe, unsigned generation) {
    auto retry = firstRetry;
    while (!stop.stop_requested()) {
        // false: a missing daemon is the user's to start, never ours to fork.
        ola::client::OlaClientWrapper wrapper(false);
        if (!wrapper.Setup()) {
            tell(generation, State::unreachable);
            pause(stop, retry);
            retry = std::min(retry * 2, lastRetry);
            continue;
        }
        ola::io::SelectServer* loop = wrapper.GetSelectServer();
        ola::client::OlaClient& client = *wrapper.GetClient();
        // A dropped connection ends this loop to reconnect; by default it would end it for good.
        client.SetCloseHandler(ola::NewSingleCallback(loop, &ola::io::SelectServer::Terminate));
        client.SetDMXCallback(ola::NewCallback(this, &OlaDmxReceiver::onDmx));
        client.RegisterUniverse(
            universe, ola::client::REGISTER,
            ola::NewSingleCallback(this, &OlaDmxReceiver::onRegistered, loop, generation));
        {
            // Queued into the loop, so that a stop requested before Run() begins still ends it.
            std::stop_callback ending(stop, [loop] {
                loop->Execute(ola::NewSingleCallback(loop, &ola::io::SelectServer::Terminate));
            });
            loop->Run();
        }
        if (stop.stop_requested()) break;
        tell(generation, State::connecting);
        retry = firstRetry;
        pause(stop, retry);
    }
}

}  // namespace orvane::platform
