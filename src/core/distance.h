// The distance between two points, as the editor's calculators show it.
#pragma once

#include "core/ext80.h"

// sqrt(((x2 - x1)^2 + (y2 - y1)^2) + (z2 - z1)^2), summed in that order, every
// operation checked (an overflow of a square raises "Floating point overflow").
Ext80 Distance(Ext80 x1, Ext80 y1, Ext80 z1, Ext80 x2, Ext80 y2, Ext80 z2);
