/*
 * Runs a local multiplayer demo in one process: one UDP match and one session per player on the
 * loopback address, introduced to each other by port. A timer drives the sessions inside a Qt
 * event loop, each tick sending the players' states and stepping the bots. Once the run ends, each
 * session is asked where it sees its peers slightly in the past, and the answers are printed as
 * JSON. The order is fixed: options, Qt application, sockets, play, then the report.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Commands.h"
#include "GroupSummaries.h"
#include "QtApplication.h"
#include "match/OrvaneUdpMatch.h"
#include "match/OrvaneZeroServerSession.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

constexpr std::uint8_t seats = 4;  // a four-player match; bots fill what players leave empty
constexpr int tickMs = 50;
// Two ticks, so that the sampled time lies behind the newest states sent and can fall between
// snapshots.
constexpr std::uint32_t interpolationDelayMs = 100;

// Accepts the text only if all of it is the number: "2x", " 2" and "+2" give nullopt.
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Where the demo's player `slot` stands at `t` seconds: a wide circle, its own phase per seat.
orvane::Float3 playerPosition(std::uint8_t slot, float t) {
    // Seats are 1.5 radians apart and turn at 0.5 radians a second, so slot 1 at t = 2 is at 2.5
    // radians.
    const float theta = static_cast<float>(slot) * 1.5f + 0.5f * t;
    return {6.0f * std::cos(theta), 0.0f, 6.0f * std::sin(theta)};
}

CanonicalJson sampleJson(std::uint8_t slot, const PeerSnapshotSample& s) {
    using R = CanonicalJson::Real32;
    return CanonicalJson::Object{
        {"slot", int{slot}},
        {"position", CanonicalJson::Array{R{s.position.x}, R{s.position.y}, R{s.position.z}}},
        {"yaw", R{s.yaw}},
        {"flags", std::int64_t{s.flags}},
        {"score", int{s.score}},
    };
}

struct DemoOptions {
    int players = 2;
    double seconds = 2.0;
};

// The demo's options, or the exit status of a refusal (already reported).
std::variant<DemoOptions, int> demoOptions(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"players", "seconds"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    DemoOptions demo;
    if (const auto text = parsed->option("players")) {
        const auto n = parseNumber<int>(*text);
        if (!n || *n < 1 || *n > seats) return fail(exitBadInput, "--players must be 1 to 4");
        demo.players = *n;
    }
    if (const auto text = parsed->option("seconds")) {
        const auto s = parseNumber<double>(*text);
        // Written as a negated range so that "nan", which from_chars accepts for a double, is
        // refused too.
        if (!s || !(*s >= 0.1 && *s <= 600)) {
            return fail(exitBadInput, "--seconds must be 0.1 to 600");
        }
        demo.seconds = *s;
    }
    return demo;
}

// One match per player on 127.0.0.1, every match knowing every other, each with its session.
struct DemoTable {
    // The two vectors run in parallel: index i is a player's slot, its match and its session.
    std::vector<std::shared_ptr<OrvaneUdpMatch>> matches;
    std::vector<std::unique_ptr<OrvaneZeroServerSession>> sessions;
};

std::optional<DemoTable> openTable(int players) {
    DemoTable table;
    for (int i = 0; i < players; ++i) {
        auto match = OrvaneUdpMatch::open(QHostAddress::LocalHost);
        if (!match) return std::nullopt;
        table.matches.push_back(std::move(match));
        table.sessions.push_back(
            std::make_unique<OrvaneZeroServerSession>(ZeroServerMatchMode::bastionDefense4P));
    }
    // The ports are known only once all the sockets are open, so the introductions need a second
    // pass.
    for (std::size_t i = 0; i < table.matches.size(); ++i) {
        for (std::size_t j = 0; j < table.matches.size(); ++j) {
            if (i != j)
                table.matches[i]->addPlayer(QHostAddress::LocalHost, table.matches[j]->localPort());
        }
        table.sessions[i]->attachMatch(table.matches[i]);
    }
    return table;
}

// Ticks every session for `seconds`: players walk their circles, bots fill the empty seats.
// Returns the last tick's time in milliseconds.
std::uint32_t play(DemoTable& table, int players, double seconds) {
    QElapsedTimer clock;
    clock.start();
    std::uint32_t lastMs = 0;
    QTimer ticker;
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // One clock reading serves the whole tick, so the states sent in it share a timestamp.
        lastMs = static_cast<std::uint32_t>(clock.elapsed());
        const float t = static_cast<float>(lastMs) / 1000.0f;
        for (std::size_t i = 0; i < table.sessions.size(); ++i) {
            const auto slot = static_cast<std::uint8_t>(i);
            const auto p = playerPosition(slot, t);
            // The angle from atan2 is the player's position on the circle, wrapped to within pi of
            // zero. The pair -0.5 z, 0.5 x is the time derivative of the position, so its factor
            // must match the 0.5 in playerPosition.
            table.sessions[i]->broadcastState(slot, p, std::atan2(p.z, p.x), 0,
                                              {-0.5f * p.z, 0.5f * p.x}, 0,
                                              static_cast<int>(lastMs / 1000), lastMs);
            // Bots take the seats after the players, and each session steps them itself: with two
            // players these are seats 2 and 3, with four there are none.
            for (auto bot = static_cast<std::uint8_t>(players); bot < seats; ++bot) {
                table.sessions[i]->stepBotBackfill(bot, {0, 0, 0}, t, 0);
            }
        }
        // Tested after the tick's work, so the run ends on the first tick at or past the requested
        // time and that tick is still sent.
        if (clock.elapsed() >= static_cast<qint64>(seconds * 1000)) loop.quit();
    });
    ticker.start(tickMs);
    loop.exec();
    // Must stop before the loop runs again, or further ticks would send new states, move lastMs
    // and quit the loop early.
    ticker.stop();
    // Let the last tick's datagrams arrive before sampling.
    QTimer::singleShot(tickMs, &loop, &QEventLoop::quit);
    loop.exec();
    return lastMs;
}

// What each session samples of the others at `renderMs`, with its packet counts.
CanonicalJson::Array sessionReports(const DemoTable& table, std::uint32_t renderMs) {
    CanonicalJson::Array sessionList;
    for (std::size_t i = 0; i < table.sessions.size(); ++i) {
        const auto& s = *table.sessions[i];
        CanonicalJson::Array slotList;
        CanonicalJson::Array samples;
        for (const auto slot : s.interpolator().activePeerSlots()) {
            slotList.emplace_back(int{slot});
            // An active slot may have no sample at this time; it is then listed among the slots
            // but missing from the samples.
            if (const auto sample = s.interpolator().samplePeer(slot, renderMs)) {
                samples.push_back(sampleJson(slot, *sample));
            }
        }
        sessionList.emplace_back(CanonicalJson::Object{
            {"playerSlot", static_cast<int>(i)},
            {"port", int{table.matches[i]->localPort()}},
            {"packetsSent", s.packetsSent()},
            {"packetsReceived", s.packetsReceived()},
            {"activePeerSlots", std::move(slotList)},
            {"samples", std::move(samples)},
        });
    }
    return sessionList;
}

int demo(std::span<const std::string_view> args) {
    const auto options = demoOptions(args);
    if (const auto* refused = std::get_if<int>(&options)) return *refused;
    const auto [players, seconds] = std::get<DemoOptions>(options);

    // Qt's event loop needs an application object, so this is held until the demo returns.
    const auto app = qtApplicationIfNone();

    auto table = openTable(players);
    if (!table) return fail(exitBadInput, "cannot open a UDP socket on 127.0.0.1");
    const std::uint32_t lastMs = play(*table, players, seconds);
    // The subtraction is unsigned and would wrap for a run shorter than the delay; 2050 ms gives
    // 1950, while 80 ms gives 0.
    const std::uint32_t renderMs =
        lastMs > interpolationDelayMs ? lastMs - interpolationDelayMs : 0;
    printJson(CanonicalJson::Object{
        {"mode", "bastionDefense4P"},
        {"players", players},
        {"bots", seats - players},
        {"renderTimeMs", std::int64_t{renderMs}},
        {"sessions", sessionReports(*table, renderMs)},
    });
    return exitOk;
}

}  // namespace

Command matchCommand() {
    return {"match",
            summaries::match,
            "",
            {
                {"demo",
                 "Run N local sessions over UDP on 127.0.0.1, bots filling the other seats of a\n"
                 "four-seat match, and print what each samples of the others 100 ms in the past.",
                 "[--players N (1-4, default 2)] [--seconds S (default 2)]",
                 {},
                 demo},
            },
            {}};
}

}  // namespace orvane::cli
