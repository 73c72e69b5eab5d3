// Placing a window beside the main window.
#include "ui/analysis/window_beside.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

QRect Clamp(QRect r, const QRect& screen) {
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() + 1 - r.height()));
    return r;
}

// The least size worth shrinking a window to, beside the main window.
constexpr QSize kUsable(400, 250);

long long Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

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

// The cover of a candidate that hides controls: of the main window outside
// its view, and of the rectangle to keep clear (a hundred times over).
long long MainCover(const QRect& r, const Surroundings& s) {
    long long bad = Area(r.intersected(s.main)) - Area(r.intersected(s.main).intersected(s.mainView));
    return bad + 100 * Area(r.intersected(s.keepClear));
}

// The cover of the other windows, their title bars (by which they are
// raised and moved) a hundred times over.
long long OthersCover(const QRect& r, const Surroundings& s) {
    long long bad = 0;
    for (const QRect& o : s.others)
        bad += Area(r.intersected(o)) + 100 * Area(r.intersected(QRect(o.topLeft(), QSize(o.width(), 32))));
    return bad;
}

// The edges a window's side may stand at: the screen's and the windows'.
std::vector<int> Edges(const Surroundings& s, bool x) {
    std::vector<int> e;
    auto add = [&e, x](const QRect& r) {
        if (r.isEmpty()) return;
        e.push_back(x ? r.left() : r.top());
        e.push_back(x ? r.right() + 1 : r.bottom() + 1);
    };
    add(s.screen);
    add(s.main);
    add(s.mainView);
    for (const QRect& o : s.others) add(o);
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
    return e;
}

}  // namespace

QRect PlaceAmong(QSize frame, QSize least, const Surroundings& s) {
    least = least.boundedTo(frame);
    const std::vector<int> xs = Edges(s, true), ys = Edges(s, false);
    // Lengths: the whole one, and every one between two edges that is no
    // less than the least.
    auto lengths = [](const std::vector<int>& e, int whole, int least) {
        std::vector<int> out{whole};
        for (std::size_t i = 0; i < e.size(); ++i)
            for (std::size_t j = i + 1; j < e.size(); ++j)
                if (e[j] - e[i] >= least && e[j] - e[i] < whole) out.push_back(e[j] - e[i]);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    const std::vector<int> widths = lengths(xs, frame.width(), least.width());
    const std::vector<int> heights = lengths(ys, frame.height(), least.height());
    const long long whole = Area(QRect(QPoint(0, 0), frame));
    // First where no control is hidden, at any size down to the least:
    // the view covered or the window made smaller, whichever costs less of
    // both, then the nearer to the main window. Else (a small screen) clear
    // of the other windows, over as little of the main window's controls as
    // a smaller window allows; at last wherever the least is covered.
    QRect best;
    double bestCost = 0;
    for (int pass = 0; pass < 3 && best.isNull(); ++pass) {
        for (int w : widths)
            for (int h : heights) {
                // Positions: a side at an edge, then kept on the screen.
                std::vector<int> lefts, tops;
                for (int x : xs) lefts.insert(lefts.end(), {x, x - w});
                for (int y : ys) tops.insert(tops.end(), {y, y - h});
                for (int x : lefts)
                    for (int y : tops) {
                        const QRect r = Clamp(QRect(x, y, w, h), s.screen);
                        if (r.width() < least.width() || r.height() < least.height()) continue;
                        const long long main = MainCover(r, s), others = OthersCover(r, s);
                        if (pass == 0 && (main > 0 || others > 0)) continue;
                        if (pass == 1 && others > 0) continue;
                        const double viewCover = static_cast<double>(Area(r.intersected(s.mainView)));
                        const double lost = static_cast<double>(whole - Area(r));
                        const QPoint d = r.center() - s.main.center();
                        const double cost = static_cast<double>(others) * 1e7 + static_cast<double>(main) * 4 +
                                            viewCover + lost * 0.5 + 1e-3 * (std::abs(d.x()) + std::abs(d.y()));
                        if (best.isNull() || cost < bestCost) {
                            best = r;
                            bestCost = cost;
                        }
                    }
            }
    }
    return best.isNull() ? Clamp(QRect(s.screen.topLeft(), frame), s.screen) : best;
}

namespace {

void Place(QWidget* window, QWidget* main, QWidget* keepClear) {
    QScreen* screen = main->screen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QSize extra = frame.size() - window->geometry().size();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize()) + extra;
    Surroundings s;
    s.screen = screen->availableGeometry();
    s.main = main->frameGeometry();
    s.keepClear = QRect(keepClear->mapToGlobal(QPoint(0, 0)), keepClear->size());
    if (const QWidget* view = main->findChild<QWidget*>(QStringLiteral("ViewArea")))
        s.mainView = QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || w == main || !w->isVisible() || w->isMinimized()) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        s.others.push_back(w->frameGeometry());
    }
    const QRect r = PlaceAmong(frame.size(), least, s);
    if (r.size() != frame.size()) window->resize(r.size() - extra);
    window->move(r.topLeft());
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
