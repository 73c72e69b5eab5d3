// Rendering a figure into PNG, SVG and PDF, laid out at the size asked for.
#include "ui/analysis/chart_export.h"
#include "ui/analysis/pdf_page_box.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole pixel but never below 1, so a zero or negative size still gives a
// paintable picture: 0.4 gives 1 and 2.6 gives 3.
int AtLeastOne(double v) { return std::max(1, static_cast<int>(std::lround(v))); }

// Pixels of the file per pixel of the layout.
double ScaleOf(const ChartImageOptions& o, const FigureSource& f) {
    // Only a size in centimetres is scaled, from the layout at the screen's resolution to the file
    // at o.dpi: 300 dpi over a 96 dpi screen gives 3.125 file pixels per layout pixel.
    return o.size == ImageSize::Centimetres ? static_cast<double>(o.dpi) / f.screenDpi : 1.0;
}

// The layout size for a picture of px pixels.
QSizeF LayoutOf(QSize px, double scale) { return QSizeF(px.width() / scale, px.height() / scale); }

// QImage stores resolution per metre: 96 dpi becomes lround(96 / 0.0254) = 3780.
int DotsPerMetre(double dpi) { return static_cast<int>(std::lround(dpi / 0.0254)); }

// The SVG's stated size: its root width and height in millimetres, exact.
QByteArray StateSvgSize(QByteArray svg, double widthMm, double heightMm) {
    // Only the first "<svg" tag is edited; if it is missing or never closed, the bytes come back
    // untouched.
    const int root = svg.indexOf("<svg");
    const int end = root < 0 ? -1 : svg.indexOf('>', root);
    if (end < 0) return svg;
    QString head = QString::fromUtf8(svg.mid(root, end - root));
    // Replaces only attributes already in the root tag, with up to ten significant digits so that
    // 12.7 cm reads 127mm.
    head.replace(QRegularExpression(QStringLiteral(" width=\"[^\"]*\"")),
                 QStringLiteral(" width=\"%1mm\"").arg(widthMm, 0, 'g', 10));
    head.replace(QRegularExpression(QStringLiteral(" height=\"[^\"]*\"")),
                 QStringLiteral(" height=\"%1mm\"").arg(heightMm, 0, 'g', 10));
    svg.replace(root, end - root, head.toUtf8());
    return svg;
}

}  // namespace

// Centimetres become pixels at o.dpi, e.g. 10 cm at 300 dpi is 10 / 2.54 * 300, about 1181 pixels.
QSize ImagePixels(const ChartImageOptions& o, QSize shown) {
    switch (o.size) {
        case ImageSize::Pixels: return QSize(AtLeastOne(o.width), AtLeastOne(o.height));
        case ImageSize::Centimetres:
            return QSize(AtLeastOne(o.width / 2.54 * o.dpi), AtLeastOne(o.height / 2.54 * o.dpi));
        case ImageSize::AsShown: break;
    }
    return shown;
}

QSizeF FigureLayoutSize(const FigureSource& figure, const QString& suffix, const ChartImageOptions& o) {
    const QSize px = ImagePixels(o, figure.shown);
    // PNG, SVG and a PDF sized in centimetres are laid out at the file's pixels over the scale;
    // only a PDF on a chosen page uses the page's printable part.
    if (suffix.toLower() != QLatin1String("pdf") || o.size == ImageSize::Centimetres)
        return LayoutOf(px, ScaleOf(o, figure));
    // Must match the page, orientation and 10 mm margins FigureFileBytes gives the PDF writer, or
    // the layout would not fill the page it is drawn on.
    const QPageLayout page(QPageSize(o.page), o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const QRectF inches = page.paintRect(QPageLayout::Inch);
    // Printable inches times the screen's dpi: landscape A4 less margins, 277 by 190 mm, is about
    // 1047 by 718 layout pixels at 96 dpi.
    return QSizeF(inches.width() * figure.screenDpi, inches.height() * figure.screenDpi);
}

QByteArray FigureFileBytes(const FigureSource& figure, const QString& suffix, const ChartImageOptions& o,
                           QString* error) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString kind = suffix.toLower();
    const QSize px = ImagePixels(o, figure.shown);
    const double scale = ScaleOf(o, figure);
    const QSizeF layout = LayoutOf(px, scale);
    if (kind == QLatin1String("png")) {
        QImage img(px, o.transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        img.fill(o.transparent ? Qt::transparent : Qt::white);
        // Drawn at the screen's resolution (the fonts' sizes are those of
        // the layout), stored with the one asked for.
        img.setDotsPerMeterX(DotsPerMetre(figure.screenDpi));
        img.setDotsPerMeterY(DotsPerMetre(figure.screenDpi));
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            // Layout units scale up to file pixels, so a figure laid out at `layout` fills all px
            // pixels.
            p.scale(scale, scale);
            figure.paint(p, layout, o.transparent);
        }
        if (o.size == ImageSize::Centimetres) {
            img.setDotsPerMeterX(DotsPerMetre(o.dpi));
            img.setDotsPerMeterY(DotsPerMetre(o.dpi));
        }
        img.save(&buf, "PNG");
    } else if (kind == QLatin1String("svg")) {
        // The stated size is the layout rounded to whole pixels, but the view box keeps its
        // fractional size, so the figure's coordinates map exactly.
        const QSize size(AtLeastOne(layout.width()), AtLeastOne(layout.height()));
        QSvgGenerator gen;
        gen.setOutputDevice(&buf);
        gen.setSize(size);
        gen.setViewBox(QRectF(QPointF(0, 0), layout));
        gen.setResolution(figure.screenDpi);
        gen.setTitle(figure.title);
        {
            QPainter p(&gen);
            if (!o.transparent) p.fillRect(QRectF(QPointF(0, 0), layout), Qt::white);
            figure.paint(p, layout, o.transparent);
        }
        // Taken after the painter's scope closes, when the generator has finished the document.
        QByteArray bytes = buf.data();
        if (o.size == ImageSize::Centimetres) bytes = StateSvgSize(bytes, o.width * 10, o.height * 10);
        return bytes;
    } else if (kind == QLatin1String("pdf")) {
        QPdfWriter pdf(&buf);
        const bool cm = o.size == ImageSize::Centimetres;
        if (cm) {
            // A margin-free page exactly the asked size, which the figure fills edge to edge.
            pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(o.width * 10, o.height * 10), QPageSize::Millimeter),
                                          QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        } else {
            pdf.setPageSize(QPageSize(o.page));
            pdf.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        }
        // Units of the screen's pixels: the fonts are those of the layout.
        pdf.setResolution(figure.screenDpi);
        pdf.setTitle(figure.title);
        pdf.setCreator(QStringLiteral("Morvane1"));
        {
            QPainter p(&pdf);
            p.setRenderHint(QPainter::Antialiasing, true);
            // At a size in centimetres the figure is that size exactly, the
            // page made so below.
            const QSizeF page = cm ? layout : QSizeF(pdf.width(), pdf.height());
            p.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
            // A PDF always gets the white background, whatever o.transparent says.
            figure.paint(p, page, false);
        }
        // The size again in points, 72 per inch: 10 cm is about 283.5 points.
        if (cm) return SetPdfPageSize(buf.data(), o.width / 2.54 * 72, o.height / 2.54 * 72);
    } else {
        // The error is written only when a pointer is given.
        if (error) *error = QStringLiteral("Pictures are written as PNG, SVG or PDF, not \"%1\".").arg(suffix);
        return {};
    }
    return buf.data();
}
