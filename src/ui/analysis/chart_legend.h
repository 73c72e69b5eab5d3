// The graphs' legend: one entry per curve (a short line in the curve's
// colour and its whole name), laid out in rows under the plot and wrapped
// to the next row where the width ends, so no name is ever cut. Painted
// with plain text, so a picture of it (PNG, SVG, PDF) holds the names.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

struct LegendEntry {
    QColor colour;
    QString text;
    QString axisSide;  // its y axis, e.g. axis "speed", right, when there are several; else empty
};

class ChartLegend : public QWidget {
public:
    explicit ChartLegend(QWidget* parent = nullptr);
    void SetEntries(std::vector<LegendEntry> entries);
    const std::vector<LegendEntry>& Entries() const { return entries_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Placed {
        QRect swatch, text;
    };
    std::vector<Placed> Layout(int width) const;
    QString Label(const LegendEntry& e) const;

    std::vector<LegendEntry> entries_;
};
