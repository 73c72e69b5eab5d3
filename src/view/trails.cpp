// Recording and drawing of the trails.
#include "view/trails.h"

#include <algorithm>

#include "view/scene_drawing.h"

ViewKey KeyOf(const ViewState& v) {
    // Everything that PixelOf uses goes into the key. The angles enter only through the matrix,
    // and the comparison is exact, so any changed bit counts as a new view.
    return ViewKey{v.RotMatrix, v.Scale, v.ShiftX, v.ShiftY, v.CentreX, v.CentreY};
}

void ClearTrails(Trails& t) {
    for (auto& r : t.ring) r.clear();
    t.start.fill(0);
    // With keySet false, the next RecordTrails takes the current view as its key.
    t.keySet = false;
}

int TrailSize(const Trails& t, int slot) { return static_cast<int>(t.ring[slot].size()); }

// Index k counts from the oldest. For example, with size 5 and start 3, k = 4 reads (3 + 4) % 5 =
// 2. The ring must not be empty.
TrailPoint TrailAt(const Trails& t, int slot, int k) {
    const auto& r = t.ring[slot];
    return r[(t.start[slot] + k) % r.size()];
}

void SetTrailLength(Trails& t, int length) {
    // Any length below 2, including zero or a negative one, becomes 2.
    length = std::max(2, length);
    for (int i = 0; i <= kMaxTaons; ++i) {
        const int n = TrailSize(t, i);
        const int keep = std::min(n, length);
        std::vector<TrailPoint> next;
        next.reserve(keep);
        // Copies the newest keep positions, oldest first, so start can go back to 0. For example,
        // n = 5 and length 3 copy k = 2, 3, 4.
        for (int k = n - keep; k < n; ++k) next.push_back(TrailAt(t, i, k));
        t.ring[i] = std::move(next);
        t.start[i] = 0;
    }
    t.length = length;
}

namespace {

void MatchView(Trails& t, const ViewState& v) {
    const ViewKey k = KeyOf(v);
    // The first recording only stores the key; a different view clears every slot before storing
    // the new one.
    if (t.keySet && t.key == k) return;
    ClearTrails(t);
    t.key = k;
    t.keySet = true;
}

// Scales with rounding. For example, c = 255, num = 1, den = 200 gives (255 + 100) / 200 = 1.
// While num ≤ den, the result stays at or below c.
std::uint8_t Dim(std::uint8_t c, int num, int den) { return static_cast<std::uint8_t>((c * num + den / 2) / den); }

}  // namespace

void RecordTrails(Trails& t, const SimState& s, const ViewState& v) {
    MatchView(t, v);
    const int n = std::min(s.TaonCount, kMaxTaons);
    for (int i = 1; i <= n; ++i) {
        auto& r = t.ring[i];
        // An absent or undrawable taon loses its whole trail, so no line later joins across the
        // gap.
        if (!s.Present[i] || !v.ScreenOk[i]) {
            r.clear();
            t.start[i] = 0;
            continue;
        }
        const TrailPoint p{v.ScreenX[i], v.ScreenY[i]};
        // The ring grows until it is full. After that, the oldest entry at start is overwritten
        // and start moves on to the next oldest.
        if (static_cast<int>(r.size()) < t.length) {
            r.push_back(p);
        } else {
            r[t.start[i]] = p;
            t.start[i] = (t.start[i] + 1) % static_cast<int>(r.size());
        }
    }
}

void DrawTrails(Trails& t, const SimState& s, const ViewState& v, Canvas& c, bool rovozivu) {
    if (!t.keySet) return;
    // Under a different view, nothing is drawn this time and the trails are cleared.
    if (!(t.key == KeyOf(v))) {
        ClearTrails(t);
        return;
    }
    const int n = std::min(s.TaonCount, kMaxTaons);
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i]) continue;
        const int size = TrailSize(t, i);
        if (size < 2) continue;
        const Rgb base = TaonColour(i, s.TaonCount, rovozivu);
        TrailPoint prev = TrailAt(t, i, 0);
        for (int k = 1; k < size; ++k) {
            const TrailPoint p = TrailAt(t, i, k);
            if (p.x != prev.x || p.y != prev.y) {
                // The newest segment, k = size − 1, always gets num = length. For example, with
                // size 3 and length 200, k = 2 gives 200/200 and k = 1 gives 199/200.
                const int num = k + 1 + t.length - size;  // the newest segment is the brightest
                c.SetPenColor(Rgb{Dim(base.r, num, t.length), Dim(base.g, num, t.length), Dim(base.b, num, t.length)});
                c.MoveTo(prev.x, prev.y);
                c.LineTo(p.x, p.y);
            }
            prev = p;
        }
    }
}
