/*
 * Feeds hand-made packets to the interpolator and reads the result back through samplePeer(),
 * whose value tells which packets were kept. Each slot has its own history: ingest() decides by
 * tick whether a packet enters it, and samplePeer() blends or extrapolates by time stamp. Tick and
 * time are therefore set separately in these tests, and a refused packet is detected from the
 * sampled position.
 */
#include <gtest/gtest.h>

#include <thread>

#include "match/PeerSnapshotInterpolator.h"

namespace {

// Derives y, z and flags from the arguments, so a sample betrays its source: flags of 4, for
// instance, can only come from tick 2.
ZeroServerStatePacket at(std::uint8_t slot, std::uint32_t tick, std::uint32_t timeMs, float x,
                         float yaw = 0, float velX = 0, std::int32_t score = 0) {
    return {ZeroServerMatchMode::dominoesMatch4P,
            slot,
            tick,
            {x, 1.0f, -x},
            yaw,
            0,
            {velX, 0},
            tick * 2,
            score,
            timeMs};
}

}  // namespace

TEST(PeerSnapshotInterpolator, DropsLateAndRepeatedTicksAndKeepsTheNewestSixteen) {
    PeerSnapshotInterpolator interpolator;
    interpolator.ingest(at(1, 10, 1000, 1));
    interpolator.ingest(at(1, 10, 2000, 2));  // repeated tick
    interpolator.ingest(at(1, 11, 3000, 3));
    interpolator.ingest(at(1, 10, 4000, 4));  // late
    // Only ticks 10 and 11 are held: 2500 lies between them.
    EXPECT_FLOAT_EQ(interpolator.samplePeer(1, 2000)->position.x, 2.0f);

    // Ticks 1 to 20 go in with x equal to the tick and 100 ms between them; sixteen stay, so tick
    // 5 at 500 ms is the oldest one left.
    PeerSnapshotInterpolator full;
    for (std::uint32_t t = 1; t <= 20; ++t)
        full.ingest(at(7, t, t * 100, static_cast<float>(t)));
    // The oldest four are gone: before tick 5's time the newest packet shows, unchanged.
    EXPECT_FLOAT_EQ(full.samplePeer(7, 450)->position.x, 20.0f);
    EXPECT_FLOAT_EQ(full.samplePeer(7, 500)->position.x, 5.0f);
    EXPECT_EQ(full.activePeerSlots(), (std::vector<std::uint8_t>{7}));
}

TEST(PeerSnapshotInterpolator, AFarBackwardsTickStartsTheSlotAfresh) {
    constexpr std::uint32_t gap = PeerSnapshotInterpolator::restartTickGap;
    // A tick behind the newest is dropped up to and including restartTickGap and taken as a new
    // start beyond it. After a wrap from UINT32_MAX to 0 the distance is far greater than the gap,
    // so that case needs no rule of its own.
    const struct {
        const char* what;
        std::uint32_t newest, next;
        bool taken;
    } cases[] = {
        {"late, within the gap", 5000, 5000 - gap, false},
        {"beyond it: the sender started over", 5000, 5000 - gap - 1, true},
        {"a restarted session from tick 1", 100'000, 1, true},
        {"the counter wrapped", UINT32_MAX, 0, true},
        {"back to tick 0, within the gap", gap, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeerSnapshotInterpolator interpolator;
        // Two packets come first so that a refusal is visible: 950 lies half way between 900 and
        // 1000, which gives 1.5.
        interpolator.ingest(at(4, c.newest - 1, 900, 1));
        interpolator.ingest(at(4, c.newest, 1000, 2));
        interpolator.ingest(at(4, c.next, 5000, 3));
        // Taken, the new packet is the slot's only one and shows at any time.
        EXPECT_FLOAT_EQ(interpolator.samplePeer(4, 950)->position.x, c.taken ? 3.0f : 1.5f)
            << c.newest << " then " << c.next;
        if (!c.taken) continue;
        // Its successors are taken as usual.
        interpolator.ingest(at(4, c.next + 1, 5100, 4));
        // 5050 is half way between the restarted slot's packets at 5000 and 5100, so both were
        // kept.
        EXPECT_FLOAT_EQ(interpolator.samplePeer(4, 5050)->position.x, 3.5f);
    }
}

TEST(PeerSnapshotInterpolator, InterpolatesBetweenAndExtrapolatesBrieflyPastTheNewest) {
    PeerSnapshotInterpolator interpolator;
    EXPECT_EQ(interpolator.samplePeer(0, 1000), std::nullopt);
    interpolator.ingest(at(0, 1, 1000, 0, 3.1f, 0, 5));
    // A single packet shows as it is at any time.
    for (std::uint32_t t : {0u, 1000u, 999999u}) {
        // The z of -0.0f comes from negating x and compares equal to 0; the flags are twice tick
        // 1.
        EXPECT_EQ(interpolator.samplePeer(0, t), (PeerSnapshotSample{{0, 1, -0.0f}, 3.1f, 2, 5}));
    }
    interpolator.ingest(at(0, 2, 1100, 10, -3.1f, 20, 9));

    struct Case {
        const char* what;
        std::uint32_t renderTimeMs;
        float x;
        float yaw;
    };
    // The velocity matters only past the newest packet. Between the two, x runs from 0 to 10 in
    // 0.1 s although velX is 20; after them it adds at most 20 × 0.2 = 4, while the yaw stays put.
    const Case cases[] = {
        {"at the older packet", 1000, 0, 3.1f},
        {"half way: a plain linear blend, not a turn across ±π", 1050, 5, 0},
        {"at the newer packet", 1100, 10, -3.1f},
        {"50 ms past it: 10 + 20 × 0.05", 1150, 11, -3.1f},
        {"long past it: glides for at most 0.2 s", 5000, 14, -3.1f},
        {"before every packet: the newest unchanged", 900, 10, -3.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = interpolator.samplePeer(0, c.renderTimeMs);
        ASSERT_TRUE(s) << c.renderTimeMs;
        EXPECT_FLOAT_EQ(s->position.x, c.x) << c.renderTimeMs;
        EXPECT_FLOAT_EQ(s->position.y, 1.0f) << c.renderTimeMs;
        // An absolute tolerance is used because the expected yaw can be 0, where EXPECT_FLOAT_EQ
        // would allow almost no rounding error.
        EXPECT_NEAR(s->yaw, c.yaw, 1e-6f) << c.renderTimeMs;
        EXPECT_EQ(s->score, 9) << "always the newer packet's score";
    }
    // Flags, like the score, are taken whole from the newer packet: tick 2 gives 4 even at the
    // half-way time.
    EXPECT_EQ(interpolator.samplePeer(0, 1050)->flags, 4u);

    // Equal time stamps divide by 1 rather than 0: the older packet, weight 0.
    PeerSnapshotInterpolator same;
    same.ingest(at(2, 1, 500, 1));
    same.ingest(at(2, 2, 500, 3));
    EXPECT_FLOAT_EQ(same.samplePeer(2, 500)->position.x, 1.0f);
}

// Two threads write different slots while this one reads. Slot 3 has the same x in each packet and
// no velocity, so any blend or extrapolation must give exactly 1.
TEST(PeerSnapshotInterpolator, IngestAndSampleFromSeveralThreads) {
    PeerSnapshotInterpolator interpolator;
    std::jthread writer([&] {
        for (std::uint32_t t = 1; t <= 5000; ++t)
            interpolator.ingest(at(3, t, t, 1));
    });
    std::jthread otherSlot([&] {
        for (std::uint32_t t = 1; t <= 5000; ++t)
            interpolator.ingest(at(4, t, t, 2));
    });
    for (int i = 0; i < 5000; ++i) {
        // Empty until the writer's first packet has arrived, which is no failure.
        if (const auto s = interpolator.samplePeer(3, 2500)) {
            EXPECT_FLOAT_EQ(s->position.x, 1.0f);
        }
    }
    // Both writers must have finished before the slots are checked, or one of them might not have
    // stored anything yet.
    writer.join();
    otherSlot.join();
    EXPECT_EQ(interpolator.activePeerSlots(), (std::vector<std::uint8_t>{3, 4}));
}
