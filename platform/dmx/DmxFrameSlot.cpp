/*
 * Keeps at most one frame under a mutex: put() merges into it, while take() and clear() empty the
 * slot.
 */
#include "DmxFrameSlot.h"

#include <utility>

namespace orvane::platform {

bool DmxFrameSlot::put(std::vector<std::uint8_t> levels,
                       std::chrono::steady_clock::time_point arrived) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = !latest_;
    // With {1, 2, 3, 4} waiting, {9} becomes {9, 2, 3, 4}; the tail has to be copied before
    // latest_ is overwritten.
    if (latest_ && latest_->levels.size() > levels.size())
        levels.insert(levels.end(),
                      latest_->levels.begin() + static_cast<std::ptrdiff_t>(levels.size()),
                      latest_->levels.end());
    latest_ = Frame{std::move(levels), arrived};
    return wasEmpty;
}

std::optional<DmxFrameSlot::Frame> DmxFrameSlot::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(latest_, std::nullopt);
}

void DmxFrameSlot::clear() {
    std::lock_guard lock(mutex_);
    latest_.reset();
}

}  // namespace orvane::platform
