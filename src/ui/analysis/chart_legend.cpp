// The legend's rows: entries left to right, a new row when one would pass
// the width; a name longer than a whole row wraps within it.
#include "ui/analysis/chart_legend.h"

#include <QPainter>
#include <algorithm>

namespace {

// Pixels: swatch length, gap after the swatch and between rows, space between entries in a row,
// and the margin around the legend.
constexpr int kSwatch = 22, kGap = 6, kSpacing = 18, kMargin = 6;

}  // namespace

ChartLegend::ChartLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartLegend"));
    // The height is fixed for a width and follows it through heightForWidth.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

void ChartLegend::SetEntries(std::vector<LegendEntry> entries) {
    // Entries matching the held ones in colour, text and axis side change nothing, so no relayout
    // or repaint is asked for.
    if (entries.size() == entries_.size() &&
        std::equal(entries.begin(), entries.end(), entries_.begin(), [](const LegendEntry& a, const LegendEntry& b) {
            return a.colour == b.colour && a.text == b.text && a.axisSide == b.axisSide;
        }))
        return;
    entries_ = std::move(entries);
    updateGeometry();
    update();
}

QString ChartLegend::Label(const LegendEntry& e) const {
    return e.axisSide.isEmpty() ? e.text : e.text + QStringLiteral(" (") + e.axisSide + QStringLiteral(")");
}

std::vector<ChartLegend::Placed> ChartLegend::Layout(int width) const {
    std::vector<Placed> out;
    const QFontMetrics fm(font());
    const int line = fm.height();
    // The row never gets narrower than swatch, gap and 20 pixels of text, so a very narrow widget
    // still leaves each name room.
    const int room = std::max(kSwatch + kGap + 20, width - 2 * kMargin);
    int x = 0, y = kMargin, rowHeight = line;
    for (const LegendEntry& e : entries_) {
        const int textWidth = fm.horizontalAdvance(Label(e)) + 1;
        int w = kSwatch + kGap + textWidth;
        QRect textRect;
        if (w > room) {
            // Longer than a row: a row of its own, the name wrapped in it.
            if (x > 0) {
                y += rowHeight + kGap;
                x = 0;
            }
            // The name breaks at words, or anywhere in a word too long, and its height is measured
            // at this width.
            const int tw = room - kSwatch - kGap;
            const QRect need = fm.boundingRect(QRect(0, 0, tw, 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, Label(e));
            textRect = QRect(kMargin + kSwatch + kGap, y, tw, need.height());
            // A 3-pixel line centred on the first text line: with a 16-pixel line its top is at y
            // + 7.
            out.push_back({QRect(kMargin, y + line / 2 - 1, kSwatch, 3), textRect});
            y += need.height() + kGap;
            rowHeight = line;
            continue;
        }
        // Each row takes at least one entry; it wraps only when this one would pass the room.
        if (x > 0 && x + w > room) {
            y += rowHeight + kGap;
            x = 0;
        }
        out.push_back({QRect(kMargin + x, y + line / 2 - 1, kSwatch, 3),
                       QRect(kMargin + x + kSwatch + kGap, y, textWidth, line)});
        x += w + kSpacing;
    }
    return out;
}

int ChartLegend::heightForWidth(int width) const {
    const auto placed = Layout(width);
    int bottom = 0;
    // No entries give height 0.
    for (const Placed& p : placed) bottom = std::max(bottom, p.text.bottom() + 1);
    return placed.empty() ? 0 : bottom + kMargin;
}

// Before the widget has a width, the height is figured for 400 pixels.
QSize ChartLegend::sizeHint() const { return QSize(400, heightForWidth(width() > 0 ? width() : 400)); }

QSize ChartLegend::minimumSizeHint() const { return QSize(100, heightForWidth(width() > 0 ? width() : 400)); }

void ChartLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const auto placed = Layout(width());
    // Layout yields one Placed per entry in order, so placed[i] belongs to entries_[i].
    for (std::size_t i = 0; i < placed.size(); ++i) {
        p.fillRect(placed[i].swatch, entries_[i].colour);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(placed[i].text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                   Label(entries_[i]));
    }
}
