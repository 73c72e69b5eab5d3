// Rendering a figure into PNG, SVG and PDF.
#include "ui/analysis/chart_export.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Paints the figure scaled to fit target (same proportions), centred.
void PaintFitted(QPainter& p, QWidget* figure, QSizeF target) {
    const QSize shown = figure->size();
    const double s = std::min(target.width() / shown.width(), target.height() / shown.height());
    p.save();
    p.translate((target.width() - shown.width() * s) / 2, (target.height() - shown.height() * s) / 2);
    p.scale(s, s);
    figure->render(&p, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    p.restore();
}

}  // namespace

QSize ImagePixels(const ChartImageOptions& o, QSize shown) {
    switch (o.size) {
        case ImageSize::Pixels:
            return QSize(std::max(1, static_cast<int>(std::lround(o.width))), std::max(1, static_cast<int>(std::lround(o.height))));
        case ImageSize::Centimetres:
            return QSize(std::max(1, static_cast<int>(std::lround(o.width / 2.54 * o.dpi))),
                         std::max(1, static_cast<int>(std::lround(o.height / 2.54 * o.dpi))));
        case ImageSize::AsShown: break;
    }
    return shown;
}

QByteArray FigureFileBytes(QWidget* figure, const QString& suffix, const ChartImageOptions& o, QString* error) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString kind = suffix.toLower();
    const QSize px = ImagePixels(o, figure->size());
    if (kind == QLatin1String("png")) {
        QImage img(px, QImage::Format_RGB32);
        img.fill(Qt::white);
        if (o.size == ImageSize::Centimetres) {
            const int dpm = static_cast<int>(std::lround(o.dpi / 0.0254));
            img.setDotsPerMeterX(dpm);
            img.setDotsPerMeterY(dpm);
        }
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            PaintFitted(p, figure, QSizeF(px));
        }
        img.save(&buf, "PNG");
    } else if (kind == QLatin1String("svg")) {
        QSvgGenerator gen;
        gen.setOutputDevice(&buf);
        gen.setSize(px);
        gen.setViewBox(QRect(QPoint(0, 0), px));
        if (o.size == ImageSize::Centimetres) gen.setResolution(o.dpi);
        gen.setTitle(figure->windowTitle());
        QPainter p(&gen);
        PaintFitted(p, figure, QSizeF(px));
    } else if (kind == QLatin1String("pdf")) {
        QPdfWriter pdf(&buf);
        pdf.setPageSize(QPageSize(o.page));
        pdf.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setResolution(std::max(72, o.dpi));
        pdf.setTitle(figure->windowTitle());
        pdf.setCreator(QStringLiteral("Morvane1"));
        QPainter p(&pdf);
        p.setRenderHint(QPainter::Antialiasing, true);
        PaintFitted(p, figure, QSizeF(pdf.width(), pdf.height()));
    } else {
        if (error) *error = QStringLiteral("Pictures are written as PNG, SVG or PDF, not \"%1\".").arg(suffix);
        return {};
    }
    return buf.data();
}
