#include "TarvelKeyRouter.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <chrono>

#include "TarvelStore.h"

TarvelKeyRouter::TarvelKeyRouter(QObject* parent)
    : TarvelKeyRouter(TarvelStore::shared(), parent) {}

TarvelKeyRouter::TarvelKeyRouter(TarvelStore& store, QObject* parent)
    : QObject(parent), store_(&store) {}

void TarvelKeyRouter::setWindow(QQuickWindow* window) {
    if (window == window_) return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, nullptr, this, nullptr);
    }
    window_ = window;
    if (window_) {
        // Installed on the window itself rather than on an item, so that no item's focus decides
        // whether the rig hears its keys: focus moves to every control clicked and to every
        // sheet opened, and is not always handed back.
        window_->installEventFilter(this);
        connect(window_, &QWindow::activeChanged, this, &TarvelKeyRouter::keysMayHaveMoved);
        connect(window_, &QQuickWindow::activeFocusItemChanged, this,
                &TarvelKeyRouter::keysMayHaveMoved);
    }
    emit windowChanged();
}

bool TarvelKeyRouter::takesText(const QQuickItem* item) {
    // Editable text inputs, and only they, ask for the input method; a read-only one does not.
    return item != nullptr && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

bool TarvelKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (takesText(window_->activeFocusItem())) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        // Releases always go on: the control that saw a press must see its release too.
        if (!key->isAutoRepeat()) keyUp(key->text());
        return false;
    }
    if (!keyDown(key->text(), key->isAutoRepeat())) return false;
    key->accept();
    return true;
}

void TarvelKeyRouter::keysMayHaveMoved() {
    if (!window_ || !window_->isActive() || takesText(window_->activeFocusItem())) focusLost();
}

bool TarvelKeyRouter::keyDown(const QString& text, bool isRepeat) {
    // A steady clock, not the wall clock: the router drops every press whose time lies before
    // the key's last one, so a wall clock set back (by the time service, by the user) would
    // leave each key dead for as long as the clock went back.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto action = router_.handleKeyDown(text.toStdString(), isRepeat, now);
    if (!action) return false;
    switch (*action) {
        case OrvaneShortcutAction::togglePrimaryPhysics: store_->spawnSubStackPair(); break;
        case OrvaneShortcutAction::switchPreset1:
            store_->selectCue(StageLightingCue::cyanStrobe);
            break;
        case OrvaneShortcutAction::switchPreset2:
            store_->selectCue(StageLightingCue::goldenSpot);
            break;
        case OrvaneShortcutAction::switchPreset3:
            store_->selectCue(StageLightingCue::ultravioletClub);
            break;
        case OrvaneShortcutAction::resetCameraOrbit:
        case OrvaneShortcutAction::exportViralReel:
        case OrvaneShortcutAction::triggerVoiceDirector:
        case OrvaneShortcutAction::toggleTurntable360:
        case OrvaneShortcutAction::switchPreset4: break;
    }
    return true;
}

void TarvelKeyRouter::keyUp(const QString& text) {
    router_.handleKeyUp(text.toStdString());
}

void TarvelKeyRouter::focusLost() {
    router_.flushOnFocusLoss();
}
