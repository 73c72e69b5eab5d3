// The rotation matrix Rx(teta) * Ry(psi) * Rz(phi) of the view, built from
// the view angles (taon view) or from the pending increments (spiral view).
#pragma once

#include "view/view_state.h"

Matrix3 RotationMatrix(Ext80 teta, Ext80 psi, Ext80 phi);

// RotMatrix := rotation of (ViewTeta, ViewPsi, ViewPhi).
void BuildViewMatrix(ViewState& v);
// RotMatrix := rotation of (DeltaTeta, DeltaPsi, DeltaPhi).
void BuildDeltaMatrix(ViewState& v);
