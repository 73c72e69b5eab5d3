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

class QWidget;

// least: the smallest the window can be made (frame included).
QRect PlaceBeside(QSize frame, QSize least, const QRect& mainFrame, const QRect& keepClear, const QRect& screen);

// Moves (and if need be shrinks) a shown window by PlaceBeside, beside
// main and clear of keepClear (a widget of main), and raises it; placed
// again once the window manager has given it its frame.
void OpenBeside(QWidget* window, QWidget* main, QWidget* keepClear);

// The same beside the main window a window belongs to, clear of its Go
// button (nothing when the main window is not shown).
void OpenBesideMainWindow(QWidget* window);
