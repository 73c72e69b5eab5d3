// The editor's illustration: sample curves of the interaction law, drawn from
// the law's own functions for the parameters of the easy square.
#pragma once

#include <QImage>
#include <QSize>

#include "core/ext80.h"

// One sample of the two plots at distance r, Zazidovovi mode, A1 = 1,
// B1 = 2.718, A2 = 1, B2 = 0.3, C2 = 0.671, D2 = 1.2. The potentials are the
// closed profiles, PE = A1 r^(B1/r) and E the PES1 profile; the forces are
// the radial terms of the law (CoreTerm, ShellTerm and the PE term). Throws
// FloatFault where the law faults.
struct CurveSample {
    Ext80 potentialE, potentialPE;
    Ext80 forceE, forcePE;
};
CurveSample SampleCurves(Ext80 r);

// Two plots, potential above and force below, each with the curves E, PE and
// E - PE and their labels.
QImage DrawInteractionCurves(QSize size);
