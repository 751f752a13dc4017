#include "TarvelKeyRouter.h"

#include <QDateTime>

#include "TarvelStore.h"

TarvelKeyRouter::TarvelKeyRouter(QObject* parent)
    : TarvelKeyRouter(TarvelStore::shared(), parent) {}

TarvelKeyRouter::TarvelKeyRouter(TarvelStore& store, QObject* parent)
    : QObject(parent), store_(&store) {}

bool TarvelKeyRouter::keyDown(const QString& text, bool isRepeat) {
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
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
