// The rotation matrix of three Euler angles, entry by entry as written out
// for Rx * Ry * Rz; sine and cosine of the stored angles, never wrapped.
#include "view/rotation.h"

#include <cmath>

Matrix3 RotationMatrix(Ext80 teta, Ext80 psi, Ext80 phi) {
    const Ext80 ct = std::cos(teta), st = std::sin(teta);
    const Ext80 cp = std::cos(psi), sp = std::sin(psi);
    const Ext80 cf = std::cos(phi), sf = std::sin(phi);
    Matrix3 m;
    m[0][0] = cp * cf;
    m[0][1] = -cp * sf;
    m[0][2] = sp;
    m[1][0] = st * sp * cf + ct * sf;
    m[1][1] = -st * sp * sf + ct * cf;
    m[1][2] = -st * cp;
    m[2][0] = -ct * sp * cf + st * sf;
    m[2][1] = ct * sp * sf + st * cf;
    m[2][2] = ct * cp;
    return m;
}

void BuildViewMatrix(ViewState& v) { v.RotMatrix = RotationMatrix(v.ViewTeta, v.ViewPsi, v.ViewPhi); }

void BuildDeltaMatrix(ViewState& v) { v.RotMatrix = RotationMatrix(v.DeltaTeta, v.DeltaPsi, v.DeltaPhi); }
