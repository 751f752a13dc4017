/*
 * Cuts incoming chunks into lines, keeping in pending_ only the start of a line whose end has not
 * arrived.
 */
#include "livesync/LineFramer.h"

namespace orvane::livesync {

void LineFramer::push(std::string_view chunk, const LineSink& sink) {
    while (!chunk.empty()) {
        const std::size_t feed = chunk.find('\n');
        const std::string_view part = chunk.substr(0, feed);
        // Tested before appending, so the buffer stays within its limit: with a limit of 4, a
        // waiting "abc" and a new "de" make 5, and the line is dropped.
        if (!skipping_ && pending_.size() + part.size() > maxLineBytes_) {
            pending_.clear();
            pending_.shrink_to_fit();
            skipping_ = true;
            ++droppedLines_;
        }
        if (feed == std::string_view::npos) {
            if (!skipping_) pending_.append(part);
            return;
        }
        if (skipping_) {
            skipping_ = false;
        } else if (pending_.empty()) {
            // The common case: a whole line inside one chunk needs no copy.
            sink(part);
        } else {
            pending_.append(part);
            // The view points into pending_, so the sink may use it only during the call.
            sink(pending_);
            pending_.clear();
        }
        chunk.remove_prefix(feed + 1);
    }
}

void LineFramer::finish(const LineSink& sink) {
    if (!skipping_ && !pending_.empty()) sink(pending_);
    pending_.clear();
    skipping_ = false;
}

}  // namespace orvane::livesync
