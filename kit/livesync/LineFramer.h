#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::livesync {

// Splits a byte stream into lines at line feeds (0x0A), however the stream is cut into chunks.
// A line is handed over without its line feed. A line longer than `maxLineBytes` is dropped,
// from its start up to and including its next line feed, so the buffer never holds more than
// `maxLineBytes` bytes. Bytes after the last line feed wait for the next chunk.
class LineFramer final {
public:
    using LineSink = std::function<void(std::string_view line)>;

    explicit LineFramer(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Feeds one chunk; calls `sink` for each line it completes, in order.
    void push(std::string_view chunk, const LineSink& sink);
    // Ends the stream: hands over the bytes after the last line feed, if any, as a last line
    // (a sender that closes right after its message may leave out the line feed).
    void finish(const LineSink& sink);
    // Lines dropped for their length so far.
    [[nodiscard]] std::size_t droppedLines() const { return droppedLines_; }
    [[nodiscard]] std::size_t bufferedBytes() const { return pending_.size(); }

private:
    std::size_t maxLineBytes_;
    std::string pending_;
    bool skipping_ = false;  // inside an oversized line, waiting for its line feed
    std::size_t droppedLines_ = 0;
};

}  // namespace orvane::livesync
