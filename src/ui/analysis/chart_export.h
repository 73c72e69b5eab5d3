// Pictures of a figure (a widget holding the chart and its legend) as
// drawn: PNG at the size shown, at a size in pixels, or at a size in
// centimetres at a resolution (dots per inch, also stored in the file);
// SVG at the same sizes; PDF on a page of a set size, the figure fitted
// within its margins. A size of another shape than the figure keeps the
// figure's proportions and centres it on white.
#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QSize>
#include <QString>

class QWidget;

enum class ImageSize { AsShown, Pixels, Centimetres };

struct ChartImageOptions {
    ImageSize size = ImageSize::AsShown;
    double width = 0, height = 0;  // pixels or centimetres
    int dpi = 300;
    QPageSize::PageSizeId page = QPageSize::A4;
    bool landscape = true;
};

// The size in pixels a PNG or SVG gets for a figure of the given size.
QSize ImagePixels(const ChartImageOptions& o, QSize shown);

// The file's bytes for its suffix (png, svg or pdf, in any case); empty
// with *error set for another suffix.
QByteArray FigureFileBytes(QWidget* figure, const QString& suffix, const ChartImageOptions& o, QString* error);
