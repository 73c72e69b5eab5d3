// A small event filter that hands the events of one control to a function,
// for handlers the control's own signals do not cover (typed characters,
// the loss of the focus).
#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <functional>

class EventHook : public QObject {
public:
    // fn returns true to swallow the event.
    EventHook(QObject* watched, std::function<bool(QEvent*)> fn) : QObject(watched), fn_(std::move(fn)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return fn_(e); }

private:
    std::function<bool(QEvent*)> fn_;
};

// The focus left the control for another control of the same window: not
// when the window itself is left, nor when a menu or popup opens.
inline bool IsControlExit(QEvent* e) {
    if (e->type() != QEvent::FocusOut) return false;
    switch (static_cast<const QFocusEvent*>(e)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return false;
        default:
            return true;
    }
}
