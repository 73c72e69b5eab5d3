// Where a window of the Analysis menu opens: beside the main window (right,
// else left, else below, else above), wholly on the screen and never over
// a rectangle to keep clear (the Go/Stop button), covering none of the main
// window. Where no such place holds the whole window, it is made smaller to
// fit the part of the screen beside the main window that holds most of it
// (when that leaves at least the window's least size and 400 x 250); else it covers as little of the
// main window as it can, or at last it is made smaller beside the
// rectangle to keep clear. Pure geometry, frames included.
#pragma once

#include <QRect>
#include <vector>

class QWidget;

// least: the smallest the window can be made (frame included).
QRect PlaceBeside(QSize frame, QSize least, const QRect& mainFrame, const QRect& keepClear, const QRect& screen);

// Where a new window goes among the windows open: the main window (whose
// view area, mainView, holds no controls and may be covered) and the
// others (covered nowhere, so that their title bars and controls stay
// reachable). Beside them all, at its size or made smaller (not below
// least), where the screen has room; else over the main window's view
// (a small screen); else where it covers least of the others' controls,
// never the rectangle to keep clear (the Go button) when there is a
// choice. Pure geometry, frames included.
struct Surroundings {
    QRect screen;
    QRect main, mainView, keepClear;
    std::vector<QRect> others;
};
QRect PlaceAmong(QSize frame, QSize least, const Surroundings& s);

// Moves (and if need be shrinks) a shown window by PlaceAmong, among main
// (its view area the widget named "ViewArea" or else none) and the other
// shown windows of the program, clear of keepClear (a widget of main),
// and raises it; placed again once the window manager has given it its
// frame.
void OpenBeside(QWidget* window, QWidget* main, QWidget* keepClear);

// The same beside the main window a window belongs to, clear of its Go
// button (nothing when the main window is not shown).
void OpenBesideMainWindow(QWidget* window);
