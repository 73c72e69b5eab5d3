// Pictures of a figure as PNG, SVG and PDF. The figure is laid out afresh
// at the size asked for and drawn edge to edge on white (or, for PNG and
// SVG when asked, on nothing): nothing of the window around it. Sizes: as
// shown, in pixels, or in centimetres at a resolution (dots per inch, also
// stored in a PNG). At a size in centimetres the figure is laid out as on
// a screen of the window's own resolution at that physical size and then
// scaled to the file's pixels, so its text keeps its point size on the
// page; an SVG then states its size in millimetres, a PDF is a page of
// exactly that size. Otherwise a PDF is the chosen page and the figure
// fills it within 10 mm margins.
#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

enum class ImageSize { AsShown, Pixels, Centimetres };

struct ChartImageOptions {
    ImageSize size = ImageSize::AsShown;
    double width = 0, height = 0;  // pixels or centimetres
    int dpi = 300;
    QPageSize::PageSizeId page = QPageSize::A4;
    bool landscape = true;
    bool transparent = false;  // PNG and SVG: no background
};

// Draws the figure laid out at `layout` (in pixels of the screen it was
// made for) from (0, 0) with the painter as it is; with `transparent`, no
// background.
using FigurePainter = std::function<void(QPainter& p, QSizeF layout, bool transparent)>;

// What a figure is drawn with: the size shown and the resolution (dots per
// inch) its fonts are measured at, normally the screen's.
struct FigureSource {
    FigurePainter paint;
    QSize shown;
    int screenDpi = 96;
    QString title;
};

// The size in pixels a PNG gets (and the size an SVG states).
QSize ImagePixels(const ChartImageOptions& o, QSize shown);

// The size (in pixels of the screen the figure is made for) a figure is
// laid out at for a file of that suffix: the PNG's or SVG's pixels over the
// scale, or a PDF page's printable part.
QSizeF FigureLayoutSize(const FigureSource& figure, const QString& suffix, const ChartImageOptions& o);

// The file's bytes for its suffix (png, svg or pdf, in any case); empty
// with *error set for another suffix.
QByteArray FigureFileBytes(const FigureSource& figure, const QString& suffix, const ChartImageOptions& o,
                           QString* error);
