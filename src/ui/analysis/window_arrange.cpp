// Arranging a new window among the windows open so that no control of any
// of them is covered (window_beside.h says the steps). Pure geometry on
// frames; the sizes tried are the window's own and every length between
// two edges of the screen and the windows, the positions a side at such
// an edge. Limits: a handful of windows (the search grows with the square
// of the edges); a window is moved or made smaller, never made larger.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "ui/analysis/window_beside.h"
#include "ui/analysis/window_rects.h"

namespace {

// The main window and the windows above it, as they stand in one
// arrangement tried.
struct Scene {
    QRect screen, keepClear;
    OpenWindow main;
    std::vector<OpenWindow> placed;
};

// What of `below` that `top` covers lies in its view: the part covered
// that holds controls is none.
long long ViewCovered(const QRect& top, const OpenWindow& below) {
    return Area(top.intersected(below.frame).intersected(below.view));
}

bool Clean(const QRect& r, const Scene& sc) {
    if (!sc.screen.contains(r) || r.intersects(sc.keepClear) || CoversControls(r, sc.main)) return false;
    for (const OpenWindow& o : sc.placed)
        if (CoversControls(r, o)) return false;
    return true;
}

std::vector<int> Edges(const Scene& sc, bool x) {
    std::vector<int> e;
    auto add = [&e, x](const QRect& r) {
        if (r.isEmpty()) return;
        e.push_back(x ? r.left() : r.top());
        e.push_back(x ? r.right() + 1 : r.bottom() + 1);
    };
    add(sc.screen);
    add(sc.main.frame);
    add(sc.main.view);
    for (const OpenWindow& o : sc.placed) {
        add(o.frame);
        add(o.view);
    }
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
    return e;
}

// The whole length, and every one between two edges no less than the least.
std::vector<int> Lengths(const std::vector<int>& e, int whole, int least) {
    std::vector<int> out{whole};
    for (std::size_t i = 0; i < e.size(); ++i)
        for (std::size_t j = i + 1; j < e.size(); ++j)
            if (e[j] - e[i] >= least && e[j] - e[i] < whole) out.push_back(e[j] - e[i]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Where the window covers no control: over nothing at best, else over the
// views (the main window's before the others'), whichever costs less
// together with the size given up, then the nearer to the main window.
// Every place tried for a window: each size of Lengths, each side at an
// edge, put on the screen; `at` is called with those no smaller than the
// least size.
template <typename At>
void ForEachPlace(QSize frame, QSize least, const Scene& sc, At at) {
    const std::vector<int> xs = Edges(sc, true), ys = Edges(sc, false);
    const std::vector<int> widths = Lengths(xs, frame.width(), least.width());
    const std::vector<int> heights = Lengths(ys, frame.height(), least.height());
    for (int w : widths)
        for (int h : heights) {
            std::vector<int> lefts, tops;
            for (int x : xs) lefts.insert(lefts.end(), {x, x - w});
            for (int y : ys) tops.insert(tops.end(), {y, y - h});
            for (int x : lefts)
                for (int y : tops) {
                    const QRect r = Clamp(QRect(x, y, w, h), sc.screen);
                    if (r.width() >= least.width() && r.height() >= least.height()) at(r);
                }
        }
}

std::optional<QRect> PlaceClean(QSize frame, QSize least, const Scene& sc) {
    least = least.boundedTo(frame);
    const long long whole = static_cast<long long>(frame.width()) * frame.height();
    std::optional<QRect> best;
    double bestCost = 0;
    for (int pass = 0; pass < 2 && !best; ++pass)
        ForEachPlace(frame, least, sc, [&](const QRect& r) {
            if (!Clean(r, sc)) return;
            const long long mainView = ViewCovered(r, sc.main);
            long long othersView = 0;
            for (const OpenWindow& o : sc.placed) othersView += Area(r.intersected(o.frame));
            if (pass == 0 && mainView + othersView > 0) return;
            const QPoint d = r.center() - sc.main.frame.center();
            const double cost = static_cast<double>(mainView) + 2.0 * static_cast<double>(othersView) +
                                0.5 * static_cast<double>(whole - Area(r)) + 1e-3 * (std::abs(d.x()) + std::abs(d.y()));
            if (!best || cost < bestCost) {
                best = r;
                bestCost = cost;
            }
        });
    return best;
}

// Where the main window may go on a small screen: into a corner, or to an
// edge keeping its other coordinate, the nearest first.
std::vector<QPoint> MainPlaces(const QRect& main, const QRect& screen) {
    const int l = screen.left(), r = screen.right() + 1 - main.width();
    const int t = screen.top(), b = screen.bottom() + 1 - main.height();
    std::vector<QPoint> at{{l, t}, {r, t}, {l, b}, {r, b}, {main.x(), t}, {main.x(), b}, {l, main.y()}, {r, main.y()}};
    std::stable_sort(at.begin(), at.end(), [&main](QPoint a, QPoint b) {
        return (a - main.topLeft()).manhattanLength() < (b - main.topLeft()).manhattanLength();
    });
    at.erase(std::remove(at.begin(), at.end(), main.topLeft()), at.end());
    return at;
}

OpenWindow Moved(OpenWindow w, QPoint by) {
    w.frame.translate(by);
    w.view.translate(by);
    return w;
}

// The least bad place when no clean one exists, the others left as they
// stand: the fewest of their controls covered (their title bars, by which
// they are raised, a hundred times over), then the fewest of the main
// window's, never the Go button when there is a choice.
QRect PlaceLeastBad(QSize frame, QSize least, const Scene& sc) {
    least = least.boundedTo(frame);
    auto controls = [](const QRect& r, const OpenWindow& o) {
        return Area(r.intersected(o.frame)) - ViewCovered(r, o);
    };
    std::optional<QRect> best;
    double bestCost = 0;
    ForEachPlace(frame, least, sc, [&](const QRect& r) {
        double others = 0;
        for (const OpenWindow& o : sc.placed)
            others += static_cast<double>(controls(r, o)) +
                      100.0 * static_cast<double>(
                                  Area(r.intersected(QRect(o.frame.topLeft(), QSize(o.frame.width(), 32)))));
        const double cost = others * 1e7 + 4.0 * static_cast<double>(controls(r, sc.main)) +
                            1e9 * static_cast<double>(Area(r.intersected(sc.keepClear))) +
                            0.5 * static_cast<double>(Area(QRect(QPoint(), frame)) - Area(r));
        if (!best || cost < bestCost) {
            best = r;
            bestCost = cost;
        }
    });
    return best ? *best : Clamp(QRect(sc.screen.topLeft(), frame), sc.screen);
}

}  // namespace

bool CoversControls(const QRect& top, const OpenWindow& below) {
    const QRect over = top.intersected(below.frame);
    return !over.isEmpty() && !below.view.contains(over);
}

Arrangement ArrangeAmong(QSize frame, QSize least, const Surroundings& s) {
    const OpenWindow main{s.main, s.mainView, s.main.size()};
    Arrangement a;
    a.main = s.main;
    for (const OpenWindow& o : s.others) a.others.push_back(o.frame);
    // 1. The others where they are.
    const Scene here{s.screen, s.keepClear, main, s.others};
    if (const auto r = PlaceClean(frame, least, here)) {
        a.window = *r;
        a.clean = true;
        return a;
    }
    const std::vector<QPoint> places = MainPlaces(s.main, s.screen);
    // 2. The main window moved, with the windows over its view.
    for (const QPoint at : places) {
        const QPoint by = at - s.main.topLeft();
        Scene sc{s.screen, s.keepClear.translated(by), Moved(main, by), {}};
        std::vector<QRect> frames;
        bool ok = true;
        for (const OpenWindow& o : s.others) {
            const bool over = o.frame.intersects(s.mainView) && !CoversControls(o.frame, main);
            sc.placed.push_back(over ? Moved(o, by) : o);
            frames.push_back(sc.placed.back().frame);
        }
        // Each still clean above the main window and the others.
        for (std::size_t i = 0; ok && i < sc.placed.size(); ++i) {
            const OpenWindow& o = sc.placed[i];
            ok = s.screen.contains(o.frame) && !CoversControls(o.frame, sc.main) && !o.frame.intersects(sc.keepClear);
            for (std::size_t j = 0; ok && j < sc.placed.size(); ++j)
                ok = i == j || (!CoversControls(o.frame, sc.placed[j]) && !CoversControls(sc.placed[j].frame, o));
        }
        if (!ok) continue;
        if (const auto r = PlaceClean(frame, least, sc)) {
            a.window = *r;
            a.main = sc.main.frame;
            a.others = frames;
            a.clean = true;
            return a;
        }
    }
    // 3. The main window moved and every window placed again, the largest
    // (by its least size) first, the new one among them.
    std::vector<std::size_t> order(s.others.size() + 1);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto leastOf = [&](std::size_t i) { return i < s.others.size() ? s.others[i].least : least; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return Area(QRect(QPoint(), leastOf(i))) > Area(QRect(QPoint(), leastOf(j)));
    });
    std::vector<QPoint> everywhere{s.main.topLeft()};
    everywhere.insert(everywhere.end(), places.begin(), places.end());
    for (const QPoint at : everywhere) {
        const QPoint by = at - s.main.topLeft();
        Scene sc{s.screen, s.keepClear.translated(by), Moved(main, by), {}};
        std::vector<QRect> frames(s.others.size());
        QRect window;
        bool ok = true;
        for (std::size_t i : order) {
            const bool isNew = i == s.others.size();
            const QSize size = isNew ? frame : s.others[i].frame.size();
            const auto r = PlaceClean(size, leastOf(i), sc);
            if (!r) {
                ok = false;
                break;
            }
            // Placed again, whatever their order above one another, no
            // window goes over another: over the main window's view only.
            if (isNew) window = *r;
            else frames[i] = *r;
            sc.placed.push_back({*r, QRect(), leastOf(i)});
        }
        if (!ok) continue;
        a.window = window;
        a.main = sc.main.frame;
        a.others = frames;
        a.clean = true;
        return a;
    }
    // 4. The least bad, the others where they are.
    a.window = PlaceLeastBad(frame, least, here);
    return a;
}
