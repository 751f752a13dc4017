// DMX input on the stage.
//
// Cost per frame: a stage frame driven by the cue (the peer) against one that first takes a
// console's 44 channels through the patch into the store and then follows them (heads on their
// yokes, colours, dimmers, wash, backdrop, haze).
//
// Latency: an Art-Net packet sent on loopback to a real olad; from the OLA client's callback
// (the frame arriving at the client) to the scene graph's values changed, in microseconds, with
// the way from the UDP send to that callback as its peer. Needs the private olad:
//   unshare --net scripts/services/with-private-olad build/ci/bench/tarvel_bench_dmx
// (as root); without it the latency figures are reported as errors and the costs still run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "DmxPackets.h"
#include "RatioReporter.h"
#include "TarvelDmxInput.h"
#include "TarvelStageCoordinator.h"
#include "TarvelStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stage {
    TarvelStore store{nullptr};
    TarvelStageCoordinator coordinator{store, {}};
    Stage() { coordinator.buildScene(); }
};

// A console's chase: every channel moves every frame.
std::vector<std::uint8_t> chaseFrame(int i) {
    std::vector<std::uint8_t> frame(TarvelDmxPatch::footprint);
    for (std::size_t c = 0; c < frame.size(); ++c)
        frame[c] = static_cast<std::uint8_t>((i * 3 + static_cast<int>(c) * 11) & 0xff);
    return frame;
}

void BM_CueFrame(benchmark::State& state) {
    Stage stage;
    int i = 0;
    for (auto _ : state) {
        stage.coordinator.frameTick(1.0 + i / 60.0, true);
        ++i;
    }
}
BENCHMARK(BM_CueFrame);

void BM_DmxFrame(benchmark::State& state) {
    Stage stage;
    TarvelDmxLevels levels;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 256; ++i)
        frames.push_back(chaseFrame(i));
    int i = 0;
    for (auto _ : state) {
        levels.apply(frames[static_cast<std::size_t>(i & 255)], 1);
        stage.store.setDmxLook(TarvelDmxRigLook::from(levels));
        stage.coordinator.frameTick(1.0 + i / 60.0, true);
        ++i;
    }
}
BENCHMARK(BM_DmxFrame);

// Sends one Art-Net frame per iteration and waits for its levels on the stage. `fromSend`
// times the way from the send to the client's callback, otherwise from there to the scene.
void latency(benchmark::State& state, bool fromSend) {
    const char* universeText = std::getenv("OLAD_TEST_ARTNET_UNIVERSE");
    if (!universeText) {
        state.SkipWithError("no private olad: run under scripts/services/with-private-olad");
        return;
    }
    const auto universe = static_cast<unsigned>(std::atoi(universeText));
    Stage stage;
    TarvelDmxInput input(stage.store, nullptr);
    input.configure(universe, 1);
    input.setEnabled(true);
    QDeadlineTimer ready(30000);
    while (input.phase() != TarvelDmxInput::Phase::waiting && !ready.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (input.phase() != TarvelDmxInput::Phase::waiting) {
        state.SkipWithError("olad did not answer");
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(6454);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);

    Clock::time_point arrived;
    bool seen = false;
    QObject::connect(&input, &TarvelDmxInput::frameApplied, [&] {
        stage.coordinator.syncVisuals();
        arrived = input.lastArrival();
        seen = true;
    });
    std::uint8_t sequence = 0;
    for (auto _ : state) {
        // Each frame another colour, so that the one waited for is the one sent.
        const auto level = static_cast<std::uint8_t>(1 + sequence % 250);
        const auto packet =
            orvane::test::artDmx(universe, ++sequence, std::vector<std::uint8_t>(44, level));
        seen = false;
        const auto sent = Clock::now();
        (void)::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
        const double wanted = level / 255.0;
        QDeadlineTimer bound(5000);
        while (!(seen &&
                 std::get<orvane::scene::Color>(stage.coordinator.backdropMat()->baseColor).r ==
                     wanted)) {
            if (bound.hasExpired()) {
                state.SkipWithError("a frame did not arrive within 5 s");
                ::close(fd);
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const auto changed = Clock::now();
        const auto span = fromSend ? arrived - sent : changed - arrived;
        state.SetIterationTime(std::chrono::duration<double>(span).count());
    }
    ::close(fd);
}

void BM_ArrivalToScene(benchmark::State& state) {
    latency(state, false);
}
BENCHMARK(BM_ArrivalToScene)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_SendToArrival(benchmark::State& state) {
    latency(state, true);
}
BENCHMARK(BM_SendToArrival)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;  // the settings and saves stay out of the user's data
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"BM_DmxFrame", "BM_CueFrame"},
                                         {"BM_ArrivalToScene/iterations:400/manual_time",
                                          "BM_SendToArrival/iterations:400/manual_time"}});
}
