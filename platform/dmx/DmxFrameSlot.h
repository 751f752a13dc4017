#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace orvane::platform {

// The newest DMX frame of a universe between the thread that receives frames and the thread that
// takes them. A frame shorter than one still in the slot carries that one's levels past its own
// end, as if both had been taken in turn: taking only the newest loses no level a sender set.
// Thread-safe.
class DmxFrameSlot final {
public:
    struct Frame {
        // The levels, channel 1 first, as many as were sent (at most 512).
        std::vector<std::uint8_t> levels;
        // When the frame was put, on the steady clock.
        std::chrono::steady_clock::time_point arrived;
    };

    // Puts a frame; true when the slot was empty since the last take (the taker wants telling).
    bool put(std::vector<std::uint8_t> levels, std::chrono::steady_clock::time_point arrived);
    // The newest frame since the last take, or nothing.
    [[nodiscard]] std::optional<Frame> take();
    // Drops a frame not yet taken.
    void clear();

private:
    std::mutex mutex_;
    std::optional<Frame> latest_;
};

}  // namespace orvane::platform
