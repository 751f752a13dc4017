/*
 * Checks a match session first on its own, through a transport that merely records, and then as
 * several sessions talking over loopback UDP sockets. Broadcasts raise the sent counter and the
 * tick, while received bytes and bot steps raise the received counter and feed the interpolator,
 * which the tests then sample. The socket tests have to bind all ports, register the players and
 * attach the matches before they broadcast, and they wait on the received counter before they look
 * at any sample.
 */
#include <QCoreApplication>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "EventLoopWait.h"
#include "match/OrvaneUdpMatch.h"
#include "match/OrvaneZeroServerSession.h"

namespace {

// Records what a session sends instead of sending it: isolates the session's own bookkeeping.
class RecordingMatchFake final : public OrvaneMatchTransport {
public:
    // Read anew by each playerCount() call, so a test can change it after the fake has been
    // attached.
    std::size_t players = 1;
    std::vector<std::vector<std::uint8_t>> sent;
    // Not owned. It mirrors the latest setDelegate() call, so a null here shows that the session
    // has let go of the match.
    OrvaneMatchDelegate* delegate = nullptr;

    std::size_t playerCount() const override { return players; }
    bool sendDataToAllPlayersUnreliably(std::span<const std::uint8_t> data) override {
        // Copies the bytes, because the span only borrows the caller's buffer.
        sent.emplace_back(data.begin(), data.end());
        return false;  // a failed send must change nothing
    }
    void setDelegate(OrvaneMatchDelegate* d) override { delegate = d; }
};

using orvane::test::waitFor;

// Gives each test its own sockets and sessions. The matches are kept beside the sessions so that a
// test can ask for a port or send raw bytes without going through a session.
class UdpSessions : public ::testing::Test {
protected:
    // `count` sessions on 127.0.0.1, each with every other one as a player.
    void openSessions(std::size_t count) {
        // Two passes are needed: a port is known only once its socket is open, and each match
        // needs the ports of all the others. With three sessions, match 0 is given the ports of
        // matches 1 and 2.
        for (std::size_t i = 0; i < count; ++i) {
            auto match = OrvaneUdpMatch::open(QHostAddress::LocalHost);
            // A failing ASSERT returns from the enclosing function without a value, so this helper
            // has to stay void.
            ASSERT_TRUE(match);
            matches_.push_back(match);
            sessions_.push_back(
                std::make_unique<OrvaneZeroServerSession>(ZeroServerMatchMode::bastionDefense4P));
        }
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = 0; j < count; ++j) {
                if (i != j)
                    matches_[i]->addPlayer(QHostAddress::LocalHost, matches_[j]->localPort());
            }
            sessions_[i]->attachMatch(matches_[i]);
        }
    }

    // Declared before sessions_ and therefore destroyed after it: the sessions end while this
    // vector still holds their matches.
    std::vector<std::shared_ptr<OrvaneUdpMatch>> matches_;
    std::vector<std::unique_ptr<OrvaneZeroServerSession>> sessions_;
};

}  // namespace

TEST(OrvaneZeroServerSession, BroadcastCountsAndTicksWithOrWithoutAMatch) {
    OrvaneZeroServerSession session(ZeroServerMatchMode::stormRescueCoop2P);
    // With no match attached the packet is still built and returned, and it already carries tick
    // 1, not 0.
    const auto first = session.broadcastState(2, {1, 2, 3}, 0.5f, 0.1f, {4, 5}, 6, 7, 8);
    EXPECT_EQ(session.packetsSent(), 1);
    EXPECT_EQ(session.localTick(), 1u);
    EXPECT_EQ(
        first,
        (ZeroServerStatePacket{
            ZeroServerMatchMode::stormRescueCoop2P, 2, 1, {1, 2, 3}, 0.5f, 0.1f, {4, 5}, 6, 7, 8}));

    auto fake = std::make_shared<RecordingMatchFake>();
    // A broadcast to nobody skips the transport but still counts, which is why the total below is
    // 3 although one packet was recorded.
    fake->players = 0;
    session.attachMatch(fake);
    EXPECT_EQ(fake->delegate, &session);
    session.broadcastState(2, {}, 0, 0, {}, 0, 0, 0);
    EXPECT_TRUE(fake->sent.empty()) << "no players, nothing sent";
    fake->players = 3;
    const auto third = session.broadcastState(2, {}, 0, 0, {}, 0, 0, 0);
    ASSERT_EQ(fake->sent.size(), 1u);
    // The recorded bytes decode to the returned packet, so callers get exactly what was put on the
    // wire.
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(fake->sent[0]), third);
    EXPECT_EQ(session.packetsSent(), 3);

    // Replacing the match releases the earlier one, and so does the session's end.
    auto other = std::make_shared<RecordingMatchFake>();
    session.attachMatch(other);
    EXPECT_EQ(fake->delegate, nullptr);
    EXPECT_EQ(other->delegate, &session);
    {
        // The inner scope ends this session while the test still holds the fake, so the delegate
        // can be read after the destructor has run.
        OrvaneZeroServerSession shortLived(ZeroServerMatchMode::golfMatchPlay1v1);
        shortLived.attachMatch(fake);
    }
    EXPECT_EQ(fake->delegate, nullptr);
}

TEST(OrvaneZeroServerSession, ReceivedBytesAreCountedOnlyWhenTheyAreAPacket) {
    OrvaneZeroServerSession session(ZeroServerMatchMode::workshopReview2P);
    const ZeroServerStatePacket packet(ZeroServerMatchMode::dominoesMatch4P, 9, 4, {1, 0, 0}, 0, 0,
                                       {}, 0, 3, 100);
    const auto bytes = packet.encodeBinary();
    // A packet takes 48 bytes; one byte less is refused before the counter moves.
    session.matchDidReceiveData(std::span(bytes).first(47));
    EXPECT_EQ(session.packetsReceived(), 0);
    session.matchDidReceiveData(bytes);
    session.matchDidReceiveData(bytes);  // counted again, but the repeated tick is dropped
    EXPECT_EQ(session.packetsReceived(), 2);
    // The packet's own slot decides, whatever its mode.
    EXPECT_EQ(session.interpolator().activePeerSlots(), (std::vector<std::uint8_t>{9}));
}

TEST(OrvaneZeroServerSession, BotTimesOutsideTheTickRangeAreClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    // The tick is the time × 20, held between 1 and UINT32_MAX, and the time stamp is the time ×
    // 1000, held between 0 and UINT32_MAX. At 5.0e6 s the tick of 100,000,000 still fits, but
    // 5,000,000,000 ms does not; at 2.2e8 s the tick would be 4,400,000,000 and is capped too. C++
    // leaves the conversion of such values, and of NaN, to an unsigned integer undefined, so they
    // must be caught before the cast.
    const struct {
        const char* what;
        float timeSec;
        std::uint32_t tick, timestampMs;
    } cases[] = {
        {"negative", -1.0f, 1, 0},
        {"minus infinity", -inf, 1, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 1, 0},
        {"past the millisecond range", 5.0e6f, 100'000'000, UINT32_MAX},
        {"past the tick range", 2.2e8f, UINT32_MAX, UINT32_MAX},
        {"infinity", inf, UINT32_MAX, UINT32_MAX},
    };
    for (const auto& c : cases) {
        OrvaneZeroServerSession session(ZeroServerMatchMode::bastionDefense4P);
        const auto bot = session.stepBotBackfill(1, {0, 0, 0}, c.timeSec, 0);
        EXPECT_EQ(bot.tick, c.tick) << c.what;
        EXPECT_EQ(bot.timestampMs, c.timestampMs) << c.what;
    }
}

TEST(OrvaneZeroServerSession, BotsCircleTheirAnchorAtTwentyHertz) {
    OrvaneZeroServerSession session(ZeroServerMatchMode::bastionDefense4P);
    const orvane::Float3 anchor{10, 2, -4};
    // 0.01 s × 20 gives 0.2, which would truncate to tick 0, while the time stamp is a plain 0.01
    // × 1000 = 10.
    const auto early = session.stepBotBackfill(2, anchor, 0.01f, 5);
    EXPECT_EQ(early.tick, 1u) << "raised to 1";
    EXPECT_EQ(early.timestampMs, 10u);

    const auto bot = session.stepBotBackfill(2, anchor, 2.0f, 7);
    // 3.0 + 1.3 = 4.3 radians, used both as the place on the circle and as the yaw.
    const float theta = 2.0f * 1.5f + 0.65f * 2.0f;
    EXPECT_EQ(bot.tick, 40u);
    EXPECT_EQ(bot.timestampMs, 2000u);
    EXPECT_FLOAT_EQ(bot.posX, 10 + 3.5f * std::cos(theta));
    EXPECT_FLOAT_EQ(bot.posY, 2);
    EXPECT_FLOAT_EQ(bot.posZ, -4 + 3.5f * std::sin(theta));
    EXPECT_FLOAT_EQ(bot.yawRad, theta);
    // The velocity (−sin, cos) is at right angles to the radius (cos, sin), so the bot moves along
    // the circle towards a growing angle.
    EXPECT_FLOAT_EQ(bot.velX, -2.2f * std::sin(theta));
    EXPECT_FLOAT_EQ(bot.velZ, 2.2f * std::cos(theta));
    EXPECT_EQ(bot.modeRaw, 4);
    EXPECT_EQ(bot.scoreValue, 7);
    // Bot packets take the receiving side's path: two steps count as two received packets, and
    // nothing is broadcast.
    EXPECT_EQ(session.packetsReceived(), 2);
    EXPECT_EQ(session.packetsSent(), 0);
    // Extrapolation uses the advertised speed 2.2, not the circle's own.
    const auto ahead = session.interpolator().samplePeer(2, 2100);
    // Time 2100 is 100 ms past the bot's time stamp of 2000, hence 0.1 s of travel.
    EXPECT_FLOAT_EQ(ahead->position.x, bot.posX + bot.velX * 0.1f);
}

TEST_F(UdpSessions, EachSessionSamplesTheOthersInterpolatedStatesOverLoopback) {
    openSessions(3);
    for (std::uint32_t step = 0; step < 3; ++step) {
        for (std::uint8_t slot = 0; slot < 3; ++slot) {
            // Each slot gets its own hundred, so a sample filed under the wrong slot would show:
            // slot 2 sends 200, 210 and 220.
            const float x = static_cast<float>(slot * 100 + step * 10);
            sessions_[slot]->broadcastState(slot, {x, 1, 0}, 0.1f * static_cast<float>(step), 0,
                                            {10, 0}, step, static_cast<std::int32_t>(slot),
                                            1000 + step * 100);
        }
    }
    ASSERT_TRUE(waitFor([&] {
        for (const auto& s : sessions_) {
            // Three broadcasts from each of two other sessions make 3 × 2 = 6; a session does not
            // receive its own.
            if (s->packetsReceived() < 6) return false;
        }
        return true;
    }));
    // Bots fill the fourth seat in each session's own view.
    for (auto& s : sessions_)
        s->stepBotBackfill(3, {0, 0, 0}, 1.0f, 0);

    for (std::uint8_t me = 0; me < 3; ++me) {
        auto& session = *sessions_[me];
        EXPECT_EQ(session.packetsSent(), 3);
        std::vector<std::uint8_t> expected;
        for (std::uint8_t slot = 0; slot < 4; ++slot) {
            // A session's own slot is missing from its interpolator, while bot slot 3 is there
            // because each session stepped that bot itself.
            if (slot != me) expected.push_back(slot);
        }
        EXPECT_EQ(session.interpolator().activePeerSlots(), expected);
        for (std::uint8_t other = 0; other < 3; ++other) {
            if (other == me) continue;
            // 1150 is half way between step 1 (1100) and step 2 (1200), so x is the slot's hundred
            // plus 15 and the yaw lies between 0.1 and 0.2. The flags are not blended but come
            // from the newer packet, step 2.
            const auto mid = session.interpolator().samplePeer(other, 1150);
            ASSERT_TRUE(mid);
            EXPECT_FLOAT_EQ(mid->position.x, static_cast<float>(other * 100 + 15));
            EXPECT_FLOAT_EQ(mid->yaw, 0.15f);
            EXPECT_EQ(mid->score, other);
            EXPECT_EQ(mid->flags, 2u);
        }
        EXPECT_TRUE(session.interpolator().samplePeer(3, 1000));
    }
}

TEST_F(UdpSessions, DatagramsFromStrangersOrOfTheWrongShapeAreIgnored) {
    openSessions(2);
    const quint16 port = matches_[0]->localPort();
    QUdpSocket stranger;
    // Port 0 lets the system pick a free port, which no match has registered as a player.
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    const auto strangerPacket =
        ZeroServerStatePacket(ZeroServerMatchMode::dominoesMatch4P, 9, 1, {}, 0, 0, {}, 0, 0, 0)
            .encodeBinary();
    // The packet itself is well formed, so its sender is the only reason to drop it. Had it been
    // taken, slot 9 would show up at the end.
    stranger.writeDatagram(reinterpret_cast<const char*>(strangerPacket.data()),
                           static_cast<qint64>(strangerPacket.size()), QHostAddress::LocalHost,
                           port);

    // From a real player: too short, too long, then a good packet.
    auto& playerMatch = *matches_[1];
    const auto good =
        ZeroServerStatePacket(ZeroServerMatchMode::dominoesMatch4P, 1, 1, {}, 0, 0, {}, 0, 0, 0)
            .encodeBinary();
    std::vector<std::uint8_t> longer(good.begin(), good.end());
    longer.resize(1000, 0);
    // Sending through the match instead of the session lets malformed bytes out; session 0 is this
    // match's only player.
    playerMatch.sendDataToAllPlayersUnreliably(std::span(good).first(47));
    playerMatch.sendDataToAllPlayersUnreliably(longer);
    playerMatch.sendDataToAllPlayersUnreliably(good);

    ASSERT_TRUE(waitFor([&] { return sessions_[0]->packetsReceived() >= 1; }));
    // The wait may end as soon as one packet is counted, so this handles events still pending
    // before the exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(sessions_[0]->packetsReceived(), 1);
    EXPECT_EQ(sessions_[0]->interpolator().activePeerSlots(), (std::vector<std::uint8_t>{1}));
}
