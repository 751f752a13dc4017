/*
 * Keeps the views in the order they joined and asks their callbacks afresh on every query, oldest
 * first; the first one showing is the keeper, so a minimised window needs no notice of its own.
 */
#include "TarvelStageClock.h"

#include <algorithm>

TarvelStageClock& TarvelStageClock::shared() {
    static TarvelStageClock clock;
    return clock;
}

void TarvelStageClock::join(const QObject* view, Showing showing) {
    views_.emplace_back(view, std::move(showing));
}

void TarvelStageClock::leave(const QObject* view) {
    std::erase_if(views_, [view](const auto& entry) { return entry.first == view; });
}

bool TarvelStageClock::steps(const QObject* view) const {
    const auto keeper = std::find_if(views_.begin(), views_.end(), [](const auto& entry) {
        return entry.second && entry.second();
    });
    return keeper != views_.end() && keeper->first == view;
}
