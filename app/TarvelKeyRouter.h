#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include "input/OrvaneMacInputRouter.h"

class TarvelStore;
class QQuickItem;

// One window's keys: each press goes through the keyboard router and the action it yields is
// applied to the shared store. Space spawns a stack pair, "1" to "3" select the cues; the
// router's other actions are taken and do nothing here.
//
// Given its `window`, the router hears every key press the window receives before any control
// does, whichever control holds the focus (a button just clicked, a closed sheet's leftover, the
// stage), so the rig's keys act for as long as the window is active. The one exception is a
// control that takes text input (a text field being typed into): its keys are its own and never
// reach the rig. A press the router does not handle (unknown keys, repeats, debounced presses)
// goes on to the focused control as usual. The router's held keys are flushed when the window
// stops being active or a text field takes the keys, since it no longer sees their releases.
class TarvelKeyRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit TarvelKeyRouter(QObject* parent = nullptr);
    // For tests: a router driving `store` instead of the shared one.
    explicit TarvelKeyRouter(TarvelStore& store, QObject* parent = nullptr);

    [[nodiscard]] QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);

    // The press that produced `text`; true when it was handled, false when it should go on to
    // other handlers (unknown keys, repeats, debounced presses).
    Q_INVOKABLE bool keyDown(const QString& text, bool isRepeat);
    Q_INVOKABLE void keyUp(const QString& text);
    Q_INVOKABLE void focusLost();

    // Whether `item` takes text input, so that its keys are not the rig's.
    [[nodiscard]] static bool takesText(const QQuickItem* item);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keysMayHaveMoved();

    TarvelStore* store_;
    OrvaneMacInputRouter router_;
    QPointer<QQuickWindow> window_;
};
