#pragma once

#include <functional>
#include <utility>
#include <vector>

class QObject;

// Which open stage view advances the shared rig's clock. Every window shows the one rig and
// ticks its stage once per frame it renders, but the rig must advance once per displayed frame
// however many windows show it, and keep advancing while any of them is on screen. The clock is
// kept by the oldest view whose window is on screen; when that window is minimised or closed,
// the next view on screen takes over. GUI thread only.
class TarvelStageClock final {
public:
    // Whether a view's window is on screen now.
    using Showing = std::function<bool()>;

    // The clock of the application's stage views.
    [[nodiscard]] static TarvelStageClock& shared();

    // Adds `view` as the newest open view. A view joins once and leaves before it is destroyed.
    void join(const QObject* view, Showing showing);
    void leave(const QObject* view);

    // Whether `view` advances the rig now: it is the oldest open view on screen.
    [[nodiscard]] bool steps(const QObject* view) const;

private:
    std::vector<std::pair<const QObject*, Showing>> views_;
};
