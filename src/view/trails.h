// Trails: the last N projected positions of every present taon, drawn as a
// fading line in the taon's colour under the points. The positions are the
// pixels of the view they were recorded in; a change of that view (turn,
// zoom, pan, a new centre) makes them meaningless, so recording or drawing
// under another view clears them first. A new state clears them through
// ClearTrails.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/sim_state.h"
#include "view/canvas.h"
#include "view/view_state.h"

inline constexpr int kDefaultTrailLength = 200;

struct TrailPoint {
    std::int32_t x = 0, y = 0;
};

// What fixes the pixels of a projection.
struct ViewKey {
    Matrix3 rot{};
    Ext80 scale = 0, shiftX = 0, shiftY = 0;
    std::int32_t centreX = 0, centreY = 0;
    friend bool operator==(const ViewKey&, const ViewKey&) = default;
};

ViewKey KeyOf(const ViewState& v);

struct Trails {
    int length = kDefaultTrailLength;  // positions kept per taon, at least 2
    // Per slot, a ring of up to `length` positions: oldest at ring[start].
    std::array<std::vector<TrailPoint>, kMaxTaons + 1> ring;
    std::array<int, kMaxTaons + 1> start{};
    ViewKey key;
    bool keySet = false;
};

void ClearTrails(Trails& t);
// A new length keeps the newest positions.
void SetTrailLength(Trails& t, int length);

// Appends the last projection (ScreenX, ScreenY) of every present taon
// whose pixel is valid; an absent slot loses its trail. Clears first when
// the view is not the one of the stored positions.
void RecordTrails(Trails& t, const SimState& s, const ViewState& v);

// Number of positions kept for a slot.
int TrailSize(const Trails& t, int slot);
// Position k of a slot, 0 the oldest.
TrailPoint TrailAt(const Trails& t, int slot, int k);

// Draws the trails of the present taons in the colour of their points,
// dimmed toward black with age: the newest segment at full brightness, each
// older one by a further 1/length. Segments of no length are not drawn.
// Clears the trails instead when the view changed since they were recorded.
void DrawTrails(Trails& t, const SimState& s, const ViewState& v, Canvas& c, bool rovozivu);
