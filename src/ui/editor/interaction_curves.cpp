// Sampling and drawing of the editor's interaction curves.
#include "ui/editor/interaction_curves.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "core/law.h"

namespace {

// These are the fixed A1, B1 and A2 of the sample; the three shells below are B2, C2 and D2.
constexpr Ext80 kA1 = 1, kB1 = 2.718L, kA2 = 1;
constexpr Ext80 kShells[3] = {0.3L, 0.671L, 1.2L};

// The shell profile s^(10 (2.5 - s^20) / s), s = 1.029 r / P.
Ext80 ShellProfile(Ext80 r, Ext80 P) {
    // Example: P = 1.2 and r = 1.2 give s = 1.029 and s^20 ≈ 1.771, so m ≈ 0.729, the exponent is
    // ≈ 7.08 and the profile is ≈ 1.224.
    const Ext80 s = chk::Mul(chk::Div(1.029L, P), r);
    const Ext80 m = chk::Sub(2.5L, Power(s, 20));
    return Power(s, chk::Div(chk::Mul(10, m), s));
}

// A plot's pixel frame, the value range its curves are clamped to, and its title.
struct Plot {
    QRect frame;
    Ext80 yMin, yMax;
    const char* title;
};

// The distance range that is sampled, one sample per pixel column.
constexpr Ext80 kRMin = 0.04L, kRMax = 1.6L;

}  // namespace

CurveSample SampleCurves(Ext80 r) {
    const StepSwitches sw;  // Zazidovovi
    const Ext80 mode = ModeSign(sw);
    CurveSample c;
    // Potentials.
    c.potentialPE = chk::Mul(kA1, Power(r, chk::Div(kB1, r)));
    const Ext80 g = chk::Mul(9.45L, r);
    const Ext80 t = chk::Mul(0.09L, r);
    Ext80 inner = chk::Sub(chk::Mul(mode, Power(g, -Power(g, 19))),
                           chk::Mul(1.25e-12L, Power(t, chk::Div(75, t))));
    for (Ext80 P : kShells) inner = chk::Sub(inner, ShellProfile(r, P));
    // E = -A2 (mode g^(-g^19) - 1.25e-12 t^(75/t) - the three shell profiles), with g = 9.45 r and
    // t = 0.09 r.
    c.potentialE = chk::Mul(-kA2, inner);
    // Forces, the radial terms of the law for a pair factor of 1.
    Ext80 pes = CoreTerm(r, sw);
    for (Ext80 P : kShells) pes = chk::Add(pes, ShellTerm(r, P));
    c.forceE = chk::Mul(kA2, pes);
    const Ext80 l = chk::Sub(1, chk::Ln(r));
    // Since d/dr r^(B1/r) = r^(B1/r) B1 (1 - ln r) / r^2, this is -dPE/dr.
    c.forcePE = -chk::Mul(l, chk::Mul(Power(r, chk::Div(kB1, r)), chk::Mul(chk::Mul(Power(r, -2), kA1), kB1)));
    return c;
}

QImage DrawInteractionCurves(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);

    // The two frames are stacked, each 22 px shorter than half the height. For h = 400, the
    // potential frame starts at y 14 and the force frame at y 214, each 178 px high.
    const int w = size.width(), h = size.height(), half = h / 2;
    const Plot plots[2] = {
        {QRect(6, 14, w - 12, half - 22), -1.5L, 2.5L, "Potential"},
        {QRect(6, half + 14, w - 12, half - 22), -25, 25, "Force"},
    };
    const QColor colours[3] = {QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255)};
    const char* labels[3] = {"E", "PE", "E - PE"};

    // At least 2, so that samples - 1 in the r step is never zero.
    const int samples = qMax(2, w - 12);
    for (int k = 0; k < 2; ++k) {
        const Plot& pl = plots[k];
        p.setPen(QColor(96, 96, 96));
        p.drawRect(pl.frame);
        // Values outside the range are clamped to the frame's edge. yMax maps to the top and yMin
        // to the bottom; for example, 0 on the force plot (-25 to 25) gives u = 0.5, the frame's
        // middle.
        auto yPixel = [&](Ext80 v) {
            if (v > pl.yMax) v = pl.yMax;
            if (v < pl.yMin) v = pl.yMin;
            const Ext80 u = (pl.yMax - v) / (pl.yMax - pl.yMin);
            return pl.frame.top() + static_cast<int>(std::lround(u * pl.frame.height()));
        };
        p.drawLine(pl.frame.left(), yPixel(0), pl.frame.right(), yPixel(0));
        p.setPen(QColor(192, 192, 192));
        p.drawText(pl.frame.left(), pl.frame.top() - 3, QString::fromLatin1(pl.title));

        std::vector<QPolygon> curves(3);
        for (int i = 0; i < samples; ++i) {
            const Ext80 r = kRMin + (kRMax - kRMin) * i / (samples - 1);
            Ext80 values[3];
            try {
                const CurveSample c = SampleCurves(r);
                values[0] = k == 0 ? c.potentialE : c.forceE;
                values[1] = k == 0 ? c.potentialPE : c.forcePE;
                values[2] = chk::Sub(values[0], values[1]);
            } catch (const FloatFault&) {
                continue;
            }
            for (int j = 0; j < 3; ++j) curves[j] << QPoint(pl.frame.left() + i, yPixel(values[j]));
        }
        for (int j = 0; j < 3; ++j) {
            p.setPen(colours[j]);
            p.drawPolyline(curves[j]);
            p.drawText(pl.frame.right() - 34, pl.frame.top() + 12 + 12 * j, QString::fromLatin1(labels[j]));
        }
    }
    p.end();
    return img;
}
