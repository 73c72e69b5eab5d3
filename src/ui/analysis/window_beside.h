// Where a window of the Analysis menu opens. PlaceBeside: beside the main
// window (right, else left, else below, else above), wholly on the screen
// and never over a rectangle to keep clear (the Go/Stop button), covering
// none of the main window; made smaller, or over a part of the main
// window, where there is no such place. ArrangeAmong: among the windows
// open, none of their controls covered (window_arrange.cpp). Pure
// geometry, frames included; OpenBeside applies it to real windows.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

class QWidget;

// least: the smallest the window can be made (frame included).
QRect PlaceBeside(QSize frame, QSize least, const QRect& mainFrame, const QRect& keepClear, const QRect& screen);

// A window open beside the main window: its frame, the part of it that
// holds no controls (a chart, the 3-D view: it may be covered; empty when
// every part of it is a control) and the smallest it may be made.
struct OpenWindow {
    QRect frame, view;
    QSize least;
};

// The windows open: the main window (its view area, mainView, holds no
// controls; keepClear, the Go button, is a control) and the others, which
// stand above it.
struct Surroundings {
    QRect screen;
    QRect main, mainView, keepClear;
    std::vector<OpenWindow> others;
};

// Where a new window goes, and where the windows open go with it. The
// controls of every window (its frame outside its view: title bar, menu
// bar, buttons, the parameter panel) stay uncovered, each window whole on
// the screen and no smaller than its least, the new one above the others:
//  1. the new window at its size or made smaller, beside the others or
//     over their views (the main window's first), the others left where
//     they are;
//  2. else (a small screen) the main window moved into a corner or to an
//     edge, with the windows that stand over its view;
//  3. else the main window moved and every window placed again, the
//     largest first;
//  4. else, the others left where they are, where the new window covers
//     the least of their controls, never the Go button when there is a
//     choice.
struct Arrangement {
    QRect window;
    QRect main;                 // the main window's frame, moved or not
    std::vector<QRect> others;  // the others' frames, in the order given
    // Whether every control is left uncovered (steps 1 to 3).
    bool clean = false;
};
Arrangement ArrangeAmong(QSize frame, QSize least, const Surroundings& s);

// Whether `top`, standing above `below`, covers any of its controls.
bool CoversControls(const QRect& top, const OpenWindow& below);

// Moves (and if need be shrinks) a shown window by ArrangeAmong, among
// main (its view area the widget named "ViewArea") and the other shown
// windows of the program (their views the same), moving those too where
// the arrangement asks, clear of keepClear (a widget of main), and raises
// it; placed again once the window manager has given it its frame.
void OpenBeside(QWidget* window, QWidget* main, QWidget* keepClear);

// The same beside the main window a window belongs to, clear of its Go
// button (nothing when the main window is not shown).
void OpenBesideMainWindow(QWidget* window);
