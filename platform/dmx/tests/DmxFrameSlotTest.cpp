/*
 * Exercises the slot on one thread with fixed times, where merged levels and emptiness can be
 * checked exactly, then across two threads, where the interleaving varies and just wholeness and
 * the final frame are checked.
 */
#include "dmx/DmxFrameSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using orvane::platform::DmxFrameSlot;
using Levels = std::vector<std::uint8_t>;

namespace {

const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::seconds(1);

// Each case puts its frames without a take in between, then takes once.
TEST(DmxFrameSlot, TakesTheNewestAsIfEveryFrameHadBeenTaken) {
    struct Case {
        const char* what;
        std::vector<Levels> puts;
        Levels taken;
    };
    const Case cases[] = {
        {"one frame", {{1, 2, 3}}, {1, 2, 3}},
        {"a longer frame replaces a shorter", {{1, 2}, {4, 5, 6}}, {4, 5, 6}},
        {"a shorter frame keeps the tail", {{1, 2, 3, 4}, {9}}, {9, 2, 3, 4}},
        {"tails over several frames", {{1, 2, 3, 4, 5}, {6, 7, 8}, {9}}, {9, 7, 8, 4, 5}},
        {"an empty frame changes nothing", {{1, 2, 3}, {}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        DmxFrameSlot slot;
        // Only the first put finds the slot empty. The times are a millisecond apart, so the
        // arrival time shows which put it came from.
        for (std::size_t i = 0; i < c.puts.size(); ++i)
            EXPECT_EQ(slot.put(c.puts[i], t0 + std::chrono::milliseconds(i)), i == 0) << c.what;
        const auto frame = slot.take();
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(frame->levels, c.taken) << c.what;
        // The last put's time counts even when that frame was empty and changed no level.
        EXPECT_EQ(frame->arrived, t0 + std::chrono::milliseconds(c.puts.size() - 1)) << c.what;
        EXPECT_FALSE(slot.take()) << c.what;
    }
}

// After a take the slot starts afresh: nothing of a taken frame comes back.
TEST(DmxFrameSlot, ATakenFrameIsGoneAndClearDropsAWaitingOne) {
    DmxFrameSlot slot;
    slot.put({1, 2, 3}, t0);
    (void)slot.take();
    // Had the taken frame lingered, this put would return false and the next take would give {4,
    // 2, 3}.
    EXPECT_TRUE(slot.put({4}, t0));
    EXPECT_EQ(slot.take()->levels, Levels{4});
    slot.put({5}, t0);
    slot.clear();
    EXPECT_FALSE(slot.take());
    EXPECT_TRUE(slot.put({6}, t0));
}

// A receiving thread and a taking thread: every frame is whole and the last one put is taken.
TEST(DmxFrameSlot, HandsFramesBetweenThreads) {
    DmxFrameSlot slot;
    std::atomic<bool> done = false;
    // All frames have 512 levels of one value, so no tail is carried over and a mixture of two
    // frames would show.
    std::thread sender([&] {
        for (int i = 1; i <= 20000; ++i)
            slot.put(Levels(512, static_cast<std::uint8_t>(i)), t0);
        done = true;
    });
    Levels last;
    bool whole = true;
    for (;;) {
        // Read before take(): done is set after the last put, so an empty slot then means nothing
        // more can come. Read after it, a put in between could be missed.
        const bool finished = done;
        if (auto frame = slot.take()) {
            whole = whole && frame->levels == Levels(512, frame->levels[0]);
            last = frame->levels;
        } else if (finished) {
            break;
        }
    }
    sender.join();
    EXPECT_TRUE(whole);
    // 20000 wraps to 32 in eight bits (20000 - 78 * 256).
    EXPECT_EQ(last, Levels(512, static_cast<std::uint8_t>(20000)));
}

}  // namespace
