// Placing a window beside the main window: PlaceBeside, and the real
// windows moved as ArrangeAmong (window_arrange.cpp) says.
#include "ui/analysis/window_beside.h"
#include "ui/analysis/window_rects.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// The least size worth shrinking a window to, beside the main window.
constexpr QSize kUsable(400, 250);

}  // namespace

QRect PlaceBeside(QSize frame, QSize least, const QRect& mainFrame, const QRect& keepClear, const QRect& screen) {
    const QRect candidates[] = {
        QRect(QPoint(mainFrame.right() + 1, mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left() - frame.width(), mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.bottom() + 1), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.top() - frame.height()), frame),
    };
    // Whole, on screen, clear of the button: the least cover of the main
    // window, nothing of it at best.
    QRect best;
    long long bestCover = -1;
    for (const QRect& c : candidates) {
        const QRect r = Clamp(c, screen);
        if (r.size() != frame || r.intersects(keepClear)) continue;
        const long long cover = Area(r.intersected(mainFrame));
        if (bestCover < 0 || cover < bestCover) {
            best = r;
            bestCover = cover;
        }
    }
    if (bestCover == 0) return best;
    // Smaller, in the part of the screen beside the main window that holds
    // most of it, when that leaves a usable window.
    const QRect besideMain[] = {
        QRect(QPoint(mainFrame.right() + 1, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(mainFrame.left() - 1, screen.bottom())),
        QRect(QPoint(screen.left(), mainFrame.bottom() + 1), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), mainFrame.top() - 1)),
    };
    QRect beside;
    for (const QRect& p : besideMain) {
        const QRect inside = p.intersected(screen);
        const QSize need = least.expandedTo(kUsable).boundedTo(frame);
        if (inside.intersects(keepClear) || inside.width() < need.width() || inside.height() < need.height())
            continue;
        const QRect fitted(inside.topLeft(),
                           QSize(std::min(frame.width(), inside.width()), std::min(frame.height(), inside.height())));
        if (Area(fitted) > Area(beside)) beside = fitted;
    }
    if (!beside.isEmpty()) return beside;
    if (bestCover > 0) return best;  // whole, over a part of the main window
    // Else smaller, in the largest part of the screen beside the button.
    const QRect parts[] = {
        QRect(QPoint(keepClear.right() + 1, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(keepClear.left() - 1, screen.bottom())),
        QRect(QPoint(screen.left(), keepClear.bottom() + 1), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), keepClear.top() - 1)),
    };
    QRect room;
    for (const QRect& p : parts) {
        const QRect inside = p.intersected(screen);
        if (Area(inside) > Area(room)) room = inside;
    }
    if (room.isEmpty()) return Clamp(QRect(screen.topLeft(), frame), screen);
    return QRect(room.topLeft(), QSize(std::min(frame.width(), room.width()), std::min(frame.height(), room.height())));
}

namespace {

// The part of a window that holds no controls: its child named "ViewArea"
// (not one of a window it owns), below the controls along its top (the
// main window's Blockade box and status line).
QRect ViewOf(const QWidget* window) {
    for (const QWidget* view : window->findChildren<QWidget*>(QStringLiteral("ViewArea")))
        if (view->window() == window && view->isVisible()) {
            int top = 0;
            for (const QWidget* c : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible() && !c->isWindow() && c->y() < view->height() / 3)
                    top = std::max(top, c->geometry().bottom() + 1);
            return QRect(view->mapToGlobal(QPoint(0, top)), QSize(view->width(), std::max(0, view->height() - top)));
        }
    return {};
}

QSize LeastOf(const QWidget* window) {
    return window->minimumSizeHint().expandedTo(window->minimumSize()) +
           (window->frameGeometry().size() - window->geometry().size());
}

// Moves (and resizes) a window to a frame.
void MoveTo(QWidget* window, const QRect& frame) {
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    if (frame.size() != window->frameGeometry().size()) window->resize(frame.size() - extra);
    if (frame.topLeft() != window->frameGeometry().topLeft()) window->move(frame.topLeft());
}

void Place(QWidget* window, QWidget* main, QWidget* keepClear) {
    QScreen* screen = main->screen();
    if (!screen) return;
    Surroundings s;
    s.screen = screen->availableGeometry();
    s.main = main->frameGeometry();
    s.keepClear = QRect(keepClear->mapToGlobal(QPoint(0, 0)), keepClear->size());
    s.mainView = ViewOf(main);
    std::vector<QWidget*> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || w == main || !w->isVisible() || w->isMinimized()) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        others.push_back(w);
        s.others.push_back({w->frameGeometry(), ViewOf(w), LeastOf(w)});
    }
    const Arrangement a = ArrangeAmong(window->frameGeometry().size(), LeastOf(window), s);
    if (a.main != s.main) MoveTo(main, a.main);
    for (std::size_t i = 0; i < others.size(); ++i)
        if (a.others[i] != s.others[i].frame) MoveTo(others[i], a.others[i]);
    MoveTo(window, a.window);
}

void PlaceWhenFramed(QWidget* window, QWidget* main, QWidget* keepClear, int triesLeft) {
    QPointer<QWidget> w(window), m(main), k(keepClear);
    QTimer::singleShot(100, window, [w, m, k, triesLeft] {
        if (!w || !m || !k || !w->isVisible()) return;
        if (w->frameGeometry().size() != w->geometry().size()) {
            Place(w, m, k);
            w->raise();
        } else if (triesLeft > 1) {
            PlaceWhenFramed(w, m, k, triesLeft - 1);
        }
    });
}

}  // namespace

void OpenBeside(QWidget* window, QWidget* main, QWidget* keepClear) {
    if (!keepClear) keepClear = main;
    Place(window, main, keepClear);
    window->raise();
    window->activateWindow();
    // The window manager adds the frame (title bar) once the window is
    // mapped: placed again then, with the frame known, it stays whole on
    // the screen. Looked for every 100 ms for two seconds.
    if (window->frameGeometry().size() == window->geometry().size()) PlaceWhenFramed(window, main, keepClear, 20);
}

void OpenBesideMainWindow(QWidget* window) {
    QWidget* main = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!main || !main->isVisible()) return;
    OpenBeside(window, main, main->findChild<QWidget*>(QStringLiteral("Go")));
}
