// Where a window of the Analysis menu opens: beside the main window (right,
// else left, else below, else above), wholly on the screen and never over
// a rectangle to keep clear (the Go/Stop button). Where no such place
// holds the whole window, it is made smaller to fit the largest part of the
// screen beside the main window (when that leaves at least 400 x 250), else
// the largest part beside that rectangle. Pure geometry, frames included.
#pragma once

#include <QRect>

class QWidget;

QRect PlaceBeside(QSize frame, const QRect& mainFrame, const QRect& keepClear, const QRect& screen);

// Moves (and if need be shrinks) a shown window by PlaceBeside, beside
// main and clear of keepClear (a widget of main).
void OpenBeside(QWidget* window, QWidget* main, QWidget* keepClear);
