#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "input/OrvaneMacInputRouter.h"

class TarvelStore;

// One window's keys: each press goes through the keyboard router and the action it yields is
// applied to the shared store. Space spawns a stack pair, "1" to "3" select the cues; the
// router's other actions are taken and do nothing here.
class TarvelKeyRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TarvelKeyRouter(QObject* parent = nullptr);
    // For tests: a router driving `store` instead of the shared one.
    explicit TarvelKeyRouter(TarvelStore& store, QObject* parent = nullptr);

    // The press that produced `text`; true when it was handled, false when it should go on to
    // other handlers (unknown keys, repeats, debounced presses).
    Q_INVOKABLE bool keyDown(const QString& text, bool isRepeat);
    Q_INVOKABLE void keyUp(const QString& text);
    Q_INVOKABLE void focusLost();

private:
    TarvelStore* store_;
    OrvaneMacInputRouter router_;
};
