#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "reel/OrvaneViralClipError.h"
#include "reel/ReelFramePainter.h"

namespace orvane::detail {

// A frame buffer lent by a writer's pool: paint into `canvas`, then hand it back through
// append(). Dropping it unappended returns it to the pool.
struct ReelFrameBuffer {
    reel::ReelFrameCanvas canvas;
    std::shared_ptr<void> owner;  // keeps the pooled memory alive
    // Work the writer wants done on the painted picture (say, its colour conversion), run by
    // whoever painted it, on the painting thread, before the buffer is appended; empty when the
    // writer needs none. A buffer appended without it having run is still handled by append().
    std::function<void()> afterPainting{};
};

// What the exporter's loop needs from a video writer once it is open: frame buffers from a pool,
// appending them with presentation times, and finishing the file. Calls come from one thread.
class ReelVideoWriter {
public:
    virtual ~ReelVideoWriter() = default;

    // Whether the writer takes another frame now; the loop waits while it does not.
    [[nodiscard]] virtual bool readyForMoreMediaData() = 0;
    // A buffer from the pool, or nullopt when none can be had for this frame.
    [[nodiscard]] virtual std::optional<ReelFrameBuffer> makeFrameBuffer() = 0;
    // Queues the painted buffer at time value / timeScale. Failures surface in finish().
    virtual void append(ReelFrameBuffer frame, std::int64_t value, std::int64_t timeScale) = 0;
    // Flushes the encoder and completes the file: nullopt on success, else the writer's message
    // ("Unknown error" when it gives none).
    [[nodiscard]] virtual std::optional<std::string> finish() = 0;
};

struct ReelVideoSettings {
    std::filesystem::path destination;
    int width = 0;
    int height = 0;
    int fps = 0;
    std::int64_t averageBitRate = 4'800'000;
    std::string x265Preset;
};

using ReelVideoWriterOpening = std::variant<std::unique_ptr<ReelVideoWriter>, OrvaneViralClipError>;

}  // namespace orvane::detail
