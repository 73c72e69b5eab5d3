/*
 * Computes a Euclidean distance through chk operations, so an overflowing square or sum throws
 * FloatFault instead of giving infinity.
 */
#include "core/distance.h"

Ext80 Distance(Ext80 x1, Ext80 y1, Ext80 z1, Ext80 x2, Ext80 y2, Ext80 z2) {
    const Ext80 dx = chk::Sub(x2, x1);
    const Ext80 dy = chk::Sub(y2, y1);
    const Ext80 dz = chk::Sub(z2, z1);
    const Ext80 sum = chk::Add(chk::Add(chk::Mul(dx, dx), chk::Mul(dy, dy)), chk::Mul(dz, dz));
    return chk::Sqrt(sum);
}
